// Runs the whole program in the test process, in plain console mode.
#ifndef FOLIANTO_TESTS_SUPPORT_RUN_FOLIANTO_H_
#define FOLIANTO_TESTS_SUPPORT_RUN_FOLIANTO_H_

#include <optional>
#include <string>
#include <vector>

#include "driver/run_main.h"

namespace folianto::testing {

// The fixed date of test runs: 2024-03-09 12:00 UTC, shown as 09.03.2024.
inline constexpr const char* kTestEpoch = "1709985600";

struct RunResult {
  int status = -1;
  std::string out;  // console text (UTF-8)
  std::string err;  // fault messages
};

// Runs folianto -C root with `args` added, with SOURCE_DATE_EPOCH set to
// kTestEpoch unless `env` says otherwise.
RunResult RunFolianto(const std::string& root,
                      const std::vector<std::string>& args = {},
                      std::optional<ProcessEnvironment> env = std::nullopt);

// The report lines of the mixed character sets check in a console text.
std::vector<std::string> CharacterSetReports(const std::string& out);

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_SUPPORT_RUN_FOLIANTO_H_
