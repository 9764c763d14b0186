/*
 * Runs tasks on a bounded number of threads while their console output and commits show in the
 * order they were added. Add() queues a part and starts a worker if fewer than threads_ are at
 * work. Work() takes parts by index, runs each task without mutex_ and reports to Ended(), which
 * records a fault and calls Advance() when the part's turn has come. mutex_ guards the indexes
 * they share: next_, released_ and failed_. Finish() joins the workers and rethrows the fault that
 * counts.
 */
#include "io/ordered_tasks.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "io/interrupts.h"

namespace folianto {

size_t TaskThreads() {
  // hardware_concurrency() returns 0 when the number is unknown.
  return std::max<size_t>(std::thread::hardware_concurrency(), 1);
}

void OrderedTasks::HeldOutput::Release(std::ostream& target) {
  // The same lock as in xsputn(): bytes of a task still running land in held_ before this or in
  // the target after it, so their order holds.
  const std::lock_guard<std::mutex> lock(mutex_);
  target.write(held_.data(), static_cast<std::streamsize>(held_.size()));
  std::string().swap(held_);
  target_ = &target;
}

OrderedTasks::HeldOutput::int_type OrderedTasks::HeldOutput::overflow(
    int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  const char byte = traits_type::to_char_type(c);
  xsputn(&byte, 1);
  return c;
}

std::streamsize OrderedTasks::HeldOutput::xsputn(const char* bytes,
                                                 std::streamsize n) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (target_ != nullptr) {
    target_->write(bytes, n);
  } else {
    held_.append(bytes, static_cast<size_t>(n));
  }
  return n;
}

int OrderedTasks::HeldOutput::sync() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (target_ != nullptr) target_->flush();
  return 0;
}

OrderedTasks::Part::Part(Task part_task, const FileSet& run_files,
                         Console& run_console)
    : task(std::move(part_task)),
      stream(&output),
      console(stream, run_console),
      files(run_files.WithGate(&gate)) {}

OrderedTasks::OrderedTasks(const FileSet& files, Console& console,
                           size_t threads)
    : files_(files),
      console_(console),
      threads_(std::max<size_t>(threads, 1)),
      inline_(threads_ == 1) {}

OrderedTasks::~OrderedTasks() {
  if (finished_ || inline_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // The run ends without the parts: none of them commits any more.
  next_ = parts_.size();
  for (const std::unique_ptr<Part>& part : parts_) part->gate.Stop();
  // The wait gives up mutex_, which workers need to end their current part; they then find next_
  // at the end and leave.
  changed_.wait(lock, [this] { return working_ == 0; });
  lock.unlock();
  for (std::thread& thread : threads_started_) thread.join();
}

void OrderedTasks::Add(Task task) {
  if (inline_) {
    // A throw leaves through Add() itself; Finish() then has nothing to rethrow.
    task(files_, console_);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  parts_.push_back(std::make_unique<Part>(std::move(task), files_, console_));
  const size_t index = parts_.size() - 1;
  if (index > failed_) parts_[index]->gate.Stop();
  if (index == released_) Advance();
  // A busy worker looks at next_ again under mutex_ before it leaves, so it finds this part
  // without a new thread.
  if (working_ >= threads_) return;
  ++working_;
  try {
    threads_started_.push_back(
        StartThreadWithoutInterrupts([this] { Work(); }));
  } catch (const std::system_error&) {
    // No thread to spare: the part runs here, after those before it.
    lock.unlock();
    Work();
  }
}

void OrderedTasks::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (next_ < parts_.size()) {
    const size_t index = next_++;
    Part& part = *parts_[index];
    if (index <= failed_) {
      lock.unlock();
      try {
        part.task(part.files, part.console);
      } catch (...) {
        part.fault = std::current_exception();
      }
      lock.lock();
    }
    part.ended = true;
    Ended(index);
  }
  --working_;
  changed_.notify_all();
}

std::exception_ptr OrderedTasks::FaultOf(size_t index) const {
  const Part& part = *parts_[index];
  // A kept commit that failed came before whatever the part did after it.
  if (std::exception_ptr fault = part.gate.fault()) return fault;
  // What the task threw is known once it has ended.
  if (!part.ended || !part.fault) return nullptr;
  try {
    std::rethrow_exception(part.fault);
  } catch (const GateStopped&) {
    // Stopped by the fault of an earlier part.
    return nullptr;
  } catch (...) {
    return part.fault;
  }
}

void OrderedTasks::Fail(size_t index) {
  // Say part 2 fails first, then part 1: failed_ goes from 2 to 1. Part 1 could run on because
  // Fail(2) stops only from part 3.
  failed_ = std::min(failed_, index);
  for (size_t later = index + 1; later < parts_.size(); ++later) {
    parts_[later]->gate.Stop();
  }
}

void OrderedTasks::Ended(size_t index) {
  if (FaultOf(index)) Fail(index);
  if (index == released_) Advance();
}

void OrderedTasks::Advance() {
  while (released_ < parts_.size()) {
    Part& part = *parts_[released_];
    part.gate.Open();
    part.output.Release(console_.stream());
    // Opening the gate may itself turn up a fault, in a kept commit, while the task still runs.
    if (FaultOf(released_)) Fail(released_);
    if (!part.ended || released_ >= failed_) return;
    ++released_;
  }
}

void OrderedTasks::Finish() {
  if (inline_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return working_ == 0; });
  lock.unlock();
  for (std::thread& thread : threads_started_) thread.join();
  threads_started_.clear();
  // Set before the rethrow below, so that the destructor returns at once.
  finished_ = true;
  // Every part shown has ended; the console goes on from the last.
  const size_t shown = std::min(released_ + 1, parts_.size());
  for (size_t index = 0; index < shown; ++index) {
    parts_[index]->stream.flush();
    console_.Continue(parts_[index]->console);
  }
  if (failed_ < parts_.size()) std::rethrow_exception(FaultOf(failed_));
}

}  // namespace folianto
