#include "check/merge.h"

#include <gtest/gtest.h>

#include "driver/file_set.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using testing::CrLf;

TEST(MergeKeyTest, TextBeforeTheFirstAt) {
  EXPECT_EQ(MergeKey("FEUERBALL@(M3) Feuerball@t012"), "FEUERBALL");
  EXPECT_EQ(MergeKey("@(M1) @5"), "");
  EXPECT_EQ(MergeKey("NO AT"), "NO AT");
}

TEST(MergeFilesTest, MergesByKeyAndKeepsTheFirstInputFirstOnTies) {
  struct Case {
    std::string name;
    std::vector<std::string> first;
    std::vector<std::string> second;
    std::vector<std::string> output;
  };
  const Case cases[] = {
      {"both empty", {}, {}, {}},
      {"first empty", {}, {"A@1", "B@2"}, {"A@1", "B@2"}},
      {"second empty", {"A@1", "B@2"}, {}, {"A@1", "B@2"}},
      {"single line at its place", {"A@1", "C@3"}, {"B@2"}, {"A@1", "B@2", "C@3"}},
      {"interleaved", {"B@1", "D@1", "F@1"}, {"A@2", "C@2", "E@2", "G@2"},
       {"A@2", "B@1", "C@2", "D@1", "E@2", "F@1", "G@2"}},
      // On equal keys all lines of the first input come first, each input in
      // its own order, even where the rest of the line would sort otherwise.
      {"ties", {"X@(P2) x@9", "X@(P1) x@8"}, {"X@(M1) a@1", "X@(M1) b@2"},
       {"X@(P2) x@9", "X@(P1) x@8", "X@(M1) a@1", "X@(M1) b@2"}},
      // The key ends at the first "@": "A" is a prefix of "A!" and sorts
      // first, although "A@" sorts after "A!" as whole lines.
      {"prefix key", {"A!@(M1) A!@1"}, {"A@(M1) A@2"}, {"A@(M1) A@2", "A!@(M1) A!@1"}},
      {"prefix key, other way", {"A@(M1) A@2"}, {"A!@(M1) A!@1"}, {"A@(M1) A@2", "A!@(M1) A!@1"}},
      // Keys compare as unsigned bytes.
      {"unsigned", {"\xC9TUDE@1"}, {"ZORN@2"}, {"ZORN@2", "\xC9TUDE@1"}},
      // A line without "@" has the whole line as its key.
      {"no at", {"B"}, {"A@1", "C@1"}, {"A@1", "B", "C@1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir root;
    testing::WriteFile(root / "temp/a.zvk", CrLf(c.first));
    testing::WriteFile(root / "temp/b.zvk", CrLf(c.second));
    const FileSet files(root.path());
    MergeFiles(files, "temp/a.zvk", "temp/b.zvk", "temp/out.zvk");
    EXPECT_TRUE(testing::SameText("output", CrLf(c.output),
                                  testing::ReadFile(root / "temp/out.zvk")));
  }
}

TEST(MergeFilesTest, InputsWithBareLineFeedsGiveCrLf) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "temp/a.zvk", "A@1\nC@3");
  testing::WriteFile(root / "temp/b.zvk", "B@2\r\n");
  MergeFiles(FileSet(root.path()), "temp/a.zvk", "temp/b.zvk", "temp/out.zvk");
  EXPECT_EQ(testing::ReadFile(root / "temp/out.zvk"), CrLf({"A@1", "B@2", "C@3"}));
}

TEST(StripKeysTest, CutsBehindTheFirstAt) {
  struct Case {
    std::vector<std::string> input;
    std::vector<std::string> output;
  };
  const Case cases[] = {
      {{}, {}},
      {{"FEUERBALL@(M3) Feuerball@t012", "@(M1) @5"}, {"(M3) Feuerball@t012", "(M1) @5"}},
      {{"NO AT"}, {"NO AT"}},
      {{"KEY@"}, {""}},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir root;
    testing::WriteFile(root / "temp/in.zvk", CrLf(c.input));
    StripKeys(FileSet(root.path()), "temp/in.zvk", "temp/out.zvk");
    EXPECT_EQ(testing::ReadFile(root / "temp/out.zvk"), CrLf(c.output));
  }
}

// Every work file of both passes, by location.
std::vector<std::string> WorkFiles() {
  std::vector<std::string> names = {std::string(FileSet::kWizardUnrouted),
                                    std::string(FileSet::kPriestUnrouted)};
  for (int level = 1; level <= 9; ++level) names.push_back(FileSet::WizardLevelFile(level));
  for (int level = 1; level <= 8; ++level) names.push_back(FileSet::PriestLevelFile(level));
  return names;
}

TEST(RunMergeChainTest, EqualKeysStandInTheOrderOfTheChain) {
  testing::ScopedTempDir root;
  // Each work file holds the key "SAME", and a key of its own that sorts
  // after it, in the reverse of the chain's order.
  const std::vector<std::string> names = WorkFiles();
  std::vector<std::string> same_lines;
  std::vector<std::string> own_lines;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string own_key = "Z" + std::to_string(50 - i);
    testing::WriteFile(root / names[i],
                       CrLf({"SAME@same " + names[i], own_key + "@own " + names[i]}));
    same_lines.push_back("same " + names[i]);
    own_lines.insert(own_lines.begin(), "own " + names[i]);
  }
  RunMergeChain(FileSet(root.path()));

  std::vector<std::string> expected = same_lines;
  expected.insert(expected.end(), own_lines.begin(), own_lines.end());
  EXPECT_TRUE(testing::SameText("sorted list", CrLf(expected),
                                testing::ReadFile(root / "temp/sorted.zvk")));
  // The last merge file still holds the keys.
  EXPECT_EQ(testing::ReadFile(root / FileSet::MergeFile(18)).rfind("SAME@same temp/mage_u.zvk\r\n", 0),
            0u);
}

TEST(RunMergeChainTest, EmptyWorkFilesGiveEmptyMergeFiles) {
  testing::ScopedTempDir root;
  for (const std::string& name : WorkFiles()) testing::WriteFile(root / name, "");
  testing::WriteFile(root / "temp/mage3.zvk", CrLf({"FEUERBALL@(M3) Feuerball@t012"}));
  RunMergeChain(FileSet(root.path()));
  for (int step = 1; step <= 18; ++step) {
    EXPECT_EQ(testing::ReadFile(root / FileSet::MergeFile(step)),
              step < 4 ? "" : CrLf({"FEUERBALL@(M3) Feuerball@t012"}))
        << step;
  }
  EXPECT_EQ(testing::ReadFile(root / "temp/sorted.zvk"), CrLf({"(M3) Feuerball@t012"}));
}

}  // namespace
}  // namespace folianto
