// The process and its surroundings on Windows: the command line and the
// environment read as UTF-16, standard output and error as bytes (UTF-16
// to a console window), the console's terminal sequences.
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <streambuf>

#include "io/process.h"
#include "io/wide_path.h"

namespace folianto {

namespace {

std::string ToUtf8(const wchar_t* text, size_t size) {
  return Utf16ToUtf8(std::u16string(text, text + size));
}

// Whether `handle` is a console window's; its mode in `mode`.
bool IsConsole(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

// A stream buffer over a standard handle. To a console window the UTF-8
// bytes go as UTF-16 (WriteConsoleW), so that the window's code page does
// not matter; to a file or pipe they go as they are. A write that fails
// is passed over: the console is no output file.
class StandardBuffer : public std::streambuf {
 public:
  explicit StandardBuffer(DWORD stream) : stream_(stream) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }

  ~StandardBuffer() override { Drain(); }
  StandardBuffer(const StandardBuffer&) = delete;
  StandardBuffer& operator=(const StandardBuffer&) = delete;

  // Looks at the handle again (after the streams were set up).
  void Attach() {
    handle_ = ::GetStdHandle(stream_);
    DWORD mode = 0;
    console_ = IsConsole(handle_, mode);
  }

 protected:
  int_type overflow(int_type c) override {
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    Drain();
    return 0;
  }

 private:
  void Drain() {
    std::string_view bytes(pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    if (bytes.empty() || handle_ == nullptr ||
        handle_ == INVALID_HANDLE_VALUE) {
      return;
    }
    if (!console_) {
      WriteBytes(bytes);
      return;
    }
    // A character cut at the buffer's end waits for the rest of it.
    pending_.append(bytes);
    size_t whole = pending_.size();
    for (size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const unsigned char c =
          static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((c & 0xC0) != 0x80) {
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) whole = pending_.size() - back;
        break;
      }
    }
    const std::u16string wide =
        Utf8ToUtf16(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    const wchar_t* at = reinterpret_cast<const wchar_t*>(wide.data());
    size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(left, 8192));
      if (!::WriteConsoleW(handle_, at, want, &written, nullptr) ||
          written == 0) {
        return;
      }
      at += written;
      left -= written;
    }
  }

  void WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()),
                       &written, nullptr) ||
          written == 0) {
        return;
      }
      bytes.remove_prefix(written);
    }
  }

  DWORD stream_;
  HANDLE handle_ = nullptr;
  bool console_ = false;
  std::string pending_;
  char buffer_[1 << 16];
};

StandardBuffer& OutputBuffer() {
  static StandardBuffer buffer(STD_OUTPUT_HANDLE);
  return buffer;
}

StandardBuffer& ErrorBuffer() {
  static StandardBuffer buffer(STD_ERROR_HANDLE);
  return buffer;
}

// Whether the console window of standard output renders the terminal
// sequences, as PrepareStandardStreams found.
bool terminal_sequences = false;

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    args.push_back(ToUtf8(wide[i], std::wcslen(wide[i])));
  }
  ::LocalFree(wide);
  return args;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::u16string wide_name = Utf8ToUtf16(name);
  const wchar_t* key = reinterpret_cast<const wchar_t*>(wide_name.c_str());
  ::SetLastError(ERROR_SUCCESS);
  const DWORD size = ::GetEnvironmentVariableW(key, nullptr, 0);
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(key, value.data(), size);
  if (length >= size) return std::nullopt;
  return ToUtf8(value.data(), length);
}

void PrepareStandardStreams() {
  // Bytes as they are, whatever reaches the C runtime's streams.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  OutputBuffer().Attach();
  ErrorBuffer().Attach();
  // Every message shows at once, as on standard error anywhere.
  StandardError().setf(std::ios::unitbuf);
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (IsConsole(out, mode)) {
    terminal_sequences =
        (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
        ::SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT |
                                  ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(err, mode)) {
    ::SetConsoleMode(err, mode | ENABLE_PROCESSED_OUTPUT |
                              ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

bool StandardOutputIsTerminal() { return terminal_sequences; }

std::ostream& StandardOutput() {
  static std::ostream out(&OutputBuffer());
  return out;
}

std::ostream& StandardError() {
  static std::ostream err(&ErrorBuffer());
  return err;
}

CivilDate LocalToday() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wDay, now.wMonth, now.wYear};
}

}  // namespace folianto
