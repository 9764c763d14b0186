/*
 * Pins the cutting, keying and page test of spell lines with tables of single lines, then drives
 * whole check runs and compares the bytes they leave behind. Those runs go through RunChecks,
 * which writes an index source into a temporary root, runs the wizard pass before the priest pass
 * on one console and one error log, commits the shared files and reads the tree back. A test
 * overlays the files it expects to hold lines on the map from EmptyFiles, and ExpectFiles then
 * compares both maps in both directions. Data literals are Latin-1 bytes except in the last test,
 * while expected console text is UTF-8.
 */
#include "check/check_and_split.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "io/console.h"
#include "io/file_set.h"
#include "tables/case_table.h"
#include "tests/support/test_files.h"
#include "text/character_set.h"

namespace folianto {
namespace {

using testing::CrLf;

// The console texts of the two passes as the plain console shows them.
const std::string kWizardProgress =
    "Sortierung und Seitenzahlen der Magierzauber werden gepr\xC3\xBC" "ft... ";
// The literal is broken after the escapes because "f" is a hex digit: written in one piece,
// "\xA4fte" would be read as one longer escape and not as the byte A4 followed by "fte".
const std::string kPriestProgress =
    "Sortierung und Seitenzahlen der Priesterkr\xC3\xA4" "fte werden gepr\xC3\xBC"
    "ft... ";

// The two strings pair up by position, so byte E4 folds to "a" and DF to a single "s". That is why
// the expected keys below read "HANDE" and "GROSE", with one letter for each special character.
CaseTable Latin1Cases() {
  return CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU");
}

// Columns count from 1 but the cut positions from 0, so the search for the blank begins at
// position 3.
TEST(CutSpellLineTest, FindsTheBlankAndTheFirstAt) {
  struct Case {
    std::string line;
    SpellLineShape shape;
    size_t blank;
    size_t at;
  };
  // In the first row the flag string takes positions 3 to 6, the blank is at 7, the name fills 8
  // to 16 and "@" is at 17. The zeros in the rows that are not well formed are fillers and are not
  // compared.
  const Case cases[] = {
      {" 1 M.-. Feuerball@12", SpellLineShape::kWellFormed, 7, 17},
      // The name may hold blanks and "@"; the first "@" ends it.
      {" 1 M.-. Ein Name@t012@x", SpellLineShape::kWellFormed, 7, 16},
      // The blank of column 3 does not count; one in column 4 does.
      {" 1  Name@5", SpellLineShape::kWellFormed, 3, 8},
      {" 1 M.-.Name@12", SpellLineShape::kNoBlank, 0, 0},
      {" 1 ", SpellLineShape::kNoBlank, 0, 0},
      {" 1", SpellLineShape::kNoBlank, 0, 0},
      {" 1 M.-. Feuerball", SpellLineShape::kNoAt, 0, 0},
      {" 1 M@-. Feuerball", SpellLineShape::kAtBeforeBlank, 0, 0},
      {"@1 M.-. Feuerball@12", SpellLineShape::kAtBeforeBlank, 0, 0},
      // The first reason that applies wins.
      {" 1 M@-.Feuerball", SpellLineShape::kNoBlank, 0, 0},
  };
  for (const Case& c : cases) {
    SpellLineCut cut;
    EXPECT_EQ(CutSpellLine(c.line, cut, CharacterSet{}), c.shape) << c.line;
    // The cut is set only for a well-formed line, so its positions mean nothing for the other
    // shapes and must not be tested there.
    if (c.shape == SpellLineShape::kWellFormed) {
      EXPECT_EQ(cut.blank, c.blank) << c.line;
      EXPECT_EQ(cut.at, c.at) << c.line;
    }
  }
}

TEST(FormKeysTest, SortKeyThenTaggedLine) {
  struct Case {
    std::string line;
    char pass_kind;
    std::string keyed;
  };
  // The first row has its blank at 7 and its "@" at 17. The name between them gives "FEUERBALL",
  // then come "@" and the tag "(M3)", then the source from position 7 on, blank included:
  // "FEUERBALL@(M3) Feuerball@t012". An empty name is allowed and gives a line that begins with
  // "@".
  const Case cases[] = {
      {" 3 M.-. Feuerball@t012", 'M', "FEUERBALL@(M3) Feuerball@t012"},
      // A bard line is tagged like a wizard line; the flag string goes.
      {" 2 N-.- Ballade vom Wind@r20", 'M', "BALLADE VOM WIND@(M2) Ballade vom Wind@r20"},
      {" 9 P-. Wunder@r400", 'P', "WUNDER@(P9) Wunder@r400"},
      // Special characters fold; the tagged line keeps the data as it is,
      // LaTeX escapes included.
      {" 2 M.-. Melfs \"`S\xE4urepfeil\"'@m45", 'M',
       "MELFS \"`SAUREPFEIL\"'@(M2) Melfs \"`S\xE4urepfeil\"'@m45"},
      {" 3 M.-. Gro\xDF" "e Flamme@140", 'M', "GROSE FLAMME@(M3) Gro\xDF" "e Flamme@140"},
      {" 1 M.-. @12", 'M', "@(M1) @12"},
      {" 1 M.-. <K>Segen @", 'M', "<K>SEGEN @(M1) <K>Segen @"},
  };
  const CaseTable latin1 = Latin1Cases();
  const SortKeyMap sort_keys(latin1);
  // Both strings are reused for all rows, so the test also holds FormKeys to replacing their old
  // contents; appending would break the second row.
  std::string keyed;
  std::string key;
  for (const Case& c : cases) {
    SpellLineCut cut;
    ASSERT_EQ(CutSpellLine(c.line, cut, CharacterSet{}),
              SpellLineShape::kWellFormed)
        << c.line;
    // The level stands in column 2, and ColumnOffset turns that character column into a byte
    // offset in the line.
    const char level = c.line[CharacterSet{}.ColumnOffset(c.line, 2)];
    // The order key is filled but not compared here; its form, level digit and then name key,
    // shows in the order fault reports of the later tests, such as "1DUNKELHEIT".
    FormKeys(c.line, cut, c.pass_kind, level, sort_keys, keyed, key);
    EXPECT_EQ(keyed, c.keyed);
  }
}

TEST(IsPageFaultTest, PlainPagesBelow212) {
  struct Case {
    std::string reference;
    bool fault;
  };
  // The limit itself passes: 212 is no fault, 211.9 is one because nothing is rounded up. A marker
  // in front exempts the reference whatever number follows, so "(PHB)12" passes although 12 is
  // below the limit. The row "-300" would pass if the minus sign were skipped as blanks are.
  const Case cases[] = {
      {"212", false},
      {"211", true},
      {"211.5", true},  // compared unrounded
      {"211.9", true},
      {"212.0", false},
      {"300a", false},  // reads 300
      {"", true},       // reads 0
      {"Tafel 5", true},  // no marker: upper case reads 0
      {"T012", true},
      {"t012", false},  // label reference: not tested
      {"t", false},
      {"(PHB)12", false},
      {"a5", false},
      {"b5", false},
      {"m5", false},
      {"r5", false},
      {"v5", false},
      {" 2 1 5", false},  // blanks are skipped: 215
      {"-300", true},
      {"1000", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPageFault(c.reference), c.fault) << '"' << c.reference << '"';
  }
}

// Runs both passes over `index_source` as the run does: the plain copies and
// the error log are shared by both passes and committed afterwards.
struct ChecksResult {
  // A pass returns 0 or 1, so -1 stands for a pass that has not run.
  int wizard = -1;
  int priest = -1;
  std::string console;
  // Summed over both passes, because they print on the same console. The return values only say
  // whether a pass reported any fault, not how many.
  int64_t fault_count = 0;
  std::map<std::string, std::string> files;  // temp/ and errorlog.zvk
};

// The mode and the case table have defaults for the common case, plain output and Latin-1 data.
// The case table matters twice: it folds the names into keys, and it tells the console in which
// characters the data is written.
ChecksResult RunChecks(const std::string& index_source,
                       ConsoleMode mode = ConsoleMode::kPlain,
                       const CaseTable& cases = Latin1Cases()) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "input/b-29.zvk", index_source);
  testing::MakeDirs(root / "temp");
  const FileSet files(root.path());
  std::ostringstream out;
  Console console(out, mode);
  // This has to come before the passes print, so that data bytes in fault reports are shown as
  // UTF-8: the Latin-1 byte E9 comes out as C3 A9.
  console.SetDataCharacters(ConsoleCharacters(cases));
  ChecksResult result;
  {
    // The inner block ends the life of the three shared files before the tree is read. The passes
    // commit their own level files, but leave these open because the second pass still needs the
    // error log.
    AtomicFile plain_priest = files.Create(FileSet::kPlainCopyPriest);
    AtomicFile plain_wizard = files.Create(FileSet::kPlainCopyWizard);
    AtomicFile error_log = files.Create(FileSet::kErrorLog);
    // The wizard pass runs first, and the expected console texts depend on that order. A fault in
    // it does not keep the priest pass from running, which the order fault cases rely on.
    result.wizard = CheckAndSplit("M", files, cases, plain_wizard, error_log, console);
    result.priest = CheckAndSplit("P", files, cases, plain_priest, error_log, console);
    // The commits must follow both passes and precede ReadTree, since the content of an atomic
    // file only appears under its final name once it is committed.
    plain_priest.Commit();
    plain_wizard.Commit();
    error_log.Commit();
  }
  result.console = out.str();
  result.fault_count = console.fault_count();
  for (const auto& [name, bytes] : testing::ReadTree(root.path())) {
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It drops the index source, which the run reads and does not write.
    if (name.rfind("input/", 0) != 0) result.files[name] = bytes;
  }
  return result;
}

