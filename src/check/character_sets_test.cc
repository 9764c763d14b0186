#include "check/character_sets.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/file_set.h"
#include "tables/case_table.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// Every data file of the list of inputs is read, in the list's order, and
// its first offending line reported; the case file and the auxiliary file
// are not data, and the template of the alphabetical index page is read
// only when it is there.
TEST(CheckCharacterSetsTest, EveryDataFileOfTheListInItsOrder) {
  const std::vector<std::string> data_files = {
      "b-29.zvk", "classnam.zvk", "header.zvk", "footer.zvk", "bea02.rx",
      "bea03.rx", "Mindex2.zvk",  "Pindex2.zvk"};
  for (const bool alpha_template : {false, true}) {
    SCOPED_TRACE(alpha_template ? "with Aindex2.zvk" : "without Aindex2.zvk");
    testing::ScopedTempDir root;
    // An 8-bit case table; the UTF-8 form of "ä" offends in every file.
    testing::WriteFile(root / "input/germcase.zvk",
                       "\xE4\xF6\xFC\xDF\xC4\xD6\xDC\r\naousAOU\r\n");
    testing::WriteFile(root / "input/a-00.aux", "\xC3\xA4\r\n");
    std::vector<std::string> files = data_files;
    if (alpha_template) files.push_back("Aindex2.zvk");
    std::string expected;
    for (const std::string& name : files) {
      testing::WriteFile(root / ("input/" + name), "fine\r\n\xC3\xA4 " + name + "\r\n\xC3\xB6\r\n");
      // The line's bytes shown as ISO-8859-1 characters.
      expected.append("     ?Zeichensatzfehler in ")
          .append(name)
          .append(" (Z.    2): UTF-8-Zeichen, aber germcase.zvk ist nicht in UTF-8: \xC3\x83\xC2\xA4 ")
          .append(name)
          .append("\n");
    }
    const FileSet file_set(root.path());
    std::ostringstream out;
    Console console(out, ConsoleMode::kPlain);
    const CaseTable cases = LoadCaseTable(file_set, console);
    ASSERT_EQ(out.str(), "");
    console.SetDataCharacters(ConsoleCharacters(cases));
    CheckCharacterSets(file_set, cases, console);
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(console.fault_count(), static_cast<int>(files.size()));
  }
}

}  // namespace
}  // namespace folianto
