#include "io/file_fault.h"

#include <cerrno>
#include <cstring>

#include "io/console.h"

namespace folianto {

FileFault MakeFileFault(std::string_view what, std::string_view path,
                        std::string_view failure, std::string_view reason) {
  std::string message = "Folianto: ";
  message += Cp437ToUtf8(what);
  message += ' ';
  message += path;
  message += ' ';
  message += Cp437ToUtf8(failure);
  message += ": ";
  message += reason;
  return FileFault(message);
}

FileFault MakeFileFaultFromErrno(std::string_view what, std::string_view path,
                                 std::string_view failure, int error_number) {
  if (error_number == ENOMEM) return FileFault(kOutOfMemoryMessage);
  // The program never sets a locale, so the reason is the C library's
  // English text, as in "No such file or directory".
  return MakeFileFault(what, path, failure, std::strerror(error_number));
}

}  // namespace folianto
