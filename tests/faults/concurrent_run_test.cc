// Runs of the program binary that meet another run, or another holder of
// the locks of a root's folders: the wait and its line behind the title (and
// no line in a quiet run), the locks as seen from outside, and two roots
// that share html/ through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/folder_lock.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::ChildRun;
using testing::ChildSetup;
using testing::FolderLock;

constexpr const char* kWaiting =
    "Warte auf einen anderen Lauf in diesem Verzeichnis...\n";

// The device and inode numbers of a folder, the order in which a run
// takes the locks.
std::tuple<dev_t, ino_t> LockOrder(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_dev, info.st_ino};
}

std::string ExampleCopy(const testing::ScopedTempDir& dir, const std::string& name) {
  const std::string root = dir / name;
  testing::CopyCompendium(testing::SourceDir() + "/examples/compendium", root);
  return root;
}

bool OutputIs(const ChildRun& child, const std::string& wanted) {
  return child.OutputSoFar() == wanted;
}

// The waiting line is the first line of the output area, behind the title,
// and the run's output follows it: the console of a run that waited is the
// console of one that did not, with that line behind the title.
TEST(ConcurrentRunTest, TheWaitingLineStandsBehindTheTitle) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string title_end;  // where the title ends and the output area begins
  } cases[] = {
      {"plain", {}, "Folianto V3.1\n"},
      // Row 9, column 1: below the title, after the screen was cleared.
      {"terminal", {"--color=always"}, "\x1b[5;24HFolianto V3.1\x1b[9;1H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    ChildSetup setup;
    setup.args = c.args;
    ChildRun unhindered(ExampleCopy(dir, "unhindered"), setup);
    const ChildResult expected = unhindered.Wait();
    ASSERT_EQ(expected.status, 0) << expected.err;
    const size_t title_end = expected.out.find(c.title_end);
    ASSERT_NE(title_end, std::string::npos) << expected.out;
    const std::string before = expected.out.substr(0, title_end + c.title_end.size());
    const std::string after = expected.out.substr(before.size());

    const std::string root = ExampleCopy(dir, "waiting");
    FolderLock held(root, LOCK_EX);
    ASSERT_EQ(held.result(), 0);
    ChildRun waiting(root, setup);
    EXPECT_TRUE(testing::WaitFor(waiting, [&] { return OutputIs(waiting, before + kWaiting); }))
        << waiting.OutputSoFar();
    held.Release();
    const ChildResult result = waiting.Wait();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, before + kWaiting + after);
  }
}

// A quiet run waits without a word: no title, no waiting line, and after
// the wait a clean run's console stays empty.
TEST(ConcurrentRunTest, AQuietRunWaitsWithoutAWord) {
  testing::ScopedTempDir dir;
  const std::string root = ExampleCopy(dir, "root");
  FolderLock held(root, LOCK_EX);
  ASSERT_EQ(held.result(), 0);
  // Where a run sleeps while it waits, learnt from a run that says so.
  std::string waiting_in;
  {
    ChildRun plain(root);
    ASSERT_TRUE(testing::WaitFor(
        plain, [&] { return OutputIs(plain, std::string("Folianto V3.1\n") + kWaiting); }))
        << plain.OutputSoFar();
    ASSERT_TRUE(testing::WaitFor(plain, [&] {
      waiting_in = plain.WaitChannel();
      return !waiting_in.empty() && waiting_in != "0";
    }));
  }
  ChildSetup setup;
  setup.args = {"-q"};
  ChildRun quiet(root, setup);
  EXPECT_TRUE(testing::WaitFor(quiet, [&] { return quiet.WaitChannel() == waiting_in; }))
      << quiet.WaitChannel() << " is not " << waiting_in;
  EXPECT_EQ(quiet.OutputSoFar(), "");
  held.Release();
  const ChildResult result = quiet.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

// While a run waits for one folder of its root, it holds every folder that
// comes before that one in the order of device and inode numbers,
// exclusively (another holder's shared lock fails), and none after it; it
// has read and removed nothing yet.
TEST(ConcurrentRunTest, LocksAreExclusiveAndTakenInOrderSeenFromOutside) {
  testing::ScopedTempDir dir;
  const std::string root = ExampleCopy(dir, "root");
  // html/ is a link to a folder outside the root.
  fs::rename(root + "/html", dir / "web");
  fs::create_directory_symlink(dir / "web", root + "/html");
  const std::string stale = root + "/temp/.full_m.zvk.1-0.tmp";
  std::vector<std::string> folders = {root, root + "/input", root + "/temp", root + "/html"};
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return LockOrder(a) < LockOrder(b);
  });
  int seen_held = 0;
  for (size_t held = 0; held < folders.size(); ++held) {
    SCOPED_TRACE("held by the test: " + folders[held]);
    testing::WriteFile(stale, "x");
    const auto tree = testing::ReadTree(root);
    FolderLock lock(folders[held], LOCK_EX);
    ASSERT_EQ(lock.result(), 0);
    ChildRun run(root);
    EXPECT_TRUE(testing::WaitFor(
        run, [&] { return OutputIs(run, std::string("Folianto V3.1\n") + kWaiting); }))
        << run.OutputSoFar();
    for (size_t other = 0; other < folders.size(); ++other) {
      if (other == held) continue;
      const int shared = FolderLock(folders[other], LOCK_SH).result();
      EXPECT_EQ(shared, other < held ? EWOULDBLOCK : 0) << folders[other];
      if (shared == EWOULDBLOCK) ++seen_held;
    }
    EXPECT_EQ(testing::ReadTree(root), tree);
    lock.Release();
    const ChildResult result = run.Wait();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(stale));
  }
  // Holding the fourth, third, second, first folder in order: 3 + 2 + 1 + 0
  // folders seen held.
  EXPECT_EQ(seen_held, 6);
}

