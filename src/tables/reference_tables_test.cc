#include "tables/reference_tables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/file_fault.h"
#include "io/file_set.h"
#include "tests/support/test_files.h"
#include "text/character_set.h"

namespace folianto {
namespace {

TEST(ParseClassLineTest, CodeAndName) {
  struct Case {
    std::string line, code, name;
  };
  const Case cases[] = {
      {"MA  Magier", "MA", "Magier"},
      {"ILL Illusionist", "ILL", "Illusionist"},
      // Column 4 is dropped whatever it holds.
      {"ILLxIllusionist", "ILL", "Illusionist"},
      {"MA xMagier", "MA", "Magier"},
      // The name is taken whole from column 5, blanks included.
      {"MA   Magier der Stadt ", "MA", " Magier der Stadt "},
      // Short lines: four characters or fewer give no name, fewer than
      // three give the whole line as code.
      {"MAG ", "MAG", ""},
      {"MA", "MA", ""},
      {"M", "M", ""},
      {"", "", ""},
      {"MA  ", "MA", ""},
      {"MA  X", "MA", "X"},
  };
  for (const Case& c : cases) {
    const ClassEntry entry = ParseClassLine(c.line, CharacterSet{});
    EXPECT_EQ(entry.code, c.code) << '"' << c.line << '"';
    EXPECT_EQ(entry.name, c.name) << '"' << c.line << '"';
  }
}

TEST(LoadClassTableTest, EveryLineIsAnEntry) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "input/classnam.zvk",
                     testing::CrLf({"MA  Magier", "", "ILL Illusionist",
                                    "MA  Zweiter Magier"}));
  const ClassTable table = LoadClassTable(FileSet(root.path()), CharacterSet{});
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1].code, "");
  EXPECT_EQ(table[2].code, "ILL");
  EXPECT_EQ(table[2].name, "Illusionist");
  // The last entry of a code wins; an unknown code has no name.
  ASSERT_NE(FindClassName(table, "MA"), nullptr);
  EXPECT_EQ(*FindClassName(table, "MA"), "Zweiter Magier");
  EXPECT_EQ(FindClassName(table, "ma"), nullptr);
  EXPECT_EQ(FindClassName(table, "ILX"), nullptr);
}

TEST(ParseLabelLineTest, LabelAndPage) {
  struct Case {
    std::string line;
    std::optional<LabelLine> label;
  };
  const Case cases[] = {
      {"\\newlabel{ZS005}{{3.2}{217}}", LabelLine{"5", 217}},
      {"\\newlabel{ZS400}{{}{45}}", LabelLine{"400", 45}},
      // Label 0, negative labels and labels that are no number are ignored.
      {"\\newlabel{ZS000}{{1}{9}}", std::nullopt},
      {"\\newlabel{ZS-05}{{1}{9}}", std::nullopt},
      {"\\newlabel{ZSabc}{{1}{9}}", std::nullopt},
      {"\\newlabel{ZS}{{1}{9}}", std::nullopt},
      // The further line that cleveref writes for the same label.
      {"\\newlabel{ZS012@cref}{{[section][1][]1}{[1][5][]5}}", std::nullopt},
      // Other lines of the auxiliary file.
      {"\\newlabel{sec:1}{{1}{2}}", std::nullopt},
      {"\\relax", std::nullopt},
      {"", std::nullopt},
      {"\\newlabel{ZS005", std::nullopt},
      // Pages are rounded, a half to the even neighbour.
      {"\\newlabel{ZS007}{{1}{12.5}}", LabelLine{"7", 12}},
      {"\\newlabel{ZS007}{{1}{13.5}}", LabelLine{"7", 14}},
      {"\\newlabel{ZS007}{{1}{13.6}}", LabelLine{"7", 14}},
      // A page that is no number reads as 0.
      {"\\newlabel{ZS008}{{1}{xii}}", LabelLine{"8", 0}},
      // No "}" behind the page: the page runs to the end of the line.
      {"\\newlabel{ZS009}{{1}{33", LabelLine{"9", 33}},
      // No "{" at or after column 20: the page text runs from column 1 up
      // to the first "}", which reads as 0. Short labels give that.
      {"\\newlabel{ZS5}{{1}{7}}", LabelLine{"5", 0}},
      {"\\newlabel{ZS010}{{}}", LabelLine{"10", 0}},
      // Longer labels are kept, and their page is still the page.
      {"\\newlabel{ZS4711}{{1.1}{250}}", LabelLine{"4711", 250}},
      {"\\newlabel{ZS12345}{{1.1}{250}}", LabelLine{"12345", 250}},
      {"\\newlabel{ZS1234567}{{}{251}}", LabelLine{"1234567", 251}},
      {"\\newlabel{ZS0000000042}{{9}{252}}", LabelLine{"42", 252}},
      // Labels are kept exactly, however long.
      {"\\newlabel{ZS1000000000000000001}{{}{253}}",
       LabelLine{"1000000000000000001", 253}},
      {"\\newlabel{ZS00" + std::string(70, '7') + "}{{}{254}}",
       LabelLine{std::string(70, '7'), 254}},
  };
  // ASCII lines give the same in either character set.
  for (const Case& c : cases) {
    for (const CharacterSet charset : {CharacterSet{false}, CharacterSet{true}}) {
      const std::optional<LabelLine> label = ParseLabelLine(c.line, charset);
      ASSERT_EQ(label.has_value(), c.label.has_value()) << c.line;
      if (label) {
        EXPECT_EQ(label->label, c.label->label) << c.line;
        EXPECT_EQ(label->page, c.label->page) << c.line;
      }
    }
  }
}

