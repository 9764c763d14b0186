// A rerun over the outputs of an earlier run renews exactly the files whose
// bytes change: every other output keeps its inode and its modification
// time, so that make, latexmk and rsync see only what changed. Whatever the
// run keeps or renews, the outputs are those of a run on a fresh root.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "io/platform.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// The identity and modification time of every regular file below `root`.
std::map<std::string, testing::FileStamp> Identities(const std::string& root) {
  std::map<std::string, testing::FileStamp> found;
  for (const std::string& name : testing::RelativeFiles(root)) {
    found[name] = testing::FileStampOf(root + "/" + name);
  }
  return found;
}

// Gives every file below `root` a modification time far in the past, so
// that a renewed file shows whatever the clock's resolution.
void MakeAllOld(const std::string& root) {
  for (const std::string& name : testing::RelativeFiles(root)) {
    testing::MakeOld(root + "/" + name);
  }
}

Tree Without(const Tree& tree, const Tree& inputs) {
  Tree rest;
  for (const auto& [name, bytes] : tree) {
    if (!inputs.count(name)) rest[name] = bytes;
  }
  return rest;
}

void Replace(const std::string& path, std::string_view from,
             std::string_view to) {
  std::string bytes = testing::ReadFile(path);
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  testing::WriteFile(path, bytes);
}

struct Case {
  std::string name;
  std::string compendium;  // below the source folder
  // Changes the root between the first run and the rerun.
  std::function<void(const std::string& root)> change;
  // The outputs the rerun must renew; when empty, every output is kept.
  std::set<std::string> renewed;
  // Instead: the outputs whose bytes differ from the first run's, which
  // must be some but not all.
  bool renews_what_differs = false;
};

const std::string kExample = "examples/compendium";
const std::string kSynthetic = "tests/fixtures/synthetic/root";

void CheckRerun(const Case& c) {
  SCOPED_TRACE(c.name);
  testing::ScopedTempDir dir;
  const std::string root = dir / "root";
  testing::CopyCompendium(testing::SourceDir() + "/" + c.compendium, root);
  const Tree inputs = testing::ReadTree(root);
  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  const Tree first = Without(testing::ReadTree(root), inputs);

  c.change(root);
  MakeAllOld(root);
  const Tree before = testing::ReadTree(root);
  const auto identities_before = Identities(root);

  // What a run on a fresh root with the same inputs writes.
  const std::string fresh = dir / "fresh";
  testing::CopyTree(root, fresh);
  for (const auto& [name, bytes] : before) {
    if (inputs.count(name) == 0) fs::remove(fs::path(fresh) / name);
  }
  ASSERT_EQ(testing::RunFolianto(fresh).status, 0);
  const Tree expected = Without(testing::ReadTree(fresh), inputs);

  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  const Tree after = testing::ReadTree(root);
  EXPECT_EQ(Without(after, inputs), expected)
      << "the rerun's outputs differ from a fresh run's";

  // The renewed files: those not in place before under their own spelling,
  // and those whose inode or modification time changed.
  const auto identities_after = Identities(root);
  std::set<std::string> renewed;
  for (const auto& [name, bytes] : expected) {
    auto was = identities_before.find(name);
    if (was == identities_before.end() ||
        !(was->second == identities_after.at(name))) {
      renewed.insert(name);
    }
  }
  if (c.renews_what_differs) {
    std::set<std::string> differing;
    for (const auto& [name, bytes] : expected) {
      if (first.at(name) != bytes) differing.insert(name);
    }
    EXPECT_FALSE(differing.empty());
    EXPECT_LT(differing.size(), expected.size());
    EXPECT_EQ(renewed, differing);
  } else {
    EXPECT_EQ(renewed, c.renewed);
  }
  // Inputs are never touched.
  for (const auto& [name, bytes] : inputs) {
    EXPECT_EQ(identities_after.at(name), identities_before.at(name)) << name;
  }
}

TEST(RerunTest, RenewsExactlyTheFilesThatChange) {
  const Case cases[] = {
      {"unchanged example", kExample, [](const std::string&) {}, {}},
      {"unchanged generated compendium",
       kSynthetic,
       [](const std::string&) {},
       {}},
      {"one page reference of the example",
       kExample,
       [](const std::string& root) {
         Replace(root + "/input/b-29.zvk", "Tiefenblick@79", "Tiefenblick@97");
       },
       {},
       /*renews_what_differs=*/true},
      {"one page reference of the generated compendium",
       kSynthetic,
       [](const std::string& root) {
         // The first page reference that is a plain page number.
         const std::string path = root + "/input/b-29.zvk";
         std::string bytes = testing::ReadFile(path);
         size_t at = bytes.find('@');
         while (at != std::string::npos &&
                !(bytes[at + 1] >= '2' && bytes[at + 1] <= '8')) {
           at = bytes.find('@', at + 1);
         }
         ASSERT_NE(at, std::string::npos);
         bytes[at + 1] = static_cast<char>(bytes[at + 1] + 1);
         testing::WriteFile(path, bytes);
       },
       {},
       /*renews_what_differs=*/true},
      {"a page changed by hand",
       kExample,
       [](const std::string& root) {
         Replace(root + "/html/MCLSBM.htm", "Grad 2", "Grad 7");
       },
       {"html/MCLSBM.htm"}},
      {"files under another letter case",
       kExample,
       [](const std::string& root) {
         fs::rename(root + "/B-60.tex", root + "/b-60.TEX");
         fs::rename(root + "/html/Mindex2.htm", root + "/html/MINDEX2.HTM");
         fs::rename(root + "/temp/mage3.zvk", root + "/temp/Mage3.ZVK");
       },
       {"B-60.tex", "html/Mindex2.htm", "temp/mage3.zvk"}},
      {"targets longer and shorter than the new content",
       kExample,
       [](const std::string& root) {
         const std::string longer = root + "/B-29.tex";
         testing::WriteFile(longer, testing::ReadFile(longer) + "%\r\n");
         const std::string shorter = root + "/temp/sorted.zvk";
         const std::string bytes = testing::ReadFile(shorter);
         testing::WriteFile(shorter, bytes.substr(0, bytes.size() - 1));
         testing::WriteFile(root + "/errorlog.zvk", "x");  // empty when new
       },
       {"B-29.tex", "temp/sorted.zvk", "errorlog.zvk"}},
  };
  for (const Case& c : cases) {
    // Under Wine a rename that changes the letter case alone keeps the old
    // spelling, so the case has nothing to show there.
    if (kWindowsHost && c.name == "files under another letter case") continue;
    CheckRerun(c);
  }
}

}  // namespace
}  // namespace folianto
