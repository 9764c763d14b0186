#include "text/exchange_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace folianto {
namespace {

// The exchange sort as written, on the keys themselves: the oracle.
std::vector<size_t> WrittenExchangeSort(const std::vector<std::string>& keys) {
  const size_t n = keys.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = n - 1; j > i; --j) {
      if (keys[order[i]] > keys[order[j]]) std::swap(order[i], order[j]);
    }
  }
  return order;
}

TEST(ExchangeSortOrderTest, EqualKeysInTheOrderOfTheWrittenLoops) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"A"},
      {"B", "A"},
      {"A", "A"},
      {"B", "A", "A"},  // the later "A" comes first
      {"A", "A", "A"},
      {"C", "B", "A", "B", "C", "A"},
      {"MA", "ma", "MA", "Hx", "MA"},
      {"b", "\xE4", "Z", "B", "b", "Z"},
      {"Hell", "Hellsicht", "Hell", ""},
      {"", "", "x", ""},
  };
  for (const std::vector<std::string>& keys : cases) {
    EXPECT_EQ(ExchangeSortOrder(keys), WrittenExchangeSort(keys))
        << ::testing::PrintToString(keys);
  }
}

TEST(ExchangeSortOrderTest, RandomKeysAgreeWithTheWrittenLoops) {
  std::mt19937 random(13);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = random() % 40;
    // Few distinct keys make many equal ones; many make none.
    const unsigned alphabet = 1 + random() % (round % 2 == 0 ? 4 : 200);
    std::vector<std::string> keys;
    for (size_t k = 0; k < n; ++k) {
      std::string key;
      for (unsigned v = random() % alphabet; key.empty() || v > 0; v /= 7) {
        key += static_cast<char>("aA\xE4 Z9"[v % 7 % 6]);
      }
      keys.push_back(key);
    }
    ASSERT_EQ(ExchangeSortOrder(keys), WrittenExchangeSort(keys))
        << ::testing::PrintToString(keys);
  }
}

// The CPU time of this thread, in seconds: what a step costs, whatever
// else the machine runs.
double ThreadCpuSeconds() {
  timespec now;
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) / 1e9;
}

// `n` distinct keys of one form, shuffled.
std::vector<std::string> DistinctKeys(size_t n) {
  std::vector<std::string> keys;
  for (size_t k = 0; k < n; ++k) {
    std::string number = std::to_string(k);
    keys.push_back("S" + std::string(6 - number.size(), '0') + number);
  }
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  return keys;
}

// The least CPU time of a few sorts of `keys`, each checked.
double SortCost(const std::vector<std::string>& keys, int sorts_per_try) {
  double least = 1e9;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const double start = ThreadCpuSeconds();
    for (int k = 0; k < sorts_per_try; ++k) {
      const std::vector<size_t> order = ExchangeSortOrder(keys);
      EXPECT_EQ(order.size(), keys.size());
      for (size_t i = 1; i < order.size(); ++i) {
        if (keys[order[i - 1]] >= keys[order[i]]) {
          ADD_FAILURE() << "out of order at " << i;
          return 0;
        }
      }
    }
    least = std::min(least, (ThreadCpuSeconds() - start) / sorts_per_try);
  }
  return least;
}

// Without equal keys the order is the sorted one, found without the
// quadratic loops: ten times the keys cost not much more than ten times as
// much (n log n and the caches make it some 17 times), never the hundred
// times of the loops (some 80 times for the loops on ranks, whose inner
// loop runs faster the longer it is). The cost is CPU time relative to the
// small sort's, so that a busy machine changes both alike.
TEST(ExchangeSortOrderTest, DistinctKeysCostGrowsAsNLogN) {
  const std::vector<std::string> small_keys = DistinctKeys(2000);
  const std::vector<std::string> large_keys = DistinctKeys(20000);
  SortCost(small_keys, 10);  // the first sorts warm the caches up
  const double large = SortCost(large_keys, 1);
  const double small = SortCost(small_keys, 10);
  ASSERT_GT(small, 0);
  EXPECT_LT(large / small, 40) << "2,000 keys: " << small * 1e3
                               << " ms, 20,000 keys: " << large * 1e3 << " ms";
}

}  // namespace
}  // namespace folianto
