// Runs the program binary in a child process, for what only a process of
// its own shows: signals, a closed console, two runs at once, memory limits.
// The process handling is the system's: child_run_posix.cc (fork, poll,
// /proc) and child_run_windows.cc (CreateProcess); what both share is in
// child_run.cc.
#ifndef FOLIANTO_TESTS_SUPPORT_CHILD_RUN_H_
#define FOLIANTO_TESTS_SUPPORT_CHILD_RUN_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace folianto::testing {

// Whether this is a build with AddressSanitizer or ThreadSanitizer: its
// programs run some times slower and cannot run under a limit of their
// address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

struct ChildSetup {
  std::vector<std::string> args;  // behind the program name
  // Where standard output goes: a file that Wait() reads back, a pipe
  // whose reading end is closed, /dev/full, or a pipe of the least size
  // that the test reads (ReadConsole, Wait): the child blocks on its console
  // while the test does not read, which holds a run at a point of its own.
  // Windows has no /dev/full: kFullDevice fails the test there.
  enum class Console { kCaptured, kClosedPipe, kFullDevice, kHeldPipe };
  Console console = Console::kCaptured;
  std::string source_date_epoch;  // empty: kTestEpoch
  // The limit of the child's address space in bytes (ulimit -v); 0: none.
  // POSIX only, as the next two: on Windows a setting fails the test.
  size_t address_space_limit = 0;
  // The limit of the size of the files it writes (ulimit -f), in bytes,
  // with SIGXFSZ as the system sets it (the program handles it); 0: none.
  size_t file_size_limit = 0;
  // Whether copy_file_range fails with ENOSYS in the child, as on a system
  // without it, so that the program copies through its own buffer.
  bool without_copy_file_range = false;
};

struct ChildResult {
  int status = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;   // the signal that ended it, or 0
  bool timed_out = false;
  std::string out;  // standard output (when captured)
  std::string err;  // standard error
  long peak_rss_kib = 0;  // 0 where the system does not tell (Wine)
};

// The program, started on `root` with "-C root", SOURCE_DATE_EPOCH set
// (to kTestEpoch unless the setup says otherwise) and NO_COLOR unset; its
// console is never a terminal.
class ChildRun {
 public:
  ChildRun(const std::string& root, const ChildSetup& setup = {});
  ~ChildRun();  // kills a child that still runs
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  long pid() const { return pid_; }
  // POSIX: sends `signal`. Windows: SIGINT is a Ctrl+Break of the child's
  // console process group (the program takes it as SIGINT; Wine does not
  // deliver it, so under Wine the SIGINT goes to the wine process from
  // outside); any other signal ends the child outright.
  void Signal(int signal) const;
  // What the child wrote to its captured standard output so far.
  std::string OutputSoFar() const;
  // kHeldPipe: reads what the pipe holds, at most `max_bytes`, without
  // waiting, and returns everything read so far.
  const std::string& ReadConsole(size_t max_bytes = size_t{1} << 20);
  // kHeldPipe: whether the child waits in a write to its full console
  // (seen from /proc: a thread of the child sleeps in a pipe write, with
  // the pipe holding what it wrote). Windows shows no such state: always
  // false.
  bool BlockedOnConsole() const;
  // The state of the child's main thread as /proc shows it: where it
  // sleeps ("wchan"), e.g. "pipe_write" or a lock's wait. Empty on Windows.
  std::string WaitChannel() const;
  // Whether the child has ended (it is reaped by Wait).
  bool Ended() const;
  // Waits for the end, at most `timeout_seconds` (then it is killed and
  // timed_out set).
  ChildResult Wait(double timeout_seconds = 60);

 private:
  // The system's handles of the child (descriptors, or the process and
  // file handles), defined by child_run_posix.cc and child_run_windows.cc.
  struct Handles;
  std::unique_ptr<Handles> handles_;
  long pid_ = -1;
  std::string console_read_;
  bool reaped_ = false;
};

// Seconds of a monotonic clock.
double Now();

// Runs `args` (the program first) to its end, its console that of the test;
// its exit status, or -1 when it could not be started or a signal ended it.
int RunToEnd(const std::vector<std::string>& args);

// The program binary and the generator of synthetic compendia.
std::string ProgramBinary();
std::string GeneratorBinary();

// Runs the generator: a compendium of `spells` spells at `root`, with
// `schools` schools, `spheres` spheres and `classes` classes of each kind.
bool GenerateCompendium(const std::string& root, int spells, int schools,
                        int spheres, int classes);

// Waits until `reached()` holds or `child` ends, at most `timeout_seconds`;
// true when `reached()` held.
template <typename Reached>
bool WaitFor(const ChildRun& child, Reached reached,
             double timeout_seconds = 30) {
  const double deadline = Now() + timeout_seconds;
  while (Now() < deadline) {
    if (reached()) return true;
    if (child.Ended()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_SUPPORT_CHILD_RUN_H_
