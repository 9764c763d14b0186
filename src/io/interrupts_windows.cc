// The end of an interrupted run on Windows: the console's control events.
// Their handler runs on a thread of its own while the run goes on, so the
// holding back of interruptions is a lock that the handler takes before it
// removes the temporaries and ends the process.
#include <windows.h>

#include <atomic>
#include <shared_mutex>
#include <utility>

#include "io/interrupts.h"
#include "io/interrupts_system.h"
#include "io/temporary_names.h"

namespace folianto {

namespace {

// Held shared by every outermost InterruptsDeferred scope of every thread,
// so that the threads of a run hold their scopes side by side, and alone,
// for good, by the handler: it waits for the scopes open, and no new one
// begins.
std::shared_mutex& DeferralLock() {
  static std::shared_mutex lock;
  return lock;
}

// The scopes open in this thread: only the outermost takes the lock, since
// a shared lock must not be taken twice by one thread.
thread_local int scope_depth = 0;

// Set once the run's outcome is decided: events no longer end it.
std::atomic<bool> ignoring{false};

// The signal numbers whose statuses the events end the run with.
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

void WriteAllTo(DWORD stream, std::string_view bytes) noexcept {
  const HANDLE handle = ::GetStdHandle(stream);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()),
                     &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int signal;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      signal = kSigInt;
      break;
    case CTRL_CLOSE_EVENT:
      signal = kSigHup;
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      signal = kSigTerm;
      break;
    default:
      return FALSE;
  }
  // Never released when the run ends here: the process ends with it held.
  DeferralLock().lock();
  if (ignoring.load()) {
    // Handled, and so dropped; closing the window, logging off and
    // shutting down end the process all the same, once the run has let
    // go of the lock.
    DeferralLock().unlock();
    return TRUE;
  }
  RemoveRegisteredTemporaries();
  WriteAllTo(STD_OUTPUT_HANDLE, InterruptConsoleText());
  WriteAllTo(STD_ERROR_HANDLE, "Folianto: abgebrochen\n");
  ::ExitProcess(static_cast<UINT>(128 + signal));
}

}  // namespace

InterruptsDeferred::InterruptsDeferred() {
  if (scope_depth++ == 0) DeferralLock().lock_shared();
}

InterruptsDeferred::~InterruptsDeferred() {
  if (--scope_depth == 0) DeferralLock().unlock_shared();
}

std::thread StartThreadWithoutInterrupts(std::function<void()> body) {
  // The console's events go to a thread of their own anyway.
  return std::thread(std::move(body));
}

void InstallInterruptHandlers() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void IgnoreInterruptsFromNow() { ignoring.store(true); }

void WriteToStandardError(std::string_view bytes) noexcept {
  WriteAllTo(STD_ERROR_HANDLE, bytes);
}

void EndProcess(int status) noexcept {
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace folianto
