#include "io/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "io/file_fault.h"

namespace folianto {

namespace {

// The registry: the paths of the temporary files that exist, in fixed
// storage that the signal handler reads. Each path is a copy of its own;
// a slot changes only while the interrupting signals are blocked, so the
// handler never sees one half-changed. The program is one thread.
// Every temporary file holds an open descriptor while it exists, so the
// slots outnumber the files a run can have open at once.
constexpr size_t kSlots = 1024;
char* registry[kSlots] = {};

// What the handler writes to standard output, set before any signal can
// come.
char console_text[16] = {};
size_t console_text_size = 0;

unsigned temp_counter = 0;

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Puts a copy of `path` into a free slot; false when every slot is taken.
bool Register(const std::string& path) {
  std::unique_ptr<char[]> copy(new char[path.size() + 1]);
  std::memcpy(copy.get(), path.c_str(), path.size() + 1);
  const InterruptsDeferred deferred;
  for (char*& slot : registry) {
    if (slot == nullptr) {
      slot = copy.release();
      return true;
    }
  }
  return false;
}

void WriteAllRaw(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void RemoveRegistered() {
  for (char* path : registry) {
    if (path != nullptr) ::unlink(path);
  }
}

// Only async-signal-safe calls: unlink, write, _exit.
extern "C" void OnInterrupt(int signal) {
  RemoveRegistered();
  WriteAllRaw(STDOUT_FILENO, console_text, console_text_size);
  static constexpr char kMessage[] = "Folianto: abgebrochen\n";
  WriteAllRaw(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(128 + signal);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

// Splits `text` at its last `separator` into what stands before it and the
// decimal number behind it (no leading zero, at most `max_digits`).
bool SplitNumber(std::string_view& text, char separator, size_t max_digits) {
  const size_t at = text.rfind(separator);
  if (at == std::string_view::npos) return false;
  const std::string_view number = text.substr(at + 1);
  if (!AllDigits(number) || number.size() > max_digits) return false;
  if (number.size() > 1 && number[0] == '0') return false;
  text = text.substr(0, at);
  return true;
}

}  // namespace

InterruptsDeferred::InterruptsDeferred() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterruptSignals) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, &old_);
}

InterruptsDeferred::~InterruptsDeferred() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

CreatedTemporary CreateTemporaryFile(const std::string& target_path,
                                     bool read_too) {
  // The temporary file lies in the target's folder, so that the rename
  // stays within one file system.
  const size_t slash = target_path.rfind('/');
  const std::string folder = slash == std::string::npos
                                 ? std::string()
                                 : target_path.substr(0, slash + 1);
  const std::string name =
      slash == std::string::npos ? target_path : target_path.substr(slash + 1);
  const std::string prefix =
      folder + "." + name + "." + std::to_string(::getpid()) + "-";
  CreatedTemporary created;
  for (;;) {
    created.path = prefix + std::to_string(temp_counter++) + ".tmp";
    // Registered before it exists, so that no signal finds the file
    // unregistered; removing a name that was never created does no harm.
    if (!Register(created.path)) {
      created.error = EMFILE;
      return created;
    }
    created.fd =
        ::open(created.path.c_str(),
               (read_too ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC,
               read_too ? 0600 : 0666);
    if (created.fd >= 0) return created;
    created.error = errno;
    ForgetTemporary(created.path);
    if (created.error != EEXIST && created.error != EINTR) return created;
  }
}

void ForgetTemporary(const std::string& path) noexcept {
  char* freed = nullptr;
  {
    const InterruptsDeferred deferred;
    for (char*& slot : registry) {
      if (slot != nullptr && path == slot) {
        freed = slot;
        slot = nullptr;
        break;
      }
    }
  }
  delete[] freed;
}

std::string_view TemporaryTarget(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name[0] != '.' ||
      !name.ends_with(kSuffix)) {
    return {};
  }
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  if (!SplitNumber(rest, '-', 20)) return {};  // the counter
  if (!SplitNumber(rest, '.', 10)) return {};  // the process id
  if (rest.find('/') != std::string_view::npos) return {};
  return rest;
}

void InstallInterruptHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // One interruption at a time: a second signal waits for the first's end.
  for (int signal : kInterruptSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kInterruptSignals) sigaction(signal, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

void InstallOutOfMemoryEnd() {
  std::set_terminate([] {
    {
      const InterruptsDeferred deferred;
      RemoveRegistered();
    }
    bool out_of_memory = false;
    if (const std::exception_ptr active = std::current_exception()) {
      try {
        std::rethrow_exception(active);
      } catch (const std::bad_alloc&) {
        out_of_memory = true;
      } catch (...) {
      }
    } else {
      // The runtime calls std::terminate without an exception when it
      // cannot allocate the one thrown; the program itself never does.
      out_of_memory = true;
    }
    if (!out_of_memory) std::abort();
    WriteAllRaw(STDERR_FILENO, kOutOfMemoryMessage,
                std::strlen(kOutOfMemoryMessage));
    WriteAllRaw(STDERR_FILENO, "\n", 1);
    ::_exit(1);
  });
}

void SetInterruptConsoleText(std::string_view text) {
  const InterruptsDeferred deferred;
  console_text_size = std::min(text.size(), sizeof console_text - 1);
  if (console_text_size > 0) {
    std::memcpy(console_text, text.data(), console_text_size);
  }
}

}  // namespace folianto
