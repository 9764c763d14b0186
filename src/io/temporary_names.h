// The temporary files of a run: their names, the registry of the ones that
// exist, and the sweep of those that an earlier run left behind.
//
// Every file the program writes is first written under a temporary name
// beside its target: "." + name + "." + process id + "-" + counter + ".tmp".
// While such a file exists its path stands in the registry, so that an
// interrupted run can remove it (io/interrupts.h). A run that is killed
// outright leaves its temporary files behind; the next run on the root
// removes them by their name.
#ifndef FOLIANTO_IO_TEMPORARY_NAMES_H_
#define FOLIANTO_IO_TEMPORARY_NAMES_H_

#include <string>
#include <string_view>

#include "io/fd.h"

namespace folianto {

// A temporary file created beside `target_path` (a host path), open for
// writing (`read_too`: for reading as well), with its path in the registry.
// `fd` has no descriptor, and `error` is the errno value, when it could not
// be created.
struct CreatedTemporary {
  Fd fd;
  int error = 0;
  std::string path;
};
CreatedTemporary CreateTemporaryFile(const std::string& target_path,
                                     bool read_too = false);

// Removes `path` from the registry once the file is gone (removed or
// renamed over its target). Never fails.
void ForgetTemporary(const std::string& path) noexcept;

// Removes every file in the registry; safe in a signal handler, and while
// a call of the same thread changes the registry. The registry changes
// only within an InterruptsDeferred, so the end of a run that is
// interrupted finds it whole.
void RemoveRegisteredTemporaries() noexcept;

// The target's name of a temporary file's name `name` (an entry of a
// folder): NAME when `name` is "." NAME "." PID "-" N ".tmp" with NAME not
// empty and PID and N decimal numbers as the program writes them; empty
// for every other name.
std::string_view TemporaryTarget(std::string_view name);

// Removes from the host folder `folder` the regular files with temporary
// names whose target `written_here` accepts. Never fails: what cannot be
// removed stays.
void RemoveTemporariesIn(const std::string& folder,
                         bool (*written_here)(std::string_view target));

}  // namespace folianto

#endif  // FOLIANTO_IO_TEMPORARY_NAMES_H_
