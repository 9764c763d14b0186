#include "tables/case_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "io/console.h"
#include "io/file_set.h"
#include "tests/support/test_files.h"
#include "text/character_set.h"

namespace folianto {
namespace {

// The usual table for ISO-8859-1 data: ä ö ü ß Ä Ö Ü fold to a o u s A O U.
const CaseTable kLatin1 = CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU");

TEST(ReplaceCharTest, ReplacesEachPositionOnce) {
  struct Case {
    std::string text, c, r, result;
  };
  const Case cases[] = {
      {"abcabc", "a", "x", "xbcxbc"},
      {"aaa", "a", "a", "aaa"},
      {"abc", "a", "xyz", "xbc"},  // the first character of r
      {"abc", "a", "", "abc"},     // an empty r changes nothing
      {"abc", "", "x", "abc"},     // an empty c changes nothing
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ReplaceChar(text, c.c, c.r, CharacterSet{}), c.result);
    EXPECT_EQ(text, c.result);
  }
}

TEST(SortKeyTest, FoldsThenUpperCases) {
  struct Case {
    std::string name, key;
  };
  const Case cases[] = {
      {"Feuerball", "FEUERBALL"},
      {"K\xE4" "lte\xE4", "KALTEA"},          // two ä
      {"Gr\xFC\xDF\xE4", "GRUSA"},            // ß among other specials
      {"\xD6" "de", "ODE"},
      {"Caf\xE9", "CAF\xE9"},                 // é is not in the table
      {"a-z {1}", "A-Z {1}"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortKey(c.name, kLatin1), c.key) << c.name;
  }
}

TEST(SortKeyTest, PassesRunInTableOrder) {
  // ä folds to ö, which the later ö pass folds again to o; ü folds to ä,
  // whose pass has already run, so the ä stays.
  CaseTable table = CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC",
                                       "\xF6o\xE4sAOU");
  EXPECT_EQ(SortKey("\xE4\xFC", table), "O\xE4");
  // A to-character that is a lower-case letter ends up upper-case.
  EXPECT_EQ(SortKey("\xDF", table), "S");
}

TEST(SortKeyTest, EmptyFieldsChangeNothing) {
  CaseTable table = CaseTableFromLines("\xE4\xF6", "a");
  EXPECT_EQ(SortKey("\xE4\xF6\xFC", table), "A\xF6\xFC");
  EXPECT_EQ(ToDataChars("\x84\x94\x81", table), "\xE4\xF6\x81");
}

// The byte map gives SortKey's keys for every byte, also for tables whose
// passes feed each other, that map a byte onto a lower-case letter, or
// that have empty fields.
TEST(SortKeyMapTest, SameKeysAsSortKey) {
  const CaseTable tables[] = {
      kLatin1,
      CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "\xF6\xFCsxAOU"),
      CaseTableFromLines("ab\xFC", "bcz"),
      CaseTableFromLines("\x84\x94", ""),
      CaseTable{},
  };
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  const std::string texts[] = {"", "Feuerball", "\xC4tzende S\xE4ure",
                               "abc\xFC\xFCz", every_byte};
  for (const CaseTable& table : tables) {
    const SortKeyMap map(table);
    for (const std::string& text : texts) {
      std::string key = "prefix:";
      map.Append(text, key);
      EXPECT_EQ(key, "prefix:" + SortKey(text, table)) << text;
    }
  }
}

TEST(ToDataCharsTest, ConsoleSpecialsBecomeDataCharacters) {
  EXPECT_EQ(ToDataChars("umfa\xE1t s\x84mtliche \x8E\x99\x9A\x94\x81", kLatin1),
            "umfa\xDFt s\xE4mtliche \xC4\xD6\xDC\xF6\xFC");
  EXPECT_EQ(ToDataChars("plain", kLatin1), "plain");
  // Code page 437 data: the table's from-characters are the console forms.
  CaseTable cp437 = CaseTableFromLines("\x84\x94\x81\xE1\x8E\x99\x9A", "aousAOU");
  EXPECT_EQ(ToDataChars("\x84\xE1", cp437), "\x84\xE1");
}

TEST(CaseTableFromLinesTest, ExtraCharactersAreIgnoredShortLinesLeaveFieldsEmpty) {
  CaseTable table = CaseTableFromLines("ABCDEFGHIJ", "abc");
  EXPECT_EQ(table.from[6], "G");
  EXPECT_EQ(table.to[2], "c");
  EXPECT_EQ(table.to[3], "");
}

class LoadCaseTableTest : public ::testing::Test {
 protected:
  CaseTable Load(const std::string& bytes) {
    testing::WriteFile(root_ / "input/germcase.zvk", bytes);
    FileSet files(root_.path());
    return LoadCaseTable(files, console_);
  }
  testing::ScopedTempDir root_;
  std::ostringstream out_;
  Console console_{out_, ConsoleMode::kPlain};
};

