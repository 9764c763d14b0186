#include "io/root_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>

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

struct OpenFolder {
  dev_t device;
  ino_t inode;
  int fd;
};

}  // namespace

RootLock::RootLock(const std::vector<LockedFolder>& folders,
                   const std::function<void()>& before_wait) {
  std::vector<OpenFolder> open;
  try {
    for (const LockedFolder& folder : folders) {
      const char* path =
          folder.host_path.empty() ? "." : folder.host_path.c_str();
      const int fd = Retry(
          [&] { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
      struct stat info;
      if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw MakeFileFaultFromErrno("Verzeichnis", folder.display_path,
                                     "kann nicht ge\x94"
                                     "ffnet werden",
                                     error);
      }
      open.push_back({info.st_dev, info.st_ino, fd});
    }
  } catch (...) {
    for (const OpenFolder& folder : open) ::close(folder.fd);
    throw;
  }
  const auto key = [](const OpenFolder& folder) {
    return std::make_tuple(folder.device, folder.inode);
  };
  std::sort(open.begin(), open.end(),
            [&](const OpenFolder& a, const OpenFolder& b) { return key(a) < key(b); });
  for (size_t i = 0; i < open.size(); ++i) {
    // A second name of a folder already locked: a lock of its own would
    // wait for the first.
    if (i > 0 && key(open[i]) == key(open[i - 1])) {
      ::close(open[i].fd);
      continue;
    }
    fds_.push_back(open[i].fd);
  }
  locked_ = true;
  bool waited = false;
  try {
    for (const int fd : fds_) {
      if (Retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) continue;
      if (errno != EWOULDBLOCK) {
        locked_ = false;  // no locks on this file system
        continue;
      }
      if (!waited) before_wait();
      waited = true;
      if (Retry([&] { return ::flock(fd, LOCK_EX); }) != 0) locked_ = false;
    }
  } catch (...) {
    for (const int fd : fds_) ::close(fd);
    throw;
  }
}

RootLock::RootLock(RootLock&& other) noexcept
    : fds_(std::move(other.fds_)), locked_(other.locked_) {
  other.fds_.clear();
}

RootLock::~RootLock() {
  for (const int fd : fds_) ::close(fd);  // releases the locks
}

}  // namespace folianto
