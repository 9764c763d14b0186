// --check and --sort over generated compendia: lines moved to random places
// are found exactly (the fewest lines out of place), put back by --sort so
// that a run gives the outputs of the compendium as generated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/editor/editor_lines.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using testing::IsSpellLine;
using testing::SplitCrLf;

// An independent oracle of the order test for the generator's lines (ASCII
// names): the level, then the name upper-cased; and the length of a
// longest non-decreasing subsequence by patience sorting.
std::string OracleKey(const std::string& line) {
  // The search starts at the flag string, so that it finds the blank behind the flags and not the
  // one behind the level. In " 2 M.-- Feuerball@115" the blank is at 7 and the @ at 17, which
  // gives a name of nine characters and the key 2FEUERBALL.
  const size_t blank = line.find(' ', 3);
  const size_t at = line.find('@');
  std::string key(1, line[1]);
  for (char c : line.substr(blank + 1, at - blank - 1)) {
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
  }
  return key;
}
// tails[k] holds the smallest key that can end a non-decreasing subsequence of k + 1 keys; this
// keeps tails sorted, as the binary search requires. The keys 1A, 1C, 1B, 1B give in turn [1A],
// [1A 1C], [1A 1B] and [1A 1B 1B]: length 3.
size_t LongestNonDecreasing(const std::vector<std::string>& keys) {
  std::vector<std::string> tails;
  for (const std::string& key : keys) {
    // upper_bound and not lower_bound: a key goes behind its equals and lengthens the subsequence,
    // because equal keys in a row are in order.
    const auto at = std::upper_bound(tails.begin(), tails.end(), key);
    if (at == tails.end()) {
      tails.push_back(key);
    } else {
      *at = key;
    }
  }
  return tails.size();
}
// Lines out of place in both sequences, by the oracle.
size_t OracleOutOfPlace(const std::vector<std::string>& lines) {
  // Priest lines and the other spell lines form two sequences, each with an order of its own, so a
  // P line between two M lines is not out of place by itself.
  std::vector<std::string> keys[2];
  for (const std::string& line : lines) {
    if (!IsSpellLine(line)) continue;
    keys[line[3] == 'P' ? 1 : 0].push_back(OracleKey(line));
  }
  // A sequence without its longest ordered part is the smallest set of lines that have to move: 4
  // keys with an ordered part of 3 leave 1.
  return keys[0].size() - LongestNonDecreasing(keys[0]) + keys[1].size() -
         LongestNonDecreasing(keys[1]);
}

// The line numbers that a --check or --sort report names first on its lines.
std::set<int64_t> ReportedLines(const std::string& out, const std::string& path,
                                const std::string& marker) {
  std::set<int64_t> lines;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    if (line.starts_with(path + ":") &&
        line.find(marker) != std::string::npos) {
      lines.insert(std::stoll(line.substr(path.size() + 1)));
    }
    start = end + 1;
  }
  return lines;
}

// The files a run writes: below temp/ and html/, and those in the root.
std::map<std::string, std::string> RunOutputs(const std::string& root) {
  std::map<std::string, std::string> outputs;
  for (const auto& [name, bytes] : testing::ReadTree(root)) {
    if (!name.starts_with("input/")) outputs[name] = bytes;
  }
  return outputs;
}

// `lines` with `count` random spell lines moved to random places.
std::vector<std::string> MoveRandomLines(std::vector<std::string> lines,
                                         size_t count, std::mt19937& random) {
  for (size_t i = 0; i < count; ++i) {
    std::vector<size_t> spell;
    for (size_t at = 0; at < lines.size(); ++at) {
      if (IsSpellLine(lines[at])) spell.push_back(at);
    }
    const size_t from = spell[random() % spell.size()];
    const std::string line = lines[from];
    lines.erase(lines.begin() + static_cast<ptrdiff_t>(from));
    lines.insert(
        lines.begin() + static_cast<ptrdiff_t>(random() % (lines.size() + 1)),
        line);
  }
  return lines;
}

