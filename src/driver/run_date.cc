#include "driver/run_date.h"

#include <cstdio>
#include <ctime>

namespace folianto {

std::string DateText(int day, int month, int year) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
  return text;
}

std::optional<std::string> DateFromEpoch(std::string_view epoch) {
  // Up to the last second of the year 9999; beyond that no four-digit year.
  constexpr long long kLastSecond = 253402300799LL;
  if (epoch.empty()) return std::nullopt;
  long long seconds = 0;
  for (char c : epoch) {
    if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros add nothing; a value past the last second is refused
    // before it could overflow, however many digits follow.
    seconds = seconds * 10 + (c - '0');
    if (seconds > kLastSecond) return std::nullopt;
  }
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (::gmtime_r(&time, &parts) == nullptr) return std::nullopt;
  return DateText(parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
}

std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  return DateText(parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
}

}  // namespace folianto
