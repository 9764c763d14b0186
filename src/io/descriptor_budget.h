// The files a run holds open at once, as one sum of named parts that stays
// well below the tightest usual limit of open files, whatever the number of
// schools, spheres, classes or pages.
#ifndef FOLIANTO_IO_DESCRIPTOR_BUDGET_H_
#define FOLIANTO_IO_DESCRIPTOR_BUDGET_H_

#include <cstddef>

namespace folianto {

// The tightest limit of open files that a run must stay below (`ulimit -n`
// is 1024 on most systems, 256 on some).
inline constexpr size_t kDescriptorLimit = 256;

// Standard input, output and error.
inline constexpr size_t kStandardStreams = 3;
// The locks on the root and its folders input/, temp/ and html/.
inline constexpr size_t kFolderLocks = 4;
// The inputs of a run, each held open from the check before writing to the
// run's end (io/input_files.h): the ten of every run and the template of
// the alphabetical index page.
inline constexpr size_t kInputFiles = 11;
// Class, school and sphere page files that a pass over a plain copy keeps
// open at once (html/page_scheduler.h). 96 files are enough that a compendium
// of up to 96 pages per kind, classes and schools together, is written in
// one pass.
inline constexpr size_t kPageFilesOpen = 96;
// What a phase holds open beside its page files, or instead of them: the
// file being read and the one being compared with, spill files, and the
// merge chain, whose inputs and outputs are open together (its 19 inputs,
// 18 merge files and the stripped list stay below the page files and this).
inline constexpr size_t kPhaseFilesBesidePages = 16;
// Files replaced by the run whose last descriptor waits for the closer
// (io/replaced_file_closer.h).
inline constexpr size_t kReplacedFilesPending = 32;

// The most files a run holds open at once.
inline constexpr size_t kFilesOpenAtMost =
    kStandardStreams + kFolderLocks + kInputFiles + kPageFilesOpen +
    kPhaseFilesBesidePages + kReplacedFilesPending;
static_assert(kFilesOpenAtMost + 64 <= kDescriptorLimit,
              "the files open at once must stay well below the limit");

// Every temporary file holds an open descriptor while it exists, so the
// registry of temporary files (io/temporary_names.h) needs no more slots
// than files can be open at once.
inline constexpr size_t kTemporarySlots = kFilesOpenAtMost;

}  // namespace folianto

#endif  // FOLIANTO_IO_DESCRIPTOR_BUDGET_H_
