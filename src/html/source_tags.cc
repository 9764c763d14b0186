#include "html/source_tags.h"

#include "text/numbers.h"
#include "text/source_marker.h"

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
  if (!HasSourceMarker(reference)) return std::string(reference);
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

LevelCellFrame LevelCellFrameOf(bool bold) {
  if (bold) return {"<FONT SIZE=-2><U><B>", "</B></U></FONT>&nbsp;"};
  return {"<FONT SIZE=-2>", "</FONT>&nbsp;"};
}

void LevelCellDigits(int64_t number, char digits[3]) {
  // The last three digits without sign, "00" in front of shorter numbers.
  const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number)
                                        : static_cast<uint64_t>(number);
  const uint64_t last_three = magnitude % 1000;
  digits[0] = static_cast<char>('0' + last_three / 100);
  digits[1] = static_cast<char>('0' + last_three / 10 % 10);
  digits[2] = static_cast<char>('0' + last_three % 10);
}

std::string LevelCell(int64_t number, bool bold) {
  const LevelCellFrame frame = LevelCellFrameOf(bold);
  char digits[3];
  LevelCellDigits(number, digits);
  std::string cell(frame.open);
  cell.append(digits, 3);
  cell += frame.close;
  return cell;
}

}  // namespace folianto
