/*
 * Checks how text is read as a number, rounded and printed again. Tables pair an input with its
 * expected result, and a loop runs each row with the input in the failure message.
 * ReadIntegerDigits is tested twice: against fixed digit strings too long for a double, and
 * against ReadInteger on short texts, where the double path loses nothing and both must agree.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace folianto {
namespace {

TEST(ReadNumberTest, LongestBeginningThatFormsANumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number, so "1.2.3" gives 1.2 and
  // "1e5" gives 1. A carriage return is not among the skipped characters, so "\r12" gives 0 while
  // "\t1\n2" gives 12.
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
  // 400 nines exceed the largest double, about 1.8e308. ReadNumber turns that range error into
  // infinity, and RoundHalfEven then holds it at the int64_t limit of its sign.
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

TEST(ReadIntegerDigitsTest, ExactForAnyNumberOfDigits) {
  struct Case {
    std::string text, digits;
  };
  // Near 10^18 neighbouring doubles lie 128 apart, so the first two rows would read alike through
  // ReadInteger. With 100 nines and ".5" the odd last digit rounds up, the carry turns each 9 into
  // 0, and a 1 is put in front. "-0.4" leaves no digits, so it gives "0" without a sign.
  const Case cases[] = {
      {"1000000000000000000", "1000000000000000000"},
      {"1000000000000000001", "1000000000000000001"},
      {"9007199254740993", "9007199254740993"},  // 2^53 + 1
      {"000123", "123"},
      {"0", "0"},
      {"000", "0"},
      {"", "0"},
      {"x1", "0"},
      {std::string(100, '9'), std::string(100, '9')},
      {std::string(100, '9') + ".5", "1" + std::string(100, '0')},
      {"-" + std::string(30, '9') + ".7", "-1" + std::string(30, '0')},
      {"1" + std::string(40, '0') + ".5", "1" + std::string(40, '0')},
      {"1" + std::string(40, '0') + ".50000000000001",
       "1" + std::string(39, '0') + "1"},
      {"-0.4", "0"},
      {"-0.6", "-1"},
      {"- 0 0 7 . 5 x", "-8"},
      {"12}{3", "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIntegerDigits(c.text), c.digits)
        << "text: \"" << c.text << "\"";
  }
}

TEST(ReadIntegerDigitsTest, AgreesWithReadIntegerWhereThatIsExact) {
  // Every text of up to four characters from a small alphabet, whose
  // values a double holds exactly.
  const std::string alphabet = "05 .-+9x7";
  std::string text;
  // Extends the shared text by one character per level and removes it again on return, so each
  // call leaves text as it found it. A std::function lets the lambda call itself by name.
  std::function<void(size_t)> every = [&](size_t length) {
    if (text.size() == length) {
      EXPECT_EQ(ReadIntegerDigits(text), std::to_string(ReadInteger(text)))
          << "text: \"" << text << "\"";
      return;
    }
    for (char c : alphabet) {
      text.push_back(c);
      every(length);
      text.pop_back();
    }
  };
  // Length 0 checks the empty text; with nine characters the lengths give 1 + 9 + 81 + 729 + 6561
  // = 7381 texts.
  for (size_t length = 0; length <= 4; ++length) every(length);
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
  // This value does not fit in 32 bits, so the field must keep the full int64_t.
  EXPECT_EQ(LineNumberField(5000000000), "5000000000");
}

}  // namespace
}  // namespace folianto
