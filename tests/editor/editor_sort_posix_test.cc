// --sort on a large compendium met by POSIX signals, a kill and another
// holder of the root's lock: the index source stays whole, old or new.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/editor/editor_lines.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::ChildRun;
using testing::ChildSetup;
using testing::IsSpellLine;
using testing::SplitCrLf;

// A compendium large enough that an interruption finds --sort at work:
// 100,000 spells, 1,000 of them moved; and the file as --sort writes it.
class LargeSortTest : public ::testing::Test {
 protected:
  // Builds the fixture once for the suite, as generating and sorting this many spells is slow. The
  // tests treat it as read-only and work on copies from FreshCopy. The fixed seed gives the same
  // swaps on every run.
  static void SetUpTestSuite() {
    base_ = new testing::ScopedTempDir;
    ASSERT_TRUE(testing::GenerateCompendium(base_->path() + "/root", 100000, 40,
                                            40, 30));
    std::mt19937 random(7);
    std::vector<std::string> lines =
        SplitCrLf(testing::ReadFile(base_->path() + "/root/input/b-29.zvk"));
    // Moved by swaps: cheap at this size.
    std::vector<size_t> spell;
    // The positions are collected once and stay valid: a swap exchanges two spell lines and leaves
    // every other line, and the number of lines, as it was.
    for (size_t at = 0; at < lines.size(); ++at) {
      if (IsSpellLine(lines[at])) spell.push_back(at);
    }
    for (int i = 0; i < 500; ++i) {
      std::swap(lines[spell[random() % spell.size()]],
                lines[spell[random() % spell.size()]]);
    }
    old_ = new std::string(testing::CrLf(lines));
    testing::WriteFile(base_->path() + "/root/input/b-29.zvk", *old_);
    // The reference result comes from an undisturbed sort in a directory of its own, so that the
    // root which the tests copy keeps the unsorted source.
    testing::ScopedTempDir sorted;
    testing::CopyTree(base_->path() + "/root", sorted.path());
    ASSERT_EQ(testing::RunFolianto(sorted.path(), {"--sort"}).status, 0);
    new_ = new std::string(testing::ReadFile(sorted / "input/b-29.zvk"));
    // Were both texts equal, the tests could not tell a finished sort from one that never wrote.
    ASSERT_NE(*new_, *old_);
  }
  // The pointers start as null, so this also works after a set-up that stopped at a failed
  // assertion.
  static void TearDownTestSuite() {
    delete base_;
    delete old_;
    delete new_;
  }

  // The copy lies beside "root" in the shared directory, so each caller needs a name of its own,
  // other than "root".
  std::string FreshCopy(const std::string& name) const {
    const std::string root = base_->path() + "/" + name;
    testing::CopyTree(base_->path() + "/root", root);
    return root;
  }

  // Counts only temporary files below input/, where the index source lies; those elsewhere do not
  // show that the sort is writing.
  static bool HasSortTemporary(const std::string& root) {
    for (const std::string& path : testing::TemporaryFilesBelow(root)) {
      if (path.starts_with("input/")) return true;
    }
    return false;
  }

  static testing::ScopedTempDir* base_;
  static std::string* old_;
  static std::string* new_;
};
testing::ScopedTempDir* LargeSortTest::base_ = nullptr;
std::string* LargeSortTest::old_ = nullptr;
std::string* LargeSortTest::new_ = nullptr;

TEST_F(LargeSortTest, InterruptedLeavesTheFileWholeOldOrWholeNew) {
  const struct {
    int signal;
    bool at_temporary;  // once the temporary file exists, or as it reads
  } cases[] = {{SIGINT, true},
               {SIGTERM, true},
               {SIGINT, false},
               {SIGTERM, false},
               {SIGHUP, true}};
  int number = 0;
  int interrupted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.signal) +
                 (c.at_temporary ? " at the temporary file" : " as it reads"));
    const std::string root = FreshCopy("sort" + std::to_string(++number));
    ChildSetup setup;
    setup.args = {"--sort"};
    ChildRun child(root, setup);
    // Neither wait fixes where the signal lands: the sort may end first, or may not have its
    // handlers yet. That is why the result of WaitFor is not asserted and three endings are
    // accepted below.
    if (c.at_temporary) {
      testing::WaitFor(child, [&] { return HasSortTemporary(root); });
    } else {
      ::usleep(3000);
    }
    child.Signal(c.signal);
    const ChildResult result = child.Wait();
    ASSERT_FALSE(result.timed_out);
    const std::string now = testing::ReadFile(root + "/input/b-29.zvk");
    if (result.status == 0) {
      EXPECT_EQ(now, *new_);
    } else if (result.signal != 0) {
      // Ended by the signal before the program took it in hand.
      EXPECT_EQ(result.signal, c.signal);
      EXPECT_EQ(now, *old_);
    } else {
      ++interrupted;
      // A handled signal becomes an ordinary exit status, for example 130 for SIGINT (2) and 143
      // for SIGTERM (15).
      EXPECT_EQ(result.status, 128 + c.signal);
      EXPECT_EQ(result.err, "Folianto: abgebrochen\n");
      EXPECT_TRUE(now == *old_ || now == *new_) << "neither old nor new";
    }
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    fs::remove_all(root);
  }
  // Without this the test would pass even if every child finished or died before handling its
  // signal.
  EXPECT_GT(interrupted, 0) << "no sort was interrupted";
}

TEST_F(LargeSortTest, KilledLeavesTheOldFileAndTheNextRunSweepsItsTemporary) {
  const std::string root = FreshCopy("killed");
  ChildSetup setup;
  setup.args = {"--sort"};
  ChildRun child(root, setup);
  const bool reached =
      testing::WaitFor(child, [&] { return HasSortTemporary(root); });
  // SIGKILL cannot be caught, so the child gets no chance to remove its temporary file.
  child.Signal(SIGKILL);
  const ChildResult killed = child.Wait();
  const std::string now = testing::ReadFile(root + "/input/b-29.zvk");
  EXPECT_TRUE(now == *old_ || now == *new_) << "neither old nor new";
  if (reached && killed.signal == SIGKILL) {
    EXPECT_TRUE(HasSortTemporary(root))
        << "the killed sort left nothing to sweep";
  }
  // A plain run without --sort has to do the sweeping.
  ChildRun next(root);
  EXPECT_EQ(next.Wait().status, 0);
  EXPECT_FALSE(HasSortTemporary(root));
}

TEST_F(LargeSortTest, WaitsForAnotherRunsLock) {
  const std::string root = FreshCopy("waiting");
  // The lock is on the root directory itself. A flock lock lasts until every duplicate of its
  // descriptor is closed, so O_CLOEXEC keeps an executed child from holding it on.
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ChildSetup setup;
  setup.args = {"--sort"};
  ChildRun child(root, setup);
  // The message shows that the child has reached the lock; a fixed delay alone could pass while it
  // was still starting.
  ASSERT_TRUE(testing::WaitFor(child, [&] {
    return child.OutputSoFar().find("Warte auf einen anderen Lauf") !=
           std::string::npos;
  }));
  ::usleep(100000);
  EXPECT_FALSE(child.Ended());
  EXPECT_EQ(testing::ReadFile(root + "/input/b-29.zvk"), *old_);
  ::close(fd);
  // Closing the descriptor has released the lock, so the waiting sort can now run to its end.
  const ChildResult result = child.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing::ReadFile(root + "/input/b-29.zvk"), *new_);
}

}  // namespace
}  // namespace folianto
