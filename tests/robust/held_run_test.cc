// Runs of the program binary held at a known point: a run writes its
// console into a pipe of one page that the test does not read, and so
// waits in the middle of its work, holding its root's lock and its
// temporary files, until the test reads on. Seen from outside there: the
// lock is exclusive, a second run waits and never runs beside the first,
// a signal ends the run with its status and removes its temporary files,
// and no thread but the run's own takes a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using testing::ReadIfThere;
using testing::RelativeFiles;
using testing::ChildResult;
using testing::ChildRun;
using testing::ChildSetup;

constexpr const char* kInterrupted = "Folianto: abgebrochen\n";
constexpr const char* kWaiting =
    "Warte auf einen anderen Lauf in diesem Verzeichnis...";

// Priest spells with implausible pages, each reported on the console: far
// more console text than a pipe and the program's buffer hold, so that the
// run is held in its priest pass. `page` tells two states apart.
std::string PriestLinesWithPageFaults(int page) {
  std::string lines;
  char line[64];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(line, sizeof line, " 9 P- Zzsegen%05d@%d\r\n", i, page);
    lines += line;
  }
  return lines;
}

// The example with the priest spells above at `root`. With `other`, a
// wizard page and every added priest page differ, so that the work files
// of both passes differ from those of the plain state.
void MakeCompendium(const std::string& root, bool other) {
  testing::CopyCompendium(testing::SourceDir() + "/examples/compendium", root);
  const std::string source = root + "/input/b-29.zvk";
  std::string text = testing::ReadFile(source);
  if (other) {
    const size_t at = text.find("Dornenpfad@26");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 13, "Dornenpfad@27");
  }
  testing::WriteFile(source,
                     text + PriestLinesWithPageFaults(other ? 101 : 100));
}

// Whether a shared lock on `folder` can be had at once.
bool SharedLockFree(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << folder;
  const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  if (!free) {
    EXPECT_EQ(errno, EWOULDBLOCK);
  }
  ::close(fd);
  return free;
}

// Reads the child's console until it waits in a console write with at
// least one temporary file in place (when `with_temporary`); false when
// the child ends first or 30 seconds pass.
bool Hold(ChildRun& child, const std::string& root, bool with_temporary) {
  const double deadline = testing::Now() + 30;
  while (testing::Now() < deadline && !child.Ended()) {
    if (child.BlockedOnConsole()) {
      if (!with_temporary || !testing::TemporaryFilesBelow(root).empty()) {
        return true;
      }
      child.ReadConsole(4096);  // one page on
    }
    ::usleep(200);
  }
  return false;
}

// Whether the child sleeps waiting for a lock.
bool WaitsForLock(const ChildRun& child) {
  return child.WaitChannel().find("lock") != std::string::npos;
}

// The signals that a thread of `pid` blocks, from /proc.
std::map<std::string, unsigned long long> BlockedSignalsOfThreads(pid_t pid) {
  std::map<std::string, unsigned long long> blocked;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& entry : fs::directory_iterator(tasks)) {
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:")) {
        blocked[entry.path().filename().string()] =
            std::stoull(line.substr(7), nullptr, 16);
      }
    }
  }
  return blocked;
}

// Two states of the compendium, made once: `fresh` holds the outputs of a
// clean run, `old` the outputs of a run over other inputs beside the
// inputs of `fresh`.
class HeldRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScopedTempDir;
    MakeCompendium(FreshRoot(), false);
    ASSERT_EQ(testing::RunFolianto(FreshRoot()).status, 0);
    MakeCompendium(OldRoot(), true);
    ASSERT_EQ(testing::RunFolianto(OldRoot()).status, 0);
    fs::remove_all(OldRoot() + "/input");
    fs::copy(FreshRoot() + "/input", OldRoot() + "/input");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string OldRoot() { return *dir_ / "old"; }
  static std::string FreshRoot() { return *dir_ / "fresh"; }

  // A copy of the old state.
  static std::string OldStateRoot(const std::string& name) {
    const std::string root = *dir_ / name;
    testing::CopyTree(OldRoot(), root);
    return root;
  }

  // Every file below `root` is the old state's or the clean run's (a file
  // missing counts as the old state's when it has none).
  static ::testing::AssertionResult EveryFileOldOrNew(const std::string& root) {
    std::set<std::string> names = RelativeFiles(root);
    names.merge(RelativeFiles(OldRoot()));
    names.merge(RelativeFiles(FreshRoot()));
    std::string problems;
    for (const std::string& name : names) {
      const auto actual = ReadIfThere(root + "/" + name);
      if (actual != ReadIfThere(OldRoot() + "/" + name) &&
          actual != ReadIfThere(FreshRoot() + "/" + name)) {
        problems +=
            name + (actual ? " is neither old nor new\n" : " is missing\n");
      }
    }
    if (problems.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems;
  }

  static testing::ScopedTempDir* dir_;
};

