// A run over a compendium whose names hold HTML: spell, school, sphere and
// class names and source references such as `Sturmbild <Runen>`,
// `"><img src=x onerror=alert(1)>` and `</option></select><script>`, a
// LaTeX "\&" and a character reference. Every page it writes holds only
// the tags of its templates and of the program, and shows the names as
// they are written; class codes that would form no file name or link on
// some host give no page.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/html_tags.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// The tags that the program writes itself, and those of the templates.
std::set<std::string> AllowedTags(const std::string& root,
                                  const std::set<std::string>& pages) {
  std::set<std::string> allowed = {
      "<TABLE WIDTH=520>",
      "</TABLE>",
      "<TR>",
      "</TR>",
      "<TD>",
      "</TD>",
      "<TD WIDTH=\"20%\" ALIGN=RIGHT>",
      "<B>",
      "</B>",
      "<U>",
      "</U>",
      "<FONT SIZE=-2>",
      "<FONT SIZE=\"-1\">",
      "</FONT>",
      "<HR WIDTH=20% ALIGN=LEFT>",
      "<BR>",
      "<H3>",
      "</H3>",
      "</A>",
  };
  for (char level = '1'; level <= '9'; ++level) {
    allowed.insert(std::string("<A NAME=\"GRAD") + level + "\">");
  }
  for (int n = 1; n <= 20; ++n) {
    allowed.insert("<A NAME=\"I" + std::to_string(n) + "\">");
    allowed.insert("<A HREF=\"#I" + std::to_string(n) + "\">");
  }
  // An option links to a page of the run.
  for (const std::string& page : pages) {
    allowed.insert("<option value=\"" + page + "\">");
  }
  for (const char* name : {"header.zvk", "footer.zvk", "Mindex2.zvk",
                           "Pindex2.zvk", "Aindex2.zvk"}) {
    const testing::HtmlScan scan =
        testing::ScanHtml(testing::ReadFile(root + "/input/" + name));
    allowed.insert(scan.tags.begin(), scan.tags.end());
  }
  return allowed;
}

