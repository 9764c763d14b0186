// The parts of a run that run side by side give the run that one thread
// gives: the same files, console bytes, messages and status, also when a
// file fault ends the run in one of the parts, whichever part ends first.
#include <gtest/gtest.h>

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

Outcome RunWithThreads(const std::string& root, size_t threads) {
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome;
  {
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
  };
  const auto folder = [](const char* location) {
    return [location](const std::string& root) {
      testing::WriteFile(root + "/" + location + "/stays", "x");
    };
  };
  const Case cases[] = {
      {"example", example, [](const std::string&) {}, 0},
      {"many pages", synthetic, [](const std::string&) {}, 0},
      // Reports from the page passes of both kinds and from the per-school
      // index, each in its place among the lines of the other parts.
      {"class definition faults", example,
       [](const std::string& root) {
         AppendLine(root + "/input/bea02.rx", "call t!!\"*ZZ \",\"Kaputt\",1");
         AppendLine(root + "/input/bea03.rx", "call t!!\"*YY \",\"Kaputt\",1");
       },
       0},
      // A file fault in each part, while the others run: the first part
      // in run order whose file cannot be replaced ends the run.
      {"B-60.tex is a folder", example, folder("B-60.tex"), 1},
      {"B-29.tex is a folder", example, folder("B-29.tex"), 1},
      {"a wizard page is a folder", example, folder("html/MCLS-002.htm"), 1},
      {"a priest page is a folder", example, folder("html/PCLS-002.htm"), 1},
      {"both kinds' pages are folders", example,
       [&](const std::string& root) {
         folder("html/MCLS-003.htm")(root);
         folder("html/PCLS-001.htm")(root);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    std::map<size_t, Outcome> outcomes;
    for (size_t threads : {1, 2, 4}) {
      const std::string root = dir / std::to_string(threads);
      testing::CopyCompendium(c.compendium, root);
      c.change(root);
      outcomes[threads] = RunWithThreads(root, threads);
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
