// A small scanner of HTML text for the tests of the pages: the tags of a
// page as a browser's tokenizer opens them, and the characters of its text
// that a browser would not show as they stand.
#ifndef FOLIANTO_TESTS_SUPPORT_HTML_TAGS_H_
#define FOLIANTO_TESTS_SUPPORT_HTML_TAGS_H_

#include <string>
#include <string_view>
#include <vector>

namespace folianto::testing {

struct HtmlScan {
  // Every tag, from its "<" to its ">", in page order. A "<" followed by an
  // ASCII letter, "/", "!" or "?" opens a tag; it ends at the first ">"
  // that stands outside an attribute value in quotes ("..." or '...'
  // behind "=").
  std::vector<std::string> tags;
  // What is wrong in the text between the tags, each with the line it
  // stands on: a "<" that opens no tag, an "&" that begins no character
  // reference, a tag without its ">".
  std::vector<std::string> faults;
};

HtmlScan ScanHtml(std::string_view html);

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_SUPPORT_HTML_TAGS_H_