// The files of both passes that hold no line.
std::map<std::string, std::string> EmptyFiles() {
  std::map<std::string, std::string> files;
  // Wizard levels 1 to 9 each have a file of their own, priest levels only 1 to 8: a priest line
  // of level 9 goes to the unrouted file, as "Wunder" does in the split test. The files are listed
  // even when empty because a pass creates all its level files, whether or not a line falls to
  // them.
  for (int level = 1; level <= 9; ++level) files[FileSet::WizardLevelFile(level)] = "";
  for (int level = 1; level <= 8; ++level) files[FileSet::PriestLevelFile(level)] = "";
  for (std::string_view name :
       {FileSet::kWizardUnrouted, FileSet::kPriestUnrouted, FileSet::kPlainCopyWizard,
        FileSet::kPlainCopyPriest, FileSet::kErrorLog}) {
    files[std::string(name)] = "";
  }
  return files;
}

// The first loop finds files that are missing or differ, the second finds files that nobody
// expected. ADD_FAILURE does not end the test, so one run reports all differences, and the lookup
// result is only used once it is known not to be the end.
void ExpectFiles(const std::map<std::string, std::string>& expected,
                 const std::map<std::string, std::string>& actual) {
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << "missing " << name;
    } else {
      EXPECT_TRUE(testing::SameText(name, bytes, found->second));
    }
  }
  for (const auto& [name, bytes] : actual) {
    EXPECT_TRUE(expected.count(name)) << "unexpected file " << name;
  }
}