testing::ScopedTempDir* HeldRunTest::dir_ = nullptr;

TEST_F(HeldRunTest, RunHoldsItsRootExclusively) {
  const std::string root = OldStateRoot("exclusive");
  ChildSetup held;
  held.console = ChildSetup::Console::kHeldPipe;
  ChildRun first(root, held);
  ASSERT_TRUE(Hold(first, root, false)) << first.ReadConsole();

  // Not even a shared lock can be had while the run holds the root, and a
  // second run waits for the lock, with nothing printed after its waiting
  // line.
  EXPECT_FALSE(SharedLockFree(root));
  ChildRun second(root);
  EXPECT_TRUE(testing::WaitFor(second, [&] { return WaitsForLock(second); }))
      << second.WaitChannel();
  EXPECT_TRUE(second.OutputSoFar().ends_with(std::string(kWaiting) + "\n"))
      << second.OutputSoFar();
  EXPECT_FALSE(first.Ended());

  const ChildResult first_result = first.Wait();
  EXPECT_EQ(first_result.status, 0) << first_result.err;
  const ChildResult second_result = second.Wait();
  EXPECT_EQ(second_result.status, 0) << second_result.err;
  EXPECT_NE(second_result.out.find(kWaiting), std::string::npos);
  EXPECT_TRUE(testing::SameTree(FreshRoot(), root));
  EXPECT_TRUE(SharedLockFree(root));
}

TEST_F(HeldRunTest, TwoWaitingRunsRunOneAfterTheOther) {
  const std::string root = OldStateRoot("waiting");
  // The test takes the lock as a run does, so that both runs wait.
  const int lock_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX | LOCK_NB), 0);
  ChildSetup held;
  held.console = ChildSetup::Console::kHeldPipe;
  ChildRun one(root, held);
  ChildRun two(root, held);
  for (ChildRun* run : {&one, &two}) {
    EXPECT_TRUE(testing::WaitFor(*run, [&] {
      return WaitsForLock(*run) &&
             run->ReadConsole().find(kWaiting) != std::string::npos;
    }));
  }
  ::close(lock_fd);

  // One of them takes the lock and is held on its console; the other still
  // waits for the lock, and has printed nothing after its waiting line.
  ChildRun* running = nullptr;
  ASSERT_TRUE(testing::WaitFor(one, [&] {
    if (one.BlockedOnConsole()) running = &one;
    if (two.BlockedOnConsole()) running = &two;
    return running != nullptr;
  }));
  ChildRun& waiting = running == &one ? two : one;
  EXPECT_TRUE(testing::WaitFor(waiting, [&] {
    return WaitsForLock(waiting) || waiting.BlockedOnConsole();
  }));
  EXPECT_TRUE(WaitsForLock(waiting)) << waiting.WaitChannel();
  EXPECT_TRUE(waiting.ReadConsole().ends_with(std::string(kWaiting) + "\n"))
      << waiting.ReadConsole();
  EXPECT_FALSE(SharedLockFree(root));

  for (ChildRun* run : {running, &waiting}) {
    const ChildResult result = run->Wait();
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_TRUE(testing::SameTree(FreshRoot(), root));
}

// SIGINT, SIGTERM and SIGHUP that come while the run is held with temporary
// files in place: it ends with 128 + the signal and "Folianto: abgebrochen",
// its temporary files removed, every file old or new; the next run
// completes the outputs. The run has replaced files by then, so the thread
// that closes them runs beside it: that thread blocks every signal, so the
// signals reach the run's own thread.
TEST_F(HeldRunTest, SignalAtAKnownPointEndsTheRunWithItsStatus) {
  constexpr unsigned long long kInterrupts =
      1ULL << (SIGINT - 1) | 1ULL << (SIGTERM - 1) | 1ULL << (SIGHUP - 1);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const std::string root = OldStateRoot("signal" + std::to_string(signal));
    ChildSetup held;
    held.console = ChildSetup::Console::kHeldPipe;
    ChildRun child(root, held);
    ASSERT_TRUE(Hold(child, root, true)) << child.ReadConsole();

    const auto threads = BlockedSignalsOfThreads(child.pid());
    EXPECT_GE(threads.size(), 2u) << "no thread beside the run's own";
    for (const auto& [thread, blocked] : threads) {
      if (thread == std::to_string(child.pid())) {
        EXPECT_EQ(blocked & kInterrupts, 0u) << "the run's own thread";
      } else {
        EXPECT_EQ(blocked & kInterrupts, kInterrupts) << "thread " << thread;
      }
    }

    child.Signal(signal);
    const ChildResult result = child.Wait();
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 128 + signal);
    EXPECT_EQ(result.err, kInterrupted);
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    EXPECT_TRUE(EveryFileOldOrNew(root));

    ChildRun again(root);
    const ChildResult rerun = again.Wait();
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_TRUE(testing::SameTree(FreshRoot(), root));
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace folianto
