// The check for mixed character sets: data files whose lines are not in
// the character set that the case file gives.
#ifndef FOLIANTO_CHECK_CHARACTER_SETS_H_
#define FOLIANTO_CHECK_CHARACTER_SETS_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/data_fault.h"

namespace folianto {

class FileSet;
struct CaseTable;

// Whether an 8-bit line holds the UTF-8 form of one of the seven special
// characters: the byte C3 followed by A4, B6, BC, 9F, 84, 96 or 9C.
bool HoldsUtf8Special(std::string_view line);

// The fault of a line of the data file at `location` (line `line_number`)
// that does not fit the character set: with 8-bit data (`utf8` false) a line
// that HoldsUtf8Special, with UTF-8 data a line that is not valid UTF-8.
std::optional<DataFault> CharacterSetFault(std::string_view location,
                                           int64_t line_number,
                                           std::string_view line, bool utf8);

// Reads each data file of the run's inputs once, in the order of
// FileSet::Inputs() without its first two, the case file and the auxiliary
// file: b-29.zvk, classnam.zvk, header.zvk, footer.zvk, bea02.rx, bea03.rx,
// Mindex2.zvk, Pindex2.zvk, and Aindex2.zvk when it is an input. Reports to
// `faults` the first line of each that does not fit the character set of
// `cases` (CharacterSetFault). Each report is a data fault; nothing else of
// the run depends on it. Every input passed the check before writing; one
// that has gone since, or cannot be read, is a file fault (throws
// FileFault).
void CheckCharacterSets(const FileSet& files, const CaseTable& cases,
                        DataFaultSink& faults);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_CHARACTER_SETS_H_
