// File names formed from data (a class page from its class code) as the
// host names them. On POSIX a name is bytes, and the data's bytes stand as
// they are; Windows names files in characters, so there each byte of 8-bit
// data becomes the character it stands for in the data's character set
// (ISO-8859-1 when the case table's ä is 0xE4, code page 437 otherwise;
// UTF-8 data as it is), and letter case is folded as Windows folds it.
// One implementation per system (host_name_posix.cc, host_name_windows.cc).
#ifndef FOLIANTO_IO_HOST_NAME_H_
#define FOLIANTO_IO_HOST_NAME_H_

#include <string>
#include <string_view>

#include "io/console.h"

namespace folianto {

// The name part `bytes` of data, as the program's locations hold names
// (UTF-8 on Windows).
std::string HostNameOfData(std::string_view bytes,
                           const DataCharacters& characters);

// The key under which two such name parts name one file on the host:
// equal keys, one file. POSIX: equal but for ASCII letter case ("MA",
// "ma"); Windows: equal but for letter case in any script ("\xC4", "\xE4"
// in ISO-8859-1).
std::string HostNameKey(std::string_view bytes,
                        const DataCharacters& characters);

// The UTF-8 form of the 8-bit data `bytes` (see above); shared by both
// systems so that it is tested everywhere.
std::string EightBitDataToUtf8(std::string_view bytes,
                               const DataCharacters& characters);

}  // namespace folianto

#endif  // FOLIANTO_IO_HOST_NAME_H_
