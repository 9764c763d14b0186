// A line of the sorted list, the merged list of every spell that both
// alphabetical indexes are written from, split into its parts.
#ifndef FOLIANTO_TABLES_SORTED_ENTRY_H_
#define FOLIANTO_TABLES_SORTED_ENTRY_H_

#include <string_view>

namespace folianto {

// A line of the sorted list split into its parts. The tag is the text
// before the first blank and the remainder the text behind it; a line
// without a blank has an empty tag and is all remainder. The name is the
// remainder up to its first "@" (all of it without one), the reference the
// text behind that "@".
struct AlphaEntry {
  std::string_view tag;
  std::string_view remainder;
  std::string_view name;
  std::string_view reference;
};

AlphaEntry SplitAlphaEntry(std::string_view tagged_line);

}  // namespace folianto

#endif  // FOLIANTO_TABLES_SORTED_ENTRY_H_
