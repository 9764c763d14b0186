/*
 * Converts 8-bit data to UTF-8 byte by byte, the character table choosing the set.
 */
#include "io/host_name.h"

#include "text/code_page.h"

namespace folianto {

std::string EightBitDataToUtf8(std::string_view bytes,
                               const DataCharacters& characters) {
  const bool latin1 = characters.specials[0] == "\xE4";
  std::string utf8;
  utf8.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, 0xE4 would otherwise widen to 0xFFFFFFE4.
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(utf8,
               latin1 ? static_cast<char32_t>(byte) : Cp437CodePoint(byte));
  }
  return utf8;
}

}  // namespace folianto
