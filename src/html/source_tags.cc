/*
 * Turns a spell's source reference into the HTML of its right-hand cell and supplies the fixed
 * text around a row's running number. MarkToHtml empties the caller's string and each branch then
 * appends to it, with the shown parts of the reference passing through AppendHtmlText.
 */
#include "html/source_tags.h"

#include "text/html_text.h"
#include "text/numbers.h"
#include "text/source_marker.h"

namespace folianto {

namespace {

constexpr std::string_view kSmallFont = "<FONT SIZE=\"-1\">";
// "AÜB" and "AÜM", in the program's code page.
constexpr std::string_view kAbbreviationB =
    "A\x9A"
    "B";
// Split like kAbbreviationB, where the split is required: B is a hexadecimal digit, so "\x9AB"
// would be read as one escape.
constexpr std::string_view kAbbreviationM =
    "A\x9A"
    "M";

// Only appends, so `tag` must have been cleared before.
void Abbreviated(std::string_view abbreviation, std::string_view rest,
                 std::string& tag) {
  tag.append(kSmallFont).append("(").append(abbreviation);
  tag.append(")</FONT> ");
  AppendHtmlText(rest, tag);
}

}  // namespace

void MarkToHtml(std::string_view reference, const LabelPages& labels,
                std::string_view doc_version, const CaseTable& cases,
                std::string& tag) {
  tag.clear();
  if (!HasSourceMarker(reference)) {
    AppendHtmlText(reference, tag);
    return;
  }
  const std::string_view rest = reference.substr(1);
  switch (reference[0]) {
    case 'a':
      Abbreviated("ALM", rest, tag);
      return;
    case 'b':
      Abbreviated(ToDataChars(kAbbreviationB, cases), rest, tag);
      return;
    case 'm':
      Abbreviated(ToDataChars(kAbbreviationM, cases), rest, tag);
      return;
    case 'r':
      Abbreviated("RA1", rest, tag);
      return;
    case 'v':
      Abbreviated("VK", rest, tag);
      return;
    case 't':
      tag.append(kSmallFont).append("(Kelm").append(doc_version);
      tag.append(")</FONT>")
          .append(NumberText(labels.PageOf(ReadIntegerDigits(rest))));
      return;
    case '(': {
      const size_t close = reference.find(')');
      // Without ")" the head is empty and the whole reference counts as the rest; for "(X)5" the
      // head is "(X)" and the rest "5".
      const size_t head_length =
          close == std::string_view::npos ? 0 : close + 1;
      tag.append(kSmallFont);
      AppendHtmlText(reference.substr(0, head_length), tag);
      tag.append("</FONT> ");
      AppendHtmlText(reference.substr(head_length), tag);
      return;
    }
    default:
      AppendHtmlText(reference, tag);
      return;
  }
}

// Open and Close need the same `bold` for one cell, or its tags do not pair up.
std::string_view LevelCell::Open(bool bold) {
  return bold ? "<FONT SIZE=-2><U><B>" : "<FONT SIZE=-2>";
}

std::string_view LevelCell::Close(bool bold) {
  return bold ? "</B></U></FONT>&nbsp;" : "</FONT>&nbsp;";
}

}  // namespace folianto
