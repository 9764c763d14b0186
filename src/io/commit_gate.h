// CommitGate, which holds the commits of a part of a run back until the
// parts before it have ended, so that outputs are replaced in run order
// however the parts run beside one another.
#ifndef FOLIANTO_IO_COMMIT_GATE_H_
#define FOLIANTO_IO_COMMIT_GATE_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>

#include "io/atomic_file.h"
#include "io/descriptor_budget.h"

namespace folianto {

// Thrown into a part of a run whose gate was stopped: an earlier part
// ended the run, or a commit kept by the gate failed. It is never the
// fault that a run reports.
class GateStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "gate stopped"; }
};

// The gate of one part of a run. While it is closed, a sealed file handed
// over is kept, its temporary file in place (registered, no descriptor
// open), and the part goes on; Open() replaces the kept targets in the
// order they came, and later files are replaced as they come. A closed
// gate keeps at most kKept files; a part with more waits in Commit until
// the gate opens. Every member may be called from any thread.
class CommitGate {
 public:
  static constexpr size_t kKept = kCommitsKept;

  explicit CommitGate(bool open = false) : open_(open) {}
  CommitGate(const CommitGate&) = delete;
  CommitGate& operator=(const CommitGate&) = delete;

  // Takes a sealed file (AtomicFile::Seal): replaces its target now when
  // the gate is open, keeps it otherwise. Throws GateStopped when the gate
  // is stopped (the file is discarded), and what the replacing throws.
  void Commit(AtomicFile&& file);
  // Throws GateStopped when the gate is stopped.
  void ThrowIfStopped() const;

  // Replaces the targets of the kept files in order and lets later files
  // through. When one fails, its fault is kept (fault()), the files after
  // it are discarded and the gate is stopped.
  void Open() noexcept;
  // Discards the kept files (their targets stay as they are) and makes
  // every later Commit and ThrowIfStopped throw GateStopped.
  void Stop() noexcept;

  // The fault of a kept file's replacing, if there was one.
  std::exception_ptr fault() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_;
  bool stopped_ = false;
  std::deque<AtomicFile> kept_;
  std::exception_ptr fault_;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_COMMIT_GATE_H_
