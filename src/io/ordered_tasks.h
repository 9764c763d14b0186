// OrderedTasks, which runs parts of a run side by side on threads of their
// own and lets them be seen one after the other: each part's console lines
// and the commits of its outputs come after those of every part added
// before it, exactly as if the parts had run in that order.
#ifndef FOLIANTO_IO_ORDERED_TASKS_H_
#define FOLIANTO_IO_ORDERED_TASKS_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "io/commit_gate.h"
#include "io/console.h"
#include "io/file_set.h"

namespace folianto {

// The threads that the parts of a run may use: one per processor the
// machine has, at least one.
size_t TaskThreads();

// The parts of a run that do not depend on one another's files, added in
// run order. A part gets a file set whose commits pass its gate
// (io/commit_gate.h), which opens when the part before it has ended, and a
// console whose lines are held until then and shown as they come after;
// a part may wait for what an earlier part hands it, never for a later
// one. A fault of a part ends the run as it would have ended in run order:
// the parts before it end as they would, the commits it made before its
// fault are made, the parts after it are stopped (their kept files
// discarded, their next file throws GateStopped), and Finish() throws the
// fault of the first part in run order that had one.
//
// The threads hold interruptions back for good (io/interrupts.h), so that
// the run's own thread takes them. With one thread every part runs in the
// calling thread as Add() takes it, with the run's own file set and
// console.
class OrderedTasks {
 public:
  using Task = std::function<void(const FileSet& files, Console& console)>;

  // `files` and `console` must outlive the tasks; nothing else may write
  // to the console until Finish() returns.
  OrderedTasks(const FileSet& files, Console& console, size_t threads);
  // Stops the parts that did not end and waits for them.
  ~OrderedTasks();
  OrderedTasks(const OrderedTasks&) = delete;
  OrderedTasks& operator=(const OrderedTasks&) = delete;

  // Starts `task` as the next part, now or when a thread is free.
  void Add(Task task);
  // Waits for every part; throws the first fault in run order. The run's
  // console then stands as the last part shown left it.
  void Finish();

 private:
  // A console stream that holds its bytes until it is released, and from
  // then writes them to the released stream.
  class HeldOutput : public std::streambuf {
   public:
    void Release(std::ostream& target);

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize n) override;
    int sync() override;

   private:
    std::mutex mutex_;
    std::string held_;
    std::ostream* target_ = nullptr;
  };

  struct Part {
    Part(Task task, const FileSet& run_files, Console& run_console);
    Task task;
    CommitGate gate;
    HeldOutput output;
    std::ostream stream;
    Console console;
    FileSet files;
    std::exception_ptr fault;  // what the task threw
    bool ended = false;
  };

  // Takes parts in order and runs them until none is left.
  void Work();
  // Under `mutex_`: the part `index` has ended, or its gate found a fault.
  void Ended(size_t index);
  // Under `mutex_`: opens the gate and shows the console of every part
  // whose turn has come.
  void Advance();
  // Under `mutex_`: the fault of part `index` that counts, if any.
  std::exception_ptr FaultOf(size_t index) const;
  // Under `mutex_`: a fault of part `index` stops every part after it.
  void Fail(size_t index);

  const FileSet& files_;
  Console& console_;
  const size_t threads_;
  const bool inline_;  // every part runs in Add()

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Part>> parts_;
  size_t next_ = 0;           // the first part not started
  size_t released_ = 0;       // the part whose turn it is
  size_t failed_ = SIZE_MAX;  // the first part in run order with a fault
  size_t working_ = 0;        // threads in Work()
  std::vector<std::thread> threads_started_;
  bool finished_ = false;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_ORDERED_TASKS_H_
