#include "io/root_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/file_fault.h"
#include "tests/support/folder_lock.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// What a shared lock of another holder meets on `path`: 0 when it could
// be taken, else errno (EWOULDBLOCK while a RootLock holds the folder).
int SharedLockResult(const std::string& path) {
  return testing::FolderLock(path, LOCK_SH).result();
}

TEST(RootLockTest, EveryFolderIsHeldExclusivelyUntilTheEnd) {
  testing::ScopedTempDir dir;
  for (const char* folder : {"root", "root/input", "root/temp", "elsewhere"}) {
    testing::MakeDirs(dir / folder);
  }
  // html/ is a link to a folder outside the root.
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "root/html");
  const std::vector<std::string> paths = {dir / "root", dir / "root/input",
                                          dir / "root/temp", dir / "root/html"};
  std::vector<LockedFolder> folders;
  folders.reserve(paths.size());
  for (const std::string& path : paths) folders.push_back({path, path});
  {
    int waits = 0;
    const RootLock lock(folders, [&] { ++waits; });
    EXPECT_TRUE(lock.locked());
    EXPECT_EQ(waits, 0);
    for (const std::string& path : paths) {
      EXPECT_EQ(SharedLockResult(path), EWOULDBLOCK) << path;
    }
    EXPECT_EQ(SharedLockResult(dir / "elsewhere"), EWOULDBLOCK);
  }
  for (const std::string& path : paths) EXPECT_EQ(SharedLockResult(path), 0) << path;
}

TEST(RootLockTest, AFolderNamedTwiceIsLockedOnce) {
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "root");
  std::filesystem::create_directory_symlink(dir / "root", dir / "link");
  // Two locks of one process on one folder through two descriptors would
  // wait for each other; the wait is cut short here.
  const auto lock_twice = [&] {
    const RootLock lock({{dir / "root", "root"}, {dir / "link", "link"}, {dir / "root", "root"}},
                        [] { throw std::runtime_error("waited for itself"); });
    EXPECT_TRUE(lock.locked());
    EXPECT_EQ(SharedLockResult(dir / "root"), EWOULDBLOCK);
  };
  EXPECT_NO_THROW(lock_twice());
}

// While another holder keeps folders locked, the lock says so once, then
// waits; here the holder lets go when it is told.
TEST(RootLockTest, WaitsOnceForFoldersThatAnotherHolds) {
  testing::ScopedTempDir dir;
  const std::vector<std::string> paths = {dir / "a", dir / "b", dir / "c"};
  for (const std::string& path : paths) testing::MakeDirs(path);
  std::vector<LockedFolder> folders;
  folders.reserve(paths.size());
  for (const std::string& path : paths) folders.push_back({path, path});
  const struct {
    const char* name;
    std::vector<size_t> held;
    int waits;
  } cases[] = {
      {"none held", {}, 0},
      {"one held", {1}, 1},
      {"two held", {0, 2}, 1},
      {"all held", {0, 1, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<testing::FolderLock>> held;
    for (size_t index : c.held) {
      held.push_back(std::make_unique<testing::FolderLock>(paths[index], LOCK_EX));
      ASSERT_EQ(held.back()->result(), 0);
    }
    int waits = 0;
    const RootLock lock(folders, [&] {
      ++waits;
      for (auto& own : held) own->Release();
    });
    EXPECT_TRUE(lock.locked());
    EXPECT_EQ(waits, c.waits);
    for (const std::string& path : paths) EXPECT_EQ(SharedLockResult(path), EWOULDBLOCK);
  }
}

// The locks are taken in the order of device and inode numbers, whatever
// the order in which the folders are named: a holder of the first folder
// in that order keeps every other folder free.
TEST(RootLockTest, LocksAreTakenInInodeOrder) {
  testing::ScopedTempDir dir;
  std::vector<std::string> paths = {dir / "a", dir / "b", dir / "c", dir / "d"};
  for (const std::string& path : paths) testing::MakeDirs(path);
  const auto inode = [](const std::string& path) {
    struct stat info;
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
  };
  std::sort(paths.begin(), paths.end(),
            [&](const std::string& x, const std::string& y) { return inode(x) < inode(y); });
  // Named from the last in order to the first.
  std::vector<LockedFolder> folders;
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) folders.push_back({*it, *it});
  for (size_t held = 0; held < paths.size(); ++held) {
    SCOPED_TRACE("held: folder " + std::to_string(held) + " in inode order");
    testing::FolderLock own(paths[held], LOCK_EX);
    ASSERT_EQ(own.result(), 0);
    const RootLock lock(folders, [&] {
      // While it waits for the held folder, it holds exactly those before.
      for (size_t i = 0; i < paths.size(); ++i) {
        if (i == held) continue;
        EXPECT_EQ(SharedLockResult(paths[i]), i < held ? EWOULDBLOCK : 0) << i;
      }
      own.Release();
    });
    EXPECT_TRUE(lock.locked());
  }
}

TEST(RootLockTest, AFolderThatCannotBeOpenedIsAFileFault) {
  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "root");
  try {
    const RootLock lock({{dir / "root", "root"}, {dir / "missing", "shown/missing"}}, [] {});
    ADD_FAILURE() << "no fault";
  } catch (const FileFault& fault) {
    EXPECT_EQ(std::string(fault.what()),
              "Folianto: Verzeichnis shown/missing kann nicht ge\xC3\xB6"
              "ffnet werden: Datei oder Verzeichnis nicht vorhanden");
  }
  // The folder opened before is not left locked.
  EXPECT_EQ(SharedLockResult(dir / "root"), 0);
}

}  // namespace
}  // namespace folianto
