// The entry text of a spell, and a line of the sorted list, the merged list
// of every spell that both alphabetical indexes are written from, split
// into their parts.
#ifndef FOLIANTO_TABLES_SORTED_ENTRY_H_
#define FOLIANTO_TABLES_SORTED_ENTRY_H_

#include <string_view>

namespace folianto {

// The entry text of a spell (what follows the flags of a spell line, the
// columns of a line of a plain copy, or the tag of a line of the sorted
// list), split into the name, up to its first "@" (all of it without one),
// and the reference behind that "@".
struct SpellEntry {
  std::string_view name;
  std::string_view reference;
};
SpellEntry SplitEntryText(std::string_view entry_text);

// A line of the sorted list split into its parts. The tag is the text
// before the first blank and the remainder the text behind it; a line
// without a blank has an empty tag and is all remainder. The name and the
// reference are those of the remainder (SplitEntryText).
struct AlphaEntry {
  std::string_view tag;
  std::string_view remainder;
  std::string_view name;
  std::string_view reference;
};

AlphaEntry SplitAlphaEntry(std::string_view tagged_line);

}  // namespace folianto

#endif  // FOLIANTO_TABLES_SORTED_ENTRY_H_
