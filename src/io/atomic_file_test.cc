#include "io/atomic_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_fault.h"
#include "io/platform.h"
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
  EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u)
      << "no temporary file left";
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
  { AtomicFile file(dir / "new.tex", "new.tex"); }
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
      EXPECT_STREQ(
          fault.what(),
          "Folianto: Datei B-60.tex kann nicht ersetzt werden: dort steht ein "
          "Verzeichnis, keine Datei");
    }
  }
  EXPECT_FALSE(testing::FileExists(dir / "B-60.tex"));
  EXPECT_TRUE(testing::ReadTree(dir.path()).empty())
      << "no temporary file left";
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
      testing::MakeOld(target);
      const testing::FileStamp before = testing::FileStampOf(target);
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
      EXPECT_EQ(testing::FileStampOf(target) == before,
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

// Writes "AAAA" over the first four bytes of the file at `path`, in place.
void RewriteStart(const std::string& path) {
  std::fstream file(testing::Utf8Path(path),
                    std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(0);
  file.write("AAAA", 4);
  ASSERT_TRUE(file.good()) << path;
}

// Moves the modification time of the file at `path` by `by`.
void SetModified(const std::string& path, std::chrono::hours by) {
  const std::filesystem::path host = testing::Utf8Path(path);
  std::filesystem::last_write_time(host,
                                   std::filesystem::last_write_time(host) + by);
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
         RewriteStart(path);
         SetModified(path, std::chrono::hours(1));
       },
       "AAAAbbbbcccc", false},
      {"appended to",
       [](const std::string& path) {
         std::ofstream(testing::Utf8Path(path),
                       std::ios::binary | std::ios::app)
             << "dd";
       },
       "aaaabbbbccccdd", false},
      {"replaced by a new file (Windows refuses a rename over a file "
       "held open)",
       [&](const std::string& path) {
         testing::WriteFile(path + ".new", old_bytes);
         std::filesystem::rename(testing::Utf8Path(path + ".new"),
                                 testing::Utf8Path(path));
       },
       "aaaabbbbcccc", false},
      {"rewritten, found at the commit",
       [](const std::string& path) {
         RewriteStart(path);
         SetModified(path, std::chrono::hours(1));
       },
       "AAAAbbbbcccc", true},
      {"unchanged", [](const std::string&) {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (kWindowsHost && std::string_view(c.name).starts_with("replaced")) {
      continue;
    }
    testing::ScopedTempDir dir;
    const std::string target = dir / "out.htm";
    testing::WriteFile(target, old_bytes);
    testing::MakeOld(target);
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
      EXPECT_EQ(fault,
                "Folianto: Datei html/out.htm wurde w\xC3\xA4hrend des "
                "Laufs ge\xC3\xA4ndert");
      EXPECT_EQ(testing::ReadFile(target), c.left);
    }
    EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u) << "a file left over";
  }
}

}  // namespace
}  // namespace folianto
