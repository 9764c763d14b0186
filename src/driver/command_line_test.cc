/*
 * Checks the parser with two tables, one of accepted argument lists and one of refused lists with
 * their exact messages. Both tests walk their table and hand each row to ParseCommandLine on its
 * own, so no row depends on another. A new option form needs a row in the first table, and a new
 * or reworded message one in the second.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace folianto {
namespace {

TEST(ParseCommandLineTest, AcceptedForms) {
  struct Case {
    std::vector<std::string> args;
    std::string root;
    ColorChoice color;
    bool strict, help, version;
    // The default lets rows that do not ask for quiet leave out this last value; it has to stay
    // the last member, since the rows are filled by position.
    bool quiet = false;
  };
  // Each row gives the whole expected result, defaults included, so an option that changed a field
  // other than its own would fail. The row with "--color=always" before "--color auto" pins that
  // the later value wins.
  const Case cases[] = {
      {{}, ".", ColorChoice::kAuto, false, false, false},
      {{"-C", "dir"}, "dir", ColorChoice::kAuto, false, false, false},
      {{"--root", "dir"}, "dir", ColorChoice::kAuto, false, false, false},
      {{"--root=dir"}, "dir", ColorChoice::kAuto, false, false, false},
      {{"--color=never"}, ".", ColorChoice::kNever, false, false, false},
      {{"--color", "never"}, ".", ColorChoice::kNever, false, false, false},
      {{"--color", "always"}, ".", ColorChoice::kAlways, false, false, false},
      {{"--color=always", "--color", "auto"}, ".", ColorChoice::kAuto, false, false, false},
      {{"--color", "never", "-C", "x"}, "x", ColorChoice::kNever, false, false, false},
      {{"--strict"}, ".", ColorChoice::kAuto, true, false, false},
      {{"-h"}, ".", ColorChoice::kAuto, false, true, false},
      {{"--help"}, ".", ColorChoice::kAuto, false, true, false},
      {{"--version"}, ".", ColorChoice::kAuto, false, false, true},
      {{"-q"}, ".", ColorChoice::kAuto, false, false, false, true},
      {{"--quiet", "--color=always"}, ".", ColorChoice::kAlways, false, false, false, true},
      // --check ignores it.
      {{"--check", "-q"}, ".", ColorChoice::kAuto, false, false, false, true},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    // The trace names the failing row by its first argument. The row without arguments needs a
    // text of its own, since args[0] does not exist there.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.root, c.root);
    EXPECT_EQ(parsed.options.color, c.color);
    EXPECT_EQ(parsed.options.strict, c.strict);
    EXPECT_EQ(parsed.options.help, c.help);
    EXPECT_EQ(parsed.options.version, c.version);
    EXPECT_EQ(parsed.options.quiet, c.quiet);
  }
}

TEST(ParseCommandLineTest, UsageErrorsNameTheArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // code page 437
  };
  // The messages are compared byte for byte, with \x81 and \xE1 as single code page 437 bytes. The
  // last row holds two clashes: --check against --sort is found inside the loop and returns before
  // quiet against --sort is looked at.
  const Case cases[] = {
      {{"--color=nevr"},
       "Folianto: unbekannter Wert \"nevr\" f\x81r --color (erlaubt sind auto, always und "
       "never)"},
      {{"--color", "nevr"},
       "Folianto: unbekannter Wert \"nevr\" f\x81r --color (erlaubt sind auto, always und "
       "never)"},
      {{"--color="},
       "Folianto: unbekannter Wert \"\" f\x81r --color (erlaubt sind auto, always und never)"},
      // The value is never taken from a later option.
      {{"--color", "-C"},
       "Folianto: unbekannter Wert \"-C\" f\x81r --color (erlaubt sind auto, always und never)"},
      {{"--color"}, "Folianto: --color verlangt einen Wert: auto, always oder never"},
      {{"-C"}, "Folianto: -C verlangt ein Verzeichnis"},
      {{"--root"}, "Folianto: --root verlangt ein Verzeichnis"},
      {{"--root="}, "Folianto: das Verzeichnis darf nicht leer sein"},
      {{"-C", ""}, "Folianto: das Verzeichnis darf nicht leer sein"},
      {{"-H"}, "Folianto: unbekanntes Argument \"-H\" (folianto --help zeigt den Aufruf)"},
      {{"--colour=never"},
       "Folianto: unbekanntes Argument \"--colour=never\" (folianto --help zeigt den Aufruf)"},
      {{"--strict", "extra"},
       "Folianto: unbekanntes Argument \"extra\" (folianto --help zeigt den Aufruf)"},
      // The quiet option names itself as given, in either order.
      {{"-q", "--sort"}, "Folianto: -q und --sort schlie\xE1" "en einander aus"},
      {{"--sort", "--quiet"}, "Folianto: --quiet und --sort schlie\xE1" "en einander aus"},
      {{"--quiet", "--sort", "--check"},
       "Folianto: --check und --sort schlie\xE1" "en einander aus"},
  };
  for (const Case& c : cases) {
    // Reading args[0] unconditionally needs at least one argument in every row of this table.
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

}  // namespace
}  // namespace folianto
