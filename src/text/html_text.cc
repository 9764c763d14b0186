#include "text/html_text.h"

#include "text/characters.h"

namespace folianto {

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || IsDigit(c); }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The length of a reference whose characters from `from` on are those that
// `holds` accepts, at least one, ended by ";"; 0 when the text has no such
// run there.
size_t ReferenceEndingAt(std::string_view text, size_t from,
                         bool (*holds)(char)) {
  size_t end = from;
  while (end < text.size() && holds(text[end])) ++end;
  if (end == from || end >= text.size() || text[end] != ';') return 0;
  return end + 1;
}

}  // namespace

size_t CharacterReferenceLength(std::string_view text) {
  if (text.size() < 3 || text[0] != '&') return 0;
  // text[1] is the first of the run.
  if (IsAsciiLetter(text[1])) {
    return ReferenceEndingAt(text, 1, IsAsciiLetterOrDigit);
  }
  if (text[1] != '#') return 0;
  if (text[2] == 'x' || text[2] == 'X') {
    return ReferenceEndingAt(text, 3, IsHexDigit);
  }
  return ReferenceEndingAt(text, 2, IsDigit);
}

void AppendHtmlText(std::string_view text, std::string& out) {
  size_t done = 0;  // the text before it is in `out`
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c != '<' && c != '>' && c != '&') continue;
    std::string_view written;
    if (c == '<') {
      written = "&lt;";
    } else if (c == '>') {
      written = "&gt;";
    } else if (const size_t kept = CharacterReferenceLength(text.substr(at))) {
      at += kept - 1;  // a reference of the text stays as it is
      continue;
    } else {
      written = "&amp;";
    }
    out.append(text, done, at - done).append(written);
    done = at + 1;
  }
  out.append(text, done);
}

std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlText(text, out);
  return out;
}

}  // namespace folianto
