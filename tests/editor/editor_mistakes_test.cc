// The slips of an editor, in a compendium that holds one of each: --check
// names every one at its line, a run writes what it wrote before they were
// checked (reviewed files of the run), and compendia without such slips
// get no word more than they deserve.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using Tree = std::map<std::string, std::string>;

std::string FixtureDir() {
  return testing::SourceDir() + "/tests/fixtures/editor";
}

// A report line behind the path of its file.
struct Entry {
  const char* file;  // below input/
  int line;
  std::string text;
};

std::string Report(const std::string& root, const std::vector<Entry>& entries) {
  std::string report;
  for (const Entry& entry : entries) {
    report += testing::Shown(root + "/input/" + entry.file) + ":" +
              std::to_string(entry.line) + ": " + entry.text + "\n";
  }
  return report;
}

const std::string kLooksLike =
    "Warnung: sieht aus wie eine Spruchzeile, wird aber \xC3\xBC"
    "bergangen "
    "(Grad in Spalte 2, Art in Spalte 4)";
const std::string kBadStart =
    "beginnt mit \"\\\", \"{\" oder \"$\" (\xC3\x9C"
    "berschrift \\subsection{...})";

// Every slip of the fixture, at its line, in the order of the report. Its
// b-29.zvk has no school "Bannballaden" (it is spelt "Banballaden"), a
// nameless school and sphere that no spell carries (no warning for that),
// and every spell in order; its footer.zvk ends its lines in CR alone; its
// class definitions hold a code that classnam.zvk lacks and one that gives
// no page.
const std::vector<Entry> kFixtureReport = {
    {"b-29.zvk", 3,
     "Fehler: LaTeX: \xC2\xBBHervorrufung & Feuer\xC2\xAB: \"&\" ohne \"\\\""},
    {"b-29.zvk", 5, "Warnung: Schule ohne Namen"},
    {"b-29.zvk", 7,
     "Fehler: LaTeX: \xC2\xBBLicht_Schatten\xC2\xAB: \"_\" au\xC3\x9F"
     "erhalb von $...$"},
    {"b-29.zvk", 8, "Warnung: Sph\xC3\xA4re ohne Namen"},
    {"b-29.zvk", 11, "Warnung: kein Name vor dem @"},
    {"b-29.zvk", 12, "Warnung: Leerzeichen nach dem Flagfeld"},
    {"b-29.zvk", 13,
     "Fehler: LaTeX: \xC2\xBB$\\alpha$-Strahl\xC2\xAB: " + kBadStart},
    {"b-29.zvk", 14,
     "Warnung: keine Schule \xC2\xBB"
     "Bannballaden\xC2\xAB; der Bardenteil von B-29.tex "
     "bleibt leer"},
    {"b-29.zvk", 15,
     "Fehler: LaTeX: \xC2\xBB"
     "Blitz_Zwei\xC2\xAB: \"_\" au\xC3\x9F"
     "erhalb von $...$"},
    {"b-29.zvk", 16,
     "Fehler: LaTeX: \xC2\xBB"
     "Feuer & Eis\xC2\xAB: \"&\" ohne \"\\\""},
    {"b-29.zvk", 18,
     "Fehler: LaTeX: \xC2\xBBHoch^2\xC2\xAB: \"^\" au\xC3\x9F"
     "erhalb von $...$"},
    {"b-29.zvk", 19,
     "Fehler: LaTeX: \xC2\xBBHundert % Kraft\xC2\xAB: \"%\" ohne \"\\\" (der "
     "Rest der "
     "Zeile f\xC3\xA4llt weg)"},
    // References as well.
    {"b-29.zvk", 20,
     "Fehler: LaTeX: \xC2\xBB"
     "12_3\xC2\xAB: \"_\" au\xC3\x9F"
     "erhalb von $...$"},
    {"b-29.zvk", 21, "Fehler: LaTeX: \xC2\xBB#12\xC2\xAB: \"#\" ohne \"\\\""},
    {"b-29.zvk", 22,
     "Fehler: LaTeX: \xC2\xBBPfad\\\\&Weg\xC2\xAB: \"&\" ohne \"\\\""},
    {"b-29.zvk", 23,
     "Fehler: LaTeX: \xC2\xBBPreis $5\xC2\xAB: ungerade Zahl von \"$\""},
    // Line 24 holds "\&", line 28 a bard spell of the name of line 25.
    {"b-29.zvk", 26, "Warnung: \xC2\xBBSprung\xC2\xAB steht schon in Zeile 25"},
    {"b-29.zvk", 27, "Warnung: \xC2\xBBsprung\xC2\xAB steht schon in Zeile 25"},
    {"b-29.zvk", 29, "Warnung: Tabulator in Spalte 13"},
    {"b-29.zvk", 30, "Warnung: Leerzeichen vor dem @"},
    {"b-29.zvk", 31,
     "Fehler: LaTeX: \xC2\xBBWirbel{\\em\xC2\xAB: Klammern { } gehen nicht "
     "auf"},
    // Line 32 holds "\%".
    {"b-29.zvk", 33,
     "Fehler: LaTeX: \xC2\xBB\\glqq{}Rabe\\grqq{}\xC2\xAB: " + kBadStart},
    {"b-29.zvk", 34,
     "Fehler: LaTeX: \xC2\xBB{\\em Nebel}\xC2\xAB: " + kBadStart},
    // The tab behind the line's other reports.
    {"b-29.zvk", 35,
     "Fehler: Zeilenfehler: kein Leerzeichen ab Spalte 4:  1 "
     "M.-..<09>Kaputt@122"},
    {"b-29.zvk", 35,
     "Fehler: Flagfehler: Flagfeld hat nicht 4 Zeichen:  1 "
     "M.-..<09>Kaputt@122"},
    {"b-29.zvk", 35, "Warnung: Tabulator in Spalte 9"},
    {"b-29.zvk", 36, kLooksLike},
    {"b-29.zvk", 37, kLooksLike},
    {"b-29.zvk", 38, kLooksLike},
    {"b-29.zvk", 41, "Warnung: \xC2\xBBHeilen\xC2\xAB steht schon in Zeile 40"},
    {"footer.zvk", 1,
     "Warnung: Zeilenenden nur CR; die Datei gilt als eine einzige Zeile"},
    {"bea02.rx", 3,
     "Warnung: Klassencode HX fehlt in classnam.zvk (die Seiten zeigen ---)"},
    // A line that gives no page gets no warning for its code.
    {"bea02.rx", 4,
     "Fehler: weniger als sechs Kommas: <td>t!!\"*XY ,1,2(kaputt)</td>"},
};

