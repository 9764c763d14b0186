// The child runs on Windows: CreateProcessW with the console in files or
// pipes of the test's own, Ctrl+Break for SIGINT, TerminateProcess for the
// rest.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"

namespace folianto::testing {

namespace {

namespace fs = std::filesystem;

// The first call has no buffer and returns the size, the second fills the string. The length is
// passed explicitly, so no terminating NUL is counted or written. Empty input returns early
// because MultiByteToWideChar rejects a length of 0.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), size);
  return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back:
// quoted, with the backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // A quote doubles the run of backslashes before it and adds one more to escape itself: one
    // backslash and a quote come out as three backslashes and a quote. Before another character
    // the run is written unchanged.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The first argument names the program, since CreateProcessW gets no application name here and
// takes it from the line. An empty argument still shows up, as a pair of quotes.
std::wstring CommandLine(const std::vector<std::string>& args) {
  std::wstring line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(arg));
  }
  return line;
}

// `name` must be in upper case, because only the entry's ASCII letters are folded. The "=" has to
// follow the name directly, so NO_COLORS=1 is not taken for NO_COLOR. The size test comes first to
// keep that index inside the entry.
bool NameIs(std::wstring_view entry, std::wstring_view name) {
  if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    wchar_t c = entry[i];
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (c != name[i]) return false;
  }
  return true;
}

// The test's environment without NO_COLOR, SOURCE_DATE_EPOCH set to
// `epoch`: a block for CREATE_UNICODE_ENVIRONMENT, sorted by name as
// Windows wants it.
std::wstring EnvironmentBlock(const std::string& epoch) {
  std::vector<std::wstring> entries;
  wchar_t* const strings = ::GetEnvironmentStringsW();
  // The block is a row of NUL-terminated strings that ends with an empty one, so each step goes
  // over the text and its NUL.
  for (const wchar_t* entry = strings; *entry != L'\0';) {
    const std::wstring_view text(entry);
    if (!NameIs(text, L"SOURCE_DATE_EPOCH") && !NameIs(text, L"NO_COLOR")) {
      entries.emplace_back(text);
    }
    entry += text.size() + 1;
  }
  ::FreeEnvironmentStringsW(strings);
  entries.push_back(L"SOURCE_DATE_EPOCH=" + Wide(epoch));
  const auto upper = [](wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  };
  std::sort(entries.begin(), entries.end(),
            [&](const std::wstring& a, const std::wstring& b) {
              return std::lexicographical_compare(
                  a.begin(), a.end(), b.begin(), b.end(),
                  [&](wchar_t x, wchar_t y) { return upper(x) < upper(y); });
            });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  // This second NUL, right behind the last entry's own, ends the block. There is at least one
  // entry, SOURCE_DATE_EPOCH.
  block += L'\0';
  return block;
}

SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

// A file for a child's output: its own handle to write (inheritable) and
// one of the test's to read, each with a file position of its own.
struct CaptureFile {
  std::wstring path;
  HANDLE write = INVALID_HANDLE_VALUE;
  HANDLE read = INVALID_HANDLE_VALUE;
};

CaptureFile MakeCaptureFile(std::string_view name) {
  static std::atomic<int> count{0};
  CaptureFile file;
  // The process id separates test processes that run at once, the count separates files within
  // one. In process 4711 the first captured run gets folianto-child-4711-0-err and
  // folianto-child-4711-1-out.
  file.path = (fs::temp_directory_path() /
               ("folianto-child-" + std::to_string(::GetCurrentProcessId()) +
                "-" + std::to_string(count++) + "-" + std::string(name)))
                  .wstring();
  SECURITY_ATTRIBUTES inherit = Inheritable();
  // Both handles are open at the same time, so each open must allow the other's access; the reader
  // could not open the file if it did not share writing.
  constexpr DWORD kShareAll =
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // The writer comes first because CREATE_ALWAYS makes the file that the reader's OPEN_EXISTING
  // needs. The reader gets no inheritable attributes and stays with the test.
  file.write =
      ::CreateFileW(file.path.c_str(), GENERIC_WRITE, kShareAll, &inherit,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  file.read = ::CreateFileW(file.path.c_str(), GENERIC_READ, kShareAll, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file.write, INVALID_HANDLE_VALUE) << name;
  EXPECT_NE(file.read, INVALID_HANDLE_VALUE) << name;
  return file;
}

// Resetting the caller's handle makes a second Close() do nothing, which lets the destructor close
// fields that the constructor has closed already.
void Close(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
    ::CloseHandle(handle);
  }
  handle = INVALID_HANDLE_VALUE;
}

