// The index source put in order: the lines out of place of both sequences
// moved to their places, every other byte of the file kept.
#ifndef FOLIANTO_CHECK_SORT_SOURCE_H_
#define FOLIANTO_CHECK_SORT_SOURCE_H_

#include <cstdint>
#include <vector>

#include "check/source_order.h"

namespace folianto {

class BufferedWriter;
class LineReader;
struct CaseTable;

// Reads the index source open in `source` through its one descriptor, as
// often as it needs: once for the keys; when lines are out of place, once
// more for their names and where they lie, and once more as it writes.
// Holds a key and a few integers per spell line, and never a line's other
// bytes beyond the lines being moved one at a time.
class SourceSorter {
 public:
  // Reads the keys of `source`, which must stand at its start.
  SourceSorter(LineReader& source, const CaseTable& cases);

  // The lines out of place, by line number; empty for a file in order.
  const std::vector<LineMove>& moves() const { return moves_; }
  // The names of the moved lines and of the lines they are placed at; set
  // once Write has run.
  const MoveNames& names() const { return names_; }

  // Writes the file in order to `out`: every line that stays keeps its
  // place, every moved line goes right before or right behind its kept
  // line (several for one place in key order, equal keys in file order),
  // each with its own bytes and line end. A byte order mark stays in front
  // and an end-of-file mark at the end; a last line without a line end
  // gets one (LF when every line of the file ends with LF alone, CR LF
  // otherwise) when a line comes behind it.
  void Write(BufferedWriter& out);

 private:
  // Where a moved line lies in the file.
  struct Extent {
    uint64_t begin;
    uint64_t end;  // behind its line end
  };

  LineReader& source_;
  const CaseTable& cases_;
  SourceOrder order_;
  std::vector<LineMove> moves_;
  MoveNames names_;
};

}  // namespace folianto

#endif  // FOLIANTO_CHECK_SORT_SOURCE_H_
