#include "text/character_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folianto {
namespace {

TEST(Utf8SequenceLengthTest, ValidSequencesAndSingleBytes) {
  struct Case {
    std::string text;
    size_t length;  // of the character at position 0
  };
  const Case cases[] = {
      {"a", 1},
      {"\xC3\xA4", 2},          // ä
      {"\xE2\x82\xAC", 3},      // €
      {"\xF0\x9D\x94\x84", 4},  // U+1D504, a letter of four bytes
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the last code point
      {"\xE4", 1},              // ISO-8859-1 ä: a byte of its own
      {"\xC3", 1},              // cut short
      {"\xC3"
       "a",
       1},              // no continuation byte
      {"\xE2\x82", 1},  // cut short
      {"\xA4", 1},      // a continuation byte alone
      {"\xC0\x80", 1},  // overlong forms
      {"\xC1\xBF", 1},
      {"\xE0\x80\x80", 1},
      {"\xF0\x80\x80\x80", 1},
      {"\xED\xA0\x80", 1},      // a surrogate
      {"\xF4\x90\x80\x80", 1},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 1},
      {"\xFF", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length) << c.text;
    const bool valid =
        c.length == c.text.size() &&
        (c.length > 1 || static_cast<unsigned char>(c.text[0]) < 0x80);
    EXPECT_EQ(IsValidUtf8(c.text), valid) << c.text;
  }
}

