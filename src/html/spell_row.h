// The row of one spell on an HTML page, as the class, school and sphere
// pages and the alphabetical index page show it: the shown name, the kind
// letter and level in brackets, the source tag; and the entry of a line of
// a plain copy that such a row is made from.
#ifndef FOLIANTO_HTML_SPELL_ROW_H_
#define FOLIANTO_HTML_SPELL_ROW_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "html/page_context.h"
#include "tables/case_table.h"

namespace folianto {

// The forms of a row line:
//   kPlainCell, kBoldCell  wizard pages: the number cell (plain, or bold and
//                          underlined) in front of the shown name;
//   kNormal                no number cell (priest pages, the alphabetical
//                          index page);
//   kQuest                 the priest quest rows: no number cell and no kind
//                          and level in brackets.
enum class RowForm { kPlainCell, kBoldCell, kNormal, kQuest };

// What a row of a plain copy's line is made from. The entry text is the
// text behind the first blank at or after column 5 (the whole line when
// there is none): the name up to its first "@", the reference behind it.
struct PlainCopyEntry {
  char level;  // column 2
  std::string_view name;
  std::string_view reference;
};

// Cuts a line of a plain copy that holds a column 2.
PlainCopyEntry CutPlainCopyLine(std::string_view line,
                                const CharacterSet& charset);

// The rows of one spell, cut once and formed when first asked for, each up
// to and including its line end. A "{" in the name hides the rest of it;
// "<K>" in what is shown marks a priest spell: the mark and the character
// in front of it go, and the kind letter is "P". The source tag is
// MarkToHtml of the reference, with the label pages of the context.
class SpellRow {
 public:
  // Keeps a reference to `context`, which must outlive the row.
  explicit SpellRow(const PageContext& context) : context_(context) {}

  // Takes the next spell. `name`, `reference` and `kind_letter` must stay
  // unchanged while its rows are used.
  void Take(std::string_view name, std::string_view reference,
            std::string_view kind_letter, char level);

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

  const PageContext& context_;
  char level_ = '\0';
  std::string tag_;
  // The shown name: the name with "<K>" and the character before it cut
  // out.
  std::string_view shown_head_;
  std::string_view shown_tail_;
  std::string_view kind_letter_;
  bool formed_[kForms] = {false, false, false, false};
  std::string rows_[kForms];
  size_t digits_at_[kForms] = {0, 0, 0, 0};
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_SPELL_ROW_H_
