// The date that the HTML pages show.
#ifndef FOLIANTO_DRIVER_RUN_DATE_H_
#define FOLIANTO_DRIVER_RUN_DATE_H_

#include <string>
#include <string_view>

namespace folianto {

// "DD.MM.YYYY" with leading zeros.
std::string DateText(int day, int month, int year);

// What SOURCE_DATE_EPOCH gives: the UTC date of the Unix time it holds, or
// why it holds none.
struct EpochDate {
  enum class Fault {
    kNone,
    kNotANumber,    // empty, or not digits only
    kPastYear9999,  // digits, but a time after the last second of 9999
  };
  Fault fault = Fault::kNone;
  std::string date;  // "DD.MM.YYYY" when fault is kNone
};

// The UTC date of a Unix time given as SOURCE_DATE_EPOCH: digits only (any
// number of leading zeros), at most 253402300799, the last second of the
// year 9999.
EpochDate DateFromEpoch(std::string_view epoch);

// Today's local date.
std::string LocalDate();

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_RUN_DATE_H_
