// The folder locks on Windows: named mutexes, seen from another thread of
// the process as another run sees them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "io/root_lock.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

TEST(RootLockWindowsTest, ASecondRunWaitsOnceUntilTheFirstEnds) {
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "input");
  const std::vector<LockedFolder> first_names = {{dir.path(), "root"},
                                                 {dir / "input", "input"}};
  // The same folders under other names: "\" and a step through "input".
  const std::vector<LockedFolder> second_names = {
      {dir / "input/..", "root"}, {dir.path() + "\\input", "input"}};
  std::atomic<bool> first_ended = false;
  int waits = 0;
  bool got_it_after_the_end = false;
  auto first = std::make_unique<RootLock>(first_names, [] {});
  ASSERT_TRUE(first->locked());
  std::thread second([&] {
    const RootLock lock(second_names, [&] { ++waits; });
    got_it_after_the_end = first_ended && lock.locked();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  first_ended = true;
  first.reset();
  second.join();
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(got_it_after_the_end);
}

TEST(RootLockWindowsTest, ALockThatAKilledRunLeftCountsAsTaken) {
  // A thread that ends holding the mutex leaves it abandoned, as a run
  // killed outright does.
  testing::ScopedTempDir dir;
  const std::vector<LockedFolder> folders = {{dir.path(), "root"}};
  std::thread killed([&] {
    // Never released: the run was killed.
    new RootLock(folders,
                 [] {});  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)
  });
  killed.join();
  int waits = 0;
  const RootLock lock(folders, [&] { ++waits; });
  EXPECT_TRUE(lock.locked());
  EXPECT_EQ(waits, 0);
}

}  // namespace
}  // namespace folianto
