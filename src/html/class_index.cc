/*
 * Turns the class definition lines of a kind into class pages and an index page whose options link
 * to them. MakeClassIndex copies the template up to its placeholder, hands each definition line to
 * ClassDefFaults::Take, passes the usable ones on to the class page pass, then writes the options
 * and the rest of the template. The list of codes is shared: the pass appends to it while the
 * definition lines are read, and the options are written from it once it is sorted. A line that
 * gives no page is reported or skipped, and the run goes on.
 */
#include "html/class_index.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "html/class_page.h"
#include "html/page_kind.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/host_name.h"
#include "text/characters.h"
#include "text/html_text.h"
#include "text/numbers.h"

namespace folianto {

namespace {

constexpr std::string_view kClassMarker = "t!!\"*";
// Kept in upper case because IsPlaceholderLine upper-cases the line before it searches.
constexpr std::string_view kPlaceholder = "&DSNAME.";

// Take puts ": " and the line itself behind this text.
std::string FaultText(ClassLineFault fault, char delimiter) {
  switch (fault) {
    case ClassLineFault::kFewerThanSixCommas:
      return "weniger als sechs Kommas";
    case ClassLineFault::kNoDelimiter:
      // The std::string comes first because a literal plus a char would be pointer arithmetic.
      return std::string("kein ") + delimiter + " nach dem sechsten Komma";
    case ClassLineFault::kUnusableCode:
      return "unbrauchbarer Klassencode";
  }
  return std::string();
}

}  // namespace

ParsedClassLine ParseClassDefLine(std::string_view line, char delimiter,
                                  const CharacterSet& charset) {
  // Returned as it stands, with neither page nor fault, for a line without the marker.
  ParsedClassLine parsed;
  if (line.find(kClassMarker) == std::string_view::npos) return parsed;
  parsed.is_class_line = true;

  size_t mask_begin = 0;
  for (int comma = 0; comma < 6; ++comma) {
    // After the sixth round mask_begin is just behind that comma. It may equal line.size(), which
    // find and substr accept.
    const size_t found = line.find(',', mask_begin);
    if (found == std::string_view::npos) {
      parsed.fault = ClassLineFault::kFewerThanSixCommas;
      return parsed;
    }
    mask_begin = found + 1;
  }
  // The search starts at mask_begin, so an earlier delimiter does not count, and one right there
  // gives an empty mask.
  const size_t mask_end = line.find(delimiter, mask_begin);
  if (mask_end == std::string_view::npos) {
    parsed.fault = ClassLineFault::kNoDelimiter;
    return parsed;
  }

  // The marker holds a "*", so the line has one.
  const std::string_view behind_star = line.substr(line.find('*') + 1);
  // Columns count from 1, so the offset of column 4 ends three characters: "MA ,Magier" gives "MA
  // ", which the next step cuts to "MA".
  std::string_view code =
      behind_star.substr(0, charset.ColumnOffset(behind_star, 4));
  // The size check keeps a code shorter than three characters whole: "A " keeps its blank, while
  // "A  " loses just the last one.
  const size_t third = charset.ColumnOffset(code, 3);
  if (third < code.size() && code[third] == ' ') code = code.substr(0, third);
  if (!UsableClassCode(code)) {
    parsed.fault = ClassLineFault::kUnusableCode;
    return parsed;
  }
  // Both parts are copied, as `line` is a view of a buffer that the caller's next read overwrites.
  parsed.page =
      ClassLine{std::string(code),
                std::string(line.substr(mask_begin, mask_end - mask_begin))};
  return parsed;
}

bool IsPlaceholderLine(std::string_view line) {
  // Works on a copy, so the caller can still write the line in its own spelling.
  std::string upper(line);
  return AsciiUpperCase(upper).find(kPlaceholder) != std::string::npos;
}

DataFault MissingPlaceholderFault(std::string_view location) {
  // Line number 0 stands for the file as a whole; the report then shows no line.
  return DataFault{FaultKind::kTable, std::string(location), 0,
                   "keine Zeile mit &DSNAME.", ""};
}

void CopyTemplateHead(LineReader& index_template,
                      std::string_view template_location, AtomicFile& page,
                      DataFaultSink& faults) {
  std::string line;
  // Stops with the reader just behind the placeholder, where CopyTemplateTail goes on. Without a
  // placeholder the reader is at its end, so the tail adds nothing and the options close the page.
  while (index_template.ReadLine(line)) {
    if (IsPlaceholderLine(line)) return;
    page.WriteLine(line);
  }
  faults.Report(MissingPlaceholderFault(template_location));
}

std::optional<ClassLine> ClassDefFaults::Take(int64_t line_number,
                                              std::string_view line,
                                              DataFaultSink& faults) {
  ParsedClassLine parsed = ParseClassDefLine(line, delimiter_, charset_);
  if (parsed.fault.has_value()) {
    // Returns before the code is entered in first_spellings_, so an unusable line does not count
    // as a first spelling.
    faults.Report(DataFault{FaultKind::kTable, location_, line_number,
                            FaultText(*parsed.fault, delimiter_) + ": ",
                            std::string(line)});
    return std::nullopt;
  }
  if (!parsed.page.has_value()) return std::nullopt;
  // Codes equal but for letter case (ASCII; on Windows any) name one page
  // file: the later page replaces the earlier, and the index page keeps an
  // option for a page that is gone or not there under its spelling.
  const std::string& code = parsed.page->code;
  // emplace leaves an existing entry alone, so `first` is the earliest spelling: after "MA" and
  // "ma", a further "MA" is still reported against the first "MA".
  const auto [first, is_first] =
      first_spellings_.emplace(HostNameKey(code, names_), code);
  if (!is_first) {
    faults.Report(DataFault{FaultKind::kTable, location_, line_number,
                            "Klassencode ",
                            std::string(code)
                                .append(" benennt dieselbe Seite wie ")
                                .append(first->second)
                                .append(": ")
                                .append(line)});
  }
  // Moved last, since `code` refers into parsed.page.
  return std::move(parsed.page);
}

void CopyTemplateTail(LineReader& index_template, AtomicFile& page) {
  std::string line;
  while (index_template.ReadLine(line)) page.WriteLine(line);
}

void SortPageList(PageList& pages) {
  // The index page's exchange sort leaves every code at its place in
  // bytewise order; equal codes are equal texts, so which of them stands
  // first cannot be seen, and any sort gives the same list.
  std::sort(pages.begin(), pages.end());
}

AtomicFile MakeClassIndex(const PageContext& context, std::string_view kind,
                          char delimiter, ClassPagePass& pass,
                          PageList& pages) {
  const PageKind page_kind = PageKindOf(kind);
  LineReader class_defs = context.files.OpenForReading(page_kind.class_defs);
  // `pages` must be the list that `pass` appends to, or the options would miss the pages made
  // below.
  pages.clear();
  const std::string template_location = FileSet::IndexTemplate(kind);
  LineReader index_template = context.files.OpenForReading(template_location);
  AtomicFile index_page = context.files.Create(FileSet::ClassIndexPage(kind));
  CopyTemplateHead(index_template, template_location, index_page,
                   context.console);

  // One object serves the whole file, because it remembers the spellings of earlier lines.
  ClassDefFaults class_faults(page_kind.class_defs, delimiter,
                              context.cases.charset,
                              ConsoleCharacters(context.cases));
  std::string line;
  int64_t line_number = 0;
  while (class_defs.ReadLine(line)) {
    // Counts lines without the marker too, so that reports give the line's place in the file.
    ++line_number;
    if (std::optional<ClassLine> page =
            class_faults.Take(line_number, line, context.console)) {
      pass.MakeClassPage(page->code, page->mask, "");
    }
  }

  // Every class page has its code in the list once it is made.
  SortPageList(pages);
  // A code listed twice gets two options. For kind "M", code "AB" and name "Abjurer" the line is
  // <option value="MCLSAB.htm">Abjurer (AB).
  for (const std::string& code : pages) {
    const std::string* name = FindClassName(context.classes, code);
    std::string option = "<option value=\"";
    option += kind;
    option += "CLS";
    option += code;
    option += ".htm\">";
    AppendHtmlText(name != nullptr ? std::string_view(*name) : "---", option);
    option += " (";
    AppendHtmlText(code, option);
    option += ')';
    index_page.WriteLine(option);
  }
  CopyTemplateTail(index_template, index_page);
  return index_page;
}

}  // namespace folianto
