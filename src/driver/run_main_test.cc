/*
 * Starts whole runs through RunFolianto, with a root folder, arguments and an invented
 * environment, and compares the exit status, both output texts and the files left in the root.
 * MakeSmallRoot lays out the inputs for the tests that get as far as reading files; those that end
 * at the command line or the date use "." as their root. One usage test calls RunMain itself, and
 * the last test hands RunPhases small lambdas to see how each way of ending reaches the console,
 * the error text and the status.
 */
#include "driver/run_main.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

#include "io/console.h"
#include "io/file_fault.h"

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using testing::RunFolianto;

// A root that holds the reference files the run reads first.
void MakeSmallRoot(const testing::ScopedTempDir& root) {
  testing::WriteFile(root / "input/classnam.zvk", "MA  Magier\r\n");
  testing::WriteFile(root / "input/a-00.aux", "\\relax\r\n");
  // Seven bytes above 0x7F in the first line stand over seven plain letters in the second. The
  // first line is not valid UTF-8, since \xE4 would need a continuation byte behind it and \xF6 is
  // none, so this is a case file of an 8-bit root.
  testing::WriteFile(root / "input/germcase.zvk",
                     "\xE4\xF6\xFC\xDF\xC4\xD6\xDC\r\naousAOU\r\n");
  testing::WriteFile(root / "input/b-29.zvk", "");
  testing::MakeDirs(root / "temp");
  testing::MakeDirs(root / "html");
  // What the HTML pages read: the index source for the school and sphere
  // names, the plain copies of the checks, the templates and class files.
  testing::WriteFile(root / "input/b-29.zvk", "");
  testing::WriteFile(root / "temp/full_m.zvk", "");
  testing::WriteFile(root / "temp/full_c.zvk", "");
  testing::WriteFile(root / "input/header.zvk", "<HTML>\r\n");
  testing::WriteFile(root / "input/footer.zvk", "</HTML>\r\n");
  testing::WriteFile(root / "input/bea02.rx", "");
  testing::WriteFile(root / "input/bea03.rx", "");
  testing::WriteFile(root / "input/Mindex2.zvk", "&DSNAME.\r\n");
  testing::WriteFile(root / "input/Pindex2.zvk", "&DSNAME.\r\n");
}

