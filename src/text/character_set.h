// The characters of the data files. 8-bit data has one byte per character.
// UTF-8 data has one UTF-8 sequence of one to four bytes per character; a
// byte that does not begin a valid sequence is a character of its own, so
// every byte belongs to exactly one character and nothing is lost.
#ifndef FOLIANTO_TEXT_CHARACTER_SET_H_
#define FOLIANTO_TEXT_CHARACTER_SET_H_

#include <cstddef>
#include <string_view>

namespace folianto {

// The length of the UTF-8 sequence that begins at `text[pos]` when a valid
// one (shortest form, no surrogate, at most U+10FFFF) begins there, else 1.
// `pos` must be below text.size().
size_t Utf8SequenceLength(std::string_view text, size_t pos);

// Whether `text` is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// Whether `text` holds a byte from 0x80 on.
bool HasHighByte(std::string_view text);

// The position of the first byte of `text` that does not belong to a valid
// UTF-8 sequence, or npos.
size_t FirstInvalidUtf8(std::string_view text);

// How the data files' texts are cut into characters; the case file decides
// (tables/case_table.h). Columns are counted from 1.
struct CharacterSet {
  bool utf8 = false;

  // The length in bytes of the character that begins at `pos` (below
  // text.size()).
  size_t LengthAt(std::string_view text, size_t pos) const {
    if (!utf8 || static_cast<unsigned char>(text[pos]) < 0x80) return 1;
    return Utf8SequenceLength(text, pos);
  }

  // The position of the first byte of column `column`, or text.size() when
  // the text has fewer characters.
  size_t ColumnOffset(std::string_view text, size_t column) const {
    const size_t bytes = column - 1 < text.size() ? column - 1 : text.size();
    if (!utf8) return bytes;
    // In front of the first byte from 0x80 on, bytes are columns.
    for (size_t i = 0; i < bytes; ++i) {
      if (static_cast<unsigned char>(text[i]) >= 0x80) {
        return Utf8ColumnOffset(text, column);
      }
    }
    return bytes;
  }

  // The character in column `column`; empty when the text is shorter.
  std::string_view CharacterAt(std::string_view text, size_t column) const {
    const size_t pos = ColumnOffset(text, column);
    if (pos >= text.size()) return {};
    return text.substr(pos, LengthAt(text, pos));
  }

  // The number of characters of `text`.
  size_t Count(std::string_view text) const {
    return utf8 ? Utf8Count(text) : text.size();
  }

  // The position of the character that ends where `pos` begins (`pos`
  // greater than 0 and on a character boundary), found from the text's
  // start.
  size_t PreviousStart(std::string_view text, size_t pos) const {
    return utf8 ? Utf8PreviousStart(text, pos) : pos - 1;
  }

 private:
  static size_t Utf8ColumnOffset(std::string_view text, size_t column);
  static size_t Utf8Count(std::string_view text);
  static size_t Utf8PreviousStart(std::string_view text, size_t pos);
};

}  // namespace folianto

#endif  // FOLIANTO_TEXT_CHARACTER_SET_H_
