// Compendia in UTF-8. What defines the UTF-8 mode: converting every input
// file of an ISO-8859-1 compendium to UTF-8 gives, in every output file,
// exactly the UTF-8 form of the original run's file, the same console text
// and the same exit status. The conversion happens here, in the test, for
// the example, every golden fixture and generated compendia with umlauts.
// Then the two reports of mixed character sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/file_set.h"
#include "latex/school_index.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

using Tree = std::map<std::string, std::string>;

std::string Source(const std::string& relative) {
  return testing::SourceDir() + "/" + relative;
}

// What a run wrote below `root`: every file that was not there before.
Tree Outputs(const std::string& root, const Tree& before) {
  Tree outputs;
  for (const auto& [name, bytes] : testing::ReadTree(root)) {
    if (!before.count(name)) outputs[name] = bytes;
  }
  return outputs;
}

struct Runs {
  testing::RunResult latin1;
  testing::RunResult utf8;
  Tree latin1_outputs;
  Tree utf8_outputs;
};

// Runs the compendium at `root` as it is, and a copy of it whose input
// files are converted to UTF-8; both runs must agree.
Runs RunBoth(const testing::ScopedTempDir& dir, const std::string& root,
             const std::vector<std::string>& args = {}) {
  const std::string converted = dir / "converted";
  testing::CopyTree(root, converted);
  testing::ConvertTreeToUtf8(converted + "/input");
  const Tree latin1_before = testing::ReadTree(root);
  const Tree utf8_before = testing::ReadTree(converted);
  Runs runs;
  runs.latin1 = testing::RunFolianto(root, args);
  runs.utf8 = testing::RunFolianto(converted, args);
  runs.latin1_outputs = Outputs(root, latin1_before);
  runs.utf8_outputs = Outputs(converted, utf8_before);
  EXPECT_EQ(runs.utf8.status, runs.latin1.status);
  EXPECT_TRUE(testing::SameText("console", runs.latin1.out, runs.utf8.out));
  EXPECT_EQ(runs.utf8.err, runs.latin1.err);
  for (const auto& [name, bytes] : runs.latin1_outputs) {
    auto found = runs.utf8_outputs.find(name);
    if (found == runs.utf8_outputs.end()) {
      ADD_FAILURE() << "not written in UTF-8: " << name;
    } else {
      EXPECT_TRUE(
          testing::SameText(name, testing::Latin1ToUtf8(bytes), found->second));
    }
  }
  for (const auto& [name, bytes] : runs.utf8_outputs) {
    EXPECT_TRUE(runs.latin1_outputs.count(name))
        << "written only in UTF-8: " << name;
  }
  return runs;
}

// A compendium copied from the repository, with its input replaced by the
// files of `overlay` (when given), and the folders git does not keep.
std::string MakeRoot(const testing::ScopedTempDir& dir, const std::string& from,
                     const std::string& overlay) {
  std::string root = dir / "latin1";
  testing::CopyCompendium(Source(from), root);
  if (!overlay.empty()) testing::CopyTree(Source(overlay), root + "/input");
  return root;
}

// Every golden fixture whose whole run is reviewed, with the folders that
// hold its reviewed files (later ones over earlier ones) and where in the
// root those files belong.
struct GoldenCase {
  std::string name;
  std::string root;     // copied from here
  std::string overlay;  // input files put over the copy's
  std::vector<std::string> golden;
  std::string golden_prefix;  // the reviewed files lie below this in the root
  bool console_prefix;        // the reviewed console text is its beginning
};

