// Code page 437, the character set of the program's own texts: the Unicode
// character of each byte, and texts in it turned into UTF-8.
#ifndef FOLIANTO_TEXT_CODE_PAGE_H_
#define FOLIANTO_TEXT_CODE_PAGE_H_

#include <string>
#include <string_view>

namespace folianto {

// The Unicode code point that the code page 437 byte `byte` stands for; a
// byte below 0x80 stands for itself.
char32_t Cp437CodePoint(unsigned char byte);

// Appends the UTF-8 form of `code` (below U+10000) to `out`.
void AppendUtf8(std::string& out, char32_t code);

// The program's own texts are code page 437; this gives their UTF-8 form.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace folianto

#endif  // FOLIANTO_TEXT_CODE_PAGE_H_
