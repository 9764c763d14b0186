#include "io/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_fault.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

TEST(AtomicFileTest, TargetAppearsOnlyOnCommit) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "out.tex", "old\r\n");
  {
    AtomicFile file(dir / "out.tex", "out.tex");
    file.WriteLine("new");
    EXPECT_EQ(testing::ReadFile(dir / "out.tex"), "old\r\n");
    file.Commit();
  }
  EXPECT_EQ(testing::ReadFile(dir / "out.tex"), "new\r\n");
  EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u) << "no temporary file left";
}

TEST(AtomicFileTest, WithoutCommitTheTargetStaysAndNoTemporaryIsLeft) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "out.tex", "old\r\n");
  {
    AtomicFile file(dir / "out.tex", "out.tex");
    file.Write(std::string(200000, 'x'));  // more than one buffer
  }
  EXPECT_EQ(testing::ReadFile(dir / "out.tex"), "old\r\n");
  EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u);
  {
    AtomicFile file(dir / "new.tex", "new.tex");
  }
  EXPECT_FALSE(testing::FileExists(dir / "new.tex"));
}

// Whatever the buffer size, pieces smaller and larger than the buffer and
// pieces filled in place reach the file whole and in order.
TEST(AtomicFileTest, AnyBufferSizeKeepsTheBytesInOrder) {
  for (size_t buffer_size : {size_t{1}, size_t{3}, size_t{7}, size_t{64},
                             AtomicFile::kDefaultBufferSize}) {
    SCOPED_TRACE("buffer size " + std::to_string(buffer_size));
    testing::ScopedTempDir dir;
    std::string expected;
    {
      AtomicFile file(dir / "out.htm", "out.htm", {}, buffer_size);
      for (int i = 0; i < 200; ++i) {
        const std::string piece(static_cast<size_t>(i % 11),
                                static_cast<char>('a' + i % 26));
        file.Write(piece);
        file.WriteLine(std::to_string(i));
        const std::string filled =
            "<" + std::string(static_cast<size_t>(i % 13), '#') + ">";
        file.WriteFilled(filled.size(), [&](char* bytes) {
          std::memcpy(bytes, filled.data(), filled.size());
        });
        expected += piece;
        expected += std::to_string(i);
        expected += "\r\n";
        expected += filled;
      }
      file.Commit();
    }
    EXPECT_EQ(testing::ReadFile(dir / "out.htm"), expected);
  }
}

TEST(AtomicFileTest, StaleSpellingIsRemovedOnCommit) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "b-60.TEX", "old\r\n");
  AtomicFile file(dir / "B-60.tex", "B-60.tex", {dir / "b-60.TEX"});
  file.WriteLine("new");
  file.Commit();
  EXPECT_EQ(testing::ReadTree(dir.path()),
            (std::map<std::string, std::string>{{"B-60.tex", "new\r\n"}}));
}

TEST(AtomicFileTest, StaleSpellingThatIsAFolderIsAFileFault) {
  // The folder would stay beside the new file, and every later run would
  // find the name ambiguous.
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "b-60.TEX");
  {
    AtomicFile file(dir / "B-60.tex", "B-60.tex", {dir / "b-60.TEX"});
    file.WriteLine("new");
    try {
      file.Commit();
      ADD_FAILURE() << "no fault";
    } catch (const FileFault& fault) {
      EXPECT_STREQ(fault.what(),
                   "Folianto: Datei B-60.tex kann nicht ersetzt werden: dort steht ein "
                   "Verzeichnis, keine Datei");
    }
  }
  EXPECT_FALSE(testing::FileExists(dir / "B-60.tex"));
  EXPECT_TRUE(testing::ReadTree(dir.path()).empty()) << "no temporary file left";
}

TEST(AtomicFileTest, FolderThatCannotTakeTheFileIsAFileFault) {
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

struct FileIdentity {
  ino_t inode = 0;
  timespec mtime{};
};

FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_ino, info.st_mtim};
}

// Gives `path` a modification time far in the past, so that a renewed file
// shows whatever the clock's resolution.
void MakeOld(const std::string& path) {
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.inode == b.inode && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec;
}

// A target in place is compared with the new bytes as they come: equal
// bytes leave it untouched, any difference (in the first, a middle or the
// last byte, or in the length) replaces it, whatever the buffer size and
// however the bytes arrive.
TEST(AtomicFileTest, EqualContentLeavesTheTargetUntouched) {
  const std::string long_text = [] {
    std::string text;
    for (int i = 0; i < 8000; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }();
  auto with_byte = [&](size_t at, char byte) {
    std::string text = long_text;
    text[at] = byte;
    return text;
  };
  struct Case {
    std::string name;
    std::string old_bytes;
    std::string new_bytes;
  };
  const Case cases[] = {
      {"equal", long_text, long_text},
      {"both empty", "", ""},
      {"first byte", with_byte(0, 'L'), long_text},
      {"middle byte", with_byte(long_text.size() / 2, '#'), long_text},
      {"last byte", with_byte(long_text.size() - 1, '\r'), long_text},
      {"old longer", long_text + "x", long_text},
      {"old shorter", long_text.substr(0, long_text.size() - 1), long_text},
      {"old empty", "", long_text},
      {"new empty", long_text, ""},
  };
  for (size_t buffer_size :
       {size_t{3}, size_t{4096}, AtomicFile::kDefaultBufferSize}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + ", buffer size " + std::to_string(buffer_size));
      testing::ScopedTempDir dir;
      const std::string target = dir / "out.tex";
      testing::WriteFile(target, c.old_bytes);
      MakeOld(target);
      const FileIdentity before = IdentityOf(target);
      {
        AtomicFile file(target, "out.tex", {}, buffer_size);
        // Pieces of changing sizes, some of them filled in place.
        std::string_view rest = c.new_bytes;
        for (size_t piece = 1; !rest.empty(); piece = piece * 3 % 20011) {
          const std::string_view part = rest.substr(0, piece);
          if (piece % 2 == 0) {
            file.Write(part);
          } else {
            file.WriteFilled(part.size(), [&](char* bytes) {
              std::memcpy(bytes, part.data(), part.size());
            });
          }
          rest.remove_prefix(part.size());
        }
        file.Commit();
      }
      EXPECT_EQ(testing::ReadFile(target), c.new_bytes);
      EXPECT_EQ(SameIdentity(IdentityOf(target), before),
                c.old_bytes == c.new_bytes);
      EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u) << "a file left over";
    }
  }
}

