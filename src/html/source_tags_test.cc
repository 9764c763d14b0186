#include "html/source_tags.h"

#include <gtest/gtest.h>

namespace folianto {
namespace {

const std::string kFont = "<FONT SIZE=\"-1\">";

// The tag of `reference`, formed into a string that held another tag.
std::string Tag(std::string_view reference, const LabelPages& labels,
                std::string_view doc_version, const CaseTable& cases) {
  std::string tag = "an earlier tag";
  MarkToHtml(reference, labels, doc_version, cases, tag);
  return tag;
}

CaseTable IsoCases() {
  return CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU");
}

TEST(MarkToHtmlTest, EveryMarkerForm) {
  LabelPages labels;
  labels.Set("12", 345);
  labels.Set("7", -3);
  // Labels that a floating-point number would not tell apart.
  labels.Set("1000000000000000001", 77);
  const std::string long_label(60, '9');
  labels.Set(long_label, 88);
  struct Case {
    std::string reference, tag;
  };
  const Case cases[] = {
      // Plain page numbers and everything outside the vocabulary.
      {"123", "123"},
      {"", ""},
      {" 12", " 12"},
      {"A45", "A45"},
      {"T012", "T012"},
      {"x9", "x9"},
      // The abbreviations; the blank separates the tag from the page.
      {"a45", kFont + "(ALM)</FONT> 45"},
      {"b7", kFont + "(A\xDC"
                     "B)</FONT> 7"},
      {"m12", kFont + "(A\xDC"
                      "M)</FONT> 12"},
      {"r3", kFont + "(RA1)</FONT> 3"},
      {"v88", kFont + "(VK)</FONT> 88"},
      {"a", kFont + "(ALM)</FONT> "},
      // Only the first character decides.
      {"ab5", kFont + "(ALM)</FONT> b5"},
      {"vt12", kFont + "(VK)</FONT> t12"},
      // Label references: the page from the table, one leading blank, the
      // rest of the reference not shown.
      {"t012", kFont + "(Kelm5.7)</FONT> 345"},
      {"t12", kFont + "(Kelm5.7)</FONT> 345"},
      {"t 12 und mehr", kFont + "(Kelm5.7)</FONT> 345"},
      {"t11.6", kFont + "(Kelm5.7)</FONT> 345"},
      {"t007", kFont + "(Kelm5.7)</FONT>-3"},
      {"t1000000000000000001", kFont + "(Kelm5.7)</FONT> 77"},
      {"t0001000000000000000001 S.", kFont + "(Kelm5.7)</FONT> 77"},
      {"t1000000000000000000.6", kFont + "(Kelm5.7)</FONT> 77"},
      {"t" + long_label, kFont + "(Kelm5.7)</FONT> 88"},
      {"t" + long_label + ".2", kFont + "(Kelm5.7)</FONT> 88"},
      // Labels the table does not hold, or no number at all: page 0.
      {"t1000000000000000000", kFont + "(Kelm5.7)</FONT> 0"},
      {"t1000000000000000002", kFont + "(Kelm5.7)</FONT> 0"},
      {"t1000000000000000001.5", kFont + "(Kelm5.7)</FONT> 0"},
      {"t" + long_label + "8", kFont + "(Kelm5.7)</FONT> 0"},
      {"t" + long_label.substr(1) + "8", kFont + "(Kelm5.7)</FONT> 0"},
      {"t013", kFont + "(Kelm5.7)</FONT> 0"},
      {"t", kFont + "(Kelm5.7)</FONT> 0"},
      {"tx12", kFont + "(Kelm5.7)</FONT> 0"},
      {"t-12", kFont + "(Kelm5.7)</FONT> 0"},
      // Bracketed sources.
      {"(HdZ)45", kFont + "(HdZ)</FONT> 45"},
      {"(HdZ)", kFont + "(HdZ)</FONT> "},
      {"(A)B)C", kFont + "(A)</FONT> B)C"},
      {"(HdZ 45", kFont + "</FONT> (HdZ 45"},
      // What the tag shows of the reference is HTML text; a reference that
      // the data hold stays.
      {"12 <b>", "12 &lt;b&gt;"},
      {"\"><img src=x>", "\"&gt;&lt;img src=x&gt;"},
      {"a<i>5&", kFont + "(ALM)</FONT> &lt;i&gt;5&amp;"},
      {"v4&nbsp;5", kFont + "(VK)</FONT> 4&nbsp;5"},
      {"(H&Z)4 & 5", kFont + "(H&amp;Z)</FONT> 4 &amp; 5"},
      {"(<S>)", kFont + "(&lt;S&gt;)</FONT> "},
      {"(<S> 4", kFont + "</FONT> (&lt;S&gt; 4"},
      {"t012<script>", kFont + "(Kelm5.7)</FONT> 345"},
  };
  const CaseTable iso = IsoCases();
  for (const Case& c : cases) {
    EXPECT_EQ(Tag(c.reference, labels, "5.7", iso), c.tag)
        << "reference: " << c.reference;
  }
}

TEST(MarkToHtmlTest, VersionAndUmlautComeFromTheCaller) {
  LabelPages labels;
  labels.Set("1", 9);
  // Code page 437 data keep the program's own byte for the umlaut.
  const CaseTable cp437 =
      CaseTableFromLines("\x84\x94\x81\xE1\x8E\x99\x9A", "aousAOU");
  EXPECT_EQ(Tag("b7", labels, "5.7", cp437), kFont +
                                                 "(A\x9A"
                                                 "B)</FONT> 7");
  EXPECT_EQ(Tag("t1", labels, "6.0", cp437), kFont + "(Kelm6.0)</FONT> 9");
}

TEST(LevelCellTest, DigitsAndBold) {
  struct Case {
    int64_t number;
    bool bold;
    std::string cell;
  };
  const Case cases[] = {
      {7, false, "<FONT SIZE=-2>007</FONT>&nbsp;"},
      {7, true, "<FONT SIZE=-2><U><B>007</B></U></FONT>&nbsp;"},
      {1, false, "<FONT SIZE=-2>001</FONT>&nbsp;"},
      {42, false, "<FONT SIZE=-2>042</FONT>&nbsp;"},
      {999, true, "<FONT SIZE=-2><U><B>999</B></U></FONT>&nbsp;"},
      {1000, false, "<FONT SIZE=-2>000</FONT>&nbsp;"},
      {12345, false, "<FONT SIZE=-2>345</FONT>&nbsp;"},
      {0, false, "<FONT SIZE=-2>000</FONT>&nbsp;"},
  };
  for (const Case& c : cases) {
    // The cell of the row with that number: counted from the group's start.
    LevelCell cell;
    for (int64_t row = 0; row < c.number; ++row) cell.Count();
    EXPECT_EQ(std::string(LevelCell::Open(c.bold)) +
                  std::string(cell.digits()) +
                  std::string(LevelCell::Close(c.bold)),
              c.cell)
        << c.number << " " << c.bold;
  }
  // A new group counts from 000 again.
  LevelCell cell;
  for (int row = 0; row < 42; ++row) cell.Count();
  cell.Restart();
  cell.Count();
  EXPECT_EQ(cell.digits(), "001");
}

}  // namespace
}  // namespace folianto
