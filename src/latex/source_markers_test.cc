#include "latex/source_markers.h"

#include <gtest/gtest.h>

namespace folianto {
namespace {

TEST(MarkToLatexTest, EveryMarkerForm) {
  struct Case {
    std::string reference, latex;
  };
  const Case cases[] = {
      {"123", "123"},
      {"", ""},
      {"a45", "{$^\\amalg$}45"},
      {"b7", "{$^\\flat$}7"},
      {"m12", "{$^\\circ$}12"},
      {"r3", "{$^\\dagger$}3"},
      {"v88", "{$^\\wedge$}{\\it 88}"},
      {"t012", "\\pageref{ZS012}}"},
      {"(HdZ)45", "{\\tt \\tiny (HdZ)}\\hspace{0.5ex}45"},
      // The bare forms.
      {"a", "{$^\\amalg$}"},
      {"t", "\\pageref{ZS}}"},
      {"v", "{$^\\wedge$}{\\it }"},
      // "(" without ")": empty head, the whole reference as tail.
      {"(HdZ 45", "{\\tt \\tiny }\\hspace{0.5ex}(HdZ 45"},
      // Ends with its first ")": empty tail.
      {"(HdZ)", "{\\tt \\tiny (HdZ)}\\hspace{0.5ex}"},
      // Only the first ")" ends the head.
      {"(A)B)C", "{\\tt \\tiny (A)}\\hspace{0.5ex}B)C"},
      // Upper-case letters and other characters are no markers.
      {"A45", "A45"},
      {"T012", "T012"},
      {" 12", " 12"},
      // Only the first character decides; the rest is copied unescaped.
      {"ab%_", "{$^\\amalg$}b%_"},
      {"tt1", "\\pageref{ZSt1}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkToLatex(c.reference), c.latex) << "reference: " << c.reference;
  }
}

}  // namespace
}  // namespace folianto