TEST(CheckAndSplitTest, CleanSourceIsSplitByKindAndLevel) {
  // Order is judged within a kind: the step from " 3 M" back to " 1 P" is no fault, since the
  // priest keys run 1HEILEN..., 1LICHT, 8GOTTERZORN, 9WUNDER, 9ZORN. The heading lines have no
  // digit in column 2 and so reach neither the level files nor the plain copies. Page 101 is no
  // fault because wizard pages are not tested.
  const std::string source = CrLf({
      "Zauberverzeichnis",
      " : Ban Bannballaden ***",
      " % Hei Heilung ***",
      "",
      " 1 M.-. Brennende H\xE4nde@101",
      " 1 P-. Heilen leichter Wunden@215",  // the other kind between
      " 1 N-.. Lied der Ruhe@a17",
      " 1 M..- magisches Geschoss@b102",
      " 2 M.-. Licht@110",
      " 2 N-.. licht@a5",  // an equal key passes; source order is kept
      " 2 M.-. Melfs \"`S\xE4urepfeil\"' 100\\%@m45",
      " 3 M.-. Feuerball@t012",
      " 1 P-- Licht@212",
      " 8 P-- G\xF6tterzorn@v9",
      " 9 M..- \xC4onenbann@t199",
      " 9 P-. Wunder@r400",
      " 9 P-. Zorn@t5",
  });
  const ChecksResult result = RunChecks(source);
  EXPECT_EQ(result.wizard, 0);
  EXPECT_EQ(result.priest, 0);
  EXPECT_EQ(result.fault_count, 0);
  // The number in the summary is not the number of lines written: the wizard pass writes eight
  // lines here and prints 2, the priest pass writes five and prints 1.
  EXPECT_EQ(result.console, kWizardProgress + "OK.\n -> 2  Magierzauber\n" +
                                kPriestProgress + "OK.\n -> 1  Priesterzauber\n");

  std::map<std::string, std::string> expected = EmptyFiles();
  expected["temp/mage1.zvk"] = CrLf({
      "BRENNENDE HANDE@(M1) Brennende H\xE4nde@101",
      "LIED DER RUHE@(M1) Lied der Ruhe@a17",
      "MAGISCHES GESCHOSS@(M1) magisches Geschoss@b102",
  });
  expected["temp/mage2.zvk"] = CrLf({
      "LICHT@(M2) Licht@110",
      "LICHT@(M2) licht@a5",
      "MELFS \"`SAUREPFEIL\"' 100\\%@(M2) Melfs \"`S\xE4urepfeil\"' 100\\%@m45",
  });
  expected["temp/mage3.zvk"] = CrLf({"FEUERBALL@(M3) Feuerball@t012"});
  expected["temp/mage9.zvk"] = CrLf({"AONENBANN@(M9) \xC4onenbann@t199"});
  expected["temp/clerc1.zvk"] = CrLf({
      "HEILEN LEICHTER WUNDEN@(P1) Heilen leichter Wunden@215",
      "LICHT@(P1) Licht@212",
  });
  expected["temp/clerc8.zvk"] = CrLf({"GOTTERZORN@(P8) G\xF6tterzorn@v9"});
  expected["temp/clerc_u.zvk"] = CrLf({"WUNDER@(P9) Wunder@r400", "ZORN@(P9) Zorn@t5"});
  // The plain copies hold whole lines without their escapes; a bard line
  // keeps its "N".
  expected["temp/full_m.zvk"] = CrLf({
      " 1 M.-. Brennende H\xE4nde@101",
      " 1 N-.. Lied der Ruhe@a17",
      " 1 M..- magisches Geschoss@b102",
      " 2 M.-. Licht@110",
      " 2 N-.. licht@a5",
      " 2 M.-. Melfs \"S\xE4urepfeil\" 100%@m45",
      " 3 M.-. Feuerball@t012",
      " 9 M..- \xC4onenbann@t199",
  });
  expected["temp/full_c.zvk"] = CrLf({
      " 1 P-. Heilen leichter Wunden@215",
      " 1 P-- Licht@212",
      " 8 P-- G\xF6tterzorn@v9",
      " 9 P-. Wunder@r400",
      " 9 P-. Zorn@t5",
  });
  ExpectFiles(expected, result.files);
}

