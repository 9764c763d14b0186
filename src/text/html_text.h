// Text of the compendium's data as it stands in the content of an HTML
// page: the characters that would start a tag or a character reference
// written as references.
#ifndef FOLIANTO_TEXT_HTML_TEXT_H_
#define FOLIANTO_TEXT_HTML_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace folianto {

// The length of the character reference at the start of `text`, or 0 when
// none starts there. A reference is "&", then a letter and letters or digits,
// ";" (a named one such as "&nbsp;"), or "&#" and decimal digits, ";", or
// "&#x" (or "&#X") and hexadecimal digits, ";".
size_t CharacterReferenceLength(std::string_view text);

// Appends `text` to `out` with "<" written "&lt;", ">" "&gt;" and every "&"
// that begins no character reference "&amp;"; a reference already in the
// text stays as it is, and so does every other byte ('"' included: the text
// goes into an element's content, never into an attribute). Bytes are
// compared as bytes, so the text may be in any 8-bit character set or in
// UTF-8.
void AppendHtmlText(std::string_view text, std::string& out);

// `text` as AppendHtmlText writes it.
std::string HtmlText(std::string_view text);

}  // namespace folianto

#endif  // FOLIANTO_TEXT_HTML_TEXT_H_
