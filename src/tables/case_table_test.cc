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

}  // namespace
}  // namespace folianto
