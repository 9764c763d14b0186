// The check for mixed character sets: data files whose lines are not in
// the character set that the case file gives.
#ifndef FOLIANTO_CHECK_CHARACTER_SETS_H_
#define FOLIANTO_CHECK_CHARACTER_SETS_H_

#include <string_view>

namespace folianto {

class Console;
class FileSet;
struct CaseTable;

// Whether an 8-bit line holds the UTF-8 form of one of the seven special
// characters: the byte C3 followed by A4, B6, BC, 9F, 84, 96 or 9C.
bool HoldsUtf8Special(std::string_view line);

// Reads each data file of the run's inputs once, in the order of
// FileSet::Inputs() without its first two, the case file and the auxiliary
// file: b-29.zvk, classnam.zvk, header.zvk, footer.zvk, bea02.rx, bea03.rx,
// Mindex2.zvk, Pindex2.zvk, and Aindex2.zvk when it is an input. Reports
// the first line of each that does not fit the character set of `cases`:
// with 8-bit data a line that HoldsUtf8Special, with UTF-8 data a line that
// is not valid UTF-8. Each report is a data fault; nothing else of the run
// depends on it. Every input passed the check before writing; one that has
// gone since, or cannot be read, is a file fault (throws FileFault).
void CheckCharacterSets(const FileSet& files, const CaseTable& cases,
                        Console& console);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_CHARACTER_SETS_H_
