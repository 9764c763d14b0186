// The whole run of the bundled example compendium, compared byte for byte
// with reviewed expected files: every work file, the error log, both LaTeX
// indexes, every HTML page and the console text. A second case runs a copy
// of the example whose index source has one order fault and two page faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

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

// Expects `written` to hold exactly the files of `expected`, each with the
// same bytes.
void ExpectTree(const Tree& expected, const Tree& written) {
  for (const auto& [name, bytes] : expected) {
    auto found = written.find(name);
    if (found == written.end()) {
      ADD_FAILURE() << "not written: " << name;
    } else {
      EXPECT_TRUE(testing::SameText(name, bytes, found->second));
    }
  }
  for (const auto& [name, bytes] : written) {
    EXPECT_TRUE(expected.count(name)) << "written but not expected: " << name;
  }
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
  ExpectTree(expected, written);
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
  ExpectTree(expected, written);
}

}  // namespace
}  // namespace folianto
