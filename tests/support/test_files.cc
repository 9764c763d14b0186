/*
 * Builds, reads and compares files and folders for the tests. Paths come and go as UTF-8 strings
 * and are converted at the border to std::filesystem, so that names outside ASCII do not depend on
 * the system's code page. A folder is compared by loading it into a map from relative name to
 * bytes, then matching names, then texts line by line. Some failures are reported to the running
 * test and the helper returns normally, while std::filesystem calls without an error code throw.
 */
#include "tests/support/test_files.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "io/fd.h"
#include "io/platform.h"

namespace folianto::testing {

namespace fs = std::filesystem;

fs::path Utf8Path(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8String(const fs::path& path) {
  // The generic form has "/" between folders on Windows too, so relative names compare equal
  // across systems.
  const std::u8string utf8 = path.generic_u8string();
  return std::string(utf8.begin(), utf8.end());
}

ScopedTempDir::ScopedTempDir() {
  // A name no other folder has: the process, a count and a random part, and
  // create_directory says whether the folder is new.
  static std::mt19937_64 random{std::random_device{}()};
  static int count = 0;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        base /
        ("folianto-test-" + std::to_string(CurrentProcessId()) + "-" +
         std::to_string(count++) + "-" + std::to_string(random() % 1000000));
    std::error_code error;
    // create_directory returns false both for a folder that exists and for an error, and either
    // way the next name is tried. The count goes up with each try, so a name is not repeated
    // within the process.
    if (fs::create_directory(candidate, error)) {
      path_ = Utf8String(candidate);
      return;
    }
  }
  ADD_FAILURE() << "no fresh folder below " << base;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  // Folders made read-only by a test would stop the removal.
  for (auto it = fs::recursive_directory_iterator(Utf8Path(path_), error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // The rights are added while the iterator stands on the folder, before increment() goes into
    // it; a folder that cannot be read would end the walk.
    if (it->is_directory()) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      error);
    }
  }
  fs::remove_all(Utf8Path(path_), error);
}

std::string ScopedTempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

// Missing parent folders are made and an existing file is replaced. Binary mode keeps CR LF and LF
// as given on Windows.
void WriteFile(const std::string& path, std::string_view bytes) {
  const fs::path target = Utf8Path(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return std::string();
  }
  std::ostringstream bytes;
  // An empty file inserts nothing, which sets the failbit of `bytes`; str() still returns the
  // empty text, so this is no error.
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) { return fs::exists(Utf8Path(path)); }

void MakeDirs(const std::string& path) {
  fs::create_directories(Utf8Path(path));
}

void CopyTree(const std::string& from, const std::string& to) {
  // Entry by entry: std::filesystem::copy of a folder into one that exists
  // fails on some systems' libraries (MinGW's).
  const fs::path source = Utf8Path(from);
  const fs::path target = Utf8Path(to);
  fs::create_directories(target);
  // A folder is visited before its contents, so the target folder exists by the time a file is
  // copied. `to` should lie outside `from`, or the walk could meet its own copies.
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    const fs::path copy = target / fs::relative(entry.path(), source);
    if (entry.is_directory()) {
      fs::create_directories(copy);
    } else {
      fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
    }
  }
}

void CopyCompendium(const std::string& from, const std::string& to) {
  CopyTree(from, to);
  MakeDirs(to + "/temp");
  MakeDirs(to + "/html");
}

// The whole tree is held in memory, with "/" in the keys. Folders have no entry, so a comparison
// through this map does not notice an empty folder that is missing or extra.
std::map<std::string, std::string> ReadTree(const std::string& root) {
  std::map<std::string, std::string> files;
  const fs::path top = Utf8Path(root);
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_regular_file()) continue;
    files[Utf8String(fs::relative(entry.path(), top))] =
        ReadFile(Utf8String(entry.path()));
  }
  return files;
}

std::set<std::string> RelativeFiles(const std::string& root) {
  std::set<std::string> files;
  const fs::path top = Utf8Path(root);
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (entry.is_regular_file()) {
      files.insert(Utf8String(fs::relative(entry.path(), top)));
    }
  }
  return files;
}

