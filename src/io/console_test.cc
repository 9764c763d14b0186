#include "io/console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace folianto {
namespace {

// The console's view of a case file's first line of seven one-byte letters.
DataCharacters SpecialsOf(std::string_view letters) {
  DataCharacters characters;
  for (size_t k = 0; k < 7; ++k) characters.specials[k] = std::string(1, letters[k]);
  return characters;
}

// A stream that counts what has been shown: the bytes up to its last
// flush.
class ShownStream : public std::stringbuf {
 public:
  size_t shown() const { return shown_; }

 protected:
  int sync() override {
    shown_ = str().size();
    return 0;
  }

 private:
  size_t shown_ = 0;
};

// On a terminal every line shows as it ends, so that an interrupted run
// leaves its lines on the screen; plain output waits in the buffer.
TEST(ConsoleTest, TerminalShowsEachLineAsItEnds) {
  for (ConsoleMode mode : {ConsoleMode::kTerminal, ConsoleMode::kPlain}) {
    ShownStream shown;
    std::ostream out(&shown);
    Console console(out, mode);
    console.Print("Sortierung ... ");
    EXPECT_EQ(shown.shown(), 0u);
    console.PrintLine("OK.");
    const std::string first_line = shown.str();
    EXPECT_EQ(shown.shown(),
              mode == ConsoleMode::kTerminal ? first_line.size() : 0u);
    console.ReportFault("?Fehler: ", "x");
    const std::string shown_bytes = shown.str().substr(0, shown.shown());
    if (mode == ConsoleMode::kTerminal) {
      EXPECT_TRUE(shown_bytes.ends_with("?Fehler: x\n")) << shown_bytes;
    } else {
      EXPECT_EQ(shown_bytes, "");
    }
  }
}

TEST(ConsoleTest, PlainModeWritesNoEscapes) {
  std::ostringstream out;
  Console console(out, ConsoleMode::kPlain);
  console.SetColors(kBlack, kLightGrey);
  console.ClearScreen();
  console.MoveTo(5, 24);
  console.Print("Sortierung ... gepr\x81" "ft... ");
  console.SetForeground(kLightRed);
  console.PrintLine("Fehler!");
  console.Finish();
  EXPECT_EQ(out.str(), "Sortierung ... gepr\xC3\xBC" "ft... Fehler!\n");
}

TEST(ConsoleTest, TerminalModeRendersColoursCursorAndReset) {
  std::ostringstream out;
  Console console(out, ConsoleMode::kTerminal);
  console.SetColors(kBlack, kLightGrey);
  console.ClearScreen();
  console.MoveTo(5, 24);
  console.Print("T");
  console.SetForeground(kLightRed);
  console.SetForeground(kBlack);
  console.Finish();
  EXPECT_EQ(out.str(),
            "\x1b[0;30;47m\x1b[2J\x1b[H\x1b[5;24HT\x1b[0;91;47m\x1b[0;30;47m\x1b[0m");
}

// A run's screen in small: the title, the wait line, a check that passes,
// one that an order fault ends, one with a fault report, the combined line,
// a summary, and a progress line that a file fault cuts short.
void PlayRunScreen(Console& console) {
  console.SetColors(kBlack, kLightGrey);
  console.ClearScreen();
  console.MoveTo(5, 24);
  console.Print("Folianto V3.1");
  if (console.mode() != ConsoleMode::kTerminal) console.EndLine();
  console.MoveTo(9, 1);
  console.PrintLine("Warte auf einen anderen Lauf in diesem Verzeichnis...");
  console.Print("Magier gepr\x81" "ft... ");
  console.PrintLine("OK.");
  console.Print("Priester gepr\x81" "ft... ");
  console.SetForeground(kLightRed);
  console.PrintLine("Fehler!");
  console.Print("--> ");
  console.PrintData("4DORNENWALL");
  console.EndLine();
  console.SetForeground(kBlack);
  console.PrintLine(" -> 3  Magierzauber");
  console.Print("Barden gepr\x81" "ft... ");
  console.EndLine();
  console.ReportFault("     ?Seitenzahlfehler (Z.  270): ", " Astralfaden@150");
  console.SetForeground(kLightRed);
  console.PrintLine("Die Fehler sollten erst behoben werden!");
  console.SetForeground(kBlack);
  console.EndLine();  // an empty line
  console.Print("Bilde Gesamtindex");
  console.EndOpenLine();
  console.Finish();
}

// Quiet mode shows the red text alone: "Fehler!" without the progress text
// before it, no title, wait line, summary or empty line, no escape
// sequence; a console that shows nothing red shows nothing at all.
TEST(ConsoleTest, QuietModeShowsOnlyTheRedText) {
  std::ostringstream plain, quiet;
  Console plain_console(plain, ConsoleMode::kPlain);
  Console quiet_console(quiet, ConsoleMode::kQuiet);
  PlayRunScreen(plain_console);
  PlayRunScreen(quiet_console);
  EXPECT_EQ(plain.str(),
            "Folianto V3.1\n"
            "Warte auf einen anderen Lauf in diesem Verzeichnis...\n"
            "Magier gepr\xC3\xBC" "ft... OK.\n"
            "Priester gepr\xC3\xBC" "ft... Fehler!\n"
            "--> 4DORNENWALL\n"
            " -> 3  Magierzauber\n"
            "Barden gepr\xC3\xBC" "ft... \n"
            "     ?Seitenzahlfehler (Z.  270):  Astralfaden@150\n"
            "Die Fehler sollten erst behoben werden!\n"
            "\n"
            "Bilde Gesamtindex\n");
  EXPECT_EQ(quiet.str(),
            "Fehler!\n"
            "--> 4DORNENWALL\n"
            "     ?Seitenzahlfehler (Z.  270):  Astralfaden@150\n"
            "Die Fehler sollten erst behoben werden!\n");
  EXPECT_EQ(quiet_console.fault_count(), plain_console.fault_count());

  std::ostringstream clean;
  Console clean_console(clean, ConsoleMode::kQuiet);
  clean_console.SetColors(kBlack, kLightGrey);
  clean_console.PrintLine("Bilde Gesamtindex (Datei B-60.tex).");
  clean_console.Print("halb");
  clean_console.EndOpenLine();
  clean_console.Finish();
  EXPECT_EQ(clean.str(), "");
}

TEST(ConsoleTest, DataBytesByTheCaseTable) {
  struct Case {
    const char* from;  // from-characters of the case table
    std::string data;
    std::string shown;
  };
  const Case cases[] = {
      // ISO-8859-1 data: specials and other high bytes as Latin-1.
      {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "K\xE4lte\xE9", "K\xC3\xA4lte\xC3\xA9"},
      // Code page 437 data: 0x84 is ä, 0x82 is é.
      {"\x84\x94\x81\xE1\x8E\x99\x9A", "K\x84lte\x82", "K\xC3\xA4lte\xC3\xA9"},
      // Control bytes as hex codes.
      {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC",
       std::string("a\x07"
                   "b\x00"
                   "c\x7F",
                   6),
       "a<07>b<00>c<7F>"},
      // ISO-8859-1 data: the C1 controls 0x80 to 0x9F, among them the
      // terminal's CSI 0x9B, as hex codes; 0xA0 and beyond are letters.
      {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC",
       "\x80"
       "a\x9B"
       "2J\x9F\xA0",
       "<80>a<9B>2J<9F>\xC2\xA0"},
      // A UTF-8 "\xC3\x84" in ISO-8859-1 data: its second byte is a C1 control.
      {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "\xC3\x84hren", "\xC3\x83<84>hren"},
      // Code page 437 data: 0x80 to 0x9F are letters (\xC3\x87, \xC3\xA2,
      // \xC6\x92).
      {"\x84\x94\x81\xE1\x8E\x99\x9A", "\x80\x83\x9F",
       "\xC3\x87\xC3\xA2\xC6\x92"},
      // A special that stands on another byte than the charset suggests.
      {"\x01\xF6\xFC\xDF\xC4\xD6\xDC", "\x01\xE4", "\xC3\xA4\xCE\xA3"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Console console(out, ConsoleMode::kPlain);
    console.SetDataCharacters(SpecialsOf(c.from));
    console.PrintData(c.data);
    EXPECT_EQ(out.str(), c.shown);
  }
}

// UTF-8 data: valid sequences as they are, every other byte from 0x80 and
// every control byte as its hex code.
TEST(ConsoleTest, Utf8DataBytes) {
  struct Case {
    std::string data;
    std::string shown;
  };
  const Case cases[] = {
      {"K\xC3\xA4lte \xE2\x82\xAC \xF0\x9D\x94\x84",
       "K\xC3\xA4lte \xE2\x82\xAC \xF0\x9D\x94\x84"},
      {"K\xE4lte", "K<E4>lte"},  // ISO-8859-1 ä
      {"\xC3", "<C3>"},          // cut short
      {"\xC3"
       "a\xA4",
       "<C3>a<A4>"},
      {"\xED\xA0\x80", "<ED><A0><80>"},  // a surrogate is no character
      // C1 controls, U+0080 to U+009F, as the hex codes of their bytes;
      // U+00A0 beyond them is a character.
      {"a\xC2\x80"
       "b\xC2\x9B"
       "c\xC2\x9F"
       "d\xC2\xA0",
       "a<C2><80>b<C2><9B>c<C2><9F>d\xC2\xA0"},
      // Direction marks and overrides as hex codes; their neighbours
      // U+200D, U+2029, U+202F, U+2065 and U+206A are characters.
      {"\xE2\x80\x8E\xE2\x80\x8F", "<E2><80><8E><E2><80><8F>"},
      {"\xE2\x80\xAA\xE2\x80\xAE", "<E2><80><AA><E2><80><AE>"},
      {"\xE2\x81\xA6\xE2\x81\xA9", "<E2><81><A6><E2><81><A9>"},
      {"\xE2\x80\x8D\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\x8D\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {std::string("a\x07"
                   "b\x00"
                   "c\x7F",
                   6),
       "a<07>b<00>c<7F>"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Console console(out, ConsoleMode::kPlain);
    DataCharacters characters;
    characters.specials = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x9F",
                           "\xC3\x84", "\xC3\x96", "\xC3\x9C"};
    characters.utf8 = true;
    console.SetDataCharacters(characters);
    console.PrintData(c.data);
    EXPECT_EQ(out.str(), c.shown);
  }
}

// A path is UTF-8 with every control byte, C1 control, direction mark and
// invalid byte as hex codes; the console prints it so.
TEST(ConsoleTest, PathsShowControlsAndInvalidBytesAsHex) {
  struct Case {
    std::string path;
    std::string shown;
  };
  const Case cases[] = {
      {"/srv/B\xC3\xBC"
       "cher/input/b-29.zvk",
       "/srv/B\xC3\xBC"
       "cher/input/b-29.zvk"},
      {"/srv/neu\nerlich/B-60.tex", "/srv/neu<0A>erlich/B-60.tex"},
      {"a\x1B[2Jb\x7F", "a<1B>[2Jb<7F>"},
      {"B\xFC"
       "cher",
       "B<FC>cher"},  // ISO-8859-1, no UTF-8
      {"a\xC2\x9B"
       "2J",
       "a<C2><9B>2J"},
      {"\xE2\x80\x8E"
       "txt.\xE2\x80\xAE"
       "exe",
       "<E2><80><8E>txt.<E2><80><AE>exe"},
      {"\xF0\x9F\x93\x96", "\xF0\x9F\x93\x96"},
      {"<0A>", "<0A>"},  // already shown: unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownPath(c.path), c.shown);
    std::ostringstream out;
    Console console(out, ConsoleMode::kPlain);
    console.PrintPath(c.path);
    EXPECT_EQ(out.str(), c.shown);
  }
}

TEST(ConsoleTest, ReportFaultIsOneRedLineAndCounted) {
  std::ostringstream out;
  Console console(out, ConsoleMode::kTerminal);
  console.SetColors(kBlack, kLightGrey);
  out.str("");
  console.ReportFault("     ?Zeilenfehler (Z.    3): kein @: ", " 1 M..x Name");
  EXPECT_EQ(out.str(),
            "\x1b[0;91;47m     ?Zeilenfehler (Z.    3): kein @:  1 M..x Name\n"
            "\x1b[0;30;47m");
  EXPECT_EQ(console.fault_count(), 1);
}

TEST(ConsoleTest, EndOpenLineOnlyEndsAnOpenLine) {
  std::ostringstream out;
  Console console(out, ConsoleMode::kPlain);
  console.EndOpenLine();
  console.Print("x");
  console.EndOpenLine();
  console.EndOpenLine();
  EXPECT_EQ(out.str(), "x\n");
}

}  // namespace
}  // namespace folianto
