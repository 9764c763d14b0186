#include "tables/sorted_entry.h"

namespace folianto {

AlphaEntry SplitAlphaEntry(std::string_view tagged_line) {
  AlphaEntry entry;
  const size_t blank = tagged_line.find(' ');
  if (blank == std::string_view::npos) {
    entry.remainder = tagged_line;
  } else {
    entry.tag = tagged_line.substr(0, blank);
    entry.remainder = tagged_line.substr(blank + 1);
  }
  const size_t at = entry.remainder.find('@');
  entry.name = entry.remainder.substr(0, at);
  if (at != std::string_view::npos)
    entry.reference = entry.remainder.substr(at + 1);
  return entry;
}

}  // namespace folianto
