// Whole runs over outputs that the user has set up: outputs and folders
// that are symbolic links, modes of replaced files, and a read-only root
// whose outputs are all unchanged.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;

std::string ExampleCopy(const testing::ScopedTempDir& dir) {
  const std::string root = dir / "compendium";
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
  return root;
}

struct Identity {
  ino_t inode = 0;
  int64_t mtime_ns = 0;
  mode_t mode = 0;
  bool operator==(const Identity&) const = default;
};

// Inode, modification time and mode of every entry below `root` (links
// as links).
std::map<std::string, Identity> Identities(const std::string& root) {
  std::map<std::string, Identity> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    found[fs::relative(entry.path(), root).generic_string()] = {
        info.st_ino,
        int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
        info.st_mode};
  }
  return found;
}

// A class page that is a symbolic link ends the run with the fault that
// names it before anything is written: the link and the file it points to
// stay, no temporary file is left. An html/ folder that is a link is
// written through like any folder.
TEST(OutputsInPlaceTest, SymbolicLinksAmongTheOutputs) {
  testing::ScopedTempDir dir;
  const std::string root = ExampleCopy(dir);
  testing::WriteFile(dir / "book/MCLSBM.htm", "the book's own copy\r\n");
  ASSERT_EQ(::symlink((dir / "book/MCLSBM.htm").c_str(),
                      (root + "/html/MCLSBM.htm").c_str()),
            0);
  const testing::RunResult linked = testing::RunFolianto(root);
  EXPECT_EQ(linked.status, 1);
  EXPECT_EQ(linked.err,
            "Folianto: Datei " + root +
                "/html/MCLSBM.htm ist ein symbolischer Verweis; Folianto "
                "ersetzt keine Verweise (den Verweis entfernen oder umgekehrt "
                "auf diese Datei verweisen)\n");
  struct stat info {};
  ASSERT_EQ(::lstat((root + "/html/MCLSBM.htm").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(testing::ReadFile(dir / "book/MCLSBM.htm"), "the book's own copy\r\n");
  EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
  EXPECT_FALSE(testing::FileExists(root + "/B-60.tex"));
  EXPECT_FALSE(testing::FileExists(root + "/temp/full_m.zvk"));

  // html/ itself a link into another tree: the run completes there.
  ASSERT_EQ(::unlink((root + "/html/MCLSBM.htm").c_str()), 0);
  fs::rename(root + "/html", dir / "web");
  ASSERT_EQ(::symlink((dir / "web").c_str(), (root + "/html").c_str()), 0);
  const testing::RunResult through = testing::RunFolianto(root);
  EXPECT_EQ(through.status, 0) << through.err;
  EXPECT_TRUE(testing::FileExists(dir / "web/MCLSBM.htm"));
  ASSERT_EQ(::lstat((root + "/html").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A changed page or index keeps the mode the user gave it.
TEST(OutputsInPlaceTest, ChangedOutputsKeepTheirModes) {
  testing::ScopedTempDir dir;
  const std::string root = ExampleCopy(dir);
  ASSERT_EQ(testing::RunFolianto(root).status, 0);
  const struct {
    const char* file;
    mode_t mode;
  } cases[] = {{"html/MCLSBM.htm", 0600}, {"B-60.tex", 0444},
               {"html/Mindex2.htm", 0640}};
  for (const auto& c : cases) {
    testing::WriteFile(root + "/" + c.file, "changed by hand\r\n");
    ASSERT_EQ(::chmod((root + "/" + c.file).c_str(), c.mode), 0);
  }
  const testing::RunResult run = testing::RunFolianto(root);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& c : cases) {
    struct stat info {};
    ASSERT_EQ(::stat((root + "/" + c.file).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.file;
    EXPECT_NE(testing::ReadFile(root + "/" + c.file), "changed by hand\r\n");
  }
}

void MakeTree(const std::string& root, mode_t folders, mode_t files) {
  ASSERT_EQ(::chmod(root.c_str(), folders), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::chmod(entry.path().c_str(),
                      entry.is_directory() ? folders : files),
              0);
  }
}

// Runs the program `binary` on `root` as a user who may not write there:
// the test's own user, or "nobody" when the test runs as root (whom no mode
// stops). Gives the status and standard error.
std::pair<int, std::string> RunAsReader(const std::string& binary,
                                        const std::string& root) {
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return {-1, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err_pipe[1], STDERR_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, STDOUT_FILENO);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
         ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    ::setenv("SOURCE_DATE_EPOCH", testing::kTestEpoch, 1);
    ::unsetenv("NO_COLOR");
    ::unsetenv("TMPDIR");  // the system's temporary folder, /tmp
    ::execl(binary.c_str(), binary.c_str(), "-C", root.c_str(), nullptr);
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
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// A rerun whose outputs are all unchanged completes on a root that it may
// not write, also where B-29.tex sets entries aside beyond memory (few
// schools with thousands of spells each): the scratch space goes to the
// system's temporary folder, and nothing below the root changes.
TEST(OutputsInPlaceTest, UnchangedRerunOnAReadOnlyRoot) {
  testing::ScopedTempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string root = dir / "compendium";
  const int spells = testing::kSanitizedBuild ? 4000 : 20000;
  ASSERT_TRUE(testing::GenerateCompendium(root, spells, 2, 2, 2));
  ASSERT_EQ(testing::ChildRun(root).Wait().status, 0);
  // The school index holds more per school than it keeps in memory.
  ASSERT_GT(fs::file_size(root + "/B-29.tex"), 2u * 16 * 1024 * 4);
  // A copy of the program beside the root, since "nobody" may not reach
  // the build folder (a checkout in a private folder).
  const std::string binary = dir / "folianto";
  fs::copy_file(testing::ProgramBinary(), binary);
  fs::permissions(binary, fs::perms(0755));
  MakeTree(root, 0555, 0444);
  const auto before = Identities(root);
  const auto [status, err] = RunAsReader(binary, root);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(Identities(root), before);
  MakeTree(root, 0755, 0644);
}

}  // namespace
}  // namespace folianto
