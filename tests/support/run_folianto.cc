/*
 * Calls the program's main function inside the test process with string streams for console and
 * faults, and filters report lines from the console text.
 */
#include "tests/support/run_folianto.h"

#include <sstream>

namespace folianto::testing {

RunResult RunFolianto(const std::string& root, const std::vector<std::string>& args,
                      std::optional<ProcessEnvironment> env) {
  // An environment given by the caller is passed on as it is; the fixed date is filled in only
  // when none is given.
  if (!env.has_value()) {
    env = ProcessEnvironment{};
    env->source_date_epoch = kTestEpoch;
  }
  std::vector<std::string> all_args = {"-C", root};
  all_args.insert(all_args.end(), args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status = RunMain(all_args, *env, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::vector<std::string> CharacterSetReports(const std::string& out) {
  std::vector<std::string> reports;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("?Zeichensatzfehler") != std::string::npos) {
      reports.push_back(line);
    }
  }
  return reports;
}

}  // namespace folianto::testing
