// The exchange sort by which the indexes order school names and page codes.
#ifndef FOLIANTO_TEXT_EXCHANGE_SORT_H_
#define FOLIANTO_TEXT_EXCHANGE_SORT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace folianto {

// The order in which the exchange sort
//   for i from 0 to n - 2, for j from n - 1 down to i + 1:
//     when the key at i is greater than the key at j, exchange the two
// leaves `keys`: entry k is the index in `keys` of the key that ends at
// position k. Keys compare bytewise as unsigned values, a prefix first.
// The sort is not stable, and the order it gives equal keys is part of the
// indexes; it is that order exactly. Without equal keys every sort gives
// the one order, found in n log n; with equal keys the written loops run,
// over integer ranks of the keys.
std::vector<size_t> ExchangeSortOrder(const std::vector<std::string>& keys);

}  // namespace folianto

#endif  // FOLIANTO_TEXT_EXCHANGE_SORT_H_