std::string ReadBack(HANDLE file) {
  std::string bytes;
  if (file == INVALID_HANDLE_VALUE) return bytes;
  // Rewinding first makes every call return the whole output so far, not just what is new. The
  // writer's position is untouched, so this works while the child still runs.
  LARGE_INTEGER start{};
  ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
  char buffer[1 << 14];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

}  // namespace

// The process handle stays open until the destructor. That keeps the exit code readable after the
// child has ended and its process id from being given to another process.
struct ChildRun::Handles {
  HANDLE process = INVALID_HANDLE_VALUE;
  CaptureFile out;
  CaptureFile err;
  HANDLE pipe = INVALID_HANDLE_VALUE;  // kHeldPipe: the reading end
  // The signal that Signal() ended the child with (TerminateProcess), or 0.
  int ended_by = 0;
};

ChildRun::ChildRun(const std::string& root, const ChildSetup& setup)
    : handles_(std::make_unique<Handles>()) {
  // A limit that is not available fails the test but does not stop the constructor: the child
  // still starts, without the limit.
  EXPECT_EQ(setup.address_space_limit, 0u) << "no ulimit -v on Windows";
  EXPECT_EQ(setup.file_size_limit, 0u) << "no ulimit -f on Windows";
  EXPECT_FALSE(setup.without_copy_file_range) << "no copy_file_range";
  std::vector<std::string> args = {ProgramBinary(), "-C", root};
  args.insert(args.end(), setup.args.begin(), setup.args.end());
  std::wstring command_line = CommandLine(args);
  std::wstring environment = EnvironmentBlock(setup.source_date_epoch.empty()
                                                  ? std::string(kTestEpoch)
                                                  : setup.source_date_epoch);

  SECURITY_ATTRIBUTES inherit = Inheritable();
  handles_->err = MakeCaptureFile("err");
  HANDLE console = INVALID_HANDLE_VALUE;
  switch (setup.console) {
    case ChildSetup::Console::kCaptured:
      handles_->out = MakeCaptureFile("out");
      console = handles_->out.write;
      break;
    // The reading end is gone before the child starts, so the child's writes to its standard
    // output fail as on a broken pipe.
    case ChildSetup::Console::kClosedPipe: {
      HANDLE read_end = INVALID_HANDLE_VALUE;
      if (::CreatePipe(&read_end, &console, &inherit, 0)) Close(read_end);
      break;
    }
    case ChildSetup::Console::kFullDevice:
      ADD_FAILURE() << "Windows has no device that is always full";
      break;
    // `inherit` makes both ends inheritable, so the reading end is taken out again. If the child
    // held a copy of it, the pipe would not break when the test closes its own.
    case ChildSetup::Console::kHeldPipe:
      // The least size a pipe takes: one page.
      if (::CreatePipe(&handles_->pipe, &console, &inherit, 4096)) {
        ::SetHandleInformation(handles_->pipe, HANDLE_FLAG_INHERIT, 0);
      }
      break;
  }
  // Reading from NUL gives end of file at once, so the child does not wait for input.
  HANDLE input =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = console;
  startup.hStdError = handles_->err.write;
  PROCESS_INFORMATION process{};
  // A process group of its own, so that a Ctrl+Break reaches the child
  // alone.
  if (::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP,
                       environment.data(), nullptr, &startup, &process)) {
    ::CloseHandle(process.hThread);
    handles_->process = process.hProcess;
    pid_ = static_cast<long>(process.dwProcessId);
  } else {
    ADD_FAILURE() << "CreateProcessW failed with error " << ::GetLastError();
  }
  // The child holds its own copies of its console's handles.
  Close(input);
  Close(handles_->err.write);
  // With kCaptured, `console` is a copy of `out.write`. Closing through the field marks it
  // invalid; closing the copy would leave a stale handle value that the destructor would close
  // again.
  if (setup.console == ChildSetup::Console::kCaptured) {
    Close(handles_->out.write);
  } else {
    Close(console);
  }
}

// A child that Wait() has not collected is killed here. TerminateProcess does not wait for the
// end, so the wait after it makes sure the child has let go of its output files before they are
// deleted. An empty path means that the file was never made.
ChildRun::~ChildRun() {
  if (handles_->process != INVALID_HANDLE_VALUE && !reaped_) {
    ::TerminateProcess(handles_->process, 1);
    ::WaitForSingleObject(handles_->process, INFINITE);
  }
  Close(handles_->process);
  Close(handles_->pipe);
  for (CaptureFile* file : {&handles_->out, &handles_->err}) {
    Close(file->write);
    Close(file->read);
    if (!file->path.empty()) ::DeleteFileW(file->path.c_str());
  }
}