// The inputs are checked once the locks are held: an input that another
// run (a --sort, an editor) puts in place while this one waits is found.
TEST(ConcurrentRunTest, InputsAreCheckedAfterTheWait) {
  testing::ScopedTempDir dir;
  const std::string root = ExampleCopy(dir, "root");
  const std::string index_source = testing::ReadFile(root + "/input/b-29.zvk");
  fs::remove(root + "/input/b-29.zvk");
  FolderLock held(root + "/input", LOCK_EX);
  ASSERT_EQ(held.result(), 0);
  ChildRun run(root);
  EXPECT_TRUE(testing::WaitFor(
      run, [&] { return OutputIs(run, std::string("Folianto V3.1\n") + kWaiting); }))
      << run.OutputSoFar();
  testing::WriteFile(root + "/input/b-29.zvk", index_source);
  held.Release();
  const ChildResult result = run.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
}

// Two roots whose html/ is one folder (the second's a link to the first's)
// take turns: both complete, every output whole, no temporary file left.
TEST(ConcurrentRunTest, TwoRootsSharingHtmlRunAtOnce) {
  testing::ScopedTempDir dir;
  const int spells = testing::kSanitizedBuild ? 2000 : 20000;
  const std::string expected = dir / "expected";
  ASSERT_TRUE(testing::GenerateCompendium(expected, spells, 10, 10, 2));
  for (const char* name : {"first", "second"}) testing::CopyTree(expected, dir / name);
  const std::string first = dir / "first";
  const std::string second = dir / "second";
  fs::remove_all(second + "/html");
  fs::create_directory_symlink(first + "/html", second + "/html");
  {
    ChildRun clean(expected);
    ASSERT_EQ(clean.Wait().status, 0);
  }

  // Both start while the shared folder is held, so that both are under way
  // at once when it is let go.
  FolderLock held(first + "/html", LOCK_EX);
  ASSERT_EQ(held.result(), 0);
  ChildRun one(first);
  ChildRun two(second);
  const std::string waiting = std::string("Folianto V3.1\n") + kWaiting;
  EXPECT_TRUE(testing::WaitFor(one, [&] { return OutputIs(one, waiting); }));
  EXPECT_TRUE(testing::WaitFor(two, [&] { return OutputIs(two, waiting); }));
  held.Release();
  for (ChildRun* run : {&one, &two}) {
    const ChildResult result = run->Wait();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(testing::SameTree(expected, first));
  EXPECT_EQ(testing::TemporaryFilesBelow(first), std::vector<std::string>{});
  // The second root's own files; its html/ is the first's.
  fs::remove(second + "/html");
  fs::remove_all(expected + "/html");
  testing::MakeDirs(expected + "/html");
  testing::MakeDirs(second + "/html");
  EXPECT_TRUE(testing::SameTree(expected, second));
  EXPECT_EQ(testing::TemporaryFilesBelow(second), std::vector<std::string>{});
}

}  // namespace
}  // namespace folianto
