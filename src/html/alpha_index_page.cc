/*
 * Builds an HTML index in two passes over the sorted list and sets it between the head and the
 * tail of a template. The first pass collects the initials and counts the rows under each, since
 * the link line comes before the first table. The second pass writes the rows and relies on those
 * counts alone to place headings and table ends, so the list must not change between the passes.
 * One template reader serves both the head and the tail copy, so the index has to be written
 * between these two calls.
 */
#include "html/alpha_index_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "html/class_index.h"
#include "html/spell_row.h"
#include "io/atomic_file.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "tables/sorted_entry.h"
#include "text/html_text.h"
#include "text/replace.h"

namespace folianto {

namespace {

std::string Number(size_t n) { return std::to_string(n); }

// Where the headings stand: an entry whose initial differs from the one
// before it starts a heading, the first entry included unless its initial
// is empty. The rows before the first heading, and each heading's initial
// with the number of rows under it.
struct Heading {
  std::string initial;
  size_t rows = 0;
};
struct Headings {
  size_t rows_before = 0;
  std::vector<Heading> headings;
};

Headings FindHeadings(const FileSet& files, std::string_view sorted_list,
                      const CaseTable& cases) {
  const SortKeyMap keys(cases);
  Headings found;
  LineReader in = files.OpenForReading(sorted_list);
  std::string initial;
  std::string_view line;
  while (in.ReadLine(line)) {
    // Only neighbours are compared: initials A, B, A give three headings. Once a heading exists,
    // an empty initial also differs from it and starts one of its own.
    keys.Initial(SplitAlphaEntry(line).remainder, initial);
    // Before the first heading the initial is empty.
    const bool starts = found.headings.empty()
                            ? !initial.empty()
                            : initial != found.headings.back().initial;
    if (starts) found.headings.push_back(Heading{initial, 0});
    if (found.headings.empty()) {
      ++found.rows_before;
    } else {
      ++found.headings.back().rows;
    }
  }
  return found;
}

void WriteIndex(const FileSet& files, std::string_view sorted_list,
                const CaseTable& cases, const LabelPages& labels,
                std::string_view doc_version, AtomicFile& page) {
  const Headings found = FindHeadings(files, sorted_list, cases);
  std::string links;
  for (size_t n = 0; n < found.headings.size(); ++n) {
    if (n > 0) links += " | ";
    // The anchor is the heading's number, not its initial, so links stay distinct even when an
    // initial comes up twice.
    links += "<A HREF=\"#I" + Number(n + 1) + "\">" +
             HtmlText(found.headings[n].initial) + "</A>";
  }
  page.WriteLine(links);

  LineReader in = files.OpenForReading(sorted_list);
  SpellRow row(cases, labels, doc_version);
  std::string entry_text;
  size_t rows_left = found.rows_before;  // in the current table
  size_t next = 0;                       // the next heading
  bool in_table = false;
  if (rows_left > 0) {
    page.WriteLine("<TABLE WIDTH=520>");
    in_table = true;
  }
  std::string_view line;
  while (in.ReadLine(line)) {
    // With one row before the headings and counts 3 and 1, headings open before rows 2 and 5. A
    // single test per row is enough, because FindHeadings counts the entry that starts a heading,
    // so no heading has zero rows.
    if (rows_left == 0 && next < found.headings.size()) {
      if (in_table) page.WriteLine("</TABLE>");
      page.WriteLine("<H3><A NAME=\"I" + Number(next + 1) + "\">" +
                     HtmlText(found.headings[next].initial) + "</A></H3>");
      page.WriteLine("<TABLE WIDTH=520>");
      in_table = true;
      rows_left = found.headings[next].rows;
      ++next;
    }
    if (rows_left > 0) --rows_left;
    // The entry as the plain copy holds it; the tag "(" kind level ")".
    const AlphaEntry tagged = SplitAlphaEntry(line);
    // UnLatex edits its argument in place, so it gets a copy of the remainder; the tag is still
    // read from the line below.
    entry_text.assign(tagged.remainder);
    UnLatex(entry_text);
    // "(M1)" gives "M1". A tag shorter than two characters gives an empty view, as its size less 2
    // would wrap around.
    const std::string_view kind_and_level =
        tagged.tag.size() < 2 ? std::string_view()
                              : tagged.tag.substr(1, tagged.tag.size() - 2);
    // "M1" splits into "M" and "1". The min keeps the start at 0 for an empty view, where
    // substr(1) would throw.
    row.Take(SplitEntryText(entry_text), kind_and_level.substr(0, 1),
             kind_and_level.substr(std::min<size_t>(kind_and_level.size(), 1)));
    page.Write(row.Row(RowForm::kNormal));
  }
  if (in_table) page.WriteLine("</TABLE>");
}

}  // namespace

void MakeAlphaIndexPage(const FileSet& files, Console& console,
                        std::string_view sorted_list, const CaseTable& cases,
                        const LabelPages& labels,
                        std::string_view doc_version) {
  if (!files.HasInput(FileSet::kAlphaIndexTemplate)) return;
  console.PrintLine(
      "Bilde alphabetischen Index f\x81r das Netz (Datei Aindex2.htm).");
  LineReader index_template =
      files.OpenForReading(FileSet::kAlphaIndexTemplate);
  AtomicFile page = files.Create(FileSet::kAlphaIndexPage);
  CopyTemplateHead(index_template, FileSet::kAlphaIndexTemplate, page, console);
  WriteIndex(files, sorted_list, cases, labels, doc_version, page);
  CopyTemplateTail(index_template, page);
  page.Commit();
}

}  // namespace folianto
