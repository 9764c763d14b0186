// The exceptions that end a run early: FileFault, the one fault of the file
// layer, with its messages formed in one place (the program's texts of what
// failed, and errno in German), and RunAbort, the program's own end of a
// run. A signal or running out of memory outside the phases ends a run
// through io/interrupts.h instead.
#ifndef FOLIANTO_IO_FILE_FAULT_H_
#define FOLIANTO_IO_FILE_FAULT_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace folianto {

// Thrown by the file layer when a file or folder cannot be opened, read,
// created, written or replaced. RunMain catches it once, prints its message
// on standard error and ends the run with exit status 1. The message is
// UTF-8 and names the host path and the reason.
//
// A fault of one file (not of a folder) also names that file apart: its
// path as the message shows it, the rest of the message behind that path,
// and the line of the file that it concerns (1 for the file as a whole),
// so that a report can show it as PATH:LINE: TEXT (--check does so for its
// inputs, on standard output).
class FileFault : public std::runtime_error {
 public:
  explicit FileFault(const std::string& message)
      : std::runtime_error(message) {}
  FileFault(const std::string& message, std::string file, std::string detail,
            int64_t line)
      : std::runtime_error(message),
        file_(std::move(file)),
        detail_(std::move(detail)),
        line_(line) {}

  // The file the fault names; empty when it names none.
  const std::string& file() const { return file_; }
  // The message behind the file's path (UTF-8), without the blank or the
  // ": " that separates them.
  const std::string& detail() const { return detail_; }
  int64_t line() const { return line_; }

 private:
  std::string file_;
  std::string detail_;
  int64_t line_ = 1;
};

// Thrown where the program itself ends the run at once, after it has shown
// why on the console (a call of WorkOnFile with an unknown kind). RunMain
// catches it once, finishes the console and ends the run with exit status
// 1; no later phase runs, and the output file being written stays as it was.
class RunAbort : public std::runtime_error {
 public:
  explicit RunAbort(const std::string& reason) : std::runtime_error(reason) {}
};

// The message of a run that ran out of memory, a file fault as well.
inline constexpr const char* kOutOfMemoryMessage =
    "Folianto: zu wenig Arbeitsspeicher";

// The program's texts of file faults, in code page 437: what failed ...
inline constexpr std::string_view kFile = "Datei";
inline constexpr std::string_view kFolder = "Verzeichnis";
// ... and how.
inline constexpr std::string_view kCannotOpen =
    "kann nicht ge\x94"
    "ffnet werden";
inline constexpr std::string_view kCannotRead = "kann nicht gelesen werden";
inline constexpr std::string_view kCannotCreate = "kann nicht angelegt werden";
inline constexpr std::string_view kCannotWrite =
    "kann nicht geschrieben werden";
inline constexpr std::string_view kCannotReplace = "kann nicht ersetzt werden";
inline constexpr std::string_view kAmbiguous = "ist mehrdeutig";

// "Folianto: " + what + " " + path + text, with `what` and `text` given as
// the program's code page 437 texts and `path` as the host has it, shown
// as the console shows paths (ShownPath); an empty `what` leaves out its
// blank as well ("Folianto: " + path + text).
FileFault MakePathFault(std::string_view what, std::string_view path,
                        std::string_view text);

// The same for a fault of line `line` of the file at `path`: "Folianto:
// Datei " + path + ": " + text.
FileFault MakeLineFault(std::string_view path, int64_t line,
                        std::string_view text);

// "Folianto: " + what + " " + path + " " + failure + ": " + reason, with
// `what` and `failure` given as the program's code page 437 texts and
// `reason` in UTF-8.
FileFault MakeFileFault(std::string_view what, std::string_view path,
                        std::string_view failure, std::string_view reason);

// The fault of an output at `path` that is a symbolic link: the program
// writes through no link and never replaces one.
FileFault SymbolicLinkFault(std::string_view path);

// The fault of a file at `path` that is a folder, a FIFO, a device or any
// other entry that is not a regular file.
FileFault NotARegularFileFault(std::string_view path);

// The fault of a file at `path` that another program changed during the
// run: an input read in two versions, or a file in place that the run
// compared with. kChangedDuringRun is its text behind the path.
inline constexpr std::string_view kChangedDuringRun =
    "wurde w\x84hrend des Laufs ge\x84ndert";
FileFault ChangedDuringRunFault(std::string_view path);

// The fault of an output at `path` that has the read-only attribute (on
// Windows, where a move would not keep it).
FileFault ReadOnlyFault(std::string_view path);

// The fault of an output at `path` that another program held open for as
// long as the run tried to replace it (on Windows).
FileFault InUseFault(std::string_view path);

// The fault of a temporary file that cannot be created in the folder at
// `folder` (as messages show it), for `error_number` as errno gives it: it
// names the folder, since the file it would become does not matter to the
// reason.
FileFault TemporaryFault(std::string_view folder, int error_number);

// Why a system call failed, for `error_number` as errno gives it: a German
// text (code page 437) for the errors a user meets (a missing file, no
// permission, a full disk, ...), the C library's own text for any other.
std::string ErrnoReason(int error_number);

// The text of an error that only some systems have (POSIX: EDQUOT), in
// code page 437; empty for any other. Implemented per system.
std::string_view SystemOnlyErrnoReason(int error_number);

// The same as MakeFileFault with the reason taken from errno (ErrnoReason);
// a system call that ran out of memory (ENOMEM) gives kOutOfMemoryMessage.
// The one place where errno becomes a file fault.
FileFault MakeFileFaultFromErrno(std::string_view what, std::string_view path,
                                 std::string_view failure, int error_number);

}  // namespace folianto

#endif  // FOLIANTO_IO_FILE_FAULT_H_
