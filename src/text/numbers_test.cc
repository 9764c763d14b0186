#include "text/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace folianto {
namespace {

TEST(ReadNumberTest, LongestBeginningThatFormsANumber) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"212", 212},     {"211.5", 211.5}, {"300a", 300},    {"", 0},
      {"abc", 0},       {"-", 0},         {".", 0},         {".5", 0.5},
      {"7.", 7},        {"+3", 3},        {"-12", -12},     {"-.25", -0.25},
      {"1.2.3", 1.2},   {"12}", 12},      {"1e5", 1},       {"0012", 12},
      // Blanks, tabs and line feeds are skipped wherever they stand.
      {"  42", 42},     {"2 1 2", 212},   {"- 5", -5},      {"\t1\n2", 12},
      {"3 . 5", 3.5},   {"x12", 0},       {"\r12", 0},      {"A123", 0},
      // Plain digits of any length, up to 15 and beyond.
      {"0", 0},         {"999999999999999", 999999999999999.0},
      {"1234567890123456", 1234567890123456.0},
      {"12345678901234567890", 12345678901234567890.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << "text: \"" << c.text << "\"";
  }
}

TEST(ReadNumberTest, HugeDigitStringsDoNotFail) {
  std::string digits(400, '9');
  EXPECT_EQ(ReadNumber(digits), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadInteger(digits), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ReadInteger("-" + digits), std::numeric_limits<int64_t>::min());
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    int64_t rounded;
  };
  const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {-0.5, 0},
                        {-1.5, -2}, {2.4, 2},   {2.6, 3},   {-2.6, -3},
                        {7, 7},     {1e30, std::numeric_limits<int64_t>::max()}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << "value: " << c.value;
  }
}

TEST(NumberTextTest, LeadingBlankUnlessNegative) {
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(42), " 42");
  EXPECT_EQ(NumberText(-7), "-7");
  EXPECT_EQ(NumberItem(3), " 3 ");
  EXPECT_EQ(NumberText(40000), " 40000");
}

TEST(LineNumberFieldTest, FiveCharactersOrWider) {
  EXPECT_EQ(LineNumberField(1), "    1");
  EXPECT_EQ(LineNumberField(9999), " 9999");
  EXPECT_EQ(LineNumberField(12345), "12345");
  EXPECT_EQ(LineNumberField(40000), "40000");
  EXPECT_EQ(LineNumberField(123456), "123456");
  EXPECT_EQ(LineNumberField(5000000000), "5000000000");
}

}  // namespace
}  // namespace folianto
