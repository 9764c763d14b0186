// The admission index of a page pass: which pages list a line of the plain
// copy, found through the line's "-" positions; and the masks it is built
// from, held by the positions that do not hold ".".
#ifndef FOLIANTO_HTML_ADMISSION_INDEX_H_
#define FOLIANTO_HTML_ADMISSION_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/character_set.h"

namespace folianto {

// A ClassMask by its positions (from 0) that do not hold ".", in order.
struct MaskPosition {
  size_t position;
  char access;
};
using SparseMask = std::vector<MaskPosition>;
SparseMask SparseMaskOf(std::string_view mask);

// UTF-8 data: the first `length` characters of `text` with one byte for
// each, a character of more than one byte as 0x80, which is no flag and no
// access character; so flags and mask positions are counted in characters.
// 8-bit data, or a text whose first `length` bytes are ASCII, is left as it
// is: what stands behind them is then no longer read by character.
std::string_view ColumnBytes(std::string_view text, size_t length,
                             const CharacterSet& charset, std::string& storage);

// A page that a line of the plain copy is listed on.
struct Admitter {
  uint32_t page;    // the page's number in the pass
  uint8_t highest;  // the highest level byte its position admits
  bool special;     // admitted through an "S" position
};

// For every mask position, the pages that admit a line there and the
// highest level each admits, so that a line costs its "-" positions and the
// pages they reach, not every page and every position. A position counts
// where the line holds "-" in column 5 + position (a mask longer than the
// flag string reaches into the blank and the name behind it); there the
// mask character admits the line when it is "#" or "S", "B" and the level
// (column 2) is at most the kind's limit, or a digit that the level does not
// exceed. A page lists a line through its first admitting position, which
// decides whether the row is special.
class AdmissionIndex {
 public:
  // `masks[i]` is the mask of page i of the pass, or null for a page that
  // the pass does not write. The masks need not outlive the index.
  AdmissionIndex(const std::vector<const SparseMask*>& masks, char limit);

  // The pages that list the next line of the plain copy, each once, in the
  // order of their admitting positions, into `listing`. Returns the line's
  // columns with one byte per character (ColumnBytes): its column 2 is the
  // level of the rows' group. The view lives until the next call.
  std::string_view Admit(std::string_view line, const CharacterSet& charset,
                         std::vector<Admitter>& listing);

 private:
  size_t positions_ = 0;  // one past the last position that admits
  // The admitters of position p: admitters_[first_[p]] up to before
  // admitters_[first_[p + 1]].
  std::vector<size_t> first_;
  std::vector<Admitter> admitters_;
  // For each page, the number of the line that listed it last.
  std::vector<uint64_t> listed_by_;
  uint64_t line_count_ = 0;
  std::string column_storage_;
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_ADMISSION_INDEX_H_
