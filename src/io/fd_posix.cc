// The file layer's calls into a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "io/fd.h"
#include "io/file_fault.h"
#include "io/retry_posix.h"

namespace folianto {

namespace {

// Turns the portable operations on files and folders into POSIX calls. Opens go through OpenFd,
// which wraps the descriptor in an Fd, and the status queries end in StatusFrom, which fills the
// struct that the opening, comparing and access-copying code works from. errno is the shared
// channel between these steps: a helper that fails leaves it set, and its caller reads it before
// another call can change it. The loops that move a whole piece go on after a short read or write
// until nothing is left.
int Native(const Fd& fd) { return static_cast<int>(fd.native()); }

// `mode` matters only to the flags that create a file. O_CLOEXEC is set in the open itself, so
// that no program started from another thread can inherit the descriptor in between. A failed open
// gives -1, which is kNone, so the Fd is simply not valid and errno tells why.
Fd OpenFd(const std::string& path, int flags, mode_t mode = 0) {
  return Fd(RetryOnInterrupt(
      [&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }));
}

// The modification time of `status`: st_mtim where the system has it (the
// POSIX name), st_mtimespec where it has that instead.
template <typename Stat>
auto ModificationTime(const Stat& status, int) -> decltype(status.st_mtim) {
  return status.st_mtim;
}
// The call passes 0, an int, so the overload above wins where both compile; where st_mtim is
// missing, that one drops out and 0 converts to long for this one.
template <typename Stat>
auto ModificationTime(const Stat& status, long)
    -> decltype(status.st_mtimespec) {
  return status.st_mtimespec;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

FileStatus StatusFrom(const struct stat& info) {
  FileStatus status;
  status.kind = KindOf(info.st_mode);
  status.device = static_cast<uint64_t>(info.st_dev);
  status.file_id = static_cast<uint64_t>(info.st_ino);
  status.size = static_cast<uint64_t>(info.st_size);
  const auto modified = ModificationTime(info, 0);
  status.modified_seconds = static_cast<int64_t>(modified.tv_sec);
  status.modified_nanoseconds = static_cast<int64_t>(modified.tv_nsec);
  // Judged by the mode bit alone: 0444 has no owner write bit and counts as read-only, 0644 does
  // not.
  status.read_only = (info.st_mode & S_IWUSR) == 0;
  status.permissions = static_cast<uint32_t>(info.st_mode & 07777);
  status.owner = static_cast<uint32_t>(info.st_uid);
  status.group = static_cast<uint32_t>(info.st_gid);
  return status;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed before the new one is taken, or its descriptor would leak;
    // without the test above, a self-assignment would close the very file it keeps.
    Reset();
    native_ = other.native_;
    other.native_ = kNone;
  }
  return *this;
}

int Fd::Close() noexcept {
  if (native_ == kNone) return 0;
  const int fd = static_cast<int>(native_);
  // Cleared before the close, so that neither the destructor nor a second Close can close a number
  // the system may have given to another file by then.
  native_ = kNone;
  return ::close(fd) == 0 ? 0 : errno;
}

void Fd::Reset() noexcept {
  if (native_ == kNone) return;
  // An Fd often goes out of scope on a failure path whose errno the caller has still to read.
  const int saved = errno;
  ::close(static_cast<int>(native_));
  native_ = kNone;
  errno = saved;
}

RegularFile OpenRegularFile(const std::string& path, bool follow_links) {
  RegularFile file;
  const std::optional<FileStatus> before = StatusOf(path, follow_links);
  if (!before.has_value() && errno == ENOENT) {
    file.error = ENOENT;  // what the open would say
    return file;
  }
  // Any other failure is left for the open to report.
  if (before.has_value() && !before->regular()) {
    file.status = *before;
    return file;
  }
  // The entry may have been exchanged since the look at it above: O_NONBLOCK keeps the open from
  // waiting on a FIFO put there, and O_NOFOLLOW fails on a link as the last part of the path.
  file.fd =
      OpenFd(path, O_RDONLY | O_NONBLOCK | (follow_links ? 0 : O_NOFOLLOW));
  if (!file.fd.valid()) {
    file.error = errno;
    return file;
  }
  const std::optional<FileStatus> opened = StatusOfOpen(file.fd);
  if (!opened.has_value() || !opened->regular()) {
    if (opened.has_value()) file.status = *opened;
    // `error` stays 0 here, which OpenInputFile takes to mean an entry that is no regular file.
    file.fd.Reset();
    return file;
  }
  file.status = *opened;
  // O_NONBLOCK was for the open only; the other status flags are read back and kept.
  const int fd = Native(file.fd);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file;
}

Fd OpenInputFile(const std::string& path, std::string_view display_path) {
  RegularFile file = OpenRegularFile(path, /*follow_links=*/true);
  if (file.fd.valid()) return std::move(file.fd);
  if (file.error != 0) {
    throw MakeFileFaultFromErrno(kFile, display_path, kCannotOpen, file.error);
  }
  throw NotARegularFileFault(display_path);
}

Fd OpenHeldFile(const std::string& path) {
  return OpenFd(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
}

Fd CreateNewFile(const std::string& path, bool read_too) {
  // O_CREAT with O_EXCL makes the test for the name and the creation one step, so two runs cannot
  // both get the file. The umask still applies: 0666 under 022 becomes 0644.
  return OpenFd(path, (read_too ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL,
                read_too ? 0600 : 0666);
}

Fd OpenUnnamedFile([[maybe_unused]] const std::string& folder) {
#ifdef O_TMPFILE
  return OpenFd(folder, O_TMPFILE | O_RDWR, 0600);
#else
  return Fd();
#endif
}

int64_t ReadSome(const Fd& fd, void* bytes, size_t size) noexcept {
  return RetryOnInterrupt([&] { return ::read(Native(fd), bytes, size); });
}

int64_t ReadSomeAt(const Fd& fd, void* bytes, size_t size,
                   uint64_t offset) noexcept {
  return RetryOnInterrupt([&] {
    return ::pread(Native(fd), bytes, size, static_cast<off_t>(offset));
  });
}

// With 10 bytes wanted and 6 read, the next round asks for 4 bytes at `offset` + 6.
int ReadAllAt(const Fd& fd, void* bytes, size_t size,
              uint64_t offset) noexcept {
  char* at = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t n = RetryOnInterrupt([&] {
      return ::pread(Native(fd), at, size, static_cast<off_t>(offset));
    });
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

int WriteAllToNative(intptr_t native, std::string_view bytes) noexcept {
  const int fd = static_cast<int>(native);
  while (!bytes.empty()) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) return errno;
    // Without this a write that takes nothing would repeat for ever.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int WriteAllAt(const Fd& fd, std::string_view bytes, uint64_t offset) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = RetryOnInterrupt([&] {
      return ::pwrite(Native(fd), bytes.data(), bytes.size(),
                      static_cast<off_t>(offset));
    });
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

size_t CopyWithinKernel([[maybe_unused]] const Fd& from,
                        [[maybe_unused]] uint64_t offset,
                        [[maybe_unused]] const Fd& to,
                        [[maybe_unused]] size_t size) noexcept {
  // copy_file_range is Linux's; elsewhere the caller's buffer copies all.
#if defined(__linux__)
  loff_t at = static_cast<loff_t>(offset);
  // The kernel advances `at`, a local copy, so the caller must move its own offset on by the
  // count, which may be less than `size`. The null pointer makes the write go to the current
  // offset of `to` and advance it.
  const ssize_t n = RetryOnInterrupt([&] {
    return ::copy_file_range(Native(from), &at, Native(to), nullptr, size, 0);
  });
  return n > 0 ? static_cast<size_t>(n) : 0;
#else
  return 0;
#endif
}

std::optional<FileStatus> StatusOf(const std::string& path, bool follow_links) {
  struct stat info {};
  const int result =
      follow_links ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (result != 0) return std::nullopt;
  return StatusFrom(info);
}

std::optional<FileStatus> StatusOfOpen(const Fd& fd) {
  struct stat info {};
  if (::fstat(Native(fd), &info) != 0) return std::nullopt;
  return StatusFrom(info);
}

// Both descriptors share one file offset, so a ReadSome on one moves the other; ReadSomeAt does
// not.
Fd DuplicateFd(const Fd& fd) {
  return Fd(RetryOnInterrupt(
      [&] { return ::fcntl(Native(fd), F_DUPFD_CLOEXEC, 0); }));
}

bool SameFileUnchanged(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.file_id == b.file_id && a.size == b.size &&
         a.modified_seconds == b.modified_seconds &&
         a.modified_nanoseconds == b.modified_nanoseconds;
}

int TakeOverAccess(const Fd& temporary, const std::string& /*replaced_path*/,
                   const FileStatus& replaced) noexcept {
  const std::optional<FileStatus> now = StatusOfOpen(temporary);
  if (!now.has_value()) return 0;
  const int fd = Native(temporary);
  const auto owner = static_cast<uid_t>(replaced.owner);
  const auto group = static_cast<gid_t>(replaced.group);
  // Owner and group go over where the process may set them, else the
  // group alone; where neither may be set the new file stays the run's.
  if ((now->owner != replaced.owner || now->group != replaced.group) &&
      ::fchown(fd, owner, group) != 0 && now->group != replaced.group) {
    // An owner of -1 leaves the owner alone. A process without privileges may often still set a
    // group it belongs to; a failure here is passed over.
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), group));
  }
  // Set before the first byte is written, so that a private file's new
  // content is never readable by others.
  constexpr uint32_t kPermissionBits = 0777;
  // The set-user-ID, set-group-ID and sticky bits are left behind: 04755 goes over as 0755.
  const uint32_t mode = replaced.permissions & kPermissionBits;
  if ((now->permissions & kPermissionBits) == mode) return 0;
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

bool IsSymbolicLink(const std::string& path) {
  const std::optional<FileStatus> status = StatusOf(path, false);
  return status.has_value() && status->link();
}

// Names are added after those already in `names`, which is not cleared. Each is copied at once,
// since the next readdir may overwrite the entry.
int ReadFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return errno;
  while (const dirent* entry = ::readdir(dir))
    names.emplace_back(entry->d_name);
  ::closedir(dir);
  return 0;
}

// Takes a plain C string so that nothing is allocated on the way to unlink. A symbolic link is
// removed itself, not its target.
int RemoveEntry(const char* path) noexcept {
  return ::unlink(path) == 0 ? 0 : errno;
}

// An existing target is replaced in one step, and a program that has it open keeps the old file.
// Across file systems the call fails with EXDEV.
int RenameEntry(const std::string& from, const std::string& to) noexcept {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string CurrentFolder() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path)
                                                : std::string(".");
}

std::string SystemTemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as not set.
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

uint64_t CurrentProcessId() noexcept {
  return static_cast<uint64_t>(::getpid());
}

// A backslash may be part of a name on POSIX, so nothing is converted.
std::string WithSystemSeparators(std::string path) { return path; }

}  // namespace folianto
