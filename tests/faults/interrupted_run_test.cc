// Runs of the program binary that do not end by themselves: interrupted by
// a signal, killed outright, waiting for another run on the same root, or
// writing to a console that went away. Every output stays complete old or
// complete new, and no temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/folder_lock.h"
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
    "Warte auf einen anderen Lauf in diesem Verzeichnis...\n";

// `root` + "/" + `name`.
std::string Below(const std::string& root, const std::string& name) {
  return (fs::path(root) / name).string();
}

// Whether `folder` holds a temporary file whose name begins with `prefix`.
bool HasTemporary(const std::string& folder, const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".tmp")) return true;
  }
  return false;
}

// A large generated compendium in two states, made once: `old` holds the
// outputs of a run over other inputs (another index source, another date)
// beside the inputs of `fresh`, whose outputs are those of a clean run.
class LargeRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScopedTempDir;
    const std::string other = *dir_ / "other";
    // Some tenths of a second per run in either build.
    const int spells = testing::kSanitizedBuild ? 10000 : 100000;
    ASSERT_TRUE(testing::GenerateCompendium(other, spells, 10, 10, 2));
    ASSERT_TRUE(
        testing::GenerateCompendium(FreshRoot(), spells + 1, 10, 10, 2));
    ProcessEnvironment env;
    env.source_date_epoch = "0";
    ASSERT_EQ(testing::RunFolianto(other, {}, env).status, 0);
    const testing::RunResult fresh = testing::RunFolianto(FreshRoot());
    ASSERT_EQ(fresh.status, 0);
    // A checker fault would stop the checks early and make the run short.
    ASSERT_EQ(fresh.out.find("Fehler"), std::string::npos) << fresh.out;
    fs::remove_all(other + "/input");
    fs::copy(FreshRoot() + "/input", other + "/input");
    fs::rename(other, OldRoot());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string OldRoot() { return *dir_ / "old"; }
  static std::string FreshRoot() { return *dir_ / "fresh"; }

  // A root in the old state. Its files are hard links to those of OldRoot():
  // a run replaces files by renaming, it never writes into one.
  std::string OldStateRoot(const std::string& name) const {
    std::string root = *dir_ / name;
    fs::copy(OldRoot(), root,
             fs::copy_options::recursive | fs::copy_options::create_hard_links);
    return root;
  }

  // Every file below `root` is the one of the old state or the one of a
  // clean run (a file missing counts as the old state's when it has none),
  // and no other file is there; temporary files count only when
  // `with_temporaries`.
  static ::testing::AssertionResult EveryFileOldOrNew(
      const std::string& root, bool with_temporaries = true) {
    std::set<std::string> names = RelativeFiles(root);
    if (!with_temporaries) {
      for (const std::string& name : testing::TemporaryFilesBelow(root)) {
        names.erase(name);
      }
    }
    names.merge(RelativeFiles(OldRoot()));
    names.merge(RelativeFiles(FreshRoot()));
    std::string problems;
    for (const std::string& name : names) {
      const auto actual = ReadIfThere(Below(root, name));
      if (actual != ReadIfThere(Below(OldRoot(), name)) &&
          actual != ReadIfThere(Below(FreshRoot(), name))) {
        problems +=
            name + (actual ? " is neither old nor new\n" : " is missing\n");
      }
    }
    if (problems.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems;
  }

  static testing::ScopedTempDir* dir_;
};

testing::ScopedTempDir* LargeRunTest::dir_ = nullptr;

// Points of a run, each seen from outside by the temporary file of what the
// run is writing then.
struct Point {
  const char* name;
  const char* folder;  // below the root
  const char* prefix;  // of the temporary file's name
};
constexpr Point kChecking = {"checking", "temp", ".full_"};
constexpr Point kMerging = {"merging", "temp", ".merge"};
constexpr Point kAlphaIndex = {"alphabetical index", "", ".B-60.tex."};
constexpr Point kSchoolIndex = {"per-school index", "", ".B-29.tex."};
constexpr Point kWizardPages = {"wizard pages", "html", ".MCLS"};
constexpr Point kPriestPages = {"priest pages", "html", ".PCLS"};

bool Reached(const std::string& root, const Point& point) {
  return HasTemporary(root + "/" + point.folder, point.prefix);
}

