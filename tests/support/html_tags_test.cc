#include "tests/support/html_tags.h"

#include <gtest/gtest.h>

namespace folianto::testing {
namespace {

// The scanner that the page tests trust: it must find every tag a browser
// would open, a ">" inside a quoted value included, and every character
// that would not show as written.
TEST(ScanHtmlTest, TagsAndFaultsOfTheText) {
  struct Case {
    std::string html;
    std::vector<std::string> tags;
    size_t faults;
  };
  const Case cases[] = {
      {"Text &lt;b&gt; &amp; &nbsp; &#228; &#xE4;", {}, 0},
      {"<TR><TD>x</TD></TR>", {"<TR>", "<TD>", "</TD>", "</TR>"}, 0},
      {"<option value=\"a>b\">x", {"<option value=\"a>b\">"}, 0},
      {"<A HREF='#I1'>A</A>", {"<A HREF='#I1'>", "</A>"}, 0},
      {"\"><img src=x onerror=alert(1)>", {"<img src=x onerror=alert(1)>"}, 0},
      {"a <b c=\"d\"e>", {"<b c=\"d\"e>"}, 0},
      {"<!-- x -->", {"<!-- x -->"}, 0},
      // Faults of the text.
      {"a < b", {}, 1},
      {"1<2", {}, 1},
      {"Schutz & Trutz", {}, 1},
      {"&;&#;&#x;&nbsp", {}, 4},
      {"<TD", {}, 1},
  };
  for (const Case& c : cases) {
    const HtmlScan scan = ScanHtml(c.html);
    EXPECT_EQ(scan.tags, c.tags) << c.html;
    EXPECT_EQ(scan.faults.size(), c.faults) << c.html;
  }
}

}  // namespace
}  // namespace folianto::testing
