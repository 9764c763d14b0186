// The text of a class, school or sphere page: its head (the header
// template with the title), its rows in level groups, and its end (the
// footnote, the sphere table, the footer template with the date).
#ifndef FOLIANTO_HTML_PAGE_ROWS_H_
#define FOLIANTO_HTML_PAGE_ROWS_H_

#include <cstring>
#include <string>
#include <string_view>

#include "html/page_context.h"
#include "html/page_kind.h"
#include "html/source_tags.h"
#include "html/spell_row.h"
#include "io/atomic_file.h"

namespace folianto {

// Where the rows of a page stand.
enum class GroupState {
  kNoGroup,  // no row written yet
  kLevel,    // in the group of a level
  kQuest,    // the quest heading is written: quest rows to the end
};

// What the rows written so far of one page leave for the next row.
struct PageRows {
  GroupState group = GroupState::kNoGroup;
  char level = '\0';      // the level of the current group
  LevelCell cell;         // the number of the group's last row
  bool footnote = false;  // a row was admitted through an "S" position
};

// Whether a page with `code` gets the sphere table: a priest class page
// (a code that does not begin with "-") whose header template holds
// "&TITLE.".
bool GetsSphereTable(const PageContext& context, const PageKind& kind,
                     std::string_view code);

// Writes the header template, the first "&TITLE." of each line replaced by
// the kind's title prefix and the title as HTML text (AppendHtmlText):
// `title` for a school or sphere page (a code that begins with "-"); for a
// class page its name and code in brackets, or the code in double quotes
// when the class table lacks it.
void WritePageHead(const PageContext& context, const PageKind& kind,
                   std::string_view code, std::string_view title,
                   AtomicFile& out);

// Writes the row of the spell `row` into `out` (an AtomicFile, or a
// Gathering), after the lines that start a new level group when `level`
// differs from the group's. `special`: admitted through an "S" position.
template <typename Out>
void WritePageRow(Out& out, PageRows& rows, const PageKind& kind, char level,
                  bool special, SpellRow& row) {
  if (rows.group == GroupState::kNoGroup || level != rows.level) {
    rows.level = level;
    if (static_cast<unsigned char>(level) > '1') out.Write("</TABLE>\r\n");
    out.Write("<TABLE WIDTH=520>\r\n");
    out.Write("<TR><TD>&nbsp;</TD></TR>\r\n");
    const char anchor[] = {'<', 'A', ' ', 'N', 'A',   'M', 'E', '=',  '"',
                           'G', 'R', 'A', 'D', level, '"', '>', '\r', '\n'};
    out.Write(std::string_view(anchor, sizeof anchor));
    if (kind.IsQuestLevel(level)) {
      out.Write("<TR><TD><B>Auftragszauber</B></TD></TR>\r\n");
      rows.group = GroupState::kQuest;
    } else {
      const char heading[] = {'<', 'T', 'R', '>', '<',  'T', 'D', '>',   '<',
                              'B', '>', 'G', 'r', 'a',  'd', ' ', level, '<',
                              '/', 'B', '>', '<', '/',  'T', 'D', '>',   '<',
                              '/', 'T', 'R', '>', '\r', '\n'};
      out.Write(std::string_view(heading, sizeof heading));
      if (rows.group == GroupState::kNoGroup) rows.group = GroupState::kLevel;
    }
    rows.cell.Restart();
  }
  if (!kind.NumberedRows()) {
    out.Write(row.Row(rows.group == GroupState::kQuest ? RowForm::kQuest
                                                       : RowForm::kNormal));
    return;
  }
  rows.cell.Count();
  if (special) rows.footnote = true;
  const RowForm form = special ? RowForm::kBoldCell : RowForm::kPlainCell;
  const std::string& text = row.Row(form);
  const size_t digits_at = row.DigitsAt(form);
  const std::string_view digits = rows.cell.digits();
  out.WriteFilled(text.size(), [&](char* bytes) {
    std::memcpy(bytes, text.data(), text.size());
    std::memcpy(bytes + digits_at, digits.data(), digits.size());
  });
}

// Writes what follows the rows: "</TABLE>", the footnote when a row was
// admitted through an "S" position, the sphere table of `sphere_mask` (the
// class mask as written) when it is given, its sphere names and mask
// characters as HTML text, and the footer template with its first "&DATE."
// of each line replaced by the date.
void WritePageEnd(const PageContext& context, const PageRows& rows,
                  const std::string* sphere_mask, AtomicFile& out);

}  // namespace folianto

#endif  // FOLIANTO_HTML_PAGE_ROWS_H_