TEST_F(LargeRunTest, SignalRemovesTheTemporaryFilesAndEndsWith128PlusIt) {
  const struct {
    Point point;
    int signal;
    std::vector<std::string> args;
  } cases[] = {
      {kChecking, SIGINT, {}},
      {kMerging, SIGTERM, {}},
      {kAlphaIndex, SIGHUP, {}},
      {kSchoolIndex, SIGINT, {}},
      {kWizardPages, SIGTERM, {}},
      {kPriestPages, SIGINT, {}},
      {kWizardPages, SIGINT, {"--color=always"}},
  };
  int interrupted = 0;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.point.name) + ", signal " +
                 std::to_string(c.signal) + (c.args.empty() ? "" : ", ") +
                 (c.args.empty() ? "" : c.args[0]));
    const std::string root = OldStateRoot("run" + std::to_string(++number));
    ChildSetup setup;
    setup.args = c.args;
    ChildRun child(root, setup);
    const bool reached =
        testing::WaitFor(child, [&] { return Reached(root, c.point); });
    child.Signal(c.signal);
    const ChildResult result = child.Wait();
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    if (result.status == 0) {
      // The run ended before the signal came (the point was missed, or
      // the run ended right after it). Its outputs are those of a clean run.
      EXPECT_TRUE(testing::SameTree(FreshRoot(), root)) << reached;
    } else {
      ++interrupted;
      EXPECT_EQ(result.status, 128 + c.signal);
      EXPECT_EQ(result.err, kInterrupted);
      if (!c.args.empty()) {
        EXPECT_TRUE(result.out.ends_with("\x1b[0m\n"))
            << "attributes not reset";
      } else {
        EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
      }
    }
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    EXPECT_TRUE(EveryFileOldOrNew(root));

    // The next run completes what the interrupted one left.
    ChildRun again(root);
    const ChildResult rerun = again.Wait();
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_TRUE(testing::SameTree(FreshRoot(), root));
    fs::remove_all(root);
  }
  EXPECT_GT(interrupted, 0) << "no run was interrupted";
}

TEST_F(LargeRunTest, NextRunRemovesTheTemporaryFilesOfAKilledRun) {
  const std::string root = OldStateRoot("killed");
  ChildRun child(root);
  ASSERT_TRUE(
      testing::WaitFor(child, [&] { return Reached(root, kWizardPages); }));
  child.Signal(SIGKILL);
  const ChildResult killed = child.Wait();
  ASSERT_EQ(killed.signal, SIGKILL);
  EXPECT_NE(testing::TemporaryFilesBelow(root), std::vector<std::string>{})
      << "the killed run left no temporary file to remove";
  EXPECT_TRUE(EveryFileOldOrNew(root, /*with_temporaries=*/false));

  // Left by other killed runs (another process id), and removed as well.
  const std::vector<std::string> stale = {
      ".B-29.tex.99999-7.tmp",        "temp/.spill.77-1.tmp",
      "temp/.full_m.zvk.1-0.tmp",     "html/.Mindex2.htm.4242-12.tmp",
      "html/.MCLSK1.htm.4242-13.tmp", "input/.b-29.zvk.123-4.tmp"};
  // Names the program does not write there, or not of its form: they stay.
  const std::vector<std::string> kept = {
      "input/.bea02.rx.123-4.tmp",
      "html/.notes.txt.123-4.tmp",
      "html/.galerie.htm.123-4.tmp",
      ".spill.77-1.tmp",  // spills lie in temp/
      ".B-60.tex.12a-4.tmp",
      ".B-60.tex.12-4.tmp.bak",
      "temp/.mage1.zvk.0123-4.tmp",
      "temp/.mage1.zvk.123-04.tmp",
      "temp/.mage1.zvk.123.tmp",
      "temp/mage1.zvk.123-4.tmp",
      "temp/..123-4.tmp",
      ".errorlog.zvk.123-.tmp",
      "html/.MCLSBM.htm.1-2.tmp/x"};  // a folder of a temporary's name
  for (const std::string& name : stale)
    testing::WriteFile(Below(root, name), "x");
  for (const std::string& name : kept)
    testing::WriteFile(Below(root, name), "x");

  ChildRun next(root);
  const ChildResult result = next.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  for (const std::string& name : stale) {
    EXPECT_FALSE(fs::exists(Below(root, name))) << name;
  }
  for (const std::string& name : kept) {
    EXPECT_TRUE(fs::exists(Below(root, name))) << name;
    fs::remove(Below(root, name));
  }
  fs::remove(root + "/html/.MCLSBM.htm.1-2.tmp");
  EXPECT_TRUE(testing::SameTree(FreshRoot(), root));
}

