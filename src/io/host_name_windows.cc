// Names from data on Windows: characters, folded as Windows folds them.
#include <windows.h>

#include "io/host_name.h"
#include "io/wide_path.h"

namespace folianto {

std::string HostNameOfData(std::string_view bytes,
                           const DataCharacters& characters) {
  if (characters.utf8) return std::string(bytes);
  return EightBitDataToUtf8(bytes, characters);
}

std::string HostNameKey(std::string_view bytes,
                        const DataCharacters& characters) {
  std::u16string name = Utf8ToUtf16(HostNameOfData(bytes, characters));
  if (name.empty()) return {};
  // The file system's own folding is locale-free: the invariant one.
  std::wstring wide(name.begin(), name.end());
  std::wstring upper(wide.size(), L'\0');
  const int length =
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                      static_cast<int>(wide.size()), upper.data(),
                      static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length <= 0) return Utf16ToUtf8(name);
  upper.resize(static_cast<size_t>(length));
  return Utf16ToUtf8(std::u16string(upper.begin(), upper.end()));
}

}  // namespace folianto
