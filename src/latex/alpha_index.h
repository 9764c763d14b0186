// The alphabetical index B-60.tex: every spell of the sorted list as one
// entry line, grouped under one subsection per initial.
#ifndef FOLIANTO_LATEX_ALPHA_INDEX_H_
#define FOLIANTO_LATEX_ALPHA_INDEX_H_

#include <string>
#include <string_view>

#include "tables/sorted_entry.h"

namespace folianto {

class FileSet;
struct CaseTable;

// Forms into `line` (replacing what it held) the index line of one entry,
// without its line end: name, blank, tag, the dot fill and the LaTeX form of
// the reference, ended by "\\". The entry is bold ("{\bf " in front,
// closed by the brace that a label reference carries) when the reference
// is a label reference; "<" and ">" of name and tag are set in math mode.
// `line` is the caller's, so that one buffer serves every entry.
void FormAlphaIndexLine(const AlphaEntry& entry, std::string& line);

// Writes B-60.tex from the sorted list at `sorted_list`: the head (its
// German lines in the data files' characters through `cases`), a heading
// block whenever the sort key of the first character of the name changes,
// one line per entry, the tail. An empty list gives head and tail only.
void MakeAlphaIndex(const FileSet& files, std::string_view sorted_list,
                    const CaseTable& cases);

}  // namespace folianto

#endif  // FOLIANTO_LATEX_ALPHA_INDEX_H_
