// folianto --sort: the lines of the index source that stand out of place
// moved to their places, in one atomic replace of the file.
#ifndef FOLIANTO_DRIVER_SORT_MODE_H_
#define FOLIANTO_DRIVER_SORT_MODE_H_

namespace folianto {

class Console;
class FileSet;

// What sorting did.
enum class SortOutcome {
  kDone,             // the file sorted, or found in order
  kCharacterFaults,  // lines not in the data's character set: nothing sorted
};

// The message of a sort refused for lines not in the data's character set,
// whose keys would be those of garbled names (code page 437).
inline constexpr const char* kCharacterFaultsRefusal =
    "Folianto: b-29.zvk hat Zeichensatzfehler (folianto --check zeigt sie); "
    "nichts sortiert";

// Prepares the root as a run does (the folder check, the locks of the root
// and its folders, the case file and input/b-29.zvk opened once, the
// sweep), reads both through those descriptors and, when lines stand out
// of place, replaces the file with every such line moved to its place:
// under its name on disk, with its permission bits, owner and group.
// Prints on `console` (a plain one: no title) one line per moved line
// before the file is replaced and the count after it, or that the file is
// sorted (which leaves it untouched); once the file is replaced, a signal
// no longer ends the sorting. Data faults are not reported; but a file
// that holds a line not in the character set of the case file is left as
// it is, with nothing printed (kCharacterFaults). Throws FileFault for a
// file fault, and when the file is a symbolic link, write-protected, or
// changed (in place or by a rename over its name) between its read and its
// replace; nothing is written then.
SortOutcome RunSort(const FileSet& files, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_SORT_MODE_H_
