#include "text/exchange_sort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

namespace folianto {

std::vector<size_t> ExchangeSortOrder(const std::vector<std::string>& keys) {
  const size_t n = keys.size();
  std::vector<size_t> sorted(n);
  std::iota(sorted.begin(), sorted.end(), size_t{0});
  std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
    return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
  });

  // The rank of every key among the distinct keys; equal keys share one.
  std::vector<uint32_t> rank(n);
  uint32_t distinct = 0;
  for (size_t k = 0; k < n; ++k) {
    if (k > 0 && keys[sorted[k]] != keys[sorted[k - 1]]) ++distinct;
    rank[sorted[k]] = distinct;
  }
  // No two keys equal: the one sorted order.
  if (n == 0 || distinct + 1 == n) return sorted;
  // All keys equal: the sort exchanges nothing.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  if (distinct == 0) return order;

  // The written loops, on the ranks beside the order so that a comparison
  // is one of two integers.
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = n - 1; j > i; --j) {
      if (rank[i] > rank[j]) {
        std::swap(rank[i], rank[j]);
        std::swap(order[i], order[j]);
      }
    }
  }
  return order;
}

}  // namespace folianto
