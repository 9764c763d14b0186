/*
 * Checks FindMisplaced in three ways: against a table of hand-written places, against a
 * brute-force search on short random sequences, and by how its time grows with length. SequenceOf
 * turns plain strings into the KeySequence that the function reads, and the results come back as
 * positions into that sequence. The brute-force test derives the kept lines from the reported
 * ones, so it also relies on these coming in sequence order. A last test covers how KeySequence
 * stores keys of very different lengths.
 */
#include "check/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace folianto {
namespace {

KeySequence SequenceOf(const std::vector<std::string>& keys) {
  KeySequence sequence;
  for (const std::string& key : keys) sequence.Append(key);
  return sequence;
}

// A line out of place as the tests write it: its position, "<" for before
// or ">" for behind, and the position of the kept line.
struct Expected {
  size_t index;
  char placement;
  size_t target;
};

// Any placement character other than '<' counts as behind. The Misplaced operand comes first,
// which fixes the argument order of std::equal in the table test.
bool operator==(const Misplaced& m, const Expected& e) {
  return m.index == e.index && m.target == e.target &&
         (m.placement == Placement::kBefore) == (e.placement == '<');
}

std::string Show(const std::vector<Misplaced>& lines) {
  std::string shown;
  for (const Misplaced& m : lines) {
    shown += std::to_string(m.index) +
             (m.placement == Placement::kBefore ? "<" : ">") +
             std::to_string(m.target) + " ";
  }
  return shown;
}

TEST(FindMisplacedTest, FewestLinesAndTheirPlaces) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // level digit, then the name key
    std::vector<Expected> misplaced;
  };
  const Case cases[] = {
      {"in order", {"1A", "1B", "1B", "2A"}, {}},
      {"empty", {}, {}},
      {"one line", {"5X"}, {}},
      {"one line far too late: before the first",
       {"1B", "1C", "1D", "1A"},
       {{3, '<', 0}}},
      {"one line far too early: behind the last",
       {"1D", "1A", "1B", "1C"},
       {{0, '>', 3}}},
      {"two neighbours swapped: the earlier is kept",
       {"1A", "1C", "1B", "1D"},
       {{2, '>', 0}}},
      {"equal keys: the first of them is kept, the line goes before it",
       {"1B", "1A", "1B"},
       {{1, '<', 0}}},
      {"a line equal to a kept one goes behind it",
       {"1A", "1B", "1C", "1B"},
       {{3, '>', 1}}},
      {"a run in reverse: all but its first go behind the line before it",
       {"1A", "1E", "1D", "1C", "1B", "1F"},
       {{2, '>', 0}, {3, '>', 0}, {4, '>', 0}}},
      {"every line out of place but the first",
       {"1E", "1D", "1C", "1B", "1A"},
       {{1, '<', 0}, {2, '<', 0}, {3, '<', 0}, {4, '<', 0}}},
      {"the head of its level: before the first line of level 2, not behind "
       "the last of level 1",
       {"1A", "1B", "2B", "2C", "2A"},
       {{4, '<', 2}}},
      {"the head of level 2 when level 2 holds a kept line of the same key",
       {"1A", "2A", "2C", "2A"},
       {{3, '>', 1}}},
      {"a level between two others: behind the lower one",
       {"1A", "3A", "2A"},
       {{2, '>', 0}}},
      {"the last line of its level", {"2Z", "1A", "1B"}, {{0, '>', 2}}},
      {"the end of its own level, before a higher level",
       {"1A", "2B", "2C", "3A", "2Z"},
       {{4, '>', 2}}},
      {"a lower level that belongs at the top",
       {"2A", "2B", "1Z"},
       {{2, '<', 0}}},
      {"two lines for one place", {"1A", "1D", "1C", "1B", "1E"},
       {{2, '>', 0}, {3, '>', 0}}},
      {"bytes from 0x80 sort above ASCII",
       {"1A", "1\xC4", "1B"},
       {{2, '>', 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<Misplaced> found = FindMisplaced(SequenceOf(c.keys));
    // The sizes are compared first because std::equal reads as many expected entries as there are
    // found ones, and would run past a shorter list.
    const bool same = found.size() == c.misplaced.size() &&
                      std::equal(found.begin(), found.end(), c.misplaced.begin());
    EXPECT_TRUE(same) << c.what << ": " << Show(found);
  }
}

// An independent oracle: the lexicographically smallest set of kept lines
// among the longest non-decreasing subsequences, by trying every subset.
std::vector<size_t> KeptByEverySubset(const std::vector<std::string>& keys) {
  // The mask has 32 bits and the loop takes 2^n rounds, so n must stay small; the caller passes at
  // most 10 keys, which is 1024 subsets.
  const size_t n = keys.size();
  std::vector<size_t> best;
  bool have = false;
  for (uint32_t mask = 0; mask < (1u << n); ++mask) {
    std::vector<size_t> kept;
    bool ordered = true;
    for (size_t i = 0; i < n; ++i) {
      if ((mask & (1u << i)) == 0) continue;
      if (!kept.empty() && keys[i] < keys[kept.back()]) ordered = false;
      kept.push_back(i);
    }
    if (!ordered) continue;
    // Masks don't count up in lexicographic order, so ties need the comparison: {1, 2} is mask 6
    // and comes before {0, 3}, mask 9, which must replace it.
    if (!have || kept.size() > best.size() ||
        (kept.size() == best.size() && kept < best)) {
      best = kept;
      have = true;
    }
  }
  return best;
}

TEST(FindMisplacedTest, KeepsTheEarliestLongestSubsequenceOfRandomKeys) {
  // The fixed seed gives the same rounds on every run, so a reported round number can be
  // reproduced.
  std::mt19937 random(17);
  for (int round = 0; round < 400; ++round) {
    const size_t n = random() % 11;
    std::vector<std::string> keys;
    for (size_t i = 0; i < n; ++i) {
      // Only eight different keys exist, so longer sequences often hold equal ones and several
      // longest subsequences compete.
      keys.push_back(std::string(1, static_cast<char>('1' + random() % 2)) +
                     static_cast<char>('A' + random() % 4));
    }
    const std::vector<size_t> kept = KeptByEverySubset(keys);
    const std::vector<Misplaced> found = FindMisplaced(SequenceOf(keys));
    std::vector<size_t> found_kept;
    size_t next = 0;
    for (size_t i = 0; i < n; ++i) {
      // An index reported twice or out of order is never passed, so its line and those reported
      // after it land in found_kept and the comparison fails.
      if (next < found.size() && found[next].index == i) {
        ++next;
      } else {
        found_kept.push_back(i);
      }
    }
    ASSERT_EQ(found_kept, kept) << "round " << round;
    // Every line goes between the kept lines of the keys around it.
    for (const Misplaced& m : found) {
      ASSERT_TRUE(std::binary_search(kept.begin(), kept.end(), m.target));
      if (m.placement == Placement::kBehind) {
        EXPECT_LE(keys[m.target], keys[m.index]);
      } else {
        EXPECT_GE(keys[m.target], keys[m.index]);
      }
    }
  }
}

// The cost grows as n log n: ten times the lines, in an order where every
// line but a few is out of place, cost far less than a hundred times.
TEST(FindMisplacedTest, CostGrowsAsNLogN) {
  const auto cost = [](size_t n) {
    KeySequence keys;
    for (size_t i = 0; i < n; ++i) {
      // Falling, in runs that rise: many lines out of place.
      const size_t value = (n - i) * 7 + i % 5;
      // The large constant keeps every number at ten digits, so that comparing the keys as text
      // orders them by value.
      keys.Append("1" + std::to_string(1000000000 + value));
    }
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      const std::clock_t start = std::clock();
      const size_t found = FindMisplaced(keys).size();
      // The fastest of three rounds is least disturbed by other load.
      best = std::min(best, static_cast<double>(std::clock() - start));
      EXPECT_GT(found, n / 2);
    }
    // A run shorter than one clock tick measures 0, which would break the division below.
    return std::max(best, 1.0);
  };
  const double small = cost(20000);
  const double large = cost(200000);
  // For these sizes n log n predicts a ratio of about 12 and quadratic cost about 100; 50 leaves
  // room for noise between them.
  EXPECT_LT(large / small, 50) << small << " vs " << large;
}

TEST(KeySequenceTest, KeepsEveryKeyWhateverItsLength) {
  KeySequence sequence;
  // Three times the block size, so it can't join "1A" and gets a block of its own.
  const std::string long_key(3 << 20, 'K');
  sequence.Append("1A");
  sequence.Append(long_key);
  // An empty key needs no room, so it stays in the current block even when that is full, with its
  // offset at the block's end.
  sequence.Append("");
  sequence.Append("1B");
  ASSERT_EQ(sequence.size(), 4u);
  EXPECT_EQ(sequence[0], "1A");
  EXPECT_EQ(sequence[1], long_key);
  EXPECT_EQ(sequence[2], "");
  EXPECT_EQ(sequence[3], "1B");
}

}  // namespace
}  // namespace folianto
