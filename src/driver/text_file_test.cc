/*
 * Checks the line reader and the replaceable output file against real files in temporary folders.
 * ReadLines drains a reader into a list, which the tests compare with the expected lines for
 * different line ends and lengths. The output tests let an AtomicFile go out of scope, with or
 * without Commit, and then look at the whole folder, so a forgotten temporary file shows up as
 * well as a wrong target.
 */
#include "driver/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "driver/file_fault.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  // The second argument is only the name for fault messages.
  LineReader reader(path, "test");
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

TEST(LineReaderTest, LineEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // The mark 0x1A is dropped once and only as the last byte, so two of them leave a line that
  // holds the first. The entry with a zero byte gives its length explicitly, since a plain literal
  // would end at that byte.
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

TEST(LineReaderTest, LinesLongerThanTheBuffer) {
  testing::ScopedTempDir dir;
  // Longer than one buffer, so the line has to be put together from several reads. The "z" at the
  // end has no line end and must still be returned.
  std::string long_line(300000, 'x');
  long_line[65535] = '\r';  // a CR at a buffer edge, not before LF
  std::string bytes = long_line + "\r\n" + std::string(65535, 'y') + "\r\nz";
  testing::WriteFile(dir / "f", bytes);
  std::vector<std::string> lines = ReadLines(dir / "f");
  // Stops here on a wrong count, because the checks below index the list.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], long_line);
  EXPECT_EQ(lines[1], std::string(65535, 'y'));
  EXPECT_EQ(lines[2], "z");
}

TEST(LineReaderTest, MissingFileIsAFileFault) {
  try {
    LineReader reader("/nonexistent/folianto/x.zvk", "input/x.zvk");
    FAIL() << "no fault";
  } catch (const FileFault& fault) {
    // The message uses the display path, not the path that was opened.
    EXPECT_STREQ(fault.what(),
                 "Folianto: Datei input/x.zvk kann nicht ge\xC3\xB6" "ffnet werden: "
                 "No such file or directory");
  }
}

TEST(AtomicFileTest, TargetAppearsOnlyOnCommit) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "out.tex", "old\r\n");
  {
    AtomicFile file(dir / "out.tex", "out.tex");
    file.WriteLine("new");
    // The line has been written, yet readers of the target still see the old content until Commit.
    EXPECT_EQ(testing::ReadFile(dir / "out.tex"), "old\r\n");
    file.Commit();
  }
  EXPECT_EQ(testing::ReadFile(dir / "out.tex"), "new\r\n");
  // ReadTree would count a leftover temporary file too, so one entry means the target alone.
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
    // Nothing is written and no target exists, so the destructor must not leave an empty one
    // behind.
    AtomicFile file(dir / "new.tex", "new.tex");
  }
  EXPECT_FALSE(testing::FileExists(dir / "new.tex"));
}

TEST(AtomicFileTest, StaleSpellingIsRemovedOnCommit) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "b-60.TEX", "old\r\n");
  // The two names differ only in letter case and can exist side by side only where the file system
  // tells them apart.
  AtomicFile file(dir / "B-60.tex", "B-60.tex", {dir / "b-60.TEX"});
  file.WriteLine("new");
  file.Commit();
  // Compares names and contents together: the old spelling is gone and the new one holds the new
  // text.
  EXPECT_EQ(testing::ReadTree(dir.path()),
            (std::map<std::string, std::string>{{"B-60.tex", "new\r\n"}}));
}

TEST(AtomicFileTest, StaleSpellingThatIsAFolderIsAFileFault) {
  // The folder would stay beside the new file, and every later run would
  // find the name ambiguous.
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "b-60.TEX");
  {
    // The block ends the file's life before the folder is checked, so the removal by the
    // destructor is covered.
    AtomicFile file(dir / "B-60.tex", "B-60.tex", {dir / "b-60.TEX"});
    file.WriteLine("new");
    try {
      file.Commit();
      ADD_FAILURE() << "no fault";
    } catch (const FileFault& fault) {
      EXPECT_STREQ(fault.what(),
                   "Folianto: Datei B-60.tex kann nicht ersetzt werden: Is a "
                   "directory");
    }
  }
  // A failed Commit must leave no target, although the stale entry is removed only after the
  // rename when all goes well.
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
  // The constructor itself has to throw, before anything is written.
  EXPECT_THROW(AtomicFile(dir / "ro/x", "ro/x"), FileFault);
}

}  // namespace
}  // namespace folianto
