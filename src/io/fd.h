// The ground of the file layer, every call of io/ into the system on files
// and folders: Fd, the owning handle of an open file; FileStatus, what the
// program needs to know of an entry, and the content stamp of an open file;
// reading and writing a piece whole or at an offset; opening a file that
// must be a regular one, and a second handle of an open file; the entries
// of a folder; creating, removing and renaming. A failure is given back as an
// errno value (the system's own errors turned into those), for callers that go
// on, or, where the call names its file, thrown as a FileFault made by
// io/file_fault.h. One implementation per system (fd_posix.cc,
// fd_windows.cc); paths are UTF-8 on every system.
#ifndef FOLIANTO_IO_FD_H_
#define FOLIANTO_IO_FD_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folianto {

// An open file (a descriptor on POSIX, a handle on Windows), closed when
// the object goes; moves, never copies. Only io/'s files for one system
// look into it.
class Fd {
 public:
  Fd() = default;
  explicit Fd(intptr_t native) noexcept : native_(native) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : native_(other.native_) { other.native_ = kNone; }
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  bool valid() const { return native_ != kNone; }
  // The system's descriptor or handle, for io/'s files of one system.
  intptr_t native() const { return native_; }

  // Closes the file; 0, or the errno of a close that failed (a write that
  // the file system had put off). The file is closed either way, so a
  // close is never retried.
  int Close() noexcept;
  // Closes the file, if there is one, whatever the outcome; errno stays as
  // it was.
  void Reset() noexcept;

 private:
  // -1 is no descriptor on POSIX and INVALID_HANDLE_VALUE on Windows.
  static constexpr intptr_t kNone = -1;
  intptr_t native_ = kNone;
};

// What an entry is.
enum class EntryKind { kRegular, kFolder, kLink, kOther };

// The status of an entry or an open file, as far as the program looks at
// it.
struct FileStatus {
  EntryKind kind = EntryKind::kOther;
  // Together, the file: device and inode on POSIX, volume serial number
  // and file index on Windows.
  uint64_t device = 0;
  uint64_t file_id = 0;
  uint64_t size = 0;
  // The modification time, in seconds and nanoseconds.
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
  // Whether the owner may not write it (POSIX: no owner write bit;
  // Windows: the read-only attribute).
  bool read_only = false;
  // What a replacement takes over, in the system's own terms: the
  // permission bits, owner and group on POSIX, the attributes on Windows.
  uint32_t permissions = 0;
  uint32_t owner = 0;
  uint32_t group = 0;

  bool regular() const { return kind == EntryKind::kRegular; }
  bool folder() const { return kind == EntryKind::kFolder; }
  bool link() const { return kind == EntryKind::kLink; }
};

// A file opened as a regular one, with its status as the open file has it.
struct RegularFile {
  Fd fd;
  // The status of the file opened, or of the entry in place that is no
  // regular file.
  FileStatus status;
  // Without a file: the errno of the open that failed, or 0 when an entry
  // is in place that is no regular file.
  int error = 0;
};

// Opens `path` for reading when it is a regular file; with `follow_links`
// a symbolic link to one counts, without it a link is refused. A folder, a
// FIFO or a device is refused before it is opened (opening a FIFO would
// wait for a writer, and reading a device may never end), and the open
// itself waits for nothing either; what it opened is checked again. Other
// programs may read, write, rename and remove the file while it is open.
RegularFile OpenRegularFile(const std::string& path, bool follow_links);

// The same, for an input that must be there: throws FileFault, naming
// `display_path`, when it cannot be opened or is no regular file.
Fd OpenInputFile(const std::string& path, std::string_view display_path);

// Opens the regular file at `path` (no link) to be held while it is
// replaced, so that its last close comes later; no file where the system
// could not replace a file held open, or it cannot be opened.
Fd OpenHeldFile(const std::string& path);

// Creates the new file `path`, which must not exist, for writing
// (`read_too`: for reading as well, and private to the user); no file, with
// errno set (EEXIST when the name is taken), when it cannot.
Fd CreateNewFile(const std::string& path, bool read_too);

// Opens an unnamed file for reading and writing in `folder` that vanishes
// when it is closed; no file where the system or the file system has no
// such files, or it cannot be created.
Fd OpenUnnamedFile(const std::string& folder);

// Reads up to `size` bytes: the count, 0 at the end of the file, or -1
// with errno set.
int64_t ReadSome(const Fd& fd, void* bytes, size_t size) noexcept;

// Reads up to `size` bytes at `offset`, leaving the descriptor's own offset
// as it is: the count, 0 at the end of the file, or -1 with errno set.
int64_t ReadSomeAt(const Fd& fd, void* bytes, size_t size,
                   uint64_t offset) noexcept;

