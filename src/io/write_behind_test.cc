#include "io/write_behind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/fd.h"
#include "io/file_fault.h"
#include "io/platform.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

constexpr size_t kBuffer = 8;

// Hands `text` (at most one buffer) over for `fd`, as a file's owner does.
void HandOver(WriteBehind& behind, const Fd& fd, const std::string& text,
              const std::string& name) {
  std::unique_ptr<char[]> bytes(new char[kBuffer]);
  std::memcpy(bytes.get(), text.data(), text.size());
  std::unique_ptr<char[]> free =
      behind.Write(fd, std::move(bytes), text.size(), name);
  ASSERT_NE(free, nullptr);
}

// The lane of two that the file `fd` falls into.
size_t LaneOf(const Fd& fd) {
  return static_cast<size_t>(fd.native() / kNativeFileStep) % 2;
}

// Files open for writing, and, opened only for reading so that a write to
// them fails, files that fall into one lane or the other. Each stays open
// as long as the fixture.
class WriteBehindTest : public ::testing::Test {
 protected:
  const Fd& OpenWritable(const std::string& name) {
    files_.push_back(CreateNewFile(dir_ / name, /*read_too=*/false));
    EXPECT_TRUE(files_.back().valid()) << name;
    return files_.back();
  }
  // A read-only file in lane `lane` of two.
  const Fd& OpenFailing(size_t lane) {
    if (!testing::FileExists(dir_ / "read-only")) {
      testing::WriteFile(dir_ / "read-only", "");
    }
    for (;;) {
      RegularFile opened =
          OpenRegularFile(dir_ / "read-only", /*follow_links=*/false);
      EXPECT_TRUE(opened.fd.valid());
      files_.push_back(std::move(opened.fd));
      if (LaneOf(files_.back()) == lane) return files_.back();
    }
  }

  testing::ScopedTempDir dir_;
  // A deque, so that the files stay where they are as more come.
  std::deque<Fd> files_;
};

// Many buffers for several files in two lanes, more than may wait at once:
// each file gets its bytes in the order they were handed over.
TEST_F(WriteBehindTest, EachFileGetsItsBuffersInOrder) {
  std::map<std::string, std::string> expected;
  {
    WriteBehind behind(kBuffer, 2);
    std::map<std::string, const Fd*> files;
    for (const char* name : {"a", "b", "c"}) files[name] = &OpenWritable(name);
    for (int n = 0; n < 200; ++n) {
      for (const auto& [name, fd] : files) {
        const std::string piece = name + std::to_string(n % 10) + ";";
        HandOver(behind, *fd, piece, name);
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
    const std::string suffix = std::to_string(first_lane);
    const Fd& before = OpenWritable("before" + suffix);
    const Fd& first = OpenFailing(first_lane);
    const Fd& second = OpenFailing(1 - first_lane);
    const Fd& after = OpenWritable("after" + suffix);
    WriteBehind behind(kBuffer, 2);
    HandOver(behind, before, "vorher", "before" + suffix);
    HandOver(behind, first, "x", "first");
    HandOver(behind, second, "y", "second");
    std::string fault;
    try {
      HandOver(behind, after, "nachher", "after" + suffix);
      behind.Finish();
    } catch (const FileFault& caught) {
      fault = caught.what();
    }
    EXPECT_EQ(fault.rfind("Folianto: Datei first kann nicht geschrieben", 0),
              0u)
        << fault;
    EXPECT_EQ(testing::ReadFile(dir_ / ("before" + suffix)), "vorher");
    // Later writes throw it as well.
    EXPECT_THROW(HandOver(behind, before, "mehr", "before" + suffix),
                 FileFault);
    EXPECT_EQ(testing::ReadFile(dir_ / ("before" + suffix)), "vorher");
  }
}

}  // namespace
}  // namespace folianto
