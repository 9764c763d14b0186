// Whole runs over small compendiums, compared with what the checking phase
// and the alphabetical index write: the work files in temp/, the error log,
// B-60.tex and the console text up to the line of the alphabetical index.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using testing::CrLf;

const std::string kAlphaIndexLine = "Bilde Gesamtindex (Datei B-60.tex).\n";
// The line that sums up the faults, and the hint behind it in the same
// colour.
const std::string kCombinedLine =
    "Die Fehler in der Datei b-29.zvk sollten erst behoben werden!\n"
    "(folianto --check zeigt jeden Fehler mit seiner Zeile)\n";

std::string FixtureDir() { return testing::SourceDir() + "/tests/fixtures/check"; }

// A copy of the fixture compendium with the folders git does not keep.
void MakeRoot(const testing::ScopedTempDir& root) {
  testing::CopyTree(FixtureDir() + "/root", root.path());
  testing::MakeDirs(root / "temp");
  testing::MakeDirs(root / "html");
}

// An index source with the fixture's three schools and two spheres in
// front of `spell_lines`, so that the flag strings fit the later phases.
std::string WithDefinitions(const std::vector<std::string>& spell_lines) {
  std::vector<std::string> lines = {
      " : Ban Bannballaden ***", " : Her Hervorrufung ***", " : Ver Verwandlung ***",
      " % Hei Heilung ***",      " % Ele Elementar ***",
  };
  lines.insert(lines.end(), spell_lines.begin(), spell_lines.end());
  return CrLf(lines);
}

// The console text up to and including the line of the alphabetical index.
std::string ConsoleOfTheseSteps(const std::string& out) {
  const size_t line = out.find(kAlphaIndexLine);
  return line == std::string::npos ? out : out.substr(0, line + kAlphaIndexLine.size());
}

// The files the checks, the merge and the alphabetical index write.
std::map<std::string, std::string> OutputsOfTheseSteps(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : testing::ReadTree(root + "/temp")) {
    files["temp/" + name] = bytes;
  }
  for (const char* name : {"errorlog.zvk", "B-60.tex"}) {
    if (testing::FileExists(root + "/" + name)) files[name] = testing::ReadFile(root + "/" + name);
  }
  return files;
}

TEST(CheckRunTest, FixtureCompendiumGivesTheReviewedFiles) {
  testing::ScopedTempDir root;
  MakeRoot(root);
  const testing::RunResult result = testing::RunFolianto(root.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");

  const std::string expected_dir = FixtureDir() + "/expected";
  const std::map<std::string, std::string> actual = OutputsOfTheseSteps(root.path());
  if (testing::UpdateGolden()) {
    std::filesystem::remove_all(expected_dir);
    for (const auto& [name, bytes] : actual) testing::WriteFile(expected_dir + "/" + name, bytes);
    testing::WriteFile(expected_dir + "/console.txt", ConsoleOfTheseSteps(result.out));
    return;
  }
  const std::string console = testing::ReadFile(expected_dir + "/console.txt");
  EXPECT_TRUE(testing::SameText("console", console, result.out.substr(0, console.size())));

  std::map<std::string, std::string> expected = testing::ReadTree(expected_dir);
  expected.erase("console.txt");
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

TEST(CheckRunTest, CombinedFaultLineOnceAfterBothChecks) {
  struct Case {
    std::string name;
    std::vector<std::string> source;
    std::string wizard_end;  // the wizard check's output after its progress text
    std::string priest_end;
    bool combined;
  };
  const Case cases[] = {
      {"clean", {" 1 M.-. Aaa@5", " 1 P-. Aaa@300"}, "OK.\n -> 0  Magierzauber\n",
       "OK.\n -> 0  Priesterzauber\n", false},
      {"wizard only",
       {" 2 M.-. Bbb@5", " 1 M.-. Aaa@5", " 1 P-. Aaa@300"},
       "Fehler!\n--> 2BBB\n--> 1AAA\n -> 0  Magierzauber\n", "OK.\n -> 0  Priesterzauber\n",
       true},
      {"priest only",
       {" 1 M.-. Aaa@5", " 1 P-. Aaa@30"}, "OK.\n -> 0  Magierzauber\n",
       "\n     ?Seitenzahlfehler (Z.    7):  Aaa@30\n -> 0  Priesterzauber\n", true},
      {"both",
       {" 1 M.-. Bbb@5", " 1 M.-. Aaa@5", " 1 P-. Bbb@300", " 1 P-. Aaa@300"},
       "Fehler!\n--> 1BBB\n--> 1AAA\n -> 0  Magierzauber\n",
       "Fehler!\n--> 1BBB\n--> 1AAA\n -> 0  Priesterzauber\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir root;
    MakeRoot(root);
    testing::WriteFile(root / "input/b-29.zvk", WithDefinitions(c.source));
    const testing::RunResult result = testing::RunFolianto(root.path());
    // A run with faults completes and still writes the alphabetical index.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(testing::FileExists(root / "B-60.tex"));
    const std::string expected =
        "Folianto V3.1\n"
        "Sortierung und Seitenzahlen der Magierzauber werden gepr\xC3\xBC" "ft... " +
        c.wizard_end +
        "Sortierung und Seitenzahlen der Priesterkr\xC3\xA4" "fte werden gepr\xC3\xBC"
        "ft... " +
        c.priest_end + (c.combined ? kCombinedLine : "") + kAlphaIndexLine;
    EXPECT_TRUE(testing::SameText("console", expected, ConsoleOfTheseSteps(result.out)));
    EXPECT_EQ(result.out.find(kCombinedLine) == std::string::npos, !c.combined);

    // Under --strict the faults set the exit status; the outputs are the
    // same.
    const testing::RunResult strict = testing::RunFolianto(root.path(), {"--strict"});
    EXPECT_EQ(strict.status, c.combined ? 3 : 0);
    EXPECT_EQ(strict.out, result.out);
  }
}

TEST(CheckRunTest, CombinedFaultLineIsLightRedAndTheNextLineBlack) {
  testing::ScopedTempDir root;
  MakeRoot(root);
  testing::WriteFile(root / "input/b-29.zvk", WithDefinitions({" 1 P-. Aaa@30"}));
  const testing::RunResult result = testing::RunFolianto(root.path(), {"--color=always"});
  EXPECT_NE(result.out.find("\x1b[0;91;47m" + kCombinedLine + "\x1b[0;30;47m" + kAlphaIndexLine),
            std::string::npos)
      << result.out;
}

TEST(CheckRunTest, MissingIndexSourceLeavesNoSharedFileBehind) {
  testing::ScopedTempDir root;
  MakeRoot(root);
  std::remove((root / "input/b-29.zvk").c_str());
  const testing::RunResult result = testing::RunFolianto(root.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Folianto: Datei " +
                            testing::Shown(root / "input/b-29.zvk") +
                            " kann nicht ge\xC3\xB6"
                            "ffnet werden: Datei oder "
                            "Verzeichnis nicht vorhanden\n");
  // The plain copies and the error log were created before the wizard check
  // opened the index source: none of them, and no temporary file, is left.
  for (const auto& [name, bytes] : testing::ReadTree(root.path())) {
    EXPECT_EQ(name.rfind("input/", 0), 0u) << name;
  }
}

}  // namespace
}  // namespace folianto
