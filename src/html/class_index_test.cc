/*
 * Checks the cutting of class lines on plain strings, and the building of the index on files below
 * a PageRoot. The file tests write a template, a class definition file and spell data, run
 * WriteClassIndex, and compare the list of codes, the console text and the files left in html/.
 * Console output is compared as whole strings, so the German wording and the padding of line
 * numbers are part of what is checked.
 */
#include "html/class_index.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "io/file_fault.h"
#include "tests/support/page_root.h"
#include "text/character_set.h"

namespace folianto {
namespace {

using testing::CrLf;
using testing::PageRoot;
using testing::SameText;

// Every row has the marker, six commas and a delimiter behind them, so the rows differ in where
// the code and the mask are cut, not in whether there is a page.
TEST(ParseClassDefLineTest, CodeAndMask) {
  struct Case {
    std::string line;
    char delimiter;
    std::string code, mask;
  };
  // In the first row the sixth comma is the one behind "4", so the mask begins at "#" and ends
  // before "(", which leaves "#S3.". The rows that begin with six commas put the marker behind the
  // mask: the code is found by its "*" and not by its place among the fields, and the line can end
  // before three characters are there.
  const Case cases[] = {
      {"\\item t!!\"*MA ,Magier,1,2,3,4,#S3.(Text", '(', "MA", "#S3."},
      {"t!!\"*ABC,a,b,c,d,e,#(", '(', "ABC", "#"},
      // Only a blank third character is dropped.
      {"t!!\"*A  ,a,b,c,d,e,#(", '(', "A ", "#"},
      {"t!!\"*AB ,a,b,c,d,e,#(", '(', "AB", "#"},
      // The code is taken behind the first "*" of the line.
      {"*Q1 t!!\"*MA ,a,b,c,d,e,#(", '(', "Q1", "#"},
      {",,,,,,#(t!!\"*X", '(', "X", "#"},
      {",,,,,,#(t!!\"*XY", '(', "XY", "#"},
      // A code shorter than three characters keeps its blank.
      {",,,,,,#(t!!\"*A ", '(', "A ", "#"},
      // The mask may be empty; it ends at the first delimiter.
      {"t!!\"*MA ,a,b,c,d,e,(", '(', "MA", ""},
      {"t!!\"*MA ,a,b,c,d,e,#S((x", '(', "MA", "#S"},
      // Priest lines end the mask with "["; a "(" is then a mask character.
      {"t!!\"*PR ,a,b,c,d,e,#B(2[x", '[', "PR", "#B(2"},
      // Commas behind the sixth belong to the mask.
      {"t!!\"*MA ,a,b,c,d,e,#,S(", '(', "MA", "#,S"},
  };
  for (const Case& c : cases) {
    const ParsedClassLine parsed =
        ParseClassDefLine(c.line, c.delimiter, CharacterSet{});
    EXPECT_TRUE(parsed.is_class_line) << c.line;
    EXPECT_FALSE(parsed.fault.has_value()) << c.line;
    // ASSERT rather than EXPECT, because the next lines dereference the optional and must not run
    // when it is empty.
    ASSERT_TRUE(parsed.page.has_value()) << c.line;
    EXPECT_EQ(parsed.page->code, c.code) << c.line;
    EXPECT_EQ(parsed.page->mask, c.mask) << c.line;
  }
}

// Two outcomes without a page are told apart: no marker gives neither class line nor fault, while
// a marker with something unusable behind it gives a class line with a fault.
TEST(ParseClassDefLineTest, LinesWithoutAPage) {
  struct Case {
    std::string line;
    char delimiter;
    bool is_class_line;
    std::optional<ClassLineFault> fault;
  };
  // The row with the zero byte states its length, 21, because a string built from the bare literal
  // would end at that byte, keep just t!!"*a and be refused for its missing commas instead of its
  // code. The last two rows combine an unusable code with an earlier fault, which pins the order
  // of the checks: commas, then delimiter, then code.
  const Case cases[] = {
      // Without the marker text a line is passed over without a word.
      {"*MA ,a,b,c,d,e,#(", '(', false, std::nullopt},
      {"t!!'*MA ,a,b,c,d,e,#(", '(', false, std::nullopt},
      {"t!!\" *MA ,a,b,c,d,e,#(", '(', false, std::nullopt},
      {"", '(', false, std::nullopt},
      {"t!!\"*MA ,a,b,c,d,#(", '(', true, ClassLineFault::kFewerThanSixCommas},
      {"t!!\"*MA ", '(', true, ClassLineFault::kFewerThanSixCommas},
      {"t!!\"*MA ,a,b,c,d,e,#", '(', true, ClassLineFault::kNoDelimiter},
      // A delimiter before the sixth comma does not count.
      {"t!!\"*MA (a,b,c,d,e,f,#", '(', true, ClassLineFault::kNoDelimiter},
      {"t!!\"*PR ,a,b,c,d,e,#(", '[', true, ClassLineFault::kNoDelimiter},
      // Codes that would leave html/ or are no file name anywhere.
      {"t!!\"*../,a,b,c,d,e,#(", '(', true, ClassLineFault::kUnusableCode},
      {"t!!\"*a/b,a,b,c,d,e,#(", '(', true, ClassLineFault::kUnusableCode},
      {"t!!\"*a\\b,a,b,c,d,e,#(", '(', true, ClassLineFault::kUnusableCode},
      {"t!!\"*C: ,a,b,c,d,e,#(", '(', true, ClassLineFault::kUnusableCode},
      {"t!!\"*a\tb,a,b,c,d,e,#(", '(', true, ClassLineFault::kUnusableCode},
      {std::string("t!!\"*a\0b,a,b,c,d,e,#(", 21), '(', true,
       ClassLineFault::kUnusableCode},
      {",,,,,,#(t!!\"*", '(', true, ClassLineFault::kUnusableCode},
      // The first fault that applies is the one reported.
      {"t!!\"*a/b,x", '(', true, ClassLineFault::kFewerThanSixCommas},
      {"t!!\"*a/b,a,b,c,d,e,#", '(', true, ClassLineFault::kNoDelimiter},
  };
  for (const Case& c : cases) {
    const ParsedClassLine parsed =
        ParseClassDefLine(c.line, c.delimiter, CharacterSet{});
    EXPECT_EQ(parsed.is_class_line, c.is_class_line) << c.line;
    // Optionals are compared as a whole, so a row with nullopt also fails when a fault is set that
    // should not be.
    EXPECT_EQ(parsed.fault, c.fault) << c.line;
    EXPECT_FALSE(parsed.page.has_value()) << c.line;
  }
}

TEST(SortPageListTest, BytewiseOrder) {
  // Covers the cases where orders could differ: "A" is a prefix of "A " and goes first, "B" (0x42)
  // stands before "b" (0x62), "\xC4X" comes last because bytes compare unsigned, and the doubled
  // "MA" must stay doubled.
  PageList pages = {"b", "\xC4X", "B", "MA", "1", "ABC", "A ", "AB", "MA", "A"};
  SortPageList(pages);
  EXPECT_EQ(pages, (PageList{"1", "A", "A ", "AB", "ABC", "B", "MA", "MA", "b",
                             "\xC4X"}));
}

// The class pages and the index page of a kind, the pass finished and the
// index page committed after it.
void WriteClassIndex(const PageRoot& root, std::string_view kind,
                     char delimiter, PageList& pages) {
  // The same list goes to the pass and to MakeClassIndex: the pass fills it, the index reads it.
  // The pass is built first and holds no codes yet when MakeClassIndex clears the list.
  ClassPagePass pass(root.Context(), kind, pages);
  AtomicFile index_page =
      MakeClassIndex(root.Context(), kind, delimiter, pass, pages);
  // Must come before the commit. If finishing throws, Commit is not reached, and no index page
  // appears that links to missing pages.
  pass.Finish();
  index_page.Commit();
}

// The placeholder is in mixed case with text on both sides, so a page made from this template
// shows that letter case is ignored and that the whole line goes, not just the placeholder.
const std::vector<std::string> kTemplate = {
    "<HTML>",
    "<SELECT NAME=\"Klasse\">",
    "vorher &dsName. nachher",
    "</SELECT>",
    "</HTML>",
};

TEST(MakeClassIndexTest, OnePagePerClassLineAndSortedOptions) {
  PageRoot root;
  // "AB" is listed twice, and the options below show the later name, "Abjurer". "b" has a name
  // too, but the class line gives the code "b " with a blank, which does not match it, so that
  // option shows "---". "Hx" has no class line and therefore no option.
  root.classes = {{"MA", "Magier"},
                  {"Hx", "Hexer"},
                  {"b", "Barde"},
                  {"AB", "Alt"},
                  {"AB", "Abjurer"}};
  root.Write("temp/full_m.zvk", {" 1 M- Feuerball@12"});
  root.Write("input/Mindex2.zvk", kTemplate);
  root.Write("input/bea02.rx", {
                                   "% Klassen der Magier",
                                   "\\item t!!\"*MA ,Magier,1,2,3,4,#(Text",
                                   "*XY ,a,b,c,d,e,#( ohne Marke",
                                   "t!!\"*b  ,a,b,c,d,e,#(",
                                   "t!!\"*\xC4X ,a,b,c,d,e,#(",
                                   "t!!\"*AB ,a,b,c,d,e,.(",
                                   "t!!\"*1  ,a,b,c,d,e,#(",
                                   "t!!\"*MA ,a,b,c,d,e,.(",
                                   "t!!\"*ABC,a,b,c,d,e,#(",
                                   "t!!\"*A  ,a,b,c,d,e,#(",
                                   "t!!\"*B  ,a,b,c,d,e,#(",
                               });
  // A leftover entry that must be gone afterwards, since the list is reset before the pass adds to
  // it.
  PageList pages = {"alt"};
  WriteClassIndex(root, "M", '(', pages);

  // All nine codes are listed, also the pairs that share a file: "MA" twice, and "B " beside "b ".
  // A report does not take a code off the list.
  EXPECT_EQ(pages, (PageList{"1 ", "A ", "AB", "ABC", "B ", "MA", "MA", "b ",
                             "\xC4X"}));
  // The later lines of codes that name one page are reported.
  EXPECT_EQ(root.out.str(),
            "     ?Fehler in bea02.rx (Z.    8): Klassencode MA benennt "
            "dieselbe Seite wie MA: t!!\"*MA ,a,b,c,d,e,.(\n"
            "     ?Fehler in bea02.rx (Z.   11): Klassencode B  benennt "
            "dieselbe Seite wie b : t!!\"*B  ,a,b,c,d,e,#(\n");
  EXPECT_EQ(root.console.fault_count(), 2);
  // There is one option per list entry, so "MA" stands twice with the same link, and "b " keeps an
  // option although the file left is spelled "MCLSB .htm".
  EXPECT_TRUE(SameText("Mindex2.htm",
                       CrLf({
                           "<HTML>",
                           "<SELECT NAME=\"Klasse\">",
                           "<option value=\"MCLS1 .htm\">--- (1 )",
                           "<option value=\"MCLSA .htm\">--- (A )",
                           "<option value=\"MCLSAB.htm\">Abjurer (AB)",
                           "<option value=\"MCLSABC.htm\">--- (ABC)",
                           "<option value=\"MCLSB .htm\">--- (B )",
                           "<option value=\"MCLSMA.htm\">Magier (MA)",
                           "<option value=\"MCLSMA.htm\">Magier (MA)",
                           "<option value=\"MCLSb .htm\">--- (b )",
                           "<option value=\"MCLS\xC4X.htm\">--- (\xC4X)",
                           "</SELECT>",
                           "</HTML>",
                       }),
                       root.Read("html/Mindex2.htm")));

  // One page per code; the second "MA" line (mask ".") replaced the first,
  // and "B " replaced "b ", since file names do not tell letter case apart.
  std::vector<std::string> written;
  for (const auto& [name, bytes] : testing::ReadTree(root.dir / "html")) {
    written.push_back(name);
  }
  // Nine codes less the two replaced pages make seven class pages; with the index page that is
  // eight files.
  EXPECT_EQ(written,
            (std::vector<std::string>{"MCLS1 .htm", "MCLSA .htm", "MCLSAB.htm",
                                      "MCLSABC.htm", "MCLSB .htm", "MCLSMA.htm",
                                      "MCLS\xC4X.htm", "Mindex2.htm"}));
  // Tells the two masks apart by the page contents: "MA" was written last with mask ".", which
  // leaves the spell out, and "ABC" with "#", which lets it in. Were the first "MA" page still
  // there, the spell would be found.
  EXPECT_EQ(root.Read("html/MCLSMA.htm").find("Feuerball"), std::string::npos);
  EXPECT_NE(root.Read("html/MCLSABC.htm").find("Feuerball"), std::string::npos);
}

// The class names of the option lines are HTML text.
TEST(MakeClassIndexTest, OptionLinesShowNamesAsHtmlText) {
  PageRoot root;
  // The first name would close the option list and start a script if it were copied raw. The
  // second mixes a lone "&", which has to become "&amp;", with the entity "&nbsp;", which has to
  // stay as it is, and with quotes, which are left alone in text.
  root.classes = {{"AB", "</option></select><script>x</script>"},
                  {"CD", "Schutz & Trutz&nbsp;\"Alt\""}};
  root.Write("temp/full_m.zvk", {" 1 M- Feuerball@12"});
  root.Write("input/Mindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  root.Write("input/bea02.rx",
             {"t!!\"*AB ,a,b,c,d,e,#(", "t!!\"*CD ,a,b,c,d,e,#("});
  PageList pages;
  WriteClassIndex(root, "M", '(', pages);
  EXPECT_TRUE(SameText(
      "Mindex2.htm",
      CrLf({"<SELECT>",
            "<option value=\"MCLSAB.htm\">&lt;/option&gt;&lt;/select&gt;"
            "&lt;script&gt;x&lt;/script&gt; (AB)",
            "<option value=\"MCLSCD.htm\">Schutz &amp; Trutz&nbsp;\"Alt\" "
            "(CD)",
            "</SELECT>"}),
      root.Read("html/Mindex2.htm")));
}

TEST(MakeClassIndexTest, FaultyClassLinesAreReportedAndPassedOver) {
  PageRoot root;
  root.Write("temp/full_m.zvk", {" 1 M- Feuerball@12"});
  root.Write("input/Mindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  root.Write("input/bea02.rx", {
                                   "% Kommentar, *XY,,,,,,#(",
                                   "t!!\"*AA ,x,x,x,x,#(",
                                   "t!!\"*CC (x,x,x,x,x,x,#",
                                   "t!!\"*../,x,x,x,x,x,#(",
                                   "t!!\"*a/b,x,x,x,x,x,#(",
                                   "t!!\"*a\tb,x,x,x,x,x,#(",
                                   ",x,x,x,x,x,#(t!!\"*",
                                   "t!!\"*M\"<,x,x,x,x,x,#(",
                                   "t!!\"*OK ,x,x,x,x,x,#(",
                               });
  // Folders that a code with "/" would reach.
  testing::MakeDirs(root.dir / "html/MCLS..");
  // With code "a/b" the page name would be "MCLSa/b.htm", a file b.htm in this folder. As the
  // folder exists, such a write could succeed and would show in the tree below; without it, the
  // write might fail merely for want of a folder.
  testing::MakeDirs(root.dir / "html/MCLSa");
  PageList pages;
  WriteClassIndex(root, "M", '(', pages);

