// The child runs on POSIX: fork and exec, limits, pipes read through poll,
// the state of a child from /proc.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"

// The environment of the test process, which the constructor of ChildRun copies for the child,
// less two entries.
extern char** environ;

namespace folianto::testing {

namespace {

namespace fs = std::filesystem;

// An unnamed file for a child's output.
int CaptureFile() {
  // O_TMPFILE makes a file without a name that vanishes with its last descriptor, so no test has
  // to delete it. The result is -1 where the file system does not support this.
  return ::open(fs::temp_directory_path().c_str(),
                O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Reads from offset 0 with pread, because the child's output descriptor is a duplicate that shares
// its file position with this one. A plain read would move the place where a running child writes
// next.
std::string ReadBack(int fd) {
  std::string bytes;
  char buffer[1 << 14];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return bytes;
}

// Makes copy_file_range fail with ENOSYS in this process and the programs
// it executes (a seccomp filter).
bool RefuseCopyFileRange() {
  // The filter loads the system call's number and compares it: on a match it skips 0 instructions
  // and reaches the ENOSYS return, otherwise it skips 1 and reaches the return that allows the
  // call.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_copy_file_range, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // The first prctl has to come first: without it the kernel refuses a filter from an unprivileged
  // process.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// A descriptor of -1 was not opened; the readers and the destructor test for that, so each kind of
// console fills in just what it uses.
struct ChildRun::Handles {
  int out_fd = -1;
  int pipe_fd = -1;  // kHeldPipe: the reading end
  int err_fd = -1;
};

// Arguments, environment and descriptors are all prepared before the fork. Between fork and exec
// the child must not need the heap, whose lock another thread of the test might have held at the
// fork.
ChildRun::ChildRun(const std::string& root, const ChildSetup& setup)
    : handles_(std::make_unique<Handles>()) {
  std::vector<std::string> args = {ProgramBinary(), "-C", root};
  args.insert(args.end(), setup.args.begin(), setup.args.end());
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    // Inherited entries are dropped, so that the value added below is the only one and a lookup
    // cannot find an older one first.
    if (text.starts_with("SOURCE_DATE_EPOCH=") ||
        text.starts_with("NO_COLOR=")) {
      continue;
    }
    env.emplace_back(text);
  }
  env.push_back("SOURCE_DATE_EPOCH=" + (setup.source_date_epoch.empty()
                                            ? std::string(kTestEpoch)
                                            : setup.source_date_epoch));
  // These pointers lead into the strings of `args` and `env`, so neither vector may change from
  // here until the exec.
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  handles_->err_fd = CaptureFile();
  int console_fd = -1;
  switch (setup.console) {
    case ChildSetup::Console::kCaptured:
      handles_->out_fd = CaptureFile();
      console_fd = handles_->out_fd;
      break;
    case ChildSetup::Console::kClosedPipe: {
      int fds[2];
      // The reading end is closed before the fork, so no process holds it and the child's first
      // write already meets a broken pipe.
      if (::pipe2(fds, O_CLOEXEC) == 0) {
        ::close(fds[0]);
        console_fd = fds[1];
      }
      break;
    }
    case ChildSetup::Console::kFullDevice:
      console_fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case ChildSetup::Console::kHeldPipe: {
      int fds[2];
      // O_NONBLOCK is set on the reading end alone. The writing end still blocks, which is what
      // holds the child when the pipe is full.
      if (::pipe2(fds, O_CLOEXEC) == 0) {
        // The least size the system allows: one page.
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        handles_->pipe_fd = fds[0];
        console_fd = fds[1];
      }
      break;
    }
  }
  const rlim_t limit = setup.address_space_limit;
  const rlim_t file_size_limit = setup.file_size_limit;
  const bool without_copy_file_range = setup.without_copy_file_range;
  const pid_t pid = ::fork();
  pid_ = pid;
  // dup2 clears close-on-exec on its copies, so the program keeps descriptors 0, 1 and 2, while
  // the originals opened here close at the exec.
  if (pid == 0) {
    ::dup2(console_fd, STDOUT_FILENO);
    ::dup2(handles_->err_fd, STDERR_FILENO);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    if (limit != 0) {
      // The hard limit is lowered along with the soft one, so an unprivileged program cannot raise
      // it again.
      const rlimit rl{limit, limit};
      ::setrlimit(RLIMIT_AS, &rl);
    }
    if (file_size_limit != 0) {
      // As a shell starts it: SIGXFSZ would end the process, unless the
      // program handles it itself.
      ::signal(SIGXFSZ, SIG_DFL);
      const rlimit rl{file_size_limit, file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
    }
    // The exit statuses tell failures of the setup apart: 126 when the filter could not be
    // installed, 127 when the exec failed.
    if (without_copy_file_range && !RefuseCopyFileRange()) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // The test gives up its copy of the writing end, so the pipe reaches its end when the child
  // does. A captured console is left open, since there console_fd is out_fd, which ReadBack still
  // needs.
  if (setup.console != ChildSetup::Console::kCaptured && console_fd >= 0) {
    ::close(console_fd);
  }
}

ChildRun::~ChildRun() {
  // Both conditions matter: after a failed fork pid_ is -1, and kill would take that as every
  // process it may signal; after the reaping, the number may belong to another process.
  if (pid_ > 0 && !reaped_) {
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
  }
  if (handles_->out_fd >= 0) ::close(handles_->out_fd);
  if (handles_->err_fd >= 0) ::close(handles_->err_fd);
  if (handles_->pipe_fd >= 0) ::close(handles_->pipe_fd);
}

void ChildRun::Signal(int signal) const {
  if (pid_ > 0 && !reaped_) ::kill(static_cast<pid_t>(pid_), signal);
}

std::string ChildRun::OutputSoFar() const {
  return handles_->out_fd >= 0 ? ReadBack(handles_->out_fd) : std::string();
}

const std::string& ChildRun::ReadConsole(size_t max_bytes) {
  char buffer[4096];
  // With max_bytes 5000 the first read asks for 4096 bytes and, if it gets them, the second for
  // 904. An empty pipe (EAGAIN) and a pipe without writers (0) both end the loop.
  while (handles_->pipe_fd >= 0 && max_bytes > 0) {
    const ssize_t n =
        ::read(handles_->pipe_fd, buffer, std::min(sizeof buffer, max_bytes));
    if (n <= 0) break;
    console_read_.append(buffer, static_cast<size_t>(n));
    max_bytes -= static_cast<size_t>(n);
  }
  return console_read_;
}

std::string ChildRun::WaitChannel() const {
  // A process that is gone has no such file, and the result is then empty.
  std::ifstream file("/proc/" + std::to_string(pid_) + "/wchan");
  std::string channel;
  std::getline(file, channel);
  return channel;
}

bool ChildRun::BlockedOnConsole() const {
  // A pipe of one page may be full with less than a page in it, when the
  // next write does not fit behind what is left.
  int pending = 0;
  // A writer cannot be blocked on an empty pipe, so nothing pending answers the question without a
  // look at the threads.
  if (handles_->pipe_fd < 0 ||
      ::ioctl(handles_->pipe_fd, FIONREAD, &pending) != 0 || pending == 0) {
    return false;
  }
  // The console may be written by any thread of the run: the parts that
  // run beside one another write their lines from threads of their own.
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
  // With the error code, a task folder that cannot be opened gives an empty range instead of an
  // exception, and the answer is false.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream file(task.path() / "wchan");
    std::string channel;
    std::getline(file, channel);
    if (channel.find("pipe_write") != std::string::npos) return true;
  }
  return false;
}

bool ChildRun::Ended() const {
  siginfo_t info;
  // With WNOHANG, waitid also returns 0 when the child still runs; si_pid is then 0, which the
  // comparison below takes as not ended.
  std::memset(&info, 0, sizeof info);
  // WNOWAIT: the child stays to be reaped by Wait.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info,
               WEXITED | WNOHANG | WNOWAIT) != 0) {
    // A child that Wait has already reaped, or that never started, counts as ended, so WaitFor
    // does not sit out its timeout.
    return true;
  }
  return info.si_pid == static_cast<pid_t>(pid_);
}

// Polls for the end rather than blocking, so that it can keep the deadline and empty a held
// console meanwhile. wait4 is used because it also delivers the child's resource usage.
ChildResult ChildRun::Wait(double timeout_seconds) {
  ChildResult result;
  if (pid_ <= 0) return result;
  const pid_t pid = static_cast<pid_t>(pid_);
  const double deadline = Now() + timeout_seconds;
  int wait_status = 0;
  rusage usage;
  std::memset(&usage, 0, sizeof usage);
  for (;;) {
    const pid_t done = ::wait4(pid, &wait_status, WNOHANG, &usage);
    if (done == pid) break;
    // A second Wait ends here with ECHILD and returns a result with status -1 and no output.
    if (done < 0 && errno != EINTR) return result;
    if (Now() > deadline) {
      // A killed child still goes through the code below: it gets timed_out, status -1 and signal
      // SIGKILL, with the output it wrote until then.
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      ::wait4(pid, &wait_status, 0, &usage);
      break;
    }
    if (handles_->pipe_fd >= 0) {
      // A held console is read to its end, as soon as anything comes.
      pollfd ready{handles_->pipe_fd, POLLIN, 0};
      ::poll(&ready, 1, 1);
      // Without this reading, a child blocked on its full pipe could never end.
      ReadConsole();
    } else {
      ::usleep(1000);
    }
  }
  // From here on Signal and the destructor leave the process number alone.
  reaped_ = true;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  // Linux gives ru_maxrss in KiB, so no conversion is needed.
  result.peak_rss_kib = usage.ru_maxrss;
  if (handles_->out_fd >= 0) result.out = ReadBack(handles_->out_fd);
  // Picks up what the child wrote between the last reading in the loop and its end; the result
  // also holds what the test read before Wait.
  if (handles_->pipe_fd >= 0) result.out = ReadConsole();
  result.err = ReadBack(handles_->err_fd);
  return result;
}

int RunToEnd(const std::vector<std::string>& args) {
  // execv takes pointers to non-const characters, hence a copy of the caller's strings, made
  // before the fork.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    // A signal that interrupts the wait is no end of the child, so the wait is repeated; other
    // errors give -1.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace folianto::testing
