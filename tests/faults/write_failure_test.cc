// A write that fails part-way through a run: the run ends with a file fault,
// the file it was writing is left as it was, and no temporary file remains.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "driver/run_main.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;

struct ChildResult {
  int status = -1;
  std::string err;
};

// Runs the program on `root` in a child process whose files may not grow
// beyond `limit` bytes; a write beyond it fails with EFBIG.
ChildResult RunWithFileSizeLimit(const std::string& root, rlim_t limit) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ProcessEnvironment env;
    env.source_date_epoch = testing::kTestEpoch;
    std::ostringstream out, err;
    const int status = RunMain({"-C", root}, env, out, err);
    const std::string message = err.str();
    if (::write(pipe_fds[1], message.data(), message.size()) < 0) ::_exit(99);
    ::_exit(status);
  }
  ::close(pipe_fds[1]);
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    result.err.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return result;
}

// Runs the program with `args` on `root` in a child process as a user whom
// the folders' modes bind: the test's own user, or "nobody" when the test
// runs as root (whom no mode stops).
ChildResult RunAsUser(const std::string& root, std::vector<std::string> args) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                             ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    ProcessEnvironment env;
    env.source_date_epoch = testing::kTestEpoch;
    args.insert(args.begin(), {"-C", root});
    std::ostringstream out, err;
    const int status = RunMain(args, env, out, err);
    const std::string message = err.str();
    if (::write(pipe_fds[1], message.data(), message.size()) < 0) ::_exit(99);
    ::_exit(status);
  }
  ::close(pipe_fds[1]);
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    result.err.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return result;
}

// The path that a message "Folianto: Datei <path> kann nicht ..." names.
std::string FaultPath(const std::string& message) {
  const std::string prefix = "Folianto: Datei ";
  if (message.rfind(prefix, 0) != 0) return std::string();
  return message.substr(prefix.size(),
                        message.find(" kann nicht") - prefix.size());
}

TEST(WriteFailureTest, FileFaultLeavesTheTargetAsItWasAndNoTemporaryFile) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
  const auto inputs = testing::ReadTree(root);
  // A first, complete run puts every output in place.
  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  const auto complete = testing::ReadTree(root);

  // Limits that let the run fail in different phases.
  for (rlim_t limit : {rlim_t{1000}, rlim_t{5000}, rlim_t{20000}}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    // Every output differs from what the run writes from its first byte on,
    // so that the run has to write each one in full, as over the outputs of
    // another index source.
    for (const auto& [name, bytes] : complete) {
      if (inputs.count(name) == 0) {
        testing::WriteFile((fs::path(root) / name).string(), "~" + bytes);
      }
    }
    const auto before = testing::ReadTree(root);
    const ChildResult result = RunWithFileSizeLimit(root, limit);
    EXPECT_EQ(result.status, 1);
    const std::string marker = " kann nicht geschrieben werden: die Datei ist zu gro\xC3\x9F\n";
    ASSERT_NE(result.err.find(marker), std::string::npos) << result.err;
    // "Folianto: Datei <path> kann nicht geschrieben werden: ..."
    const std::string path = FaultPath(result.err);
    ASSERT_FALSE(path.empty()) << result.err;
    const std::string relative = fs::relative(path, root).generic_string();
    ASSERT_TRUE(before.count(relative)) << relative;
    EXPECT_EQ(testing::ReadFile(path), before.at(relative))
        << relative << " changed by the failed run";
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    // Every other file is whole: as it was, or as the run completed it.
    for (const auto& [name, bytes] : testing::ReadTree(root)) {
      EXPECT_TRUE(bytes == before.at(name) || bytes == complete.at(name))
          << name << " is neither the old nor the new file";
    }
  }
  // On a fresh root the file that failed is absent afterwards.
  const std::string fresh = dir / "fresh";
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", fresh);
  const ChildResult result = RunWithFileSizeLimit(fresh, 5000);
  EXPECT_EQ(result.status, 1);
  const std::string path = FaultPath(result.err);
  ASSERT_FALSE(path.empty()) << result.err;
  EXPECT_FALSE(testing::FileExists(path)) << path;
  EXPECT_EQ(testing::TemporaryFilesBelow(fresh), std::vector<std::string>{});

  // Whatever the failed runs completed, a new run gives the same files.
  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  EXPECT_EQ(testing::ReadTree(root), complete);
}

// An output that agrees with the new content up to a byte beyond the limit:
// the run fails while it starts the new file with the agreeing part, and the
// old file stays as it was, with no temporary file beside it. Every other
// output agrees and is left alone.
TEST(WriteFailureTest, FailureAtTheFirstDifferingByteLeavesTheFileAsItWas) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  const auto complete = testing::ReadTree(root);

  constexpr rlim_t kLimit = 4096;
  std::string changed = complete.at("B-60.tex");
  ASSERT_GT(changed.size(), 2 * kLimit);
  changed[changed.size() - 10] ^= 0x20;  // a letter of the last lines
  testing::WriteFile(root + "/B-60.tex", changed);
  const auto before = testing::ReadTree(root);

  const ChildResult result = RunWithFileSizeLimit(root, kLimit);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Folianto: Datei " + root +
                            "/B-60.tex kann nicht geschrieben werden: die Datei ist "
                            "zu gro\xC3\x9F\n");
  EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
  EXPECT_EQ(testing::ReadTree(root), before);

  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  EXPECT_EQ(testing::ReadTree(root), complete);
}

// A folder in which no temporary file can be created is named as such: the
// file it would have become exists (b-29.zvk for --sort) or does not matter.
TEST(WriteFailureTest, WriteProtectedFolderIsNamedForItsTemporary) {
  struct Case {
    const char* folder;  // made write-protected
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"input", {"--sort"}},  // b-29.zvk is there, with a line out of order
      {"temp", {}},           // the work files
      {"html", {}},           // the pages, on a root whose work files exist
      {"", {}},               // the root: the LaTeX files, the error log
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("folder \"") + c.folder + "\"");
    testing::ScopedTempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string root = dir / "compendium";
    testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
    // Every folder and file may be written by anyone, save the one folder.
    ASSERT_EQ(::chmod(root.c_str(), 0777), 0);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      ASSERT_EQ(
          ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666), 0);
    }
    if (std::string(c.folder) == "html") {
      ASSERT_EQ(testing::RunFolianto(root).status, 0);
      for (const auto& entry : fs::directory_iterator(root + "/html")) {
        ::remove(entry.path().c_str());
      }
    }
    const std::string source = testing::ReadFile(root + "/input/b-29.zvk");
    const std::string last_line =
        source.substr(source.rfind('\n', source.size() - 2) + 1);
    // The last spell line again in front of the first one: out of order.
    testing::WriteFile(root + "/input/b-29.zvk", last_line + source);
    const std::string folder = *c.folder == '\0' ? root : root + "/" + c.folder;
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const ChildResult result = RunAsUser(root, c.args);
    ::chmod(folder.c_str(), 0777);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Folianto: im Ordner " + folder +
                              " kann keine tempor\xC3\xA4re Datei angelegt "
                              "werden: keine Berechtigung\n");
    EXPECT_EQ(testing::ReadFile(root + "/input/b-29.zvk"), last_line + source);
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace folianto
