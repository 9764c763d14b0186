// Names from data on POSIX: bytes, as they are.
#include "io/host_name.h"
#include "text/characters.h"

namespace folianto {

std::string HostNameOfData(std::string_view bytes,
                           const DataCharacters& /*characters*/) {
  return std::string(bytes);
}

std::string HostNameKey(std::string_view bytes,
                        const DataCharacters& /*characters*/) {
  std::string key(bytes);
  AsciiUpperCase(key);
  return key;
}

}  // namespace folianto
