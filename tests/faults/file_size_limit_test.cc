// The program's own process under a limit of the file size (ulimit -f): the
// limit's signal does not kill it, and the write that fails is a file fault.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

TEST(FileSizeLimitTest, TheBinaryEndsWithAFileFaultNotTheSignal) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
  int err_pipe[2];
  ASSERT_EQ(::pipe(err_pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(err_pipe[1], STDERR_FILENO);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    // SIGXFSZ keeps the disposition it has by default: the end of the
    // process, unless the program itself sets it otherwise.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::setenv("SOURCE_DATE_EPOCH", testing::kTestEpoch, 1);
    const std::string binary = testing::ProgramBinary();
    ::execl(binary.c_str(), binary.c_str(), "--color=never", "-C",
            root.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  std::string err;
  char buffer[512];
  for (ssize_t n; (n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0;) {
    err.append(buffer, static_cast<size_t>(n));
  }
  ::close(err_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(err.starts_with("Folianto: Datei " + root + "/")) << err;
  EXPECT_TRUE(err.ends_with(": die Datei ist zu gro\xC3\x9F\n")) << err;
  EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
}

}  // namespace
}  // namespace folianto
