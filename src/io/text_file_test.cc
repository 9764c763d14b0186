#include "io/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_fault.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// The lines of a file as ReadLine gives them into a string; the views of
// the other ReadLine must give the same lines.
std::vector<std::string> ReadLines(const std::string& path) {
  LineReader reader(path, "test");
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);

  LineReader view_reader(path, "test");
  std::vector<std::string> viewed;
  std::string_view view;
  while (view_reader.ReadLine(view)) viewed.emplace_back(view);
  EXPECT_EQ(viewed, lines) << "views of " << path;
  return lines;
}

TEST(LineReaderTest, LineEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},                 // bare LF
      {"a\r\nb\nc", {"a", "b", "c"}},         // mixed, last line without end
      {"\r\n\r\n", {"", ""}},                 // empty lines count
      {"a\rb\r\n", {"a\rb"}},                 // a CR not before LF stays
      {"a\r", {"a\r"}},
      {"a\r\n\x1A", {"a"}},                   // end-of-file mark
      {"a\x1A", {"a"}},
      {"\x1A", {}},
      {"a\r\n\x1A\x1A", {"a", "\x1A"}},       // only one mark is dropped
      {"a\x1A\r\n", {"a\x1A"}},               // not the last byte
      {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}},
  };
  testing::ScopedTempDir dir;
  for (const Case& c : cases) {
    testing::WriteFile(dir / "f", c.bytes);
    EXPECT_EQ(ReadLines(dir / "f"), c.lines) << testing::SameText("", c.bytes, "").message();
  }
}

// A UTF-8 byte order mark at the very start of a file belongs to no line;
// anywhere else, or only in part, it stays.
TEST(LineReaderTest, ByteOrderMarkAtTheStart) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF"
       "a\r\nb\r\n",
       {"a", "b"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\r\n", {""}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a",
       {"\xEF\xBB\xBF"
        "a"}},  // one mark
      {"a\r\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"\xEF\xBB"
       "a",
       {"\xEF\xBB"
        "a"}},
      {"\xEF\xBB\xBF\x1A", {}},
  };
  testing::ScopedTempDir dir;
  for (const Case& c : cases) {
    testing::WriteFile(dir / "f", c.bytes);
    EXPECT_EQ(ReadLines(dir / "f"), c.lines)
        << testing::SameText("", c.bytes, "").message();
  }
}

TEST(LineReaderTest, LinesLongerThanTheBuffer) {
  testing::ScopedTempDir dir;
  std::string long_line(300000, 'x');
  long_line[65535] = '\r';  // a CR at a buffer edge, not before LF
  std::string bytes = long_line + "\r\n" + std::string(65535, 'y') + "\r\nz";
  testing::WriteFile(dir / "f", bytes);
  std::vector<std::string> lines = ReadLines(dir / "f");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], long_line);
  EXPECT_EQ(lines[1], std::string(65535, 'y'));
  EXPECT_EQ(lines[2], "z");
}

// A view holds until the next read, also where lines run over the end of
// the buffer: each one is checked before the next is read.
TEST(LineReaderTest, ViewsOfLinesAcrossTheBuffer) {
  testing::ScopedTempDir dir;
  std::vector<std::string> lines;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    lines.push_back(std::to_string(i) + std::string(i % 97, 'v'));
    bytes += lines.back() + (i % 3 == 0 ? "\n" : "\r\n");
  }
  testing::WriteFile(dir / "f", bytes);
  LineReader reader(dir / "f", "f");
  std::string_view view;
  size_t count = 0;
  while (reader.ReadLine(view)) {
    ASSERT_LT(count, lines.size());
    EXPECT_EQ(view, lines[count]) << "line " << count;
    ++count;
  }
  EXPECT_EQ(count, lines.size());
}

TEST(LineReaderTest, MissingFileIsAFileFault) {
  try {
    LineReader reader("/nonexistent/folianto/x.zvk", "input/x.zvk");
    FAIL() << "no fault";
  } catch (const FileFault& fault) {
    EXPECT_STREQ(fault.what(),
                 "Folianto: Datei input/x.zvk kann nicht ge\xC3\xB6" "ffnet werden: "
                 "Datei oder Verzeichnis nicht vorhanden");
  }
}

