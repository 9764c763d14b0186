// The parts of a run that run side by side give the run that one thread
// gives: the same files, console bytes, messages and status, also when a
// file fault ends the run in one of the parts, whichever part ends first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "driver/run_main.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/replaced_file_closer.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string console;
  std::string err;
  std::map<std::string, std::string> files;
  std::vector<std::string> temporaries;
};

// A limit of the size of files that the process writes (0: none), for
// its lifetime: a write beyond it fails with EFBIG, a file fault.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : set_(bytes > 0) {
    if (!set_) return;
    ::getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ignored_before_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    if (!set_) return;
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, ignored_before_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  bool set_;
  rlimit before_{};
  void (*ignored_before_)(int) = SIG_DFL;
};

Outcome RunWithThreads(const std::string& root, size_t threads,
                       rlim_t file_size_limit) {
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome;
  {
    const FileSizeLimit limit(file_size_limit);
    ReplacedFileCloser closer;
    const FileSet files(root, &closer);
    Console console(out, ConsoleMode::kPlain);
    const RunSettings settings{"09.03.2024", threads};
    outcome.status =
        RunPhases([&] { RunDriver(files, console, settings); }, console, err);
  }
  // Messages name the root, which differs from run to run here.
  const auto without_root = [&](std::string text) {
    for (size_t at; (at = text.find(root)) != std::string::npos;) {
      text.replace(at, root.size(), "ROOT");
    }
    return text;
  };
  outcome.console = without_root(out.str());
  outcome.err = without_root(err.str());
  outcome.files = testing::ReadTree(root);
  outcome.temporaries = testing::TemporaryFilesBelow(root);
  return outcome;
}

void AppendLine(const std::string& path, const std::string& line) {
  testing::WriteFile(path, testing::ReadFile(path) + line + "\r\n");
}

TEST(ParallelRunTest, ThreadsGiveTheRunOfOneThread) {
  const std::string example = testing::SourceDir() + "/examples/compendium";
  const std::string synthetic =
      testing::SourceDir() + "/tests/fixtures/synthetic/root";
  struct Case {
    std::string name;
    std::string compendium;
    std::function<void(const std::string& root)> change;
    int status;
    rlim_t file_size_limit = 0;
  };
  const auto unchanged = [](const std::string&) {};
  const auto folder = [](const char* location) {
    return [location](const std::string& root) {
      testing::WriteFile(root + "/" + location + "/stays", "x");
    };
  };
  const Case cases[] = {
      {"example", example, unchanged, 0},
      {"many pages", synthetic, unchanged, 0},
      // Reports from the page passes of both kinds and from the per-school
      // index, each in its place among the lines of the other parts.
      {"class definition faults", example,
       [](const std::string& root) {
         AppendLine(root + "/input/bea02.rx", "call t!!\"*ZZ \",\"Kaputt\",1");
         AppendLine(root + "/input/bea03.rx", "call t!!\"*YY \",\"Kaputt\",1");
       },
       0},
      // Outputs that cannot be replaced, found before anything is written.
      {"a wizard page is a folder", example, folder("html/MCLS-002.htm"), 1},
      {"a priest page is a folder", example, folder("html/PCLS-002.htm"), 1},
      // A file fault while the parts run, when a file grows beyond the
      // limit: in B-60.tex (18 KB) and the larger ones, in B-29.tex
      // (25 KB) while the pages (at most 20 KB) are formed, in the
      // alphabetical index page (27 KB) after the parts. The files of
      // several parts may fail, the later ones first; the first in run
      // order ends the run.
      {"files beyond 12 KB", example, unchanged, 1, 12000},
      {"files beyond 20 KB", example, unchanged, 1, 20000},
      {"files beyond 26 KB", example, unchanged, 1, 26000},
      {"many pages beyond 2 KB", synthetic, unchanged, 1, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    std::map<size_t, Outcome> outcomes;
    for (size_t threads : {1, 2, 4}) {
      const std::string root = dir / std::to_string(threads);
      testing::CopyCompendium(c.compendium, root);
      c.change(root);
      outcomes[threads] = RunWithThreads(root, threads, c.file_size_limit);
    }
    const Outcome& one = outcomes[1];
    EXPECT_EQ(one.status, c.status) << one.err;
    EXPECT_EQ(one.temporaries, std::vector<std::string>{});
    for (size_t threads : {2, 4}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const Outcome& more = outcomes[threads];
      EXPECT_EQ(more.status, one.status);
      EXPECT_EQ(more.err, one.err);
      EXPECT_EQ(more.console, one.console);
      EXPECT_EQ(more.temporaries, std::vector<std::string>{});
      EXPECT_EQ(more.files.size(), one.files.size());
      for (const auto& [name, bytes] : one.files) {
        const auto found = more.files.find(name);
        if (found == more.files.end()) {
          ADD_FAILURE() << "not written: " << name;
        } else {
          EXPECT_TRUE(testing::SameText(name, bytes, found->second));
        }
      }
    }
  }
}

}  // namespace
}  // namespace folianto
