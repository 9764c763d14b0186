#include "text/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace folianto {
namespace {

TEST(HtmlTextTest, TagCharactersAndBareAmpersandsBecomeReferences) {
  struct Case {
    std::string text, html;
  };
  const Case cases[] = {
      {"", ""},
      {"Feuerball", "Feuerball"},
      {"Sturmbild <Runen>", "Sturmbild &lt;Runen&gt;"},
      {"\"><img src=x onerror=alert(1)>",
       "\"&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"</option></select><script>x</script>",
       "&lt;/option&gt;&lt;/select&gt;&lt;script&gt;x&lt;/script&gt;"},
      {"Schutz & Trutz", "Schutz &amp; Trutz"},
      // '"' and "'" stay: the text never goes into an attribute.
      {"Otilukes \"Eiswand\" 'x'", "Otilukes \"Eiswand\" 'x'"},
      // References stay as they are: named, decimal, hexadecimal.
      {"&nbsp;", "&nbsp;"},
      {"a&nbsp;b&amp;c", "a&nbsp;b&amp;c"},
      {"&a;", "&a;"},
      {"&a1;", "&a1;"},
      {"&frac12;", "&frac12;"},
      {"&#228;", "&#228;"},
      {"&#xE4;", "&#xE4;"},
      {"&#XfF;", "&#XfF;"},
      // What looks like a reference but is none.
      {"&", "&amp;"},
      {"&;", "&amp;;"},
      {"&#;", "&amp;#;"},
      {"&#x;", "&amp;#x;"},
      {"&#X;", "&amp;#X;"},
      {"&1a;", "&amp;1a;"},
      {"&nbsp", "&amp;nbsp"},
      {"&nb sp;", "&amp;nb sp;"},
      {"&#12a;", "&amp;#12a;"},
      {"&#xG1;", "&amp;#xG1;"},
      {"&#x12", "&amp;#x12"},
      {"&\xE4;", "&amp;\xE4;"},  // a letter of the data's set is no ASCII one
      // One reference behind the other, and a bare "&" right before one.
      {"&&nbsp;", "&amp;&nbsp;"},
      {"&lt;&gt;", "&lt;&gt;"},
      {"<&>", "&lt;&amp;&gt;"},
      // Bytes of 8-bit sets and of UTF-8 pass unchanged.
      {"Schw\xE4"
       "che \xC3\xA4<",
       "Schw\xE4"
       "che \xC3\xA4&lt;"},
      {std::string("a\0<", 3), std::string("a\0&lt;", 6)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
    std::string out = "vorher ";
    AppendHtmlText(c.text, out);
    EXPECT_EQ(out, "vorher " + c.html) << c.text;
  }
}

TEST(HtmlTextTest, ReferenceLengthAtTheStartOnly) {
  struct Case {
    std::string text;
    size_t length;
  };
  const Case cases[] = {
      {"&nbsp;Rest", 6}, {"&#228;;", 6}, {"&#x1F;x", 6}, {"&a;", 3},
      {"x&nbsp;", 0},    {"&", 0},       {"&;", 0},      {"&#", 0},
      {"&#;", 0},        {"&#x;", 0},    {"&amp", 0},    {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterReferenceLength(c.text), c.length) << c.text;
  }
}

}  // namespace
}  // namespace folianto
