#include "check/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "io/file_set.h"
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
    MergeFiles(files, {"temp/a.zvk", "temp/b.zvk"}, {"temp/out.zvk"}, "");
    EXPECT_TRUE(testing::SameText("output", CrLf(c.output),
                                  testing::ReadFile(root / "temp/out.zvk")));
  }
}

// The chain in one pass writes every output as the merges one after the
// other would, also for inputs that are not in key order, with ties
// between and within inputs, empty inputs and inputs longer than a buffer.
TEST(MergeFilesTest, ChainInOnePassAsTheMergesOneAfterTheOther) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> inputs;
  };
  // Lines with keys from a small alphabet, so that ties are common; every
  // line names its input and place, so that a line out of place shows.
  auto lines = [](int input, int count, bool sorted, uint32_t seed) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      keys.push_back(std::string(1, static_cast<char>('A' + (seed >> 16) % 5)) +
                     std::string(1, static_cast<char>('A' + (seed >> 20) % 3)));
    }
    if (sorted) std::sort(keys.begin(), keys.end());
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      result.push_back(keys[i] + "@(M1) line " + std::to_string(i) + " of " +
                       std::to_string(input) + "@" + std::string(40, 'x'));
    }
    return result;
  };
  const Case cases[] = {
      {"sorted, with ties",
       {lines(0, 30, true, 1), lines(1, 20, true, 2), lines(2, 25, true, 3),
        lines(3, 1, true, 4)}},
      {"not in key order",
       {lines(0, 30, false, 5), lines(1, 20, true, 6), lines(2, 25, false, 7),
        lines(3, 10, false, 8)}},
      {"empty inputs",
       {{}, lines(1, 5, true, 9), {}, {}, lines(4, 3, true, 10)}},
      {"all empty", {{}, {}, {}}},
      {"longer than a buffer",
       {lines(0, 3000, true, 11), lines(1, 2000, false, 12),
        lines(2, 2500, true, 13)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir one_pass;
    testing::ScopedTempDir one_by_one;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    for (size_t i = 0; i < c.inputs.size(); ++i) {
      inputs.push_back("temp/in" + std::to_string(i) + ".zvk");
      if (i > 0) outputs.push_back("temp/out" + std::to_string(i) + ".zvk");
      testing::WriteFile(one_pass / inputs[i], CrLf(c.inputs[i]));
      testing::WriteFile(one_by_one / inputs[i], CrLf(c.inputs[i]));
    }
    MergeFiles(FileSet(one_pass.path()), inputs, outputs, "temp/stripped.zvk");

    // Each merge on its own, reading back the output of the one before; the
    // last also strips the keys.
    const FileSet files(one_by_one.path());
    for (size_t step = 0; step < outputs.size(); ++step) {
      const bool last = step + 1 == outputs.size();
      MergeFiles(files, {step == 0 ? inputs[0] : outputs[step - 1], inputs[step + 1]},
                 {outputs[step]}, last ? "temp/stripped.zvk" : "");
    }
    EXPECT_TRUE(testing::SameTree(one_by_one.path(), one_pass.path()));
  }
}

TEST(MergeFilesTest, InputsWithBareLineFeedsGiveCrLf) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "temp/a.zvk", "A@1\nC@3");
  testing::WriteFile(root / "temp/b.zvk", "B@2\r\n");
  MergeFiles(FileSet(root.path()), {"temp/a.zvk", "temp/b.zvk"}, {"temp/out.zvk"}, "");
  EXPECT_EQ(testing::ReadFile(root / "temp/out.zvk"), CrLf({"A@1", "B@2", "C@3"}));
}

// The stripped output of a merge with an empty side holds the other side's
// lines, each cut behind its first "@".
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
    for (size_t i = 0; i < c.input.size(); ++i) {
      EXPECT_EQ(StripKeys(c.input[i]), c.output[i]);
    }
    testing::ScopedTempDir root;
    testing::WriteFile(root / "temp/in.zvk", CrLf(c.input));
    testing::WriteFile(root / "temp/empty.zvk", "");
    MergeFiles(FileSet(root.path()), {"temp/in.zvk", "temp/empty.zvk"}, {"temp/merge.zvk"},
               "temp/out.zvk");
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
