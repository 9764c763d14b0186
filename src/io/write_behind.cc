/*
 * Shares the writes of one owner thread out among lanes, each a queue with a thread of its own. A
 * single mutex guards the queues, the free buffers and the fault, and is released while bytes are
 * written. The owner sleeps on `done_`, a lane on its `wake`; a lane leaves a short queue alone
 * until `waiting_` or `ending_` tells it to empty it. Jobs are numbered as they are handed over,
 * which decides which of several faults counts.
 */
#include "io/write_behind.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "io/fd.h"
#include "io/file_fault.h"
#include "io/interrupts.h"
#include "io/platform.h"

namespace folianto {

// At least one lane, since Write takes a remainder by their number. Lanes are held by pointer
// because a running thread keeps a reference to its own.
WriteBehind::WriteBehind(size_t buffer_size, size_t lanes)
    : buffer_size_(buffer_size) {
  for (size_t n = 0; n < std::max<size_t>(lanes, 1); ++n) {
    lanes_.push_back(std::make_unique<Lane>());
  }
}

WriteBehind::~WriteBehind() {
  {
    // The lock is dropped before the joins, as the threads need it to finish.
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    for (const std::unique_ptr<Lane>& lane : lanes_) lane->wake.notify_all();
  }
  // Each thread writes what its lane holds before it ends.
  for (const std::unique_ptr<Lane>& lane : lanes_) {
    if (lane->thread.joinable()) lane->thread.join();
  }
}

std::unique_ptr<char[]> WriteBehind::FreeBuffer() {
  if (free_.empty()) return std::unique_ptr<char[]>(new char[buffer_size_]);
  std::unique_ptr<char[]> buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

bool WriteBehind::AllDone() const {
  for (const std::unique_ptr<Lane>& lane : lanes_) {
    // A job being written has already left `jobs`, so an empty queue alone does not mean done.
    if (!lane->jobs.empty() || lane->writing) return false;
  }
  return true;
}

// If write 5 fails while write 3 is still queued in another lane, 3 is awaited and, if it fails
// too, replaces the fault. `fault_` is kept, so every later call throws again.
void WriteBehind::ThrowFirstFault(std::unique_lock<std::mutex>& lock) {
  if (!fault_) return;
  // A write handed over before the one that failed may still fail.
  ++waiting_;
  for (const std::unique_ptr<Lane>& lane : lanes_) lane->wake.notify_all();
  done_.wait(lock, [this] { return AllDone(); });
  --waiting_;
  std::rethrow_exception(fault_);
}

std::unique_ptr<char[]> WriteBehind::Write(const Fd& fd,
                                           std::unique_ptr<char[]> bytes,
                                           size_t size,
                                           const std::string& display_path) {
  std::unique_lock<std::mutex> lock(mutex_);
  ThrowFirstFault(lock);
  const intptr_t file = fd.native();
  // The lane depends on the handle alone, so all writes to one open file go through one queue and
  // stay in order.
  Lane& lane =
      *lanes_[static_cast<size_t>(file / kNativeFileStep) % lanes_.size()];
  if (!lane.thread.joinable() && !no_thread_) {
    try {
      lane.thread = StartThreadWithoutInterrupts([this, &lane] { Work(lane); });
    } catch (const std::system_error&) {
      // Holds for all lanes: those with a thread keep using it, the others write in the owner's
      // thread from now on.
      no_thread_ = true;
    }
  }
  if (!lane.thread.joinable()) {
    // Written here, after what the lanes hold.
    ++waiting_;
    for (const std::unique_ptr<Lane>& other : lanes_) other->wake.notify_all();
    done_.wait(lock, [this] { return AllDone(); });
    --waiting_;
    ThrowFirstFault(lock);
    lock.unlock();
    if (const int error = WriteAll(fd, std::string_view(bytes.get(), size));
        error != 0) {
      throw MakeFileFaultFromErrno(kFile, display_path, kCannotWrite, error);
    }
    return bytes;
  }
  if (lane.jobs.size() >= kQueued) {
    ++waiting_;
    lane.wake.notify_all();
    // A fault ends the wait as well, since this buffer will not be queued then.
    done_.wait(lock, [&] { return lane.jobs.size() < kQueued || fault_; });
    --waiting_;
    ThrowFirstFault(lock);
  }
  lane.jobs.push_back(
      Job{handed_over_++, file, std::move(bytes), size, display_path});
  std::unique_ptr<char[]> free = FreeBuffer();
  // A single job stays queued until a second one comes or the owner waits. A lane that is not idle
  // needs no wake-up, as it checks its queue before it sleeps.
  if (lane.idle && lane.jobs.size() >= kWakeAt) lane.wake.notify_all();
  return free;
}

void WriteBehind::Wait() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  if (AllDone()) return;
  ++waiting_;
  for (const std::unique_ptr<Lane>& lane : lanes_) lane->wake.notify_all();
  done_.wait(lock, [this] { return AllDone(); });
  --waiting_;
}

void WriteBehind::Finish() {
  // Waiting comes first, since a write still queued could fail after the check.
  Wait();
  ThrowIfFailed();
}

void WriteBehind::ThrowIfFailed() {
  std::unique_lock<std::mutex> lock(mutex_);
  ThrowFirstFault(lock);
}

void WriteBehind::Work(Lane& lane) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Enough writes wait, or the owner waits for them, or the object ends.
  const auto ready = [&] {
    return lane.jobs.size() >= kWakeAt ||
           (!lane.jobs.empty() && waiting_ > 0) || ending_;
  };
  for (;;) {
    if (!ready()) {
      lane.idle = true;
      lane.wake.wait(lock, ready);
      lane.idle = false;
    }
    if (lane.jobs.empty()) return;  // the object ends
    Job job = std::move(lane.jobs.front());
    lane.jobs.pop_front();
    // `fault_number_` starts at the largest value, so every job passes until one fails. After a
    // fault in write 5, write 3 is still done and write 7 is not.
    if (job.number < fault_number_) {
      lane.writing = true;
      lock.unlock();
      const int error =
          WriteAllToNative(job.file, std::string_view(job.bytes.get(), job.size));
      std::exception_ptr fault;
      if (error != 0) {
        fault = std::make_exception_ptr(MakeFileFaultFromErrno(
            kFile, job.display_path, kCannotWrite, error));
      }
      lock.lock();
      lane.writing = false;
      // Compared again because another lane may have recorded an earlier fault while the lock was
      // released.
      if (fault && job.number < fault_number_) {
        fault_ = fault;
        fault_number_ = job.number;
      }
    }
    // A write after one that failed is dropped: the run ends on that one.
    free_.push_back(std::move(job.bytes));
    // Notified after each job, dropped ones included, as the owner may be waiting for room in one
    // queue or for all lanes.
    if (waiting_ > 0) done_.notify_all();
  }
}

}  // namespace folianto
