// The whole run of a generated compendium of 300 spells with twelve wizard
// schools, ten priest spheres and eight classes of each kind, compared byte
// for byte with reviewed expected files. Many schools that share spells,
// many pages per kind and sphere tables on every priest class page: the
// orders that the per-school index and the pages must keep however they are
// produced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

TEST(SyntheticGoldenTest, WholeRun) {
  const std::string fixture =
      testing::SourceDir() + "/tests/fixtures/synthetic";
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  testing::CopyCompendium(fixture + "/root", root);

  const testing::RunResult result = testing::RunFolianto(root);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");

  // What the run wrote, and its console text, without the inputs.
  std::filesystem::remove_all(root + "/input");
  testing::WriteFile(root + "/console.txt", result.out);
  const std::string expected = fixture + "/expected";
  if (testing::UpdateGolden()) {
    std::filesystem::remove_all(expected);
    testing::CopyTree(root, expected);
  }
  EXPECT_TRUE(testing::SameTree(expected, root));
}

}  // namespace
}  // namespace folianto
