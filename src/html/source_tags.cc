#include "html/source_tags.h"

#include <algorithm>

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
      return Abbreviated(ToDataChars(std::string(kAbbreviationB), cases), rest);
    case 'm':
      return Abbreviated(ToDataChars(std::string(kAbbreviationM), cases), rest);
    case 'r':
      return Abbreviated("RA1", rest);
    case 'v':
      return Abbreviated("VK", rest);
    case 't':
      return std::string(kSmallFont) + "(Kelm" + std::string(doc_version) +
             ")</FONT>" + NumberText(labels.PageOf(ReadInteger(rest)));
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

std::string_view LevelCell(int64_t number, bool bold, LevelCellBuffer& buffer) {
  constexpr std::string_view kPlainOpen = "<FONT SIZE=-2>";
  constexpr std::string_view kPlainClose = "</FONT>&nbsp;";
  constexpr std::string_view kBoldOpen = "<FONT SIZE=-2><U><B>";
  constexpr std::string_view kBoldClose = "</B></U></FONT>&nbsp;";
  static_assert(kBoldOpen.size() + 3 + kBoldClose.size() <= sizeof buffer.bytes);
  // The digits without sign, padded with zeros to at least three.
  const uint64_t magnitude =
      number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  const uint64_t last_three = magnitude % 1000;
  const std::string_view open = bold ? kBoldOpen : kPlainOpen;
  const std::string_view close = bold ? kBoldClose : kPlainClose;
  char* out = buffer.bytes;
  out = std::copy(open.begin(), open.end(), out);
  *out++ = static_cast<char>('0' + last_three / 100);
  *out++ = static_cast<char>('0' + last_three / 10 % 10);
  *out++ = static_cast<char>('0' + last_three % 10);
  out = std::copy(close.begin(), close.end(), out);
  return std::string_view(buffer.bytes, static_cast<size_t>(out - buffer.bytes));
}

std::string LevelCell(int64_t number, bool bold) {
  LevelCellBuffer buffer;
  return std::string(LevelCell(number, bold, buffer));
}

}  // namespace folianto