// While the bytes agree there is no temporary file; from the first
// difference on there is one, and without Commit() the old file stays.
TEST(AtomicFileTest, TheTemporaryFileStartsAtTheFirstDifference) {
  testing::ScopedTempDir dir;
  const std::string target = dir / "out.tex";
  const std::string old_bytes(100000, 'a');
  testing::WriteFile(target, old_bytes);
  {
    AtomicFile file(target, "out.tex", {}, 1000);
    file.Write(std::string(50000, 'a'));
    EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u);
    file.Write("b");
    file.Write(std::string(2000, 'a'));  // the buffer holding "b" is drained
    EXPECT_EQ(testing::ReadTree(dir.path()).size(), 2u);
  }
  EXPECT_EQ(testing::ReadFile(target), old_bytes);
  EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u);
}

// Only a regular file under the target's own spelling is compared: equal
// bytes under another spelling are written anew as the target's own file.
TEST(AtomicFileTest, OnlyTheTargetsOwnRegularFileIsKept) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "b-60.TEX", "same\r\n");
  {
    AtomicFile file(dir / "B-60.tex", "B-60.tex", {dir / "b-60.TEX"});
    file.WriteLine("same");
    file.Commit();
  }
  EXPECT_EQ(testing::ReadTree(dir.path()),
            (std::map<std::string, std::string>{{"B-60.tex", "same\r\n"}}));
}

std::string FaultOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileFault& fault) {
    return fault.what();
  }
  return "no fault";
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
TEST(AtomicFileTest, SymbolicLinkOutputIsAFileFault) {
  const struct {
    const char* name;
    const char* link;     // the link's name, beside "target"
    const char* points;   // what it points to
    bool before_start;    // else: put in place before the commit
    const char* bytes;    // written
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
    const std::vector<std::string> stale =
        std::string(c.link) == "out.htm" ? std::vector<std::string>{}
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
TEST(AtomicFileTest, ReplacedFileKeepsItsPermissionBits) {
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
      if (std::string(c.in_place) != "out.htm") stale.push_back(dir / c.in_place);
    }
    const mode_t umask_before = ::umask(c.umask);
    {
      AtomicFile file(dir / "out.htm", "out.htm", stale, 3);
      file.Write("old\r\nand more\r\n");  // the bytes differ after the first piece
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
TEST(AtomicFileTest, ReplacedFileKeepsItsOwnerWhereItMay) {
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

// Another program that changes the file in place while the run compares
// with it (after the first piece agreed, before the second differs) never
// gets its bytes mixed into the new file: the file fault names the file,
// the other program's file stays, and no temporary file is left. Without a
// change the new bytes are committed.
TEST(AtomicFileTest, FileChangedWhileComparedIsAFileFault) {
  const std::string old_bytes = "aaaabbbbcccc";
  const struct {
    const char* name;
    // What the other program does to the file at `path`.
    std::function<void(const std::string& path)> change;
    std::string left;  // the file's bytes afterwards
    bool at_commit;    // the new bytes differ only at the commit
  } cases[] = {
      {"rewritten in place",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "AAAA", 4, 0), 4);
         ::close(fd);
         const timespec times[2] = {{1100000000, 0}, {1100000000, 0}};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       "AAAAbbbbcccc", false},
      {"appended to",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(::write(fd, "dd", 2), 2);
         ::close(fd);
       },
       "aaaabbbbccccdd", false},
      {"replaced by a new file",
       [&](const std::string& path) {
         testing::WriteFile(path + ".new", old_bytes);
         ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
       },
       "aaaabbbbcccc", false},
      {"rewritten, found at the commit",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "AAAA", 4, 0), 4);
         ::close(fd);
         const timespec times[2] = {{1100000000, 0}, {1100000000, 0}};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       "AAAAbbbbcccc", true},
      {"unchanged", [](const std::string&) {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    const std::string target = dir / "out.htm";
    testing::WriteFile(target, old_bytes);
    MakeOld(target);
    const std::string fault = FaultOf([&] {
      AtomicFile file(target, "html/out.htm", {}, 4);
      file.Write("aaaabbbb");  // "aaaa" compared, "bbbb" waits
      c.change(target);
      file.Write(c.at_commit ? "cc" : "xxxx");
      file.Commit();
    });
    if (c.left.empty()) {
      EXPECT_EQ(fault, "no fault");
      EXPECT_EQ(testing::ReadFile(target), "aaaabbbbxxxx");
    } else {
      EXPECT_EQ(fault, "Folianto: Datei html/out.htm wurde w\xC3\xA4hrend des "
                       "Laufs ge\xC3\xA4ndert");
      EXPECT_EQ(testing::ReadFile(target), c.left);
    }
    EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u) << "a file left over";
  }
}

}  // namespace
}  // namespace folianto
