// The pieces of a spell row on an HTML page: the source tag that stands in
// the right-hand cell and the running number in front of a wizard spell.
#ifndef FOLIANTO_HTML_SOURCE_TAGS_H_
#define FOLIANTO_HTML_SOURCE_TAGS_H_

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
// characters through `cases`. The text of the reference that the tag shows
// is HTML text (AppendHtmlText).
// Sets `tag` to the tag; a caller that forms many tags keeps one string
// for them.
void MarkToHtml(std::string_view reference, const LabelPages& labels,
                std::string_view doc_version, const CaseTable& cases,
                std::string& tag);

// The number cell of a row: its running number within its level group as
// three digits (the last three, "00" in front of shorter numbers), in a
// small font, bold and underlined when the row was admitted through an "S"
// position. A page counts its rows with one cell per group, from 000; the
// digits stand between a fixed opening and closing text, so that a writer
// forms the row once and puts in each page's digits.
class LevelCell {
 public:
  static std::string_view Open(bool bold);
  static std::string_view Close(bool bold);

  // Back to 000, for the next group.
  void Restart() { digits_[0] = digits_[1] = digits_[2] = '0'; }
  // The number of the next row: one more, 999 followed by 000.
  void Count() {
    for (int i = 2; i >= 0; --i) {
      if (digits_[i] != '9') {
        ++digits_[i];
        return;
      }
      digits_[i] = '0';
    }
  }
  std::string_view digits() const { return std::string_view(digits_, 3); }

 private:
  char digits_[3] = {'0', '0', '0'};
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_SOURCE_TAGS_H_
