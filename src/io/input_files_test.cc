#include "io/input_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "io/file_fault.h"
#include "io/line_reader.h"
#include "io/platform.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// Every line of `reader`, each ended by "|".
std::string LinesOf(LineReader& reader) {
  std::string lines;
  std::string line;
  while (reader.ReadLine(line)) lines += line + "|";
  return lines;
}

LineReader ReaderOf(const InputFiles& inputs, const char* location) {
  std::optional<InputFiles::Reading> reading = inputs.Read(location);
  EXPECT_TRUE(reading.has_value()) << location;
  return LineReader(std::move(reading->fd), reading->host_path,
                    reading->display_path);
}

// What another program does to an input while a run reads it, and whether
// the run must take it for a change in place: a save by rename is not one
// (the run reads the file it opened, whole), nor is a change of the
// permission bits; new bytes, a change of the size or of the modification
// time alone are. (Windows keeps the time in steps of 100 ns and refuses a
// rename over a file held open, which an editor's save then waits for.)
TEST(InputFilesTest, ChangesInPlaceAreFoundASaveByRenameIsNot) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool changed;
    bool posix_only;
  } cases[] = {
      {"nothing", [](const std::string&) {}, false, false},
      {"a new file renamed over the name",
       [](const std::string& path) {
         testing::WriteFile(path + ".new", "neu 1\r\nneu 2\r\nneu 3\r\n");
         fs::rename(testing::Utf8Path(path + ".new"), testing::Utf8Path(path));
       },
       false, true},
      {"the permission bits (only the change time moves)",
       [](const std::string& path) {
         fs::permissions(testing::Utf8Path(path),
                         fs::perms::owner_read | fs::perms::owner_write);
       },
       false, false},
      {"rewritten in place with other bytes of another size",
       [](const std::string& path) { testing::WriteFile(path, "neu\r\n"); },
       true, false},
      {"a line appended",
       [](const std::string& path) {
         testing::WriteFile(path, "alt 1\r\nalt 2\r\nalt 3\r\n");
       },
       true, false},
      {"the modification time alone, by the system's smallest step",
       [](const std::string& path) {
         const fs::path file = testing::Utf8Path(path);
         fs::last_write_time(
             file, fs::last_write_time(file) +
                       std::chrono::nanoseconds(kWindowsHost ? 100 : 1));
       },
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (kWindowsHost && c.posix_only) continue;
    testing::ScopedTempDir dir;
    testing::WriteFile(dir / "b-29.zvk", "alt 1\r\nalt 2\r\n");
    testing::WriteFile(dir / "germcase.zvk", "\xE4\r\nA\r\n");
    InputFiles inputs;
    inputs.Open("input/germcase.zvk", dir / "germcase.zvk", "in/germcase.zvk");
    inputs.Open("input/b-29.zvk", dir / "b-29.zvk", "in/b-29.zvk");
    LineReader first = ReaderOf(inputs, "input/b-29.zvk");
    std::string line;
    ASSERT_TRUE(first.ReadLine(line));

    c.change(dir / "b-29.zvk");

    if (!c.changed) {
      EXPECT_EQ(inputs.FirstChanged(), std::nullopt);
      EXPECT_NO_THROW(inputs.CheckUnchanged());
      // Both a reader begun before and one begun after read the file as it
      // was opened.
      EXPECT_EQ(LinesOf(first), "alt 2|");
      LineReader second = ReaderOf(inputs, "input/b-29.zvk");
      EXPECT_EQ(LinesOf(second), "alt 1|alt 2|");
      continue;
    }
    EXPECT_EQ(inputs.FirstChanged(), "input/b-29.zvk");
    try {
      inputs.CheckUnchanged();
      ADD_FAILURE() << "no fault";
    } catch (const FileFault& fault) {
      EXPECT_STREQ(fault.what(),
                   "Folianto: Datei in/b-29.zvk wurde w\xC3\xA4hrend des "
                   "Laufs ge\xC3\xA4ndert");
    }
  }
}

// The readers of one input share its open file, but not a position in it:
// passes that read it at once, or one after the other, each read it whole
// from its start.
TEST(InputFilesTest, ReadersOfOneInputReadItEachFromItsStart) {
  testing::ScopedTempDir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  testing::WriteFile(dir / "b-29.zvk", text);
  InputFiles inputs;
  inputs.Open("input/b-29.zvk", dir / "b-29.zvk", "b-29.zvk");

  LineReader one = ReaderOf(inputs, "input/b-29.zvk");
  LineReader two = ReaderOf(inputs, "input/b-29.zvk");
  std::string line_one;
  std::string line_two;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(one.ReadLine(line_one));
    if (i % 2 == 0) {
      ASSERT_TRUE(two.ReadLine(line_two));
      ASSERT_EQ(line_two, "Zeile " + std::to_string(i / 2));
    }
    ASSERT_EQ(line_one, "Zeile " + std::to_string(i));
  }
  EXPECT_FALSE(one.ReadLine(line_one));
  ASSERT_TRUE(two.ReadLine(line_two));
  EXPECT_EQ(line_two, "Zeile 10000");
  one.Rewind();
  ASSERT_TRUE(one.ReadLine(line_one));
  EXPECT_EQ(line_one, "Zeile 0");
}

}  // namespace
}  // namespace folianto