TEST(Utf8CompendiumTest, ConvertedGoldenCompendiaGiveTheConvertedOutputs) {
  const GoldenCase cases[] = {
      {"example",
       "examples/compendium",
       "",
       {"tests/example/clean"},
       "",
       false},
      {"example with faults",
       "examples/compendium",
       "tests/example/faults-input",
       {"tests/example/clean", "tests/example/faults"},
       "",
       false},
      {"check fixture",
       "tests/fixtures/check/root",
       "",
       {"tests/fixtures/check/expected"},
       "",
       true},
      {"synthetic fixture",
       "tests/fixtures/synthetic/root",
       "",
       {"tests/fixtures/synthetic/expected"},
       "",
       false},
      {"html fixture",
       "tests/fixtures/html/compendium",
       "",
       {"tests/fixtures/html/expected/html"},
       "html/",
       false},
      // Its outputs are pinned by the bad-input tests, not by golden files.
      {"faults fixture", "tests/fixtures/faults/base", "", {}, "", false},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    const std::string root = MakeRoot(dir, c.root, c.overlay);
    const Runs runs = RunBoth(dir, root);
    Tree golden;
    for (const std::string& folder : c.golden) {
      for (auto& [name, bytes] : testing::ReadTree(Source(folder))) {
        golden[name] = bytes;
      }
    }
    for (const auto& [name, bytes] : golden) {
      if (name == "console.txt") {
        const std::string& out = runs.utf8.out;
        EXPECT_TRUE(testing::SameText(
            "console", bytes,
            c.console_prefix ? out.substr(0, bytes.size()) : out));
        continue;
      }
      auto found = runs.utf8_outputs.find(c.golden_prefix + name);
      if (found == runs.utf8_outputs.end()) {
        ADD_FAILURE() << "not written: " << name;
      } else {
        EXPECT_TRUE(testing::SameText(name, testing::Latin1ToUtf8(bytes),
                                      found->second));
      }
    }
  }
}

// The label lines of the auxiliary file count their columns in characters:
// umlauts in a reference text in front of column 20 move that column by
// bytes, not by characters, and the UTF-8 run finds the page that the
// 8-bit run finds.
TEST(Utf8CompendiumTest, LabelColumnsAreCharacters) {
  testing::ScopedTempDir dir;
  const std::string root = MakeRoot(dir, "tests/fixtures/faults/base", "");
  testing::WriteFile(root + "/input/a-00.aux",
                     testing::CrLf({"\\relax", "\\newlabel{ZS5}{{\xE4\xE4{x}}{7}}"}));
  const Runs runs = RunBoth(dir, root);
  EXPECT_EQ(runs.latin1.status, 0) << runs.latin1.err;
  EXPECT_NE(runs.utf8_outputs.at("html/MCLSMA.htm").find("(Kelm5.7)</FONT> 7</TD>"),
            std::string::npos);
}

// The school index fixture holds only what the per-school index reads.
TEST(Utf8CompendiumTest, ConvertedSchoolIndexFixture) {
  const std::string fixture = Source("tests/fixtures/school_index");
  testing::ScopedTempDir root;
  testing::CopyTree(fixture + "/compendium", root.path());
  testing::ConvertTreeToUtf8(root / "input");
  const FileSet files(root.path());
  std::ostringstream console_text;
  Console console(console_text, ConsoleMode::kPlain);
  const CaseTable cases = LoadCaseTable(files, console);
  ASSERT_TRUE(cases.charset.utf8);
  console.SetDataCharacters(ConsoleCharacters(cases));
  MakeSchoolIndexFile(files, LoadDefinitions(files, cases.charset), cases,
                      console);
  EXPECT_TRUE(testing::SameText(
      "B-29.tex",
      testing::Latin1ToUtf8(testing::ReadFile(fixture + "/expected/B-29.tex")),
      testing::ReadFile(root / "B-29.tex")));
  EXPECT_TRUE(testing::SameText(
      "console", testing::ReadFile(fixture + "/expected/console.txt"),
      console_text.str()));
}

