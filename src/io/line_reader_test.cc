#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_fault.h"
#include "io/platform.h"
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
      {"a\nb\n", {"a", "b"}},          // bare LF
      {"a\r\nb\nc", {"a", "b", "c"}},  // mixed, last line without end
      {"\r\n\r\n", {"", ""}},          // empty lines count
      {"a\rb\r\n", {"a\rb"}},          // a CR not before LF stays
      {"a\r", {"a\r"}},
      {"a\r\n\x1A", {"a"}},  // end-of-file mark
      {"a\x1A", {"a"}},
      {"\x1A", {}},
      {"a\r\n\x1A\x1A", {"a", "\x1A"}},  // only one mark is dropped
      {"a\x1A\r\n", {"a\x1A"}},          // not the last byte
      {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}},
  };
  testing::ScopedTempDir dir;
  for (const Case& c : cases) {
    testing::WriteFile(dir / "f", c.bytes);
    EXPECT_EQ(ReadLines(dir / "f"), c.lines)
        << testing::SameText("", c.bytes, "").message();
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

// The program's own work files keep every byte: a line that begins with
// EF BB BF (a name that begins so, first in its file) stays whole.
TEST(LineReaderTest, WorkFilesKeepAByteOrderMark) {
  testing::ScopedTempDir dir;
  const std::string line =
      "\xEF\xBB\xBF"
      "NAME@(M1) \xEF\xBB\xBF"
      "Name@12";
  testing::WriteFile(dir / "f", line + "\r\n");
  for (bool views : {false, true}) {
    LineReader reader(dir / "f", "temp/mage1.zvk", LineSource::kWorkFile);
    std::string read;
    std::string_view viewed;
    ASSERT_TRUE(views ? reader.ReadLine(viewed) : reader.ReadLine(read));
    EXPECT_EQ(views ? std::string(viewed) : read, line);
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
                 "Folianto: Datei input/x.zvk kann nicht ge\xC3\xB6"
                 "ffnet werden: "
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

// A work file line holds an input line with its key, so its limit lies
// beyond that of an input: a line one byte over the input limit is read
// from a work file and refused in an input.
TEST(LineReaderTest, WorkFileLinesGoBeyondTheInputLimit) {
  testing::ScopedTempDir dir;
  const std::string over(LineReader::kMaxLineLength + 1, 'x');
  testing::WriteFile(dir / "f", "a\r\n" + over + "\r\n");
  LineReader work(dir / "f", "temp/clerc_u.zvk", LineSource::kWorkFile);
  std::string line;
  ASSERT_TRUE(work.ReadLine(line));
  ASSERT_TRUE(work.ReadLine(line));
  EXPECT_EQ(line.size(), over.size());
  LineReader input(dir / "f", "input/b-29.zvk");
  ASSERT_TRUE(input.ReadLine(line));
  try {
    input.ReadLine(line);
    ADD_FAILURE() << "no fault";
  } catch (const FileFault& fault) {
    EXPECT_STREQ(fault.what(),
                 "Folianto: Datei input/b-29.zvk: Zeile 2 ist l\xC3\xA4nger "
                 "als 16 MiB");
  }
  static_assert(LineReader::kMaxWorkLineLength >=
                5 * LineReader::kMaxLineLength + 16);
}

TEST(LineReaderTest, AFolderIsNoRegularFile) {
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "folder");
  try {
    LineReader reader(dir / "folder", "folder");
    ADD_FAILURE() << "opened";
  } catch (const FileFault& fault) {
    EXPECT_STREQ(fault.what(),
                 "Folianto: Datei folder ist keine gew\xC3\xB6hnliche Datei");
  }
}

// Where each line lies, as its bytes with their line end: the bytes of the
// file between line_begin() and line_end(), read again by ReadAt; and the
// same after Rewind, through the descriptor opened first.
TEST(LineReaderTest, ExtentsOfLinesAndRewind) {
  struct Case {
    std::string bytes;
    std::vector<std::string> extents;  // each line with its line end
  };
  const std::string long_line(200000, 'x');
  const Case cases[] = {
      {"a\r\nb\nc", {"a\r\n", "b\n", "c"}},
      {"\xEF\xBB\xBF"
       "a\nb\r\n\x1A",
       {"a\n", "b\r\n"}},
      {"a\r\rb\n\x1A", {"a\r\rb\n"}},
      {"a\x1A", {"a"}},
      {long_line + "\r\n" + long_line, {long_line + "\r\n", long_line}},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir dir;
    testing::WriteFile(dir / "f", c.bytes);
    LineReader reader(dir / "f", "f");
    for (int round = 0; round < 2; ++round) {
      std::vector<std::string> extents;
      std::string_view line;
      std::string bytes;
      while (reader.ReadLine(line)) {
        reader.ReadAt(reader.line_begin(),
                      reader.line_end() - reader.line_begin(), bytes);
        EXPECT_TRUE(bytes.starts_with(line));
        extents.push_back(bytes);
      }
      EXPECT_EQ(extents, c.extents);
      EXPECT_EQ(reader.bytes_read(), c.bytes.size());
      // A file put in its place meanwhile is not what the reader reads
      // (Windows keeps the name of a removed file while it is open).
      if (!kWindowsHost) {
        std::filesystem::remove(dir / "f");
        testing::WriteFile(dir / "f", "other\n");
      }
      reader.Rewind();
    }
  }
}

}  // namespace
}  // namespace folianto
