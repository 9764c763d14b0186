/*
 * Checks the splitting of tagged lines against a table of lines and their expected parts, with a
 * repeated "@", an empty remainder and a missing blank among them.
 */
#include "tables/sorted_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace folianto {
namespace {

TEST(SplitAlphaEntryTest, TagNameAndReference) {
  struct Case {
    std::string line;
    std::string tag;
    std::string remainder;
    std::string name;
    std::string reference;
  };
  // Only the first blank and the first "@" cut: the second case keeps its later blanks in the name
  // and "@x" in the reference.
  const Case cases[] = {
      {"(M3) Feuerball@t012", "(M3)", "Feuerball@t012", "Feuerball", "t012"},
      {"(P1) Heilen leichter Wunden@215@x", "(P1)", "Heilen leichter Wunden@215@x",
       "Heilen leichter Wunden", "215@x"},
      {"(M1) Ohne Seite", "(M1)", "Ohne Seite", "Ohne Seite", ""},
      {"(M1) ", "(M1)", "", "", ""},
      {"(M1) Leer@", "(M1)", "Leer@", "Leer", ""},
      // A line without a blank has no tag: it is all remainder.
      {"Feuerball@12", "", "Feuerball@12", "Feuerball", "12"},
  };
  for (const Case& c : cases) {
    // The views in entry point into c.line, which outlives them.
    const AlphaEntry entry = SplitAlphaEntry(c.line);
    EXPECT_EQ(entry.tag, c.tag) << c.line;
    EXPECT_EQ(entry.remainder, c.remainder) << c.line;
    EXPECT_EQ(entry.name, c.name) << c.line;
    EXPECT_EQ(entry.reference, c.reference) << c.line;
  }
}

}  // namespace
}  // namespace folianto
