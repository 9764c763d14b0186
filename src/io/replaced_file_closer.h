// ReplacedFileCloser, which closes the last descriptors of files that a run
// has replaced, beside the run instead of in its way.
#ifndef FOLIANTO_IO_REPLACED_FILE_CLOSER_H_
#define FOLIANTO_IO_REPLACED_FILE_CLOSER_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "io/descriptor_budget.h"
#include "io/fd.h"

namespace folianto {

// When a file is renamed over an older one, the older one's blocks are
// freed with its last reference. On some file systems (ext4 with online
// discard) that waits for the disk, milliseconds for a file of a few MiB,
// while the run could go on forming the next files. An AtomicFile that
// replaces a file keeps a descriptor of the old one across the rename and
// hands it over here; a thread of its own closes it, and with it frees the
// blocks. The thread does nothing else and takes no signal. At most
// kPending descriptors wait at once (Close() waits for room), so the files
// open at once stay bounded; the destructor waits until every descriptor
// handed over is closed.
class ReplacedFileCloser {
 public:
  static constexpr size_t kPending = kReplacedFilesPending;

  ReplacedFileCloser();
  ~ReplacedFileCloser();
  ReplacedFileCloser(const ReplacedFileCloser&) = delete;
  ReplacedFileCloser& operator=(const ReplacedFileCloser&) = delete;

  // Takes `fd` over and closes it soon; any thread may call it. The thread
  // starts with the first
  // descriptor; where it cannot start, the descriptor is closed at once.
  void Close(Fd fd);

 private:
  void CloseAll();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Fd> pending_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_REPLACED_FILE_CLOSER_H_
