// The few facts that differ between the systems the program builds for, as
// constants that code on both can test; the one place that asks which
// system it is built for.
#ifndef FOLIANTO_IO_PLATFORM_H_
#define FOLIANTO_IO_PLATFORM_H_

#include <string_view>

namespace folianto {

#ifdef _WIN32
inline constexpr bool kWindowsHost = true;
// The characters that part the folders of a host path.
inline constexpr std::string_view kHostSeparators = "/\\";
// The separator that paths shown to the user carry.
inline constexpr char kShownSeparator = '\\';
#else
inline constexpr bool kWindowsHost = false;
inline constexpr std::string_view kHostSeparators = "/";
inline constexpr char kShownSeparator = '/';
#endif

}  // namespace folianto

#endif  // FOLIANTO_IO_PLATFORM_H_
