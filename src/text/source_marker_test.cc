#include "text/source_marker.h"

#include <gtest/gtest.h>

#include <string>

namespace folianto {
namespace {

TEST(HasSourceMarkerTest, OnlyTheMarkersLeadAReference) {
  struct Case {
    std::string reference;
    bool marker;
  };
  const Case cases[] = {
      {"a45", true},
      {"b7", true},
      {"m12", true},
      {"r3", true},
      {"v88", true},
      {"t012", true},
      {"(HdZ)45", true},
      // A marker alone, and a reference that holds no ")".
      {"t", true},
      {"(HdZ 45", true},
      // Only the first character decides.
      {"ab", true},
      {"1a", false},
      // Plain page numbers: digits, upper-case letters, any other first
      // character, nothing at all.
      {"123", false},
      {"", false},
      {"A45", false},
      {"T012", false},
      {"V9", false},
      {" 12", false},
      {")5", false},
      {"[5", false},
      {"c5", false},
      {"s5", false},
      {"\xE4", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasSourceMarker(c.reference), c.marker) << c.reference;
  }
}

// Of all 256 first bytes exactly the seven markers count.
TEST(HasSourceMarkerTest, EveryFirstByte) {
  std::string markers;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string reference = {static_cast<char>(byte), '7'};
    if (HasSourceMarker(reference)) markers += static_cast<char>(byte);
  }
  EXPECT_EQ(markers, "(abmrtv");
}

}  // namespace
}  // namespace folianto
