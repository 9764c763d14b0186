#include "text/character_set.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(FirstInvalidUtf8Test, PositionOfTheFirstStrayByte) {
  EXPECT_EQ(FirstInvalidUtf8("Zauberk\xC3\xBCnstler der lange Zeile"),
            std::string_view::npos);
  EXPECT_EQ(FirstInvalidUtf8("Zauberk\xC3\xBCnstler der lange Zeile \xFC"),
            32u);
  EXPECT_EQ(FirstInvalidUtf8("\xE4"), 0u);
  EXPECT_EQ(FirstInvalidUtf8(""), std::string_view::npos);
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
