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

// The processor time of this process, in seconds: what a step costs,
// whatever else the machine runs (the test runs on one thread).
double ProcessorSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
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

// The least CPU time of a few sorts of `keys`, each checked against
// `expected`.
double SortCost(const std::vector<std::string>& keys, int sorts_per_try,
                const std::vector<size_t>& expected) {
  double least = 1e9;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const double start = ProcessorSeconds();
    for (int k = 0; k < sorts_per_try; ++k) {
      if (ExchangeSortOrder(keys) != expected) {
        ADD_FAILURE() << "another order for " << keys.size() << " keys";
        return 0;
      }
    }
    least = std::min(least, (ProcessorSeconds() - start) / sorts_per_try);
  }
  return least;
}

// The order of keys without two equal ones: by the keys.
std::vector<size_t> SortedOrder(const std::vector<std::string>& keys) {
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  return order;
}

// The written loops exchange no two equal keys: all keys equal keep their
// order.
std::vector<size_t> KeptOrder(size_t n) {
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  return order;
}

// Without equal keys, and with every key equal, the order is found without
// the quadratic loops: ten times the keys cost not much more than ten times
// as much (n log n and the caches make it some 17 times), never the hundred
// times of the loops (some 80 times for the loops on ranks, whose inner
// loop runs faster the longer it is). The cost is CPU time relative to the
// small sort's, so that a busy machine changes both alike.
TEST(ExchangeSortOrderTest, CostGrowsAsNLogNForDistinctAndForAllEqualKeys) {
  const struct {
    const char* what;
    std::vector<std::string> small_keys;
    std::vector<std::string> large_keys;
    std::vector<size_t> small_order;
    std::vector<size_t> large_order;
  } cases[] = {
      {"distinct keys", DistinctKeys(2000), DistinctKeys(20000),
       SortedOrder(DistinctKeys(2000)), SortedOrder(DistinctKeys(20000))},
      {"all keys equal", std::vector<std::string>(2000, "Hellsicht"),
       std::vector<std::string>(20000, "Hellsicht"), KeptOrder(2000),
       KeptOrder(20000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SortCost(c.small_keys, 10, c.small_order);  // warms the caches up
    const double large = SortCost(c.large_keys, 1, c.large_order);
    const double small = SortCost(c.small_keys, 10, c.small_order);
    ASSERT_GT(small, 0);
    EXPECT_LT(large / small, 40)
        << "2,000 keys: " << small * 1e3 << " ms, 20,000 keys: " << large * 1e3
        << " ms";
  }
}

}  // namespace
}  // namespace folianto
