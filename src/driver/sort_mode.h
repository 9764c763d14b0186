// folianto --sort: the lines of the index source that stand out of place
// moved to their places, in one atomic replace of the file.
#ifndef FOLIANTO_DRIVER_SORT_MODE_H_
#define FOLIANTO_DRIVER_SORT_MODE_H_

#include <ostream>

namespace folianto {

class FileSet;

// Reads the case file and input/b-29.zvk and, when lines stand out of
// place, replaces the file with every such line moved to its place: under
// its name on disk, with its permission bits, owner and group. Prints one
// line per moved line and the count on `out`, or that the file is sorted
// (which leaves it untouched). Data faults are not reported. The caller
// holds the root's locks. Throws FileFault for a file fault, and when the
// file is a symbolic link, write-protected, or changed while it is sorted;
// nothing is written then.
void RunSort(const FileSet& files, std::ostream& out);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_SORT_MODE_H_
