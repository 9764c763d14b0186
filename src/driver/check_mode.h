// folianto --check: every fault of the inputs in one go, as PATH:LINE lines
// that editors, hooks and CI logs read, and nothing written.
#ifndef FOLIANTO_DRIVER_CHECK_MODE_H_
#define FOLIANTO_DRIVER_CHECK_MODE_H_

namespace folianto {

class Console;
class FileSet;

// What a check found: no "Fehler" (warnings do not count), at least one,
// or an input that changed in place while it was read (which the report
// names as a fault of that file).
enum class CheckOutcome { kClean, kFaults, kInputChanged };

// Makes the check before writing of a run (the folders, every input opened
// once), then reads each input through the one descriptor it opened, and
// prints on `console` (a plain one: no escape sequence) every data fault
// that a run would report and the faults a run cannot see behind the first
// order fault: `PATH:LINE: Fehler: TEXT` (`Warnung:` for a label that the
// auxiliary file does not define), `PATH: Fehler: TEXT` for a fault of a
// whole file; by file in the order of the list of inputs, by line, and
// within a line by the kind of fault. Before it ends it looks at the inputs
// once more: one changed in place since it was opened is the line
// `PATH:1: Fehler: wurde w\x84hrend des Laufs ge\x84ndert`. `files` must
// hold its inputs (FileSet's `inputs`). Takes no lock, sweeps nothing and
// writes no file. A file fault throws FileFault.
CheckOutcome RunCheck(const FileSet& files, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_CHECK_MODE_H_
