// A file fault while the parts of a run run side by side, made by a limit
// of the size of files (POSIX's RLIMIT_FSIZE): the run that one thread
// gives, whichever part fails first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <string>

#include "tests/robust/parallel_runs.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// A limit of the size of files that the process writes, for its lifetime:
// a write beyond it fails with EFBIG, a file fault.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ignored_before_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, ignored_before_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*ignored_before_)(int) = SIG_DFL;
};

TEST(ParallelRunTest, FileFaultWhileThePartsRun) {
  const std::string example = testing::SourceDir() + "/examples/compendium";
  const std::string synthetic =
      testing::SourceDir() + "/tests/fixtures/synthetic/root";
  struct Case {
    std::string name;
    std::string compendium;
    rlim_t file_size_limit;
  };
  // A file fault while the parts run, when a file grows beyond the limit:
  // in B-60.tex (18 KB) and the larger ones, in B-29.tex (25 KB) while the
  // pages (at most 20 KB) are formed, in the alphabetical index page
  // (27 KB) after the parts. The files of several parts may fail, the
  // later ones first; the first in run order ends the run.
  const Case cases[] = {
      {"files beyond 12 KB", example, 12000},
      {"files beyond 20 KB", example, 20000},
      {"files beyond 26 KB", example, 26000},
      {"many pages beyond 2 KB", synthetic, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectThreadsGiveTheRunOfOneThread(
        c.compendium, [](const std::string&) {}, 1,
        [&c](const std::function<void()>& run) {
          const FileSizeLimit limit(c.file_size_limit);
          run();
        });
  }
}

}  // namespace
}  // namespace folianto