// Columns are characters: a reference text with umlauts moves column 20 by
// bytes but not by characters, so a UTF-8 line gives the page that its
// 8-bit form gives.
TEST(ParseLabelLineTest, ColumnsCountCharactersOfTheDataSet) {
  struct Case {
    std::string name;
    std::string line;
    bool utf8;
    int64_t page;
  };
  const Case cases[] = {
      // Column 20 is the "x" behind the inner "{": the search finds the
      // page group behind it.
      {"8-bit", "\\newlabel{ZS1}{{\xE4\xE4{x}}{9}}", false, 9},
      {"UTF-8", "\\newlabel{ZS1}{{\xC3\xA4\xC3\xA4{x}}{9}}", true, 9},
      // Cut by bytes, column 20 would fall in front of the inner "{" and
      // take "x" for the page, 0.
      {"UTF-8 bytes read as 8-bit", "\\newlabel{ZS1}{{\xC3\xA4\xC3\xA4{x}}{9}}",
       false, 0},
      // The reference text of a long label is found by characters as well:
      // the third character behind the "}" is the inner "{" here, not the
      // second byte of the umlaut.
      {"long label, 8-bit", "\\newlabel{ZS12345}\xE4{{7}}", false, 7},
      {"long label, UTF-8", "\\newlabel{ZS12345}\xC3\xA4{{7}}", true, 7},
  };
  for (const Case& c : cases) {
    const std::optional<LabelLine> label =
        ParseLabelLine(c.line, CharacterSet{c.utf8});
    ASSERT_TRUE(label.has_value()) << c.name;
    EXPECT_EQ(label->page, c.page) << c.name;
  }
}

TEST(LoadLabelPagesTest, LastDefinitionWins) {
  testing::ScopedTempDir root;
  testing::WriteFile(
      root / "input/a-00.aux",
      testing::CrLf({"\\relax", "\\newlabel{ZS005}{{1}{214}}",
                     "\\newlabel{ZS012}{{2}{230}}",
                     "\\newlabel{ZS012@cref}{{[section][2][]2}{[1][9][]9}}",
                     "\\newlabel{ZS005}{{1}{216}}",
                     "\\newlabel{ZS000}{{0}{99}}"}));
  const LabelPages pages = LoadLabelPages(FileSet(root.path()), CharacterSet{});
  EXPECT_EQ(pages.PageOf("5"), 216);
  EXPECT_EQ(pages.PageOf("12"), 230);
  EXPECT_EQ(pages.PageOf("0"), 0);
  EXPECT_EQ(pages.PageOf("6"), 0);  // never defined
  EXPECT_EQ(pages.PageOf("-1"), 0);
}

TEST(LoadLabelPagesTest, LabelsOfAnyLengthAreExact) {
  testing::ScopedTempDir root;
  const std::string long_label = "3" + std::string(80, '0') + "1";
  testing::WriteFile(
      root / "input/a-00.aux",
      testing::CrLf({"\\newlabel{ZS1000000000000000001}{{}{501}}",
                     "\\newlabel{ZS" + long_label + "}{{}{502}}",
                     "\\newlabel{ZS9007199254740993}{{}{503}}"}));
  const LabelPages pages = LoadLabelPages(FileSet(root.path()), CharacterSet{});
  EXPECT_EQ(pages.PageOf("1000000000000000001"), 501);
  EXPECT_EQ(pages.PageOf("1000000000000000000"), 0);  // never defined
  EXPECT_EQ(pages.PageOf(long_label), 502);
  EXPECT_EQ(pages.PageOf("3" + std::string(80, '0') + "2"), 0);
  EXPECT_EQ(pages.PageOf("3" + std::string(81, '0') + "1"), 0);
  EXPECT_EQ(pages.PageOf("9007199254740993"), 503);
  EXPECT_EQ(pages.PageOf("9007199254740992"), 0);
}