TEST_F(LargeRunTest, TwoRunsOnOneRootTakeTurns) {
  const std::string root = OldStateRoot("shared");
  const std::string stale = root + "/temp/.full_m.zvk.1-0.tmp";
  testing::WriteFile(stale, "x");
  const auto before = testing::ReadTree(root);

  // While a run holds the root, the next one waits without reading or
  // writing anything, even the temporary files of earlier runs.
  testing::FolderLock lock(root, LOCK_EX);
  ASSERT_EQ(lock.result(), 0);
  const std::string waiting = std::string("Folianto V3.1\n") + kWaiting;
  ChildRun first(root);
  EXPECT_TRUE(
      testing::WaitFor(first, [&] { return first.OutputSoFar() == waiting; }));
  ChildRun second(root);
  EXPECT_TRUE(testing::WaitFor(
      second, [&] { return second.OutputSoFar() == waiting; }));
  // A waiting run that is interrupted ends as any other.
  ChildRun third(root);
  EXPECT_TRUE(
      testing::WaitFor(third, [&] { return third.OutputSoFar() == waiting; }));
  third.Signal(SIGINT);
  const ChildResult interrupted = third.Wait();
  EXPECT_EQ(interrupted.status, 128 + SIGINT);
  EXPECT_EQ(interrupted.err, kInterrupted);
  EXPECT_FALSE(first.Ended());
  EXPECT_FALSE(second.Ended());
  EXPECT_EQ(testing::ReadTree(root), before);

  lock.Release();
  for (ChildRun* run : {&first, &second}) {
    const ChildResult result = run->Wait();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(waiting)) << result.out;
  }
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(testing::SameTree(FreshRoot(), root));

  // Two runs started at once: one of them waits for the other.
  const std::string race = OldStateRoot("race");
  ChildRun one(race);
  ChildRun two(race);
  const ChildResult result_one = one.Wait();
  const ChildResult result_two = two.Wait();
  EXPECT_EQ(result_one.status, 0) << result_one.err;
  EXPECT_EQ(result_two.status, 0) << result_two.err;
  // The second to take the lock waited, unless the first was done before
  // the second started; never both.
  const auto waited = [](const ChildResult& result) {
    return result.out.find(kWaiting) != std::string::npos;
  };
  EXPECT_FALSE(waited(result_one) && waited(result_two));
  EXPECT_TRUE(testing::SameTree(FreshRoot(), race));
}

TEST(ClosedConsoleTest, RunCompletesWhenTheConsoleWritesFail) {
  testing::ScopedTempDir dir;
  const std::string example = testing::SourceDir() + "/examples/compendium";
  const std::string faulty_source =
      testing::SourceDir() + "/tests/example/faults-input/b-29.zvk";
  const struct {
    const char* name;
    ChildSetup::Console console;
    std::vector<std::string> args;
    bool data_faults;  // the example with the faulty index source
    int status;
  } cases[] = {
      {"closed pipe", ChildSetup::Console::kClosedPipe, {}, false, 0},
      {"closed pipe, terminal mode",
       ChildSetup::Console::kClosedPipe,
       {"--color=always"},
       false,
       0},
      {"full device", ChildSetup::Console::kFullDevice, {}, false, 0},
      // Data faults reported on a console that is gone still count.
      {"closed pipe, data faults",
       ChildSetup::Console::kClosedPipe,
       {"--strict"},
       true,
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = dir / c.name;
    const std::string expected = dir / (std::string(c.name) + " expected");
    for (const std::string& copy : {root, expected}) {
      testing::CopyTree(example, copy);
      if (c.data_faults)
        fs::copy_file(faulty_source, copy + "/input/b-29.zvk",
                      fs::copy_options::overwrite_existing);
    }
    ASSERT_EQ(testing::RunFolianto(expected, c.args).status, c.status);
    ChildSetup setup;
    setup.console = c.console;
    setup.args = c.args;
    ChildRun child(root, setup);
    const ChildResult result = child.Wait();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(testing::SameTree(expected, root));
  }
}

}  // namespace
}  // namespace folianto
