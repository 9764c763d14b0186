/*
 * Runs the program with --check on compendium folders built for each test and compares its output,
 * its error stream and its exit status with literal texts. A test copies a root from the source
 * tree, mostly through MakeRoot, then overwrites single inputs, often with WithDefinitions, and
 * only then starts the program. The statuses expected are 0 for no fault or warnings alone, 1 for
 * a file fault, 2 for a usage fault and 3 for data faults. Snapshot and ExpectSame belong together
 * around a run and show that it left the tree untouched. The tests share no files, but one changes
 * the working directory of the process for a while and has to set it back.
 */
#include "driver/check_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using testing::CrLf;

// The small compendium of the checker's tests: three schools, two
// spheres, labels 7 and 12.
void MakeRoot(const testing::ScopedTempDir& root) {
  // The tests overwrite and delete inputs, so they work on a copy and never on the fixture itself.
  testing::CopyTree(testing::SourceDir() + "/tests/fixtures/check/root",
                    root.path());
  // The check begins with the folders of a run, so temp and html are made here although --check
  // puts nothing into them.
  testing::MakeDirs(root / "temp");
  testing::MakeDirs(root / "html");
}

std::string WithDefinitions(const std::vector<std::string>& spell_lines) {
  std::vector<std::string> lines = {
      "Zauberverzeichnis",       " : Ban Bannballaden ***",
      " : Her Hervorrufung ***", " : Ver Verwandlung ***",
      " % Hei Heilung ***",      " % Ele Elementar ***",
  };
  lines.insert(lines.end(), spell_lines.begin(), spell_lines.end());
  return CrLf(lines);
}

// Every file below `root` with its bytes, identity and modification time.
struct Seen {
  std::string bytes;
  // Catches what the bytes cannot show: a file that was rewritten or replaced with the same
  // content.
  testing::FileStamp stamp;
};
// Maps names relative to `root` to contents and stamps, so that two snapshots of the same tree can
// be compared name by name. The full path is put together again only because the stamp has to be
// taken from the file on disk.
std::map<std::string, Seen> Snapshot(const std::string& root) {
  std::map<std::string, Seen> seen;
  for (const auto& [name, bytes] : testing::ReadTree(root)) {
    std::string path = root;
    path.append("/").append(name);
    seen[name] = Seen{bytes, testing::FileStampOf(path)};
  }
  return seen;
}

// The ASSERT macros return from this function alone, so a caller goes on after a mismatch and can
// still do its clean-up.
void ExpectSame(const std::map<std::string, Seen>& before,
                const std::map<std::string, Seen>& after) {
  // Equal counts, together with the search for each old name below, mean the same set of names.
  // Without this line a file that the run had added would go unnoticed.
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [name, seen] : before) {
    const auto found = after.find(name);
    // Has to stop here: the next lines dereference `found`, which must not be the end iterator.
    ASSERT_NE(found, after.end()) << name;
    EXPECT_EQ(found->second.bytes, seen.bytes) << name;
    EXPECT_EQ(found->second.stamp, seen.stamp) << name;
  }
}

