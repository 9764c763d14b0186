#include "html/alpha_index_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/file_set.h"
#include "tests/support/page_root.h"

namespace folianto {
namespace {

using testing::CrLf;
using testing::PageRoot;
using testing::SameText;

const std::string kCell = "</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>";
const std::string kFont = "<FONT SIZE=\"-1\">";

// Writes the page from `sorted` with the template `page_template`, the
// label pages read from input/a-00.aux as a run reads them.
void WritePage(PageRoot& root, const std::vector<std::string>& sorted,
               const std::vector<std::string>& page_template = {
                   "<HTML>", "&DSNAME.", "</HTML>"}) {
  root.Write("input/a-00.aux", {"\\newlabel{ZS012}{{3.2}{245}}"});
  root.Write("temp/sorted.zvk", sorted);
  root.Write("input/Aindex2.zvk", page_template);
  const LabelPages labels = LoadLabelPages(root.files, root.cases.charset);
  MakeAlphaIndexPage(root.files, root.console, FileSet::kSortedList, root.cases,
                     labels, "5.7");
}

// One entry of the sorted list gives the row that a class page shows for
// that spell, without the number cell and with the kind and level of its
// tag.
TEST(MakeAlphaIndexPageTest, RowsAsTheClassPagesShowThem) {
  struct Case {
    std::string entry;  // a line of the sorted list
    std::string row;    // without "<TR><TD>" and "</TD></TR>"
  };
  const Case cases[] = {
      {"(M1) Feuerball@45", "Feuerball (M1)" + kCell + "45"},
      // A bard spell is tagged as the wizards are.
      {"(M2) Klagelied der Barden@38",
       "Klagelied der Barden (M2)" + kCell + "38"},
      // "<K>": the mark and the character before it go, the kind is P.
      {"(M1) Kerzenwacht <K>@35", "Kerzenwacht (P1)" + kCell + "35"},
      {"(M3) Segen <K> der Alten@35", "Segen der Alten (P3)" + kCell + "35"},
      {"(M1) <K>Licht@35", "Licht (P1)" + kCell + "35"},
      // "{" hides the rest of the name, a "<K>" behind it included.
      {"(M3) Wirbelschild{\\footnotesize*}@110",
       "Wirbelschild (M3)" + kCell + "110"},
      {"(M3) Eis{<K>}@110", "Eis (M3)" + kCell + "110"},
      // The LaTeX escapes are gone, as in the plain copy.
      {"(M2) Der \"`Stille\"' Ruf@60",
       "Der \"Stille\" Ruf (M2)" + kCell + "60"},
      {"(M2) Gl\xFC"
       "cksstr\xE4hne 100\\%@66",
       "Gl\xFC"
       "cksstr\xE4hne 100% (M2)" +
           kCell + "66"},
      // A label reference shows the page that a-00.aux gives.
      {"(M2) Bannsiegel@t012",
       "Bannsiegel (M2)" + kCell + kFont + "(Kelm5.7)</FONT> 245"},
      {"(M2) Ohne Seite@t013",
       "Ohne Seite (M2)" + kCell + kFont + "(Kelm5.7)</FONT> 0"},
      // Source markers in their HTML form.
      {"(P2) Erntesegen@(HdZ)45",
       "Erntesegen (P2)" + kCell + kFont + "(HdZ)</FONT> 45"},
      {"(M1) Zunderwort@m21",
       "Zunderwort (M1)" + kCell + kFont + "(A\xDCM)</FONT> 21"},
      // Quest spells keep their tag: no quest form here.
      {"(P8) Auftrag der Gnade@317", "Auftrag der Gnade (P8)" + kCell + "317"},
      // The reference is everything behind the first "@"; without one the
      // source cell is empty.
      {"(M1) Blitz@a12@b", "Blitz (M1)" + kCell + kFont + "(ALM)</FONT> 12@b"},
      {"(M1) Ohne", "Ohne (M1)" + kCell},
      // Name and reference are HTML text, after the LaTeX escapes are gone
      // and "<K>" did its work.
      {"(M1) Sturmbild <Runen>@5",
       "Sturmbild &lt;Runen&gt; (M1)" + kCell + "5"},
      {"(M1) Schutz \\& Trutz@6", "Schutz &amp; Trutz (M1)" + kCell + "6"},
      {"(M1) Fels&nbsp;wand <K>@7", "Fels&nbsp;wand (P1)" + kCell + "7"},
      {"(M1) Blitz@(<b>)5",
       "Blitz (M1)" + kCell + kFont + "(&lt;b&gt;)</FONT> 5"},
  };
  for (const Case& c : cases) {
    PageRoot root;
    WritePage(root, {c.entry});
    const std::string page = root.Read("html/Aindex2.htm");
    const std::string row = "\r\n<TR><TD>" + c.row + "</TD></TR>\r\n";
    EXPECT_NE(page.find(row), std::string::npos) << c.entry << "\n" << page;
  }
}

// The headings of B-60.tex: one where the initial changes, names that
// differ in case or by a folded special character under one; the rows
// before the first heading (an entry without anything behind its blank)
// without heading and link; "<", ">" and "&" of initials and names as
// references.
TEST(MakeAlphaIndexPageTest, LinksHeadingsAndTables) {
  PageRoot root;
  WritePage(
      root,
      {
          "(M1) ",
          "(M1) <Klein@1",
          "(M2) >Gross@2",
          "(P2) &Und@3",
          "(M1) apfel@4",
          "(M2) Apfel@5",
          "(P2) \xC4hrensegen@6",
          "(M1) Zunder@7",
      },
      {"<HTML>", "<BODY>", "vorher &dsName. nachher", "</BODY>", "</HTML>"});
  EXPECT_EQ(root.out.str(),
            "Bilde alphabetischen Index f\xC3\xBCr das Netz (Datei "
            "Aindex2.htm).\n");
  EXPECT_TRUE(
      SameText("Aindex2.htm",
               CrLf({
                   "<HTML>",
                   "<BODY>",
                   "<A HREF=\"#I1\">&lt;</A> | <A HREF=\"#I2\">&gt;</A> | "
                   "<A HREF=\"#I3\">&amp;</A> | <A HREF=\"#I4\">A</A> | "
                   "<A HREF=\"#I5\">Z</A>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD> (M1)" + kCell + "</TD></TR>",
                   "</TABLE>",
                   "<H3><A NAME=\"I1\">&lt;</A></H3>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>&lt;Klein (M1)" + kCell + "1</TD></TR>",
                   "</TABLE>",
                   "<H3><A NAME=\"I2\">&gt;</A></H3>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>&gt;Gross (M2)" + kCell + "2</TD></TR>",
                   "</TABLE>",
                   "<H3><A NAME=\"I3\">&amp;</A></H3>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>&amp;Und (P2)" + kCell + "3</TD></TR>",
                   "</TABLE>",
                   "<H3><A NAME=\"I4\">A</A></H3>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>apfel (M1)" + kCell + "4</TD></TR>",
                   "<TR><TD>Apfel (M2)" + kCell + "5</TD></TR>",
                   "<TR><TD>\xC4hrensegen (P2)" + kCell + "6</TD></TR>",
                   "</TABLE>",
                   "<H3><A NAME=\"I5\">Z</A></H3>",
                   "<TABLE WIDTH=520>",
                   "<TR><TD>Zunder (M1)" + kCell + "7</TD></TR>",
                   "</TABLE>",
                   "</BODY>",
                   "</HTML>",
               }),
               root.Read("html/Aindex2.htm")));
  EXPECT_EQ(root.console.fault_count(), 0);
}

TEST(MakeAlphaIndexPageTest, TemplateCases) {
  struct Case {
    std::string name;
    std::vector<std::string> sorted;
    std::vector<std::string> page_template;
    std::vector<std::string> page;
    bool reported;
  };
  const std::string row = "<TR><TD>Licht (M1)" + kCell + "9</TD></TR>";
  const Case cases[] = {
      // No entries: the index is one empty line.
      {"no entries",
       {},
       {"<P>", "&DSNAME.", "</P>"},
       {"<P>", "", "</P>"},
       false},
      // The first placeholder line is replaced, a later one stays.
      {"two placeholder lines",
       {"(M1) Licht@9"},
       {"&DSNAME.", "&DSNAME."},
       {"<A HREF=\"#I1\">L</A>", "<H3><A NAME=\"I1\">L</A></H3>",
        "<TABLE WIDTH=520>", row, "</TABLE>", "&DSNAME."},
       false},
      // Without a placeholder line the index follows the whole template.
      {"no placeholder line",
       {"(M1) Licht@9"},
       {"<HTML>", "&DSNAME", "</HTML>"},
       {"<HTML>", "&DSNAME", "</HTML>", "<A HREF=\"#I1\">L</A>",
        "<H3><A NAME=\"I1\">L</A></H3>", "<TABLE WIDTH=520>", row, "</TABLE>"},
       true},
      {"empty template", {}, {}, {""}, true},
  };
  for (const Case& c : cases) {
    PageRoot root;
    WritePage(root, c.sorted, c.page_template);
    EXPECT_TRUE(
        SameText("Aindex2.htm", CrLf(c.page), root.Read("html/Aindex2.htm")))
        << c.name;
    const std::string report =
        "     ?Fehler in Aindex2.zvk: keine Zeile mit &DSNAME.\n";
    EXPECT_EQ(root.out.str().find(report) != std::string::npos, c.reported)
        << c.name << ": " << root.out.str();
    EXPECT_EQ(root.console.fault_count(), c.reported ? 1 : 0) << c.name;
  }
}

// The template is found in any letter case, and the page gets the
// program's spelling, replacing one under another spelling.
TEST(MakeAlphaIndexPageTest, NamesInAnyLetterCase) {
  PageRoot root;
  root.Write("temp/sorted.zvk", {"(M1) Licht@9"});
  root.Write("input/aINDEX2.ZVK", {"<P>", "&DSNAME.", "</P>"});
  root.Write("html/AINDEX2.HTM", {"alt"});
  MakeAlphaIndexPage(root.files, root.console, FileSet::kSortedList, root.cases,
                     root.labels, "5.7");
  EXPECT_TRUE(root.Exists("html/Aindex2.htm"));
  EXPECT_FALSE(root.Exists("html/AINDEX2.HTM"));
  EXPECT_NE(root.Read("html/Aindex2.htm").find("Licht (M1)"),
            std::string::npos);
}

// Without the template nothing is written and nothing printed; a page of
// an earlier run stays as it was.
TEST(MakeAlphaIndexPageTest, WithoutTheTemplateNothingHappens) {
  PageRoot root;
  root.Write("temp/sorted.zvk", {"(M1) Licht@9"});
  root.Write("html/Aindex2.htm", {"alt"});
  MakeAlphaIndexPage(root.files, root.console, FileSet::kSortedList, root.cases,
                     root.labels, "5.7");
  EXPECT_EQ(root.out.str(), "");
  EXPECT_EQ(root.Read("html/Aindex2.htm"), CrLf({"alt"}));
}

}  // namespace
}  // namespace folianto
