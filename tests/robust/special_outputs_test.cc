// Runs of the program binary whose outputs meet what a plain file system
// does not give: an output that is a FIFO, and a limit of the file size
// (ulimit -f) that makes a write fail. The run never hangs, and ends as
// a whole process: completed, or with a file fault, no temporary left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::ChildRun;
using testing::ChildSetup;

// The example compendium at `root`, with the folders git does not keep.
void MakeExample(const std::string& root) {
  testing::CopyCompendium(testing::SourceDir() + "/examples/compendium", root);
}

// An output that is a FIFO (a named pipe that nobody writes) is not read:
// the check before writing finds that it is no regular file, under the
// program's spelling and under another letter case, on a first run and on
// a rerun, and the run ends with that fault before it writes anything,
// without waiting for a writer. The 60 seconds only tell a hang.
TEST(SpecialOutputsTest, OutputThatIsAFifoEndsTheRunBeforeWriting) {
  testing::ScopedTempDir dir;
  const std::string expected = dir / "expected";
  MakeExample(expected);
  ASSERT_EQ(testing::RunFolianto(expected).status, 0);

  const struct {
    const char* fifo;    // below the root
    const char* output;  // the file the run writes there
    bool rerun;          // the other outputs are in place from a clean run
  } cases[] = {
      {"B-60.tex", "B-60.tex", false},
      {"B-60.tex", "B-60.tex", true},
      {"b-60.TEX", "B-60.tex", true},
      {"B-29.tex", "B-29.tex", true},
      {"errorlog.zvk", "errorlog.zvk", true},
      {"temp/mage1.zvk", "temp/mage1.zvk", true},
      {"temp/full_c.zvk", "temp/full_c.zvk", false},
      {"html/Mindex2.htm", "html/Mindex2.htm", true},
      {"html/MCLSMA.htm", "html/MCLSMA.htm", true},
      {"html/PCLS-001.htm", "html/PCLS-001.htm", false},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fifo) + (c.rerun ? ", rerun" : ", first run"));
    const std::string root = dir / ("run" + std::to_string(++number));
    if (c.rerun) {
      testing::CopyTree(expected, root);
    } else {
      MakeExample(root);
    }
    const std::string fifo = root + "/" + c.fifo;
    fs::remove(root + "/" + c.output);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << fifo;
    const std::map<std::string, std::string> before = testing::ReadTree(root);

    ChildRun child(root);
    const ChildResult result = child.Wait(60);
    ASSERT_FALSE(result.timed_out) << "the run hangs on the FIFO";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Folianto: Datei " + fifo +
                              " ist keine gew\xC3\xB6hnliche Datei\n");
    EXPECT_EQ(testing::ReadTree(root), before);
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
  }
}

// The program binary under a file size limit, SIGXFSZ as a shell leaves it:
// the write beyond the limit fails, and the process ends with the file
// fault of that file and status 1, not by the signal; the file is as it
// was before the run (or absent on a first run), and no temporary is left.
TEST(SpecialOutputsTest, FileSizeLimitEndsTheProcessWithAFileFault) {
  const std::string kTooLarge =
      " kann nicht geschrieben werden: die Datei ist zu gro\xC3\x9F\n";
  testing::ScopedTempDir dir;
  const std::string complete_root = dir / "complete";
  MakeExample(complete_root);
  ASSERT_EQ(testing::RunFolianto(complete_root).status, 0);
  const std::map<std::string, std::string> complete =
      testing::ReadTree(complete_root);

  const struct {
    size_t limit;
    bool first_run;
  } cases[] = {{1000, true}, {5000, false}, {20000, false}};
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("ulimit -f " + std::to_string(c.limit) + " bytes" +
                 (c.first_run ? ", first run" : ""));
    const std::string root = dir / ("run" + std::to_string(++number));
    MakeExample(root);
    if (!c.first_run) {
      // Outputs in place that differ from the first byte on: the run has
      // to write each one in full.
      for (const auto& [name, bytes] : complete) {
        if (!testing::FileExists(root + "/" + name)) {
          testing::WriteFile(root + "/" + name, "~" + bytes);
        }
      }
    }
    const std::map<std::string, std::string> before = testing::ReadTree(root);
    ChildSetup setup;
    setup.file_size_limit = c.limit;
    ChildRun child(root, setup);
    const ChildResult result = child.Wait();
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0) << "ended by a signal";
    EXPECT_EQ(result.status, 1);
    // "Folianto: Datei <path> kann nicht geschrieben werden: ..."
    const std::string prefix = "Folianto: Datei " + root + "/";
    ASSERT_TRUE(result.err.starts_with(prefix) &&
                result.err.ends_with(kTooLarge))
        << result.err;
    const std::string failed = result.err.substr(
        prefix.size(), result.err.size() - prefix.size() - kTooLarge.size());
    const std::map<std::string, std::string> after = testing::ReadTree(root);
    if (before.count(failed)) {
      EXPECT_EQ(after.at(failed), before.at(failed)) << failed;
    } else {
      EXPECT_EQ(after.count(failed), 0u) << failed;
    }
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    // Every other file is whole: as it was, or as a clean run writes it.
    for (const auto& [name, bytes] : after) {
      EXPECT_TRUE((before.count(name) && bytes == before.at(name)) ||
                  bytes == complete.at(name))
          << name;
    }
  }
}

// Outputs in place that agree with the new content up to their last lines
// (beyond the first piece that is compared), on a system without
// copy_file_range: the agreeing part of each is copied through the
// program's own buffer, and every file comes out as a clean run writes it.
TEST(SpecialOutputsTest, AgreeingPartIsCopiedWithoutCopyFileRange) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  ASSERT_TRUE(testing::GenerateCompendium(root, 4000, 10, 10, 4));
  const std::map<std::string, std::string> inputs = testing::ReadTree(root);
  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  const std::map<std::string, std::string> clean = testing::ReadTree(root);
  size_t changed = 0;
  for (const auto& [name, bytes] : clean) {
    if (inputs.count(name) || bytes.size() < (size_t{1} << 17)) continue;
    std::string other = bytes;
    other[other.size() - 10] ^= 0x01;
    testing::WriteFile(root + "/" + name, other);
    ++changed;
  }
  ASSERT_GE(changed, 5u);

  ChildSetup setup;
  setup.without_copy_file_range = true;
  ChildRun child(root, setup);
  const ChildResult result = child.Wait();
  ASSERT_NE(result.status, 126) << "no seccomp filter in this system";
  EXPECT_EQ(result.status, 0) << result.err;
  const std::map<std::string, std::string> after = testing::ReadTree(root);
  EXPECT_EQ(after.size(), clean.size());
  for (const auto& [name, bytes] : clean) {
    EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
  }
}

}  // namespace
}  // namespace folianto
