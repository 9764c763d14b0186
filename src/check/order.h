// Which spell lines of one sequence are out of place, and where each belongs:
// the keys of a sequence held compactly, the lines outside the longest
// non-decreasing subsequence that keeps the earliest lines, and the place of
// each of them among the kept lines.
#ifndef FOLIANTO_CHECK_ORDER_H_
#define FOLIANTO_CHECK_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folianto {

// The order keys of one sequence of spell lines (the wizard and bard lines,
// or the priest lines) in file order. A key is the checker's: the level
// digit, then the sort key of the name, so its first byte is the level.
// Keys lie in blocks of shared storage, so that a sequence costs the bytes
// of its keys and a few integers per line, and never copies them to grow.
class KeySequence {
 public:
  void Append(std::string_view key);
  size_t size() const { return refs_.size(); }
  std::string_view operator[](size_t index) const {
    const Ref& ref = refs_[index];
    return std::string_view(blocks_[ref.block]).substr(ref.offset, ref.size);
  }

 private:
  struct Ref {
    uint32_t block;
    uint32_t offset;
    uint32_t size;
  };
  std::vector<std::string> blocks_;
  std::vector<Ref> refs_;
};

// Where a line out of place belongs: right behind the kept line `target`
// (the kept line P of the greatest key below or equal to its own that stood
// before it among equal keys), or right before it (N, the kept line after
// P), when there is no P or when P has another level than the line and N
// has its level, so that a line goes under its own level's heading lines.
enum class Placement { kBehind, kBefore };

struct Misplaced {
  size_t index;   // the line out of place, its position in the sequence
  size_t target;  // the kept line it belongs behind or before
  Placement placement;
};

// The fewest lines whose removal leaves `keys` in order (non-decreasing,
// equal keys pass): the complement of a longest non-decreasing subsequence;
// of several such subsequences the one that keeps the earliest lines,
// compared line by line from the top. In sequence order, each with its
// place. n log n for the lengths, one pass to choose.
std::vector<Misplaced> FindMisplaced(const KeySequence& keys);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_ORDER_H_
