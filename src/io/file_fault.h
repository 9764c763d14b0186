// The two ways a run ends early: a file fault, and the program's own abort.
#ifndef FOLIANTO_IO_FILE_FAULT_H_
#define FOLIANTO_IO_FILE_FAULT_H_

#include <stdexcept>
#include <string>

namespace folianto {

// Thrown by the file layer when a file or folder cannot be opened, read,
// created, written or replaced. RunMain catches it once, prints its message
// on standard error and ends the run with exit status 1. The message is
// UTF-8 and names the host path and the reason.
class FileFault : public std::runtime_error {
 public:
  explicit FileFault(const std::string& message)
      : std::runtime_error(message) {}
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

// "Folianto: " + what + " " + path + " " + failure + ": " + reason, with
// `what` and `failure` given as the program's code page 437 texts.
FileFault MakeFileFault(std::string_view what, std::string_view path,
                        std::string_view failure, std::string_view reason);

// Why a system call failed, for `error_number` as errno gives it: a German
// text (code page 437) for the errors a user meets (a missing file, no
// permission, a full disk, ...), the C library's own text for any other.
std::string ErrnoReason(int error_number);

// The same as MakeFileFault with the reason taken from errno (ErrnoReason);
// a system call that ran out of memory (ENOMEM) gives kOutOfMemoryMessage.
FileFault MakeFileFaultFromErrno(std::string_view what, std::string_view path,
                                 std::string_view failure, int error_number);

}  // namespace folianto

#endif  // FOLIANTO_IO_FILE_FAULT_H_