// Reads exactly `size` bytes at `offset`; 0, or the errno of the read that
// failed (EIO when the file ends before).
int ReadAllAt(const Fd& fd, void* bytes, size_t size, uint64_t offset) noexcept;

// Writes all of `bytes` to the open file whose native() is `native`; 0, or
// the errno of the write that failed (EIO for a write that wrote nothing).
// For a thread that writes for the owner of the Fd, which may move it
// meanwhile but keeps the file open.
int WriteAllToNative(intptr_t native, std::string_view bytes) noexcept;

// Writes all of `bytes`, as WriteAllToNative.
inline int WriteAll(const Fd& fd, std::string_view bytes) noexcept {
  return WriteAllToNative(fd.native(), bytes);
}

// Writes all of `bytes` at `offset`; 0, or the errno of the write that
// failed.
int WriteAllAt(const Fd& fd, std::string_view bytes, uint64_t offset) noexcept;

// Copies up to `size` bytes from `from` at `offset` to the end of what was
// written to `to`, within the kernel: the count, 0 when nothing could be
// copied that way (the caller then copies through a buffer).
size_t CopyWithinKernel(const Fd& from, uint64_t offset, const Fd& to,
                        size_t size) noexcept;

// The status of `path`, of the link itself when `follow_links` is false;
// nothing, with errno set, when there is no entry or it cannot be seen.
std::optional<FileStatus> StatusOf(const std::string& path,
                                   bool follow_links = true);

// The status of the open file `fd`; nothing, with errno set, when it
// cannot be had.
std::optional<FileStatus> StatusOfOpen(const Fd& fd);

// A second handle of the open file `fd` (the same open file, not the file
// that its name names now); without file, errno set, when there is none to
// be had.
Fd DuplicateFd(const Fd& fd);

// What a change of a file's content alters: its size and its modification
// time, with nanoseconds. The change time is not among them: a rename of
// another file over the file's name changes it.
struct ContentStamp {
  int64_t size = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
  friend bool operator==(const ContentStamp&, const ContentStamp&) = default;
};

// The content stamp of the open file `fd`; nothing, with errno set, when
// it cannot be had.
inline std::optional<ContentStamp> ContentStampOfOpen(const Fd& fd) {
  const std::optional<FileStatus> status = StatusOfOpen(fd);
  if (!status.has_value()) return std::nullopt;
  return ContentStamp{static_cast<int64_t>(status->size),
                      status->modified_seconds, status->modified_nanoseconds};
}

// Whether `a` and `b` are the status of one file with the same size and
// modification time: nothing has changed it between the two.
bool SameFileUnchanged(const FileStatus& a, const FileStatus& b);

// Gives the new file `temporary`, which is to replace the file at
// `replaced_path` whose status is `replaced`, what the user set up on
// that one: on POSIX its owner and group where the process may set them,
// and its permission bits; on Windows its attributes and access rights.
// 0, or the errno of what failed and must not be passed over.
int TakeOverAccess(const Fd& temporary, const std::string& replaced_path,
                   const FileStatus& replaced) noexcept;

// Whether `path` is an entry of its folder that is a symbolic link (on
// Windows any reparse point: a symbolic link or a junction).
bool IsSymbolicLink(const std::string& path);

// Puts the names of the entries of `folder` into `names` ("." and ".."
// among them), in the order the folder gives them; 0, or the errno of an
// open that failed.
int ReadFolder(const std::string& folder, std::vector<std::string>& names);

// Removes the entry `path`; 0 or errno. Safe in a signal handler.
int RemoveEntry(const char* path) noexcept;
inline int RemoveEntry(const std::string& path) noexcept {
  return RemoveEntry(path.c_str());
}

// What RenameEntry gives back beside 0 and errno values, on Windows only:
// the target has the read-only attribute (looked at before the move), or
// another program held it for as long as the move was tried again.
inline constexpr int kTargetReadOnly = -1;
inline constexpr int kTargetInUse = -2;

// Renames `from` over `to`; 0, errno, kTargetReadOnly or kTargetInUse.
int RenameEntry(const std::string& from, const std::string& to) noexcept;

// The path of the current folder, or "." when it cannot be told.
std::string CurrentFolder();

// The system's folder for temporary files: $TMPDIR, else /tmp, on POSIX;
// the one GetTempPath names on Windows.
std::string SystemTemporaryFolder();

// The number of the running process.
uint64_t CurrentProcessId() noexcept;

// `path` with the separator that paths shown to the user carry ("\" on
// Windows) between its folders.
std::string WithSystemSeparators(std::string path);

}  // namespace folianto

#endif  // FOLIANTO_IO_FD_H_
