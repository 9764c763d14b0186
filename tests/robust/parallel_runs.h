// The comparison of a run with one thread and the same run with more: the
// cases of the parallel-run tests, on every system and on POSIX alone.
#ifndef FOLIANTO_TESTS_ROBUST_PARALLEL_RUNS_H_
#define FOLIANTO_TESTS_ROBUST_PARALLEL_RUNS_H_

#include <functional>
#include <string>

namespace folianto::testing {

// Runs copies of the compendium `compendium`, each changed by `change`,
// with 1, 2 and 4 threads, each run inside `around` (which calls the run
// it is given: a limit for its lifetime, say). Expects the status `status`
// of the run with one thread, no temporary file left by any, and with more
// threads the files, console bytes, messages and status of one thread.
void ExpectThreadsGiveTheRunOfOneThread(
    const std::string& compendium,
    const std::function<void(const std::string& root)>& change, int status,
    const std::function<void(const std::function<void()>& run)>& around);

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_ROBUST_PARALLEL_RUNS_H_
