#include "io/replaced_file_closer.h"

#include <system_error>

#include "io/interrupts.h"

namespace folianto {

ReplacedFileCloser::ReplacedFileCloser() = default;

ReplacedFileCloser::~ReplacedFileCloser() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReplacedFileCloser::Close(Fd fd) {
  // Threads of the run hand descriptors over at the same time: the thread
  // starts under the lock, once.
  std::unique_lock<std::mutex> lock(mutex_);
  if (!thread_.joinable()) {
    // Every interruption goes to the run.
    try {
      thread_ = StartThreadWithoutInterrupts([this] { CloseAll(); });
    } catch (const std::system_error&) {
    }
    if (!thread_.joinable()) return;  // `fd` closes as it goes
  }
  changed_.wait(lock, [this] { return pending_.size() < kPending; });
  pending_.push_back(std::move(fd));
  lock.unlock();
  changed_.notify_all();
}

void ReplacedFileCloser::CloseAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !pending_.empty(); });
    if (pending_.empty()) return;
    // A push_back leaves references to the elements in place, and only
    // this thread takes descriptors out.
    Fd& oldest = pending_.front();
    lock.unlock();
    oldest.Reset();
    lock.lock();
    // Only now is its place free: a descriptor counts until it is closed.
    pending_.pop_front();
    changed_.notify_all();
  }
}

}  // namespace folianto