TEST(CheckAndSplitTest, EmptySourceGivesCleanPassesAndEmptyFiles) {
  // A lone byte 1A, the DOS end-of-file mark, must give the same result as a file without any
  // bytes.
  for (const std::string& source : {std::string(), std::string("\x1A")}) {
    const ChecksResult result = RunChecks(source);
    EXPECT_EQ(result.wizard, 0);
    EXPECT_EQ(result.priest, 0);
    std::string expected = kWizardProgress;
    expected += "OK.\n -> 0  Magierzauber\n";
    expected += kPriestProgress;
    expected += "OK.\n -> 0  Priesterzauber\n";
    EXPECT_EQ(result.console, expected);
    ExpectFiles(EmptyFiles(), result.files);
  }
}

TEST(CheckAndSplitTest, OrderFaultStopsThePass) {
  struct Case {
    std::string name;
    std::vector<std::string> source;
    int wizard;
    int priest;
    std::string console;
    std::map<std::string, std::string> files;  // beyond the empty ones
  };
  // In the first case the keys are 1DUNKELHEIT and then 1BANNLIED, which is lower, so the pass
  // stops there. The offending line is not written, and neither is "Zwielicht", although it would
  // be in order again. The summary is still printed, and the report shows the last accepted key
  // above the one that fell.
  const Case cases[] = {
      {"wizard names",
       {" 1 M.-. Dunkelheit@5", " 1 N-.. Bannlied@t3", " 1 M.-. Zwielicht@6",
        " 1 P-. Aaa@300"},
       1, 0,
       kWizardProgress + "Fehler!\n--> 1DUNKELHEIT\n--> 1BANNLIED\n -> 1  Magierzauber\n" +
           kPriestProgress + "OK.\n -> 0  Priesterzauber\n",
       {{"temp/mage1.zvk", CrLf({"DUNKELHEIT@(M1) Dunkelheit@5"})},
        {"temp/full_m.zvk", CrLf({" 1 M.-. Dunkelheit@5"})},
        {"temp/clerc1.zvk", CrLf({"AAA@(P1) Aaa@300"})},
        {"temp/full_c.zvk", CrLf({" 1 P-. Aaa@300"})}}},
      // The level leads the key, whatever the names.
      {"wizard levels",
       {" 3 M.-. Aaa@5", " 2 M.-. Zzz@5", " 4 M.-. Bbb@5"},
       1, 0,
       kWizardProgress + "Fehler!\n--> 3AAA\n--> 2ZZZ\n -> 0  Magierzauber\n" +
           kPriestProgress + "OK.\n -> 0  Priesterzauber\n",
       {{"temp/mage3.zvk", CrLf({"AAA@(M3) Aaa@5"})},
        {"temp/full_m.zvk", CrLf({" 3 M.-. Aaa@5"})}}},
      // The priest pass stops too; its page faults after the stop are not
      // found, and the lines of the other kind do not take part.
      {"priest",
       {" 1 P-. Segen@300", " 1 M.-. Aaa@5", " 1 P-. Licht@300", " 2 P-. Frost@5"},
       0, 1,
       kWizardProgress + "OK.\n -> 0  Magierzauber\n" + kPriestProgress +
           "Fehler!\n--> 1SEGEN\n--> 1LICHT\n -> 0  Priesterzauber\n",
       {{"temp/mage1.zvk", CrLf({"AAA@(M1) Aaa@5"})},
        {"temp/full_m.zvk", CrLf({" 1 M.-. Aaa@5"})},
        {"temp/clerc1.zvk", CrLf({"SEGEN@(P1) Segen@300"})},
        {"temp/full_c.zvk", CrLf({" 1 P-. Segen@300"})}}},
      // After a page fault "Fehler!" stands on a line of its own.
      {"priest after a page fault",
       {" 1 P-. Segen@30", " 1 P-. Licht@300"},
       0, 1,
       kWizardProgress + "OK.\n -> 0  Magierzauber\n" + kPriestProgress + "\n" +
           "     ?Seitenzahlfehler (Z.    1):  Segen@30\n"
           "Fehler!\n--> 1SEGEN\n--> 1LICHT\n -> 0  Priesterzauber\n",
       {{"temp/clerc1.zvk", CrLf({"SEGEN@(P1) Segen@30"})},
        {"temp/full_c.zvk", CrLf({" 1 P-. Segen@30"})},
        {"errorlog.zvk", CrLf({" 1 P-. Segen@30"})}}},
      // Keys compare as unsigned bytes: a special character that the case
      // table does not fold sorts after Z.
      {"unsigned bytes",
       {" 1 M.-. \xE9tude@5", " 1 M.-. Zorn@5"},
       1, 0,
       kWizardProgress + "Fehler!\n--> 1\xC3\xA9TUDE\n--> 1ZORN\n -> 0  Magierzauber\n" +
           kPriestProgress + "OK.\n -> 0  Priesterzauber\n",
       {{"temp/mage1.zvk", CrLf({"\xE9TUDE@(M1) \xE9tude@5"})},
        {"temp/full_m.zvk", CrLf({" 1 M.-. \xE9tude@5"})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChecksResult result = RunChecks(CrLf(c.source));
    EXPECT_EQ(result.wizard, c.wizard);
    EXPECT_EQ(result.priest, c.priest);
    EXPECT_TRUE(testing::SameText("console", c.console, result.console));
    std::map<std::string, std::string> expected = EmptyFiles();
    // Files a case does not name stay expected as empty, which is how the lines behind the stop
    // are shown to be absent from the level files, the plain copy and the error log.
    for (const auto& [name, bytes] : c.files) expected[name] = bytes;
    ExpectFiles(expected, result.files);
  }
}

TEST(CheckAndSplitTest, PriestPageTest) {
  const std::string source = CrLf({
      " : Ban Bannballaden ***",
      "",
      " 1 P-. Aaa@212",
      " 1 P-. Bbb@211",
      " 1 M.-. Wizard pages are not tested@3",
      " 1 P-. Ccc@300a",
      " 1 P-. Ddd@",
      " 1 P-. Eee@Tafel 5",
      " 1 P-. Fff@t012",
      " 1 P-. Ggg \"`Glut\"'@211.5",
      " 1 P-. Hhh@(PHB)12",
      " 1 P-. Iii 50\\%@v3",
  });
  const ChecksResult result = RunChecks(source);
  EXPECT_EQ(result.wizard, 0);
  EXPECT_EQ(result.priest, 1);
  // Four faults are counted although the pass returns just 1.
  EXPECT_EQ(result.fault_count, 4);
  // The first fault ends the progress line: no "OK.". The line numbers
  // count every line of the file. The reported line is unescaped.
  EXPECT_TRUE(testing::SameText(
      "console",
      kWizardProgress + "OK.\n -> 0  Magierzauber\n" + kPriestProgress + "\n" +
          "     ?Seitenzahlfehler (Z.    4):  Bbb@211\n"
          "     ?Seitenzahlfehler (Z.    7):  Ddd@\n"
          "     ?Seitenzahlfehler (Z.    8):  Eee@Tafel 5\n"
          "     ?Seitenzahlfehler (Z.   10):  Ggg \"Glut\"@211.5\n"
          " -> 1  Priesterzauber\n",
      result.console));
  const std::map<std::string, std::string>& files = result.files;
  // The error log takes the whole unescaped line, flag string included, while the console report
  // starts at the blank behind the flags. The level file below keeps the escapes of the same line.
  EXPECT_EQ(files.at("errorlog.zvk"), CrLf({
                                          " 1 P-. Bbb@211",
                                          " 1 P-. Ddd@",
                                          " 1 P-. Eee@Tafel 5",
                                          " 1 P-. Ggg \"Glut\"@211.5",
                                      }));
  // A line with a page fault is written like every other.
  EXPECT_EQ(files.at("temp/clerc1.zvk"), CrLf({
                                             "AAA@(P1) Aaa@212",
                                             "BBB@(P1) Bbb@211",
                                             "CCC@(P1) Ccc@300a",
                                             "DDD@(P1) Ddd@",
                                             "EEE@(P1) Eee@Tafel 5",
                                             "FFF@(P1) Fff@t012",
                                             "GGG \"`GLUT\"'@(P1) Ggg \"`Glut\"'@211.5",
                                             "HHH@(P1) Hhh@(PHB)12",
                                             "III 50\\%@(P1) Iii 50\\%@v3",
                                         }));
  EXPECT_EQ(files.at("temp/full_c.zvk"), CrLf({
                                             " 1 P-. Aaa@212",
                                             " 1 P-. Bbb@211",
                                             " 1 P-. Ccc@300a",
                                             " 1 P-. Ddd@",
                                             " 1 P-. Eee@Tafel 5",
                                             " 1 P-. Fff@t012",
                                             " 1 P-. Ggg \"Glut\"@211.5",
                                             " 1 P-. Hhh@(PHB)12",
                                             " 1 P-. Iii 50%@v3",
                                         }));
}

// In the source line the blank is at position 12, but once the four escapes have lost their
// backslashes it is at 8. Cutting the unescaped line at 12 would report just "@5", so the cut has
// to be found anew.
TEST(CheckAndSplitTest, PageFaultReportCutsTheUnescapedLineAtItsOwnBlank) {
  // Escapes in the flag string shorten the line in front of the blank; the
  // report still shows the line from that blank on.
  const ChecksResult result = RunChecks(CrLf({" 1 P\\%\\%\\%\\% Aaa@5"}));
  EXPECT_EQ(result.priest, 1);
  EXPECT_NE(result.console.find("     ?Seitenzahlfehler (Z.    1):  Aaa@5\n"),
            std::string::npos)
      << result.console;
  EXPECT_EQ(result.files.at("errorlog.zvk"), CrLf({" 1 P%%%% Aaa@5"}));
}

TEST(CheckAndSplitTest, LineNumbersGoBeyondSixteenBits) {
  std::string source;
  for (int i = 0; i < 40000; ++i) source += "\r\n";
  source += " 1 P-. Aaa@5\r\n";
  const ChecksResult result = RunChecks(source);
  EXPECT_NE(result.console.find("     ?Seitenzahlfehler (Z.40001):  Aaa@5\n"),
            std::string::npos)
      << result.console;
}

TEST(CheckAndSplitTest, MalformedLinesAreReportedByTheirPassAndPassedOver) {
  struct Case {
    std::string bad_line;
    bool wizard_reports;  // otherwise the priest pass reports it
    std::string report;
  };
  // Column 4 decides which pass reports: "P" goes to the priest pass, anything else to the wizard
  // pass, even a line too short to have a column 4. The bad line is always the second of the
  // source, hence "Z.    2" throughout. Were " 1 M.-.Zzz@5" given the key 1ZZZ, the following 1CCC
  // would be lower and stop the pass.
  const Case cases[] = {
      {" 1 M.-.Zzz@5", true,
       "     ?Zeilenfehler (Z.    2): kein Leerzeichen ab Spalte 4:  1 M.-.Zzz@5"},
      {" 1 N.-. Zzz", true, "     ?Zeilenfehler (Z.    2): kein @:  1 N.-. Zzz"},
      {" 1 P@. Zzz", false,
       "     ?Zeilenfehler (Z.    2): das erste @ steht vor dem Leerzeichen:  1 P@. Zzz"},
      {" 1 P-. Zzz", false, "     ?Zeilenfehler (Z.    2): kein @:  1 P-. Zzz"},
      {" 1", true, "     ?Zeilenfehler (Z.    2): kein Leerzeichen ab Spalte 4:  1"},
      // A kind that is none of M, N, P: the wizard pass reports it, with the
      // malformed report only when it is malformed as well.
      {" 1 m.-. Zzz@5", true, "     ?Zeilenfehler (Z.    2): unbekannte Art m:  1 m.-. Zzz@5"},
      {" 1 \xE4.-. Zzz@5", true,
       "     ?Zeilenfehler (Z.    2): unbekannte Art \xC3\xA4:  1 \xC3\xA4.-. Zzz@5"},
      {" 1 m.-. Zzz", true, "     ?Zeilenfehler (Z.    2): kein @:  1 m.-. Zzz"},
      // Control bytes are shown as their hex codes.
      {" 1 M.-.\x07Zzz@5", true,
       "     ?Zeilenfehler (Z.    2): kein Leerzeichen ab Spalte 4:  1 M.-.<07>Zzz@5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad_line);
    // The line after the bad one would be out of order behind it: the bad
    // line takes no part in the order test.
    const ChecksResult result = RunChecks(CrLf({
        " 1 M.-. Bbb@5",
        c.bad_line,
        " 1 M.-. Ccc@6",
        " 1 P-. Bbb@300",
        " 1 P-. Ccc@300",
    }));
    // The first report closes the progress line with a line break and takes the place of "OK.",
    // whereas a pass without faults prints "OK." on that same line.
    const std::string wizard_end = c.wizard_reports
                                       ? "\n" + c.report + "\n -> 0  Magierzauber\n"
                                       : "OK.\n -> 0  Magierzauber\n";
    const std::string priest_end = c.wizard_reports
                                       ? "OK.\n -> 0  Priesterzauber\n"
                                       : "\n" + c.report + "\n -> 0  Priesterzauber\n";
    std::string console = kWizardProgress;
    console += wizard_end;
    console += kPriestProgress;
    console += priest_end;
    EXPECT_TRUE(testing::SameText("console", console, result.console));
    EXPECT_EQ(result.wizard, c.wizard_reports ? 1 : 0);
    EXPECT_EQ(result.priest, c.wizard_reports ? 0 : 1);
    EXPECT_EQ(result.fault_count, 1);
    // The bad line turns up in no file at all. The error log stays empty too, because it collects
    // page faults only.
    std::map<std::string, std::string> expected = EmptyFiles();
    expected["temp/mage1.zvk"] = CrLf({"BBB@(M1) Bbb@5", "CCC@(M1) Ccc@6"});
    expected["temp/full_m.zvk"] = CrLf({" 1 M.-. Bbb@5", " 1 M.-. Ccc@6"});
    expected["temp/clerc1.zvk"] = CrLf({"BBB@(P1) Bbb@300", "CCC@(P1) Ccc@300"});
    expected["temp/full_c.zvk"] = CrLf({" 1 P-. Bbb@300", " 1 P-. Ccc@300"});
    ExpectFiles(expected, result.files);
  }
}

TEST(CheckAndSplitTest, EveryFaultIsCountedOnce) {
  const ChecksResult result = RunChecks(CrLf({
      " 1 M.-. Zzz",        // malformed
      " 1 X.-. Zzz@1",      // unknown kind
      " 2 M.-. Bbb@5",
      " 1 M.-. Aaa@5",      // order fault: the wizard pass stops
      " 1 P-. Aaa@5",       // page fault
      " 1 P-. Bbb@7",       // page fault
      " 1 P-. Abc@300",     // order fault: the priest pass stops
  }));
  // Three faults come from each pass: a malformed line, an unknown kind and an order fault from
  // the wizard pass, two pages and an order fault from the priest pass. An order fault is counted
  // once although its report takes three lines.
  EXPECT_EQ(result.fault_count, 6);
  EXPECT_TRUE(testing::SameText(
      "console",
      kWizardProgress + "\n" +
          "     ?Zeilenfehler (Z.    1): kein @:  1 M.-. Zzz\n"
          "     ?Zeilenfehler (Z.    2): unbekannte Art X:  1 X.-. Zzz@1\n"
          "Fehler!\n--> 2BBB\n--> 1AAA\n -> 0  Magierzauber\n" +
          kPriestProgress + "\n" +
          "     ?Seitenzahlfehler (Z.    5):  Aaa@5\n"
          "     ?Seitenzahlfehler (Z.    6):  Bbb@7\n"
          "Fehler!\n--> 1BBB\n--> 1ABC\n -> 0  Priesterzauber\n",
      result.console));
}

TEST(CheckAndSplitTest, FaultsAreLightRedThenBlackAgain) {
  const ChecksResult result = RunChecks(
      CrLf({" 2 M.-. Bbb@5", " 1 M.-. Aaa@5", " 1 P-. Aaa@5"}), ConsoleMode::kTerminal);
  // Both sequences begin with 0, which resets earlier attributes, and then set bright red or black
  // on a white background. Black returns after the last line break of a fault, so the summary is
  // never red; the line break that ends the progress line comes before the red.
  const std::string red = "\x1b[0;91;47m";
  const std::string black = "\x1b[0;30;47m";
  EXPECT_TRUE(testing::SameText(
      "console",
      kWizardProgress + red + "Fehler!\n--> 2BBB\n--> 1AAA\n" + black +
          " -> 0  Magierzauber\n" + kPriestProgress + "\n" + red +
          "     ?Seitenzahlfehler (Z.    3):  Aaa@5\n" + black + " -> 0  Priesterzauber\n",
      result.console));
}

// UTF-8 data: columns are characters, keys fold whole characters and stay
// bytes otherwise; a stray byte is a character of its own, kept in the key
// and shown as its code.
TEST(CheckAndSplitTest, Utf8Characters) {
  const CaseTable utf8 = CaseTableFromLines(
      "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C", "aousAOU");
  SpellLineCut cut;
  ASSERT_EQ(CutSpellLine("\xC3\xA4"
                         "1 M.-. Name@5",
                         cut, utf8.charset),
            SpellLineShape::kWellFormed);
  // The cut is a byte offset although columns are characters: the two-byte letter in front moves
  // the blank from 7 to 8.
  EXPECT_EQ(cut.blank, 8u);
  // The blank here is byte 3 but only column 3. Counting bytes would place it in column 4 and
  // accept it, and the line would then fail for its missing "@" instead.
  EXPECT_EQ(CutSpellLine("\xC3\xA4"
                         "1 ",
                         cut, utf8.charset),
            SpellLineShape::kNoBlank);

  // The third line has its level digit in column 2, which is byte 2 behind the two-byte letter,
  // and must still land in the level 2 file. The four-byte character is not in the case table, so
  // its bytes enter the key unchanged.
  const ChecksResult clean = RunChecks(
      CrLf({" 1 M.-. \xC3\x84ther@5", " 1 M.-. Bann\xF0\x9D\x94\x84@5",
            "\xC3\xA4"
            "2 M.-. Gr\xC3\xBC\xC3\x9F"
            "e@6"}),
      ConsoleMode::kPlain, utf8);
  EXPECT_EQ(clean.wizard, 0);
  EXPECT_EQ(clean.files.at("temp/mage1.zvk"),
            CrLf({"ATHER@(M1) \xC3\x84ther@5",
                  "BANN\xF0\x9D\x94\x84@(M1) Bann\xF0\x9D\x94\x84@5"}));
  EXPECT_EQ(clean.files.at("temp/mage2.zvk"),
            CrLf({"GRUSE@(M2) Gr\xC3\xBC\xC3\x9F"
                  "e@6"}));

  // Byte FF cannot occur in valid UTF-8. Compared unsigned it is 255 and sorts above "A", so the
  // key of "Aaa" falls behind it and stops the pass. The console shows the byte as "<FF>", while
  // the level file keeps it raw.
  const ChecksResult faulty = RunChecks(
      CrLf({" 1 \xC3\x84.-. Name@5", " 1 M.-. \xFFzz@5", " 1 M.-. Aaa@5"}),
      ConsoleMode::kPlain, utf8);
  EXPECT_EQ(faulty.wizard, 1);
  EXPECT_EQ(faulty.console,
            kWizardProgress +
                "\n     ?Zeilenfehler (Z.    1): unbekannte Art \xC3\x84:  1 "
                "\xC3\x84.-. Name@5\n"
                "Fehler!\n--> 1<FF>ZZ\n--> 1AAA\n -> 0  Magierzauber\n" +
                kPriestProgress + "OK.\n -> 0  Priesterzauber\n");
  EXPECT_EQ(faulty.files.at("temp/mage1.zvk"), CrLf({"\xFFZZ@(M1) \xFFzz@5"}));
}

}  // namespace
}  // namespace folianto
