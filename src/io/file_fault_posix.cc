// The errors that only POSIX systems have.
#include <cerrno>

#include "io/file_fault.h"

namespace folianto {

std::string_view SystemOnlyErrnoReason(int error_number) {
  switch (error_number) {
    case EDQUOT:
      return "das Speicherkontingent ist ersch\x94pft";
    default:
      return {};
  }
}

}  // namespace folianto
