/*
 * Converts names between UTF-8 and UTF-16 and puts absolute paths into the long form. Both
 * conversions accept every input: what is not well formed is replaced piece by piece, never
 * refused. LongPathForm recognises only backslashes, so a path with slashes must have them
 * replaced before it gets there.
 */
#include "io/wide_path.h"

#include <cstdint>

namespace folianto {

namespace {

// The length of the UTF-8 sequence at the start of `bytes` and its code
// point, or 0 when no valid (shortest, not a surrogate, at most U+10FFFF)
// sequence starts there.
size_t DecodeUtf8(std::string_view bytes, char32_t& code_point) {
  // `bytes` must not be empty, since its first byte is read unchecked. The cast keeps bytes from
  // 0x80 up positive where char is signed.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t first = byte(0);
  if (first < 0x80) {
    code_point = first;
    return 1;
  }
  size_t length;
  char32_t value;
  // The smallest value that needs this length. C0 AF decodes to 0x2F, which is below 0x80, and so
  // counts as invalid.
  char32_t least;
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    value = first & 0x1F;
    least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    value = first & 0x0F;
    least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    value = first & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  code_point = value;
  return length;
}

void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

bool StartsWith(std::u16string_view text, std::u16string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 has bytes, so the string does not grow again.
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t code_point;
    size_t length = DecodeUtf8(utf8, code_point);
    if (length == 0) {
      // Only this byte is consumed and decoding starts anew at the next one: C3 before "(" gives
      // U+00C3, then "(".
      code_point = static_cast<uint8_t>(utf8[0]);
      length = 1;
    }
    if (code_point < 0x10000) {
      out += static_cast<char16_t>(code_point);
    } else {
      // U+1F4DA leaves 0xF4DA: its upper ten bits, 0x3D, give D83D and its lower ten, 0xDA, give
      // DCDA.
      code_point -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code_point >> 10));
      out += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
    }
    utf8.remove_prefix(length);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() &&
        utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // D83D DCDA gives 0x10000 + 0xF400 + 0xDA = U+1F4DA; the second unit is then skipped.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = 0xFFFD;
    }
    AppendUtf8(unit, out);
  }
  return out;
}

std::u16string WithBackslashes(std::u16string path) {
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

std::u16string LongPathForm(std::u16string_view full_path) {
  // Tested before the plain "\\" below, which these prefixes match too; otherwise "\\?\C:\comp"
  // would be taken for a server's path.
  if (StartsWith(full_path, u"\\\\?\\") || StartsWith(full_path, u"\\\\.\\")) {
    return std::u16string(full_path);
  }
  if (StartsWith(full_path, u"\\\\")) {
    return u"\\\\?\\UNC\\" + std::u16string(full_path.substr(2));
  }
  // The backslash at index 2 is required because "C:comp" is relative to the current directory of
  // that drive.
  const bool drive = full_path.size() >= 3 && full_path[1] == u':' &&
                     full_path[2] == u'\\' &&
                     ((full_path[0] >= u'A' && full_path[0] <= u'Z') ||
                      (full_path[0] >= u'a' && full_path[0] <= u'z'));
  if (drive) return u"\\\\?\\" + std::u16string(full_path);
  return std::u16string(full_path);
}

}  // namespace folianto
