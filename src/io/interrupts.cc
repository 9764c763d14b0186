// The part of the end of an interrupted run that is the same on every
// system: the console text of the handler and the end of a run out of
// memory.
#include "io/interrupts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "io/file_fault.h"
#include "io/interrupts_system.h"
#include "io/temporary_names.h"

namespace folianto {

namespace {

// What the handler writes to standard output, set before any interruption
// can come.
char console_text[16] = {};
size_t console_text_size = 0;

}  // namespace

std::string_view InterruptConsoleText() noexcept {
  return std::string_view(console_text, console_text_size);
}

void InstallOutOfMemoryEnd() {
  std::set_terminate([] {
    {
      const InterruptsDeferred deferred;
      RemoveRegisteredTemporaries();
    }
    bool out_of_memory = false;
    if (const std::exception_ptr active = std::current_exception()) {
      try {
        std::rethrow_exception(active);
      } catch (const std::bad_alloc&) {
        out_of_memory = true;
      } catch (...) {
      }
    } else {
      // The runtime calls std::terminate without an exception when it
      // cannot allocate the one thrown; the program itself never does.
      out_of_memory = true;
    }
    if (!out_of_memory) std::abort();
    WriteToStandardError(kOutOfMemoryMessage);
    WriteToStandardError("\n");
    EndProcess(1);
  });
}

void SetInterruptConsoleText(std::string_view text) {
  const InterruptsDeferred deferred;
  console_text_size = std::min(text.size(), sizeof console_text - 1);
  if (console_text_size > 0) {
    std::memcpy(console_text, text.data(), console_text_size);
  }
}

}  // namespace folianto
