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
// run would report and the faults a run cannot see behind the first order
// fault: `PATH:LINE: Fehler: TEXT` (`Warnung:` for a label that the
// auxiliary file does not define), `PATH: Fehler: TEXT` for a fault of a
// whole file; by file in the order of the list of inputs, by line, and
// within a line by the kind of fault. Takes no lock, sweeps nothing and
// writes no file. Returns whether a "Fehler" was found (warnings do not
// count); a file fault throws FileFault.
bool RunCheck(const FileSet& files, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_CHECK_MODE_H_