TEST(EditorCompendiumTest, RandomMovesAreFoundAndPutBack) {
  testing::ScopedTempDir generated;
  ASSERT_TRUE(testing::GenerateCompendium(generated.path(), 3000, 8, 8, 5));
  ASSERT_EQ(testing::RunFolianto(generated.path()).status, 0);
  const std::map<std::string, std::string> expected =
      RunOutputs(generated.path());
  const std::vector<std::string> original =
      SplitCrLf(testing::ReadFile(generated / "input/b-29.zvk"));

  std::mt19937 random(29);
  for (const size_t count : {1, 2, 7, 40, 300}) {
    SCOPED_TRACE("moved lines: " + std::to_string(count));
    testing::ScopedTempDir root;
    testing::CopyTree(generated.path(), root.path());
    const std::vector<std::string> shuffled =
        MoveRandomLines(original, count, random);
    testing::WriteFile(root / "input/b-29.zvk", testing::CrLf(shuffled));
    // As the reports show it.
    const std::string path = testing::Shown(root / "input/b-29.zvk");

    const testing::RunResult check =
        testing::RunFolianto(root.path(), {"--check"});
    const std::set<int64_t> reported =
        ReportedLines(check.out, path, "Sortierung");
    EXPECT_EQ(reported.size(), OracleOutOfPlace(shuffled));
    EXPECT_EQ(check.status, reported.empty() ? 0 : 3) << check.out;

    const testing::RunResult sort =
        testing::RunFolianto(root.path(), {"--sort"});
    ASSERT_EQ(sort.status, 0) << sort.err;
    // It moves exactly the lines that --check names.
    EXPECT_EQ(ReportedLines(sort.out, path, " -> "), reported);
    const std::vector<std::string> sorted =
        SplitCrLf(testing::ReadFile(root / "input/b-29.zvk"));
    std::vector<std::string> a = sorted;
    std::vector<std::string> b = shuffled;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "not a permutation of the lines";
    // Every line it does not name keeps its order.
    std::vector<std::string> kept;
    for (size_t i = 0; i < shuffled.size(); ++i) {
      if (!reported.count(static_cast<int64_t>(i + 1)))
        kept.push_back(shuffled[i]);
    }
    std::vector<std::string> kept_after;
    std::multiset<std::string> moved_lines;
    for (int64_t line : reported) moved_lines.insert(shuffled[line - 1]);
    for (const std::string& line : sorted) {
      const auto moved = moved_lines.find(line);
      if (moved != moved_lines.end()) {
        moved_lines.erase(moved);
      } else {
        kept_after.push_back(line);
      }
    }
    EXPECT_EQ(kept_after, kept);

    const testing::RunResult recheck =
        testing::RunFolianto(root.path(), {"--check"});
    EXPECT_EQ(recheck.out.find("Sortierung"), std::string::npos) << recheck.out;
    // The generator's keys are distinct: a run gives the outputs of the
    // compendium as generated.
    ASSERT_EQ(testing::RunFolianto(root.path()).status, 0);
    const std::map<std::string, std::string> outputs = RunOutputs(root.path());
    EXPECT_EQ(outputs.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      const auto found = outputs.find(name);
      ASSERT_NE(found, outputs.end()) << name;
      EXPECT_TRUE(testing::SameText(name, bytes, found->second));
    }

    const testing::FileStamp before =
        testing::FileStampOf(root / "input/b-29.zvk");
    const testing::RunResult again =
        testing::RunFolianto(root.path(), {"--sort"});
    EXPECT_EQ(again.out, "b-29.zvk ist sortiert: nichts verschoben.\n");
    EXPECT_EQ(testing::FileStampOf(root / "input/b-29.zvk"), before);
  }
}

// The same compendium with umlauts in ISO-8859-1 and converted to UTF-8:
// the same lines out of place, and the sorted files convert into each other.
TEST(EditorCompendiumTest, Utf8CompendiumIsCheckedAndSortedAlike) {
  testing::ScopedTempDir dir;
  const std::string latin1 = dir / "latin1";
  const std::string utf8 = dir / "utf8";
  const std::string command = std::string(FOLIANTO_GENERATOR) +
                              " --umlauts --misplace 60 " + latin1 +
                              " 2000 8 8 5";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  testing::CopyTree(latin1, utf8);
  testing::ConvertTreeToUtf8(utf8 + "/input");

  const std::string latin1_path = latin1 + "/input/b-29.zvk";
  const std::string utf8_path = utf8 + "/input/b-29.zvk";
  const testing::RunResult latin1_check =
      testing::RunFolianto(latin1, {"--check"});
  const testing::RunResult utf8_check = testing::RunFolianto(utf8, {"--check"});
  const std::set<int64_t> reported = ReportedLines(
      latin1_check.out, testing::Shown(latin1_path), "Sortierung");
  EXPECT_GE(reported.size(), 50u);
  EXPECT_EQ(
      ReportedLines(utf8_check.out, testing::Shown(utf8_path), "Sortierung"),
      reported);
  EXPECT_EQ(utf8_check.status, latin1_check.status);

  ASSERT_EQ(testing::RunFolianto(latin1, {"--sort"}).status, 0);
  ASSERT_EQ(testing::RunFolianto(utf8, {"--sort"}).status, 0);
  EXPECT_EQ(testing::ReadFile(utf8_path),
            testing::Latin1ToUtf8(testing::ReadFile(latin1_path)));
  EXPECT_EQ(testing::RunFolianto(utf8, {"--check"}).out.find("Sortierung"),
            std::string::npos);
}

}  // namespace
}  // namespace folianto
