// Fuzzes the text functions on arbitrary bytes: each must return without a
// sanitizer report, and the results must keep the properties callers rely
// on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "latex/source_markers.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"
#include "text/numbers.h"
#include "text/replace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first 14 bytes, when there are that many, form a case table.
  const size_t table_size = size < 14 ? size : 14;
  const folianto::CaseTable table = folianto::CaseTableFromLines(
      bytes.substr(0, table_size / 2), bytes.substr(table_size / 2, table_size / 2));
  const std::string text(bytes.substr(table_size));

  const std::string key = folianto::SortKey(text, table);
  if (key.size() != text.size()) std::abort();
  if (folianto::ToDataChars(text, table).size() != text.size()) std::abort();

  std::string unescaped = text;
  folianto::UnLatex(unescaped);
  if (unescaped.size() > text.size()) std::abort();
  std::string replaced = text;
  const std::string_view view = text;
  folianto::ReplaceAll(replaced, view.substr(0, 2), view.substr(std::min<size_t>(2, view.size()), 3));

  folianto::MarkToLatex(text);
  folianto::ReadInteger(text);
  folianto::NumberText(folianto::ReadInteger(text));
  folianto::ParseLabelLine(text);
  folianto::ParseClassLine(text);
  folianto::DefinitionName(text);
  return 0;
}
