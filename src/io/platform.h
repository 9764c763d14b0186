// The few facts that differ between the systems the program builds for, as
// constants that code on both can test; the one place that asks which
// system it is built for.
#ifndef FOLIANTO_IO_PLATFORM_H_
#define FOLIANTO_IO_PLATFORM_H_

#include <cstdint>
#include <string_view>

namespace folianto {

#ifdef _WIN32
inline constexpr bool kWindowsHost = true;
// The characters that part the folders of a host path.
inline constexpr std::string_view kHostSeparators = "/\\";
// The separator that paths shown to the user carry.
inline constexpr char kShownSeparator = '\\';
// The step between the native numbers of open files (Fd::native()):
// handles are multiples of four.
inline constexpr intptr_t kNativeFileStep = 4;
#else
inline constexpr bool kWindowsHost = false;
inline constexpr std::string_view kHostSeparators = "/";
inline constexpr char kShownSeparator = '/';
inline constexpr intptr_t kNativeFileStep = 1;  // descriptors count by one
#endif

}  // namespace folianto

#endif  // FOLIANTO_IO_PLATFORM_H_
