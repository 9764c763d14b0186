// The parts of a run that run side by side give the run that one thread
// gives: the same files, console bytes, messages and status, also when a
// file fault ends the run before the parts begin.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/robust/parallel_runs.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectThreadsGiveTheRunOfOneThread(
        c.compendium, c.change, c.status,
        [](const std::function<void()>& run) { run(); });
  }
}

}  // namespace
}  // namespace folianto
