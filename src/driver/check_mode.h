// folianto --check: every fault of the inputs in one go, as PATH:LINE lines
// that editors, hooks and CI logs read, and nothing written.
#ifndef FOLIANTO_DRIVER_CHECK_MODE_H_
#define FOLIANTO_DRIVER_CHECK_MODE_H_

namespace folianto {

class Console;
class FileSet;

// Makes the check before writing of a run (the folders, every input), then
// reads each input once, through the one descriptor it opened, and prints
// on `console` (a plain one: no escape sequence) every data fault that a
// run would report, the faults a run cannot see behind the first order
// fault, and the slips of an editor that a run passes over (what pdflatex
// cannot set as faults; spells entered twice, lines that look like spell
// lines, blanks and tabs, nameless definitions, a missing bard school,
// class codes the class list lacks, CR line ends as warnings). Every line
// is `PATH:LINE: Fehler: TEXT` or `PATH:LINE: Warnung: TEXT`, a fault of a
// whole file at line 1; by file in the order of the list of inputs, by
// line, and within a line by the kind of fault. Takes no lock, sweeps
// nothing and writes no file. Returns whether a "Fehler" was found
// (warnings do not count). A file fault of an input is the last line of
// the report and then ends the check with RunAbort; any other file fault
// (a folder, an output that is a link) throws FileFault.
bool RunCheck(const FileSet& files, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_CHECK_MODE_H_
