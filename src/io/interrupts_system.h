// What the end of a run asks of the system it runs on, for the part of
// io/interrupts.h that is the same on every system.
#ifndef FOLIANTO_IO_INTERRUPTS_SYSTEM_H_
#define FOLIANTO_IO_INTERRUPTS_SYSTEM_H_

#include <string_view>

namespace folianto {

// The bytes set by SetInterruptConsoleText; safe in a signal handler.
std::string_view InterruptConsoleText() noexcept;

// Writes all of `bytes` to standard error, as far as it takes them; safe
// in a signal handler.
void WriteToStandardError(std::string_view bytes) noexcept;

// Ends the process with `status` at once: no destructor, no flush of the
// C library's streams.
[[noreturn]] void EndProcess(int status) noexcept;

}  // namespace folianto

#endif  // FOLIANTO_IO_INTERRUPTS_SYSTEM_H_
