// One run per compendium root at a time.
#ifndef FOLIANTO_IO_ROOT_LOCK_H_
#define FOLIANTO_IO_ROOT_LOCK_H_

#include <functional>
#include <string>

namespace folianto {

// An exclusive lock on the root folder itself (no lock file), held for the
// object's lifetime; every run takes it before it reads or writes anything.
// The lock goes with the process, so a run that is killed never leaves the
// root locked.
class RootLock {
 public:
  // Takes the lock on `root`, shown as `display_root` in messages. When
  // another run holds it, `before_wait` is called once and the lock is
  // waited for. Throws FileFault when the root cannot be opened as a
  // folder. On a file system that cannot lock, the run goes on unlocked
  // (locked() is false).
  RootLock(const std::string& root, const std::string& display_root,
           const std::function<void()>& before_wait);
  ~RootLock();
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;

  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_ROOT_LOCK_H_
