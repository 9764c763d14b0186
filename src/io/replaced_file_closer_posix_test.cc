#include "io/replaced_file_closer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

}  // namespace
}  // namespace folianto
