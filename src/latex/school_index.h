// The per-school index B-29.tex: the spells of the index source once more,
// ordered by wizard school, by the bard school "Bannballaden" and by priest
// sphere, each under every school or sphere whose flag position it carries.
#ifndef FOLIANTO_LATEX_SCHOOL_INDEX_H_
#define FOLIANTO_LATEX_SCHOOL_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/data_fault.h"
#include "tables/reference_tables.h"

namespace folianto {

class AtomicFile;
class Console;
class FileSet;
struct CaseTable;
struct CharacterSet;

// The report of spell line `line_number` whose flag string does not fit a
// list of `n` names.
DataFault FlagFault(int64_t line_number, size_t n, std::string_view line);

// Whether the flag string of a spell line fits a list of `n` names: `n`
// characters from column 5, then a blank.
bool FlagStringFits(std::string_view line, size_t n,
                    const CharacterSet& charset);

// The lengths of the name lists that the sections of the per-school index
// test the flag strings of spell lines against, by the kind letter of
// column 4; 0 for a letter that no section reads (no names, or a bard line
// without the school "Bannballaden"). A section that reads a line reports
// its flag string when it does not fit.
struct FlagStringLengths {
  size_t wizard = 0;  // "M"
  size_t bard = 0;    // "N"
  size_t priest = 0;  // "P"
  size_t Of(char kind_letter) const;
};
FlagStringLengths FlagStringLengthsOf(const Definitions& definitions);

// Appends one section of the per-school index to `out` and prints its report
// line (the number of schools or spheres that received entries) on
// `console`. `kind` is "M" (wizard spells by school, without "Bannballaden"),
// "N" (the bard section: the last school named "Bannballaden" with the bard
// spells and the wizard spells that carry its flag; without such a school
// the section lists none) or "P" (priest spells by sphere).
//
// Schools are listed in bytewise order of their names by an exchange sort,
// which is not stable: equal names keep the order that it gives. A school's
// "\index" lines quote the index processor's command characters of its
// name ("!", "@", "|" and '"' not directly behind a "\") with a '"' in front.
// The section costs one pass over the index source: each school's entries
// are set aside while the pass runs and copied into `out` in school order
// afterwards. What a school's entries hold beyond its share of memory (16
// KiB, less in a section of many schools, at least 256 bytes) goes to one
// unnamed spill file beside B-29.tex that all schools of the section share,
// so neither memory nor the files open at once grow with the index source
// or the number of schools. A section that lists no school makes no pass. A
// selected spell line whose flag string is not exactly as long as the name
// list is reported once per section, counted as a data fault, and listed
// with its flag string ended by its first blank.
//
// Any other kind prints " ?FEHLER in dem Aufruf von WorkOnFile-Prozedur!",
// writes nothing and throws RunAbort.
void WorkOnFile(std::string_view kind, const FileSet& files,
                const Definitions& definitions, const CaseTable& cases,
                AtomicFile& out, Console& console);

// The whole per-school index phase of the run: creates B-29.tex, writes its
// head (the shared LaTeX header, three columns, the file's own introduction
// B-29in), shows the phase's progress line, writes the sections "M", "N"
// and "P" with the school and sphere names of `definitions` and the tail,
// and commits the file. On a file fault or an abort B-29.tex stays as it
// was.
void MakeSchoolIndexFile(const FileSet& files, const Definitions& definitions,
                         const CaseTable& cases, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_LATEX_SCHOOL_INDEX_H_
