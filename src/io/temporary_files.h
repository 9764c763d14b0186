// The temporary files of a run: their names, a registry of the ones that
// exist, and the end of a run that is interrupted by a signal.
//
// Every file the program writes is first written under a temporary name
// beside its target: "." + name + "." + process id + "-" + counter + ".tmp".
// While such a file exists its path stands in the registry, so that an
// interrupted run can remove it from its signal handler. A run that is
// killed outright leaves its temporary files behind; the next run on the
// root removes them by their name.
#ifndef FOLIANTO_IO_TEMPORARY_FILES_H_
#define FOLIANTO_IO_TEMPORARY_FILES_H_

#include <signal.h>

#include <string>
#include <string_view>

namespace folianto {

// A temporary file created beside `target_path` (a host path), open for
// writing (`read_too`: for reading as well), with its path in the registry.
// `fd` is -1 with `error` the errno value when it could not be created.
struct CreatedTemporary {
  int fd = -1;
  int error = 0;
  std::string path;
};
CreatedTemporary CreateTemporaryFile(const std::string& target_path,
                                     bool read_too = false);

// Removes `path` from the registry once the file is gone (removed or
// renamed over its target). Never fails.
void ForgetTemporary(const std::string& path) noexcept;

// The target's name of a temporary file's name `name` (an entry of a
// folder): NAME when `name` is "." NAME "." PID "-" N ".tmp" with NAME not
// empty and PID and N decimal numbers as the program writes them; empty
// for every other name.
std::string_view TemporaryTarget(std::string_view name);

// Holds SIGINT, SIGTERM and SIGHUP back for its lifetime, so that steps
// that belong together are not parted by an interruption (a rename and the
// removal of the target's other spellings); one that comes meanwhile ends
// the run right after. Scopes may nest.
class InterruptsDeferred {
 public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(const InterruptsDeferred&) = delete;
  InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;

 private:
  sigset_t old_;
};

// Makes SIGINT, SIGTERM and SIGHUP end the run at once: every temporary
// file in the registry is removed, the console text set by
// SetInterruptConsoleText goes to standard output, "Folianto: abgebrochen"
// to standard error, and the process exits with status 128 + the signal
// number. SIGPIPE is ignored, so that a console that went away does not
// stop the run. For the program's own process only: a process that hosts
// runs (a test, a fuzzer) keeps its handlers.
void InstallInterruptHandlers();

// Makes std::terminate, should the C++ runtime run out of memory even for
// an exception, remove the temporary files too. Out of memory (a
// std::bad_alloc, or no exception that could be formed) ends the process
// with kOutOfMemoryMessage and status 1; any other cause aborts, as
// before. For the program's own process only.
void InstallOutOfMemoryEnd();

// The bytes an interrupted run writes to standard output before it ends
// (the console's reset of its attributes); at most 15 bytes, empty by
// default.
void SetInterruptConsoleText(std::string_view text);

}  // namespace folianto

#endif  // FOLIANTO_IO_TEMPORARY_FILES_H_