TEST_F(LoadCaseTableTest, TheLastPairCounts) {
  CaseTable table = Load("1234567\r\nabcdefg\r\nHIJKLMN\r\nhijklmn\r\n");
  EXPECT_EQ(table.from[0], "H");
  EXPECT_EQ(table.to[6], "n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(console_.fault_count(), 0);
}

TEST_F(LoadCaseTableTest, OddOrTooFewLinesAreReported) {
  struct Case {
    std::string bytes;
    std::string from0;  // from-character 1 of the pair that counts
    std::string report;
  };
  const Case cases[] = {
      {"", "", "     ?Fehler in germcase.zvk: 0 Zeilen, erwartet ist eine gerade "
               "Zahl von mindestens zwei Zeilen\n"},
      {"abcdefg\r\n", "", "     ?Fehler in germcase.zvk: 1 Zeilen, erwartet ist "
                          "eine gerade Zahl von mindestens zwei Zeilen\n"},
      {"abcdefg\r\nABCDEFG\r\nxyz\r\n", "a",
       "     ?Fehler in germcase.zvk: 3 Zeilen, erwartet ist eine gerade Zahl "
       "von mindestens zwei Zeilen\n"},
  };
  for (const Case& c : cases) {
    out_.str("");
    CaseTable table = Load(c.bytes);
    EXPECT_EQ(table.from[0], c.from0);
    EXPECT_EQ(out_.str(), c.report);
  }
  EXPECT_EQ(console_.fault_count(), 3);
}

// --- UTF-8 data ---------------------------------------------------------

// ä ö ü ß Ä Ö Ü in UTF-8, and the usual sort letters.
const char kUtf8Specials[] =
    "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C";
const CaseTable kUtf8 = CaseTableFromLines(kUtf8Specials, "aousAOU");

TEST(CaseTableFromLinesTest, TheFirstLineChoosesTheCharacterSet) {
  struct Case {
    std::string first, second;
    bool utf8;
    std::string from0, to0, from6;
  };
  const Case cases[] = {
      {kUtf8Specials, "aousAOU", true, "\xC3\xA4", "a", "\xC3\x9C"},
      // A to-character of more than one byte, and a from-character of four.
      {"\xF0\x9D\x94\x84\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C",
       "\xE2\x82\xAC"
       "ousAOU",
       true, "\xF0\x9D\x94\x84", "\xE2\x82\xAC", "\xC3\x9C"},
      // ISO-8859-1 and code page 437: one byte each.
      {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU", false, "\xE4", "a", "\xDC"},
      {"\x84\x94\x81\xE1\x8E\x99\x9A", "aousAOU", false, "\x84", "a", "\x9A"},
      // ASCII only is no UTF-8 mode: nothing tells it from 8-bit data.
      {"aoesAOU", "aousAOU", false, "a", "a", "U"},
      // Not valid UTF-8 throughout: 8-bit, so the C3 is a character.
      {"\xC3\xA4\xF6", "aousAOU", false, "\xC3", "a", ""},
  };
  for (const Case& c : cases) {
    const CaseTable table = CaseTableFromLines(c.first, c.second);
    EXPECT_EQ(table.charset.utf8, c.utf8) << c.first;
    EXPECT_EQ(table.from[0], c.from0) << c.first;
    EXPECT_EQ(table.to[0], c.to0) << c.first;
    EXPECT_EQ(table.from[6], c.from6) << c.first;
  }
}

TEST(ReplaceCharTest, Utf8CharactersOfOtherLengths) {
  const CharacterSet utf8{true};
  struct Case {
    std::string text, c, r, result;
  };
  const Case cases[] = {
      // To-characters shorter and longer than the from-character.
      {"K\xC3\xA4lte\xC3\xA4", "\xC3\xA4", "a", "Kaltea"},
      {"Kalte", "a", "\xE2\x82\xAC", "K\xE2\x82\xAClte"},
      // The first character of r, whole.
      {"Kalte", "a", "\xC3\xA4x", "K\xC3\xA4lte"},
      // Four bytes, in and out.
      {"\xF0\x9D\x94\x84rkan", "\xF0\x9D\x94\x84", "A", "Arkan"},
      {"Arkan", "A", "\xF0\x9D\x94\x84", "\xF0\x9D\x94\x84rkan"},
      // Stray bytes are characters of their own; only whole characters
      // match, and nothing is dropped.
      {"\xE4\xC3\xC3\xA4\xA4", "\xC3\xA4", "a",
       "\xE4\xC3"
       "a\xA4"},
      {"\xC3\xA4\xBC", "\xC3\xBC", "u", "\xC3\xA4\xBC"},
      // A replacement equal to c causes no further replacement.
      {"\xC3\xA4\xC3\xA4", "\xC3\xA4", "\xC3\xA4", "\xC3\xA4\xC3\xA4"},
      {"abc", "a", "", "abc"},
      {"abc", "", "x", "abc"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ReplaceChar(text, c.c, c.r, utf8), c.result) << c.text;
    EXPECT_EQ(text, c.result);
  }
}

TEST(SortKeyTest, Utf8FoldsWholeCharacters) {
  struct Case {
    std::string name, key;
  };
  const Case cases[] = {
      {"\xC3\x84tzende S\xC3\xA4ure", "ATZENDE SAURE"},
      {"Gr\xC3\xBC\xC3\x9F\xC3\xA4", "GRUSA"},  // the key is shorter
      {"Caf\xC3\xA9", "CAF\xC3\xA9"},           // é is not in the table
      {"\xF0\x9D\x94\x84rkan", "\xF0\x9D\x94\x84RKAN"},
      {"K\xE4lte", "K\xE4LTE"},  // an ISO-8859-1 byte stays, nothing lost
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortKey(c.name, kUtf8), c.key) << c.name;
  }
}

// The character map gives SortKey's keys, pass by pass, in UTF-8 too: for
// passes that feed each other, ASCII from-characters, to-characters of
// other lengths, and a to-character that is a stray byte, which joins with
// the byte behind it in a later pass.
TEST(SortKeyMapTest, Utf8SameKeysAsSortKey) {
  const CaseTable tables[] = {
      kUtf8,
      CaseTableFromLines(kUtf8Specials, "\xC3\xB6o\xC3\xA4sAOU"),
      CaseTableFromLines("a\xC3\xB6\xC3\xBC",
                         "\xE2\x82\xAC"
                         "bz"),
      CaseTableFromLines("\xC3\xA4\xC3\xB6", "\xC3\xC3"),
      CaseTableFromLines("\xF0\x9D\x94\x84", "\xC3\xA4"),
  };
  const std::string texts[] = {
      "",
      "Feuerball",
      "\xC3\x84tzende S\xC3\xA4ure \xC3\xB6\xA4",
      "a\xC3\xB6\xC3\xBCz\xE4\xC3",
      "\xF0\x9D\x94\x84\xF0\x9D\x94",
  };
  for (const CaseTable& table : tables) {
    ASSERT_TRUE(table.charset.utf8);
    const SortKeyMap map(table);
    for (const std::string& text : texts) {
      std::string key = "prefix:";
      map.Append(text, key);
      EXPECT_EQ(key, "prefix:" + SortKey(text, table)) << text;
    }
  }
  // The stray C3 of the last pass but one joins with the A4 behind it,
  // and the ä pass has run before: the key keeps that ä.
  EXPECT_EQ(SortKey("\xC3\xB6\xA4", tables[3]), "\xC3\xA4");
}

// The initial of an entry is the key of its first character, a whole
// character in UTF-8; an empty text has an empty initial.
TEST(SortKeyMapTest, InitialOfAnEntry) {
  struct Case {
    const CaseTable* table;
    std::string text, initial;
  };
  const Case cases[] = {
      {&kLatin1, "Feuerball@12", "F"},
      {&kLatin1, "feuerball@12", "F"},
      {&kLatin1, "\xC4tzende S\xE4ure@3", "A"},
      {&kLatin1, "\xDF@3", "S"},
      {&kLatin1, "<K>Licht@3", "<"},
      {&kLatin1, "", ""},
      {&kLatin1, "@12", "@"},
      {&kUtf8, "\xC3\x84tzende@3", "A"},
      {&kUtf8, "\xC3\xA9t\xC3\xA9@3", "\xC3\xA9"},
      {&kUtf8, "\xE4x@3", "\xE4"},
      {&kUtf8, "", ""},
  };
  for (const Case& c : cases) {
    const SortKeyMap map(*c.table);
    std::string initial = "old";
    map.Initial(c.text, initial);
    EXPECT_EQ(initial, c.initial) << c.text;
  }
}

TEST(ToDataCharsTest, Utf8DataCharacters) {
  EXPECT_EQ(ToDataChars("umfa\xE1t s\x84mtliche Regelb\x81"
                        "cher",
                        kUtf8),
            "umfa\xC3\x9Ft s\xC3\xA4mtliche Regelb\xC3\xBC"
            "cher");
  EXPECT_EQ(ToDataChars("\x8E\x99\x9A\x94", kUtf8),
            "\xC3\x84\xC3\x96\xC3\x9C\xC3\xB6");
  // Each special is its own character, whatever follows it.
  EXPECT_EQ(ToDataChars("\xE1\x84\x84", kUtf8), "\xC3\x9F\xC3\xA4\xC3\xA4");
}

TEST_F(LoadCaseTableTest, AByteOrderMarkIsNoCharacter) {
  const CaseTable table =
      Load("\xEF\xBB\xBF" + std::string(kUtf8Specials) + "\r\naousAOU\r\n");
  EXPECT_TRUE(table.charset.utf8);
  EXPECT_EQ(table.from[0], "\xC3\xA4");
}

}  // namespace
}  // namespace folianto
