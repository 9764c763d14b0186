/*
 * Cuts a line into views at its first blank and then at the first "@" behind it. Nothing is
 * copied, so the parts are valid only as long as the caller's text.
 */
#include "tables/sorted_entry.h"

namespace folianto {

SpellEntry SplitEntryText(std::string_view entry_text) {
  const size_t at = entry_text.find('@');
  // Without an "@", the count npos makes substr take the whole text as the name.
  return SpellEntry{entry_text.substr(0, at), at == std::string_view::npos
                                                  ? std::string_view()
                                                  : entry_text.substr(at + 1)};
}

AlphaEntry SplitAlphaEntry(std::string_view tagged_line) {
  AlphaEntry entry;
  const size_t blank = tagged_line.find(' ');
  if (blank == std::string_view::npos) {
    entry.remainder = tagged_line;
  } else {
    entry.tag = tagged_line.substr(0, blank);
    entry.remainder = tagged_line.substr(blank + 1);
  }
  const SpellEntry spell = SplitEntryText(entry.remainder);
  entry.name = spell.name;
  entry.reference = spell.reference;
  return entry;
}

}  // namespace folianto