TEST(LineReaderTest, LineLongerThan16MiBIsAFileFault) {
  constexpr size_t kLimit = size_t{16} << 20;
  const std::string at_limit(kLimit, 'x');
  const struct {
    const char* name;
    std::string bytes;
    int faulty_line;  // 0: every line is read
  } cases[] = {
      {"at the limit", "a\n" + at_limit + "\nb\n", 0},
      {"at the limit with CR LF", at_limit + "\r\n", 0},
      {"at the limit, last line with CR", at_limit + "\r", 1},
      {"at the limit and the end-of-file mark", at_limit + "\x1A", 0},
      {"one byte over", "a\r\nb\r\n" + at_limit + "y\r\n", 3},
      {"one byte over, last line", at_limit + "y", 1},
      {"far over, no line end", "a\n" + at_limit + at_limit, 2},
  };
  testing::ScopedTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(dir / "f", c.bytes);
    for (bool views : {false, true}) {
      LineReader reader(dir / "f", "input/b-29.zvk");
      std::string line;
      std::string_view view;
      try {
        while (views ? reader.ReadLine(view) : reader.ReadLine(line)) {
        }
        EXPECT_EQ(c.faulty_line, 0);
      } catch (const FileFault& fault) {
        EXPECT_EQ(std::string(fault.what()),
                  "Folianto: Datei input/b-29.zvk: Zeile " +
                      std::to_string(c.faulty_line) +
                      " ist l\xC3\xA4nger als 16 MiB");
      }
    }
  }
}

TEST(LineReaderTest, NoRegularFileIsAFileFault) {
  testing::ScopedTempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  testing::MakeDirs(dir / "folder");
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  testing::WriteFile(dir / "file", "a\n");
  ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
  for (const char* name : {"fifo", "folder", "zero"}) {
    SCOPED_TRACE(name);
    try {
      LineReader reader(dir / name, name);
      ADD_FAILURE() << "opened";
    } catch (const FileFault& fault) {
      EXPECT_EQ(std::string(fault.what()),
                std::string("Folianto: Datei ") + name +
                    " ist keine gew\xC3\xB6hnliche Datei");
    }
  }
  // A link to a regular file is read as the file.
  EXPECT_EQ(ReadLines(dir / "link"), std::vector<std::string>{"a"});
}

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
// bytes under another spelling, or behind a symbolic link, are written
// anew as the target's own file.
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

  testing::WriteFile(dir / "elsewhere", "same\r\n");
  ASSERT_EQ(::symlink("elsewhere", (dir / "link.tex").c_str()), 0);
  {
    AtomicFile file(dir / "link.tex", "link.tex");
    file.WriteLine("same");
    file.Commit();
  }
  struct stat info {};
  ASSERT_EQ(::lstat((dir / "link.tex").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(testing::ReadFile(dir / "link.tex"), "same\r\n");
}

size_t OpenDescriptors() {
  size_t count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Texts set aside side by side and copied out again come back whole and in
// order, whether they stayed in memory or went to the unnamed file, which
// all of them share: one descriptor however many texts spill, and the
// folder holds no file of the spill at any time.
TEST(SpillFileTest, TextsComeBackWholeFromOneSharedFile) {
  for (size_t limit : {size_t{1}, size_t{5}, size_t{100}, size_t{100000}}) {
    SCOPED_TRACE("memory limit " + std::to_string(limit));
    testing::ScopedTempDir dir;
    const size_t descriptors = OpenDescriptors();
    SpillFile spill(dir.path(), "B-29.tex");
    std::vector<SpilledText> texts;
    std::vector<std::string> expected(300);
    for (size_t t = 0; t < expected.size(); ++t)
      texts.emplace_back(spill, limit);
    for (int i = 0; i < 2000; ++i) {
      // Texts of very different lengths, written in turn.
      const size_t t = static_cast<size_t>(i) * static_cast<size_t>(i) % 299;
      const std::string line = "entry " + std::to_string(i) +
                               std::string(static_cast<size_t>(i % 37), '.');
      texts[t].WriteLine(line);
      texts[t + 1].WriteFilled(1, [](char* bytes) { *bytes = 's'; });
      expected[t] += line + "\r\n";
      expected[t + 1] += "s";
    }
    EXPECT_LE(OpenDescriptors(), descriptors + 1);
    EXPECT_TRUE(testing::ReadTree(dir.path()).empty());
    std::string all = "head\r\n";
    {
      AtomicFile out(dir / "B-29.tex", "B-29.tex");
      out.Write("head\r\n");
      // Copied in another order than written.
      for (size_t t = expected.size(); t-- > 0;) {
        texts[t].CopyTo(out);
        all += expected[t];
      }
      out.Commit();
    }
    EXPECT_EQ(testing::ReadFile(dir / "B-29.tex"), all);
    EXPECT_EQ(testing::ReadTree(dir.path()).size(), 1u);
  }
}

TEST(SpillFileTest, FolderThatCannotTakeTheSpillIsAFileFaultOfItsTarget) {
  SpillFile spill("/nonexistent/folianto", "B-29.tex");
  SpilledText text(spill, 4);
  text.Write("fits");  // still in memory
  try {
    text.Write("more than fits");
    FAIL() << "no fault";
  } catch (const FileFault& fault) {
    EXPECT_EQ(std::string(fault.what())
                  .rfind("Folianto: Datei B-29.tex kann nicht ", 0),
              0u)
        << fault.what();
  }
}

}  // namespace
}  // namespace folianto
