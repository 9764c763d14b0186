// Fuzzes the text functions on arbitrary bytes: each must return without a
// sanitizer report, and the results must keep the properties callers rely
// on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/check_and_split.h"
#include "html/class_index.h"
#include "html/class_page.h"
#include "html/source_tags.h"
#include "latex/alpha_index.h"
#include "latex/source_markers.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"
#include "text/html_text.h"
#include "text/numbers.h"
#include "text/replace.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// The class definition line of either kind: a page only for a usable code
// of at most three characters, and a fault only for a class line.
void FuzzClassDefLine(std::string_view text, char delimiter,
                      const folianto::CharacterSet& charset) {
  const folianto::ParsedClassLine parsed =
      folianto::ParseClassDefLine(text, delimiter, charset);
  Check(!(parsed.page.has_value() && parsed.fault.has_value()));
  Check(parsed.is_class_line || (!parsed.page && !parsed.fault));
  if (parsed.page.has_value()) {
    Check(folianto::UsableClassCode(parsed.page->code));
    Check(charset.Count(parsed.page->code) <= 3);
    Check(parsed.page->mask.find(delimiter) == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first 14 bytes, when there are that many, form a case table.
  const size_t table_size = size < 14 ? size : 14;
  const folianto::CaseTable table = folianto::CaseTableFromLines(
      bytes.substr(0, table_size / 2),
      bytes.substr(table_size / 2, table_size / 2));
  const std::string text(bytes.substr(table_size));

  const std::string key = folianto::SortKey(text, table);
  // UTF-8 characters of different lengths change the length of a text.
  if (!table.charset.utf8) {
    Check(key.size() == text.size());
    Check(folianto::ToDataChars(text, table).size() == text.size());
  }
  // The map forms the same keys as the passes.
  std::string mapped;
  folianto::SortKeyMap(table).Append(text, mapped);
  Check(mapped == key);

  std::string unescaped = text;
  folianto::UnLatex(unescaped);
  Check(unescaped.size() <= text.size());
  std::string replaced = text;
  const std::string_view view = text;
  folianto::ReplaceAll(replaced, view.substr(0, 2),
                       view.substr(std::min<size_t>(2, view.size()), 3));

  folianto::MarkToLatex(text);
  folianto::ReadInteger(text);
  {
    // "0", or digits without leading zeros after an optional "-".
    const std::string digits = folianto::ReadIntegerDigits(text);
    const size_t first = digits[0] == '-' ? 1 : 0;
    Check(digits.size() > first);
    Check(digits == "0" || digits[first] != '0');
    Check(digits.find_first_not_of("0123456789", first) == std::string::npos);
  }
  folianto::NumberText(folianto::ReadInteger(text));
  folianto::ParseClassLine(text, table.charset);
  folianto::DefinitionName(text, table.charset);

  // A label line read from the text gives the page that a label reference
  // of the same text shows.
  folianto::LabelPages labels;
  if (const auto label = folianto::ParseLabelLine(text, table.charset)) {
    // Digits without leading zeros, never "0".
    Check(!label->label.empty() && label->label[0] != '0');
    Check(label->label.find_first_not_of("0123456789") == std::string::npos);
    labels.Set(label->label, label->page);
  }
  // HTML text: no "<" or ">" left, every "&" begins a reference, and a
  // text without "<", ">" and "&" stays as it is.
  const std::string html = folianto::HtmlText(text);
  Check(html.find_first_of("<>") == std::string::npos);
  for (size_t at = html.find('&'); at != std::string::npos;
       at = html.find('&', at + 1)) {
    Check(folianto::CharacterReferenceLength(
              std::string_view(html).substr(at)) > 0);
  }
  if (text.find_first_of("<>&") == std::string::npos) Check(html == text);

  std::string tag;
  folianto::MarkToHtml(text, labels, "5.7", table, tag);
  folianto::LevelCell cell;
  for (size_t row = 0; row < text.size() % 1200; ++row) cell.Count();
  Check(cell.digits().find_first_not_of("0123456789") == std::string::npos);

  FuzzClassDefLine(text, '(', table.charset);
  FuzzClassDefLine(text, '[', table.charset);

  // A spell line: the checker's cut, the work-file line, the alphabetical
  // index line of its tagged line, the page test and the page mask.
  folianto::SpellLineCut cut;
  std::string line;
  if (folianto::CutSpellLine(text, cut, table.charset) ==
      folianto::SpellLineShape::kWellFormed) {
    Check(cut.blank >= 3 && cut.blank < cut.at && cut.at < text.size());
    std::string keyed;
    std::string key;
    const char level = text[table.charset.ColumnOffset(text, 2)];
    folianto::FormKeys(text, cut, 'M', level, folianto::SortKeyMap(table),
                       keyed, key);
    const std::string tagged = keyed.substr(keyed.find('@') + 1);
    folianto::FormAlphaIndexLine(folianto::SplitAlphaEntry(tagged), line);
    folianto::IsPageFault(std::string_view(text).substr(cut.at + 1));
  }
  folianto::FormAlphaIndexLine(folianto::SplitAlphaEntry(text), line);
  const folianto::SparseMask mask = folianto::SparseMaskOf(
      text.substr(0, std::min<size_t>(text.size(), 16)));
  folianto::AdmissionIndex admission({&mask}, '4');
  std::vector<folianto::Admitter> listing;
  admission.Admit(text, table.charset, listing);
  Check(listing.size() <= 1);
  return 0;
}