TEST(DefinitionNameTest, NameBetweenTheBlankAndTheStars) {
  struct Case {
    std::string line, name;
  };
  const Case cases[] = {
      {" : Ver Verzauberung ***", "Verzauberung"},
      {" % Hei Heilung ***", "Heilung"},
      {" : Abj Bann und Schutz ***", "Bann und Schutz"},
      // Trailing blanks go, leading blanks stay.
      {" : Anr Anrufung   ***", "Anrufung"},
      {" : Ill  Illusion ***", " Illusion"},
      {" : Ill    ***", ""},
      {" : Ill ***", ""},
      // Only the first "***" behind the blank ends the name.
      {" : Ver Verzauberung *** alt ***", "Verzauberung"},
      {" : V***r Verzauberung ***", "Verzauberung"},
      {" : Ver Ver ** zauberung ***", "Ver ** zauberung"},
      // The blank is searched from column 4 on.
      {" :  Verzauberung ***", "Verzauberung"},
      {"x:xxVer Verzauberung***", "Verzauberung"},
      // No "***": the name runs to the end of the line.
      {" : Ver Verzauberung  ", "Verzauberung"},
      // No blank at or after column 4: no name.
      {" : Ver", ""},
      {" :", ""},
      {" : ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefinitionName(c.line, CharacterSet{}), c.name)
        << '"' << c.line << '"';
  }
}

TEST(LoadDefinitionsTest, SchoolsAndSpheresByColumnTwo) {
  testing::ScopedTempDir root;
  testing::WriteFile(
      root / "input/B-29.zvk",
      testing::CrLf({" : Ver Verzauberung ***", " 1 M-. Alarm@112",
                     " % Hei Heilung ***", "", ":", "x",
                     " : Hel Hellsicht   ***", ":::Drei Dritte Schule***",
                     " ; Xyz Keine ***", "%% Ele Elemente ***"}));
  const Definitions definitions =
      LoadDefinitions(FileSet(root.path()), CharacterSet{});
  EXPECT_EQ(definitions.schools,
            (SchoolList{"Verzauberung", "Hellsicht", "Dritte Schule"}));
  EXPECT_EQ(definitions.spheres, (SphereList{"Heilung", "Elemente"}));
}

TEST(LoadDefinitionsTest, EmptyIndexSourceGivesEmptyLists) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "input/b-29.zvk", "");
  const Definitions definitions =
      LoadDefinitions(FileSet(root.path()), CharacterSet{});
  EXPECT_TRUE(definitions.schools.empty());
  EXPECT_TRUE(definitions.spheres.empty());
}

TEST(LoadPageTemplatesTest, LinesAsRead) {
  testing::ScopedTempDir root;
  testing::WriteFile(
      root / "input/header.zvk",
      testing::CrLf({"<html><title>&TITLE.</title>", "", "  <body> "}));
  testing::WriteFile(root / "input/Footer.zvk", "Stand: &DATE.\r\n</html>");
  const PageTemplates templates = LoadPageTemplates(FileSet(root.path()));
  EXPECT_EQ(templates.header,
            (HeaderLines{"<html><title>&TITLE.</title>", "", "  <body> "}));
  EXPECT_EQ(templates.footer, (FooterLines{"Stand: &DATE.", "</html>"}));
}

TEST(ReferenceTablesTest, EmptyFilesGiveEmptyTables) {
  testing::ScopedTempDir root;
  for (const char* name :
       {"classnam.zvk", "a-00.aux", "header.zvk", "footer.zvk"}) {
    testing::WriteFile(root / (std::string("input/") + name), "");
  }
  const FileSet files(root.path());
  EXPECT_TRUE(LoadClassTable(files, CharacterSet{}).empty());
  EXPECT_EQ(LoadLabelPages(files, CharacterSet{}).PageOf("1"), 0);
  const PageTemplates templates = LoadPageTemplates(files);
  EXPECT_TRUE(templates.header.empty());
  EXPECT_TRUE(templates.footer.empty());
}

TEST(ReferenceTablesTest, MissingFileIsAFileFault) {
  testing::ScopedTempDir root;
  testing::MakeDirs(root / "input");
  const FileSet files(root.path());
  EXPECT_THROW(LoadClassTable(files, CharacterSet{}), FileFault);
  EXPECT_THROW(LoadLabelPages(files, CharacterSet{}), FileFault);
  EXPECT_THROW(LoadDefinitions(files, CharacterSet{}), FileFault);
  EXPECT_THROW(LoadPageTemplates(files), FileFault);
}

}  // namespace
}  // namespace folianto
