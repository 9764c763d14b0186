// The locks of a run's folders on POSIX: flock on each folder itself.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <tuple>
#include <utility>

#include "io/file_fault.h"
#include "io/retry_posix.h"
#include "io/root_lock.h"

namespace folianto {

namespace {

struct OpenFolder {
  std::tuple<uint64_t, uint64_t> order;  // device and inode
  Fd fd;
};

}  // namespace

RootLock::RootLock(const std::vector<LockedFolder>& folders,
                   const std::function<void()>& before_wait) {
  std::vector<OpenFolder> open;
  open.reserve(folders.size());
  for (const LockedFolder& folder : folders) {
    Fd fd(RetryOnInterrupt([&] {
      return ::open(folder.host_path.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }));
    const std::optional<FileStatus> info =
        fd.valid() ? StatusOfOpen(fd) : std::nullopt;
    if (!info.has_value()) {
      throw MakeFileFaultFromErrno(kFolder, folder.display_path, kCannotOpen,
                                   errno);
    }
    open.push_back({{info->device, info->file_id}, std::move(fd)});
  }
  std::sort(open.begin(), open.end(),
            [](const OpenFolder& a, const OpenFolder& b) {
              return a.order < b.order;
            });
  for (size_t i = 0; i < open.size(); ++i) {
    // A second name of a folder already in the list: a lock of its own
    // would wait for the first.
    if (i > 0 && open[i].order == open[i - 1].order) continue;
    fds_.push_back(std::move(open[i].fd));
  }
  locked_ = true;
  bool waited = false;
  for (const Fd& fd : fds_) {
    const int native = static_cast<int>(fd.native());
    if (RetryOnInterrupt([&] { return ::flock(native, LOCK_EX | LOCK_NB); }) ==
        0) {
      continue;
    }
    if (errno != EWOULDBLOCK) {
      locked_ = false;  // no locks on this file system
      continue;
    }
    if (!waited) before_wait();
    waited = true;
    if (RetryOnInterrupt([&] { return ::flock(native, LOCK_EX); }) != 0) {
      locked_ = false;
    }
  }
}

// Closing a descriptor releases its lock.
RootLock::~RootLock() = default;

}  // namespace folianto
