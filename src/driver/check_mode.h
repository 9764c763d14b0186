// folianto --check: every fault of the inputs in one go, as PATH:LINE lines
// that editors, hooks and CI logs read, and nothing written.
#ifndef FOLIANTO_DRIVER_CHECK_MODE_H_
#define FOLIANTO_DRIVER_CHECK_MODE_H_

namespace folianto {

class Console;
class FileSet;

// What a check found: no "Fehler" (warnings do not count), at least one,
// or a file fault of an input (one that cannot be opened or read, or that
// changed in place while it was read), which ends the report as a fault
// of that file.
enum class CheckOutcome { kClean, kFaults, kInputFault };

// Makes the check before writing of a run (the folders, every input opened
// once), then reads each input through the one descriptor it opened, and
// prints on `console` (a plain one: no escape sequence) every data fault
// that a run would report, the faults a run cannot see behind the first
// order fault, and the slips of an editor that a run passes over (what
// pdflatex cannot set as faults; spells entered twice, lines that look
// like spell lines, blanks and tabs, nameless definitions, a missing bard
// school, class codes the class list lacks, CR line ends as warnings).
// Every line is `PATH:LINE: Fehler: TEXT` or `PATH:LINE: Warnung: TEXT`, a
// fault of a whole file at line 1; by file in the order of the list of
// inputs, by line, and within a line by the kind of fault. Before it ends
// it looks at the inputs once more: one changed in place since it was
// opened is the line `PATH:1: Fehler: wurde w\x84hrend des Laufs
// ge\x84ndert`. A file fault of an input is the last line of the report
// (kInputFault); any other file fault (a folder, an output that is a link)
// throws FileFault. `files` must hold its inputs (FileSet's `inputs`).
// Takes no lock, sweeps nothing and writes no file.
CheckOutcome RunCheck(const FileSet& files, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_CHECK_MODE_H_