// Both sides of every edge of the ranges that make a valid sequence: the
// lead bytes, the continuation bytes 80 and BF, the second bytes that rule
// out overlong forms (E0, F0), surrogates (ED) and code points beyond
// U+10FFFF (F4). Each sequence is tried alone, behind ASCII text (so that
// the position is not 0) and cut short by one byte.
TEST(Utf8SequenceLengthTest, BothSidesOfEveryRangeEdge) {
  struct Case {
    std::string sequence;
    bool valid;
  };
  const Case cases[] = {
      {"\x7F", true},   // the last ASCII byte
      {"\x80", false},  // continuation bytes alone
      {"\xBF", false},
      {"\xC0\x80", false},  // C0 and C1 begin only overlong forms
      {"\xC1\xBF", false},
      {"\xC2\x80", true},  // U+0080
      {"\xC2\xBF", true},
      {"\xC2\x7F", false},  // no continuation byte behind the lead
      {"\xC2\xC0", false},
      {"\xDF\xBF", true},  // U+07FF
      {"\xDF\xC0", false},
      {"\xE0\x9F\xBF", false},  // overlong
      {"\xE0\xA0\x80", true},   // U+0800
      {"\xE1\x80\x80", true},
      {"\xE1\xBF\xBF", true},
      {"\xE1\x7F\x80", false},
      {"\xE1\x80\x7F", false},
      {"\xE1\x80\xC0", false},
      {"\xEC\xBF\xBF", true},
      {"\xED\x9F\xBF", true},       // U+D7FF
      {"\xED\xA0\x80", false},      // U+D800, a surrogate
      {"\xED\xBF\xBF", false},      // U+DFFF
      {"\xEE\x80\x80", true},       // U+E000
      {"\xEF\xBF\xBF", true},       // U+FFFF
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xF0\x90\x80\x80", true},   // U+10000
      {"\xF1\x80\x80\x80", true},
      {"\xF3\xBF\xBF\xBF", true},
      {"\xF1\x7F\x80\x80", false},
      {"\xF1\x80\x7F\x80", false},
      {"\xF1\x80\x80\x7F", false},
      {"\xF1\x80\x80\xC0", false},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // U+110000
      {"\xF5\x80\x80\x80", false},  // F5 to FF begin nothing
      {"\xF7\xBF\xBF\xBF", false},
      {"\xF8\x88\x80\x80\x80", false},
      {"\xFE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.sequence));
    const size_t size = c.sequence.size();
    const size_t length = c.valid ? size : 1;
    EXPECT_EQ(Utf8SequenceLength(c.sequence, 0), length);
    const std::string behind_text = "Zauber " + c.sequence + "x";
    EXPECT_EQ(Utf8SequenceLength(behind_text, 7), length);
    EXPECT_EQ(IsValidUtf8(c.sequence), c.valid);
    EXPECT_EQ(IsValidUtf8(behind_text), c.valid);
    EXPECT_EQ(FirstInvalidUtf8(behind_text),
              c.valid ? std::string_view::npos : size_t{7});
    if (size > 1) {
      // Cut short at the end of the text, and in front of an ASCII byte.
      const std::string cut = c.sequence.substr(0, size - 1);
      EXPECT_EQ(Utf8SequenceLength("Zauber " + cut, 7), 1u);
      EXPECT_EQ(Utf8SequenceLength("Zauber " + cut + "x", 7), 1u);
      EXPECT_FALSE(IsValidUtf8("Zauber " + cut));
      // A text that ends inside the sequence, where the bytes behind its
      // end would complete it: they are not the text's.
      const std::string whole = "Zauber " + c.sequence;
      const std::string_view ends_early(whole.data(), whole.size() - 1);
      EXPECT_EQ(Utf8SequenceLength(ends_early, 7), 1u);
      EXPECT_EQ(FirstInvalidUtf8(ends_early), 7u);
    }
    // Eight-bit data takes every byte for a character of its own.
    EXPECT_EQ(CharacterSet{false}.Count(c.sequence), size);
    EXPECT_EQ(CharacterSet{true}.Count(behind_text), 8 + (c.valid ? 1 : size));
  }
}

// The first byte from 0x80 on, wherever it stands among ASCII bytes: texts
// are scanned eight bytes at a time, so each position in and around such a
// group is tried.
TEST(FirstInvalidUtf8Test, EveryPositionAmongAsciiBytes) {
  for (size_t k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    const std::string tail(k % 11, 'b');
    // k ASCII bytes, then `middle`, then `end`.
    const auto text = [k](std::string_view middle, std::string_view end) {
      std::string bytes(k, 'a');
      bytes += middle;
      bytes += end;
      return bytes;
    };
    EXPECT_EQ(FirstInvalidUtf8(text("\x80", tail)), k);
    EXPECT_EQ(FirstInvalidUtf8(text("\xFF", "")), k);
    EXPECT_EQ(FirstInvalidUtf8(text("\xC3\xA4", tail) + "\xE4"),
              k + 2 + tail.size());
    EXPECT_TRUE(IsValidUtf8(text("\xC3\xA4", tail)));
    EXPECT_TRUE(IsValidUtf8(text("", tail)));
    EXPECT_TRUE(HasHighByte(text("\x80", tail)));
    EXPECT_TRUE(HasHighByte(tail + text("\xFF", "")));
    EXPECT_FALSE(HasHighByte(text("\x7F", tail)));
  }
}

TEST(FirstInvalidUtf8Test, PositionOfTheFirstStrayByte) {
  EXPECT_EQ(FirstInvalidUtf8("Zauberk\xC3\xBCnstler der lange Zeile"),
            std::string_view::npos);
  EXPECT_EQ(FirstInvalidUtf8("Zauberk\xC3\xBCnstler der lange Zeile \xFC"),
            32u);
  EXPECT_EQ(FirstInvalidUtf8("\xE4"), 0u);
  EXPECT_EQ(FirstInvalidUtf8(""), std::string_view::npos);
}

// Columns behind characters of every length, the first of them right in
// front of the column asked for, and behind a byte of its own.
TEST(CharacterSetTest, ColumnsBehindCharactersOfEveryLength) {
  const CharacterSet utf8{true};
  struct Case {
    std::string text;
    std::vector<size_t> offsets;  // of columns 1, 2, ... and one beyond
  };
  const Case cases[] = {
      {"ab\xC3\xA4"
       "cd",
       {0, 1, 2, 4, 5, 6}},
      {"abc\xE2\x82\xAC"
       "d",
       {0, 1, 2, 3, 6, 7}},
      {"a\xF0\x9D\x94\x84"
       "bc",
       {0, 1, 5, 6, 7}},
      {"\xC3\xA4\xC3\xB6", {0, 2, 4}},
      {"ab\xE4"
       "cd",
       {0, 1, 2, 3, 4, 5}},
      {"ab\xE2\x82"
       "c",
       {0, 1, 2, 3, 4, 5}},  // cut short: two characters of one byte
      {"abcdefghi\xC3\xA4j", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    for (size_t column = 1; column <= c.offsets.size(); ++column) {
      EXPECT_EQ(utf8.ColumnOffset(c.text, column), c.offsets[column - 1])
          << "column " << column;
    }
    EXPECT_EQ(utf8.ColumnOffset(c.text, c.offsets.size() + 5), c.text.size());
    EXPECT_EQ(utf8.Count(c.text), c.offsets.size() - 1);
  }
}

TEST(CharacterSetTest, ColumnsAndCharacters) {
  const CharacterSet utf8{true};
  const CharacterSet eight_bit{false};
  // "ä" "1" " " "M" "\xFF" "x" in UTF-8: a stray byte is a character too.
  const std::string text =
      "\xC3\xA4"
      "1 M\xFFx";
  EXPECT_EQ(utf8.ColumnOffset(text, 1), 0u);
  EXPECT_EQ(utf8.ColumnOffset(text, 2), 2u);
  EXPECT_EQ(utf8.ColumnOffset(text, 4), 4u);
  EXPECT_EQ(utf8.ColumnOffset(text, 6), 6u);
  EXPECT_EQ(utf8.ColumnOffset(text, 7), text.size());
  EXPECT_EQ(utf8.ColumnOffset(text, 70), text.size());
  EXPECT_EQ(utf8.CharacterAt(text, 1), "\xC3\xA4");
  EXPECT_EQ(utf8.CharacterAt(text, 5), "\xFF");
  EXPECT_EQ(utf8.CharacterAt(text, 7), "");
  EXPECT_EQ(utf8.Count(text), 6u);
  EXPECT_EQ(utf8.PreviousStart("K\xC3\xA4<K>", 3), 1u);
  EXPECT_EQ(utf8.PreviousStart("K\xF0\x9D\x94\x84<K>", 5), 1u);
  EXPECT_EQ(utf8.PreviousStart("K\xA4<K>", 2), 1u);

  EXPECT_EQ(eight_bit.ColumnOffset(text, 2), 1u);
  EXPECT_EQ(eight_bit.CharacterAt(text, 1), "\xC3");
  EXPECT_EQ(eight_bit.Count(text), text.size());
  EXPECT_EQ(eight_bit.PreviousStart("K\xC3\xA4<K>", 3), 2u);
}

}  // namespace
}  // namespace folianto
