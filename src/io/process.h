// What the program takes from its process and the system around it: the
// arguments as UTF-8, the environment, standard output and standard error
// as byte streams, whether standard output is a terminal, and today's
// local date. One implementation per system (process_posix.cc,
// process_windows.cc).
#ifndef FOLIANTO_IO_PROCESS_H_
#define FOLIANTO_IO_PROCESS_H_

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace folianto {

// The arguments of the program (without its name), in UTF-8: `argv` as it
// is on POSIX; on Windows the command line as the system holds it (UTF-16),
// split as the C runtime splits it and turned into UTF-8, so that no
// character is lost to a code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The value of the environment variable `name`, in UTF-8; nothing when it
// is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// Makes standard output and standard error carry bytes as they are (on
// Windows: binary mode, no CR LF, no end at 0x1A, no code page; text to a
// console window goes to it as UTF-16, so that umlauts show whatever its
// code page) and switches a console window's terminal sequences on where
// the system can. Call once, before anything is written.
void PrepareStandardStreams();

// Whether standard output is a terminal that renders the program's escape
// sequences (on Windows: a console whose terminal sequences are on).
bool StandardOutputIsTerminal();

// The streams of standard output and standard error, as
// PrepareStandardStreams set them up.
std::ostream& StandardOutput();
std::ostream& StandardError();

// Today's date in the local time zone.
struct CivilDate {
  int day = 1;
  int month = 1;
  int year = 1970;
};
CivilDate LocalToday();

}  // namespace folianto

#endif  // FOLIANTO_IO_PROCESS_H_