void ChildRun::Signal(int signal) const {
  if (handles_->process == INVALID_HANDLE_VALUE || reaped_) return;
  // The child leads its own process group, so its process id is also the group's id; Ctrl+C is
  // disabled in such a group. The child may handle the event and pick its exit code, so `ended_by`
  // stays 0 and Wait() reports a status.
  if (signal == SIGINT) {
    ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(pid_));
    return;
  }
  // Noted so that Wait() reports the signal instead of the exit code. SIGTERM, 15, gives the exit
  // code 143.
  handles_->ended_by = signal;
  ::TerminateProcess(handles_->process, 128 + static_cast<UINT>(signal));
}

// Has text only with kCaptured; for the other consoles `out.read` is invalid and the result is
// empty.
std::string ChildRun::OutputSoFar() const {
  return ReadBack(handles_->out.read);
}

const std::string& ChildRun::ReadConsole(size_t max_bytes) {
  char buffer[4096];
  while (handles_->pipe != INVALID_HANDLE_VALUE && max_bytes > 0) {
    // ReadFile would block on an empty pipe, so the loop first asks how much is there and takes no
    // more than that. With 10000 bytes waiting and a large `max_bytes` it reads 4096, 4096 and
    // 1808. `max_bytes` limits this call, while the returned text holds everything read since the
    // start.
    DWORD available = 0;
    if (!::PeekNamedPipe(handles_->pipe, nullptr, 0, nullptr, &available,
                         nullptr) ||
        available == 0) {
      break;
    }
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(
        std::min({sizeof buffer, max_bytes, static_cast<size_t>(available)}));
    if (!::ReadFile(handles_->pipe, buffer, want, &n, nullptr) || n == 0) {
      break;
    }
    console_read_.append(buffer, n);
    max_bytes -= n;
  }
  return console_read_;
}

// Neither this nor BlockedOnConsole() looks at the child, so their answers say nothing about
// whether it is waiting.
std::string ChildRun::WaitChannel() const { return {}; }

bool ChildRun::BlockedOnConsole() const { return false; }

// A timeout of 0 polls without waiting. A child that never started counts as ended, so a loop that
// waits for the end does not hang.
bool ChildRun::Ended() const {
  return handles_->process == INVALID_HANDLE_VALUE ||
         ::WaitForSingleObject(handles_->process, 0) == WAIT_OBJECT_0;
}

ChildResult ChildRun::Wait(double timeout_seconds) {
  ChildResult result;
  if (handles_->process == INVALID_HANDLE_VALUE) return result;
  const double deadline = Now() + timeout_seconds;
  // The wait goes in steps of 1 ms so that the held pipe is drained in between. Without that, a
  // child that writes more than the pipe holds would block and run into the timeout.
  while (::WaitForSingleObject(handles_->process, 1) == WAIT_TIMEOUT) {
    if (Now() > deadline) {
      result.timed_out = true;
      ::TerminateProcess(handles_->process, 1);
      ::WaitForSingleObject(handles_->process, INFINITE);
      break;
    }
    ReadConsole();
  }
  reaped_ = true;
  DWORD code = 0;
  ::GetExitCodeProcess(handles_->process, &code);
  // A child killed by the timeout has `timed_out` set and the status 1, unless Signal() had
  // already tried to end it.
  if (handles_->ended_by != 0) {
    result.signal = handles_->ended_by;
  } else {
    result.status = static_cast<int>(code);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  if (::K32GetProcessMemoryInfo(handles_->process, &memory, sizeof memory)) {
    result.peak_rss_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  }
  // The last ReadConsole() picks up what the child wrote between the previous drain and its end.
  result.out = handles_->pipe != INVALID_HANDLE_VALUE
                   ? ReadConsole()
                   : ReadBack(handles_->out.read);
  result.err = ReadBack(handles_->err.read);
  return result;
}

// The child gets the test's own environment and console, and there is no timeout. -1 stands for a
// failed start or an unknown exit code.
int RunToEnd(const std::vector<std::string>& args) {
  std::wstring command_line = CommandLine(args);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                        0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const bool known = ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  return known ? static_cast<int>(code) : -1;
}

}  // namespace folianto::testing
