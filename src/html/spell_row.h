// The row of one spell on an HTML page, as the class, school and sphere
// pages and the alphabetical index page show it: the shown name, the kind
// letter and level in brackets, the source tag; and the entry of a line of
// a plain copy that such a row is made from.
#ifndef FOLIANTO_HTML_SPELL_ROW_H_
#define FOLIANTO_HTML_SPELL_ROW_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "tables/case_table.h"
#include "tables/reference_tables.h"
#include "tables/sorted_entry.h"

namespace folianto {

// The forms of a row line:
//   kPlainCell, kBoldCell  wizard pages: the number cell (plain, or bold and
//                          underlined) in front of the shown name;
//   kNormal                no number cell (priest pages, the alphabetical
//                          index page);
//   kQuest                 the priest quest rows: no number cell and no kind
//                          and level in brackets.
enum class RowForm { kPlainCell, kBoldCell, kNormal, kQuest };

// What a row of a plain copy's line is made from: the byte in column 2 (the
// level; empty when the line is shorter) and the entry text, the text
// behind the first blank at or after column 5 (the whole line when there is
// none).
struct PlainCopyEntry {
  std::string_view level;
  SpellEntry entry;
};
PlainCopyEntry CutPlainCopyLine(std::string_view line,
                                const CharacterSet& charset);

// The rows of one spell, cut once and formed when first asked for, each up
// to and including its line end. A "{" in the name hides the rest of it;
// "<K>" in what is shown marks a priest spell: the mark and the character
// in front of it go, and the kind letter is "P". What is left of the name
// is shown as HTML text (AppendHtmlText). The source tag is MarkToHtml of
// the reference, with the label pages of the context.
class SpellRow {
 public:
  // Keeps references to its arguments, which must outlive the row.
  SpellRow(const CaseTable& cases, const LabelPages& labels,
           std::string_view doc_version)
      : cases_(cases), labels_(labels), doc_version_(doc_version) {}

  // Takes the next spell. What the views refer to must stay unchanged while
  // its rows are used.
  void Take(const SpellEntry& entry, std::string_view kind_letter,
            std::string_view level);

  const std::string& Row(RowForm form) {
    const size_t index = static_cast<size_t>(form);
    if (!formed_[index]) Form(form);
    return rows_[index];
  }
  // Where the three digits of the number cell stand in Row(form) of a form
  // with a number cell; they read "000" there.
  size_t DigitsAt(RowForm form) const {
    return digits_at_[static_cast<size_t>(form)];
  }

 private:
  static constexpr size_t kForms = 4;
  void Form(RowForm form);

  const CaseTable& cases_;
  const LabelPages& labels_;
  const std::string_view doc_version_;
  std::string_view level_;
  std::string tag_;
  // The shown name as HTML text: the name with "<K>" and the character
  // before it cut out.
  std::string shown_;
  std::string cut_name_;  // the name so cut, before it is made HTML text
  std::string_view kind_letter_;
  bool formed_[kForms] = {false, false, false, false};
  std::string rows_[kForms];
  size_t digits_at_[kForms] = {0, 0, 0, 0};
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_SPELL_ROW_H_
