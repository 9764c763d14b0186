// The console: colours, cursor moves and the rendering of texts as UTF-8.
// Everything that concerns the terminal lives here.
#ifndef FOLIANTO_IO_CONSOLE_H_
#define FOLIANTO_IO_CONSOLE_H_

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "io/data_fault.h"

namespace folianto {

// Whether the UTF-8 sequence `character` (one valid character) is one that
// the console shows as the hex codes of its bytes, as a control byte: a C1
// control character (U+0080 to U+009F) or a direction mark or override
// (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which would move or
// hide what follows on a terminal.
bool ShowsAsHex(std::string_view character);

// A host path as the console and the messages show it: its bytes as UTF-8,
// with every control byte, C1 control character, direction mark and byte
// that begins no valid UTF-8 sequence as "<" two upper-case hex digits ">"
// per byte (a newline is "<0A>"). The result holds none of these, so
// showing it again gives the same text.
std::string ShownPath(std::string_view path);

// Colours of the 16-colour text palette that the program uses.
inline constexpr int kBlack = 0;
inline constexpr int kLightGrey = 7;
inline constexpr int kLightRed = 12;

// What the console knows of the data files' characters: the bytes that
// stand for ä ö ü ß Ä Ö Ü, in this order (an entry may be empty), and
// whether the data files are UTF-8. The case table gives them; the console
// needs nothing else of it.
struct DataCharacters {
  std::array<std::string, 7> specials;
  bool utf8 = false;
};

// A console write that fails (a closed pipe, a full device) is passed
// over: the console is no output file, and the run goes on.
//
// Terminal mode renders colours, clearing and cursor moves with ANSI escape
// sequences on an 80x25 screen, and shows each line as it ends. Plain mode
// writes no escape sequence at all: only the texts, each console line ended
// by LF, gathered in the stream's buffer. Quiet mode is plain mode that
// shows only what is printed in light red (the faults): a line ends with
// LF only when some of it was shown, so a progress line that a fault
// ends leaves just the red text ("Fehler!") on a line of its own, and a run
// without faults shows nothing at all.
enum class ConsoleMode { kTerminal, kPlain, kQuiet };

// The console is the run's sink of data faults: each is one line in light
// red.
class Console : public DataFaultSink {
 public:
  // `out` must outlive the console.
  Console(std::ostream& out, ConsoleMode mode);
  // A console on `out` that shows texts and data as `like` does now, in
  // its mode and colours, with no fault counted: the console of a part of
  // the run whose lines go elsewhere first.
  Console(std::ostream& out, const Console& like);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Takes the state in which `part` (a console made like this one) ended:
  // its colours and open line, and its faults, counted here too; for the
  // console of a part of the run whose lines were shown here.
  void Continue(const Console& part);

  ConsoleMode mode() const { return mode_; }

  void SetColors(int foreground, int background);
  void SetForeground(int foreground);
  void ClearScreen();
  // Row and column counted from 1.
  void MoveTo(int row, int column);

  // Prints a program text (code page 437) without ending the line.
  void Print(std::string_view text);
  // Prints bytes from the data files without ending the line. 8-bit data:
  // the case table's from-characters as the letters they stand for, other
  // bytes from 0x80 as ISO-8859-1 (when the data's ä is 0xE4; its C1
  // controls 0x80 to 0x9F as "<" two hex digits ">") or code page 437 (where
  // 0x80 to 0x9F are letters). UTF-8 data: valid sequences as they are save
  // those that ShowsAsHex, which show as the hex codes of their bytes, and
  // every other byte from 0x80 as its hex code. Control bytes always show
  // as their hex codes.
  void PrintData(std::string_view bytes);
  // Prints a host path as ShownPath gives it.
  void PrintPath(std::string_view path);
  void EndLine();
  // Ends the current console line if anything stands on it.
  void EndOpenLine() {
    if (line_open_) EndLine();
  }
  void PrintLine(std::string_view text) {
    Print(text);
    EndLine();
  }

  // Tells the console which bytes of the data files are the special
  // characters; until then data bytes are shown as code page 437.
  void SetDataCharacters(const DataCharacters& characters);

  // One data fault report: `text` (program text) then `data` (data bytes)
  // as one line in light red, the foreground set back to black afterwards;
  // the fault is counted.
  void ReportFault(std::string_view text, std::string_view data = {});
  // ReportFault of the fault's console form.
  void Report(const DataFault& fault) override;
  // Counts a data fault that the caller reported itself.
  void CountFault() { ++fault_count_; }
  int64_t fault_count() const { return fault_count_; }

  // Resets the attributes (terminal mode) so that later shell output is not
  // grey, and flushes.
  void Finish();
  // What Finish writes in terminal mode to reset the attributes.
  static constexpr std::string_view kResetAttributes = "\x1b[0m";

  // Shows what was printed so far.
  void Flush() { out_.flush(); }

  // The stream that the console writes to, for the consoles of parts of
  // the run whose lines are shown here later.
  std::ostream& stream() { return out_; }

 private:
  // Whether text in the current foreground reaches the stream.
  bool Shows() const {
    return mode_ != ConsoleMode::kQuiet || foreground_ == kLightRed;
  }
  // Marks the current line as holding text; `shown` when it reached the
  // stream.
  void MarkLine(bool shown) {
    line_open_ = true;
    line_shown_ = line_shown_ || shown;
  }

  std::ostream& out_;
  ConsoleMode mode_;
  int foreground_ = kBlack;
  int background_ = kLightGrey;
  int64_t fault_count_ = 0;
  bool line_open_ = false;
  bool line_shown_ = false;  // some text of the open line reached the stream
  std::array<std::string, 256> data_forms_;
  bool utf8_data_ = false;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_CONSOLE_H_