// Compendia of the benchmark generator with special characters in spell,
// school, sphere and class names (names beginning with "Ä" and "Ü", "ß"
// inside), in ISO-8859-1 and converted.
TEST(Utf8CompendiumTest, GeneratedCompendiaWithUmlauts) {
  struct Case {
    int spells, schools, spheres, classes;
    bool initial_u_umlaut;  // some names begin with "Ümb"
  };
  for (const Case& c : {Case{60, 3, 2, 2, false}, Case{300, 8, 6, 4, true},
                        Case{3000, 40, 40, 30, false}}) {
    SCOPED_TRACE(c.spells);
    testing::ScopedTempDir dir;
    const std::string root = dir / "latin1";
    const std::string command =
        std::string(FOLIANTO_GENERATOR) + " --umlauts " + root + " " +
        std::to_string(c.spells) + " " + std::to_string(c.schools) + " " +
        std::to_string(c.spheres) + " " + std::to_string(c.classes);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Runs runs = RunBoth(dir, root, {"--strict"});
    EXPECT_EQ(runs.latin1.status, 0) << runs.latin1.out;
    // The umlauts are there, and reach the outputs: "Ümb" sorts, and stands
    // under the heading of its key, "U".
    const std::string& alpha = runs.utf8_outputs.at("B-60.tex");
    if (c.initial_u_umlaut) {
      EXPECT_NE(alpha.find("\\subsection{U}\r\n\\noindent\r\n\xC3\x9Cmb"),
                std::string::npos);
    }
    EXPECT_NE(alpha.find("\r\nB\xC3\xA4l"), std::string::npos);
    const std::string& schools = runs.utf8_outputs.at("B-29.tex");
    EXPECT_NE(schools.find("\\subsection{\xC3\x9C"
                           "bungsschule 1}"),
              std::string::npos);
    EXPECT_NE(schools.find("\\subsection{\xC3\x84ther 2}"), std::string::npos);
  }
}

TEST(MixedCharacterSetTest, Utf8IndexSourceWithAn8BitCaseFile) {
  testing::ScopedTempDir dir;
  const std::string root = MakeRoot(dir, "examples/compendium", "");
  const std::string source = root + "/input/b-29.zvk";
  testing::WriteFile(source, testing::Latin1ToUtf8(testing::ReadFile(source)));
  // Every line with a special character offends; the first is reported,
  // shown as the 8-bit console shows its bytes.
  const std::vector<std::string> expected = {
      "     ?Zeichensatzfehler in b-29.zvk (Z.    1): UTF-8-Zeichen, aber "
      "germcase.zvk ist nicht in UTF-8: ; Index der Zauber und "
      "Priesterkr\xC3\x83\xC2\xA4"
      "fte des Beispiel-Kompendiums"};
  const testing::RunResult result = testing::RunFolianto(root);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(testing::CharacterSetReports(result.out), expected);
  // It stands right after the title, before the first check line.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n', 14) + 1),
            "Folianto V3.1\n" + expected[0] + "\n");
  EXPECT_EQ(testing::RunFolianto(root, {"--strict"}).status, 3);
}

TEST(MixedCharacterSetTest, Utf8CompendiumWithOneLatin1ByteInTheClassList) {
  testing::ScopedTempDir dir;
  const std::string root = MakeRoot(dir, "examples/compendium", "");
  testing::ConvertTreeToUtf8(root + "/input");
  const testing::RunResult clean = testing::RunFolianto(root, {"--strict"});
  ASSERT_EQ(clean.status, 0) << clean.out;

  // Line 3 "BSW Beschwörer" with its "ö" in ISO-8859-1; a later line too.
  const std::string classes = root + "/input/classnam.zvk";
  std::string text = testing::ReadFile(classes);
  const size_t first = text.find("Beschw\xC3\xB6rer");
  ASSERT_NE(first, std::string::npos);
  text.replace(first, 8, "Beschw\xF6");
  text += "XX  Zauberk\xFCnstler\r\n";
  testing::WriteFile(classes, text);

  const std::string report =
      "     ?Zeichensatzfehler in classnam.zvk (Z.    3): kein g\xC3\xBCltiges "
      "UTF-8: BSW Beschw<F6>rer";
  const testing::RunResult result = testing::RunFolianto(root);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(testing::CharacterSetReports(result.out), std::vector<std::string>{report});
  // Nothing else of the run changes: the console is the clean run's with
  // the report behind the title.
  const size_t title_end = clean.out.find('\n') + 1;
  EXPECT_TRUE(testing::SameText("console",
                                clean.out.substr(0, title_end) + report + "\n" +
                                    clean.out.substr(title_end),
                                result.out));
  EXPECT_EQ(testing::RunFolianto(root, {"--strict"}).status, 3);
}

}  // namespace
}  // namespace folianto
