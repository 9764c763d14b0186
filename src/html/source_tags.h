// The pieces of a spell row on an HTML page: the source tag that stands in
// the right-hand cell and the running number in front of a wizard spell.
#ifndef FOLIANTO_HTML_SOURCE_TAGS_H_
#define FOLIANTO_HTML_SOURCE_TAGS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

// The HTML source tag of a source reference (the text behind the first "@"
// of a spell line), chosen by its first character alone:
//   a b m r v  the abbreviation of the further source work in a small font,
//              a blank, then the rest of the reference;
//   t          the document collection with `doc_version` in a small font,
//              then the page of the label whose number the rest gives, with
//              one leading blank (page 0 for a label `labels` does not hold);
//              any text after the label number is not shown;
//   (          the reference up to and including its first ")" in a small
//              font, a blank, the text behind that ")"; without ")" the font
//              encloses nothing and the whole reference follows;
//   other      a plain page number: the reference unchanged.
// The abbreviations with an umlaut are turned into the data files'
// characters through `cases`.
std::string MarkToHtml(std::string_view reference, const LabelPages& labels,
                       std::string_view doc_version, const CaseTable& cases);

// The number cell of a row: the last three digits of `number` (without sign)
// after "00", in a small font, bold and underlined when `bold` is set.
std::string LevelCell(int64_t number, bool bold);

// The number cell is the three digits between a fixed opening and closing
// text: writers that form one cell per row keep the frame and change only
// the digits.
struct LevelCellFrame {
  std::string_view open;
  std::string_view close;
};
LevelCellFrame LevelCellFrameOf(bool bold);

// The three digits of the number cell of `number`.
void LevelCellDigits(int64_t number, char digits[3]);

}  // namespace folianto

#endif  // FOLIANTO_HTML_SOURCE_TAGS_H_