TEST(HostileNamesTest, NoNameBreaksAPage) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "root";
  testing::CopyCompendium(
      testing::SourceDir() + "/tests/fixtures/hostile_names", root);
  const testing::RunResult result = testing::RunFolianto(root);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");

  // The codes M"<, A&B and P'x are reported and give neither page nor
  // option.
  for (const char* report :
       {"     ?Fehler in bea02.rx (Z.    4): unbrauchbarer Klassencode: "
        "call t!!\"*M\"<,a,b,c,d,e,##(Magier)\n",
        "     ?Fehler in bea02.rx (Z.    5): unbrauchbarer Klassencode: "
        "call t!!\"*A&B,a,b,c,d,e,##(Magier)\n",
        "     ?Fehler in bea03.rx (Z.    4): unbrauchbarer Klassencode: "
        "call t!!\"*P'x,a,b,c,d,e,##[Priester]\n"}) {
    EXPECT_NE(result.out.find(report), std::string::npos) << report << "\n"
                                                          << result.out;
  }
  const std::set<std::string> pages = testing::RelativeFiles(root + "/html");
  EXPECT_EQ(pages, (std::set<std::string>{
                       "Aindex2.htm", "MCLS-001.htm", "MCLS-002.htm",
                       "MCLSBA.htm", "MCLSMA.htm", "Mindex2.htm", "Mindex3.htm",
                       "PCLS-001.htm", "PCLS-002.htm", "PCLSDR.htm",
                       "PCLSPR.htm", "Pindex2.htm", "Pindex3.htm"}));

  // No element or attribute from the data, and no "<" or bare "&" in the
  // text of any page.
  const std::set<std::string> allowed = AllowedTags(root, pages);
  const std::string html = root + "/html/";
  std::map<std::string, std::string> bytes;
  for (const std::string& page : pages) {
    bytes[page] = testing::ReadFile(html + page);
    const testing::HtmlScan scan = testing::ScanHtml(bytes[page]);
    EXPECT_EQ(scan.faults, std::vector<std::string>()) << page;
    for (const std::string& tag : scan.tags) {
      EXPECT_EQ(allowed.count(tag), 1u) << page << ": " << tag;
    }
  }

  // The names are shown as written; "\&" as "&", a reference of the data
  // stays one, a '"' stays.
  const struct {
    const char* page;
    const char* text;
  } shown[] = {
      {"MCLSMA.htm", "<TITLE>Magierzauber: Sturmbild &lt;Runen&gt; (MA)"},
      {"MCLSMA.htm", "&nbsp;\"&gt;&lt;img src=x onerror=alert(1)&gt; (M1)"},
      {"MCLSMA.htm", "&nbsp;Schutz &amp; Trutz (M1)"},
      {"MCLSMA.htm", "(&lt;b&gt;Buch&lt;/b&gt;)</FONT> 14"},
      {"MCLSMA.htm", "&nbsp;Sturmbild &lt;Runen&gt; (M1)"},
      {"MCLSMA.htm", "(ALM)</FONT> &lt;i&gt;5"},
      {"MCLSMA.htm", "&nbsp;Fels&nbsp;wand (P2)"},
      {"MCLSBA.htm",
       "<TITLE>Magierzauber: \"&gt;&lt;img src=x onerror=alert(1)&gt; (BA)"},
      {"MCLS-002.htm",
       "<TITLE>Magierzauber: \"&gt;&lt;img src=x onerror=alert(1)&gt;<"},
      {"Mindex2.htm",
       "<option value=\"MCLSBA.htm\">\"&gt;&lt;img src=x "
       "onerror=alert(1)&gt; (BA)\r\n"},
      {"Mindex3.htm",
       "<option value=\"MCLS-001.htm\">Sturmbild &lt;Runen&gt;\r\n"},
      {"Pindex2.htm",
       "<option value=\"PCLSPR.htm\">&lt;/option&gt;&lt;/select&gt;"
       "&lt;script&gt;alert(1)&lt;/script&gt; (PR)\r\n"},
      {"Pindex2.htm",
       "<option value=\"PCLSDR.htm\">Schutz &amp; Trutz&nbsp;im Wald (DR)\r\n"},
      {"Pindex3.htm",
       "<option value=\"PCLS-002.htm\">Schutz &amp; Trutz&nbsp;im Wald\r\n"},
      {"PCLSPR.htm",
       "<TR><TD>&lt;/option&gt;&lt;/select&gt;&lt;script&gt;alert(2)&lt;/"
       "script&gt; (P1)"},
      {"PCLSPR.htm", "<TR><TD>Zorn &amp; Gnade (P2)</TD>"},
      {"PCLSPR.htm", "ALIGN=RIGHT>230 &amp; 231</TD>"},
      {"PCLSPR.htm",
       "<TR><TD>Schutz &amp; Trutz&nbsp;im Wald</TD><TD>Begrenzter Zugriff "
       "(bis &lt;. Grad)</TD></TR>"},
      {"PCLSDR.htm",
       "<TR><TD>&lt;/option&gt;&lt;/select&gt;&lt;script&gt;alert(1)&lt;/"
       "script&gt;</TD><TD>Begrenzter Zugriff (bis &amp;. Grad)</TD></TR>"},
      {"Aindex2.htm", "<A HREF=\"#I1\">\"</A> | <A HREF=\"#I2\">&lt;</A> | "},
      {"Aindex2.htm", "<H3><A NAME=\"I2\">&lt;</A></H3>"},
      {"Aindex2.htm", "<TR><TD>Schutz &amp; Trutz (M1)</TD>"},
  };
  for (const auto& [page, text] : shown) {
    EXPECT_NE(bytes[page].find(text), std::string::npos)
        << page << " lacks " << text;
  }
}

}  // namespace
}  // namespace folianto
