// What tests/support/test_files.h makes with POSIX calls of its own.
#include <sys/stat.h>

#include "tests/support/test_files.h"

namespace folianto::testing {

bool MakeFifo(const std::string& path) {
  return ::mkfifo(path.c_str(), 0600) == 0;
}

}  // namespace folianto::testing
