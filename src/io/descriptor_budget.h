// The files a run holds open at once, as one sum of named parts that stays
// well below the tightest usual limit of open files, whatever the number of
// schools, spheres, classes or pages, and whatever the number of threads:
// the parts of a run that run beside one another (io/ordered_tasks.h) are
// fixed, and each is counted here with what it holds at most.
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
// Class, school and sphere page files that one pass over a plain copy
// keeps open at once (html/page_scheduler.h). 48 files are enough that a
// compendium of up to 48 pages per kind, classes and schools together, is
// written in one pass, and one of more pages (the benchmark has 70) as long
// as most of its pages list few enough rows to wait in memory.
inline constexpr size_t kPageFilesOpen = 48;
// What a page pass holds open beside its page files: the plain copy, the
// class definitions and the index template being read, the two index pages
// being written, and a file in place that a page is compared with while
// its own temporary file starts.
inline constexpr size_t kPassFilesBesidePages = 8;
// The page passes of the two kinds, which may run at once.
inline constexpr size_t kPagePasses = 2;
// The merge chain and the alphabetical index after it: the chain's 19
// inputs, 18 merge files and the stripped list are open together, and one
// file in place may be compared with at the same time.
inline constexpr size_t kMergeChainFiles = 40;
// The per-school index: the index source, the index, its spill file and a
// file in place compared with.
inline constexpr size_t kSchoolIndexFiles = 4;
// What the run holds open when no part runs beside another (the checks,
// the alphabetical index page) stays below the merge chain's files.
// Files replaced by the run whose last descriptor waits for the closer
// (io/replaced_file_closer.h).
inline constexpr size_t kReplacedFilesPending = 16;

// The most files a run holds open at once: every part at its most at the
// same time.
inline constexpr size_t kFilesOpenAtMost =
    kStandardStreams + kFolderLocks + kInputFiles +
    kPagePasses * (kPageFilesOpen + kPassFilesBesidePages) + kMergeChainFiles +
    kSchoolIndexFiles + kReplacedFilesPending;
static_assert(kFilesOpenAtMost + 64 <= kDescriptorLimit,
              "the files open at once must stay well below the limit");

// Sealed files whose commit a part's gate keeps until the parts before it
// have ended (io/commit_gate.h); they hold no descriptor. 96 are enough
// that the pages of one kind with up to 94 pages, classes and schools
// together (the benchmark has 70), wait whole and their part does not
// wait for the part before it.
inline constexpr size_t kCommitsKept = 96;
// The parts of a run whose gates may keep files at once: every part but
// the first of those that run beside one another.
inline constexpr size_t kGatedParts = 3;

// Every temporary file holds an open descriptor while it exists, or is
// kept by a gate, so the registry of temporary files
// (io/temporary_names.h) needs no more slots than that.
inline constexpr size_t kTemporarySlots =
    kFilesOpenAtMost + kGatedParts * kCommitsKept;

}  // namespace folianto

#endif  // FOLIANTO_IO_DESCRIPTOR_BUDGET_H_
