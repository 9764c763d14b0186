#include "io/root_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "io/file_fault.h"

namespace folianto {

namespace {

// Retries `call` while a signal interrupts it.
template <typename Call>
int Retry(Call call) {
  int result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

RootLock::RootLock(const std::string& root, const std::string& display_root,
                   const std::function<void()>& before_wait) {
  const char* path = root.empty() ? "." : root.c_str();
  fd_ = Retry([&] { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd_ < 0) {
    throw MakeFileFaultFromErrno("Verzeichnis", display_root,
                                 "kann nicht ge\x94"
                                 "ffnet werden",
                                 errno);
  }
  if (Retry([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) {
    locked_ = true;
    return;
  }
  if (errno != EWOULDBLOCK) return;  // no locks on this file system
  before_wait();
  locked_ = Retry([&] { return ::flock(fd_, LOCK_EX); }) == 0;
}

RootLock::~RootLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace folianto
