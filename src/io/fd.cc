/*
 * Wraps POSIX descriptor and path calls so that failures come back as values: an errno number, an
 * empty optional, a negative count or an invalid Fd. OpenInputFile is the exception and throws a
 * file fault. It builds on OpenRegularFile, which checks the path with StatusOf, opens it with
 * OpenFd and checks the open descriptor again. The functions that leave the reason in errno need
 * it read before another call overwrites it.
 */
#include "io/fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "io/file_fault.h"

namespace folianto {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the new one is taken over. Without the self-check above,
    // this would close the very descriptor being assigned.
    Reset();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int Fd::Close() noexcept {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  // Forgotten before the close, so a second Close returns 0 and cannot hit a number that has since
  // been reused, even when this close fails.
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

void Fd::Reset() noexcept {
  if (fd_ < 0) return;
  // Saved so that a cleanup between a failed call and the reading of its errno does not change the
  // reason.
  const int saved = errno;
  ::close(fd_);
  fd_ = -1;
  errno = saved;
}

Fd OpenFd(const std::string& path, int flags, mode_t mode) {
  return Fd(RetryOnInterrupt(
      [&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }));
}

RegularFile OpenRegularFile(const std::string& path, bool follow_links) {
  RegularFile file;
  // Looking before opening keeps a FIFO or device from being opened at all, since the open itself
  // can wait or have effects.
  const std::optional<struct stat> before = StatusOf(path, follow_links);
  if (!before.has_value() && errno == ENOENT) {
    file.error = ENOENT;  // what the open would say
    return file;
  }
  // Any other failure is left for the open to report.
  if (before.has_value() && !S_ISREG(before->st_mode)) {
    file.status = *before;
    return file;
  }
  // The path may change between the look and the open. O_NONBLOCK keeps the open from waiting on a
  // FIFO put there meanwhile, and the fstat below judges what was really opened. The flag is
  // cleared again once the file is known to be regular.
  file.fd = OpenFd(path,
                   O_RDONLY | O_NONBLOCK | (follow_links ? 0 : O_NOFOLLOW));
  if (!file.fd.valid()) {
    file.error = errno;
    return file;
  }
  if (::fstat(file.fd.get(), &file.status) != 0 ||
      !S_ISREG(file.status.st_mode)) {
    file.fd.Reset();
    return file;
  }
  ::fcntl(file.fd.get(), F_SETFL, ::fcntl(file.fd.get(), F_GETFL) & ~O_NONBLOCK);
  return file;
}

Fd OpenInputFile(const std::string& path, std::string_view display_path) {
  RegularFile file = OpenRegularFile(path, /*follow_links=*/true);
  // A member is not moved implicitly on return, hence the std::move.
  if (file.fd.valid()) return std::move(file.fd);
  if (file.error != 0) {
    throw MakeFileFaultFromErrno(kFile, display_path, kCannotOpen, file.error);
  }
  throw NotARegularFileFault(display_path);
}

ssize_t ReadSome(int fd, void* bytes, size_t size) noexcept {
  return RetryOnInterrupt([&] { return ::read(fd, bytes, size); });
}

ssize_t ReadSomeAt(int fd, void* bytes, size_t size, uint64_t offset) noexcept {
  return RetryOnInterrupt(
      [&] { return ::pread(fd, bytes, size, static_cast<off_t>(offset)); });
}

// A short read continues where it stopped: of 100 bytes at offset 0, a first read of 60 leaves 40
// to read at offset 60. The file ending before `size` bytes is EIO.
int ReadAllAt(int fd, void* bytes, size_t size, uint64_t offset) noexcept {
  char* at = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::pread(fd, at, size, static_cast<off_t>(offset)); });
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

int WriteAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) return errno;
    // A write that makes no progress ends as EIO instead of looping forever.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int WriteAllAt(int fd, std::string_view bytes, uint64_t offset) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = RetryOnInterrupt([&] {
      return ::pwrite(fd, bytes.data(), bytes.size(),
                      static_cast<off_t>(offset));
    });
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

// Reads at `offset` without moving the position of `from`, but writes at the current position of
// `to` and advances it. The result may be less than `size`, and 0 stands for a failure as well as
// for the end of the input.
size_t CopyWithinKernel(int from, uint64_t offset, int to,
                        size_t size) noexcept {
  loff_t at = static_cast<loff_t>(offset);
  const ssize_t n = RetryOnInterrupt(
      [&] { return ::copy_file_range(from, &at, to, nullptr, size, 0); });
  return n > 0 ? static_cast<size_t>(n) : 0;
}

std::optional<struct stat> StatusOf(const std::string& path,
                                    bool follow_links) {
  struct stat status {};
  const int result = follow_links ? ::stat(path.c_str(), &status)
                                  : ::lstat(path.c_str(), &status);
  if (result != 0) return std::nullopt;
  return status;
}

std::optional<struct stat> StatusOfOpen(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return status;
}

// The duplicate shares file position and status flags with `fd`, but is closed on exec.
Fd DuplicateFd(int fd) {
  return Fd(RetryOnInterrupt([&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }));
}

std::optional<ContentStamp> ContentStampOfOpen(int fd) {
  const std::optional<struct stat> status = StatusOfOpen(fd);
  if (!status.has_value()) return std::nullopt;
  return ContentStamp{static_cast<int64_t>(status->st_size),
                      static_cast<int64_t>(status->st_mtim.tv_sec),
                      static_cast<int64_t>(status->st_mtim.tv_nsec)};
}

bool SameFileUnchanged(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

int ChangeMode(int fd, mode_t mode) noexcept {
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int ChangeOwner(int fd, uid_t owner, gid_t group) noexcept {
  return ::fchown(fd, owner, group) == 0 ? 0 : errno;
}

bool IsSymbolicLink(const std::string& path) {
  const std::optional<struct stat> status = StatusOf(path, false);
  return status.has_value() && S_ISLNK(status->st_mode);
}

// Appends to `names` without clearing it, in the order the system gives, with "." and ".." among
// them.
int ReadFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return errno;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return 0;
}

int RemoveEntry(const char* path) noexcept {
  return ::unlink(path) == 0 ? 0 : errno;
}

// An existing file at `to` is replaced in one step; both paths must be on the same file system.
int RenameEntry(const std::string& from, const std::string& to) noexcept {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string CurrentFolder() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path)
                                                : std::string(".");
}

}  // namespace folianto
