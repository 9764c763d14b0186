// A lock of a test's own on a folder, as another process would hold it.
#ifndef FOLIANTO_TESTS_SUPPORT_FOLDER_LOCK_H_
#define FOLIANTO_TESTS_SUPPORT_FOLDER_LOCK_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace folianto::testing {

// Tries `operation` (LOCK_EX or LOCK_SH) on the folder `path` without
// waiting, through a descriptor of its own; the lock, if taken, is held
// until Release() or the end of the object.
class FolderLock {
 public:
  FolderLock(const std::string& path, int operation)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << path;
    result_ = ::flock(fd_, operation | LOCK_NB) == 0 ? 0 : errno;
  }
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // 0 when the lock was taken, else the errno of the attempt.
  int result() const { return result_; }

 private:
  int fd_;
  int result_ = 0;
};

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_SUPPORT_FOLDER_LOCK_H_
