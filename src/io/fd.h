// The ground of the file layer, every system call of io/ on files and
// folders: Fd, the owning descriptor; RetryOnInterrupt, the one retry of a
// call that a signal interrupted; reading and writing a piece whole or at
// an offset; opening a file that must be a regular one, and a second
// descriptor of an open file; the status of a file and its content stamp;
// the entries of a folder; removing and renaming. A failure is given back as
// errno, for callers that go on, or, where the call names its file, thrown
// as a FileFault made by io/file_fault.h.
#ifndef FOLIANTO_IO_FD_H_
#define FOLIANTO_IO_FD_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folianto {

// Calls `call` again while it fails with EINTR (a signal came before it
// did anything) and gives its last result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// An open file descriptor, closed when the object goes; moves, never
// copies. An Fd without a descriptor holds -1.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) noexcept : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes the descriptor; 0, or the errno of a close that failed (a write
  // that the file system had put off). The descriptor is gone either way,
  // so a close is never retried.
  int Close() noexcept;
  // Closes the descriptor, if there is one, whatever the outcome; errno
  // stays as it was.
  void Reset() noexcept;

 private:
  int fd_ = -1;
};

// Opens `path` (O_CLOEXEC added); an Fd without descriptor and errno set
// when it cannot.
Fd OpenFd(const std::string& path, int flags, mode_t mode = 0);

// A file opened as a regular one, with its status as the descriptor has it.
struct RegularFile {
  Fd fd;
  // The status of the file opened, or of the entry in place that is no
  // regular file.
  struct stat status {};
  // Without a descriptor: the errno of the open that failed, or 0 when an
  // entry is in place that is no regular file.
  int error = 0;
};

// Opens `path` for reading when it is a regular file; with `follow_links`
// a symbolic link to one counts, without it a link is refused. A folder, a
// FIFO or a device is refused before it is opened (opening a FIFO would
// wait for a writer, and reading a device may never end), and the open
// itself waits for nothing either; what it opened is checked again.
RegularFile OpenRegularFile(const std::string& path, bool follow_links);

// The same, for an input that must be there: throws FileFault, naming
// `display_path`, when it cannot be opened or is no regular file.
Fd OpenInputFile(const std::string& path, std::string_view display_path);

// Reads up to `size` bytes: the count, 0 at the end of the file, or -1
// with errno set.
ssize_t ReadSome(int fd, void* bytes, size_t size) noexcept;

// Reads up to `size` bytes at `offset`, leaving the descriptor's own offset
// as it is: the count, 0 at the end of the file, or -1 with errno set.
ssize_t ReadSomeAt(int fd, void* bytes, size_t size, uint64_t offset) noexcept;

// Reads exactly `size` bytes at `offset`; 0, or the errno of the read that
// failed (EIO when the file ends before).
int ReadAllAt(int fd, void* bytes, size_t size, uint64_t offset) noexcept;

// Writes all of `bytes`; 0, or the errno of the write that failed (EIO for
// a write that wrote nothing). Safe in a signal handler.
int WriteAll(int fd, std::string_view bytes) noexcept;

// Writes all of `bytes` at `offset`; 0, or the errno of the write that
// failed.
int WriteAllAt(int fd, std::string_view bytes, uint64_t offset) noexcept;

// Copies up to `size` bytes from `from` at `offset` to the end of what was
// written to `to`, within the kernel: the count, 0 when nothing could be
// copied that way (the caller then copies through a buffer).
size_t CopyWithinKernel(int from, uint64_t offset, int to,
                        size_t size) noexcept;

// The status of `path`, of the link itself when `follow_links` is false;
// nothing, with errno set, when there is no entry or it cannot be seen.
std::optional<struct stat> StatusOf(const std::string& path,
                                    bool follow_links = true);

// The status of the file open at `fd`; nothing, with errno set, when it
// cannot be had.
std::optional<struct stat> StatusOfOpen(int fd);

// A second descriptor of the file open at `fd` (the same open file, not the
// file that its name names now); without descriptor, errno set, when there
// is none to be had.
Fd DuplicateFd(int fd);

// What a change of a file's content alters: its size and its modification
// time, with nanoseconds. The change time is not among them: a rename of
// another file over the file's name changes it.
struct ContentStamp {
  int64_t size = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
  friend bool operator==(const ContentStamp&, const ContentStamp&) = default;
};

// The content stamp of the file open at `fd`; nothing, with errno set, when
// it cannot be had.
std::optional<ContentStamp> ContentStampOfOpen(int fd);

// Whether `a` and `b` are the status of one file with the same size and
// modification time: nothing has changed it between the two.
bool SameFileUnchanged(const struct stat& a, const struct stat& b);

// Sets the permission bits of the open file `fd`; 0 or errno.
int ChangeMode(int fd, mode_t mode) noexcept;

// Sets the owner and group of the open file `fd` (-1 leaves one as it
// is); 0 or errno.
int ChangeOwner(int fd, uid_t owner, gid_t group) noexcept;

// Whether `path` is an entry of its folder that is a symbolic link.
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

// Renames `from` over `to`; 0 or errno.
int RenameEntry(const std::string& from, const std::string& to) noexcept;

// The path of the current folder, or "." when it cannot be told.
std::string CurrentFolder();

}  // namespace folianto

#endif  // FOLIANTO_IO_FD_H_
