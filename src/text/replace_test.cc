#include "text/replace.h"

#include <gtest/gtest.h>

namespace folianto {
namespace {

TEST(ReplaceAllTest, ForwardScanResumesBehindTheReplacement) {
  struct Case {
    std::string text, find, repl, result;
  };
  const Case cases[] = {
      {"no match", "<", "$<$", "no match"},
      // The "<" inside each inserted "$<$" is not replaced again.
      {"a<b<c", "<", "$<$", "a$<$b$<$c"},
      // Occurrences do not overlap.
      {"aaa", "aa", "b", "ba"},
      // An occurrence formed by the end of the replacement and the text
      // after it is not found.
      {"xab", "ab", "a", "xa"},
      {"abab", "ab", "a", "aa"},
      {"<<", "<", "<<", "<<<<"},
      {"", "x", "y", ""},
      {"end<", "<", "", "end"},
      {"abc", "", "X", "abc"},  // an empty find changes nothing
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::string& result = ReplaceAll(text, c.find, c.repl);
    EXPECT_EQ(result, c.result) << c.text << " / " << c.find << " / " << c.repl;
    EXPECT_EQ(&result, &text) << "the caller's text is changed and returned";
  }
}

TEST(UnLatexTest, RemovesTheEscapesInPassOrder) {
  struct Case {
    std::string text, result;
  };
  const Case cases[] = {
      {"Der \"`Stille\"' Ruf", "Der \"Stille\" Ruf"},
      // Pass 1 leaves "' behind, which pass 2 then replaces.
      {"\"`'", "\""},
      {"100\\% sicher", "100% sicher"},
      {"Schutz \\& Trutz", "Schutz & Trutz"},
      {"\\&\\&amp;", "&&amp;"},
      // A "&" without a backslash and a backslash before anything else stay.
      {"A & B \\\\ C \\#", "A & B \\\\ C \\#"},
      {"50% `x' \"y", "50% `x' \"y"},
      {"\"`a\"'b\"`c\"'\\%\\%", "\"a\"b\"c\"%%"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(UnLatex(text), c.result) << c.text;
    EXPECT_EQ(text, c.result);
  }
}

}  // namespace
}  // namespace folianto
