// Numbers read from text and numbers written as text.
#ifndef FOLIANTO_TEXT_NUMBERS_H_
#define FOLIANTO_TEXT_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace folianto {

// Reads the longest beginning of `text` that forms a decimal number: blanks,
// tabs and line feeds are skipped wherever they stand; an optional "+" or
// "-"; digits, optionally "." and more digits, or "." and at least one digit.
// No exponent. A text that does not begin with a number reads as 0.
double ReadNumber(std::string_view text);

// Rounds to the nearest integer, a half going to the even neighbour. Values
// beyond the range of int64_t are held at its limits.
int64_t RoundHalfEven(double value);

// ReadNumber followed by RoundHalfEven: where an integer is needed.
int64_t ReadInteger(std::string_view text);

// ReadInteger without a limit of range or precision: the rounded value as
// its decimal digits without leading zeros, "-" in front when it is
// negative, "0" for zero. For numbers that name things (labels), where two
// different values must never read alike.
std::string ReadIntegerDigits(std::string_view text);

// The decimal form with one leading blank when not negative, "-" otherwise:
// 5 gives " 5", -5 gives "-5".
std::string NumberText(int64_t value);

// A number printed as a console item: NumberText and one trailing blank.
std::string NumberItem(int64_t value);

// A line number as the fault reports show it: right-aligned in five
// characters, or as wide as its digits when it has more than four.
std::string LineNumberField(int64_t line_number);

}  // namespace folianto

#endif  // FOLIANTO_TEXT_NUMBERS_H_
