#include "html/alpha_index_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "html/class_index.h"
#include "html/spell_row.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/text_file.h"
#include "text/replace.h"

namespace folianto {

namespace {

// A line of the sorted list: the tag, the text before its first blank ("("
// kind level ")"), and the entry text behind that blank; a line without a
// blank is all entry text.
struct TaggedEntry {
  std::string_view tag;
  std::string_view entry_text;
};

TaggedEntry SplitTaggedLine(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return TaggedEntry{{}, line};
  return TaggedEntry{line.substr(0, blank), line.substr(blank + 1)};
}

// An initial as HTML text.
std::string Escaped(std::string_view initial) {
  std::string text(initial);
  ReplaceAll(text, "&", "&amp;");
  ReplaceAll(text, "<", "&lt;");
  ReplaceAll(text, ">", "&gt;");
  return text;
}

std::string Number(size_t n) { return std::to_string(n); }

// The initials of the headings, in order: one wherever the initial of an
// entry differs from the one before it, the first entry's included unless
// it is empty.
std::vector<std::string> HeadingInitials(const FileSet& files,
                                         std::string_view sorted_list,
                                         const SortKeyMap& keys) {
  std::vector<std::string> initials;
  LineReader in = files.OpenForReading(sorted_list);
  std::string current;
  std::string initial;
  std::string_view line;
  while (in.ReadLine(line)) {
    keys.Initial(SplitTaggedLine(line).entry_text, initial);
    if (initial == current) continue;
    current = initial;
    initials.push_back(current);
  }
  return initials;
}

void WriteIndex(const FileSet& files, std::string_view sorted_list,
                const CaseTable& cases, const LabelPages& labels,
                std::string_view doc_version, AtomicFile& page) {
  const SortKeyMap keys(cases);
  std::string links;
  size_t n = 0;
  for (const std::string& initial : HeadingInitials(files, sorted_list, keys)) {
    if (n > 0) links += " | ";
    links += "<A HREF=\"#I" + Number(++n) + "\">" + Escaped(initial) + "</A>";
  }
  page.WriteLine(links);

  LineReader in = files.OpenForReading(sorted_list);
  SpellRow row(cases, labels, doc_version);
  std::string current;
  std::string initial;
  std::string entry_text;
  bool in_table = false;
  n = 0;
  std::string_view line;
  while (in.ReadLine(line)) {
    const TaggedEntry tagged = SplitTaggedLine(line);
    keys.Initial(tagged.entry_text, initial);
    if (initial != current) {
      current = initial;
      if (in_table) page.WriteLine("</TABLE>");
      page.WriteLine("<H3><A NAME=\"I" + Number(++n) + "\">" +
                     Escaped(current) + "</A></H3>");
      in_table = false;
    }
    if (!in_table) {
      page.WriteLine("<TABLE WIDTH=520>");
      in_table = true;
    }
    // The entry as the plain copy holds it; the tag "(" kind level ")".
    entry_text.assign(tagged.entry_text);
    UnLatex(entry_text);
    const std::string_view kind_and_level =
        tagged.tag.size() < 2 ? std::string_view()
                              : tagged.tag.substr(1, tagged.tag.size() - 2);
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
  if (!files.Exists(FileSet::kAlphaIndexTemplate)) return;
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
