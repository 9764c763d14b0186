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

// Room for the longest number cell.
struct LevelCellBuffer {
  char bytes[48];
};

// The same cell, formed in `buffer` without allocating, for writers that
// form one per row; the view holds as long as the buffer is not reused.
std::string_view LevelCell(int64_t number, bool bold, LevelCellBuffer& buffer);

}  // namespace folianto

#endif  // FOLIANTO_HTML_SOURCE_TAGS_H_