// Puts faults into several inputs at once and pins the whole report, so a changed wording, a
// missing line and a changed order all fail here. The files come in the order of the list of
// inputs, not in the order in which the test writes them or by name: Mindex2.zvk stands before
// Aindex2.zvk.
TEST(CheckModeTest, EveryFaultWithItsFileAndLineInOrder) {
  testing::ScopedTempDir root;
  MakeRoot(root);
  // The third line makes the count odd, which is the fault wanted. The first line holds umlauts as
  // single ISO-8859-1 bytes, which are not valid UTF-8; the compendium therefore counts as not
  // being in UTF-8, and the UTF-8 letters written below become faults.
  testing::WriteFile(root / "input/germcase.zvk",
                     CrLf({"\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU", "x"}));
  testing::WriteFile(root / "input/b-29.zvk",
                     WithDefinitions({
                         " 1 M.-. Blitz@12",  // 7
                         " 1 M.-. Aaa@13",    // 8: order
                         " 1 M.-.Kaputt@5",   // 9: cut, flags
                         " 1 m.-. Klein@5",   // 10: kind
                         " 2 P-. Segen@150",  // 11: page
                         " 2 P-. Heil@t099",  // 12: order, label
                         " 3 M.-.. Lang@20",  // 13: flags
                         " 2 P-. Zorn@300",   // 14
                         " 3 M.-. Fl\xC3\xA4"
                         "che@30",                  // 15: set, order
                         " 4 N.-. Ohne At",         // 16: no @
                         " 4 M@-. Vorn@3",          // 17: @ first
                         " 5 M.-. Marke@t012",      // 18
                         " 5 N..- Zauberlied@t13",  // 19: label
                     }));
  testing::WriteFile(root / "input/bea02.rx",
                     CrLf({"<td>t!!\"*MA ,1,2,3,4,5,---(Magier)</td>",
                           "<td>t!!\"*XY ,1,2(X)</td>",
                           "<td>t!!\"*ma ,1,2,3,4,5,---(Magier)</td>"}));
  testing::WriteFile(root / "input/bea03.rx",
                     CrLf({"<td>t!!\"*PR ,1,2,3,4,5,--(Priester)</td>"}));
  testing::WriteFile(root / "input/Mindex2.zvk", CrLf({"<html>", "</html>"}));
  // The template of the alphabetical index page, when there is one, is
  // checked as the others, last of the list.
  testing::WriteFile(root / "input/Aindex2.zvk",
                     CrLf({"<html>", "\xC3\xA4", "</html>"}));

  const testing::RunResult result =
      testing::RunFolianto(root.path(), {"--check"});
  const std::string source = testing::Shown(root / "input/b-29.zvk") + ":";
  const std::string expected =
      testing::Shown(root / "input/germcase.zvk") +
      ":1: Fehler: 3 Zeilen, erwartet ist eine gerade Zahl "
      "von mindestens zwei Zeilen\n" +
      source +
      "8: Fehler: Sortierung: \xC2\xBB"
      "Aaa\xC2\xAB geh\xC3\xB6rt vor Zeile 7 (\xC2\xBB"
      "Blitz\xC2\xAB)\n" +
      source +
      "9: Fehler: Zeilenfehler: kein Leerzeichen ab Spalte 4:  1 "
      "M.-.Kaputt@5\n" +
      source +
      "9: Fehler: Flagfehler: Flagfeld hat nicht 3 Zeichen:  1 M.-.Kaputt@5\n" +
      source + "10: Fehler: Zeilenfehler: unbekannte Art m:  1 m.-. Klein@5\n" +
      source + "11: Fehler: Seitenzahlfehler: Segen@150\n" + source +
      "12: Fehler: Sortierung: \xC2\xBBHeil\xC2\xAB geh\xC3\xB6rt vor Zeile 11 "
      "(\xC2\xBBSegen\xC2\xAB)\n" +
      source +
      "12: Warnung: Marke t099 fehlt in a-00.aux (die HTML-Seiten zeigen Seite "
      "0)\n" +
      source +
      "13: Fehler: Flagfehler: Flagfeld hat nicht 3 Zeichen:  3 M.-.. "
      "Lang@20\n" +
      source +
      "15: Fehler: Zeichensatzfehler: UTF-8-Zeichen, aber germcase.zvk ist "
      "nicht in "
      "UTF-8:  3 M.-. Fl\xC3\x83\xC2\xA4"
      "che@30\n" +
      // Behind the last line of level 1 it would stand under level 3's head.
      source +
      "15: Fehler: Sortierung: \xC2\xBB"
      "Fl\xC3\x83\xC2\xA4"
      "che\xC2\xAB geh\xC3\xB6rt vor Zeile 13 (\xC2\xBBLang\xC2\xAB)\n" +
      source + "16: Fehler: Zeilenfehler: kein @:  4 N.-. Ohne At\n" + source +
      "17: Fehler: Zeilenfehler: das erste @ steht vor dem Leerzeichen:  4 "
      "M@-. Vorn@3\n" +
      source +
      "19: Warnung: Marke t13 fehlt in a-00.aux (die HTML-Seiten zeigen Seite "
      "0)\n" +
      testing::Shown(root / "input/bea02.rx") +
      ":2: Fehler: weniger als sechs Kommas: <td>t!!\"*XY ,1,2(X)</td>\n" +
      testing::Shown(root / "input/bea02.rx") +
      ":3: Fehler: Klassencode ma benennt dieselbe Seite wie MA: "
      "<td>t!!\"*ma ,1,2,3,4,5,---(Magier)</td>\n" +
      // The class list names MA, not ma: the page of ma shows "---".
      testing::Shown(root / "input/bea02.rx") +
      ":3: Warnung: Klassencode ma fehlt in classnam.zvk "
      "(die Seiten zeigen ---)\n" +
      testing::Shown(root / "input/bea03.rx") +
      ":1: Fehler: kein [ nach dem sechsten Komma: "
      "<td>t!!\"*PR ,1,2,3,4,5,--(Priester)</td>\n" +
      testing::Shown(root / "input/Mindex2.zvk") +
      ":1: Fehler: keine Zeile mit &DSNAME.\n" +
      testing::Shown(root / "input/Aindex2.zvk") +
      ":2: Fehler: Zeichensatzfehler: UTF-8-Zeichen, aber "
      "germcase.zvk ist nicht in UTF-8: \xC3\x83\xC2\xA4\n" +
      testing::Shown(root / "input/Aindex2.zvk") +
      ":1: Fehler: keine Zeile mit &DSNAME.\n";
  EXPECT_TRUE(testing::SameText("check", expected, result.out));
  // The warnings in the same report do not change the status; one fault is enough for 3.
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "");

  // A run reports the same faults in its own form; its checker passes stop
  // at their first order fault (lines 8 and 12), the other phases do not.
  const testing::RunResult run = testing::RunFolianto(root.path());
  // Looks for fragments anywhere in the output, in no fixed order. The padding of the line number
  // and the spelling B-29.zvk or b-29.zvk are part of the messages and must match exactly.
  for (const std::string text :
       {"?Fehler in germcase.zvk: 3 Zeilen",
        "?Flagfehler in B-29.zvk (Z.    9)",
        "?Flagfehler in B-29.zvk (Z.   13)",
        "?Seitenzahlfehler (Z.   11):  Segen@150",
        "?Zeichensatzfehler in b-29.zvk (Z.   15)",
        "?Fehler in bea02.rx (Z.    2)",
        "?Fehler in bea02.rx (Z.    3): Klassencode ma",
        "?Fehler in bea03.rx (Z.    1)",
        "?Fehler in Mindex2.zvk: keine Zeile"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

// The labels t7 and t12 exist in the fixture, so the first check must print nothing at all. The
// second input differs in one label, t400, and must give exactly one warning.
TEST(CheckModeTest, CleanCompendiumPrintsNothingAndWarningsKeepStatusZero) {
  testing::ScopedTempDir root;
  MakeRoot(root);
  testing::WriteFile(root / "input/b-29.zvk",
                     WithDefinitions({" 1 M.-. Blitz@t7", " 1 P-. Segen@t12"}));
  const testing::RunResult clean =
      testing::RunFolianto(root.path(), {"--check"});
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.status, 0);

  testing::WriteFile(
      root / "input/b-29.zvk",
      WithDefinitions({" 1 M.-. Blitz@t400", " 1 P-. Segen@t12"}));
  // Neither option may have an effect here: --strict does not turn the warning into a failing
  // status, and --color=always adds no escape sequence, which the comparison of the whole output
  // would show.
  const testing::RunResult warned = testing::RunFolianto(
      root.path(), {"--check", "--strict", "--color=always"});
  EXPECT_EQ(warned.out, testing::Shown(root / "input/b-29.zvk") +
                            ":7: Warnung: Marke t400 fehlt in a-00.aux "
                            "(die HTML-Seiten zeigen Seite 0)\n");
  EXPECT_EQ(warned.status, 0);
}

TEST(CheckModeTest, GoesOnBehindOrderFaultsOfBothKinds) {
  testing::ScopedTempDir root;
  MakeRoot(root);
  // A bard line among the wizard lines, priest lines between them, and a
  // comment between the levels.
  testing::WriteFile(root / "input/b-29.zvk",
                     WithDefinitions({
                         " 1 M.-. Beta@1",    // 7
                         " 1 P-. Zeta@300",   // 8
                         " 1 N.-. Alpha@2",   // 9: before line 7
                         "% Grad 2",          // 10
                         " 2 M.-. Gamma@3",   // 11
                         " 1 P-. Eta@200",    // 12: before line 8, page
                         " 2 N.-. Kappa@4",   // 13
                         " 2 M.-. Chi@5",     // 14: before line 11
                         " 2 M.-. Omega@6",   // 15
                         " 2 M.-. Lambda@7",  // 16: behind line 13
                     }));
  const testing::RunResult result =
      testing::RunFolianto(root.path(), {"--check"});
  const std::string source = testing::Shown(root / "input/b-29.zvk") + ":";
  EXPECT_EQ(
      result.out,
      source +
          "9: Fehler: Sortierung: \xC2\xBB"
          "Alpha\xC2\xAB geh\xC3\xB6rt vor Zeile 7 (\xC2\xBB"
          "Beta\xC2\xAB)\n" +
          source +
          "12: Fehler: Sortierung: \xC2\xBB"
          "Eta\xC2\xAB geh\xC3\xB6rt vor Zeile 8 (\xC2\xBBZeta\xC2\xAB)\n" +
          source + "12: Fehler: Seitenzahlfehler: Eta@200\n" + source +
          "14: Fehler: Sortierung: \xC2\xBB"
          "Chi\xC2\xAB geh\xC3\xB6rt vor Zeile 11 (\xC2\xBBGamma\xC2\xAB)\n" +
          source +
          "16: Fehler: Sortierung: \xC2\xBBLambda\xC2\xAB geh\xC3\xB6rt hinter "
          "Zeile 13 (\xC2\xBBKappa\xC2\xAB)\n");
  EXPECT_EQ(result.status, 3);
}

// Shows that order and line numbers do not depend on the character set, and that names from a
// UTF-8 input are printed without being converted a second time: the letter Ä stays C3 84.
TEST(CheckModeTest, Utf8CompendiumReportsTheSameWay) {
  testing::ScopedTempDir root;
  MakeRoot(root);
  testing::WriteFile(root / "input/b-29.zvk",
                     WithDefinitions({" 1 M.-. \xC4ther@1", " 1 M.-. Blitz@2",
                                      " 1 M.-. Zorn@3", " 1 M.-. Ahorn@4"}));
  // Converts the whole input folder, germcase.zvk included, so that the compendium counts as
  // UTF-8. This has to come before the FF byte is added: in ISO-8859-1 that byte is a letter, and
  // the conversion would turn it into valid UTF-8.
  testing::ConvertTreeToUtf8(root / "input");
  // A byte that begins no UTF-8 sequence.
  std::string source = testing::ReadFile(root / "input/b-29.zvk");
  source += " 2 M.-. Kaputt\xFF@5\r\n";
  testing::WriteFile(root / "input/b-29.zvk", source);
  const testing::RunResult result =
      testing::RunFolianto(root.path(), {"--check"});
  const std::string path = testing::Shown(root / "input/b-29.zvk") + ":";
  // "Äther" folds to ATHER, which "Ahorn" (AHORN) comes before.
  EXPECT_EQ(result.out, path +
                            "10: Fehler: Sortierung: \xC2\xBB"
                            "Ahorn\xC2\xAB geh\xC3\xB6rt vor Zeile 7 "
                            "(\xC2\xBB\xC3\x84ther\xC2\xAB)\n" +
                            path +
                            "11: Fehler: Zeichensatzfehler: kein "
                            "g\xC3\xBCltiges UTF-8:  2 M.-. Kaputt<FF>@5\n");
  EXPECT_EQ(result.status, 3);
}

TEST(CheckModeTest, WritesNothingEvenInReadOnlyFolders) {
  testing::ScopedTempDir root;
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root.path());
  // A fault of each pass, and outputs of an earlier run in place.
  ASSERT_EQ(testing::RunFolianto(root.path()).status, 0);
  std::string source = testing::ReadFile(root / "input/b-29.zvk");
  source += " 1 M........- Aal@3\r\n 1 P.......... Kaputt\r\n";
  testing::WriteFile(root / "input/b-29.zvk", source);
  // No write bits on the folders (on Windows: their read-only attribute).
  constexpr auto kWrite = std::filesystem::perms::owner_write |
                          std::filesystem::perms::group_write |
                          std::filesystem::perms::others_write;
  // Comes after the last write of the test itself. The perm_options value `remove` clears the
  // named bits and leaves the read bits, so the inputs can still be read.
  for (const char* folder : {"", "/input", "/temp", "/html"}) {
    std::filesystem::permissions(testing::Utf8Path(root.path() + folder),
                                 kWrite, std::filesystem::perm_options::remove);
  }
  // Taken after the faults and the permissions are in place, so that any difference found later
  // comes from the check.
  const std::map<std::string, Seen> before = Snapshot(root.path());
  const testing::RunResult result =
      testing::RunFolianto(root.path(), {"--check"});
  EXPECT_EQ(result.status, 3);
  // Proves that the check got as far as the contents of the spell file and did not give up at the
  // read-only folders.
  EXPECT_NE(result.out.find("Sortierung"), std::string::npos) << result.out;
  ExpectSame(before, Snapshot(root.path()));
  // Without the write bit an ordinary user cannot delete the entries of a folder, so the temporary
  // tree could not be cleared. The lines before this loop must therefore not leave the test early:
  // they use EXPECT, or ExpectSame, which returns on its own.
  for (const char* folder : {"", "/input", "/temp", "/html"}) {
    std::filesystem::permissions(testing::Utf8Path(root.path() + folder),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

// The path of a report is the input as it stands on disk, below the root
// as -C names it.
TEST(CheckModeTest, PathsAsTheyStandOnDisk) {
  testing::ScopedTempDir parent;
  const std::string root = parent / "Mein Kompendium";
  testing::CopyTree(testing::SourceDir() + "/tests/fixtures/check/root", root);
  testing::MakeDirs(root + "/temp");
  testing::MakeDirs(root + "/html");
  // The old file has to go first. Where names differ by case there would otherwise be two spell
  // files, and elsewhere the write would keep the old spelling of the name.
  std::filesystem::remove(testing::Utf8Path(root + "/input/b-29.zvk"));
  testing::WriteFile(root + "/input/B-29.ZVK",
                     WithDefinitions({" 1 M.-. Beta@1", " 1 M.-. Alpha@2"}));
  // Done last, because the lines above still address the folder as "input".
  std::filesystem::rename(testing::Utf8Path(root + "/input"),
                          testing::Utf8Path(root + "/Input"));

  // The working directory belongs to the whole process. It is changed so that the root can be
  // given as a relative path, and restored before the temporary folder goes out of scope.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(testing::Utf8Path(parent.path()));
  const testing::RunResult result =
      testing::RunFolianto("Mein Kompendium", {"--check"});
  std::filesystem::current_path(cwd);
  // The path begins with the relative root exactly as it was passed, followed by "Input" and
  // "B-29.ZVK" in the case they have on disk, not by the names the program looks for.
  EXPECT_EQ(result.out, testing::Shown("Mein Kompendium/Input/B-29.ZVK") +
                            ":8: Fehler: Sortierung: \xC2\xBB"
                            "Alpha\xC2\xAB "
                            "geh\xC3\xB6rt vor Zeile 7 (\xC2\xBB"
                            "Beta\xC2\xAB)\n");
}

// A file fault of an input is a report line as well, at line 1 or at the
// line it concerns, behind the reports of the inputs before it; the
// status is that of a file fault.
TEST(CheckModeTest, FileFaultsOfInputsAreReportLines) {
  struct Case {
    const char* what;
    // Turns the fresh copy from MakeRoot into the case at hand.
    std::function<void(const testing::ScopedTempDir&)> spoil;
    std::string report;  // behind the root
  };
  // One byte over the limit, so the shortest line that must be refused.
  const std::string long_line(LineReader::kMaxLineLength + 1, 'x');
  // The first three cases already fail when the inputs are opened, which happens before any is
  // read, so their fault is the whole report. The over-long line shows up only while footer.zvk is
  // read, and the order fault of the earlier b-29.zvk is printed first. That second report line
  // carries its own $ROOT, because the loop below puts one only before the first.
  const Case cases[] = {
      // Of several missing inputs the first of the list is named.
      {"missing inputs",
       [](const testing::ScopedTempDir& root) {
         // Removed in the opposite order to the list of inputs: the report must name a-00.aux all
         // the same.
         std::filesystem::remove(testing::Utf8Path(root / "input/bea03.rx"));
         std::filesystem::remove(testing::Utf8Path(root / "input/a-00.aux"));
       },
       "/input/a-00.aux:1: Fehler: kann nicht ge\xC3\xB6"
       "ffnet werden: Datei oder "
       "Verzeichnis nicht vorhanden\n"},
      {"a missing template",
       [](const testing::ScopedTempDir& root) {
         std::filesystem::remove(
             testing::Utf8Path(root / "input/Mindex2.zvk"));
       },
       "/input/Mindex2.zvk:1: Fehler: kann nicht ge\xC3\xB6"
       "ffnet werden: Datei oder "
       "Verzeichnis nicht vorhanden\n"},
      {"a folder",
       [](const testing::ScopedTempDir& root) {
         // A folder cannot be made while a file of the same name exists.
         std::filesystem::remove(
             testing::Utf8Path(root / "input/header.zvk"));
         testing::MakeDirs(root / "input/header.zvk");
       },
       "/input/header.zvk:1: Fehler: ist keine gew\xC3\xB6hnliche Datei\n"},
      {"an over-long line, behind the faults before it",
       [&long_line](const testing::ScopedTempDir& root) {
         testing::WriteFile(
             root / "input/b-29.zvk",
             WithDefinitions({" 1 M.-. Beta@1", " 1 M.-. Alpha@2"}));
         testing::WriteFile(root / "input/footer.zvk",
                            "<p>\r\n" + long_line + "\r\n");
       },
       "/input/b-29.zvk:8: Fehler: Sortierung: \xC2\xBB"
       "Alpha\xC2\xAB geh\xC3\xB6rt vor "
       "Zeile 7 (\xC2\xBB"
       "Beta\xC2\xAB)\n" +
           std::string("$ROOT/input/footer.zvk:2: Fehler: Zeile 2 ist "
                       "l\xC3\xA4nger als 16 MiB\n")},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir root;
    MakeRoot(root);
    c.spoil(root);
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--check"});
    // The paths of the report as the program shows them.
    std::string report = "$ROOT" + c.report;
    // Replaces each $ROOT and the path behind it, up to the next colon, in one step, so that Shown
    // sees the full path. For "$ROOT/input/a-00.aux:1:" the 5 skips "$ROOT", and the part passed
    // on is "/input/a-00.aux". A path in the table must therefore contain no colon.
    for (size_t at = report.find("$ROOT"); at != std::string::npos;
         at = report.find("$ROOT")) {
      const size_t end = report.find(':', at);
      report.replace(at, end - at,
                     testing::Shown(root.path() +
                                    report.substr(at + 5, end - at - 5)));
    }
    EXPECT_EQ(result.out, report) << c.what;
    EXPECT_EQ(result.err, "") << c.what;
    // A file fault decides the status even when data faults were printed before it, as in the last
    // case.
    EXPECT_EQ(result.status, 1) << c.what;
  }
}

// Each slip of an editor alone in a clean compendium: its one report line,
// at its line, and the status it gives (3 for a fault, 0 for a warning).
TEST(CheckModeTest, EachSlipAloneWithItsLineTextAndStatus) {
  struct Case {
    const char* file;  // below input/
    std::string bytes;
    std::string report;  // behind the path of the file
    int status;
  };
  // The definition lines with one of them replaced, and a spell line.
  const auto defining = [](size_t index, const std::string& line,
                           const std::string& spell) {
    std::vector<std::string> lines = {
        "Zauberverzeichnis",       " : Ban Bannballaden ***",
        " : Her Hervorrufung ***", " : Ver Verwandlung ***",
        " % Hei Heilung ***",      " % Ele Elementar ***",
    };
    lines[index] = line;
    lines.push_back(spell);
    return CrLf(lines);
  };
  const std::string latex = ": Fehler: LaTeX: \xC2\xBB";
  // Columns count from 1. In " 1 M.-. Blitz\tZwei@1" the level is in column 2, the kind in column
  // 4, the flags in 5 to 7 and the name from 9, so the tab is in column 14. In "  1 M.-. Zwei
  // Blanks@1" the extra blank moves level and kind to columns 3 and 5, and the line is passed
  // over. Blitz and blitz count as the same spell but not as an order fault. The misspelt
  // "Banballaden" is reported at the bard line that needs the school, not at the definition.
  const Case cases[] = {
      // What pdflatex cannot set: in a spell's name, in its reference, in
      // a school's and a sphere's name.
      {"b-29.zvk", WithDefinitions({" 1 M.-. Feuer & Eis@1"}),
       "7" + latex + "Feuer & Eis\xC2\xAB: \"&\" ohne \"\\\"", 3},
      {"b-29.zvk", WithDefinitions({" 1 M.-. Blitz@(PHB)#12"}),
       "7" + latex + "(PHB)#12\xC2\xAB: \"#\" ohne \"\\\"", 3},
      {"b-29.zvk", WithDefinitions({" 1 M.-. {\\em Nebel}@1"}),
       "7" + latex +
           "{\\em Nebel}\xC2\xAB: beginnt mit \"\\\", \"{\" oder \"$\" "
           "(\xC3\x9C"
           "berschrift \\subsection{...})",
       3},
      {"b-29.zvk",
       defining(2, " : Her Hervorrufung_Feuer ***", " 1 M.-. Blitz@1"),
       "3" + latex + "Hervorrufung_Feuer\xC2\xAB: \"_\" au\xC3\x9F" +
           "erhalb von $...$",
       3},
      {"b-29.zvk", defining(5, " % Ele Elementar 100% ***", " 1 M.-. Blitz@1"),
       "6" + latex +
           "Elementar 100%\xC2\xAB: \"%\" ohne \"\\\" (der Rest der Zeile "
           "f\xC3\xA4llt weg)",
       3},
      // The warnings.
      {"b-29.zvk", WithDefinitions({" 1 M.-. Blitz@1", " 1 M.-. blitz@2"}),
       "8: Warnung: \xC2\xBB"
       "blitz\xC2\xAB steht schon in Zeile 7",
       0},
      {"b-29.zvk", WithDefinitions({"  1 M.-. Zwei Blanks@1"}),
       "7: Warnung: sieht aus wie eine Spruchzeile, wird aber \xC3\xBC"
       "bergangen (Grad in Spalte 2, Art in Spalte 4)",
       0},
      {"b-29.zvk", WithDefinitions({" 1 M.-. @1"}),
       "7: Warnung: kein Name vor dem @", 0},
      {"b-29.zvk", WithDefinitions({" 1 M.-.  Blitz@1"}),
       "7: Warnung: Leerzeichen nach dem Flagfeld", 0},
      {"b-29.zvk", WithDefinitions({" 1 M.-. Blitz @1"}),
       "7: Warnung: Leerzeichen vor dem @", 0},
      {"b-29.zvk", WithDefinitions({" 1 M.-. Blitz\tZwei@1"}),
       "7: Warnung: Tabulator in Spalte 14", 0},
      {"b-29.zvk", defining(3, " : Ver ***", " 1 M.-. Blitz@1"),
       "4: Warnung: Schule ohne Namen", 0},
      {"b-29.zvk", defining(4, " % Hei ***", " 1 M.-. Blitz@1"),
       "5: Warnung: Sph\xC3\xA4re ohne Namen", 0},
      {"b-29.zvk", defining(1, " : Ban Banballaden ***", " 1 N-.. Lied@1"),
       "7: Warnung: keine Schule \xC2\xBB"
       "Bannballaden\xC2\xAB; der Bardenteil von B-29.tex bleibt leer",
       0},
      {"bea03.rx",
       CrLf({"<td>t!!\"*PR ,1,2,3,4,5,--[Priester]</td>",
             "<td>t!!\"*DR ,1,2,3,4,5,-.[Druide]</td>"}),
       "2: Warnung: Klassencode DR fehlt in classnam.zvk (die Seiten zeigen "
       "---)",
       0},
      {"header.zvk", "<html>\r<title>&TITLE.</title>\r",
       "1: Warnung: Zeilenenden nur CR; die Datei gilt als eine einzige Zeile",
       0},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir root;
    MakeRoot(root);
    // Gives every case a spell file without faults or warnings. It must be written before the file
    // of the case, which may be b-29.zvk too and then has to replace it.
    testing::WriteFile(root / "input/b-29.zvk",
                       WithDefinitions({" 1 M.-. Blitz@t7"}));
    const std::string path = root / (std::string("input/") + c.file);
    testing::WriteFile(path, c.bytes);
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--check"});
    // Compares the whole output, so a second report line caused by the same slip fails the test as
    // well.
    EXPECT_EQ(result.out, testing::Shown(path) + ":" + c.report + "\n")
        << c.report;
    EXPECT_EQ(result.status, c.status) << c.report;
    EXPECT_EQ(result.err, "") << c.report;
  }
}

// A file without LF is one single line: its warning comes first, and no
// other warning of an editor's slips follows for it; its faults stay.
TEST(CheckModeTest, FileWithCrLineEndsIsOneLine) {
  struct Case {
    const char* file;  // below input/
    std::string bytes;
    std::string report;  // behind the path of the file
    int status;
  };
  const std::string warning =
      ":1: Warnung: Zeilenenden nur CR; die Datei gilt als eine einzige "
      "Zeile\n";
  const Case cases[] = {
      // Blanks behind the flag string and a tab pass without a word; the
      // name that pdflatex cannot set does not.
      {"b-29.zvk", " 1 M.-.  Feuer & Eis@1\r 1 M.-. Zweiter\t@2\r",
       warning + ":1: Fehler: LaTeX: \xC2\xBB Feuer & Eis\xC2\xAB: \"&\" ohne "
                 "\"\\\"\n",
       3},
      {"Pindex2.zvk", "<html>\r</html>\r",
       warning + ":1: Fehler: keine Zeile mit &DSNAME.\n", 3},
      // A class line whose code the class list lacks.
      {"bea02.rx",
       "<td>t!!\"*XZ ,1,2,3,4,5,---(X)</td>\r<td>t!!\"*MA "
       ",1,2,3,4,5,---(Magier)</td>\r",
       warning, 0},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir root;
    MakeRoot(root);
    testing::WriteFile(root / "input/b-29.zvk",
                       WithDefinitions({" 1 M.-. Blitz@t7"}));
    const std::string path = root / (std::string("input/") + c.file);
    testing::WriteFile(path, c.bytes);
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--check"});
    std::string report;
    // Puts the path before each line of the report. `end` is one past the newline, so every report
    // in the table must end in one: otherwise find returns npos, the + 1 wraps to 0 and the loop
    // starts over without end.
    for (size_t start = 0; start < c.report.size();) {
      const size_t end = c.report.find('\n', start) + 1;
      report += testing::Shown(path) + c.report.substr(start, end - start);
      start = end;
    }
    EXPECT_EQ(result.out, report) << c.file;
    EXPECT_EQ(result.status, c.status) << c.file;
  }
}

// A newline or a direction override in a folder name and a C1 control in
// ISO-8859-1 data would move or hide what the report shows: they stand as
// hex codes, in the report's lines and in a file fault's message.
TEST(CheckModeTest, ControlsInPathsAndDataShowAsHexCodes) {
  testing::ScopedTempDir parent;
  // The bytes E2 80 AE are U+202E, the right-to-left override. Each byte is expected as a code of
  // its own, as is the newline.
  const std::string folder = "neu\nerlich\xE2\x80\xAE";
  const std::string shown = "neu<0A>erlich<E2><80><AE>";
  const std::string root = parent / folder;
  testing::CopyTree(testing::SourceDir() + "/tests/fixtures/check/root", root);
  testing::MakeDirs(root + "/temp");
  testing::MakeDirs(root + "/html");
  // Read as ISO-8859-1, 9B is the control that opens a terminal sequence, and with "2J" behind it
  // a terminal could clear its screen. The literal is split because "\x9B2" would be read as one
  // longer escape.
  testing::WriteFile(root + "/input/b-29.zvk",
                     WithDefinitions({" 1 M.-. Beta@1",
                                      " 1 M.-. Al\x9B"
                                      "2Jpha@2"}));
  const testing::RunResult result = testing::RunFolianto(root, {"--check"});
  EXPECT_EQ(result.out, parent / shown +
                            "/input/b-29.zvk:8: Fehler: Sortierung: \xC2\xBB"
                            "Al<9B>2Jpha\xC2\xAB "
                            "geh\xC3\xB6rt vor Zeile 7 (\xC2\xBB"
                            "Beta\xC2\xAB)\n");
  EXPECT_EQ(result.status, 3);

  // The order fault in b-29.zvk is still there but no longer reported: the missing file is found
  // while the inputs are opened, before any of them is read.
  std::filesystem::remove(testing::Utf8Path(root + "/input/bea03.rx"));
  const testing::RunResult missing = testing::RunFolianto(root, {"--check"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "");
  EXPECT_EQ(missing.out, parent / shown +
                             "/input/bea03.rx:1: Fehler: kann nicht ge\xC3\xB6"
                             "ffnet werden: "
                             "Datei oder Verzeichnis nicht vorhanden\n");
}

// Faults that concern no single input are no report lines: they go to the error stream, with
// status 1 for a file fault and 2 for options that exclude each other.
TEST(CheckModeTest, FileFaultsAndUsage) {
  testing::ScopedTempDir root;
  MakeRoot(root);

  testing::ScopedTempDir empty;
  const testing::RunResult no_root =
      testing::RunFolianto(empty.path(), {"--check"});
  EXPECT_EQ(no_root.status, 1);
  EXPECT_NE(no_root.err.find("ist kein Kompendium-Verzeichnis"),
            std::string::npos);

  // An output that is a link fails the check before writing, as in a run.
  testing::ScopedTempDir linked;
  MakeRoot(linked);
  std::error_code error;
  // The target need not exist, since the link itself is the fault. The overload with an error code
  // does not throw, so a failure to make the link is reported by the ASSERT with its message.
  std::filesystem::create_symlink(
      "elsewhere.tex", testing::Utf8Path(linked / "B-60.tex"), error);
  ASSERT_FALSE(error) << error.message();
  const testing::RunResult link =
      testing::RunFolianto(linked.path(), {"--check"});
  EXPECT_EQ(link.status, 1);
  EXPECT_NE(link.err.find("ist ein symbolischer Verweis"), std::string::npos)
      << link.err;
  // The link is found before any input is read, so there is no report at all.
  EXPECT_EQ(link.out, "");

  // Uses a complete root, so that the options are the only reason to fail.
  const testing::RunResult both =
      testing::RunFolianto(root.path(), {"--check", "--sort"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err,
            "Folianto: --check und --sort schlie\xC3\x9F"
            "en einander aus\n");
}

}  // namespace
}  // namespace folianto
