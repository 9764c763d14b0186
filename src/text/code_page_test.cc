/*
 * Compares converted code page 437 texts with their expected UTF-8 bytes.
 */
#include "text/code_page.h"

#include <gtest/gtest.h>

namespace folianto {
namespace {

TEST(Cp437ToUtf8Test, ProgramTextsShowTheirLetters) {
  // The literals are split because a hex escape would take the following "f" as one more digit.
  EXPECT_EQ(Cp437ToUtf8("gepr\x81" "ft"), "gepr\xC3\xBC" "ft");
  EXPECT_EQ(Cp437ToUtf8("Priesterkr\x84" "fte f\x81r"),
            "Priesterkr\xC3\xA4" "fte f\xC3\xBCr");
  EXPECT_EQ(Cp437ToUtf8("\xE1\x8E\x99\x9A\x94"), "\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C\xC3\xB6");
  EXPECT_EQ(Cp437ToUtf8("\xC9\xFF"), "\xE2\x95\x94\xC2\xA0");  // box corner, nbsp
}

}  // namespace
}  // namespace folianto
