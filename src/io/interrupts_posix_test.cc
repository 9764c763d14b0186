#include "io/interrupts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "io/temporary_names.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// In a child process: the handlers, two temporary files of which one is
// forgotten (as after its rename), then `signal`.
TEST(InterruptsTest, InterruptRemovesTheRegisteredFilesOnly) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::ScopedTempDir dir;
    int err_pipe[2];
    ASSERT_EQ(::pipe(err_pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(err_pipe[1], STDERR_FILENO);
      InstallInterruptHandlers();
      const CreatedTemporary live = CreateTemporaryFile(dir / "live");
      const CreatedTemporary renamed = CreateTemporaryFile(dir / "renamed");
      if (!live.fd.valid() || !renamed.fd.valid()) ::_exit(99);
      if (::rename(renamed.path.c_str(), (dir / "renamed").c_str()) != 0) {
        ::_exit(98);
      }
      ForgetTemporary(renamed.path);
      ::raise(signal);
      ::_exit(97);
    }
    ::close(err_pipe[1]);
    std::string err;
    char buffer[256];
    for (ssize_t n; (n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0;) {
      err.append(buffer, static_cast<size_t>(n));
    }
    ::close(err_pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(err, "Folianto: abgebrochen\n");
    EXPECT_EQ(testing::ReadTree(dir.path()),
              (std::map<std::string, std::string>{{"renamed", ""}}));
  }
}

// In a child process with the handlers: `signal` comes while signals are
// held back. Let go, it ends the process as interrupted; ignored from then
// on before they are let go, as a run does once its outcome is decided, it
// is dropped and the process ends as it would have.
TEST(InterruptsTest, SignalHeldBackIsDroppedOnceIgnored) {
  for (const bool ignored : {false, true}) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::to_string(signal) + (ignored ? ", ignored" : ""));
      const pid_t child = ::fork();
      if (child == 0) {
        ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
        InstallInterruptHandlers();
        {
          const InterruptsDeferred deferred;
          ::raise(signal);
          if (ignored) IgnoreInterruptsFromNow();
        }
        ::raise(signal);  // once ignored, a later one goes unheeded too
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), ignored ? 0 : 128 + signal);
    }
  }
}

}  // namespace
}  // namespace folianto
