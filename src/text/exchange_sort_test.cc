#include "text/exchange_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Without equal keys the order is the sorted one, found without the
// quadratic loops: 200,000 shuffled keys would take minutes through them.
TEST(ExchangeSortOrderTest, ManyDistinctKeysSortQuickly) {
  const size_t n = 200000;
  std::vector<std::string> keys;
  for (size_t k = 0; k < n; ++k) keys.push_back("S" + std::to_string(k));
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  const std::vector<size_t> order = ExchangeSortOrder(keys);
  ASSERT_EQ(order.size(), n);
  for (size_t k = 1; k < n; ++k) {
    ASSERT_LT(keys[order[k - 1]], keys[order[k]]) << k;
  }
}

}  // namespace
}  // namespace folianto