  EXPECT_EQ(
      root.out.str(),
      "     ?Fehler in bea02.rx (Z.    2): weniger als sechs Kommas: "
      "t!!\"*AA ,x,x,x,x,#(\n"
      "     ?Fehler in bea02.rx (Z.    3): kein ( nach dem sechsten Komma: "
      "t!!\"*CC (x,x,x,x,x,x,#\n"
      "     ?Fehler in bea02.rx (Z.    4): unbrauchbarer Klassencode: "
      "t!!\"*../,x,x,x,x,x,#(\n"
      "     ?Fehler in bea02.rx (Z.    5): unbrauchbarer Klassencode: "
      "t!!\"*a/b,x,x,x,x,x,#(\n"
      "     ?Fehler in bea02.rx (Z.    6): unbrauchbarer Klassencode: "
      "t!!\"*a<09>b,x,x,x,x,x,#(\n"
      "     ?Fehler in bea02.rx (Z.    7): unbrauchbarer Klassencode: "
      ",x,x,x,x,x,#(t!!\"*\n"
      "     ?Fehler in bea02.rx (Z.    8): unbrauchbarer Klassencode: "
      "t!!\"*M\"<,x,x,x,x,x,#(\n");
  EXPECT_EQ(root.console.fault_count(), 7);
  // Codes of refused lines do not reach the list, so they get no option either.
  EXPECT_EQ(pages, (PageList{"OK"}));
  EXPECT_TRUE(SameText(
      "Mindex2.htm",
      CrLf({"<SELECT>", "<option value=\"MCLSOK.htm\">--- (OK)", "</SELECT>"}),
      root.Read("html/Mindex2.htm")));
  // Nothing but the one good page and the index page was written anywhere.
  std::vector<std::string> written;
  // Reads the whole root and not just html/, so a page written to any other place below it would
  // show too. The two empty folders made above do not appear, since the tree lists files.
  for (const auto& [name, bytes] : testing::ReadTree(root.dir.path())) {
    written.push_back(name);
  }
  EXPECT_EQ(written,
            (std::vector<std::string>{"html/MCLSOK.htm", "html/Mindex2.htm",
                                      "input/Mindex2.zvk", "input/bea02.rx",
                                      "temp/full_m.zvk"}));
}

// Codes that differ only in ASCII letter case name one page file: each
// later line is reported against the first spelling; lines that give no
// page do not count, and other bytes than ASCII letters are not folded.
TEST(MakeClassIndexTest, CodesThatNameOnePageAreReported) {
  // `reports` is the complete console text of a row, in line order, and `html` the complete list
  // of files, so an extra report or an extra page fails the row as well.
  struct Case {
    std::string kind;
    char delimiter;
    std::vector<std::string> class_lines;
    std::string reports;
    std::vector<std::string> html;  // the files in html/ afterwards
  };
  // The line number that follows is padded to five places, as in "    2", and each row brings it
  // with its blanks.
  const std::string file_m = "     ?Fehler in bea02.rx (Z.";
  const std::string file_p = "     ?Fehler in bea03.rx (Z.";
  const Case cases[] = {
      {"M",
       '(',
       {"t!!\"*MA ,x,x,x,x,x,#(", "t!!\"*ma ,x,x,x,x,x,#(",
        "t!!\"*MA ,x,x,x,x,x,.("},
       file_m + "    2): Klassencode ma benennt dieselbe Seite wie MA: " +
           "t!!\"*ma ,x,x,x,x,x,#(\n" + file_m +
           "    3): Klassencode MA benennt dieselbe Seite wie MA: " +
           "t!!\"*MA ,x,x,x,x,x,.(\n",
       {"MCLSMA.htm", "Mindex2.htm"}},
      {"M",
       '(',
       {"t!!\"*Ma ,x,x,x,(", "% t!!\"*mA  kein Komma", "t!!\"*mA ,x,x,x,x,x,#(",
        "t!!\"*\xC4x ,x,x,x,x,x,#(", "t!!\"*\xE4X ,x,x,x,x,x,#(",
        "t!!\"*MAX,x,x,x,x,x,#(", "t!!\"*Ma ,x,x,x,x,x,#("},
       file_m + "    1): weniger als sechs Kommas: t!!\"*Ma ,x,x,x,(\n" +
           file_m +
           "    2): weniger als sechs Kommas: % t!!\"*mA  kein Komma\n" +
           file_m + "    7): Klassencode Ma benennt dieselbe Seite wie mA: " +
           "t!!\"*Ma ,x,x,x,x,x,#(\n",
       {"MCLSMAX.htm", "MCLSMa.htm", "MCLS\xC4x.htm", "MCLS\xE4X.htm",
        "Mindex2.htm"}},
      {"P",
       '[',
       {"t!!\"*dr ,x,x,x,x,x,#[", "t!!\"*DR ,x,x,x,x,x,#["},
       file_p + "    2): Klassencode DR benennt dieselbe Seite wie dr: " +
           "t!!\"*DR ,x,x,x,x,x,#[\n",
       {"PCLSDR.htm", "Pindex2.htm"}},
  };
  for (const Case& c : cases) {
    PageRoot root;
    // Spell data for both kinds is written each time, so that one loop body serves the "M" and the
    // "P" rows.
    root.Write("temp/full_m.zvk", {" 1 M- Feuerball@12"});
    root.Write("temp/full_c.zvk", {" 1 P- Licht@220"});
    root.Write("input/" + c.kind + "index2.zvk",
               {"<SELECT>", "&DSNAME.", "</SELECT>"});
    // The kind decides which definition file is read; a row written to the other file would leave
    // nothing to index.
    root.Write(c.kind == "P" ? "input/bea03.rx" : "input/bea02.rx",
               c.class_lines);
    PageList pages;
    WriteClassIndex(root, c.kind, c.delimiter, pages);
    EXPECT_EQ(root.out.str(), c.reports) << c.class_lines.front();
    // Each expected report ends in one line break, so the number of breaks is the number of
    // faults.
    EXPECT_EQ(root.console.fault_count(),
              static_cast<int64_t>(
                  std::count(c.reports.begin(), c.reports.end(), '\n')));
    std::vector<std::string> written;
    for (const auto& [name, bytes] : testing::ReadTree(root.dir / "html")) {
      written.push_back(name);
    }
    // The first class line names the row in a failure message.
    EXPECT_EQ(written, c.html) << c.class_lines.front();
  }
}

TEST(MakeClassIndexTest, PriestLinesUseTheirFileAndDelimiter) {
  PageRoot root;
  root.classes = {{"PR", "Priester"}};
  root.definitions.spheres = {"Allgemein", "Sonne"};
  root.Write("temp/full_c.zvk", {" 1 P.- Licht@220"});
  root.Write("input/Pindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  // The first line holds both delimiters: cut at "[" its mask is ".#", and the "(" behind it plays
  // no part. The second line has just a "(", which does not end a mask for priests, so it is
  // reported with "[" as the missing delimiter.
  root.Write("input/bea03.rx", {
                                   "t!!\"*PR ,x,x,x,x,x,.#[(",
                                   "t!!\"*DR ,x,x,x,x,x,#(",
                               });
  PageList pages;
  WriteClassIndex(root, "P", '[', pages);

  EXPECT_EQ(
      root.out.str(),
      "     ?Fehler in bea03.rx (Z.    2): kein [ nach dem sechsten Komma: "
      "t!!\"*DR ,x,x,x,x,x,#(\n");
  EXPECT_TRUE(
      SameText("Pindex2.htm",
               CrLf({"<SELECT>", "<option value=\"PCLSPR.htm\">Priester (PR)",
                     "</SELECT>"}),
               root.Read("html/Pindex2.htm")));
  const std::string page = root.Read("html/PCLSPR.htm");
  EXPECT_NE(page.find("<TR><TD>Licht (P1)"), std::string::npos);
  // The page has to reflect the mask ".#": Sonne, the second of the two spheres, is shown with
  // full access.
  EXPECT_NE(page.find("<TR><TD>Sonne</TD><TD>Voller Zugriff</TD></TR>"),
            std::string::npos);
}

TEST(MakeClassIndexTest, PlaceholderLine) {
  // `page` is the expected index page line by line; an empty `console` means that nothing may be
  // reported.
  struct Case {
    std::vector<std::string> index_template;
    std::vector<std::string> page;
    std::string console;
  };
  // Each row uses the same single class line, so one option line is expected throughout and just
  // its place changes.
  const std::string option = "<option value=\"MCLSMA.htm\">Magier (MA)";
  // The literal with \xCE is split because a hex escape takes in every hex digit that follows, and
  // the "A" of "AME" is one. 0xCE is "N" (0x4E) with its top bit set, so a comparison that dropped
  // that bit would wrongly find the placeholder.
  const Case cases[] = {
      // Any letter case; the whole line goes.
      {kTemplate,
       {"<HTML>", "<SELECT NAME=\"Klasse\">", option, "</SELECT>", "</HTML>"},
       ""},
      {{"a", "x&DsNaMe.y", "b"}, {"a", option, "b"}, ""},
      {{"&DSNAME."}, {option}, ""},
      // Only the first placeholder line is replaced.
      {{"a", "&DSNAME.", "&DSNAME.", "b"}, {"a", option, "&DSNAME.", "b"}, ""},
      // The placeholder as the last line: nothing behind the options.
      {{"a", "b", "&dsname."}, {"a", "b", option}, ""},
      // "&DSNAME" needs its point; only ASCII letters change case.
      {{"a", "&DSNAME", "b"},
       {"a", "&DSNAME", "b", option},
       "     ?Fehler in Mindex2.zvk: keine Zeile mit &DSNAME.\n"},
      {{"&DS\xCE"
        "AME."},
       {"&DS\xCE"
        "AME.",
        option},
       "     ?Fehler in Mindex2.zvk: keine Zeile mit &DSNAME.\n"},
      // Without a placeholder line: the whole template, then the options.
      {{}, {option}, "     ?Fehler in Mindex2.zvk: keine Zeile mit &DSNAME.\n"},
  };
  for (const Case& c : cases) {
    PageRoot root;
    root.classes = {{"MA", "Magier"}};
    // An empty spell list will do, since this test looks at the index page and the console and not
    // at the class pages.
    root.Write("temp/full_m.zvk", {});
    root.Write("input/bea02.rx", {"t!!\"*MA ,x,x,x,x,x,#("});
    root.Write("input/Mindex2.zvk", c.index_template);
    PageList pages;
    WriteClassIndex(root, "M", '(', pages);
    // The empty template has no first line to show, and reading element 0 of it would be out of
    // range.
    const std::string shown =
        c.index_template.empty() ? "" : c.index_template[0];
    EXPECT_TRUE(
        SameText("Mindex2.htm", CrLf(c.page), root.Read("html/Mindex2.htm")))
        << shown;
    // A missing placeholder is reported, yet the page above was still written: the report does not
    // stop the build.
    EXPECT_EQ(root.out.str(), c.console) << shown;
  }
}

TEST(MakeClassIndexTest, NoClassLine) {
  PageRoot root;
  root.Write("temp/full_m.zvk", {" 1 M- Feuerball@12"});
  root.Write("input/Mindex2.zvk", kTemplate);
  root.Write("input/bea02.rx", {});
  // With no class line nothing is added, so the list can end up empty here just because the old
  // entry is cleared.
  PageList pages = {"alt"};
  WriteClassIndex(root, "M", '(', pages);
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(SameText(
      "Mindex2.htm",
      CrLf({"<HTML>", "<SELECT NAME=\"Klasse\">", "</SELECT>", "</HTML>"}),
      root.Read("html/Mindex2.htm")));
  // The index page is written even without options, and it is the one file in html/.
  EXPECT_EQ(testing::ReadTree(root.dir / "html").size(), 1u);
}

// A file fault part-way leaves neither a half-written page nor a temporary
// file: the pages completed before it stay, the index page is not written.
TEST(MakeClassIndexTest, FileFaultLeavesNoHalfWrittenPage) {
  PageRoot root;
  root.Write("temp/full_c.zvk", {" 1 P- Licht@220"});
  root.Write("input/Pindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  // The order matters: "PR" comes first and can be completed, then "DR" meets the folder that
  // blocks its file name.
  root.Write("input/bea03.rx",
             {"t!!\"*PR ,x,x,x,x,x,#[", "t!!\"*DR ,x,x,x,x,x,#["});
  // The second page cannot be created: a folder stands in its place.
  testing::MakeDirs(root.dir / "html/PCLSDR.htm");
  PageList pages;
  // The exception leaves WriteClassIndex before it gets to Commit, so the index page that was
  // begun must not show up under its name.
  EXPECT_THROW(WriteClassIndex(root, "P", '[', pages), FileFault);
  std::vector<std::string> written;
  for (const auto& [name, bytes] : testing::ReadTree(root.dir / "html")) {
    written.push_back(name);
  }
  // The blocking folder is not listed, as the tree holds files. A leftover temporary file in html/
  // would be listed and fail the comparison.
  EXPECT_EQ(written, (std::vector<std::string>{"PCLSPR.htm"}));
}

}  // namespace
}  // namespace folianto