TEST(EditorMistakesTest, CheckNamesEverySlipAtItsLine) {
  testing::ScopedTempDir root;
  testing::CopyCompendium(FixtureDir() + "/root", root.path());
  const testing::RunResult result =
      testing::RunFolianto(root.path(), {"--check"});
  EXPECT_TRUE(testing::SameText("check", Report(root.path(), kFixtureReport),
                                result.out));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 3);

  // The same compendium in UTF-8 gives the same report.
  testing::ConvertTreeToUtf8(root / "input");
  const testing::RunResult utf8 =
      testing::RunFolianto(root.path(), {"--check"});
  EXPECT_TRUE(testing::SameText("check in UTF-8",
                                Report(root.path(), kFixtureReport), utf8.out));
  EXPECT_EQ(utf8.status, 3);
}

// None of the slips changes a run: its files and its console are those
// that a run wrote before --check looked for them.
TEST(EditorMistakesTest, RunWritesWhatItWroteBefore) {
  testing::ScopedTempDir root;
  testing::CopyCompendium(FixtureDir() + "/root", root.path());
  const Tree inputs = testing::ReadTree(root.path());
  const testing::RunResult result = testing::RunFolianto(root.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  Tree written;
  for (const auto& [name, bytes] : testing::ReadTree(root.path())) {
    if (!inputs.count(name)) written[name] = bytes;
  }
  written["console.txt"] = result.out;

  const std::string expected_dir = FixtureDir() + "/expected";
  if (testing::UpdateGolden()) {
    std::filesystem::remove_all(expected_dir);
    for (const auto& [name, bytes] : written) {
      std::string path = expected_dir;
      path.append("/").append(name);
      testing::WriteFile(path, bytes);
    }
  }
  EXPECT_TRUE(testing::SameFiles(testing::ReadTree(expected_dir), written));
}

// The example and the golden fixtures: exactly what is really there.
TEST(EditorMistakesTest, NoFalseAlarms) {
  struct Case {
    const char* root;  // below the repository
    std::vector<Entry> report;
    int status;
  };
  const Case cases[] = {
      // The example's one deliberate slip.
      {"examples/compendium",
       {{"bea02.rx", 27,
         "Warnung: Klassencode XZ fehlt in classnam.zvk (die Seiten zeigen "
         "---)"}},
       0},
      {"tests/fixtures/html/compendium",
       {{"bea02.rx", 5,
         "Warnung: Klassencode HX fehlt in classnam.zvk (die Seiten zeigen "
         "---)"}},
       0},
      {"tests/fixtures/check/root",
       {{"b-29.zvk", 26,
         "Fehler: Seitenzahlfehler: Segen \"Gl\xC3\xBC"
         "ck\"@150"}},
       3},
      // Names made to break pages: pdflatex cannot set their raw "&", and
      // no school is "Bannballaden"; the codes that give no page.
      {"tests/fixtures/hostile_names",
       {{"b-29.zvk", 5,
         "Fehler: LaTeX: \xC2\xBBSchutz & Trutz&nbsp;im Wald\xC2\xAB: \"&\" "
         "ohne \"\\\""},
        {"b-29.zvk", 9,
         "Warnung: keine Schule \xC2\xBB"
         "Bannballaden\xC2\xAB; der Bardenteil von B-29.tex bleibt leer"},
        {"b-29.zvk", 10,
         "Fehler: LaTeX: \xC2\xBB"
         "Fels&nbsp;wand <K>\xC2\xAB: \"&\" ohne \"\\\""},
        {"b-29.zvk", 13,
         "Fehler: LaTeX: \xC2\xBBZorn & Gnade\xC2\xAB: \"&\" ohne \"\\\""},
        {"b-29.zvk", 13,
         "Fehler: LaTeX: \xC2\xBB"
         "230 &amp; 231\xC2\xAB: \"&\" ohne \"\\\""},
        {"bea02.rx", 4,
         "Fehler: unbrauchbarer Klassencode: call "
         "t!!\"*M\"<,a,b,c,d,e,##(Magier)"},
        {"bea02.rx", 5,
         "Fehler: unbrauchbarer Klassencode: call "
         "t!!\"*A&B,a,b,c,d,e,##(Magier)"},
        {"bea03.rx", 4,
         "Fehler: unbrauchbarer Klassencode: call "
         "t!!\"*P'x,a,b,c,d,e,##[Priester]"}},
       3},
      {"tests/fixtures/synthetic/root", {}, 0},
      {"tests/fixtures/faults/base", {}, 0},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir root;
    testing::CopyCompendium(testing::SourceDir() + "/" + c.root, root.path());
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--check"});
    EXPECT_TRUE(
        testing::SameText(c.root, Report(root.path(), c.report), result.out));
    EXPECT_EQ(result.status, c.status) << c.root;
    EXPECT_EQ(result.err, "") << c.root;
    // The same in UTF-8.
    testing::ConvertTreeToUtf8(root / "input");
    const testing::RunResult utf8 =
        testing::RunFolianto(root.path(), {"--check"});
    EXPECT_TRUE(testing::SameText(std::string(c.root) + " in UTF-8",
                                  Report(root.path(), c.report), utf8.out));
    EXPECT_EQ(utf8.status, c.status) << c.root;
  }
}

}  // namespace
}  // namespace folianto
