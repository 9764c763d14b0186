// Whole runs whose spell names test the program's own work files: they keep
// every byte of a line, and take any line that an input may hold together
// with its sort key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// A copy of the example at `root` whose level 1 wizard and bard spells are
// replaced by one spell named `name`, so that its line is the first of its
// level file and the merge files.
void ExampleWithOnlyLevelOneSpell(const std::string& root,
                                  const std::string& name) {
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
  const std::string source = testing::ReadFile(root + "/input/b-29.zvk");
  std::string edited;
  bool placed = false;
  for (size_t at = 0; at < source.size();) {
    const size_t end = source.find('\n', at) + 1;
    const std::string line = source.substr(at, end - at);
    at = end;
    if (line.starts_with(" 1 M") || line.starts_with(" 1 N")) {
      if (!placed) {
        edited += line.substr(0, line.find(' ', 4) + 1) + name + "@12\r\n";
        placed = true;
      }
      continue;
    }
    edited += line;
  }
  ASSERT_TRUE(placed);
  testing::WriteFile(root + "/input/b-29.zvk", edited);
}

TEST(WorkFileLinesTest, NamesThatTheWorkFilesMustKeepWhole) {
  const std::string long_name(8500000, 'x');
  const struct {
    const char* what;
    std::string name;
    std::string in_alpha_index;  // a part of B-60.tex
    std::string behind;          // a part of B-60.tex in front of it
  } cases[] = {
      // The bytes of a byte order mark in front of a name, which a reader
      // of inputs passes over at the start of a file: its key sorts it
      // behind every ASCII name, under a heading of its own.
      {"begins with EF BB BF", "\xEF\xBB\xBF" "Anfang",
       "\\subsection{\xEF}\r\n\\noindent\r\n\xEF\xBB\xBF" "Anfang (M1)",
       "\\subsection{Z}"},
      // Well inside the limit of input lines; the work file line holds it
      // twice, as its key and as itself.
      {"8.5 MB long", long_name, "\n" + long_name + " (M1)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    const std::string root = dir / "compendium";
    ExampleWithOnlyLevelOneSpell(root, c.name);
    const testing::RunResult run = testing::RunFolianto(root);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string alpha_index = testing::ReadFile(root + "/B-60.tex");
    const size_t at = alpha_index.find(c.in_alpha_index);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(alpha_index.find(c.behind), at);
  }
}

}  // namespace
}  // namespace folianto