std::vector<std::string> TemporaryFilesBelow(const std::string& root) {
  std::vector<std::string> found;
  const fs::path top = Utf8Path(root);
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    const std::string name = Utf8String(entry.path().filename());
    // The length test asks for something between the dot and the ending: ".a.tmp" counts, ".tmp"
    // does not. Folders with such a name are listed too.
    if (name.size() > 4 && name.front() == '.' && name.ends_with(".tmp")) {
      found.push_back(Utf8String(fs::relative(entry.path(), top)));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A missing path or a folder gives nullopt without failing the test, unlike ReadFile().
std::optional<std::string> ReadIfThere(const std::string& path) {
  if (!fs::is_regular_file(Utf8Path(path))) return std::nullopt;
  return ReadFile(path);
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

namespace {

// Each line keeps its LF, so a missing line end at the end of a file shows as a difference: "a\nb"
// gives "a\n" and "b". The views point into `text`, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t lf = text.find('\n');
    lines.push_back(
        text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// Shows a line with its control bytes visible.
std::string Visible(std::string_view line) {
  // Bytes from 0x7F up are shown in hex as well, which makes a difference in encoding visible: ä
  // appears as \xE4 in ISO-8859-1 and as \xC3\xA4 in UTF-8.
  std::string out;
  for (char c : line) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

::testing::AssertionResult SameText(std::string_view name,
                                    std::string_view expected,
                                    std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::vector<std::string_view> want = SplitLines(expected);
  std::vector<std::string_view> got = SplitLines(actual);
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  auto failure = ::testing::AssertionFailure();
  failure << name << ": first difference in line " << (i + 1)
          << "\n  expected: "
          << (i < want.size() ? Visible(want[i]) : std::string("<end of file>"))
          << "\n  actual:   "
          << (i < got.size() ? Visible(got[i]) : std::string("<end of file>"))
          << "\n  (" << want.size() << " lines expected, " << got.size()
          << " lines actual)";
  return failure;
}

::testing::AssertionResult SameFiles(
    const std::map<std::string, std::string>& want,
    const std::map<std::string, std::string>& got) {
  // Problems are collected over both maps before failing, so one run names each missing, differing
  // and unexpected file.
  std::string problems;
  for (const auto& [name, bytes] : want) {
    auto found = got.find(name);
    if (found == got.end()) {
      problems += "missing file: " + name + "\n";
    } else if (auto same = SameText(name, bytes, found->second); !same) {
      problems += std::string(same.message()) + "\n";
    }
  }
  for (const auto& [name, bytes] : got) {
    if (want.find(name) == want.end())
      problems += "unexpected file: " + name + "\n";
  }
  if (problems.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problems;
}

::testing::AssertionResult SameTree(const std::string& expected_root,
                                    const std::string& actual_root) {
  return SameFiles(ReadTree(expected_root), ReadTree(actual_root));
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size() + latin1.size() / 8);
  for (char c : latin1) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // An ISO-8859-1 byte is its own code point and needs two bytes from 0x80 up. For 0xE4 the
      // top two bits give 0xC3 and the low six give 0xA4.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

void ConvertTreeToUtf8(const std::string& folder) {
  // ReadTree() has finished before the first file is written, so the walk does not meet changed
  // files. A second call would encode twice: 0xC3 0xA4 would become 0xC3 0x83 0xC2 0xA4.
  for (const auto& [name, bytes] : ReadTree(folder)) {
    std::string path = folder;
    path.append("/").append(name);
    WriteFile(path, Latin1ToUtf8(bytes));
  }
}

bool MakeSymbolicLink(const std::string& points_to, const std::string& link) {
  std::error_code error;
  fs::create_symlink(Utf8Path(points_to), Utf8Path(link), error);
  // symlink_status looks at the link itself, so a link to a missing target still counts as made.
  // False means that the link could not be created, for instance because the name is taken.
  return !error && fs::is_symlink(fs::symlink_status(Utf8Path(link), error));
}

FileStamp FileStampOf(const std::string& path) {
  const std::optional<FileStatus> status = StatusOf(path);
  if (!status.has_value()) return FileStamp{};
  // Seconds and nanoseconds become one number: 1709985600 s and 5 ns give 1709985600000000005.
  return FileStamp{status->device, status->file_id,
                   status->modified_seconds * 1000000000 + status->modified_nanoseconds};
}

void MakeOld(const std::string& path) {
  std::error_code error;
  // Some 25 years back, in the file clock's own terms.
  fs::last_write_time(Utf8Path(path),
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 25),
                      error);
  if (error) ADD_FAILURE() << "cannot age " << path << ": " << error.message();
}

std::string Shown(std::string_view path) {
  std::string shown(path);
  std::replace(shown.begin(), shown.end(), '/', kShownSeparator);
  return shown;
}

std::string SourceDir() { return FOLIANTO_SOURCE_DIR; }

// Being set is enough; the value is not read, so "0" turns it on too.
bool UpdateGolden() { return std::getenv("FOLIANTO_UPDATE_GOLDEN") != nullptr; }

}  // namespace folianto::testing
