// The program's entry: command line, console mode, date, and the one place
// where a run ends, however it ends.
#ifndef FOLIANTO_DRIVER_RUN_MAIN_H_
#define FOLIANTO_DRIVER_RUN_MAIN_H_

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace folianto {

class Console;

// What RunMain reads of the process around it.
struct ProcessEnvironment {
  bool stdout_is_terminal = false;
  std::optional<std::string> no_color;           // NO_COLOR
  std::optional<std::string> source_date_epoch;  // SOURCE_DATE_EPOCH
};

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFileFault = 1;
inline constexpr int kExitRunAbort = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStrictDataFault = 3;

// Runs the program with `args` (without the program name); console output
// goes to `out`, fault messages to `err`. Returns the exit status.
int RunMain(const std::vector<std::string>& args, const ProcessEnvironment& env,
            std::ostream& out, std::ostream& err);

// Runs `phases` and finishes `console` however they end. Returns kExitDone
// when they return; on a FileFault it ends the open console line, prints the
// fault's message on `err` and returns kExitFileFault; on a RunAbort, whose
// reason the console shows already, it ends the open line and returns
// kExitRunAbort; out of memory (std::bad_alloc) is a file fault with
// kOutOfMemoryMessage.
int RunPhases(const std::function<void()>& phases, Console& console,
              std::ostream& err);

// The same for the real process; running out of memory before the console
// exists ends it as in RunPhases.
int RunMain(int argc, char** argv);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_RUN_MAIN_H_
