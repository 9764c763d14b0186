// The end of a run that it does not reach by itself: the handlers of
// SIGINT, SIGTERM and SIGHUP, the holding back of those signals while steps
// that belong together are done, and the end of a run that runs out of
// memory where no exception can be caught. One place for each: the
// temporary files go (io/temporary_names.h), the console is reset, and the
// process ends with its status. On Windows the console's Ctrl+C and
// Ctrl+Break stand for SIGINT, the closing of its window for SIGHUP, and
// logging off or shutting down for SIGTERM; their handler runs on a thread
// of its own.
#ifndef FOLIANTO_IO_INTERRUPTS_H_
#define FOLIANTO_IO_INTERRUPTS_H_

#include <functional>
#include <string_view>
#include <thread>

namespace folianto {

// Holds the end of the run by SIGINT, SIGTERM and SIGHUP back for its
// lifetime, so that steps that belong together are not parted by an
// interruption (a temporary file's creation and its entry in the registry,
// a rename and the removal of the target's other spellings); one that
// comes meanwhile ends the run right after. Scopes may nest. On POSIX, in
// the thread that takes the signals it holds them back; in a thread
// started by StartThreadWithoutInterrupts the end of the run waits until
// the scope is left. On Windows every scope holds a lock shared by all
// threads, which the console handler takes alone before it ends the run.
// Such a scope holds only system calls and no lock that a thread may hold
// outside a scope of its own, and allocates nothing: the end of the run
// waits for it.
class InterruptsDeferred {
 public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(const InterruptsDeferred&) = delete;
  InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;
};

// Starts a thread that runs `body` and takes none of the signals that end
// the run, so that they reach the run's own thread (on Windows the console
// handler has a thread of its own anyway); the end of the run waits for
// its InterruptsDeferred scopes. Throws std::system_error when no thread
// can be started.
std::thread StartThreadWithoutInterrupts(std::function<void()> body);

// Makes SIGINT, SIGTERM and SIGHUP end the run at once: every temporary
// file in the registry is removed, the console text set by
// SetInterruptConsoleText goes to standard output, "Folianto: abgebrochen"
// to standard error, and the process exits with status 128 + the signal
// number. SIGPIPE is ignored, so that a console that went away does not
// stop the run, and SIGXFSZ, so that a write beyond the file size limit is
// a file fault. For the program's own process only: a process that hosts
// runs (a test, a fuzzer) keeps its handlers.
void InstallInterruptHandlers();

// From now on SIGINT, SIGTERM and SIGHUP are ignored, and one that is held
// back meanwhile is dropped, where the handlers of InstallInterruptHandlers
// are in place (a host's own handlers stay): for a run whose outcome is
// decided, with nothing left to do but end as it completed. Called while
// the signals are held back (InterruptsDeferred), no signal that came
// after the decisive step ends the run.
void IgnoreInterruptsFromNow();

// Makes std::terminate, should the C++ runtime run out of memory even for
// an exception, remove the temporary files too. Out of memory (a
// std::bad_alloc, or no exception that could be formed) ends the process
// with kOutOfMemoryMessage and status 1; any other cause aborts. For the
// program's own process only.
void InstallOutOfMemoryEnd();

// The bytes an interrupted run writes to standard output before it ends
// (the console's reset of its attributes); at most 15 bytes, empty by
// default.
void SetInterruptConsoleText(std::string_view text);

}  // namespace folianto

#endif  // FOLIANTO_IO_INTERRUPTS_H_
