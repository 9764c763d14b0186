// The program's UTF-8 paths in the form the Windows API takes them: UTF-16,
// and an absolute path in its long form ("\\?\C:\..." or
// "\\?\UNC\server\share\..."), which no limit of 260 characters holds.
// Pure functions, the same on every system, so that they are tested
// everywhere.
#ifndef FOLIANTO_IO_WIDE_PATH_H_
#define FOLIANTO_IO_WIDE_PATH_H_

#include <string>
#include <string_view>

namespace folianto {

// UTF-8 as UTF-16. A byte that begins no valid UTF-8 sequence (an 8-bit
// byte of the data that reached a name) stands for the character of its
// value (ISO-8859-1), so that different bytes never give one name.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-16 as UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// `path` with every "/" as "\".
std::u16string WithBackslashes(std::u16string path);

// The long form of the absolute path `full_path` (as GetFullPathNameW
// gives it): "\\?\" before a drive letter's path, "\\?\UNC\" for
// "\\server\share\..."; a path already in a "\\?\" or "\\.\" form, or one
// that is not absolute, stays as it is.
std::u16string LongPathForm(std::u16string_view full_path);

}  // namespace folianto

#endif  // FOLIANTO_IO_WIDE_PATH_H_
