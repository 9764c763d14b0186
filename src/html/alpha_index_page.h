// The alphabetical index page html/Aindex2.htm: every spell of the sorted
// list as a row the way the class pages show it, in the order and under the
// initials of B-60.tex, with a line of links to the initials on top, put in
// place of the placeholder line of the template input/Aindex2.zvk.
#ifndef FOLIANTO_HTML_ALPHA_INDEX_PAGE_H_
#define FOLIANTO_HTML_ALPHA_INDEX_PAGE_H_

#include <string_view>

#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

class Console;
class FileSet;

// When input/ holds the template Aindex2.zvk: prints the progress line and
// writes html/Aindex2.htm from the sorted list at `sorted_list`, read twice
// (the initials for the link line first). The template's first line that
// holds "&DSNAME." in any letter case is replaced by the index; a template
// without one is reported as a data fault and the index follows it whole.
// The index: the link line, each initial `<A HREF="#I<n>">` initial `</A>`
// joined by " | " (n counting the headings from 1); then per heading
// `<H3><A NAME="I<n>">` initial `</A></H3>` and a table of the rows under
// it; rows before the first heading (entries whose name is empty) form a
// table without heading. An initial is HTML text (AppendHtmlText), so "<",
// ">" and "&" are written as references. Each row is the class pages' row
// of the entry without number cell, its name and reference with the LaTeX
// escapes removed, the kind letter and level from the entry's tag. No entries
// give one empty line. Without the template nothing is written and nothing
// printed.
void MakeAlphaIndexPage(const FileSet& files, Console& console,
                        std::string_view sorted_list, const CaseTable& cases,
                        const LabelPages& labels, std::string_view doc_version);

}  // namespace folianto

#endif  // FOLIANTO_HTML_ALPHA_INDEX_PAGE_H_
