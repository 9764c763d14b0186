// The errors that only some systems have: none on Windows, whose own
// errors the file layer turns into the standard errno values.
#include "io/file_fault.h"

namespace folianto {

std::string_view SystemOnlyErrnoReason(int /*error_number*/) { return {}; }

}  // namespace folianto
