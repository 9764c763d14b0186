/*
 * Opens and identifies the folders, sorts them by device and inode, drops repeats, then locks what
 * remains with flock. Descriptors pass from a local list into the member list before the first
 * lock is tried, so an exception thrown from there on closes them and gives back locks already
 * taken.
 */
#include "io/root_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <tuple>
#include <utility>

#include "io/file_fault.h"

namespace folianto {

namespace {

struct OpenFolder {
  std::tuple<dev_t, ino_t> order;  // device and inode
  Fd fd;
};

}  // namespace

RootLock::RootLock(const std::vector<LockedFolder>& folders,
                   const std::function<void()>& before_wait) {
  std::vector<OpenFolder> open;
  open.reserve(folders.size());
  for (const LockedFolder& folder : folders) {
    Fd fd = OpenFd(folder.host_path, O_RDONLY | O_DIRECTORY);
    const std::optional<struct stat> info =
        fd.valid() ? StatusOfOpen(fd.get()) : std::nullopt;
    if (!info.has_value()) {
      throw MakeFileFaultFromErrno(kFolder, folder.display_path, kCannotOpen,
                                   errno);
    }
    open.push_back({{info->st_dev, info->st_ino}, std::move(fd)});
  }
  // Sorting also brings equal identities together, so comparing neighbours finds the repeats:
  // inodes 7, 3, 7 on one device become 3, 7, 7, and the second 7 is skipped.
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
  // Stays true for an empty list; one failed lock clears it for good, though later folders are
  // still tried.
  locked_ = true;
  bool waited = false;
  for (const Fd& fd : fds_) {
    if (RetryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) ==
        0) {
      continue;
    }
    if (errno != EWOULDBLOCK) {
      locked_ = false;  // no locks on this file system
      continue;
    }
    if (!waited) before_wait();
    waited = true;
    if (RetryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) {
      locked_ = false;
    }
  }
}

}  // namespace folianto
