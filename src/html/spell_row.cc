/*
 * Cuts a spell into shown name, source tag, kind letter and level once, then joins these into a
 * table row for each form asked for. Take must come before the first Form of a spell, since Form
 * reads only what Take stored.
 */
#include "html/spell_row.h"

#include <algorithm>

#include "html/source_tags.h"
#include "text/html_text.h"

namespace folianto {

namespace {

constexpr std::string_view kCellWidth = "</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>";
constexpr std::string_view kRowEnd = "</TD></TR>\r\n";

}  // namespace

PlainCopyEntry CutPlainCopyLine(std::string_view line,
                                const CharacterSet& charset) {
  PlainCopyEntry cut;
  // Clamped because substr throws when its start lies past the end; find below just returns npos
  // there.
  cut.level =
      line.substr(std::min(line.size(), charset.ColumnOffset(line, 2)), 1);
  const size_t blank = line.find(' ', charset.ColumnOffset(line, 5));
  cut.entry = SplitEntryText(
      blank == std::string_view::npos ? line : line.substr(blank + 1));
  return cut;
}

void SpellRow::Take(const SpellEntry& entry, std::string_view kind_letter,
                    std::string_view level) {
  level_ = level;
  // Cut before the mark is looked for, so a "<K>" behind the brace leaves the caller's kind
  // letter.
  const std::string_view name = entry.name.substr(0, entry.name.find('{'));
  MarkToHtml(entry.reference, labels_, doc_version_, cases_, tag_);
  kind_letter_ = kind_letter;
  shown_.clear();
  const size_t mark = name.find("<K>");
  if (mark == std::string_view::npos) {
    AppendHtmlText(name, shown_);
  } else {
    // "Licht*<K> neu" becomes "Licht neu"; a mark at the very start has no character before it to
    // drop.
    cut_name_.assign(name.substr(
        0, mark == 0 ? 0 : cases_.charset.PreviousStart(name, mark)));
    cut_name_.append(name.substr(mark + 3));
    AppendHtmlText(cut_name_, shown_);
    kind_letter_ = "P";
  }
  // Rows of the previous spell are stale now; Row forms them again on demand.
  for (bool& formed : formed_) formed = false;
}

void SpellRow::Form(RowForm form) {
  const size_t index = static_cast<size_t>(form);
  std::string& row = rows_[index];
  row.assign("<TR><TD>");
  if (form == RowForm::kPlainCell || form == RowForm::kBoldCell) {
    const bool bold = form == RowForm::kBoldCell;
    row += LevelCell::Open(bold);
    // Noted before the zeros are added, so it is the offset of the first digit.
    digits_at_[index] = row.size();
    row += "000";
    row += LevelCell::Close(bold);
  }
  row += shown_;
  if (form != RowForm::kQuest) {
    row += " (";
    row += kind_letter_;
    row += level_;
    row += ')';
  }
  row += kCellWidth;
  row += tag_;
  row += kRowEnd;
  formed_[index] = true;
}

}  // namespace folianto
