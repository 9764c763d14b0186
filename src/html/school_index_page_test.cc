/*
 * Checks the index page of schools or spheres together with the pages it links to, from the small
 * inputs each test writes into a scratch root. The tests fill the name lists and the plain copy,
 * run WriteSchoolIndex, and compare the files under html/ with their full expected text, line ends
 * included. The page list and the console text are checked as well where a test depends on them.
 * In the inputs, the characters behind the class letter are the mask, one for each school or
 * sphere in list order.
 */
#include "html/school_index_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/page_root.h"

namespace folianto {
namespace {

using testing::CrLf;
using testing::PageRoot;
using testing::SameText;

// What stands in a spell row between the name with its level and the source tag in the right-hand
// cell.
const std::string kCell = "</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>";

// The school or sphere pages and the index page of a kind, the pass
// finished and the index page committed after it.
void WriteSchoolIndex(const PageRoot& root, std::string_view kind,
                      PageList& pages) {
  // The index page outlives the pass's Finish() uncommitted, so by the time its links appear under
  // html/ the pages they name have been finished.
  ClassPagePass pass(root.Context(), kind, pages);
  AtomicFile index_page = MakeSchoolIndex(root.Context(), kind, pass);
  pass.Finish();
  index_page.Commit();
}

TEST(SchoolPageCodeTest, DashAndAtLeastThreeDigits) {
  const std::pair<size_t, std::string> cases[] = {
      {1, "-001"},
      {9, "-009"},
      {12, "-012"},
      {40, "-040"},
      {999, "-999"},
      // More than 999 entries keep distinct page names.
      {1000, "-1000"},
  };
  // Three digits are the least width, not a limit: 12 is padded to "-012", while 1000 keeps all
  // four digits.
  for (const auto& [number, code] : cases)
    EXPECT_EQ(SchoolPageCode(number), code);
}

// Covers the whole path for wizards: codes in list order, option lines, one page in full, and then
// which spells each of the five pages lists.
TEST(MakeSchoolIndexTest, OnePagePerSchoolInListOrder) {
  PageRoot root;
  // The last name starts with a byte outside ASCII, which has to reach the option line unchanged.
  root.definitions.schools = {"Verzauberung", "Abjuration", "Illusion", "Leer",
                              "\xC4rger"};
  // A filled sphere list shows that kind "M" does not read it: no page or option for "Sonne" is
  // expected below.
  root.definitions.spheres = {"Sonne"};
  // The masks overlap on purpose. "-.-.." puts Erster on pages 1 and 3, "..---" puts Neunter on
  // pages 3, 4 and 5. Zweiter's line has the letter N, yet its row is expected to read "(M2)" like
  // the others.
  root.Write("temp/full_m.zvk", {
                                    " 1 M-.-.. Erster@1",
                                    " 2 N..-.. Zweiter@2",
                                    " 3 M.-... Dritter@3",
                                    " 9 M..--- Neunter@9",
                                });
  root.Write("input/Mindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  // An entry from an earlier step, to show that the new codes are appended behind it.
  PageList pages = {"MA"};
  WriteSchoolIndex(root, "M", pages);

  // A template that has its placeholder line gives no message.
  EXPECT_EQ(root.out.str(), "");
  // The class codes stay in front; nothing resets the list.
  EXPECT_EQ(pages, (PageList{"MA", "-001", "-002", "-003", "-004", "-005"}));
  EXPECT_TRUE(SameText("Mindex3.htm",
                       CrLf({
                           "<SELECT>",
                           "<option value=\"MCLS-001.htm\">Verzauberung",
                           "<option value=\"MCLS-002.htm\">Abjuration",
                           "<option value=\"MCLS-003.htm\">Illusion",
                           "<option value=\"MCLS-004.htm\">Leer",
                           "<option value=\"MCLS-005.htm\">\xC4rger",
                           "</SELECT>",
                       }),
                       root.Read("html/Mindex3.htm")));
  // The third school's mask is "..#..": its page lists exactly the spells
  // with "-" at position 3, and no sphere table.
  EXPECT_TRUE(
      SameText("MCLS-003.htm",
               CrLf({
                   "<TITLE>Magierzauber: Illusion</TITLE>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>&nbsp;</TD></TR>",
                   "<A NAME=\"GRAD1\">",
                   "<TR><TD><B>Grad 1</B></TD></TR>",
                   "<TR><TD><FONT SIZE=-2>001</FONT>&nbsp;Erster (M1)" + kCell +
                       "1</TD></TR>",
                   "</TABLE>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>&nbsp;</TD></TR>",
                   "<A NAME=\"GRAD2\">",
                   "<TR><TD><B>Grad 2</B></TD></TR>",
                   "<TR><TD><FONT SIZE=-2>001</FONT>&nbsp;Zweiter (M2)" +
                       kCell + "2</TD></TR>",
                   "</TABLE>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>&nbsp;</TD></TR>",
                   "<A NAME=\"GRAD9\">",
                   "<TR><TD><B>Grad 9</B></TD></TR>",
                   "<TR><TD><FONT SIZE=-2>001</FONT>&nbsp;Neunter (M9)" +
                       kCell + "9</TD></TR>",
                   "</TABLE>",
                   "Stand: 09.03.2024",
               }),
               root.Read("html/MCLS-003.htm")));
  // Which spells each page lists.
  const std::vector<std::vector<std::string>> listed = {
      {"Erster"},
      {"Dritter"},
      {"Erster", "Zweiter", "Neunter"},
      {"Neunter"},
      {"Neunter"}};
  const std::vector<std::string> all = {"Erster", "Zweiter", "Dritter",
                                        "Neunter"};
  // Each page is checked for all four names, so a spell listed on a wrong page fails just as a
  // missing one does. For i = 1 the page is MCLS-002.htm, where Dritter must be found and the
  // other three must not.
  for (size_t i = 0; i < listed.size(); ++i) {
    const std::string page =
        root.Read("html/MCLS" + SchoolPageCode(i + 1) + ".htm");
    for (const std::string& name : all) {
      const bool expected = std::find(listed[i].begin(), listed[i].end(),
                                      name) != listed[i].end();
      // The "&nbsp;" that ends the number cell and the " (" before the level enclose the name, so
      // only a spell row can match, not a name in the title or part of a longer one.
      EXPECT_EQ(page.find("&nbsp;" + name + " (") != std::string::npos,
                expected)
          << "school " << (i + 1) << ", " << name;
    }
  }
}

// A school's name is HTML text in its option line and in its page's title.
TEST(MakeSchoolIndexTest, NamesAsHtmlText) {
  PageRoot root;
  // The second name holds both cases: the lone "&" becomes "&amp;", while "&nbsp;", already an
  // entity, stays as it is.
  root.definitions.schools = {"Sturmbild <Runen>", "Schutz & Trutz&nbsp;"};
  // No spell lines are needed, since only the names matter here.
  root.Write("temp/full_m.zvk", {});
  root.Write("input/Mindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  PageList pages;
  WriteSchoolIndex(root, "M", pages);
  EXPECT_TRUE(
      SameText("Mindex3.htm",
               CrLf({"<SELECT>",
                     "<option value=\"MCLS-001.htm\">Sturmbild &lt;Runen&gt;",
                     "<option value=\"MCLS-002.htm\">Schutz &amp; Trutz&nbsp;",
                     "</SELECT>"}),
               root.Read("html/Mindex3.htm")));
  // The first 55 bytes are the title line with its line end; the rest of the page is left out of
  // the comparison.
  EXPECT_EQ(root.Read("html/MCLS-002.htm").substr(0, 55),
            "<TITLE>Magierzauber: Schutz &amp; Trutz&nbsp;</TITLE>\r\n");
}

// The one spell has "." at the only position, so the page admits nothing, but its file is still
// created with title and closing lines. Without it the option in the index would lead nowhere.
TEST(MakeSchoolIndexTest, SchoolWithoutSpellsStillGetsItsPage) {
  PageRoot root;
  root.definitions.schools = {"Leer"};
  root.Write("temp/full_m.zvk", {" 1 M. Niemand@1"});
  root.Write("input/Mindex2.zvk", {"&DSNAME."});
  PageList pages;
  WriteSchoolIndex(root, "M", pages);
  EXPECT_TRUE(SameText("MCLS-001.htm",
                       CrLf({"<TITLE>Magierzauber: Leer</TITLE>", "</TABLE>",
                             "Stand: 09.03.2024"}),
                       root.Read("html/MCLS-001.htm")));
}

// Both name lists and both plain copies are filled, so that a mix-up of the two kinds would show
// in the codes, the titles or the spells.
TEST(MakeSchoolIndexTest, SpherePagesOfThePriests) {
  PageRoot root;
  root.definitions.schools = {"Abjuration"};
  root.definitions.spheres = {"Allgemein", "Sonne"};
  root.Write("temp/full_m.zvk", {" 1 M-- Magierzauber@1"});
  // Both lines have "-" at the second position, which is Sonne. Level 8 is the quest level: its
  // heading is a word in place of "Grad 8", and its row carries no level behind the name.
  root.Write("temp/full_c.zvk",
             {" 1 P.- Licht@220", " 8 P.- Sonnenauftrag@240"});
  root.Write("input/Pindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  PageList pages;
  WriteSchoolIndex(root, "P", pages);

  // Two codes for two spheres; the school list with its one entry would have given just "-001".
  EXPECT_EQ(pages, (PageList{"-001", "-002"}));
  EXPECT_TRUE(
      SameText("Pindex3.htm",
               CrLf({"<SELECT>", "<option value=\"PCLS-001.htm\">Allgemein",
                     "<option value=\"PCLS-002.htm\">Sonne", "</SELECT>"}),
               root.Read("html/Pindex3.htm")));
  // A sphere page: the priest spells of the sphere, the quest heading, and
  // never the sphere table.
  EXPECT_TRUE(SameText("PCLS-002.htm",
                       CrLf({
                           "<TITLE>Priesterkr\xE4"
                           "fte: Sonne</TITLE>",
                           "<TABLE WIDTH=520>",
                           "<TR><TD>&nbsp;</TD></TR>",
                           "<A NAME=\"GRAD1\">",
                           "<TR><TD><B>Grad 1</B></TD></TR>",
                           "<TR><TD>Licht (P1)" + kCell + "220</TD></TR>",
                           "</TABLE>",
                           "<TABLE WIDTH=520>",
                           "<TR><TD>&nbsp;</TD></TR>",
                           "<A NAME=\"GRAD8\">",
                           "<TR><TD><B>Auftragszauber</B></TD></TR>",
                           "<TR><TD>Sonnenauftrag" + kCell + "240</TD></TR>",
                           "</TABLE>",
                           "Stand: 09.03.2024",
                       }),
                       root.Read("html/PCLS-002.htm")));
  // The wizard page for Abjuration must not arise from a run for the priests.
  EXPECT_FALSE(root.Exists("html/MCLS-001.htm"));
}

// Two runs on one root: first an empty school list with a complete template, then one school with
// a template that lacks the placeholder line.
TEST(MakeSchoolIndexTest, EmptyListAndTemplateWithoutPlaceholder) {
  PageRoot root;
  root.Write("temp/full_m.zvk", {" 1 M- Feuerball@1"});
  root.Write("input/Mindex2.zvk", {"<SELECT>", "&DSNAME.", "</SELECT>"});
  PageList pages = {"MA"};
  WriteSchoolIndex(root, "M", pages);
  EXPECT_EQ(pages, (PageList{"MA"}));
  // With no options the placeholder line simply disappears, and the lines around it remain.
  EXPECT_TRUE(SameText("Mindex3.htm", CrLf({"<SELECT>", "</SELECT>"}),
                       root.Read("html/Mindex3.htm")));
  // The index page is the only file, so the spell in the plain copy has led to no page.
  EXPECT_EQ(testing::ReadTree(root.dir / "html").size(), 1u);

  root.definitions.schools = {"Abjuration"};
  // Replaces the template of the first run; the second run also overwrites that run's index page.
  root.Write("input/Mindex2.zvk", {"<SELECT>", "</SELECT>"});
  WriteSchoolIndex(root, "M", pages);
  // The console text of both runs is compared as a whole, so this also shows that the empty list
  // gave no message.
  EXPECT_EQ(root.out.str(),
            "     ?Fehler in Mindex2.zvk: keine Zeile mit &DSNAME.\n");
  // The missing placeholder is reported but does not stop the run: the template is copied to its
  // end and the option line follows behind "</SELECT>".
  EXPECT_TRUE(SameText("Mindex3.htm",
                       CrLf({"<SELECT>", "</SELECT>",
                             "<option value=\"MCLS-001.htm\">Abjuration"}),
                       root.Read("html/Mindex3.htm")));
}

}  // namespace
}  // namespace folianto
