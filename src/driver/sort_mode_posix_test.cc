// --sort over an index source whose mode, owner and group are POSIX's own:
// the sorted file keeps them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "driver/sort_mode.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

TEST(SortModePosixTest, KeepsTheModeAndWhereItMayTheOwner) {
  testing::ScopedTempDir root;
  testing::CopyCompendium(testing::SourceDir() + "/tests/fixtures/check/root",
                          root.path());
  ::remove((root / "input/b-29.zvk").c_str());
  const std::string path = root / "input/B-29.ZVK";
  const std::string unsorted = " 1 M.-. Beta@1\r\n 1 M.-. Alpha@2\r\n";
  testing::WriteFile(path, unsorted);
  // The usual mode of a newly created file is 0644, so 0640 shows afterwards whether the mode was
  // carried over to the replacement.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Giving a file to another user generally takes root's rights, so the owner is changed and
  // compared only then.
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(::chown(path.c_str(), 4711, 4712), 0);
  }

  const testing::RunResult result =
      testing::RunFolianto(root.path(), {"--sort"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The changed order proves that the file was replaced; without that, the mode and owner below
  // would be kept trivially.
  EXPECT_EQ(testing::ReadFile(path), " 1 M.-. Alpha@2\r\n 1 M.-. Beta@1\r\n");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (as_root) {
    EXPECT_EQ(info.st_uid, 4711u);
    EXPECT_EQ(info.st_gid, 4712u);
  }
}

}  // namespace
}  // namespace folianto
