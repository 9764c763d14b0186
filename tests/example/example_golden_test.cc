// The whole run of the bundled example compendium, compared byte for byte
// with reviewed expected files: every work file, the error log, both LaTeX
// indexes, every HTML page and the console text. A second case runs a copy
// of the example whose index source has one order fault and two page faults.
// A quiet run of both writes the same files and shows only the faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using Tree = std::map<std::string, std::string>;

std::string ExampleRoot() { return testing::SourceDir() + "/examples/compendium"; }
std::string GoldenRoot(const std::string& name) {
  return testing::SourceDir() + "/tests/example/" + name;
}

// Runs a copy of the example, with `index_source` in place of its own when
// given and without the input `left_out` when given, and returns what the
// run wrote plus "console.txt".
Tree RunExample(const testing::ScopedTempDir& dir, const std::string& index_source = "",
                const std::string& left_out = "") {
  const std::string root = dir / "compendium";
  testing::CopyTree(ExampleRoot(), root);
  if (!index_source.empty()) testing::WriteFile(root + "/input/b-29.zvk", index_source);
  if (!left_out.empty()) std::filesystem::remove(root + "/input/" + left_out);
  const Tree inputs = testing::ReadTree(root);
  const testing::RunResult result = testing::RunFolianto(root);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  Tree written;
  for (const auto& [name, bytes] : testing::ReadTree(root)) {
    if (!inputs.count(name)) written[name] = bytes;
  }
  written["console.txt"] = result.out;
  return written;
}

// Compares with the files under `golden`. Files that `golden` does not hold
// are expected as in `base`, so that a variant of the clean run keeps only
// the files in which it differs.
void CompareWithGolden(const Tree& written, const std::string& golden,
                       const Tree& base = {}) {
  if (testing::UpdateGolden()) {
    std::filesystem::remove_all(golden);
    for (const auto& [name, bytes] : written) {
      auto in_base = base.find(name);
      if (in_base == base.end() || in_base->second != bytes) {
        testing::WriteFile(golden + "/" + name, bytes);
      }
    }
  }
  Tree expected = testing::ReadTree(golden);
  expected.insert(base.begin(), base.end());  // keeps the files of `golden`
  EXPECT_TRUE(testing::SameFiles(expected, written));
}

TEST(ExampleGoldenTest, CleanRun) {
  testing::ScopedTempDir dir;
  const Tree written = RunExample(dir);
  CompareWithGolden(written, GoldenRoot("clean"));
  // A second run over the same root gives the same files.
  const testing::RunResult again = testing::RunFolianto(dir / "compendium");
  EXPECT_EQ(again.status, 0);
  Tree second;
  for (const auto& [name, bytes] : testing::ReadTree(dir / "compendium")) {
    if (written.count(name)) second[name] = bytes;
  }
  second["console.txt"] = again.out;
  EXPECT_EQ(second, written);
}

TEST(ExampleGoldenTest, RunWithOneOrderFaultAndTwoPageFaults) {
  testing::ScopedTempDir dir;
  const std::string faulty =
      testing::ReadFile(GoldenRoot("faults") + "-input/b-29.zvk");
  CompareWithGolden(RunExample(dir, faulty), GoldenRoot("faults"),
                    testing::ReadTree(GoldenRoot("clean")));
}

// Without the template of the alphabetical index page the run writes every
// other file as with it, and neither that page nor its console line.
TEST(ExampleGoldenTest, RunWithoutTheAlphabeticalIndexTemplate) {
  testing::ScopedTempDir dir;
  const Tree written = RunExample(dir, "", "Aindex2.zvk");
  Tree expected = testing::ReadTree(GoldenRoot("clean"));
  ASSERT_EQ(expected.erase("html/Aindex2.htm"), 1u);
  std::string& console = expected["console.txt"];
  const std::string line =
      "Bilde alphabetischen Index f\xC3\xBCr das Netz (Datei Aindex2.htm).\n";
  ASSERT_NE(console.find(line), std::string::npos);
  console.erase(console.find(line), line.size());
  EXPECT_TRUE(testing::SameFiles(expected, written));
}

// The text that a terminal-mode console shows in light red, line by line
// (lines without any red text left out): what a quiet run must show.
std::string RedTextOf(std::string_view terminal) {
  std::string shown, line;
  bool red = false, line_has_red = false;
  for (size_t i = 0; i < terminal.size(); ++i) {
    if (terminal[i] == '\x1b') {
      const size_t end = terminal.find_first_of("mHJ", i);
      const std::string_view sequence = terminal.substr(i, end - i + 1);
      if (sequence.ends_with("m")) red = sequence.find(";91;") != std::string_view::npos;
      i = end;
    } else if (terminal[i] == '\n') {
      if (line_has_red) shown += line + "\n";
      line.clear();
      line_has_red = false;
    } else if (red) {
      line += terminal[i];
      line_has_red = true;
    }
  }
  return shown;
}

