/*
 * Asks the system about a file by open descriptor or by name and packs the answer into a
 * FileStatus through one shared conversion. A failed fstat throws, while a failed stat or lstat
 * only yields false.
 */
#include "io/file_status.h"

#include <sys/stat.h>

#include <cerrno>

#include "io/file_fault.h"

namespace folianto {

namespace {

FileStatus FromStat(const struct stat& info) {
  FileStatus status;
  status.device = static_cast<uint64_t>(info.st_dev);
  status.inode = static_cast<uint64_t>(info.st_ino);
  status.size = static_cast<uint64_t>(info.st_size);
  status.modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                       info.st_mtim.tv_nsec;
  // The mask drops the file type bits: 0100644 becomes 0644.
  status.mode = info.st_mode & 07777;
  return status;
}

}  // namespace

FileStatus StatusOfOpenFile(int fd, const std::string& display_path) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    throw MakeFileFaultFromErrno("Datei", display_path,
                                 "kann nicht gelesen werden", errno);
  }
  return FromStat(info);
}

bool StatusOfPath(const std::string& host_path, FileStatus& status) {
  struct stat info;
  // Every failure of stat gives false, not just a missing name, and leaves `status` untouched.
  if (::stat(host_path.c_str(), &info) != 0) return false;
  status = FromStat(info);
  return true;
}

bool IsSymbolicLink(const std::string& host_path) {
  struct stat info;
  return ::lstat(host_path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace folianto
