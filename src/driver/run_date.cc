#include "driver/run_date.h"

#include <cstdint>
#include <cstdio>

#include "io/process.h"

namespace folianto {

std::string DateText(int day, int month, int year) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
  return text;
}

namespace {

// The date of the day `days` after 1 January 1970 in the Gregorian
// calendar (the proleptic one of Unix time, without leap seconds): days
// are counted from 1 March of year 0, so that a leap day ends its year.
std::string DateOfDay(int64_t days) {
  days += 719468;                     // from 0000-03-01 to 1970-01-01
  const int64_t era = days / 146097;  // 400 years
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 +
                               day_of_era / 36524 - day_of_era / 146096) /
                              365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const int64_t month =
      month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return DateText(static_cast<int>(day), static_cast<int>(month),
                  static_cast<int>(year));
}

}  // namespace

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
  constexpr long long kSecondsPerDay = 86400;
  result.date = DateOfDay(seconds / kSecondsPerDay);
  return result;
}

std::string LocalDate() {
  const CivilDate today = LocalToday();
  return DateText(today.day, today.month, today.year);
}

}  // namespace folianto
