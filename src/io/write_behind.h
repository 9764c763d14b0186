// WriteBehind, threads that write the full buffers of output files while
// the thread that formed them goes on forming the next ones.
#ifndef FOLIANTO_IO_WRITE_BEHIND_H_
#define FOLIANTO_IO_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace folianto {

class Fd;

// The writes that one thread of the run hands over, done by threads of
// their own (started with the first write, holding interruptions back for
// good: io/interrupts.h): the writes of one file by one of them, in the
// order they came, the files shared out among `lanes` of them. Seen from
// the thread that hands them over, the files come out as if it had written
// them itself: before it closes a file, replaces one or ends on a fault, it
// waits for the writes handed over (Finish), and the write that failed
// first in the order they were handed over is the fault it ends with, since
// that write came first. After a failed write the later ones are dropped.
// At most kQueued buffers wait per lane, so the memory stays a few
// buffers; a lane, once idle, is woken when kWakeAt wait (or the owner
// waits for it), so that a wake-up serves several writes.
//
// Every buffer is `buffer_size` bytes; the owner of a file hands over a full
// buffer and goes on with a free one that it gets back.
class WriteBehind {
 public:
  static constexpr size_t kQueued = 4;
  static constexpr size_t kWakeAt = 2;

  WriteBehind(size_t buffer_size, size_t lanes);
  // Waits for the writes handed over; the threads end.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  size_t buffer_size() const { return buffer_size_; }

  // Hands over the first `size` bytes of `bytes` to be written to the open
  // file `fd` (named `display_path` in a fault) after the writes to it
  // handed over before, and returns a free buffer. Throws the fault of a
  // write that failed before; where no thread can be started, writes at
  // once and throws FileFault when that fails. The file must stay open
  // until Finish() or Wait() returns; its Fd may move meanwhile.
  std::unique_ptr<char[]> Write(const Fd& fd, std::unique_ptr<char[]> bytes,
                                size_t size, const std::string& display_path);

  // Waits until every write handed over is done, then throws the fault of
  // the first that failed, if one did.
  void Finish();
  // Waits until every write handed over is done or dropped.
  void Wait() noexcept;
  // After Wait(): throws the fault of the first write that failed, if one
  // did.
  void ThrowIfFailed();

 private:
  struct Job {
    uint64_t number;  // in the order handed over
    intptr_t file;    // Fd::native() of the file
    std::unique_ptr<char[]> bytes;
    size_t size;
    std::string display_path;
  };
  struct Lane {
    std::deque<Job> jobs;
    bool writing = false;  // its thread holds a job taken from `jobs`
    bool idle = false;     // its thread waits for jobs
    std::condition_variable wake;
    std::thread thread;
  };

  // The thread of `lane`: takes its jobs in order until the object ends.
  void Work(Lane& lane);
  // Under `mutex_`.
  std::unique_ptr<char[]> FreeBuffer();
  bool AllDone() const;
  // Under `mutex_`: throws the first fault, once every lane is done.
  void ThrowFirstFault(std::unique_lock<std::mutex>& lock);

  const size_t buffer_size_;
  std::mutex mutex_;
  std::condition_variable done_;  // the owner waits on it
  std::vector<std::unique_ptr<Lane>> lanes_;
  uint64_t handed_over_ = 0;
  size_t waiting_ = 0;  // whether the owner waits for the lanes
  std::vector<std::unique_ptr<char[]>> free_;
  // The fault of the first write that failed, and its number.
  std::exception_ptr fault_;
  uint64_t fault_number_ = UINT64_MAX;
  bool ending_ = false;
  bool no_thread_ = false;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_WRITE_BEHIND_H_
