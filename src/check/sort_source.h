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
// more for where they lie, and once more as it writes. Holds a key and a
// few integers per spell line, and of a line's other bytes only the line
// being written.
class SourceSorter {
 public:
  // Reads the keys of `source`, which must stand at its start.
  SourceSorter(LineReader& source, const CaseTable& cases);

  // The lines out of place, by line number; empty for a file in order.
  const std::vector<LineMove>& moves() const { return moves_; }
  // The name of a moved line or of a line that one is placed at, read
  // again from the file as it was opened (SpellName) into `bytes`, which
  // the result views; once Write has run.
  std::string_view NameOf(int64_t line_number, std::string& bytes) const;

  // Writes the file in order to `out`: every line that stays keeps its
  // place, every moved line goes right before or right behind its kept
  // line (several for one place in key order, equal keys in file order),
  // each with its own bytes and line end. A byte order mark stays in front
  // and an end-of-file mark at the end; a last line without a line end
  // gets one (LF when every line of the file ends with LF alone, CR LF
  // otherwise) when a line comes behind it.
  void Write(BufferedWriter& out);

 private:
  LineReader& source_;
  const CaseTable& cases_;
  SourceOrder order_;
  std::vector<LineMove> moves_;
  MoveLines lines_;
};

}  // namespace folianto

#endif  // FOLIANTO_CHECK_SORT_SOURCE_H_
