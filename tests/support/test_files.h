// Helpers for tests that touch the disk: a scoped temporary folder, whole
// file reads and writes, and whole-tree comparison with golden files.
#ifndef FOLIANTO_TESTS_SUPPORT_TEST_FILES_H_
#define FOLIANTO_TESTS_SUPPORT_TEST_FILES_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace folianto::testing {

// Paths in the tests are UTF-8 strings, as in the program; these turn them
// into std::filesystem's paths and back (generic form, "/" between names) on
// every system.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string Utf8String(const std::filesystem::path& path);

// A fresh folder below the system's temporary folder, removed with all its
// contents when the object goes.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating missing parent folders.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeDirs(const std::string& path);
// Copies a folder tree.
void CopyTree(const std::string& from, const std::string& to);
// Copies the compendium at `from` to `to` and adds the folders that a
// root needs and git does not keep: temp/ and html/.
void CopyCompendium(const std::string& from, const std::string& to);
// Every regular file below `root`, by its path relative to `root`, with its
// bytes. Files whose relative path is listed in `skip` are left out.
std::map<std::string, std::string> ReadTree(const std::string& root);

// The paths of the regular files below `root`, relative to it.
std::set<std::string> RelativeFiles(const std::string& root);

// The paths below `root` (relative, sorted) of every entry with a
// temporary file's name.
std::vector<std::string> TemporaryFilesBelow(const std::string& root);

// The bytes of the regular file at `path`, or nothing when there is none.
std::optional<std::string> ReadIfThere(const std::string& path);

// Joins lines with CR LF after each: the form of every file the program
// writes.
std::string CrLf(const std::vector<std::string>& lines);

// Compares two texts; on failure shows the first differing line of both.
::testing::AssertionResult SameText(std::string_view name,
                                    std::string_view expected,
                                    std::string_view actual);

// Compares two sets of files by name (as ReadTree gives them): the same
// names, each with the same bytes.
::testing::AssertionResult SameFiles(
    const std::map<std::string, std::string>& want,
    const std::map<std::string, std::string>& got);

// Compares the file trees byte for byte: the same set of files, each with
// the same bytes.
::testing::AssertionResult SameTree(const std::string& expected_root,
                                    const std::string& actual_root);

// The UTF-8 form of ISO-8859-1 text: bytes below 0x80 stay, every other
// byte becomes the two bytes of its code point.
std::string Latin1ToUtf8(std::string_view latin1);

// Converts every file below `folder` from ISO-8859-1 to UTF-8, in place,
// as `iconv -f ISO-8859-1 -t UTF-8` would.
void ConvertTreeToUtf8(const std::string& folder);

// Makes `link` a symbolic link to `points_to`; false where the system or
// its library makes none (MinGW's library has no symbolic links, and
// Wine's CreateSymbolicLinkW reports success without making one).
bool MakeSymbolicLink(const std::string& points_to, const std::string& link);

// Makes `path` a FIFO; false where the system has none (Windows).
bool MakeFifo(const std::string& path);

// The number of files the process holds open: its descriptors (Linux's
// /proc/self/fd), or its handles on Windows.
size_t OpenFiles();

// The identity of the file at `path` (device and inode, or volume and file
// index) and its modification time, as the file layer reads them: an equal
// stamp is the same file, not written since. All zero when there is none.
struct FileStamp {
  uint64_t device = 0;
  uint64_t file_id = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp FileStampOf(const std::string& path);

// Gives the file at `path` a modification time far in the past, so that a
// renewed file shows whatever the clock's resolution.
void MakeOld(const std::string& path);

// `path` as the program shows it: with the system's separator ("\" on
// Windows) between its names.
std::string Shown(std::string_view path);

// The repository's folder (for fixtures and the example compendium).
std::string SourceDir();

// When the environment variable FOLIANTO_UPDATE_GOLDEN is set, golden
// comparisons rewrite the expected files instead; the new files must then
// be reviewed before they are committed.
bool UpdateGolden();

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_SUPPORT_TEST_FILES_H_