// -q on the clean example shows nothing, on a faulty copy exactly the lines
// a run shows in light red ("Fehler!" alone, without the progress text that
// it ends in a normal run); the files and the status are those of the same
// run without it, also on a terminal and under --strict.
TEST(ExampleGoldenTest, QuietRunShowsTheFaultsAlone) {
  const std::string faulty =
      testing::ReadFile(GoldenRoot("faults") + "-input/b-29.zvk");
  const struct {
    std::string name;
    std::string index_source;     // empty: the example's own
    std::string bea02_line;       // appended to bea02.rx when not empty
    std::string expected;         // what the quiet run shows
  } cases[] = {
      {"clean", "", "", ""},
      {"order and page faults", faulty, "",
       "Fehler!\n"
       "--> 4DORNENWALL\n"
       "--> 4BLUTFLUCH\n"
       "     ?Seitenzahlfehler (Z.  270):  Astralfaden@150\n"
       "     ?Seitenzahlfehler (Z.  271):  Bl\xC3\xBChendes Feld@150\n"
       "Die Fehler in der Datei b-29.zvk sollten erst behoben werden!\n"
       "(folianto --check zeigt jeden Fehler mit seiner Zeile)\n"},
      // A fault of a later phase, with the index source clean.
      {"class definition fault", "", "call t!!\"*QQ \",\"Kurz\",1",
       "     ?Fehler in bea02.rx (Z.   34): weniger als sechs Kommas: call "
       "t!!\"*QQ \",\"Kurz\",1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const struct {
      std::vector<std::string> args;
      bool terminal;
    } runs[] = {{{"--color=never"}, false}, {{"-q"}, false}, {{"--quiet"}, true},
                {{"--color=always"}, false}, {{"-q", "--strict"}, false},
                {{"--strict"}, false}};
    std::vector<testing::RunResult> results;
    std::vector<Tree> outputs;
    for (const auto& run : runs) {
      testing::ScopedTempDir dir;
      const std::string root = dir / "compendium";
      testing::CopyTree(ExampleRoot(), root);
      if (!c.index_source.empty()) testing::WriteFile(root + "/input/b-29.zvk", c.index_source);
      if (!c.bea02_line.empty()) {
        testing::WriteFile(root + "/input/bea02.rx",
                           testing::ReadFile(root + "/input/bea02.rx") + c.bea02_line + "\r\n");
      }
      ProcessEnvironment env;
      env.source_date_epoch = testing::kTestEpoch;
      env.stdout_is_terminal = run.terminal;
      results.push_back(testing::RunFolianto(root, run.args, env));
      outputs.push_back(testing::ReadTree(root));
    }
    const bool faults = !c.expected.empty();
    EXPECT_EQ(results[0].status, 0);
    EXPECT_NE(results[0].out, "");
    for (size_t i = 1; i < results.size(); ++i) {
      SCOPED_TRACE(runs[i].args[0]);
      EXPECT_EQ(results[i].err, "");
      EXPECT_EQ(outputs[i], outputs[0]) << "the files differ";
    }
    EXPECT_EQ(results[1].status, 0);
    EXPECT_EQ(results[1].out, c.expected);
    EXPECT_EQ(results[2].out, c.expected) << "on a terminal";
    EXPECT_EQ(RedTextOf(results[3].out), c.expected) << "the red lines of a run";
    EXPECT_EQ(results[4].status, faults ? 3 : 0);
    EXPECT_EQ(results[4].status, results[5].status);
    EXPECT_EQ(results[4].out, c.expected);
  }
}

// A quiet --check is the check: the same report and status.
TEST(ExampleGoldenTest, QuietChangesNothingOfACheck) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  testing::CopyTree(ExampleRoot(), root);
  testing::WriteFile(root + "/input/b-29.zvk",
                     testing::ReadFile(GoldenRoot("faults") + "-input/b-29.zvk"));
  const testing::RunResult check = testing::RunFolianto(root, {"--check"});
  EXPECT_EQ(check.status, 3);
  EXPECT_NE(check.out, "");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "-q"}, {"--quiet", "--check"}}) {
    const testing::RunResult quiet = testing::RunFolianto(root, args);
    EXPECT_EQ(quiet.status, check.status);
    EXPECT_EQ(quiet.out, check.out);
    EXPECT_EQ(quiet.err, check.err);
  }
}

}  // namespace
}  // namespace folianto
