// The date that the HTML pages show.
#ifndef FOLIANTO_DRIVER_RUN_DATE_H_
#define FOLIANTO_DRIVER_RUN_DATE_H_

#include <optional>
#include <string>
#include <string_view>

namespace folianto {

// "DD.MM.YYYY" with leading zeros.
std::string DateText(int day, int month, int year);

// The UTC date of a Unix time given as SOURCE_DATE_EPOCH: digits only, not
// negative. Returns nothing for any other text.
std::optional<std::string> DateFromEpoch(std::string_view epoch);

// Today's local date.
std::string LocalDate();

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_RUN_DATE_H_
