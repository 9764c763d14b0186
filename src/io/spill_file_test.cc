#include "io/spill_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_fault.h"
#include "io/platform.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// Texts set aside side by side and copied out again come back whole and in
// order, whether they stayed in memory or went to the unnamed file, which
// all of them share: one descriptor however many texts spill, and the
// folder holds no file of the spill at any time (on Windows, which removes
// no name of an open file, none once the spill is closed).
TEST(SpillFileTest, TextsComeBackWholeFromOneSharedFile) {
  for (size_t limit : {size_t{1}, size_t{5}, size_t{100}, size_t{100000}}) {
    SCOPED_TRACE("memory limit " + std::to_string(limit));
    testing::ScopedTempDir dir;
    const size_t descriptors = testing::OpenFiles();
    {
      SpillFile spill({dir.path()}, "B-29.tex");
      std::vector<SpilledText> texts;
      std::vector<std::string> expected(300);
      for (size_t t = 0; t < expected.size(); ++t)
        texts.emplace_back(spill, limit);
      for (int i = 0; i < 2000; ++i) {
        // Texts of very different lengths, written in turn.
        const size_t t = static_cast<size_t>(i) * static_cast<size_t>(i) % 299;
        const std::string line = "entry " + std::to_string(i) +
                                 std::string(static_cast<size_t>(i % 37), '.');
        texts[t].WriteLine(line);
        texts[t + 1].WriteFilled(1, [](char* bytes) { *bytes = 's'; });
        expected[t] += line + "\r\n";
        expected[t + 1] += "s";
      }
      EXPECT_LE(testing::OpenFiles(), descriptors + 1);
      if (!kWindowsHost) {
        EXPECT_TRUE(testing::ReadTree(dir.path()).empty());
      }
      std::string all = "head\r\n";
      {
        AtomicFile out(dir / "B-29.tex", "B-29.tex");
        out.Write("head\r\n");
        // Copied in another order than written.
        for (size_t t = expected.size(); t-- > 0;) {
          texts[t].CopyTo(out);
          all += expected[t];
        }
        out.Commit();
      }
      EXPECT_EQ(testing::ReadFile(dir / "B-29.tex"), all);
      if (!kWindowsHost) {
        EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u);
      }
    }
    EXPECT_EQ(testing::RelativeFiles(dir.path()),
              std::set<std::string>{"B-29.tex"});
  }
}

// A folder that cannot take the spill (a read-only root's temp/) gives way
// to the next one; the spill is no file in either.
TEST(SpillFileTest, SpillGoesToTheFirstFolderThatTakesIt) {
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "second");
  {
    SpillFile spill({"/nonexistent/folianto", dir / "second"}, "B-29.tex");
    SpilledText text(spill, 4);
    text.Write("more than fits in memory");
    {
      AtomicFile out(dir / "B-29.tex", "B-29.tex");
      text.CopyTo(out);
      out.Commit();
    }
    // Windows removes no name of an open file.
    if (!kWindowsHost) {
      EXPECT_EQ(testing::RelativeFiles(dir.path()),
                std::set<std::string>{"B-29.tex"});
    }
  }
  EXPECT_EQ(testing::ReadTree(dir.path()),
            (std::map<std::string, std::string>{
                {"B-29.tex", "more than fits in memory"}}));
}

// The fault names the first folder, where the spill belongs, with its
// reason; the file the spill was for does not matter to it.
TEST(SpillFileTest, FolderThatCannotTakeTheSpillIsNamed) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "plain", "");
  SpillFile spill({"/nonexistent/folianto", dir / "plain"}, "B-29.tex");
  SpilledText text(spill, 4);
  text.Write("fits");  // still in memory
  try {
    text.Write("more than fits");
    FAIL() << "no fault";
  } catch (const FileFault& fault) {
    EXPECT_EQ(std::string(fault.what()),
              "Folianto: im Ordner /nonexistent/folianto kann keine "
              "tempor\xC3\xA4re Datei angelegt werden: Datei oder Verzeichnis "
              "nicht vorhanden");
  }
}

}  // namespace
}  // namespace folianto
