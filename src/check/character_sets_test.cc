#include "check/character_sets.h"

#include <gtest/gtest.h>

#include <string>

namespace folianto {
namespace {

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
