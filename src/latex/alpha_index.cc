/*
 * Turns a list that is already sorted into a LaTeX index in one pass: each line is split into
 * name, tag and reference, opens a heading block when its initial's sort key differs from that of
 * the line before, and becomes one entry. Nothing is sorted or merged here, so an initial that
 * returns later in the list gets a second heading. A fault before the final Commit() leaves the
 * earlier index in place.
 */
#include "latex/alpha_index.h"

#include "io/atomic_file.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "latex/source_markers.h"
#include "tables/case_table.h"
#include "text/replace.h"

namespace folianto {

namespace {

constexpr std::string_view kHead[] = {
    "\\input{ORB-Header}",
    "\\newpage",
    "\\section{Alphabetisches Zauberverzeichnis}",
    "\\turnoff",
    "\\begin{multicols}{3}",
};

// Program texts (code page 437), written through ToDataChars.
// clang-format off
constexpr std::string_view kHeadText[] = {
    "Dieser Index umfa\xE1t s\x84mtliche Zauber der verschiedenen Regelwerke in",
    "alphabetischer Reihenfolge. Die einzelnen Zuordnungen der Zauber zu den",
    "verschiedenen Regelb\x81" "chern sind dem Anfang des nach Schulen getrennten",
    "Index zu entnehmen.\\\\[1ex]",
    "\\footnotesize",
};
// clang-format on

constexpr std::string_view kTail[] = {
    "\\end{multicols}",
    "\\turnon",
    "\\hspace*{1ex}\\\\",
    "\\input{ORB-Footer}",
};

void WriteHeading(AtomicFile& out, std::string_view initial) {
  out.WriteLine("%%%-------");
  out.WriteLine("%%%-- " + std::string(initial) + " --");
  out.WriteLine("%%%-------");
  out.WriteLine("\\subsection{" + std::string(initial) + "}");
  out.WriteLine("\\noindent");
}

}  // namespace

void FormAlphaIndexLine(const AlphaEntry& entry, std::string& line) {
  // Without "@" the reference is empty, and so is the page column.
  const std::string reference = MarkToLatex(entry.reference);
  // `entry` must not view into this buffer, which is emptied before the name is read.
  line.clear();
  if (reference.find("\\pageref") != std::string::npos) line += "{\\bf ";
  line += entry.name;
  line += ' ';
  line += entry.tag;
  // This runs before the reference is appended, so its brackets stay as they are: "a<b" with
  // reference "<3>" gives "a$<$b" but "<3>". The second replacement cannot touch what the first
  // inserted, since "$<$" holds no ">".
  if (line.find('<') != std::string::npos ||
      line.find('>') != std::string::npos) {
    ReplaceAll(line, "<", "$<$");
    ReplaceAll(line, ">", "$>$");
  }
  line += "{\\hspace*{1ex}}{\\dotfill}";
  line += reference;
  line += "\\\\";
}

void MakeAlphaIndex(const FileSet& files, std::string_view sorted_list,
                    const CaseTable& cases) {
  // Opened before the output is created, so a list that cannot be read faults before any output is
  // begun.
  LineReader in = files.OpenForReading(sorted_list);
  AtomicFile out = files.Create(FileSet::kAlphaIndex);
  for (std::string_view line : kHead) out.WriteLine(line);
  for (std::string_view text : kHeadText) {
    // Only these lines hold characters beyond ASCII; kHead and kTail are written unconverted.
    out.WriteLine(ToDataChars(text, cases));
  }
  const SortKeyMap sort_keys(cases);
  std::string initial;
  std::string entry_initial;
  std::string index_line;
  std::string_view line;
  while (in.ReadLine(line)) {
    // The view holds only until the next ReadLine, so the entry is formed and written within this
    // turn; only `initial` carries over, as a string of its own.
    const AlphaEntry entry = SplitAlphaEntry(line);
    sort_keys.Initial(entry.remainder, entry_initial);
    if (entry_initial != initial) {
      initial = entry_initial;
      WriteHeading(out, initial);
    }
    FormAlphaIndexLine(entry, index_line);
    out.WriteLine(index_line);
  }
  for (std::string_view line : kTail) out.WriteLine(line);
  out.Commit();
}

}  // namespace folianto
