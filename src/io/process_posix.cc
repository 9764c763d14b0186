// The process and its surroundings on POSIX.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "io/process.h"

namespace folianto {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Skips the program name; with argc 0 the range is empty rather than starting past its end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // A variable set to nothing gives an empty string, not nullopt.
  return std::string(value);
}

void PrepareStandardStreams() { std::ios::sync_with_stdio(false); }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::ostream& StandardOutput() { return std::cout; }
std::ostream& StandardError() { return std::cerr; }

CivilDate LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  // tm counts months from 0 and years from 1900: tm_mon 0 and tm_year 125 give 1 and 2025.
  return {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900};
}

}  // namespace folianto
