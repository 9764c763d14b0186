/*
 * Turns program text, data bytes and paths into UTF-8 on one stream, and adds colour and cursor
 * escapes only in terminal mode. SetDataCharacters fills a table with the shown form of each byte
 * value, which PrintData then reads, so it has to run again whenever the data's encoding changes.
 * A part of the output can go through a console built like another, whose state Continue then
 * carries back. Finish belongs at the end, since it resets the terminal and flushes.
 */
#include "io/console.h"

#include <cstdio>

#include "text/character_set.h"
#include "text/code_page.h"

namespace folianto {

namespace {

// The letters ä ö ü ß Ä Ö Ü, in case table order.
constexpr std::array<char32_t, 7> kSpecialLetters = {
    0x00E4, 0x00F6, 0x00FC, 0x00DF, 0x00C4, 0x00D6, 0x00DC};

// ANSI colour numbers of the text palette's colours 0 to 7.
constexpr std::array<int, 8> kAnsiOfPalette = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours 8 to 15 are the bright ones: 12 gives 90 plus entry 4 of the table, which is 1, so 91.
// The mask keeps the index within the eight entries.
std::string AnsiForeground(int color) {
  int base = color >= 8 ? 90 : 30;
  return std::to_string(base + kAnsiOfPalette[color & 7]);
}

std::string AnsiBackground(int color) {
  int base = color >= 8 ? 100 : 40;
  return std::to_string(base + kAnsiOfPalette[color & 7]);
}

void AppendHex(std::string& out, unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02X>", byte);
  out += hex;
}

void AppendBytesAsHex(std::string& out, std::string_view bytes) {
  for (char c : bytes) AppendHex(out, static_cast<unsigned char>(c));
}

}  // namespace

// Takes one whole UTF-8 character. C2 followed by a byte up to 9F is a control character from
// U+0080 to U+009F; the three-byte cases are invisible marks that change the direction of the text
// around them.
bool ShowsAsHex(std::string_view character) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(character[i]);
  };
  if (character.size() == 2) return byte(0) == 0xC2 && byte(1) <= 0x9F;
  if (character.size() != 3 || byte(0) != 0xE2) return false;
  // Joins the last two bytes into one number, so E2 80 AE is compared as 0x80AE.
  const unsigned code = (unsigned{byte(1)} << 8) | byte(2);
  return code == 0x808E || code == 0x808F ||    // U+200E, U+200F
         (code >= 0x80AA && code <= 0x80AE) ||  // U+202A to U+202E
         (code >= 0x81A6 && code <= 0x81A9);    // U+2066 to U+2069
}

std::string ShownPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t pos = 0; pos < path.size();) {
    const unsigned char byte = static_cast<unsigned char>(path[pos]);
    const size_t length = Utf8SequenceLength(path, pos);
    const std::string_view character = path.substr(pos, length);
    // A length of 1 for a byte from 0x80 up means it begins no whole character, so it is shown by
    // its value, such as <E4>.
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && length == 1) ||
        ShowsAsHex(character)) {
      AppendBytesAsHex(out, character);
    } else {
      out += character;
    }
    pos += length;
  }
  return out;
}

Console::Console(std::ostream& out, ConsoleMode mode) : out_(out), mode_(mode) {
  SetDataCharacters(DataCharacters{});
}

// The fault count is not taken over: Continue adds the part's count to the original's, and faults
// copied here would be counted twice.
Console::Console(std::ostream& out, const Console& like)
    : out_(out),
      mode_(like.mode_),
      background_(like.background_),
      line_open_(like.line_open_),
      data_forms_(like.data_forms_),
      utf8_data_(like.utf8_data_) {}

void Console::Continue(const Console& part) {
  background_ = part.background_;
  line_open_ = part.line_open_;
  fault_count_ += part.fault_count_;
}

