#include "html/source_tags.h"

#include "text/numbers.h"

namespace folianto {

namespace {

constexpr std::string_view kSmallFont = "<FONT SIZE=\"-1\">";
// "AÜB" and "AÜM", in the program's code page.
constexpr std::string_view kAbbreviationB =
    "A\x9A"
    "B";
constexpr std::string_view kAbbreviationM =
    "A\x9A"
    "M";

std::string Abbreviated(std::string_view abbreviation, std::string_view rest) {
  std::string tag(kSmallFont);
  tag += "(";
  tag += abbreviation;
  tag += ")</FONT> ";
  tag += rest;
  return tag;
}

}  // namespace

std::string MarkToHtml(std::string_view reference, const LabelPages& labels,
                       std::string_view doc_version, const CaseTable& cases) {
  if (reference.empty()) return std::string();
  const std::string_view rest = reference.substr(1);
  switch (reference[0]) {
    case 'a':
      return Abbreviated("ALM", rest);
    case 'b':
      return Abbreviated(ToDataChars(kAbbreviationB, cases), rest);
    case 'm':
      return Abbreviated(ToDataChars(kAbbreviationM, cases), rest);
    case 'r':
      return Abbreviated("RA1", rest);
    case 'v':
      return Abbreviated("VK", rest);
    case 't':
      return std::string(kSmallFont) + "(Kelm" + std::string(doc_version) +
             ")</FONT>" + NumberText(labels.PageOf(ReadIntegerDigits(rest)));
    case '(': {
      const size_t close = reference.find(')');
      const size_t head_length =
          close == std::string_view::npos ? 0 : close + 1;
      return std::string(kSmallFont) +
             std::string(reference.substr(0, head_length)) + "</FONT> " +
             std::string(reference.substr(head_length));
    }
    default:
      return std::string(reference);
  }
}

std::string_view LevelCell::Open(bool bold) {
  return bold ? "<FONT SIZE=-2><U><B>" : "<FONT SIZE=-2>";
}

std::string_view LevelCell::Close(bool bold) {
  return bold ? "</B></U></FONT>&nbsp;" : "</FONT>&nbsp;";
}

}  // namespace folianto
