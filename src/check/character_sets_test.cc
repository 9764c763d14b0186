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

// The seven special characters in UTF-8, anywhere in a line, and the bytes
// around them that make no special character: other letters behind C3,
// the second byte without its C3, another lead byte, a line that ends on C3.
TEST(HoldsUtf8SpecialTest, TheSevenCharactersAndTheirNeighbours) {
  const struct {
    std::string line;
    bool holds;
  } cases[] = {
      {"\xC3\xA4", true},  // ä
      {"\xC3\xB6", true},  // ö
      {"\xC3\xBC", true},  // ü
      {"\xC3\x9F", true},  // ß
      {"\xC3\x84", true},  // Ä
      {"\xC3\x96", true},  // Ö
      {"\xC3\x9C", true},  // Ü
      {" 1 M.- Zauberk\xC3\xBCnstler@12", true},
      {"Stra\xC3\x9F", true},
      {"\xC3\xC3\xA4", true},  // the second C3 begins it
      {"\xC3\xA5\xC3\xB6", true},
      {"\xC3\xA5", false},  // å: C3 with another second byte
      {"\xC3\xA3", false},
      {"\xC3\xB5", false},
      {"\xC3\xB7", false},
      {"\xC3\xBB", false},
      {"\xC3\xBD", false},
      {"\xC3\x9E", false},
      {"\xC3\xA0", false},
      {"\xC3\x83", false},
      {"\xC3\x85", false},
      {"\xC3\x95", false},
      {"\xC3\x97", false},
      {"\xC3\x9B", false},
      {"\xC3\x9D", false},
      {"\xC2\xA4", false},  // another lead byte
      {"\xC4\xB6", false},
      {"\xA4\xB6\xBC\x9F\x84\x96\x9C", false},  // second bytes alone
      {"Zauberk\xFCnstler", false},              // ISO-8859-1
      {"\xC3", false},
      {"Ende\xC3", false},
      {"\xC3 \xA4", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoldsUtf8Special(c.line), c.holds)
        << ::testing::PrintToString(c.line);
  }
  // Only the line's own bytes count: a C3 at its end is not completed by a
  // byte behind it.
  const std::string bytes = "Ende\xC3\xA4";
  EXPECT_FALSE(HoldsUtf8Special(std::string_view(bytes.data(), 5)));
}

}  // namespace
}  // namespace folianto
