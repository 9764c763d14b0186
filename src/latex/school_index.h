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

// The length of the name list that a section of the per-school index
// tests the flag strings of spell lines of `kind_letter` (column 4) against,
// or 0 when no section reads them (no names, or a bard line without the
// school "Bannballaden"). A section with a list reports a line whose flag
// string does not fit it.
size_t FlagStringLength(char kind_letter, const Definitions& definitions);

// The six opening lines of B-29.tex: the shared LaTeX header, three columns,
// the file's own introduction B-29in.
void WriteSchoolIndexHead(AtomicFile& out);

// The three closing lines of B-29.tex.
void WriteSchoolIndexTail(AtomicFile& out);

// Appends one section of the per-school index to `out` and prints its report
// line (the number of schools or spheres that received entries) on
// `console`. `kind` is "M" (wizard spells by school, without "Bannballaden"),
// "N" (the bard section: bard spells and the wizard spells that carry the
// flag of the school "Bannballaden") or "P" (priest spells by sphere).
//
// Schools are listed in bytewise order of their names, with the exchange
// sort as the index has always used it (equal names keep the order that it
// gives). The section costs one pass over the index source: each school's
// entries are set aside while the pass runs (beyond 16 KiB per school in
// one unnamed spill file beside B-29.tex that all schools of the section
// share) and copied into `out` in school order afterwards, so neither
// memory nor the files open at once grow with the index source or the
// number of schools. A section that lists no school makes no pass. A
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
// head, loads the school and sphere definitions from the index source,
// shows the phase's progress line, writes the sections "M", "N" and "P" and
// the tail, and commits the file. Returns the definitions, which the HTML
// pages use as well. On a file fault or an abort B-29.tex stays as it was.
Definitions MakeSchoolIndexFile(const FileSet& files, const CaseTable& cases,
                                Console& console);

}  // namespace folianto

#endif  // FOLIANTO_LATEX_SCHOOL_INDEX_H_
