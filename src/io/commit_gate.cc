/*
 * One mutex guards the flags, the queue and the fault; a part blocked in Commit sleeps until Open
 * or Stop changes them and notifies it.
 */
#include "io/commit_gate.h"

#include <utility>

namespace folianto {

void CommitGate::Commit(AtomicFile&& file) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock,
                [this] { return open_ || stopped_ || kept_.size() < kKept; });
  // Stop after Open leaves both flags set, so the stopped test comes first and wins.
  if (stopped_) throw GateStopped();
  if (open_) {
    // Under the lock, so that it follows every kept file.
    file.Replace();
  } else {
    kept_.push_back(std::move(file));
  }
}

void CommitGate::ThrowIfStopped() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) throw GateStopped();
}

void CommitGate::Open() noexcept {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (open_ || stopped_) return;
    try {
      // A file is popped only after its Replace returned; when one throws, it is still at the
      // front and clear() discards it too.
      for (; !kept_.empty(); kept_.pop_front()) kept_.front().Replace();
      open_ = true;
    } catch (...) {
      fault_ = std::current_exception();
      stopped_ = true;
      kept_.clear();
    }
  }
  changed_.notify_all();
}

void CommitGate::Stop() noexcept {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    kept_.clear();
  }
  changed_.notify_all();
}

std::exception_ptr CommitGate::fault() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return fault_;
}

}  // namespace folianto
