// The command line: folianto [-C DIR] [--check | --sort] [-q|--quiet]
// [--color=auto|always|never] [--strict] [-h|--help] [--version]. -C and
// --color also take their value as the next argument, --root and --color
// also after "=".
#ifndef FOLIANTO_DRIVER_COMMAND_LINE_H_
#define FOLIANTO_DRIVER_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace folianto {

enum class ColorChoice { kAuto, kAlways, kNever };

// What the program does: a run, the check of the inputs alone (--check),
// or the sorting of the index source (--sort).
enum class Mode { kRun, kCheck, kSort };

struct CommandLine {
  std::string root = ".";  // the compendium root
  Mode mode = Mode::kRun;
  ColorChoice color = ColorChoice::kAuto;
  bool strict = false;  // exit status 3 when a data fault was reported
  // A run shows its faults and nothing else; --check ignores it, and with
  // --sort it is a usage error.
  bool quiet = false;
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  CommandLine options;
  // Empty, or the one-line usage error message (code page 437).
  std::string error;
};

// `args` are the arguments without the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The help text (code page 437), lines ended by LF.
std::string HelpText();

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_COMMAND_LINE_H_