TEST(RunMainTest, VersionAndHelp) {
  // RunMain answers both options before it builds a FileSet, so the working directory serves as a
  // root although it holds none of the inputs.
  testing::RunResult version = RunFolianto(".", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Folianto V3.1\n");
  for (const char* option : {"--help", "-h"}) {
    testing::RunResult help = RunFolianto(".", {option});
    EXPECT_EQ(help.status, 0);
    // With position 0, rfind tries the start of the text alone: a result of 0 means that the
    // output begins with this line.
    EXPECT_EQ(help.out.rfind("Aufruf: folianto [-C VERZEICHNIS]", 0), 0u) << help.out;
    // The help text is held in code page 437, where the umlaut is a single byte; finding two bytes
    // here shows that Cp437ToUtf8 ran. The literal is split because "f" is a hexadecimal digit and
    // would be read as part of the escape \xBC.
    EXPECT_NE(help.out.find("pr\xC3\xBC" "ft"), std::string::npos) << "UTF-8 umlauts";
  }
}

TEST(RunMainTest, UsageErrorsExitTwoWithOneGermanLine) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--frob"}, "Folianto: unbekanntes Argument \"--frob\" (folianto --help zeigt den Aufruf)\n"},
      {{"--color=sometimes"},
       "Folianto: unbekannter Wert \"sometimes\" f\xC3\xBCr --color (erlaubt sind auto, "
       "always und never)\n"},
      {{"extra"}, "Folianto: unbekanntes Argument \"extra\" (folianto --help zeigt den Aufruf)\n"},
      {{"--sort", "-q"}, "Folianto: -q und --sort schlie\xC3\x9F" "en einander aus\n"},
  };
  // A command line error returns before the console exists, so nothing may reach the standard
  // output, not even the title.
  for (const Case& c : cases) {
    testing::RunResult result = RunFolianto(".", c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
  ProcessEnvironment env;
  std::ostringstream out, err;
  // RunMain gets the bare list here, so that -C really is the last argument and has no value
  // behind it.
  EXPECT_EQ(RunMain({"-C"}, env, out, err), 2);
  EXPECT_EQ(err.str(), "Folianto: -C verlangt ein Verzeichnis\n");
}

TEST(RunMainTest, BadSourceDateEpochIsAUsageErrorOfARun) {
  const std::string not_a_number =
      "Folianto: SOURCE_DATE_EPOCH muss eine nicht negative ganze Zahl von "
      "Sekunden sein: \"";
  const std::string past_9999 =
      "Folianto: SOURCE_DATE_EPOCH muss ein Zeitpunkt bis zum Jahr 9999 sein: "
      "\"";
  struct Case {
    const char* epoch;
    std::string message;
  };
  // A variable that is set but empty is a value too and is refused as no number, unlike an empty
  // NO_COLOR, which counts as not set.
  const Case cases[] = {
      {"", not_a_number},
      {"-5", not_a_number},
      {"12a", not_a_number},
      {"1.5", not_a_number},
      {"253402300800", past_9999},  // a second after the end of 9999
      {"99999999999999", past_9999},
  };
  for (const Case& c : cases) {
    ProcessEnvironment env;
    env.source_date_epoch = c.epoch;
    // The date is settled before the root is locked or opened, so these refused runs touch nothing
    // in the working directory.
    testing::RunResult result = RunFolianto(".", {}, env);
    EXPECT_EQ(result.status, 2) << c.epoch;
    // The message quotes the value as it was given: "-5" ends it with sein: "-5" and a line end.
    EXPECT_EQ(result.err, c.message + c.epoch + "\"\n");
    EXPECT_EQ(result.out, "");
  }
}

// --check and --sort write no date: whatever SOURCE_DATE_EPOCH holds, they
// do what they do without it.
TEST(RunMainTest, CheckAndSortIgnoreSourceDateEpoch) {
  testing::ScopedTempDir root;
  MakeSmallRoot(root);
  for (const char* mode : {"--check", "--sort"}) {
    ProcessEnvironment unset;
    unset.source_date_epoch.reset();
    // The result without the variable is the yardstick, not a fixed text. All runs can share the
    // root: --check writes nothing, and --sort finds the empty index source in order and leaves
    // it.
    const testing::RunResult plain = RunFolianto(root.path(), {mode}, unset);
    // Each of these values would end a normal run with status 2. RunMain looks at the variable in
    // run mode alone, so here they must make no difference.
    for (const char* epoch : {"x", "99999999999999", ""}) {
      SCOPED_TRACE(std::string(mode) + " " + epoch);
      ProcessEnvironment env;
      env.source_date_epoch = epoch;
      const testing::RunResult result = RunFolianto(root.path(), {mode}, env);
      EXPECT_EQ(result.status, plain.status);
      EXPECT_EQ(result.out, plain.out);
      EXPECT_EQ(result.err, plain.err);
    }
  }
}

TEST(RunMainTest, SourceDateEpochWithLeadingZerosDatesThePages) {
  testing::ScopedTempDir root;
  MakeSmallRoot(root);
  // Replaces the footer of the small root by the date placeholder, so that the date becomes the
  // last line of the page.
  testing::WriteFile(root / "input/footer.zvk", "&DATE.\r\n");
  testing::WriteFile(root / "input/b-29.zvk", " : Ver Verzauberung ***\r\n");
  ProcessEnvironment env;
  // 86401 seconds are one day of 86400 and one second more, which is 02.01.1970 in UTC. The zeros
  // in front must neither be refused nor change the value.
  env.source_date_epoch = "0000000086401";
  testing::RunResult result = RunFolianto(root.path(), {}, env);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing::ReadFile(root / "html/MCLS-001.htm"),
            "<HTML>\r\n</TABLE>\r\n02.01.1970\r\n");
}

TEST(RunMainTest, MissingCaseFileIsAFileFault) {
  testing::ScopedTempDir root;
  MakeSmallRoot(root);
  std::remove((root / "input/germcase.zvk").c_str());
  testing::RunResult result = RunFolianto(root.path());
  // The fault passes through the handler in RunMain that first looks for inputs changed during the
  // run. None has changed, so the original fault is thrown on and its own message is printed.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Folianto: Datei " +
                            testing::Shown(root / "input/germcase.zvk") +
                            " kann nicht ge\xC3\xB6" "ffnet werden: Datei oder "
                            "Verzeichnis nicht vorhanden\n");
}

