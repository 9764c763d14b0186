// Temporary files whose names collide: two for one target in one process,
// and a file left under the name that the next temporary would take (a run
// killed outright, another program). No temporary is opened over another
// file, and none of them overwrites the other.
#include "io/temporary_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_files.h"

namespace folianto {
namespace {

// The counter of a temporary's name "." NAME "." PID "-" COUNTER ".tmp".
unsigned long CounterOf(const std::string& path) {
  const size_t dash = path.rfind('-');
  return std::stoul(path.substr(dash + 1));
}

void WriteTo(const Fd& fd, const std::string& bytes) {
  ASSERT_EQ(WriteAll(fd, bytes), 0);
}

TEST(TemporaryNameCollisionTest, NoTemporaryTakesTheNameOfAnotherFile) {
  // A name that stays taken must not make the creation try it for ever:
  // the alarm ends a hanging test.
  ::alarm(60);
  testing::ScopedTempDir dir;
  const std::string target = dir / "B-29.tex";
  CreatedTemporary first = CreateTemporaryFile(target);
  ASSERT_TRUE(first.fd.valid()) << first.error;

  // Files under the names of the next two temporaries, one of them not
  // even readable.
  const std::string prefix = first.path.substr(0, first.path.rfind('-') + 1);
  const unsigned long next = CounterOf(first.path) + 1;
  const std::string stale = prefix + std::to_string(next) + ".tmp";
  const std::string locked = prefix + std::to_string(next + 1) + ".tmp";
  testing::WriteFile(stale, "stale");
  testing::WriteFile(locked, "locked");
  ::chmod(locked.c_str(), 0);

  CreatedTemporary second = CreateTemporaryFile(target);
  ASSERT_TRUE(second.fd.valid()) << second.error;
  EXPECT_NE(second.path, first.path);
  EXPECT_NE(second.path, stale);
  EXPECT_NE(second.path, locked);
  WriteTo(first.fd, "first");
  WriteTo(second.fd, "second");
  first.fd = Fd();
  second.fd = Fd();
  EXPECT_EQ(testing::ReadFile(first.path), "first");
  EXPECT_EQ(testing::ReadFile(second.path), "second");
  EXPECT_EQ(testing::ReadFile(stale), "stale");
  ::chmod(locked.c_str(), 0600);
  EXPECT_EQ(testing::ReadFile(locked), "locked");
  for (const CreatedTemporary* created : {&first, &second}) {
    ::unlink(created->path.c_str());
    ForgetTemporary(created->path);
  }
  ::alarm(0);
}

}  // namespace
}  // namespace folianto
