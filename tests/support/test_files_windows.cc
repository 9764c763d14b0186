// What tests/support/test_files.h makes and counts on Windows, where a
// file system has no FIFOs and open files are handles.
#include <windows.h>

#include "tests/support/test_files.h"

namespace folianto::testing {

bool MakeFifo(const std::string& /*path*/) { return false; }

size_t OpenFiles() {
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return count;
}

}  // namespace folianto::testing