void Console::SetDataCharacters(const DataCharacters& characters) {
  utf8_data_ = characters.utf8;
  // The byte given for the first letter decides the table: E4 means Latin-1, anything else code
  // page 437.
  const bool latin1 = characters.specials[0] == "\xE4";
  for (int byte = 0; byte < 256; ++byte) {
    std::string& form = data_forms_[byte];
    form.clear();
    // Bytes 80 to 9F are control codes in Latin-1 but printable in code page 437, so 0x84 becomes
    // <84> in the first and a letter in the second.
    if (byte < 0x20 || byte == 0x7F ||
        (latin1 && byte <= 0x9F && byte >= 0x80)) {
      AppendHex(form, static_cast<unsigned char>(byte));
    } else if (byte < 0x80) {
      form = static_cast<char>(byte);
    } else {
      AppendUtf8(form, latin1
                           ? static_cast<char32_t>(byte)
                           : Cp437CodePoint(static_cast<unsigned char>(byte)));
    }
  }
  // The seven special characters of 8-bit data win over every other rule;
  // UTF-8 data shows its characters as they are.
  for (size_t k = 0; k < 7 && !utf8_data_; ++k) {
    const std::string& special = characters.specials[k];
    // A letter without a byte of its own changes nothing, and the form set above stays.
    if (special.empty()) continue;
    std::string& form = data_forms_[static_cast<unsigned char>(special[0])];
    form.clear();
    AppendUtf8(form, kSpecialLetters[k]);
  }
}

void Console::SetColors(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
  if (mode_ == ConsoleMode::kTerminal) {
    // The leading 0 clears earlier attributes, so both colours are sent each time: 12 on 0 gives
    // the parameters 0;91;40.
    out_ << "\x1b[0;" << AnsiForeground(foreground) << ';'
         << AnsiBackground(background) << 'm';
  }
}

void Console::SetForeground(int foreground) {
  SetColors(foreground, background_);
}

void Console::ClearScreen() {
  if (mode_ == ConsoleMode::kTerminal) out_ << "\x1b[2J\x1b[H";
}

void Console::MoveTo(int row, int column) {
  if (mode_ == ConsoleMode::kTerminal) {
    out_ << "\x1b[" << row << ';' << column << 'H';
  }
  line_open_ = false;
}

void Console::Print(std::string_view text) {
  if (text.empty()) return;
  MarkLine(Shows());
  if (Shows()) out_ << Cp437ToUtf8(text);
}

void Console::PrintData(std::string_view bytes) {
  if (bytes.empty()) return;
  MarkLine(Shows());
  if (!Shows()) return;
  std::string out;
  out.reserve(bytes.size());
  if (utf8_data_) {
    for (size_t pos = 0; pos < bytes.size();) {
      const unsigned char byte = static_cast<unsigned char>(bytes[pos]);
      const size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(bytes, pos);
      if (length > 1) {
        const std::string_view character = bytes.substr(pos, length);
        if (ShowsAsHex(character)) {
          AppendBytesAsHex(out, character);
        } else {
          out += character;
        }
      } else if (byte >= 0x80) {
        AppendHex(out, byte);
      } else {
        // ASCII goes through the table as well, so an ESC byte in the data appears as <1B> and
        // starts no escape sequence.
        out += data_forms_[byte];
      }
      pos += length;
    }
  } else {
    for (char c : bytes) out += data_forms_[static_cast<unsigned char>(c)];
  }
  out_ << out;
}

void Console::PrintPath(std::string_view path) {
  if (path.empty()) return;
  MarkLine(Shows());
  if (Shows()) out_ << ShownPath(path);
}

void Console::EndLine() {
  // Quiet mode breaks the line only if part of it was shown. Both flags are cleared before the
  // return, so a hidden line leaves nothing behind for the next.
  const bool shown = mode_ != ConsoleMode::kQuiet || line_shown_;
  line_open_ = false;
  line_shown_ = false;
  if (!shown) return;
  out_ << '\n';
  // A terminal shows every line as it ends, so that an interrupted run
  // leaves on the screen what it printed; plain output is gathered.
  if (mode_ == ConsoleMode::kTerminal) out_.flush();
}

void Console::ReportFault(std::string_view text, std::string_view data) {
  SetForeground(kLightRed);
  Print(text);
  PrintData(data);
  EndLine();
  // The foreground ends up black whatever it was before the call; the background is kept
  // throughout.
  SetForeground(kBlack);
  CountFault();
}

void Console::Report(const DataFault& fault) {
  ReportFault(ConsoleFaultText(fault), fault.data);
}

void Console::Finish() {
  if (mode_ == ConsoleMode::kTerminal) out_ << kResetAttributes;
  // EndLine flushes only for a terminal, so other output can wait in the stream until here.
  out_.flush();
}

}  // namespace folianto
