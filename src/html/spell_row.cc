#include "html/spell_row.h"

#include "html/source_tags.h"

namespace folianto {

namespace {

constexpr std::string_view kCellWidth = "</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>";
constexpr std::string_view kRowEnd = "</TD></TR>\r\n";

}  // namespace

PlainCopyEntry CutPlainCopyLine(std::string_view line,
                                const CharacterSet& charset) {
  PlainCopyEntry cut;
  const size_t level_at = charset.ColumnOffset(line, 2);
  cut.level = level_at < line.size() ? line[level_at] : '\0';
  const size_t blank = line.find(' ', charset.ColumnOffset(line, 5));
  const std::string_view entry =
      blank == std::string_view::npos ? line : line.substr(blank + 1);
  const size_t at = entry.find('@');
  cut.name = entry.substr(0, at);
  cut.reference =
      at == std::string_view::npos ? std::string_view() : entry.substr(at + 1);
  return cut;
}

void SpellRow::Take(std::string_view name, std::string_view reference,
                    std::string_view kind_letter, char level) {
  level_ = level;
  name = name.substr(0, name.find('{'));
  tag_ = MarkToHtml(reference, context_.labels, context_.doc_version,
                    context_.cases);
  shown_head_ = name;
  shown_tail_ = std::string_view();
  kind_letter_ = kind_letter;
  const size_t mark = name.find("<K>");
  if (mark != std::string_view::npos) {
    shown_head_ = name.substr(
        0, mark == 0 ? 0 : context_.cases.charset.PreviousStart(name, mark));
    shown_tail_ = name.substr(mark + 3);
    kind_letter_ = "P";
  }
  for (bool& formed : formed_) formed = false;
}

void SpellRow::Form(RowForm form) {
  const size_t index = static_cast<size_t>(form);
  std::string& row = rows_[index];
  row.assign("<TR><TD>");
  if (form == RowForm::kPlainCell || form == RowForm::kBoldCell) {
    const bool bold = form == RowForm::kBoldCell;
    row += LevelCell::Open(bold);
    digits_at_[index] = row.size();
    row += "000";
    row += LevelCell::Close(bold);
  }
  row += shown_head_;
  row += shown_tail_;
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
