// One run per compendium at a time: exclusive locks on the folders that a
// run reads or writes.
#ifndef FOLIANTO_IO_ROOT_LOCK_H_
#define FOLIANTO_IO_ROOT_LOCK_H_

#include <functional>
#include <string>
#include <vector>

#include "io/fd.h"

namespace folianto {

// A folder to lock: its host path, and the path that messages show.
struct LockedFolder {
  std::string host_path;
  std::string display_path;
};

// Exclusive locks on folders themselves (no lock file), held for the
// object's lifetime. Every folder is locked once, however often it is named
// (two names of one folder through a link: the same device and inode), and
// the locks are taken in the order of the folders' device and inode
// numbers, so that two runs whose roots share a folder take turns and
// never wait for each other in a circle. The locks go with the process, so
// a run that is killed never leaves a folder locked. On POSIX a lock is a
// flock on the folder; on Windows a named mutex per folder, named by the
// folder's volume serial number and file index, and a mutex that a killed
// run left (abandoned) counts as taken.
class RootLock {
 public:
  // Opens every folder first, then takes the locks in order. When another
  // process holds one, `before_wait` is called, once however many are
  // held, and the lock is waited for. Throws FileFault when a folder
  // cannot be opened. On a file system that cannot lock, the run goes on
  // without that lock (locked() is false).
  RootLock(const std::vector<LockedFolder>& folders,
           const std::function<void()>& before_wait);

  ~RootLock();
  RootLock(RootLock&&) noexcept = default;
  RootLock& operator=(RootLock&&) = delete;
  RootLock(const RootLock&) = delete;

  // Whether every folder is locked.
  bool locked() const { return locked_; }

 private:
  // One per distinct folder, in lock order, each holding its lock: the
  // folder's descriptor (POSIX) or its mutex (Windows).
  std::vector<Fd> fds_;
  bool locked_ = false;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_ROOT_LOCK_H_
