#include "io/replaced_file_closer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace folianto {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// More descriptors than may wait at once are all closed by the time the
// closer is gone, and the closer blocks no signal of the caller.
TEST(ReplacedFileCloserTest, ClosesEveryDescriptorHandedOver) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "f", "x");
  std::vector<int> fds;
  sigset_t before;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &before);
  {
    ReplacedFileCloser closer;
    for (size_t i = 0; i < 3 * ReplacedFileCloser::kPending; ++i) {
      const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      fds.push_back(fd);
      closer.Close(Fd(fd));
    }
  }
  for (int fd : fds) EXPECT_FALSE(IsOpen(fd)) << fd;
  sigset_t after;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EQ(::sigismember(&after, signal), ::sigismember(&before, signal));
  }
}

// The signals a process handles reach the run, never the closer's thread:
// it blocks the interrupting signals (and every other it can).
TEST(ReplacedFileCloserTest, TheThreadTakesNoSignal) {
  const auto tasks = [] {
    std::set<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
      found.insert(entry.path().filename().string());
    }
    return found;
  };
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "f", "x");
  const std::set<std::string> before = tasks();
  ReplacedFileCloser closer;
  const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
  closer.Close(Fd(fd));
  // Once the thread has closed it, it runs with its own mask (a thread
  // that is still starting blocks every signal for a moment).
  for (int wait = 0; IsOpen(fd) && wait < 10000; ++wait) ::usleep(1000);
  ASSERT_FALSE(IsOpen(fd));
  std::vector<std::string> started;
  for (const std::string& task : tasks()) {
    if (!before.count(task)) started.push_back(task);
  }
  ASSERT_EQ(started.size(), 1u);
  std::ifstream status("/proc/self/task/" + started[0] + "/status");
  std::string line;
  unsigned long long blocked = 0;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      blocked = std::stoull(line.substr(7), nullptr, 16);
    }
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    EXPECT_NE(blocked & (1ull << (signal - 1)), 0u) << signal;
  }
}

}  // namespace
}  // namespace folianto
