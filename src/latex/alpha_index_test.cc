#include "latex/alpha_index.h"

#include <gtest/gtest.h>

#include "io/file_set.h"
#include "tables/case_table.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using testing::CrLf;

TEST(FormAlphaIndexLineTest, EntryDotFillAndReference) {
  struct Case {
    std::string line;
    std::string entry;
  };
  const Case cases[] = {
      {"(M3) Feuerball@123", "Feuerball (M3){\\hspace*{1ex}}{\\dotfill}123\\\\"},
      // A label reference is bold; its own second brace closes the group.
      {"(M3) Feuerball@t012",
       "{\\bf Feuerball (M3){\\hspace*{1ex}}{\\dotfill}\\pageref{ZS012}}\\\\"},
      {"(M1) Licht@T012", "Licht (M1){\\hspace*{1ex}}{\\dotfill}T012\\\\"},
      {"(M1) Lied der Ruhe@a17",
       "Lied der Ruhe (M1){\\hspace*{1ex}}{\\dotfill}{$^\\amalg$}17\\\\"},
      {"(M1) Geschoss@b102", "Geschoss (M1){\\hspace*{1ex}}{\\dotfill}{$^\\flat$}102\\\\"},
      {"(M2) Melfs@m45", "Melfs (M2){\\hspace*{1ex}}{\\dotfill}{$^\\circ$}45\\\\"},
      {"(M2) Ballade@r20", "Ballade (M2){\\hspace*{1ex}}{\\dotfill}{$^\\dagger$}20\\\\"},
      {"(P8) G\xF6tterzorn@v9",
       "G\xF6tterzorn (P8){\\hspace*{1ex}}{\\dotfill}{$^\\wedge$}{\\it 9}\\\\"},
      {"(M9) Zeitstopp@(FR)77",
       "Zeitstopp (M9){\\hspace*{1ex}}{\\dotfill}{\\tt \\tiny (FR)}\\hspace{0.5ex}77\\\\"},
      // Angle brackets of the entry text go into math mode, those of the
      // reference stay.
      {"(M3) Segen <K>@v88",
       "Segen $<$K$>$ (M3){\\hspace*{1ex}}{\\dotfill}{$^\\wedge$}{\\it 88}\\\\"},
      {"(M1) a<b@a<3>", "a$<$b (M1){\\hspace*{1ex}}{\\dotfill}{$^\\amalg$}<3>\\\\"},
      {"(M3) <K>Segen@t7",
       "{\\bf $<$K$>$Segen (M3){\\hspace*{1ex}}{\\dotfill}\\pageref{ZS7}}\\\\"},
      // LaTeX escapes stay as the index source holds them.
      {"(M2) Melfs \"`S\xE4urepfeil\"' 100\\%@m45",
       "Melfs \"`S\xE4urepfeil\"' 100\\% (M2){\\hspace*{1ex}}{\\dotfill}{$^\\circ$}45\\\\"},
      // Without "@" the page column is empty.
      {"(M1) Ohne Seite", "Ohne Seite (M1){\\hspace*{1ex}}{\\dotfill}\\\\"},
      {"Feuerball@12", "Feuerball {\\hspace*{1ex}}{\\dotfill}12\\\\"},
  };
  // One buffer for every case, as the index uses it: each line replaces
  // the one before.
  std::string line = "what the buffer held before";
  for (const Case& c : cases) {
    FormAlphaIndexLine(SplitAlphaEntry(c.line), line);
    EXPECT_EQ(line, c.entry) << c.line;
  }
}

const std::vector<std::string> kHeadStart = {
    "\\input{ORB-Header}",
    "\\newpage",
    "\\section{Alphabetisches Zauberverzeichnis}",
    "\\turnoff",
    "\\begin{multicols}{3}",
};

const std::vector<std::string> kTail = {
    "\\end{multicols}",
    "\\turnon",
    "\\hspace*{1ex}\\\\",
    "\\input{ORB-Footer}",
};

// The head for data files whose ä ö ü ß are `ae`, `ue`, `ss`.
std::vector<std::string> Head(const std::string& ae, const std::string& ue,
                              const std::string& ss) {
  std::vector<std::string> head = kHeadStart;
  head.push_back("Dieser Index umfa" + ss + "t s" + ae +
                 "mtliche Zauber der verschiedenen Regelwerke in");
  head.push_back("alphabetischer Reihenfolge. Die einzelnen Zuordnungen der Zauber zu den");
  head.push_back("verschiedenen Regelb" + ue +
                 "chern sind dem Anfang des nach Schulen getrennten");
  head.push_back("Index zu entnehmen.\\\\[1ex]");
  head.push_back("\\footnotesize");
  return head;
}

std::vector<std::string> Heading(const std::string& initial) {
  return {"%%%-------", "%%%-- " + initial + " --", "%%%-------",
          "\\subsection{" + initial + "}", "\\noindent"};
}

std::string Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& part : parts) {
    lines.insert(lines.end(), part.begin(), part.end());
  }
  return CrLf(lines);
}

std::string MakeIndex(const std::string& sorted_list, const CaseTable& cases) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "temp/sorted.zvk", sorted_list);
  MakeAlphaIndex(FileSet(root.path()), FileSet::kSortedList, cases);
  return testing::ReadFile(root / "B-60.tex");
}

const CaseTable kLatin1 = CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU");

