/*
 * Walks once through a page and sorts what it meets into tags and faults. The walk stops at "&",
 * which must begin a character reference, and at "<", which must open a tag; other characters are
 * passed over. TagEnd() finds the end of a tag and the walk goes on behind it, so an "&" inside a
 * tag is not checked. A fault does not stop the scan, except for a tag without an end, which
 * leaves no place to resume.
 */
#include "tests/support/html_tags.h"

namespace folianto::testing {

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether a character reference starts at `at`: "&name;", "&#digits;" or
// "&#xhex;". Written apart from the program's own test, as the tests'
// oracle.
bool ReferenceAt(std::string_view html, size_t at) {
  size_t i = at + 1;
  bool (*holds)(char) = nullptr;
  if (i < html.size() && IsLetter(html[i])) {
    holds = [](char c) { return IsLetter(c) || IsDigit(c); };
  } else if (i < html.size() && html[i] == '#') {
    ++i;
    if (i < html.size() && (html[i] == 'x' || html[i] == 'X')) {
      ++i;
      holds = IsHex;
    } else {
      holds = IsDigit;
    }
  } else {
    return false;
  }
  // At least one character must stand before the ";". In "&#xE4;" `first` is 3 and `i` stops at 5,
  // on the ";"; in "&#;" `i` does not move and the test fails. Names are not looked up, so "&foo;"
  // passes.
  const size_t first = i;
  while (i < html.size() && holds(html[i])) ++i;
  return i > first && i < html.size() && html[i] == ';';
}

// The line around `at`, for a fault's text.
std::string LineAround(std::string_view html, size_t at) {
  const size_t begin = html.rfind('\n', at);
  const size_t end = html.find_first_of("\r\n", at);
  const size_t from = begin == std::string_view::npos ? 0 : begin + 1;
  return std::string(html.substr(from, end == std::string_view::npos
                                           ? std::string_view::npos
                                           : end - from));
}

// Where the tag that opens at `at` ends (one past its ">"), or npos.
size_t TagEnd(std::string_view html, size_t at) {
  char quote = '\0';
  bool after_equals = false;
  for (size_t i = at + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
      continue;
    }
    // A quote opens a value only behind "=", with blanks allowed between them. Elsewhere it is an
    // ordinary character, so a stray one does not hide the ">" that follows.
    if (after_equals && (c == '"' || c == '\'')) {
      quote = c;
      after_equals = false;
      continue;
    }
    if (c == '>') return i + 1;
    if (c == '=') {
      after_equals = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      after_equals = false;
    }
  }
  return std::string_view::npos;
}

}  // namespace

HtmlScan ScanHtml(std::string_view html) {
  HtmlScan scan;
  size_t at = 0;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '&') {
      if (!ReferenceAt(html, at)) {
        scan.faults.push_back("\"&\" without a reference: " +
                              LineAround(html, at));
      }
      ++at;
      continue;
    }
    if (c != '<') {
      ++at;
      continue;
    }
    // At the end of the text '\0' stands in for the next character, which makes a final "<" a
    // fault.
    const char next = at + 1 < html.size() ? html[at + 1] : '\0';
    if (!IsLetter(next) && next != '/' && next != '!' && next != '?') {
      scan.faults.push_back("\"<\" that opens no tag: " + LineAround(html, at));
      ++at;
      continue;
    }
    const size_t end = TagEnd(html, at);
    if (end == std::string_view::npos) {
      scan.faults.push_back("tag without \">\": " + LineAround(html, at));
      break;
    }
    scan.tags.emplace_back(html.substr(at, end - at));
    at = end;
  }
  return scan;
}

}  // namespace folianto::testing
