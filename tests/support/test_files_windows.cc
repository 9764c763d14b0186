// What tests/support/test_files.h makes on Windows, where a file system
// has no FIFOs.
#include "tests/support/test_files.h"

namespace folianto::testing {

bool MakeFifo(const std::string& /*path*/) { return false; }

}  // namespace folianto::testing
