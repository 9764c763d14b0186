// The end of an interrupted run on POSIX: signal handlers and the signal
// mask.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "io/interrupts.h"
#include "io/interrupts_system.h"
#include "io/temporary_names.h"

namespace folianto {

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterruptSignals) sigaddset(&set, signal);
  return set;
}

// The threads started without interrupts tell the handler where they are:
// `open_scopes` counts their InterruptsDeferred scopes, and once `ending`
// is set none enters a new one. Both lock-free, for the handler.
std::atomic<int> open_scopes{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Whether this thread holds the signals back for good
// (StartThreadWithoutInterrupts); its scopes are counted instead.
thread_local bool without_interrupts = false;
// The scopes of this thread, and the signal mask before its outermost one.
thread_local int scope_depth = 0;
thread_local sigset_t mask_before_scope;

// Writes all of `bytes` to the descriptor `fd`; safe in a signal handler.
void WriteAllTo(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Only async-signal-safe calls: atomics, unlink, write, _exit.
extern "C" void OnInterrupt(int signal) {
  // No other thread enters a scope from now on; those in one leave it
  // soon, since a scope holds a few system calls.
  ending.store(true);
  while (open_scopes.load() > 0) {
  }
  RemoveRegisteredTemporaries();
  WriteAllTo(STDOUT_FILENO, InterruptConsoleText());
  WriteAllTo(STDERR_FILENO, "Folianto: abgebrochen\n");
  ::_exit(128 + signal);
}

}  // namespace

InterruptsDeferred::InterruptsDeferred() {
  if (scope_depth++ > 0) return;
  if (!without_interrupts) {
    const sigset_t set = InterruptSet();
    pthread_sigmask(SIG_BLOCK, &set, &mask_before_scope);
    return;
  }
  open_scopes.fetch_add(1);
  if (ending.load()) {
    // The run ends: the handler removes the temporary files and exits.
    open_scopes.fetch_sub(1);
    for (;;) ::pause();
  }
}

InterruptsDeferred::~InterruptsDeferred() {
  if (--scope_depth > 0) return;
  if (!without_interrupts) {
    pthread_sigmask(SIG_SETMASK, &mask_before_scope, nullptr);
  } else {
    open_scopes.fetch_sub(1);
  }
}

std::thread StartThreadWithoutInterrupts(std::function<void()> body) {
  // The thread inherits the signal mask.
  const sigset_t set = InterruptSet();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &set, &before);
  struct MaskBack {
    sigset_t mask;
    ~MaskBack() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } mask_back{before};
  return std::thread([body = std::move(body)] {
    without_interrupts = true;
    body();
  });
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
  // A write beyond the file size limit fails with EFBIG and ends the run
  // as a file fault, instead of killing the process half-way.
  ::signal(SIGXFSZ, SIG_IGN);
}

void IgnoreInterruptsFromNow() {
  for (int signal : kInterruptSignals) {
    struct sigaction current;
    std::memset(&current, 0, sizeof current);
    if (sigaction(signal, nullptr, &current) == 0 &&
        current.sa_handler == OnInterrupt) {
      // Ignoring a signal drops it when it is pending.
      ::signal(signal, SIG_IGN);
    }
  }
}

void WriteToStandardError(std::string_view bytes) noexcept {
  WriteAllTo(STDERR_FILENO, bytes);
}

void EndProcess(int status) noexcept { ::_exit(status); }

}  // namespace folianto
