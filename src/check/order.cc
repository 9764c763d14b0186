#include "check/order.h"

#include <algorithm>
#include <limits>
#include <new>

namespace folianto {

namespace {

// Keys are gathered in blocks of this size; a longer key has its own.
constexpr size_t kBlockSize = size_t{1} << 20;

// Line positions are held in 32 bits, which is far beyond any index
// source that fits in memory with its keys.
constexpr size_t kMostLines = std::numeric_limits<uint32_t>::max();

}  // namespace

void KeySequence::Append(std::string_view key) {
  if (refs_.size() >= kMostLines || key.size() > kMostLines) {
    throw std::bad_alloc();
  }
  if (blocks_.empty() ||
      blocks_.back().size() + key.size() > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockSize, key.size()));
  }
  std::string& block = blocks_.back();
  refs_.push_back(Ref{static_cast<uint32_t>(blocks_.size() - 1),
                      static_cast<uint32_t>(block.size()),
                      static_cast<uint32_t>(key.size())});
  block.append(key);
}

std::vector<Misplaced> FindMisplaced(const KeySequence& keys) {
  const size_t n = keys.size();
  std::vector<Misplaced> misplaced;
  if (n == 0) return misplaced;

  // from[i]: the length of the longest non-decreasing subsequence that
  // starts at line i. Taken from the end: heads[l] is the line of the
  // greatest key that heads such a subsequence of length l + 1 so far, and
  // the keys of heads fall as l grows.
  std::vector<uint32_t> from(n);
  size_t longest = 0;
  {
    std::vector<uint32_t> heads;
    for (size_t i = n; i-- > 0;) {
      const std::string_view key = keys[i];
      const auto first_below = std::partition_point(
          heads.begin(), heads.end(),
          [&](uint32_t head) { return keys[head] >= key; });
      const size_t length = static_cast<size_t>(first_below - heads.begin());
      from[i] = static_cast<uint32_t>(length + 1);
      if (first_below == heads.end()) {
        heads.push_back(static_cast<uint32_t>(i));
      } else {
        *first_below = static_cast<uint32_t>(i);
      }
    }
    longest = heads.size();
  }

  // One pass from the top keeps the first line that can still start the
  // rest of a longest subsequence: so the earliest lines are kept. The kept
  // lines are gathered at the front of `from`, which is read no further
  // back than the line at hand.
  size_t kept = 0;
  size_t need = longest;
  for (size_t i = 0; i < n; ++i) {
    const bool keep = need > 0 && from[i] == need &&
                      (kept == 0 || keys[i] >= keys[from[kept - 1]]);
    if (keep) {
      from[kept++] = static_cast<uint32_t>(i);
      --need;
    } else {
      misplaced.push_back(Misplaced{i, 0, Placement::kBehind});
    }
  }
  from.resize(kept);
  from.shrink_to_fit();

  // P: the last kept line before the line in the order of keys, equal keys
  // by their place in the file; N: the kept line after it.
  for (Misplaced& line : misplaced) {
    const std::string_view key = keys[line.index];
    const char level = key.empty() ? '\0' : key[0];
    const auto after_p =
        std::partition_point(from.begin(), from.end(), [&](uint32_t kept_line) {
          const std::string_view kept_key = keys[kept_line];
          return kept_key < key || (kept_key == key && kept_line < line.index);
        });
    const auto level_of = [&](uint32_t kept_line) {
      const std::string_view kept_key = keys[kept_line];
      return kept_key.empty() ? '\0' : kept_key[0];
    };
    // A line is out of place only beside a kept line, so P or N exists.
    const bool has_p = after_p != from.begin();
    const bool has_n = after_p != from.end();
    if (!has_p || (has_n && level_of(*(after_p - 1)) != level &&
                   level_of(*after_p) == level)) {
      line.target = *after_p;
      line.placement = Placement::kBefore;
    } else {
      line.target = *(after_p - 1);
      line.placement = Placement::kBehind;
    }
  }
  return misplaced;
}

}  // namespace folianto
