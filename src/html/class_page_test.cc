#include "html/class_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/page_root.h"
#include "text/characters.h"

namespace folianto {
namespace {

using testing::CrLf;
using testing::PageRoot;
using testing::SameText;

const std::string kCell = "</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>";
const std::string kFont = "<FONT SIZE=\"-1\">";

// The two zeros are fixed, so this gives the three digits of a page just for numbers from 0 to 9;
// 10 would come out as "0010". Bold has the same range.
std::string Plain(int number) {
  return "<FONT SIZE=-2>00" + std::to_string(number) + "</FONT>&nbsp;";
}
std::string Bold(int number) {
  return "<FONT SIZE=-2><U><B>00" + std::to_string(number) +
         "</B></U></FONT>&nbsp;";
}

// The lines of a page, without their CR LF.
std::vector<std::string> PageLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < bytes.size()) {
    size_t end = bytes.find("\r\n", begin);
    // Needed before the arithmetic below: `npos + 2` wraps round to 1, and the loop would then
    // start again near the beginning and could run for ever. With the size put in, a last line
    // without CR LF is kept whole.
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

// One page written by a pass of its own.
void WritePage(const PageRoot& root, std::string_view kind,
               std::string_view code, std::string_view mask,
               std::string_view title, PageList& pages) {
  ClassPagePass pass(root.Context(), kind, pages);
  pass.MakeClassPage(code, mask, title);
  // MakeClassPage has just queued the page; the plain copy is read and the file committed here.
  pass.Finish();
}

TEST(UsableClassCodeTest, OnlyCodesThatStayAFileNameInHtml) {
  const std::pair<std::string, bool> cases[] = {
      {"MA", true},
      {"Hx", true},
      {"ABC", true},
      {"A ", true},
      {"..", true},
      {"\xC4X", true},
      // Punctuation that is no trouble in a file name or a link.
      {"A-B", true},
      {"A+!", true},
      {"(A)", true},
      {"A=,", true},
      {"", false},
      // Out of html/.
      {"a/b", false},
      {"../", false},
      {"a\\b", false},
      {"C:", false},
      // Control characters.
      {"a\tb", false},
      {"a\x1F", false},
      {"a\x7F", false},
      {std::string("a\0b", 3), false},
      // No file name on some host, or a link that would break.
      {"M\"<", false},
      {"<A", false},
      {"A>", false},
      {"A\"", false},
      {"A|B", false},
      {"A?", false},
      {"*A", false},
      {"A#", false},
      {"%41", false},
      {"A&B", false},
      {"A'", false},
  };
  for (const auto& [code, usable] : cases) {
    EXPECT_EQ(UsableClassCode(code), usable) << code;
  }
}

TEST(MakeClassPageTest, WizardClassPage) {
  PageRoot root;
  root.classes = {{"MA", "Magier"}, {"Hx", "Hexer"}};
  // The reference "t012" finds this entry, so the zeros in front of a label number do not count.
  root.labels.Set("12", 345);
  // One placeholder a line is replaced: the second "&TITLE." of the heading line must stay as it
  // is, and so must the second "&DATE." of the footer.
  root.templates.header = {"<HTML>", "<TITLE>&TITLE.</TITLE>",
                           "<H1>&TITLE. &TITLE.</H1>"};
  root.templates.footer = {"<P>&DATE. &DATE.</P>", "</HTML>"};
  // Against the mask "#S3.": position 1 opens every level, 2 does so too and makes the number
  // bold, 3 opens levels up to 3, and 4 nothing. "Doppelt" has "-" at 1 and 2 and stays plain, as
  // the first open position decides. The "+" of "Kein Strich" is no flag, so 3 lists it. "Zu
  // hoch", level 4 at position 3, and "Verborgen", at position 4, are left out and take no row
  // number.
  root.Write("temp/full_m.zvk", {
                                    " 1 M-... Feuerball@45",
                                    " 1 N.-.. Bannlied@a12",
                                    " 1 M...- Verborgen@13",
                                    " 2 M..-. Eis{\\index{Eis}}lanze@t012",
                                    " 2 M--.. Doppelt@(HdZ)7",
                                    " 2 M.+-. Kein Strich@8",
                                    " 4 M..-. Zu hoch@9",
                                    " 4 M.-.. Hoch@10",
                                    " 5 M-... Segen <K>@b5",
                                    " 8 M-... Achter@v3",
                                });
  PageList pages = {"XX"};
  WritePage(root, "M", "MA", "#S3.", "", pages);

  EXPECT_EQ(pages, (PageList{"XX", "MA"}));
  // The group of level 1 opens without a "</TABLE>", each later one begins with it, and one more
  // ends the last. The footnote on bold numbers is there because "Bannlied" and "Hoch" came in
  // through "S".
  EXPECT_TRUE(SameText(
      "MCLSMA.htm",
      CrLf({
          "<HTML>",
          "<TITLE>Magierzauber: Magier (MA)</TITLE>",
          "<H1>Magierzauber: Magier (MA) &TITLE.</H1>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD1\">",
          "<TR><TD><B>Grad 1</B></TD></TR>",
          "<TR><TD>" + Plain(1) + "Feuerball (M1)" + kCell + "45</TD></TR>",
          "<TR><TD>" + Bold(2) + "Bannlied (M1)" + kCell + kFont +
              "(ALM)</FONT> 12</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD2\">",
          "<TR><TD><B>Grad 2</B></TD></TR>",
          "<TR><TD>" + Plain(1) + "Eis (M2)" + kCell + kFont +
              "(Kelm5.7)</FONT> 345</TD></TR>",
          "<TR><TD>" + Plain(2) + "Doppelt (M2)" + kCell + kFont +
              "(HdZ)</FONT> 7</TD></TR>",
          "<TR><TD>" + Plain(3) + "Kein Strich (M2)" + kCell + "8</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD4\">",
          "<TR><TD><B>Grad 4</B></TD></TR>",
          "<TR><TD>" + Bold(1) + "Hoch (M4)" + kCell + "10</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD5\">",
          "<TR><TD><B>Grad 5</B></TD></TR>",
          "<TR><TD>" + Plain(1) + "Segen (P5)" + kCell + kFont +
              "(A\xDC"
              "B)</FONT> 5</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD8\">",
          "<TR><TD><B>Grad 8</B></TD></TR>",
          "<TR><TD>" + Plain(1) + "Achter (M8)" + kCell + kFont +
              "(VK)</FONT> 3</TD></TR>",
          "</TABLE>",
          "<HR WIDTH=20% ALIGN=LEFT><BR>",
          "&nbsp;&nbsp;&nbsp;<B>Fett</B> gedruckte Zauberziffern geben die "
          "Zuordnung zu seiner spezialisierten Schule an.",
          "<P>09.03.2024 &DATE.</P>",
          "</HTML>",
      }),
      root.Read("html/MCLSMA.htm")));
}

TEST(MakeClassPageTest, PriestClassPageWithQuestSpellsAndSphereTable) {
  PageRoot root;
  root.classes = {{"PR", "Priester"}};
  root.labels.Set("1", 77);
  // Five mask positions, three spheres: the last two have no name.
  root.definitions.spheres = {"Allgemein", "Heilung", "Sonne"};
  // Against "#B.2S": "B" stands for levels up to 3 on priest pages, so position 2 lists "Heilen"
  // (3) and not "Starke Heilung" (4). The "2" at position 4 lists "Zwei" and not "Drei". "Danach",
  // level 9, comes in through the "S" at position 5, which has no level limit.
  root.Write("temp/full_c.zvk", {
                                    " 1 P-.... Segen@215",
                                    " 2 P...-. Zwei@216",
                                    " 3 P.-... Heilen@220",
                                    " 3 P...-. Drei@217",
                                    " 4 P.-... Starke Heilung@230",
                                    " 8 P-.... Auftrag@250",
                                    " 9 P....- Danach@t001",
                                });
  PageList pages;
  WritePage(root, "P", "PR", "#B.2S", "", pages);

  EXPECT_EQ(pages, (PageList{"PR"}));
  // In the sphere table position 3 has no row because its mask character is ".", positions 4 and 5
  // have a row with an empty name, and a character other than "#" and "B" is printed as it stands,
  // even the "S".
  EXPECT_TRUE(SameText(
      "PCLSPR.htm",
      CrLf({
          "<TITLE>Priesterkr\xE4"
          "fte: Priester (PR)</TITLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD1\">",
          "<TR><TD><B>Grad 1</B></TD></TR>",
          "<TR><TD>Segen (P1)" + kCell + "215</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD2\">",
          "<TR><TD><B>Grad 2</B></TD></TR>",
          "<TR><TD>Zwei (P2)" + kCell + "216</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD3\">",
          "<TR><TD><B>Grad 3</B></TD></TR>",
          "<TR><TD>Heilen (P3)" + kCell + "220</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD8\">",
          "<TR><TD><B>Auftragszauber</B></TD></TR>",
          "<TR><TD>Auftrag" + kCell + "250</TD></TR>",
          // The quest form stays on for the rest of the page; an "S"
          // position gives no bold cell and no footnote on priest pages.
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD9\">",
          "<TR><TD><B>Grad 9</B></TD></TR>",
          "<TR><TD>Danach" + kCell + kFont + "(Kelm5.7)</FONT> 77</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>",
          "<TR><TD>Allgemein</TD><TD>Voller Zugriff</TD></TR>",
          "<TR><TD>Heilung</TD><TD>Begrenzter Zugriff (bis 3. Grad)</TD></TR>",
          "<TR><TD></TD><TD>Begrenzter Zugriff (bis 2. Grad)</TD></TR>",
          "<TR><TD></TD><TD>Begrenzter Zugriff (bis S. Grad)</TD></TR>",
          "</TABLE>",
          "Stand: 09.03.2024",
      }),
      root.Read("html/PCLSPR.htm")));
}

TEST(MakeClassPageTest, TitleAndSphereTable) {
  const std::vector<std::string> titled = {"<TITLE>&TITLE.</TITLE>"};
  const std::vector<std::string> untitled = {"<TITLE>Zauber</TITLE>"};
  const std::vector<std::string> sphere_table = {
      "<TABLE WIDTH=520>", "<TR><TD>&nbsp;</TD></TR>",
      "<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>",
      "<TR><TD>Sonne</TD><TD>Voller Zugriff</TD></TR>", "</TABLE>"};
  struct Case {
    std::string kind, code, title;
    std::vector<std::string> header;
    std::string header_shown;
    bool sphere_table;
  };
  const Case cases[] = {
      {"M", "MA", "", titled, "<TITLE>Magierzauber: Magier (MA)</TITLE>",
       false},
      {"M", "XY", "", titled, "<TITLE>Magierzauber: \"XY\"</TITLE>", false},
      // The later of two equal codes names the class.
      {"M", "Du", "", titled, "<TITLE>Magierzauber: Zweiter (Du)</TITLE>",
       false},
      // The class table is searched by exact code.
      {"M", "ma", "", titled, "<TITLE>Magierzauber: \"ma\"</TITLE>", false},
      {"M", "-001", "Abjuration", titled,
       "<TITLE>Magierzauber: Abjuration</TITLE>", false},
      {"P", "PR", "", titled,
       "<TITLE>Priesterkr\xE4"
       "fte: Priester (PR)</TITLE>",
       true},
      {"P", "QQ", "", titled,
       "<TITLE>Priesterkr\xE4"
       "fte: \"QQ\"</TITLE>",
       true},
      // A sphere page never gets the sphere table.
      {"P", "-001", "Sonne", titled,
       "<TITLE>Priesterkr\xE4"
       "fte: Sonne</TITLE>",
       false},
      // The title is HTML text; a '"' stays.
      {"M", "SR", "", titled,
       "<TITLE>Magierzauber: Sturmbild &lt;Runen&gt; &amp; \"Co\" (SR)</TITLE>",
       false},
      {"M", "-002", "</TITLE><script>x</script>&nbsp;", titled,
       "<TITLE>Magierzauber: &lt;/TITLE&gt;&lt;script&gt;x&lt;/script&gt;"
       "&nbsp;</TITLE>",
       false},
      // Without "&TITLE." the header stays and the sphere table is left out.
      {"P", "PR", "", untitled, "<TITLE>Zauber</TITLE>", false},
      {"M", "MA", "", untitled, "<TITLE>Zauber</TITLE>", false},
  };
  for (const Case& c : cases) {
    PageRoot root;
    root.classes = {{"MA", "Magier"},
                    {"PR", "Priester"},
                    {"Du", "Erster"},
                    {"Du", "Zweiter"},
                    {"SR", "Sturmbild <Runen> & \"Co\""}};
    root.definitions.spheres = {"Sonne"};
    root.templates.header = c.header;
    root.Write("temp/full_m.zvk", {});
    root.Write("temp/full_c.zvk", {});
    PageList pages;
    WritePage(root, c.kind, c.code, "#", c.title, pages);

    // A page without a listed spell: header, "</TABLE>", the sphere table
    // where it applies, the footer.
    std::vector<std::string> expected = {c.header_shown, "</TABLE>"};
    if (c.sphere_table) {
      expected.insert(expected.end(), sphere_table.begin(), sphere_table.end());
    }
    expected.push_back("Stand: 09.03.2024");
    const std::string location = "html/" + c.kind + "CLS" + c.code + ".htm";
    EXPECT_TRUE(SameText(location, CrLf(expected), root.Read(location)))
        << c.kind << " " << c.code;
  }
}

// The sphere names and the mask characters that the sphere table shows
// are HTML text.
TEST(MakeClassPageTest, SphereTableShowsHtmlText) {
  PageRoot root;
  root.definitions.spheres = {"Sonne & Mond", "<Nacht>", "&nbsp;Stern", "Tag"};
  root.Write("temp/full_c.zvk", {});
  PageList pages;
  WritePage(root, "P", "PR", "#<&>", "", pages);
  EXPECT_TRUE(SameText(
      "PCLSPR.htm",
      CrLf({"<TITLE>Priesterkr\xE4"
            "fte: \"PR\"</TITLE>",
            "</TABLE>", "<TABLE WIDTH=520>", "<TR><TD>&nbsp;</TD></TR>",
            "<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>",
            "<TR><TD>Sonne &amp; Mond</TD><TD>Voller Zugriff</TD></TR>",
            "<TR><TD>&lt;Nacht&gt;</TD><TD>Begrenzter Zugriff (bis &lt;. "
            "Grad)</TD></TR>",
            "<TR><TD>&nbsp;Stern</TD><TD>Begrenzter Zugriff (bis &amp;. "
            "Grad)</TD></TR>",
            "<TR><TD>Tag</TD><TD>Begrenzter Zugriff (bis &gt;. "
            "Grad)</TD></TR>",
            "</TABLE>", "Stand: 09.03.2024"}),
      root.Read("html/PCLSPR.htm")));
}

TEST(MakeClassPageTest, ShownNameAndSourceTag) {
  struct Case {
    std::string line, row;
  };
  const Case cases[] = {
      {" 1 M- Feuerball@45", "Feuerball (M1)" + kCell + "45"},
      {" 1 N- Bannlied@45", "Bannlied (M1)" + kCell + "45"},
      // "<K>": the mark and the character before it go, the kind is P.
      {" 1 M- Segen <K>@45", "Segen (P1)" + kCell + "45"},
      {" 1 M- Segen <K> der Alten@45", "Segen der Alten (P1)" + kCell + "45"},
      {" 1 M- X<K>Licht@45", "Licht (P1)" + kCell + "45"},
      {" 1 M- <K>Licht@45", "Licht (P1)" + kCell + "45"},
      // "{" hides the rest of the name, a "<K>" behind it included.
      {" 1 M- Eis{\\index{Eis}}lanze@45", "Eis (M1)" + kCell + "45"},
      {" 1 M- Eis{<K>}@45", "Eis (M1)" + kCell + "45"},
      {" 1 M- Eis <K>{x}@45", "Eis (P1)" + kCell + "45"},
      // The name is shown as HTML text: what is left of it once "{" and
      // "<K>" did their work.
      {" 1 M- Sturmbild <Runen>@45",
       "Sturmbild &lt;Runen&gt; (M1)" + kCell + "45"},
      {" 1 M- \"><img src=x onerror=alert(1)>@45",
       "\"&gt;&lt;img src=x onerror=alert(1)&gt; (M1)" + kCell + "45"},
      {" 1 M- Schutz & Trutz@45", "Schutz &amp; Trutz (M1)" + kCell + "45"},
      {" 1 M- Fels&nbsp;wand@45", "Fels&nbsp;wand (M1)" + kCell + "45"},
      {" 1 M- Eis<{<b>}@45", "Eis&lt; (M1)" + kCell + "45"},
      // The cut joins "&" and "amp;" to one reference.
      {" 1 M- Bann&x<K>amp;@45", "Bann&amp; (P1)" + kCell + "45"},
      {" 1 M- Bann&x<K><K>@45", "Bann&amp;&lt;K&gt; (P1)" + kCell + "45"},
      {" 1 M- Blitz@<b>12", "Blitz (M1)" + kCell + "&lt;b&gt;12"},
      // The reference is everything behind the first "@".
      {" 1 M- Blitz@a12@b", "Blitz (M1)" + kCell + kFont + "(ALM)</FONT> 12@b"},
      {" 1 M- Blitz@", "Blitz (M1)" + kCell},
      // The entry text starts behind the first blank from column 5 on.
      {" 1 M-  Zwei Blanks@45", " Zwei Blanks (M1)" + kCell + "45"},
      {" 1 M-Ohne@45", " 1 M-Ohne (M1)" + kCell + "45"},
  };
  for (const Case& c : cases) {
    PageRoot root;
    root.Write("temp/full_m.zvk", {c.line});
    PageList pages;
    WritePage(root, "M", "MA", "#", "", pages);
    const std::vector<std::string> lines =
        PageLines(root.Read("html/MCLSMA.htm"));
    ASSERT_GT(lines.size(), 5u) << c.line;
    EXPECT_EQ(lines[5], "<TR><TD>" + Plain(1) + c.row + "</TD></TR>") << c.line;
  }
}

TEST(MakeClassPageTest, GroupsStartWhereTheLevelChanges) {
  PageRoot root;
  root.Write("temp/full_m.zvk", {
                                    " 3 M- Erster@1",
                                    " 3 M. Nicht gelistet@2",
                                    " 3 M- Zweiter@3",
                                    " 7 M- Dritter@4",
                                    " 7 M- Vierter@5",
                                });
  PageList pages;
  WritePage(root, "M", "MA", "#", "", pages);
  // A first group above level 1 begins with "</TABLE>"; the row number
  // restarts with every group and skips unlisted lines.
  EXPECT_TRUE(SameText(
      "MCLSMA.htm",
      CrLf({
          "<TITLE>Magierzauber: \"MA\"</TITLE>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD3\">",
          "<TR><TD><B>Grad 3</B></TD></TR>",
          "<TR><TD>" + Plain(1) + "Erster (M3)" + kCell + "1</TD></TR>",
          "<TR><TD>" + Plain(2) + "Zweiter (M3)" + kCell + "3</TD></TR>",
          "</TABLE>",
          "<TABLE WIDTH=520>",
          "<TR><TD>&nbsp;</TD></TR>",
          "<A NAME=\"GRAD7\">",
          "<TR><TD><B>Grad 7</B></TD></TR>",
          "<TR><TD>" + Plain(1) + "Dritter (M7)" + kCell + "4</TD></TR>",
          "<TR><TD>" + Plain(2) + "Vierter (M7)" + kCell + "5</TD></TR>",
          "</TABLE>",
          "Stand: 09.03.2024",
      }),
      root.Read("html/MCLSMA.htm")));
}

// The oracle of the page pass test: one page written out step by step as
// the page writer's rules say, from the whole plain copy, for 8-bit data,
// the header "<TITLE>&TITLE.</TITLE>", the footer "Stand: &DATE." and
// references that are plain page numbers or label references.
struct OracleInputs {
  std::vector<std::string> plain_copy;
  ClassTable classes;
  // Keyed by number, so that "t012" and "t12" would be one label; a label not in the map stands
  // for page 0.
  std::map<int, int> label_pages;
  std::vector<std::string> spheres;
};

// Walks the whole plain copy for this one page and tries the mask positions in turn. That costs
// lines times positions, which the pass avoids, but it uses none of the pass code, so a mistake
// there does not repeat itself here.
std::string OracleClassPage(const OracleInputs& in, const std::string& kind,
                            const std::string& code, const std::string& mask,
                            const std::string& title) {
  const bool priest = kind == "P";
  // The highest level a "B" opens. Levels are compared as digit characters, which works because
  // "1" to "9" have ascending codes.
  const unsigned char limit = priest ? '3' : '4';
  std::string page;
  auto line_out = [&page](const std::string& line) { page += line + "\r\n"; };

  // The header; a class code gives a class page.
  std::string title_text;
  if (code[0] == '-') {
    title_text = title;
  } else {
    title_text = "\"" + code + "\"";
    for (const ClassEntry& entry : in.classes) {
      if (entry.code == code) title_text = entry.name + " (" + code + ")";
    }
  }
  const std::string prefix = priest ? "Priesterkr\xE4"
                                      "fte: "
                                    : "Magierzauber: ";
  line_out("<TITLE>" + prefix + title_text + "</TITLE>");
  const bool class_page = code[0] != '-';

  bool in_group = false;
  char group_level = 0;
  // Set by the level 8 heading and not reset: on a priest page the rows behind it leave out kind
  // and level too.
  bool quest = false;
  int row_number = 0;
  bool bold_seen = false;
  for (const std::string& line : in.plain_copy) {
    const unsigned char level = static_cast<unsigned char>(line[1]);
    bool admitted = false;
    bool special = false;
    // Stops at the first position that admits the line, and that one alone settles whether the
    // number is bold. With "-" at 1 and 2 the mask "#S" gives a plain number, "S#" a bold one.
    for (size_t p = 0; p < mask.size() && !admitted; ++p) {
      // Blank, level, blank and letter take indexes 0 to 3, so the first flag is at 4.
      const size_t column = 4 + p;
      if (column >= line.size() || line[column] != '-') continue;
      const unsigned char c = static_cast<unsigned char>(mask[p]);
      admitted = c == '#' || c == 'S' || (c == 'B' && level <= limit) ||
                 (c >= '1' && c <= '9' && level <= c);
      special = admitted && c == 'S';
    }
    if (!admitted) continue;
    // The flags hold no blank, so the first one from index 4 on ends them. Without one, find gives
    // `npos`, the sum wraps to 0 and the entry is the whole line.
    const std::string entry = line.substr(line.find(' ', 4) + 1);
    const size_t at = entry.find('@');
    std::string name = entry.substr(0, at);
    const std::string reference = entry.substr(at + 1);
    // Comes before the search for "<K>" further down, so a mark behind "{" is gone by then and
    // leaves the kind as it is.
    name = name.substr(0, name.find('{'));
    std::string tag = reference;
    if (reference[0] == 't') {
      const auto page_of = in.label_pages.find(std::stoi(reference.substr(1)));
      tag =
          kFont + "(Kelm5.7)</FONT> " +
          std::to_string(page_of == in.label_pages.end() ? 0 : page_of->second);
    }
    if (!in_group || static_cast<char>(level) != group_level) {
      in_group = true;
      group_level = static_cast<char>(level);
      // Looks at the level and not at whether a group is open: a page whose first group is level 3
      // begins with "</TABLE>" as well.
      if (level > '1') line_out("</TABLE>");
      line_out("<TABLE WIDTH=520>");
      line_out("<TR><TD>&nbsp;</TD></TR>");
      line_out(std::string("<A NAME=\"GRAD") + group_level + "\">");
      if (priest && level == '8') {
        line_out("<TR><TD><B>Auftragszauber</B></TD></TR>");
        quest = true;
      } else {
        line_out(std::string("<TR><TD><B>Grad ") + group_level +
                 "</B></TD></TR>");
      }
      row_number = 0;
    }
    std::string shown = name;
    std::string kind_letter = kind;
    const size_t k = name.find("<K>");
    if (k != std::string::npos) {
      // With the mark at the front there is no character to drop, and `k - 1` would wrap to `npos`
      // and keep the whole name.
      shown = name.substr(0, k == 0 ? 0 : k - 1) + name.substr(k + 3);
      kind_letter = "P";
    }
    if (!priest) {
      ++row_number;
      bold_seen |= special;
      // Three digits are shown, so row 57 gives "057" and row 1000 would give "000".
      const int last_three = row_number % 1000;
      const std::string digits = {static_cast<char>('0' + last_three / 100),
                                  static_cast<char>('0' + last_three / 10 % 10),
                                  static_cast<char>('0' + last_three % 10)};
      std::string cell = special ? "<FONT SIZE=-2><U><B>" : "<FONT SIZE=-2>";
      cell.append(digits).append(special ? "</B></U></FONT>&nbsp;"
                                         : "</FONT>&nbsp;");
      shown.insert(0, cell);
    }
    std::string row = "<TR><TD>";
    row.append(shown);
    if (!quest) {
      row.append(" (").append(kind_letter);
      row.append(1, static_cast<char>(level)).append(")");
    }
    row.append(kCell).append(tag).append("</TD></TR>");
    line_out(row);
  }
  line_out("</TABLE>");
  if (bold_seen) {
    line_out("<HR WIDTH=20% ALIGN=LEFT><BR>");
    line_out(
        "&nbsp;&nbsp;&nbsp;<B>Fett</B> gedruckte Zauberziffern geben die "
        "Zuordnung zu seiner spezialisierten Schule an.");
  }
  if (priest && class_page) {
    line_out("<TABLE WIDTH=520>");
    line_out("<TR><TD>&nbsp;</TD></TR>");
    line_out("<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>");
    for (size_t p = 0; p < mask.size(); ++p) {
      const char c = mask[p];
      if (c == '.') continue;
      const std::string sphere = p < in.spheres.size() ? in.spheres[p] : "";
      std::string access = "Voller Zugriff";
      if (c == 'B') access = "Begrenzter Zugriff (bis 3. Grad)";
      // Digits, "S" and characters without access, such as "x", all come here and are printed as
      // they stand.
      if (c != '#' && c != 'B') {
        access = std::string("Begrenzter Zugriff (bis ").append(1, c);
        access.append(". Grad)");
      }
      std::string line = "<TR><TD>";
      line.append(sphere).append("</TD><TD>").append(access);
      line_out(line.append("</TD></TR>"));
    }
    line_out("</TABLE>");
  }
  line_out("Stand: 09.03.2024");
  return page;
}

// Many pages of a kind written in shared passes are the pages of the
// oracle, under the usual limits and under limits so tight that pages end
// passes, files are closed and opened again and rows are written out early
// or dropped and written by a later pass: more pages than a pass holds and
// than files may be open, masks longer than 64 positions and longer than
// the flags, bold cells, quest spells, and codes that name the same file
// twice, also under another letter case and across the end of a pass (the
// later page is the one that remains, under its spelling).
TEST(ClassPagePassTest, PagesOfSharedPassesAreTheOraclePages) {
  uint32_t seed = 7;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    // Unsigned arithmetic wraps by definition. The upper half is used because the low bits of such
    // a generator repeat after short periods; `below` must not be 0.
    return (seed >> 16) % below;
  };
  constexpr size_t kFlags = 70;
  OracleInputs oracle;
  oracle.classes = {{"Ab", "Erste"}, {"XY", "Zweite"}};
  oracle.label_pages = {{1, 345}};
  oracle.spheres = {"Sonne", "Mond"};
  for (int i = 0; i < 80; ++i) {
    std::string flags(kFlags, '.');
    // Draws may hit the same place, so a line has one to three flags before the next step.
    for (int dash = 0; dash < 3; ++dash) flags[next(kFlags)] = '-';
    // The first line of each level has a flag behind position 64, so the far end of long masks is
    // put to use.
    if (i % 9 == 0) flags[66] = '-';
    // 80 lines in steps of nine give the levels "1" to "9" in ascending order, 79 / 9 being 8, so
    // the lines of a level stand together.
    const char level = static_cast<char>('1' + i / 9);
    std::string name = "Zauber" + std::to_string(i);
    if (i % 11 == 0) name += " <K>";
    if (i % 13 == 0) name += "{\\index{x}}";
    // Labels 0, 1 and 2 occur and just 1 has a page, so the others show 0.
    const std::string reference =
        i % 4 == 0 ? "t" + std::to_string(i % 3) : std::to_string(200 + i);
    std::string line = " ";
    line += level;
    line += " M";
    line += flags;
    line += ' ';
    line += name;
    line += '@';
    line += reference;
    oracle.plain_copy.push_back(line);
  }
  std::vector<std::pair<std::string, std::string>> specs;  // code, mask
  constexpr size_t kTightPass = 40;
  for (size_t i = 0; i < 2 * PassLimits().open_pages + 5; ++i) {
    std::string code = "K" + std::to_string(i);
    if (i % 17 == 3) code = "-" + std::to_string(100 + i);
    // With `kTightPass` pages a pass, "ab" (21) ends the pass that holds "Ab" (10), "Xy" (39) the
    // one with "xY" (30), and "XY" (40) the pass of "Xy" alone. The last "Ab" (45) meets no such
    // code in its pass, so it has to replace a file committed earlier.
    if (i == 10 || i == 45) code = "Ab";
    if (i == 21) code = "ab";
    if (i == 30) code = "xY";
    if (i == kTightPass - 1) code = "Xy";
    if (i == kTightPass) code = "XY";
    std::string mask;
    const size_t length = 1 + next(kFlags + 6);
    for (size_t p = 0; p < length; ++p) mask += "#SB1357..x"[next(10)];
    specs.emplace_back(code, mask);
  }

  // The middle row leaves three open files for up to 40 pages. In the last each page ends the pass
  // of the page before it, so no pass is shared.
  const PassLimits limits[] = {
      PassLimits{},
      PassLimits{kTightPass, 3, 2048, 300},
      PassLimits{1, 1, 0, 0},
  };
  for (const PassLimits& limit : limits)
    for (const std::string kind : {"M", "P"}) {
      SCOPED_TRACE("kind " + kind + ", " +
                   std::to_string(limit.pages_per_pass) + " pages a pass, " +
                   std::to_string(limit.open_pages) + " open");
      PageRoot root;
      root.classes = oracle.classes;
      root.labels.Set("1", 345);
      root.definitions.spheres = oracle.spheres;
      root.Write(kind == "P" ? "temp/full_c.zvk" : "temp/full_m.zvk",
                 oracle.plain_copy);
      PageList pages;
      {
        ClassPagePass pass(root.Context(), kind, pages, limit);
        for (const auto& [code, mask] : specs) {
          pass.MakeClassPage(code, mask, "Titel");
        }
        pass.Finish();
      }

      // Pages whose names are equal but for letter case are one file: the
      // later page replaces the earlier, under its own spelling.
      std::map<std::string, std::string> expected;
      PageList expected_pages;
      for (const auto& [code, mask] : specs) {
        const std::string file =
            std::string(kind).append("CLS").append(code).append(".htm");
        // Drops the earlier page before the new one is entered. The sizes are compared first, as
        // std::equal reads as many bytes of the second name as the first one has.
        std::erase_if(expected, [&file](const auto& page) {
          return page.first.size() == file.size() &&
                 std::equal(file.begin(), file.end(), page.first.begin(),
                            [](char a, char b) {
                              return AsciiLower(a) == AsciiLower(b);
                            });
        });
        expected[file] = OracleClassPage(oracle, kind, code, mask, "Titel");
        expected_pages.push_back(code);
      }
      EXPECT_EQ(pages, expected_pages);
      const std::map<std::string, std::string> written =
          testing::ReadTree(root.dir / "html");
      for (const auto& [file, bytes] : expected) {
        auto found = written.find(file);
        if (found == written.end()) {
          ADD_FAILURE() << "not written: " << file;
        } else {
          EXPECT_TRUE(SameText(file, bytes, found->second));
        }
      }
      // The other direction: catches temporary files and earlier spellings that were left behind.
      for (const auto& [file, bytes] : written) {
        EXPECT_TRUE(expected.count(file))
            << "written but not expected: " << file;
      }
      // Names the last spelling of both repeated codes outright, without relying on the map built
      // above.
      EXPECT_TRUE(root.Exists("html/" + kind + "CLSAb.htm"));
      EXPECT_TRUE(root.Exists("html/" + kind + "CLSXY.htm"));
    }
}

// Without Finish() the pages of the pass are dropped: no page and no
// temporary file, and a page that was there stays as it was.
TEST(ClassPagePassTest, WithoutFinishNoPageIsWritten) {
  PageRoot root;
  root.Write("temp/full_m.zvk", {" 1 M- Feuerball@45"});
  root.Write("html/MCLSMA.htm", {"alt"});
  PageList pages;
  {
    ClassPagePass pass(root.Context(), "M", pages);
    pass.MakeClassPage("MA", "#", "");
    pass.MakeClassPage("MB", "#", "");
  }
  EXPECT_EQ(
      testing::ReadTree(root.dir / "html"),
      (std::map<std::string, std::string>{{"MCLSMA.htm", CrLf({"alt"})}}));
}

// UTF-8 data: flags and mask positions count characters, "<K>" takes the
// whole character in front of it, and a mask character of two bytes is no
// access character but keeps its place and shows whole in the sphere table.
TEST(MakeClassPageTest, Utf8Characters) {
  // Pairs seven two-byte letters with seven ASCII ones. The character set of this table, once it
  // is in `root.cases`, is what has the pass count characters instead of bytes.
  const CaseTable utf8 = CaseTableFromLines(
      "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C", "aousAOU");
  struct Case {
    std::string line, row;  // row empty: not listed
  };
  // The mask opens position 2 alone. In the "Weit" line "-" is the third byte of the flags but the
  // second character, so it is listed; in the "Nah" line it is the first and meets the two-byte
  // mask character, which opens nothing.
  const Case cases[] = {
      {" 1 M.- K\xC3\xA4lte@45", "K\xC3\xA4lte (M1)" + kCell + "45"},
      {" 1 M.- Segen\xC3\xA4<K>@45", "Segen (P1)" + kCell + "45"},
      {" 1 M.- Segen\xF0\x9D\x94\x84<K> der Alten@45",
       "Segen der Alten (P1)" + kCell + "45"},
      // The first flag is two bytes, so the "-" stands at position 2.
      {" 1 M\xC3\xA4- Weit@45", "Weit (M1)" + kCell + "45"},
      {" 1 M-\xC3\xA4 Nah@45", ""},
      // Column 1 of two bytes.
      {"\xC3\xA4"
       "1 M.- Vorn@45",
       "Vorn (M1)" + kCell + "45"},
      // A stray byte is one character as well.
      {" 1 M\xE4- Stray\xE4@45", "Stray\xE4 (M1)" + kCell + "45"},
  };
  for (const Case& c : cases) {
    PageRoot root;
    root.cases = utf8;
    root.Write("temp/full_m.zvk", {c.line});
    PageList pages;
    // The first mask character is two bytes: "#" is position 2.
    WritePage(root, "M", "MA", "\xC3\xA4#", "", pages);
    const std::vector<std::string> lines =
        PageLines(root.Read("html/MCLSMA.htm"));
    // Three lines are the title, "</TABLE>" and the footer; the loop goes on before the row check,
    // for which such a page is too short.
    if (c.row.empty()) {
      EXPECT_EQ(lines.size(), 3u) << c.line;
      continue;
    }
    ASSERT_GT(lines.size(), 5u) << c.line;
    EXPECT_EQ(lines[5], "<TR><TD>" + Plain(1) + c.row + "</TD></TR>") << c.line;
  }

  PageRoot root;
  root.cases = utf8;
  root.classes = {{"PR", "Priester"}};
  root.definitions.spheres = {"W\xC3\xA4rme", "Heilung", "Sonne"};
  root.Write("temp/full_c.zvk", {" 1 P.-. Segen@215"});
  PageList pages;
  WritePage(root, "P", "PR", "\xC3\xA4#.", "", pages);
  const std::vector<std::string> lines =
      PageLines(root.Read("html/PCLSPR.htm"));
  // The five lines in front of the footer. The table also has an opening line, which the range
  // leaves out.
  const std::vector<std::string> sphere_table(lines.end() - 6, lines.end() - 1);
  EXPECT_EQ(sphere_table,
            (std::vector<std::string>{
                "<TR><TD>&nbsp;</TD></TR>",
                "<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>",
                "<TR><TD>W\xC3\xA4rme</TD><TD>Begrenzter Zugriff (bis "
                "\xC3\xA4. Grad)</TD></TR>",
                "<TR><TD>Heilung</TD><TD>Voller Zugriff</TD></TR>",
                "</TABLE>",
            }));
  EXPECT_EQ(lines[5], "<TR><TD>Segen (P1)" + kCell + "215</TD></TR>");
}

}  // namespace
}  // namespace folianto
