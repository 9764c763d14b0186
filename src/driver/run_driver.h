// The run: one fixed sequence of phases, whatever an earlier phase found.
#ifndef FOLIANTO_DRIVER_RUN_DRIVER_H_
#define FOLIANTO_DRIVER_RUN_DRIVER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace folianto {

class Console;
class FileSet;

// The version of the document collection that the label references of the
// HTML pages name.
inline constexpr std::string_view kDocVersion = "5.7";

struct RunSettings {
  std::string date;  // "DD.MM.YYYY", shown on the HTML pages
  // The threads on which the parts of the run after the checks run beside
  // one another (io/ordered_tasks.h); one runs them one after the other.
  size_t threads = 1;
};

// Runs every phase in its fixed order: the title and the start of the run
// on its root (ShowTitle, PrepareRoot), the tables, checking, the
// alphabetical index, the per-school index, the HTML pages, and at the end
// the check that no input changed in place during the run. Data faults are
// reported on `console` and the run goes on; a file fault throws FileFault
// and ends it.
void RunDriver(const FileSet& files, Console& console,
               const RunSettings& settings);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_RUN_DRIVER_H_
