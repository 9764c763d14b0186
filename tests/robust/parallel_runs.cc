/*
 * Plays one compendium through the driver inside the test process, once for each thread count, and
 * holds the results against each other. Each run gets a fresh copy of the inputs, and what it
 * leaves behind is gathered into a value after the driver's objects are gone. The single-threaded
 * result is checked against the expected status and then serves as the measure for the others.
 */
#include "tests/robust/parallel_runs.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "driver/run_driver.h"
#include "driver/run_main.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/replaced_file_closer.h"
#include "tests/support/test_files.h"

namespace folianto::testing {

namespace {

struct Outcome {
  // Stays -1 if `around` never calls the run it is given.
  int status = -1;
  std::string console;
  std::string err;
  std::map<std::string, std::string> files;
  std::vector<std::string> temporaries;
};

Outcome RunWithThreads(
    const std::string& root, size_t threads,
    const std::function<void(const std::function<void()>& run)>& around) {
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome;
  // The closer outlives the file set that holds its address, and both end inside `around`. So
  // whatever `around` sets up for the run, such as a file size limit, is lifted before the tree is
  // read.
  around([&] {
    ReplacedFileCloser closer;
    const FileSet files(root, &closer);
    Console console(out, ConsoleMode::kPlain);
    const RunSettings settings{"09.03.2024", threads};
    outcome.status =
        RunPhases([&] { RunDriver(files, console, settings); }, console, err);
  });
  // Messages name the root, which differs from run to run here.
  const auto without_root = [&](std::string text) {
    for (const std::string& named : {root, Shown(root)}) {
      // The search restarts at the front after each replacement and ends because "ROOT" does not
      // contain the path.
      for (size_t at; (at = text.find(named)) != std::string::npos;) {
        text.replace(at, named.size(), "ROOT");
      }
    }
    return text;
  };
  outcome.console = without_root(out.str());
  outcome.err = without_root(err.str());
  outcome.files = ReadTree(root);
  outcome.temporaries = TemporaryFilesBelow(root);
  return outcome;
}

}  // namespace

void ExpectThreadsGiveTheRunOfOneThread(
    const std::string& compendium,
    const std::function<void(const std::string& root)>& change, int status,
    const std::function<void(const std::function<void()>& run)>& around) {
  ScopedTempDir dir;
  std::map<size_t, Outcome> outcomes;
  for (size_t threads : {1, 2, 4}) {
    const std::string root = dir / std::to_string(threads);
    CopyCompendium(compendium, root);
    change(root);
    outcomes[threads] = RunWithThreads(root, threads, around);
  }
  const Outcome& one = outcomes[1];
  EXPECT_EQ(one.status, status) << one.err;
  EXPECT_EQ(one.temporaries, std::vector<std::string>{});
  for (size_t threads : {2, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const Outcome& more = outcomes[threads];
    EXPECT_EQ(more.status, one.status);
    EXPECT_EQ(more.err, one.err);
    EXPECT_EQ(more.console, one.console);
    EXPECT_EQ(more.temporaries, std::vector<std::string>{});
    // Equal counts and the search below together prove equal sets of names: with {a, b} against
    // {a, c} the counts agree, but b is reported as not written.
    EXPECT_EQ(more.files.size(), one.files.size());
    for (const auto& [name, bytes] : one.files) {
      const auto found = more.files.find(name);
      if (found == more.files.end()) {
        ADD_FAILURE() << "not written: " << name;
      } else {
        EXPECT_TRUE(SameText(name, bytes, found->second));
      }
    }
  }
}

}  // namespace folianto::testing
