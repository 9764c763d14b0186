#include "driver/run_main.h"

#include <new>
#include <string_view>

#include "driver/check_mode.h"
#include "driver/command_line.h"
#include "driver/prepare_root.h"
#include "driver/run_date.h"
#include "driver/run_driver.h"
#include "driver/sort_mode.h"
#include "io/console.h"
#include "io/file_fault.h"
#include "io/file_set.h"
#include "io/input_files.h"
#include "io/interrupts.h"
#include "io/ordered_tasks.h"
#include "io/process.h"
#include "io/replaced_file_closer.h"
#include "text/code_page.h"

namespace folianto {

namespace {

ConsoleMode ChooseMode(ColorChoice choice, const ProcessEnvironment& env) {
  switch (choice) {
    case ColorChoice::kAlways:
      return ConsoleMode::kTerminal;
    case ColorChoice::kNever:
      return ConsoleMode::kPlain;
    case ColorChoice::kAuto:
      break;
  }
  const bool no_color = env.no_color.has_value() && !env.no_color->empty();
  return env.stdout_is_terminal && !no_color ? ConsoleMode::kTerminal
                                             : ConsoleMode::kPlain;
}

// The one place where the end of a run is decided, called in a handler
// with the exception that ends the run in flight: a FileFault prints its
// message, a RunAbort has shown its reason on the console already, and
// running out of memory is a file fault whose message needs no memory of
// its own. The open console line is ended and the console finished first,
// when there is one. Any other exception goes on.
int EndOfRun(Console* console, std::ostream& err) {
  const auto finish_console = [&] {
    if (console == nullptr) return;
    console->EndOpenLine();
    console->Finish();
  };
  try {
    throw;
  } catch (const FileFault& fault) {
    finish_console();
    err << fault.what() << '\n';
    return kExitFileFault;
  } catch (const RunAbort&) {
    finish_console();
    return kExitRunAbort;
  } catch (const std::bad_alloc&) {
    finish_console();
    err << kOutOfMemoryMessage << '\n';
    return kExitFileFault;
  }
}

}  // namespace

int RunPhases(const std::function<void()>& phases, Console& console,
              std::ostream& err) {
  // The files being written are discarded by their destructors as the
  // phases unwind.
  try {
    phases();
  } catch (...) {
    return EndOfRun(&console, err);
  }
  console.Finish();
  return kExitDone;
}

int RunMain(const std::vector<std::string>& args, const ProcessEnvironment& env,
            std::ostream& out, std::ostream& err) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    err << Cp437ToUtf8(parsed.error) << '\n';
    return kExitUsage;
  }
  const CommandLine& options = parsed.options;
  if (options.help) {
    out << Cp437ToUtf8(HelpText());
    return kExitDone;
  }
  if (options.version) {
    out << kTitle << '\n';
    return kExitDone;
  }

  if (options.mode == Mode::kCheck) {
    // A report for editors and logs: no colours, no title; nothing is
    // locked or written.
    Console console(out, ConsoleMode::kPlain);
    InputFiles inputs;
    const FileSet files(options.root, nullptr, &inputs);
    CheckOutcome outcome = CheckOutcome::kClean;
    const int status =
        RunPhases([&] { outcome = RunCheck(files, console); }, console, err);
    if (status != kExitDone) return status;
    switch (outcome) {
      case CheckOutcome::kClean:
        return kExitDone;
      case CheckOutcome::kFaults:
        return kExitStrictDataFault;
      case CheckOutcome::kInputFault:
        break;
    }
    return kExitFileFault;
  }

  // Only a run writes a date (on its pages); --sort ignores the setting.
  RunSettings settings;
  settings.threads = TaskThreads();
  if (options.mode == Mode::kRun && env.source_date_epoch.has_value()) {
    const EpochDate epoch = DateFromEpoch(*env.source_date_epoch);
    switch (epoch.fault) {
      case EpochDate::Fault::kNone:
        break;
      case EpochDate::Fault::kNotANumber:
        err << Cp437ToUtf8(
                   "Folianto: SOURCE_DATE_EPOCH muss eine nicht "
                   "negative ganze Zahl von Sekunden sein: \"")
            << ShownPath(*env.source_date_epoch) << "\"\n";
        return kExitUsage;
      case EpochDate::Fault::kPastYear9999:
        err << "Folianto: SOURCE_DATE_EPOCH muss ein Zeitpunkt bis zum Jahr "
               "9999 sein: \""
            << ShownPath(*env.source_date_epoch) << "\"\n";
        return kExitUsage;
    }
    settings.date = epoch.date;
  } else if (options.mode == Mode::kRun) {
    settings.date = LocalDate();
  }

  // Sorting prints a report, not a run's screen; a quiet run shows its
  // faults alone, whatever the colour choice.
  ConsoleMode mode = ChooseMode(options.color, env);
  if (options.mode == Mode::kSort) mode = ConsoleMode::kPlain;
  if (options.quiet) mode = ConsoleMode::kQuiet;
  Console console(out, mode);
  // An interrupted run on a terminal resets the attributes and ends the
  // line, so that its message stands on a line of its own, not grey.
  SetInterruptConsoleText(console.mode() == ConsoleMode::kTerminal
                              ? std::string(Console::kResetAttributes) + "\n"
                              : std::string());
  // Declared first, so that it closes the replaced files after the run.
  ReplacedFileCloser closer;
  // Every input, opened once by the start of the run and held to its end.
  InputFiles inputs;
  const FileSet files(options.root, &closer, &inputs);
  SortOutcome sorted = SortOutcome::kDone;
  const int status = RunPhases(
      [&] {
        try {
          if (options.mode == Mode::kSort) {
            sorted = RunSort(files, console);
          } else {
            RunDriver(files, console, settings);
          }
        } catch (const FileFault&) {
          // A read that failed because an input was cut short in place is
          // named for its cause.
          files.CheckInputsUnchanged();
          throw;
        }
      },
      console, err);
  if (status != kExitDone) return status;
  if (options.mode == Mode::kSort) {
    if (sorted == SortOutcome::kDone) return kExitDone;
    err << Cp437ToUtf8(kCharacterFaultsRefusal) << '\n';
    return kExitStrictDataFault;
  }
  if (options.strict && console.fault_count() > 0) return kExitStrictDataFault;
  return kExitDone;
}

int RunMain(int argc, char** argv) {
  // An interruption removes the run's temporary files; a closed console
  // pipe does not stop the run.
  InstallInterruptHandlers();
  InstallOutOfMemoryEnd();
  try {
    PrepareStandardStreams();
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    ProcessEnvironment env;
    env.stdout_is_terminal = StandardOutputIsTerminal();
    env.no_color = EnvironmentValue("NO_COLOR");
    env.source_date_epoch = EnvironmentValue("SOURCE_DATE_EPOCH");
    return RunMain(args, env, StandardOutput(), StandardError());
  } catch (...) {
    // Before the console exists: the arguments, the environment.
    return EndOfRun(nullptr, StandardError());
  }
}

}  // namespace folianto
