#include "html/html_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "io/console.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"
#include "text/character_set.h"

namespace folianto {
namespace {

using testing::ScopedTempDir;

// The fixture compendium: four wizard classes (one missing from the class
// list), two priest classes, five schools (one without spells), three
// spheres, and plain copies as the checks write them.
TEST(MakeHtmlPagesTest, FixtureCompendium) {
  const std::string fixture = testing::SourceDir() + "/tests/fixtures/html";
  ScopedTempDir root;
  testing::CopyTree(fixture + "/compendium", root.path());
  testing::MakeDirs(root / "html");

  const FileSet files(root.path());
  std::ostringstream out;
  Console console(out, ConsoleMode::kPlain);
  const ClassTable classes = LoadClassTable(files, CharacterSet{});
  const LabelPages labels = LoadLabelPages(files, CharacterSet{});
  const CaseTable cases = LoadCaseTable(files, console);
  console.SetDataCharacters(ConsoleCharacters(cases));
  const Definitions definitions = LoadDefinitions(files, CharacterSet{});
  const std::string date = "09.03.2024";  // the date of testing::kTestEpoch
  const PageTemplates templates = LoadPageTemplates(files);
  const HtmlInputs inputs{cases, classes, labels, definitions, date, "5.7"};
  MakeKindHtmlPages(files, console, inputs, templates, "M");
  MakeKindHtmlPages(files, console, inputs, templates, "P");

  EXPECT_EQ(out.str(),
            "Bilde HTML-Seiten f\xC3\xBCr Magierzauber.\n"
            "Bilde HTML-Seiten f\xC3\xBCr Priesterkr\xC3\xA4"
            "fte.\n");
  const std::string expected = fixture + "/expected/html";
  if (testing::UpdateGolden()) {
    std::filesystem::remove_all(expected);
    testing::CopyTree(root / "html", expected);
  }
  EXPECT_TRUE(testing::SameTree(expected, root / "html"));
}

// The whole run writes the same pages, with the date of SOURCE_DATE_EPOCH.
TEST(MakeHtmlPagesTest, TheRunWritesThePages) {
  const std::string fixture = testing::SourceDir() + "/tests/fixtures/html";
  ScopedTempDir root;
  testing::CopyTree(fixture + "/compendium", root.path());
  testing::MakeDirs(root / "html");
  const testing::RunResult result = testing::RunFolianto(root.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Bilde HTML-Seiten f\xC3\xBCr Priesterkr\xC3\xA4"
                            "fte.\n"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(testing::SameTree(fixture + "/expected/html", root / "html"));
}

// The pages that the check before writing covers are the class, school and
// sphere pages that a run writes: those of the fixture's golden folder, in
// the order of the wizards' class lines and schools, then the priests'. A
// class line that gives no page (too few commas, a code with a control
// byte) names none.
TEST(TablePageLocationsTest, ThePagesARunWrites) {
  const std::string fixture = testing::SourceDir() + "/tests/fixtures/html";
  ScopedTempDir root;
  testing::CopyTree(fixture + "/compendium", root.path());
  const std::string wizard_defs = root / "input/bea02.rx";
  testing::WriteFile(wizard_defs,
                     testing::ReadFile(wizard_defs) +
                         "\\def\\t!!\"*XY ,1,2(X)\r\n"
                         "\\def\\t!!\"*\x01Z ,a,b,1,2,3,####(Z)\r\n");
  const FileSet files(root.path());
  const Definitions definitions = LoadDefinitions(files, CharacterSet{});
  LineReader wizard = files.OpenForReading(FileSet::kWizardClassDefs);
  LineReader priest = files.OpenForReading(FileSet::kPriestClassDefs);
  const std::vector<std::string> locations =
      TablePageLocations(wizard, priest, definitions, CaseTable{});
  EXPECT_EQ(locations,
            (std::vector<std::string>{
                "html/MCLSMA.htm", "html/MCLSAB.htm", "html/MCLSBA.htm",
                "html/MCLSHX.htm", "html/MCLS-001.htm", "html/MCLS-002.htm",
                "html/MCLS-003.htm", "html/MCLS-004.htm", "html/MCLS-005.htm",
                "html/PCLSPR.htm", "html/PCLSDR.htm", "html/PCLS-001.htm",
                "html/PCLS-002.htm", "html/PCLS-003.htm"}));
  std::vector<std::string> golden;
  for (const auto& entry :
       std::filesystem::directory_iterator(fixture + "/expected/html")) {
    const std::string name = entry.path().filename().string();
    if (name.find("CLS") == 1) golden.push_back("html/" + name);
  }
  std::vector<std::string> sorted = locations;
  std::sort(sorted.begin(), sorted.end());
  std::sort(golden.begin(), golden.end());
  EXPECT_EQ(sorted, golden);
}

}  // namespace
}  // namespace folianto
