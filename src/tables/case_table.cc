#include "tables/case_table.h"

#include "io/console.h"
#include "io/file_set.h"
#include "text/characters.h"

namespace folianto {

CaseTable CaseTableFromLines(std::string_view first, std::string_view second) {
  CaseTable table;
  for (size_t k = 0; k < 7; ++k) {
    if (k < first.size()) table.from[k] = std::string(1, first[k]);
    if (k < second.size()) table.to[k] = std::string(1, second[k]);
  }
  return table;
}

DataCharacters ConsoleCharacters(const CaseTable& table) {
  return DataCharacters{table.from};
}

CaseTable LoadCaseTable(const FileSet& files, Console& console) {
  LineReader reader = files.OpenForReading(FileSet::kCaseFile);
  // The last complete pair of lines counts; an unpaired last line does not.
  std::string pending_first;
  std::string first;
  std::string second;
  std::string line;
  int64_t count = 0;
  while (reader.ReadLine(line)) {
    ++count;
    if (count % 2 == 1) {
      pending_first = line;
    } else {
      first = pending_first;
      second = line;
    }
  }
  if (count < 2 || count % 2 != 0) {
    console.ReportFault(
        "     ?Fehler in germcase.zvk: " + std::to_string(count) +
        " Zeilen, erwartet ist eine gerade Zahl von mindestens zwei Zeilen");
  }
  return CaseTableFromLines(first, second);
}

std::string& ReplaceChar(std::string& text, std::string_view c,
                         std::string_view r) {
  if (c.empty() || r.empty()) return text;
  const char from = c[0];
  const char to = r[0];
  for (char& ch : text) {
    if (ch == from) ch = to;
  }
  return text;
}

std::string SortKey(std::string text, const CaseTable& table) {
  for (size_t k = 0; k < 7; ++k) ReplaceChar(text, table.from[k], table.to[k]);
  return AsciiUpperCase(text);
}

SortKeyMap::SortKeyMap(const CaseTable& table) {
  for (int byte = 0; byte < 256; ++byte) {
    map_[byte] = SortKey(std::string(1, static_cast<char>(byte)), table)[0];
  }
}

std::string ToDataChars(std::string text, const CaseTable& table) {
  for (size_t k = 0; k < 7; ++k) {
    ReplaceChar(text, std::string_view(&kConsoleSpecials[k], 1),
                table.from[k]);
  }
  return text;
}

}  // namespace folianto
