#include "text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/characters.h"

namespace folianto {

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The pieces of the longest beginning of a text that forms a decimal
// number, the skipped characters left out.
struct NumberPieces {
  bool negative = false;
  std::string int_digits;
  std::string frac_digits;
  bool IsNumber() const { return !int_digits.empty() || !frac_digits.empty(); }
};

NumberPieces ReadPieces(std::string_view text) {
  NumberPieces pieces;
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsSkipped(text[i])) ++i;
  };
  skip();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    pieces.negative = text[i] == '-';
    ++i;
  }
  for (skip(); i < text.size() && IsDigit(text[i]); skip()) {
    pieces.int_digits += text[i++];
  }
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    std::string digits;
    for (;;) {
      while (j < text.size() && IsSkipped(text[j])) ++j;
      if (j >= text.size() || !IsDigit(text[j])) break;
      digits += text[j++];
    }
    // "7." reads 7; "." alone is no number.
    if (!digits.empty() || !pieces.int_digits.empty()) {
      pieces.frac_digits = digits;
    }
  }
  return pieces;
}

}  // namespace

double ReadNumber(std::string_view text) {
  // The common case, a page number of plain digits, read directly: up to 15
  // digits are exact in a double, as from_chars would give them.
  if (!text.empty() && text.size() <= 15 &&
      std::all_of(text.begin(), text.end(), IsDigit)) {
    int64_t value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return static_cast<double>(value);
  }
  // Collect the characters of the number without the skipped ones, then let
  // from_chars (locale independent) convert them.
  const NumberPieces pieces = ReadPieces(text);
  if (!pieces.IsNumber()) return 0.0;
  const bool negative = pieces.negative;
  std::string number =
      pieces.int_digits.empty() ? std::string("0") : pieces.int_digits;
  if (!pieces.frac_digits.empty()) number += "." + pieces.frac_digits;
  double value = 0.0;
  auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    value = std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or beyond it is held.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  // The program never changes the rounding mode, so this rounds half to even.
  double rounded = std::nearbyint(value);
  if (rounded >= kLimit) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(rounded);
}

int64_t ReadInteger(std::string_view text) {
  return RoundHalfEven(ReadNumber(text));
}

std::string ReadIntegerDigits(std::string_view text) {
  const NumberPieces pieces = ReadPieces(text);
  std::string digits = pieces.int_digits;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  // Half to even: up when the fraction is above one half, or exactly one
  // half behind an odd last digit.
  const std::string_view fraction = pieces.frac_digits;
  bool up = false;
  if (!fraction.empty() && fraction[0] >= '5') {
    const bool above_half =
        fraction[0] > '5' ||
        fraction.find_first_not_of('0', 1) != std::string_view::npos;
    const bool odd = !digits.empty() && (digits.back() - '0') % 2 == 1;
    up = above_half || odd;
  }
  if (up) {
    size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      digits.insert(0, 1, '1');
    } else {
      ++digits[at - 1];
    }
  }
  if (digits.empty()) return "0";
  return pieces.negative ? "-" + digits : digits;
}

std::string NumberText(int64_t value) {
  std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

std::string NumberItem(int64_t value) { return NumberText(value) + " "; }

std::string LineNumberField(int64_t line_number) {
  std::string field = std::to_string(line_number);
  if (field.size() < 5) field.insert(0, 5 - field.size(), ' ');
  return field;
}

}  // namespace folianto
