// What replacing an output meets on Windows only: the read-only
// attribute, a file that another program holds open, links and
// junctions, the attributes a user set.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/atomic_file.h"
#include "io/file_fault.h"
#include "io/wide_path.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

std::wstring Wide(const std::string& path) {
  const std::u16string wide = WithBackslashes(Utf8ToUtf16(path));
  return std::wstring(wide.begin(), wide.end());
}

// Replaces `path` (holding "old\r\n") with "new\r\n"; the message of the
// file fault it ends with, or empty.
std::string ReplaceWithNew(const std::string& path) {
  try {
    AtomicFile file(path, "out.htm");
    file.WriteLine("new");
    file.Commit();
  } catch (const FileFault& fault) {
    return fault.what();
  }
  return {};
}

TEST(AtomicFileWindowsTest, AReadOnlyOutputIsRefusedAndStaysAsItWas) {
  testing::ScopedTempDir dir;
  const std::string path = dir / "out.htm";
  testing::WriteFile(path, "old\r\n");
  ASSERT_TRUE(
      ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ReplaceWithNew(path),
            "Folianto: Datei out.htm ist schreibgesch\xC3\xBCtzt");
  EXPECT_EQ(testing::ReadFile(path), "old\r\n");
  EXPECT_TRUE(testing::TemporaryFilesBelow(dir.path()).empty());
  ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(AtomicFileWindowsTest, AFileHeldOpenIsTriedAgainThenRefused) {
  // Another program holds the output open without letting anyone remove
  // it: the move is tried again for two seconds. When the program lets go
  // in that time the file is replaced, else it is the file fault, the file
  // unchanged and no temporary left.
  struct Case {
    int held_milliseconds;
    std::string fault;
    std::string bytes_after;
  };
  const Case cases[] = {
      {300, "", "new\r\n"},
      {4000,
       "Folianto: Datei out.htm wird gerade von einem anderen Programm benutzt",
       "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held_milliseconds);
    testing::ScopedTempDir dir;
    const std::string path = dir / "out.htm";
    testing::WriteFile(path, "old\r\n");
    const HANDLE holder =
        ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::thread release([&] {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(c.held_milliseconds));
      ::CloseHandle(holder);
    });
    const std::string fault = ReplaceWithNew(path);
    release.join();
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(testing::ReadFile(path), c.bytes_after);
    EXPECT_TRUE(testing::TemporaryFilesBelow(dir.path()).empty());
  }
}

TEST(AtomicFileWindowsTest, ASymbolicLinkOutputIsRefused) {
  testing::ScopedTempDir dir;
  const std::string target = dir / "elsewhere.htm";
  const std::string link = dir / "out.htm";
  testing::WriteFile(target, "old\r\n");
  // Wine 8 reports success and makes nothing; Windows needs developer
  // mode or the privilege for it.
  const bool made =
      ::CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      (::GetFileAttributesW(Wide(link).c_str()) &
       FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      ::GetFileAttributesW(Wide(link).c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!made) GTEST_SKIP() << "no symbolic link can be made here";
  const std::string fault = ReplaceWithNew(link);
  EXPECT_NE(fault.find("ist ein symbolischer Verweis"), std::string::npos)
      << fault;
  EXPECT_EQ(testing::ReadFile(target), "old\r\n");
  EXPECT_TRUE(testing::TemporaryFilesBelow(dir.path()).empty());
}

TEST(AtomicFileWindowsTest, AReplacedFileKeepsTheAttributesTheUserSet) {
  testing::ScopedTempDir dir;
  const std::string path = dir / "out.htm";
  testing::WriteFile(path, "old\r\n");
  ASSERT_TRUE(::SetFileAttributesW(
      Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(ReplaceWithNew(path), "");
  EXPECT_EQ(testing::ReadFile(path), "new\r\n");
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(AtomicFileWindowsTest, PathsWithUmlautsAndBeyond260Characters) {
  // The file layer hands every path to the system in its long form, so a
  // deep folder with umlauts in its names works as any other.
  testing::ScopedTempDir dir;
  std::string folder = dir.path();
  for (int i = 0; i < 12; ++i) {
    folder += "/Verzeichnis-\xC3\xA4\xC3\xB6\xC3\xBC-" + std::to_string(i) +
              "-mit-einem-langen-Namen";
    ASSERT_TRUE(
        ::CreateDirectoryW((L"\\\\?\\" + Wide(folder)).c_str(), nullptr) ||
        ::GetLastError() == ERROR_ALREADY_EXISTS)
        << ::GetLastError();
  }
  const std::string path = folder + "/B-60.tex";
  ASSERT_GT(path.size(), 400u);
  {
    AtomicFile file(path, "B-60.tex");
    file.WriteLine("neu");
    file.Commit();
  }
  const std::optional<FileStatus> status = StatusOf(path);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->regular());
  EXPECT_EQ(status->size, 5u);
  std::vector<std::string> names;
  ASSERT_EQ(ReadFolder(folder, names), 0);
  EXPECT_NE(std::find(names.begin(), names.end(), "B-60.tex"), names.end());
  RegularFile opened = OpenRegularFile(path, /*follow_links=*/false);
  ASSERT_TRUE(opened.fd.valid()) << opened.error;
  char bytes[8];
  EXPECT_EQ(ReadSome(opened.fd, bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes, 5), "neu\r\n");
  opened.fd.Reset();
  EXPECT_EQ(RemoveEntry(path), 0);
}

}  // namespace
}  // namespace folianto
