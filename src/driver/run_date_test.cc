/*
 * Checks DateFromEpoch against a table of texts and dates, where nullopt marks a text that must be
 * refused.
 */
#include "driver/run_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace folianto {
namespace {

TEST(RunDateTest, EpochDigitsAreReadAsTheirValue) {
  struct Case {
    std::string epoch;
    std::optional<std::string> date;
  };
  // 86400 seconds are one day, hence 02.01.1970 whatever zeros lead; 253402300800 is one second
  // past the limit.
  const Case cases[] = {
      {"0", "01.01.1970"},
      {"0000000000001", "01.01.1970"},
      {"0000000000000000000000000086400", "02.01.1970"},
      {"1709985600", "09.03.2024"},
      {"0001709985600", "09.03.2024"},
      {"253402300799", "31.12.9999"},  // the last second of the year 9999
      {"000000000000000253402300799", "31.12.9999"},
      {"253402300800", std::nullopt},
      {"00000000000000253402300800", std::nullopt},
      {"99999999999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"00x", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make the blanks of " 1" and "1 " visible in a failure message.
    EXPECT_EQ(DateFromEpoch(c.epoch), c.date) << "\"" << c.epoch << "\"";
  }
}

}  // namespace
}  // namespace folianto
