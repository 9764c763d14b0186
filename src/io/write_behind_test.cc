#include "io/write_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/file_fault.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

constexpr size_t kBuffer = 8;

// Hands `text` (at most one buffer) over for `fd`, as a file's owner does.
void HandOver(WriteBehind& behind, int fd, const std::string& text,
              const std::string& name) {
  std::unique_ptr<char[]> bytes(new char[kBuffer]);
  std::memcpy(bytes.get(), text.data(), text.size());
  std::unique_ptr<char[]> free =
      behind.Write(fd, std::move(bytes), text.size(), name);
  ASSERT_NE(free, nullptr);
}

// Files open for writing, and, opened only for reading so that a write to
// them fails, files whose descriptors fall into one lane or the other.
class WriteBehindTest : public ::testing::Test {
 protected:
  int OpenWritable(const std::string& name) {
    const int fd = ::open((dir_ / name).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }
  // A read-only descriptor in lane `lane` of two.
  int OpenFailing(size_t lane) {
    testing::WriteFile(dir_ / "read-only", "");
    for (;;) {
      const int fd = ::open((dir_ / "read-only").c_str(), O_RDONLY | O_CLOEXEC);
      EXPECT_GE(fd, 0);
      fds_.push_back(fd);
      if (static_cast<size_t>(fd) % 2 == lane) return fd;
    }
  }
  ~WriteBehindTest() override {
    for (int fd : fds_) ::close(fd);
  }

  testing::ScopedTempDir dir_;
  std::vector<int> fds_;
};

// Many buffers for several files in two lanes, more than may wait at once:
// each file gets its bytes in the order they were handed over.
TEST_F(WriteBehindTest, EachFileGetsItsBuffersInOrder) {
  std::map<std::string, std::string> expected;
  {
    WriteBehind behind(kBuffer, 2);
    std::map<std::string, int> files;
    for (const char* name : {"a", "b", "c"}) files[name] = OpenWritable(name);
    for (int n = 0; n < 200; ++n) {
      for (const auto& [name, fd] : files) {
        const std::string piece = name + std::to_string(n % 10) + ";";
        HandOver(behind, fd, piece, name);
        expected[name] += piece;
      }
    }
    behind.Finish();
    for (const auto& [name, text] : expected) {
      EXPECT_EQ(testing::ReadFile(dir_ / name), text) << name;
    }
  }
}

// Writes that fail: the fault is that of the write handed over first that
// failed, in either lane and whichever lane fails first; the writes handed
// over before it are done, and once it is known no more are taken.
TEST_F(WriteBehindTest, TheFirstWriteThatFailsIsTheFault) {
  for (size_t first_lane : {0, 1}) {
    SCOPED_TRACE("the first failing write in lane " +
                 std::to_string(first_lane));
    const int before = OpenWritable("before");
    const int first = OpenFailing(first_lane);
    const int second = OpenFailing(1 - first_lane);
    const int after = OpenWritable("after");
    WriteBehind behind(kBuffer, 2);
    HandOver(behind, before, "vorher", "before");
    HandOver(behind, first, "x", "first");
    HandOver(behind, second, "y", "second");
    std::string fault;
    try {
      HandOver(behind, after, "nachher", "after");
      behind.Finish();
    } catch (const FileFault& caught) {
      fault = caught.what();
    }
    EXPECT_EQ(fault.rfind("Folianto: Datei first kann nicht geschrieben", 0),
              0u)
        << fault;
    EXPECT_EQ(testing::ReadFile(dir_ / "before"), "vorher");
    // Later writes throw it as well.
    EXPECT_THROW(HandOver(behind, before, "mehr", "before"), FileFault);
    EXPECT_EQ(testing::ReadFile(dir_ / "before"), "vorher");
  }
}

}  // namespace
}  // namespace folianto
