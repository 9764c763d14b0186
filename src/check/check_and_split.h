// The index checker and level splitter: one pass over the index source per
// kind of spell, testing order and priest pages and writing the per-level
// work files, the plain copy of the kind and the error log.
#ifndef FOLIANTO_CHECK_CHECK_AND_SPLIT_H_
#define FOLIANTO_CHECK_CHECK_AND_SPLIT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/data_fault.h"

namespace folianto {

class AtomicFile;
class Console;
class FileSet;
struct CaseTable;
struct CharacterSet;
class SortKeyMap;

// Whether the name and reference of a spell line can be cut out, and if not,
// the first reason why not.
enum class SpellLineShape {
  kWellFormed,
  kNoBlank,        // no blank at or after column 4
  kNoAt,           // no "@" anywhere in the line
  kAtBeforeBlank,  // the first "@" stands before that blank
};

// The positions (counted from 0) that cut a spell line: `blank` ends the
// flag string, `at` is the first "@" of the line. The name lies between
// them, the reference behind `at`. Set only for a well-formed line.
struct SpellLineCut {
  size_t blank = 0;
  size_t at = 0;
};

// Finds the blank that ends the flag string (the first blank at or after
// column 4, columns counted in characters of `charset`) and the first "@"
// of `line`.
SpellLineShape CutSpellLine(std::string_view line, SpellLineCut& cut,
                            const CharacterSet& charset);

// How the checker takes a line of the index source: a line whose column 2
// holds no level digit is no spell line; a spell line of kind "P" belongs to
// the priest pass, every other one to the wizard pass, which takes "M" and
// "N" and reports any other kind. A line that cannot be cut is reported by
// its pass, and the cut wins over the kind.
enum class LineRole { kNoSpellLine, kMalformed, kUnknownKind, kTaken };

struct SpellLineReading {
  LineRole role = LineRole::kNoSpellLine;
  char pass_kind = 'M';  // the pass that takes or reports the line
  char level = '\0';     // column 2
  SpellLineShape shape = SpellLineShape::kWellFormed;
  SpellLineCut cut;  // set for a line that is taken
};

SpellLineReading ReadSpellLine(std::string_view line,
                               const CharacterSet& charset);

// The report of a spell line that its pass passes over (kMalformed or
// kUnknownKind): "Zeilenfehler" with the reason and the line.
DataFault LineFault(std::string_view line, const SpellLineReading& reading,
                    int64_t line_number, const CharacterSet& charset);

// The page fault of a priest line, given the line with its LaTeX escapes
// removed (which cuts at the same blank and "@", only shifted), when its
// reference fails the page test.
std::optional<DataFault> PageFault(std::string_view unescaped_line,
                                   int64_t line_number,
                                   const CharacterSet& charset);

// The keyed line and the order key of a taken spell line. The keyed line
// is its work-file line: the sort key of the name, "@", then the tagged line
// "(" pass kind, `level` (column 2) ")" and the source line from the blank
// that ends the flag string; a bard line in the wizard pass is tagged "M"
// like every wizard line. The order key is the level digit followed by the
// sort key of the name: spell lines of a kind are in order when their keys
// do not fall.
void FormKeys(std::string_view line, const SpellLineCut& cut, char pass_kind,
              char level, const SortKeyMap& keys, std::string& keyed,
              std::string& key);

// Whether a priest reference fails the page test: a plain page number
// (no source marker in front) whose value, read unrounded, is below 212.
// An empty reference or one that does not begin with a number has value 0.
bool IsPageFault(std::string_view reference);

// One pass of the check for `kind` "M" (wizard spells, bard lines "N"
// included) or "P" (priest spells). Reads the index source and writes the
// pass's level files (temp/mage1..9 and temp/mage_u, or temp/clerc1..8 and
// temp/clerc_u for level 9), each line as a keyed line; appends the spell
// lines of the kind, LaTeX escapes removed, to `plain_copy`, and the priest
// lines with a faulty page to `error_log`. The pass stops at the first
// spell line that is out of order (by level, then by sort key of the name);
// the files it wrote then hold only the lines before it. Malformed spell
// lines and lines of an unknown kind are reported and passed over.
// Prints the progress line, every fault and the summary on `console`, each
// data fault counted once (the order fault in its own form: "Fehler!" and
// the two keys). The level files are committed before it returns;
// `plain_copy` and `error_log` stay open for the caller, who shares them
// between both passes. Returns 0 when no fault was reported, 1 otherwise.
// A file fault throws FileFault; the level files then stay as they were.
int CheckAndSplit(std::string_view kind, const FileSet& files,
                  const CaseTable& cases, AtomicFile& plain_copy,
                  AtomicFile& error_log, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_CHECK_AND_SPLIT_H_
