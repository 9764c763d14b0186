/*
 * Checks the editor checks against tables of inputs and expected answers, mostly one table per
 * function, with the failing input or its description printed. The duplicate test instead feeds
 * one list of lines through Take and compares all that Find returns. The line end test needs real
 * files, so it writes each case to a temporary directory and also reads on afterwards to prove
 * that the reader was rewound.
 */
#include "check/editor_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/line_reader.h"
#include "tests/support/test_files.h"
#include "text/character_set.h"

namespace folianto {
namespace {

// These repeat the messages of LatexFault byte for byte, so a change of wording there must be made
// here too. The escapes are single code page 437 bytes, not UTF-8.
constexpr std::string_view kAmpersand = "\"&\" ohne \"\\\"";
constexpr std::string_view kHash = "\"#\" ohne \"\\\"";
constexpr std::string_view kPercent =
    "\"%\" ohne \"\\\" (der Rest der Zeile f\x84llt weg)";
constexpr std::string_view kUnderscore =
    "\"_\" au\xE1"
    "erhalb von $...$";
constexpr std::string_view kCaret =
    "\"^\" au\xE1"
    "erhalb von $...$";
constexpr std::string_view kOddDollars = "ungerade Zahl von \"$\"";
constexpr std::string_view kBraces = "Klammern { } gehen nicht auf";
constexpr std::string_view kBadStart =
    "beginnt mit \"\\\", \"{\" oder \"$\" (\x9A"
    "berschrift \\subsection{...})";

TEST(LatexFaultTest, FirstFaultOfATextOrNone) {
  struct Case {
    std::string_view text;
    LatexText what;
    std::optional<std::string_view> fault;
  };
  // C++ doubles each backslash, so four in a literal are two in the text. The last group holds
  // several faults per text: "{^_$" has a "_" and a "^" before math opens, an odd "$" and an open
  // brace, and the "_" wins. In "$^{" the "^" lies in math, so the odd "$" is reported before the
  // brace.
  const Case cases[] = {
      // What the example's names hold passes.
      {"Zeitstopp 100\\%", LatexText::kSpellName, std::nullopt},
      {"Melfs \"`S\xE4urepfeil\"'", LatexText::kSpellName, std::nullopt},
      {"Wirbelschild{\\footnotesize*}", LatexText::kSpellName, std::nullopt},
      {"Kerzenwacht <K>", LatexText::kSpellName, std::nullopt},
      {"Schutz \\& Trutz", LatexText::kSpellName, std::nullopt},
      {"Formel $x_1^2$ und \\_", LatexText::kSpellName, std::nullopt},
      {"Nummer \\#1", LatexText::kSpellName, std::nullopt},
      {"", LatexText::kSpellName, std::nullopt},
      {"(PHB)12", LatexText::kOther, std::nullopt},
      // Unescaped: behind an even number of "\", none included.
      {"Feuer & Eis", LatexText::kSpellName, kAmpersand},
      {"Pfad\\\\&Weg", LatexText::kSpellName, kAmpersand},
      {"Pfad\\\\\\&Weg", LatexText::kSpellName, std::nullopt},
      {"#12", LatexText::kOther, kHash},
      {"Hundert % Kraft", LatexText::kSpellName, kPercent},
      {"Blitz_Zwei", LatexText::kSpellName, kUnderscore},
      {"$x$_1", LatexText::kOther, kUnderscore},
      {"Hoch^2", LatexText::kSpellName, kCaret},
      {"Preis $5", LatexText::kSpellName, kOddDollars},
      {"Preis \\$5", LatexText::kSpellName, std::nullopt},
      // A "$" that opens math and never closes it takes "_" inside.
      {"Wert $x_1", LatexText::kSpellName, kOddDollars},
      {"Wirbel{\\em", LatexText::kSpellName, kBraces},
      {"Wirbel}{", LatexText::kSpellName, kBraces},
      {"Wirbel\\{", LatexText::kSpellName, std::nullopt},
      {"Wirbel\\\\{", LatexText::kSpellName, kBraces},
      // The first character of a spell name makes its heading.
      {"\\glqq{}Rabe\\grqq{}", LatexText::kSpellName, kBadStart},
      {"{\\em Nebel}", LatexText::kSpellName, kBadStart},
      {"$\\alpha$", LatexText::kSpellName, kBadStart},
      {"\\glqq{}Rabe\\grqq{}", LatexText::kOther, std::nullopt},
      // The first of the list that applies.
      {"{50% & _}", LatexText::kSpellName, kAmpersand},
      {"50% _#", LatexText::kSpellName, kHash},
      {"_^%", LatexText::kSpellName, kPercent},
      {"{^_$", LatexText::kSpellName, kUnderscore},
      {"$^{", LatexText::kSpellName, kOddDollars},
      {"{$x$", LatexText::kSpellName, kBraces},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LatexFault(c.text, c.what), c.fault) << c.text;
  }
}

TEST(LooksLikeSpellLineTest, TheLinesThatLevelAndKindWouldMakeSpellLines) {
  struct Case {
    std::string_view line;
    bool looks_like;
  };
  // Most rejected lines break one step of the scan: "100" has a digit too many, "; Grad" has no
  // digit at the start, and "m" is not an accepted kind letter. In " 0 M@- Vorn" the only "@"
  // stands before the blank, where the search for it has not begun.
  const Case cases[] = {
      {"1 M.-.. Ohne Einzug@123", true},
      {" 0 M.-.. Null@124", true},
      {"  1 M.-.. Zwei Blanks@125", true},
      {"\t12\tP-- Zwoelf@3", true},
      {"10 N. Zehn@5", true},
      {"10 N.@5", false},
      {" 1M.- Dicht@5", true},
      // Three digits, no kind, no blank behind the kind, no "@" behind it.
      {" 100 M.- Hundert@5", false},
      {" x M.- Buchstabe@5", false},
      {" 0 m.- Klein@5", false},
      {" 0 M.-@5", false},
      {" 0 M@- Vorn", false},
      {" 0 M.- Ohne At", false},
      {"; Grad 1 M.- Kommentar@5", false},
      {" : Ban Bannmagie ***", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeSpellLine(c.line), c.looks_like) << c.line;
  }
}

TEST(FirstTabColumnTest, ColumnInCharacters) {
  // With false each byte counts as a character, with true a UTF-8 sequence counts as one.
  const CharacterSet bytes{false};
  const CharacterSet utf8{true};
  EXPECT_EQ(FirstTabColumn(" 1 M.- Ohne@1", bytes), std::nullopt);
  EXPECT_EQ(FirstTabColumn("\t1", bytes), 1u);
  // Seven characters up to the blank behind "M.-" and three of "Tab" precede the first tab, which
  // gives column 11; the second tab has no effect.
  EXPECT_EQ(FirstTabColumn(" 1 M.- Tab\tStopp\t@1", bytes), 11u);
  // "Ä" is one character in UTF-8 and two bytes.
  EXPECT_EQ(FirstTabColumn(" 1 M.- \xC3\x84ther\t@1", utf8), 13u);
  // The same line counted in bytes: 7 and the 6 bytes of the word make 13 before the tab, so it
  // moves to column 14.
  EXPECT_EQ(FirstTabColumn(" 1 M.- \xC3\x84ther\t@1", bytes), 14u);
}

TEST(DuplicateSpellsTest, SameKindLetterAndKeyNamesTheFirstLine) {
  // The keys of two sequences, as the order holds them, and the lines that
  // take them: kind letter, key, sequence and line.
  const std::vector<std::string> keys[2] = {
      {"1SPRUNG", "1SPRUNG", "2SPRUNG", "1SPRUNGE", "1SPRUNG", "1SPRUNG",
       "1SPRUNG"},
      {"1SPRUNG", "1SPRUNG"}};
  struct Line {
    char kind_letter;
    size_t sequence;
    size_t entry;
    int64_t line;
  };
  const Line lines[] = {
      {'M', 0, 0, 10}, {'N', 0, 1, 11}, {'M', 0, 2, 12},
      {'M', 0, 3, 13}, {'P', 1, 0, 14}, {'M', 0, 4, 15},
      {'M', 0, 5, 16}, {'N', 0, 6, 17}, {'P', 1, 1, 18},
  };
  DuplicateSpells spells;
  for (const Line& l : lines) {
    spells.Take(l.kind_letter, keys[l.sequence][l.entry], l.sequence, l.entry,
                l.line);
  }
  // The return type must be written out: a deduced one would be std::string, and the view made
  // from that temporary copy would dangle.
  const std::vector<Duplicate> found = spells.Find(
      [&keys](size_t s, size_t e) -> std::string_view { return keys[s][e]; });
  const std::vector<std::pair<int64_t, int64_t>> expected = {
      {15, 10}, {16, 10}, {17, 11}, {18, 14}};
  // Duplicate declares no comparison, so its fields are copied into pairs, which have one.
  std::vector<std::pair<int64_t, int64_t>> actual;
  actual.reserve(found.size());
  for (const Duplicate& d : found) actual.emplace_back(d.line, d.first_line);
  EXPECT_EQ(actual, expected);
}

TEST(HasOnlyCrLineEndsTest, NoLfAndACrBeforeTheLastByte) {
  struct Case {
    const char* what;
    std::string bytes;
    bool only_cr;
  };
  // The literal with the byte order mark is split because the "e" of "eins" would otherwise be
  // read as part of the last hex escape.
  const Case cases[] = {
      {"CR line ends", "eins\rzwei\r", true},
      {"CR line ends, the last line without", "eins\rzwei", true},
      {"behind a byte order mark",
       "\xEF\xBB\xBF"
       "eins\rzwei",
       true},
      {"a CR before an end-of-file mark", "eins\r\x1A", true},
      {"one CR as the last byte", "eins\r", false},
      {"CR LF", "eins\r\nzwei\r\n", false},
      {"a CR in a file with LF", "eins\rzwei\n", false},
      {"no CR", "eins", false},
      {"empty", "", false},
  };
  testing::ScopedTempDir dir;
  // Every case overwrites the same file, and its reader lives only for one turn of the loop.
  for (const Case& c : cases) {
    const std::string path = dir / "datei.zvk";
    testing::WriteFile(path, c.bytes);
    LineReader reader(path, "datei.zvk");
    EXPECT_EQ(HasOnlyCrLineEnds(reader), c.only_cr) << c.what;
    // The reader stands at the start again.
    std::string line;
    const bool read = reader.ReadLine(line);
    EXPECT_EQ(read, !c.bytes.empty()) << c.what;
    if (read) {
      // Only the start is compared, since a file with CR alone comes back as one long line,
      // "eins\rzwei\r". For the case with a byte order mark this also shows that the mark is not
      // part of the line.
      EXPECT_EQ(line.substr(0, 4), "eins") << c.what;
    }
  }
}

}  // namespace
}  // namespace folianto
