// Single bytes of the data files: decimal and level digits and ASCII letter
// case. Only the ASCII letters change case; every other byte, the special
// characters of the case table included, stays as it is.
#ifndef FOLIANTO_TEXT_CHARACTERS_H_
#define FOLIANTO_TEXT_CHARACTERS_H_

#include <string>

namespace folianto {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A spell line holds one of these in column 2.
inline bool IsLevelDigit(char c) { return c >= '1' && c <= '9'; }

inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

// `text` with a to z upper-cased; changes `text` in place and returns it.
inline std::string& AsciiUpperCase(std::string& text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

}  // namespace folianto

#endif  // FOLIANTO_TEXT_CHARACTERS_H_
