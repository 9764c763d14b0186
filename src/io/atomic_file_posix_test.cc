// What replacing an output meets on POSIX only: folders without write
// permission, symbolic links, permission bits, the umask, owner and group.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "io/atomic_file.h"
#include "io/file_fault.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

std::string FaultOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileFault& fault) {
    return fault.what();
  }
  return "no fault";
}

TEST(AtomicFilePosixTest, FolderThatCannotTakeTheFileIsAFileFault) {
  if (::geteuid() == 0) {
    // root writes into read-only folders; use a folder that does not exist.
    EXPECT_THROW(AtomicFile("/nonexistent/folianto/x", "x"), FileFault);
    return;
  }
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0555);
  EXPECT_THROW(AtomicFile(dir / "ro/x", "ro/x"), FileFault);
}

std::string LinkFault(const std::string& path) {
  return "Folianto: Datei " + path +
         " ist ein symbolischer Verweis; Folianto ersetzt keine Verweise (den "
         "Verweis entfernen oder umgekehrt auf diese Datei verweisen)";
}

// An output that is a symbolic link, found when the file is started or put
// in place while it is formed, under the target's spelling or another, is
// a file fault: the link and the file it points to stay as they are, and
// no temporary file is left, whatever the new bytes.
TEST(AtomicFilePosixTest, SymbolicLinkOutputIsAFileFault) {
  const struct {
    const char* name;
    const char* link;    // the link's name, beside "target"
    const char* points;  // what it points to
    bool before_start;   // else: put in place before the commit
    const char* bytes;   // written
  } cases[] = {
      {"to a file of the same bytes", "out.htm", "target", true, "old\r\n"},
      {"to a file of other bytes", "out.htm", "target", true, "new\r\n"},
      {"dangling", "out.htm", "missing", true, "new\r\n"},
      {"to a folder", "out.htm", ".", true, "new\r\n"},
      {"another spelling", "OUT.htm", "target", true, "new\r\n"},
      {"put in place meanwhile", "out.htm", "target", false, "new\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    testing::WriteFile(dir / "target", "old\r\n");
    const std::string link = dir / c.link;
    if (c.before_start) {
      ASSERT_EQ(::symlink(c.points, link.c_str()), 0);
    }
    const std::vector<std::string> stale = std::string(c.link) == "out.htm"
                                               ? std::vector<std::string>{}
                                               : std::vector<std::string>{link};
    EXPECT_EQ(FaultOf([&] {
                AtomicFile file(dir / "out.htm", "html/out.htm", stale);
                file.Write(c.bytes);
                if (!c.before_start) {
                  ASSERT_EQ(::symlink(c.points, link.c_str()), 0);
                }
                file.Commit();
              }),
              LinkFault(std::string("html/") + c.link));
    char points[64] = {};
    ASSERT_GT(::readlink(link.c_str(), points, sizeof points - 1), 0);
    EXPECT_STREQ(points, c.points);
    EXPECT_EQ(testing::ReadFile(dir / "target"), "old\r\n");
    EXPECT_EQ(testing::ReadTree(dir.path()),
              (std::map<std::string, std::string>{{"target", "old\r\n"}}))
        << "a file left over";
  }
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A replaced file's permission bits go to the new file, also from another
// spelling that the new file replaces; a new file gets 0666 less the umask.
TEST(AtomicFilePosixTest, ReplacedFileKeepsItsPermissionBits) {
  const struct {
    const char* name;
    mode_t old_mode;  // 0: no file in place
    const char* in_place;
    mode_t umask;
    mode_t new_mode;
  } cases[] = {
      {"private", 0600, "out.htm", 022, 0600},
      {"read-only", 0444, "out.htm", 022, 0444},
      {"group", 0640, "out.htm", 077, 0640},
      {"executable", 0755, "out.htm", 022, 0755},
      {"unreadable, not compared", 0200, "out.htm", 022, 0200},
      {"other spelling", 0600, "OUT.HTM", 022, 0600},
      {"new, umask 022", 0, "", 022, 0644},
      {"new, umask 077", 0, "", 077, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    std::vector<std::string> stale;
    if (c.old_mode != 0) {
      testing::WriteFile(dir / c.in_place, "old\r\n");
      ASSERT_EQ(::chmod((dir / c.in_place).c_str(), c.old_mode), 0);
      if (std::string(c.in_place) != "out.htm")
        stale.push_back(dir / c.in_place);
    }
    const mode_t umask_before = ::umask(c.umask);
    {
      AtomicFile file(dir / "out.htm", "out.htm", stale, 3);
      file.Write(
          "old\r\nand more\r\n");  // the bytes differ after the first piece
      file.Commit();
    }
    ::umask(umask_before);
    EXPECT_EQ(testing::ReadFile(dir / "out.htm"), "old\r\nand more\r\n");
    EXPECT_EQ(ModeOf(dir / "out.htm"), c.new_mode);
    EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u);
  }
}

// Where the process may set them (as root), the owner and group of a
// replaced file go to the new file as well.
TEST(AtomicFilePosixTest, ReplacedFileKeepsItsOwnerWhereItMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "out.htm", "old\r\n");
  ASSERT_EQ(::chown((dir / "out.htm").c_str(), 65534, 65533), 0);
  {
    AtomicFile file(dir / "out.htm", "out.htm");
    file.Write("new\r\n");
    file.Commit();
  }
  struct stat info {};
  ASSERT_EQ(::stat((dir / "out.htm").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65533u);
}

}  // namespace
}  // namespace folianto
