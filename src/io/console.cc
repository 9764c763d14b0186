#include "io/console.h"

#include <cstdio>

#include "text/character_set.h"

namespace folianto {

namespace {

// Unicode code points of code page 437 bytes 0x80 to 0xFF.
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The letters ä ö ü ß Ä Ö Ü, in case table order.
constexpr std::array<char32_t, 7> kSpecialLetters = {0x00E4, 0x00F6, 0x00FC,
                                                     0x00DF, 0x00C4, 0x00D6,
                                                     0x00DC};

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

char32_t Cp437CodePoint(unsigned char byte) {
  return byte < 0x80 ? byte : kCp437High[byte - 0x80];
}

// ANSI colour numbers of the text palette's colours 0 to 7.
constexpr std::array<int, 8> kAnsiOfPalette = {0, 4, 2, 6, 1, 5, 3, 7};

std::string AnsiForeground(int color) {
  int base = color >= 8 ? 90 : 30;
  return std::to_string(base + kAnsiOfPalette[color & 7]);
}

std::string AnsiBackground(int color) {
  int base = color >= 8 ? 100 : 40;
  return std::to_string(base + kAnsiOfPalette[color & 7]);
}

}  // namespace

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp437CodePoint(static_cast<unsigned char>(c)));
  return out;
}

Console::Console(std::ostream& out, ConsoleMode mode) : out_(out), mode_(mode) {
  SetDataCharacters(DataCharacters{});
}

void Console::SetDataCharacters(const DataCharacters& characters) {
  utf8_data_ = characters.utf8;
  const bool latin1 = characters.specials[0] == "\xE4";
  for (int byte = 0; byte < 256; ++byte) {
    std::string& form = data_forms_[byte];
    form.clear();
    if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      form = hex;
    } else if (byte < 0x80) {
      form = static_cast<char>(byte);
    } else {
      AppendUtf8(form, latin1 ? static_cast<char32_t>(byte)
                              : Cp437CodePoint(static_cast<unsigned char>(byte)));
    }
  }
  // The seven special characters of 8-bit data win over every other rule;
  // UTF-8 data shows its characters as they are.
  for (size_t k = 0; k < 7 && !utf8_data_; ++k) {
    const std::string& special = characters.specials[k];
    if (special.empty()) continue;
    std::string& form = data_forms_[static_cast<unsigned char>(special[0])];
    form.clear();
    AppendUtf8(form, kSpecialLetters[k]);
  }
}

void Console::SetColors(int foreground, int background) {
  background_ = background;
  if (mode_ == ConsoleMode::kTerminal) {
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
  out_ << Cp437ToUtf8(text);
  if (!text.empty()) line_open_ = true;
}

void Console::PrintData(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  if (utf8_data_) {
    for (size_t pos = 0; pos < bytes.size();) {
      const unsigned char byte = static_cast<unsigned char>(bytes[pos]);
      const size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(bytes, pos);
      if (length > 1) {
        out += bytes.substr(pos, length);
      } else if (byte >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", byte);
        out += hex;
      } else {
        out += data_forms_[byte];
      }
      pos += length;
    }
  } else {
    for (char c : bytes) out += data_forms_[static_cast<unsigned char>(c)];
  }
  out_ << out;
  if (!bytes.empty()) line_open_ = true;
}

void Console::PrintVerbatim(std::string_view bytes) {
  out_ << bytes;
  if (!bytes.empty()) line_open_ = true;
}

void Console::EndLine() {
  out_ << '\n';
  line_open_ = false;
}

void Console::ReportFault(std::string_view text, std::string_view data) {
  SetForeground(kLightRed);
  Print(text);
  PrintData(data);
  EndLine();
  SetForeground(kBlack);
  CountFault();
}

void Console::Report(const DataFault& fault) {
  ReportFault(ConsoleFaultText(fault), fault.data);
}

void Console::Finish() {
  if (mode_ == ConsoleMode::kTerminal) out_ << kResetAttributes;
  out_.flush();
}

}  // namespace folianto
