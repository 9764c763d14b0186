// The per-school index B-29.tex: the spells of the index source once more,
// ordered by wizard school, by the bard school "Bannballaden" and by priest
// sphere, each under every school or sphere whose flag position it carries.
#ifndef FOLIANTO_LATEX_SCHOOL_INDEX_H_
#define FOLIANTO_LATEX_SCHOOL_INDEX_H_

#include <string_view>

#include "tables/reference_tables.h"

namespace folianto {

class AtomicFile;
class Console;
class FileSet;
struct CaseTable;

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
