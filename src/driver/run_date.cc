#include "driver/run_date.h"

#include <cstdio>
#include <ctime>

namespace folianto {

std::string DateText(int day, int month, int year) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
  return text;
}

EpochDate DateFromEpoch(std::string_view epoch) {
  // Up to the last second of the year 9999; beyond that no four-digit year.
  constexpr long long kLastSecond = 253402300799LL;
  EpochDate result;
  if (epoch.empty()) {
    result.fault = EpochDate::Fault::kNotANumber;
    return result;
  }
  long long seconds = 0;
  for (char c : epoch) {
    if (c < '0' || c > '9') {
      result.fault = EpochDate::Fault::kNotANumber;
      return result;
    }
    // Leading zeros add nothing; once past the last second the value stays
    // there, so that it cannot overflow however many digits follow, and the
    // rest is still looked at for a character that is no digit.
    if (seconds <= kLastSecond) seconds = seconds * 10 + (c - '0');
  }
  if (seconds > kLastSecond) {
    result.fault = EpochDate::Fault::kPastYear9999;
    return result;
  }
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (::gmtime_r(&time, &parts) == nullptr) {
    result.fault = EpochDate::Fault::kPastYear9999;
    return result;
  }
  result.date = DateText(parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
  return result;
}

std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  return DateText(parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
}

}  // namespace folianto