TEST(MakeAlphaIndexTest, OneHeadingPerInitial) {
  const std::string sorted = CrLf({
      "(M9) \xC4onenbann@199",
      "(M1) Arkane Weise@30",
      "(M2) Ballade vom Wind@r20",
      "(M3) Feuerball@t012",
      "(M1) magisches Geschoss@b102",
      "(M2) Melfs@m45",
      "(P2) \xFC" "ble Wunde@300",
      "(P9) Wunder@r400",
  });
  const std::string expected = Join({
      Head("\xE4", "\xFC", "\xDF"),
      // The heading is the sort key of the initial: Ä falls under A, a
      // lower-case m under M, ü under U.
      Heading("A"),
      {"\xC4onenbann (M9){\\hspace*{1ex}}{\\dotfill}199\\\\",
       "Arkane Weise (M1){\\hspace*{1ex}}{\\dotfill}30\\\\"},
      Heading("B"),
      {"Ballade vom Wind (M2){\\hspace*{1ex}}{\\dotfill}{$^\\dagger$}20\\\\"},
      Heading("F"),
      {"{\\bf Feuerball (M3){\\hspace*{1ex}}{\\dotfill}\\pageref{ZS012}}\\\\"},
      Heading("M"),
      {"magisches Geschoss (M1){\\hspace*{1ex}}{\\dotfill}{$^\\flat$}102\\\\",
       "Melfs (M2){\\hspace*{1ex}}{\\dotfill}{$^\\circ$}45\\\\"},
      Heading("U"),
      {"\xFC" "ble Wunde (P2){\\hspace*{1ex}}{\\dotfill}300\\\\"},
      Heading("W"),
      {"Wunder (P9){\\hspace*{1ex}}{\\dotfill}{$^\\dagger$}400\\\\"},
      kTail,
  });
  EXPECT_TRUE(testing::SameText("B-60.tex", expected, MakeIndex(sorted, kLatin1)));
}

TEST(MakeAlphaIndexTest, HeadInTheDataFilesCharacters) {
  struct Case {
    std::string from;
    std::string ae, ue, ss;
  };
  const Case cases[] = {
      {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "\xE4", "\xFC", "\xDF"},  // ISO-8859-1
      {"\x84\x94\x81\xE1\x8E\x99\x9A", "\x84", "\x81", "\xE1"},  // code page 437
  };
  for (const Case& c : cases) {
    const CaseTable table = CaseTableFromLines(c.from, "aousAOU");
    // An empty list gives head and tail only.
    EXPECT_TRUE(testing::SameText("B-60.tex", Join({Head(c.ae, c.ue, c.ss), kTail}),
                                  MakeIndex("", table)));
  }
}

TEST(MakeAlphaIndexTest, TheInitialIsTheFirstCharacterBehindTheTag) {
  // A line with nothing behind its blank has an empty initial; as the first
  // line it keeps the empty current initial: no heading. A later one
  // changes the initial and gets an empty heading. An empty name with a
  // reference has "@" as its initial.
  const std::string sorted = CrLf({"(M1) ", "(M1) Aaa@5", "(M2) @7", "(M2) "});
  const std::string expected = Join({
      Head("\xE4", "\xFC", "\xDF"),
      {" (M1){\\hspace*{1ex}}{\\dotfill}\\\\"},
      Heading("A"),
      {"Aaa (M1){\\hspace*{1ex}}{\\dotfill}5\\\\"},
      Heading("@"),
      {" (M2){\\hspace*{1ex}}{\\dotfill}7\\\\"},
      Heading(""),
      {" (M2){\\hspace*{1ex}}{\\dotfill}\\\\"},
      kTail,
  });
  EXPECT_TRUE(testing::SameText("B-60.tex", expected, MakeIndex(sorted, kLatin1)));
}

// UTF-8 data: the initial is the whole first character, its sort key the
// heading; a letter that the table does not fold is its own heading, four
// bytes or a stray byte alike.
TEST(MakeAlphaIndexTest, Utf8InitialIsTheFirstCharacter) {
  const CaseTable utf8 = CaseTableFromLines(
      "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C", "aousAOU");
  const std::string sorted = CrLf({
      "(M9) \xC3\x84onenbann@199",
      "(M1) Arkane Weise@30",
      "(P2) \xC3\xA9tude@300",
      "(M1) \xF0\x9D\x94\x84rkan@5",
      "(M2) \xE4"
      "rger@7",
  });
  const std::string expected = Join({
      Head("\xC3\xA4", "\xC3\xBC", "\xC3\x9F"),
      Heading("A"),
      {"\xC3\x84onenbann (M9){\\hspace*{1ex}}{\\dotfill}199\\\\",
       "Arkane Weise (M1){\\hspace*{1ex}}{\\dotfill}30\\\\"},
      Heading("\xC3\xA9"),
      {"\xC3\xA9tude (P2){\\hspace*{1ex}}{\\dotfill}300\\\\"},
      Heading("\xF0\x9D\x94\x84"),
      {"\xF0\x9D\x94\x84rkan (M1){\\hspace*{1ex}}{\\dotfill}5\\\\"},
      Heading("\xE4"),
      {"\xE4rger (M2){\\hspace*{1ex}}{\\dotfill}7\\\\"},
      kTail,
  });
  EXPECT_TRUE(testing::SameText("B-60.tex", expected, MakeIndex(sorted, utf8)));
}

}  // namespace
}  // namespace folianto
