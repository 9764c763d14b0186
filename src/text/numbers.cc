#include "text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace folianto {

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsSkipped(text[i])) ++i;
  };
  skip();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string int_digits;
  std::string frac_digits;
  for (skip(); i < text.size() && IsDigit(text[i]); skip()) {
    int_digits += text[i++];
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
    if (!digits.empty() || !int_digits.empty()) frac_digits = digits;
  }
  if (int_digits.empty() && frac_digits.empty()) return 0.0;
  std::string number = int_digits.empty() ? std::string("0") : int_digits;
  if (!frac_digits.empty()) number += "." + frac_digits;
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
