#include "driver/run_date.h"

#include <gtest/gtest.h>

#include <string>

namespace folianto {
namespace {

TEST(RunDateTest, EpochDigitsAreReadAsTheirValue) {
  struct Case {
    std::string epoch;
    std::string date;  // empty: refused
    EpochDate::Fault fault = EpochDate::Fault::kNone;
  };
  constexpr EpochDate::Fault kNotANumber = EpochDate::Fault::kNotANumber;
  constexpr EpochDate::Fault kPast9999 = EpochDate::Fault::kPastYear9999;
  const Case cases[] = {
      {"0", "01.01.1970"},
      {"0000000000001", "01.01.1970"},
      {"0000000000000000000000000086400", "02.01.1970"},
      {"1709985600", "09.03.2024"},
      {"0001709985600", "09.03.2024"},
      {"94608000", "31.12.1972"},    // the end of a leap year
      {"951782400", "29.02.2000"},   // a leap day of a year by 400
      {"4107456000", "28.02.2100"},  // 2100 has no leap day ...
      {"4107542399", "28.02.2100"},
      {"4107542400", "01.03.2100"},  // ... the next day is in March
      {"13574563200", "29.02.2400"},
      {"253402300799", "31.12.9999"},  // the last second of the year 9999
      {"000000000000000253402300799", "31.12.9999"},
      {"253402300800", "", kPast9999},
      {"00000000000000253402300800", "", kPast9999},
      {"99999999999999999999999999999", "", kPast9999},
      // A character that is no digit wins, wherever it stands.
      {"99999999999999999999999999999x", "", kNotANumber},
      {"", "", kNotANumber},
      {"00x", "", kNotANumber},
      {"+1", "", kNotANumber},
      {"-1", "", kNotANumber},
      {" 1", "", kNotANumber},
      {"1 ", "", kNotANumber},
  };
  for (const Case& c : cases) {
    const EpochDate got = DateFromEpoch(c.epoch);
    EXPECT_EQ(got.fault, c.fault) << "\"" << c.epoch << "\"";
    EXPECT_EQ(got.date, c.date) << "\"" << c.epoch << "\"";
  }
}

}  // namespace
}  // namespace folianto
