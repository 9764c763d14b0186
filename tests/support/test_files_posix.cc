// What tests/support/test_files.h makes and counts with POSIX calls of
// its own.
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_files.h"

namespace folianto::testing {

bool MakeFifo(const std::string& path) {
  return ::mkfifo(path.c_str(), 0600) == 0;
}

size_t OpenFiles() {
  size_t count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

}  // namespace folianto::testing
