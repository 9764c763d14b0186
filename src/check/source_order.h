// The order of the index source as a whole: the two sequences of spell
// lines (wizard and bard lines, priest lines) gathered with the checker's
// own reading and keys, the moves that put the lines out of place where
// they belong, and the names that the reports of those moves show.
#ifndef FOLIANTO_CHECK_SOURCE_ORDER_H_
#define FOLIANTO_CHECK_SOURCE_ORDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_and_split.h"
#include "check/order.h"
#include "io/line_reader.h"
#include "tables/case_table.h"

namespace folianto {

// One spell line out of place and its place: right behind or right before
// the kept line `target_line` of its sequence (line numbers of the file).
struct LineMove {
  int64_t line;
  int64_t target_line;
  Placement placement;
  size_t sequence;  // 0 wizard and bard lines, 1 priest lines
  size_t index;     // the line's position in its sequence
};

// Gathers the key of every spell line that a pass of the checker takes, in
// file order: per spell line its key and its line number, nothing else.
class SourceOrder {
 public:
  explicit SourceOrder(const CaseTable& cases);

  // Reads line `line_number` of the index source as the checker does and,
  // when a pass takes it, adds its key to the pass's sequence. Returns that
  // key (valid until the next call), or an empty text for a line that no
  // pass takes.
  std::string_view Take(std::string_view line, int64_t line_number);

  const KeySequence& keys(size_t sequence) const {
    return sequences_[sequence].keys;
  }

  // Every line out of place of both sequences (FindMisplaced), ordered by
  // line number.
  std::vector<LineMove> FindMoves() const;

 private:
  struct Sequence {
    KeySequence keys;
    std::vector<int64_t> line_numbers;
  };
  const CaseTable& cases_;
  SortKeyMap sort_keys_;
  Sequence sequences_[2];
  std::string keyed_;  // scratch
  std::string key_;    // scratch
};

// Where the lines of some moves and their kept lines lie in the file,
// gathered while the index source streams by. Their bytes are read again
// from there, through the reader's own descriptor, when they are needed:
// no line is held.
class MoveLines {
 public:
  struct Extent {
    uint64_t begin = 0;
    uint64_t end = 0;  // behind the line end
  };

  MoveLines() = default;
  explicit MoveLines(const std::vector<LineMove>& moves);

  // Notes where line `line_number` lies when it is one of the set.
  void Offer(int64_t line_number, const LineReader& source);

  // Where a line of the set lies; an empty extent until it was offered.
  Extent ExtentOf(int64_t line_number) const;

  // The name of a spell line of the set (SpellName), read through `source`
  // into `bytes`, which the result views.
  std::string_view NameOf(int64_t line_number, const LineReader& source,
                          const CharacterSet& charset,
                          std::string& bytes) const;

 private:
  std::vector<int64_t> lines_;  // sorted, each once
  std::vector<Extent> extents_;
};

// The name of a well-formed spell line: from behind the blank that ends its
// flag string up to its first "@".
std::string_view SpellName(std::string_view line, const CharacterSet& charset);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_SOURCE_ORDER_H_
