/*
 * Checks the parser of temporary names against a table, then checks that created files bear names
 * which the parser accepts, and last sends real signals to a forked child. The parent judges that
 * child by its exit status, its standard error and the files left in the folder.
 */
#include "io/temporary_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_files.h"

namespace folianto {
namespace {

TEST(TemporaryFilesTest, TargetOfATemporaryName) {
  // Names are taken apart from the right, so a target may itself hold dots and dashes: in
  // ".x-1.5-6.tmp" the last dash gives the counter 6, the last dot before it the process id 5, and
  // "x-1" is left.
  const struct {
    const char* name;
    const char* target;  // empty: not a temporary name
  } cases[] = {
      {".B-60.tex.1234-0.tmp", "B-60.tex"},
      {".MCLSBM.htm.99-4294967295.tmp", "MCLSBM.htm"},
      {".spill.7-12.tmp", "spill"},
      {".a.b.c.1-2.tmp", "a.b.c"},
      {".x-1.5-6.tmp", "x-1"},
      {".x.1-2.tmp.bak", ""},
      {"x.1-2.tmp", ""},    // no leading dot
      {"..1-2.tmp", ""},    // no name
      {".x.1-.tmp", ""},    // no counter
      {".x.-2.tmp", ""},    // no process id
      {".x.1-02.tmp", ""},  // leading zeros are never written
      {".x.01-2.tmp", ""},
      {".x.1a-2.tmp", ""},
      {".x.1-2.TMP", ""},
      {".x.12345678901-2.tmp", ""},  // longer than any process id
      {".x1-2.tmp", ""},
      {".tmp", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemporaryTarget(c.name), c.target) << c.name;
  }
}

TEST(TemporaryFilesTest, CreatedNamesAreTemporaryNamesOfTheirTarget) {
  testing::ScopedTempDir dir;
  const CreatedTemporary first = CreateTemporaryFile(dir / "B-29.tex");
  const CreatedTemporary second = CreateTemporaryFile(dir / "B-29.tex");
  ASSERT_GE(first.fd, 0);
  ASSERT_GE(second.fd, 0);
  EXPECT_NE(first.path, second.path);
  for (const CreatedTemporary* created : {&first, &second}) {
    const std::string name = created->path.substr(created->path.rfind('/') + 1);
    EXPECT_EQ(TemporaryTarget(name), "B-29.tex") << name;
    ::close(created->fd);
    ::unlink(created->path.c_str());
    // Comes after the unlink, so that the path stays registered for as long as the file exists.
    ForgetTemporary(created->path);
  }
  // A missing folder gives ENOENT, which is not retried under another number; the failed call has
  // freed its own slot, so nothing is left to forget here.
  const CreatedTemporary missing = CreateTemporaryFile(dir / "none/B-29.tex");
  EXPECT_EQ(missing.fd, -1);
  EXPECT_EQ(missing.error, ENOENT);
}

// In a child process: the handlers, two temporary files of which one is
// forgotten (as after its rename), then `signal`.
TEST(TemporaryFilesTest, InterruptRemovesTheRegisteredFilesOnly) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::ScopedTempDir dir;
    int err_pipe[2];
    ASSERT_EQ(::pipe(err_pipe), 0);
    // The handler ends its process with _exit, so it has to run in a child.
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(err_pipe[1], STDERR_FILENO);
      InstallInterruptHandlers();
      const CreatedTemporary live = CreateTemporaryFile(dir / "live");
      const CreatedTemporary renamed = CreateTemporaryFile(dir / "renamed");
      // Leaving by _exit skips the destructor of dir, which belongs to the parent too. The codes
      // 97 to 99 cannot be mistaken for an interruption, which gives 129, 130 or 143.
      if (live.fd < 0 || renamed.fd < 0) ::_exit(99);
      if (::rename(renamed.path.c_str(), (dir / "renamed").c_str()) != 0) {
        ::_exit(98);
      }
      ForgetTemporary(renamed.path);
      ::raise(signal);
      ::_exit(97);
    }
    ::close(err_pipe[1]);
    // Reads until end of file, which comes only because the parent has closed its own copy of the
    // write end.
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

}  // namespace
}  // namespace folianto
