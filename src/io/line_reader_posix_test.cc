// Inputs that only POSIX gives: a FIFO, a device, symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "io/file_fault.h"
#include "io/line_reader.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// A FIFO and a link to a device are refused before they are read (either
// would wait or never end); a link to a regular file is read as the file.
TEST(LineReaderPosixTest, FifoAndDeviceAreNoRegularFilesALinkIsFollowed) {
  testing::ScopedTempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  testing::WriteFile(dir / "file", "a\n");
  ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
  for (const char* name : {"fifo", "zero"}) {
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
  LineReader reader(dir / "link", "link");
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(reader.ReadLine(line));
}

}  // namespace
}  // namespace folianto
