#include "tables/reference_tables.h"

#include <utility>

#include "io/file_set.h"
#include "text/character_set.h"
#include "text/numbers.h"

namespace folianto {

namespace {

std::vector<std::string> ReadAllLines(const FileSet& files,
                                      std::string_view location) {
  LineReader reader = files.OpenForReading(location);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

}  // namespace

ClassEntry ParseClassLine(std::string_view line, const CharacterSet& charset) {
  ClassEntry entry;
  const size_t third = charset.ColumnOffset(line, 3);
  if (third >= line.size()) {
    entry.code = std::string(line);
  } else {
    entry.code = std::string(line.substr(
        0, line[third] == ' ' ? third : charset.ColumnOffset(line, 4)));
  }
  const size_t fifth = charset.ColumnOffset(line, 5);
  if (fifth < line.size()) entry.name = std::string(line.substr(fifth));
  return entry;
}

ClassTable LoadClassTable(const FileSet& files, const CharacterSet& charset) {
  LineReader reader = files.OpenForReading(FileSet::kClassNames);
  ClassTable table;
  std::string line;
  while (reader.ReadLine(line)) table.push_back(ParseClassLine(line, charset));
  return table;
}

const std::string* FindClassName(const ClassTable& table,
                                 std::string_view code) {
  const std::string* name = nullptr;
  for (const ClassEntry& entry : table) {
    if (entry.code == code) name = &entry.name;
  }
  return name;
}

int64_t LabelPages::PageOf(std::string_view label) const {
  auto found = pages_.find(std::string(label));
  return found == pages_.end() ? 0 : found->second;
}

std::optional<LabelLine> ParseLabelLine(std::string_view line,
                                        const CharacterSet& charset) {
  constexpr std::string_view kLabelStart = "\\newlabel{ZS";
  const size_t start = line.find(kLabelStart);
  if (start == std::string_view::npos) return std::nullopt;
  // Only "\newlabel{ZS" digits "}" counts, so that the further lines that
  // LaTeX packages write for the same label ("ZS012@cref") are not taken.
  const size_t digits_begin = start + kLabelStart.size();
  size_t digits_end = digits_begin;
  while (digits_end < line.size() && line[digits_end] >= '0' &&
         line[digits_end] <= '9') {
    ++digits_end;
  }
  if (digits_end == digits_begin || digits_end >= line.size() ||
      line[digits_end] != '}') {
    return std::nullopt;
  }
  std::string label =
      ReadIntegerDigits(line.substr(digits_begin, digits_end - digits_begin));
  if (label == "0") return std::nullopt;
  // The page group is the first "{" at or after column 20; without one the
  // page text runs from column 1, which gives 0 for a line that begins with
  // "\newlabel". Column 20 lies behind the brace that opens the reference
  // group for labels of up to four digits; a longer label pushes that brace
  // to column 20 or beyond, so the search then starts behind it, at the
  // reference text, and does not take the reference for the page.
  constexpr size_t kPageSearchColumn = 20;
  const size_t column_20 = charset.ColumnOffset(line, kPageSearchColumn);
  // The third character behind the label's "}", which is character 1.
  const size_t reference_text =
      digits_end + charset.ColumnOffset(line.substr(digits_end), 4);
  const size_t open =
      line.find('{', reference_text > column_20 ? reference_text : column_20);
  const size_t page_begin = open == std::string_view::npos ? 0 : open + 1;
  const size_t close = line.find('}', page_begin);
  const std::string_view page_text =
      line.substr(page_begin, close == std::string_view::npos
                                  ? std::string_view::npos
                                  : close - page_begin);
  return LabelLine{std::move(label), ReadInteger(page_text)};
}

LabelPages LoadLabelPages(const FileSet& files, const CharacterSet& charset) {
  LineReader reader = files.OpenForReading(FileSet::kAuxFile);
  LabelPages pages;
  std::string line;
  while (reader.ReadLine(line)) {
    if (std::optional<LabelLine> label = ParseLabelLine(line, charset)) {
      pages.Set(std::move(label->label), label->page);
    }
  }
  return pages;
}

std::string DefinitionName(std::string_view line, const CharacterSet& charset) {
  // Fewer than four characters give the end of the line, and no blank.
  const size_t blank = line.find(' ', charset.ColumnOffset(line, 4));
  if (blank == std::string_view::npos) return std::string();
  const size_t stars = line.find("***", blank);
  std::string_view name = line.substr(
      blank + 1,
      stars == std::string_view::npos ? std::string_view::npos : stars - blank - 1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

Definitions LoadDefinitions(const FileSet& files, const CharacterSet& charset) {
  LineReader reader = files.OpenForReading(FileSet::kIndexSource);
  Definitions definitions;
  std::string_view line;
  while (reader.ReadLine(line)) {
    const size_t second = charset.ColumnOffset(line, 2);
    if (second >= line.size()) continue;
    if (line[second] == ':') {
      definitions.schools.push_back(DefinitionName(line, charset));
    } else if (line[second] == '%') {
      definitions.spheres.push_back(DefinitionName(line, charset));
    }
  }
  return definitions;
}

PageTemplates LoadPageTemplates(const FileSet& files) {
  PageTemplates templates;
  templates.header = ReadAllLines(files, FileSet::kHeaderTemplate);
  templates.footer = ReadAllLines(files, FileSet::kFooterTemplate);
  return templates;
}

}  // namespace folianto