TEST(RunMainTest, UpperCaseCaseFileIsFound) {
  testing::ScopedTempDir root;
  MakeSmallRoot(root);
  // On a file system that ignores letter case the file would open under either spelling; the test
  // has its weight where case counts.
  std::rename((root / "input/germcase.zvk").c_str(), (root / "input/GERMCASE.ZVK").c_str());
  // Plain mode, whatever the environment says, keeps escape sequences away from the start of the
  // output, where the title is expected.
  testing::RunResult result = RunFolianto(root.path(), {"--color=never"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.rfind("Folianto V3.1\n", 0), 0u) << result.out;
}

TEST(RunMainTest, ColourChoice) {
  testing::ScopedTempDir root;
  MakeSmallRoot(root);
  struct Case {
    bool terminal;
    std::optional<std::string> no_color;
    std::vector<std::string> args;
    bool escapes;
  };
  // An explicit --color decides alone: "always" gives escapes without a terminal and against
  // NO_COLOR. Without it, escapes need both a terminal and a NO_COLOR that is unset or empty.
  const Case cases[] = {
      {true, std::nullopt, {}, true},
      {false, std::nullopt, {}, false},
      {true, "1", {}, false},
      {true, "", {}, true},  // an empty NO_COLOR does not count
      {true, std::nullopt, {"--color=never"}, false},
      {false, std::nullopt, {"--color=always"}, true},
      {true, "1", {"--color=always"}, true},
  };
  for (const Case& c : cases) {
    ProcessEnvironment env;
    env.stdout_is_terminal = c.terminal;
    env.no_color = c.no_color;
    // A fixed time stamp takes the place of the local date, so that the pages do not depend on the
    // day of the test.
    env.source_date_epoch = testing::kTestEpoch;
    testing::RunResult result = RunFolianto(root.path(), c.args, env);
    EXPECT_EQ(result.out.find('\x1b') != std::string::npos, c.escapes)
        << "terminal " << c.terminal << " NO_COLOR " << c.no_color.value_or("(unset)");
    if (c.escapes) {
      // The reset is four characters long, ESC, "[", "0" and "m", and comes from the Finish call
      // with which RunPhases ends the console.
      EXPECT_EQ(result.out.substr(result.out.size() - 4), "\x1b[0m") << "reset at the end";
    }
  }
}

TEST(RunMainTest, WritesTheSchoolIndex) {
  testing::ScopedTempDir root;
  MakeSmallRoot(root);
  // Two lines with ":" and one with "%" lead to three counts of 1 below: Ban is counted as the
  // collection of Bannballaden and not as a school, which leaves Ver as the one school and Hei as
  // the one priest group.
  testing::WriteFile(root / "input/b-29.zvk",
                     testing::CrLf({" : Ban Bannballaden ***", " : Ver Verzauberung ***",
                                    " % Hei Heilung ***", " 1 M-- Alarm@112",
                                    " 1 P- Segen@220"}));
  testing::RunResult result = RunFolianto(root.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string phase =
      "Bilde nach Schulen sortierten Index (Datei B-29.tex).\n"
      " 1 Zauberschulen\n"
      " 1 Bannballadensammlung\n"
      " 1 Priesterzyklen\n";
  // The phases before and after print as well, so the block is searched for as a whole, with its
  // lines in this order.
  EXPECT_NE(result.out.find(phase), std::string::npos) << result.out;
  const std::string tex = testing::ReadFile(root / "B-29.tex");
  EXPECT_EQ(tex.rfind("\\input{ORB-Header}\r\n", 0), 0u) << tex;
  const std::string tail = "\\end{multicols}\r\n\\turnon\r\n\\input{ORB-Footer}\r\n";
  // Ends the test if the file is too short: the subtraction below is unsigned, would wrap round to
  // a huge start, and substr would throw.
  ASSERT_GE(tex.size(), tail.size());
  EXPECT_EQ(tex.substr(tex.size() - tail.size()), tail);
  EXPECT_NE(tex.find("\\subsection{Verzauberung}"), std::string::npos);
  EXPECT_NE(tex.find("\\subsection{Heilung}"), std::string::npos);
}

// How the phases of a run end, and what RunPhases makes of it.
TEST(RunPhasesTest, ExitStatusAndConsoleForEachEnd) {
  struct Case {
    std::string name;
    std::function<void(Console&)> phases;
    int status;
    std::string out;  // plain mode
    std::string err;
  };
  const Case cases[] = {
      {"completed", [](Console& console) { console.PrintLine("fertig"); }, kExitDone,
       "fertig\n", ""},
      {"file fault on an open line",
       [](Console& console) {
         // Print leaves the line open. The expected "halb\n" therefore shows that the line is
         // ended on the console before the message goes to the error stream.
         console.Print("halb");
         throw FileFault("Folianto: Datei x kann nicht gelesen werden: kaputt");
       },
       kExitFileFault, "halb\n", "Folianto: Datei x kann nicht gelesen werden: kaputt\n"},
      {"abort after its own message",
       [](Console& console) {
         // This line is complete already and must get no second line end; only "offen" is ended
         // for it. The text given to RunAbort appears nowhere, because its reason counts as shown.
         console.PrintLine(" ?FEHLER in dem Aufruf von WorkOnFile-Prozedur!");
         console.Print("offen");
         throw RunAbort("WorkOnFile");
       },
       kExitRunAbort, " ?FEHLER in dem Aufruf von WorkOnFile-Prozedur!\noffen\n", ""},
      {"out of memory on an open line",
       [](Console& console) {
         console.Print("halb");
         throw std::bad_alloc();
       },
       kExitFileFault, "halb\n", "Folianto: zu wenig Arbeitsspeicher\n"},
  };
  // File fault and abort share the status 1, so the error text is what tells them apart. Both
  // modes are run because Finish leaves a visible trace, the reset, in terminal mode.
  for (const Case& c : cases) {
    for (ConsoleMode mode : {ConsoleMode::kPlain, ConsoleMode::kTerminal}) {
      std::ostringstream out, err;
      Console console(out, mode);
      EXPECT_EQ(RunPhases([&] { c.phases(console); }, console, err), c.status) << c.name;
      EXPECT_EQ(err.str(), c.err) << c.name;
      if (mode == ConsoleMode::kPlain) {
        EXPECT_EQ(out.str(), c.out) << c.name;
      } else {
        // The console is finished however the run ends.
        EXPECT_EQ(out.str(), c.out + "\x1b[0m") << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace folianto
