/*
 * Holds the parser and the creator of temporary names to one form: the parser runs first on fixed
 * names, then on the names of files created in a scratch folder, and a creation that must fail
 * comes last.
 */
#include "io/temporary_names.h"

#include <gtest/gtest.h>

#include <string>

#include "io/fd.h"
#include "io/platform.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

TEST(TemporaryNamesTest, TargetOfATemporaryName) {
  // Names are split from the end, so dots and hyphens in the target survive: ".x-1.5-6.tmp" loses
  // ".tmp", "-6" and ".5", which leaves "x-1".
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

TEST(TemporaryNamesTest, CreatedNamesAreTemporaryNamesOfTheirTarget) {
  testing::ScopedTempDir dir;
  const CreatedTemporary first = CreateTemporaryFile(dir / "B-29.tex");
  const CreatedTemporary second = CreateTemporaryFile(dir / "B-29.tex");
  ASSERT_TRUE(first.fd.valid());
  ASSERT_TRUE(second.fd.valid());
  // Target and process id are the same in both; only the counter keeps the names apart.
  EXPECT_NE(first.path, second.path);
  for (const CreatedTemporary* created : {&first, &second}) {
    const std::string name =
        created->path.substr(created->path.find_last_of(kHostSeparators) + 1);
    EXPECT_EQ(TemporaryTarget(name), "B-29.tex") << name;
    // The file goes before its registry entry, so that its path stays registered for as long as it
    // exists.
    EXPECT_EQ(RemoveEntry(created->path), 0);
    ForgetTemporary(created->path);
  }
  // Only EEXIST makes the creation try the next number; a missing folder ends it at once.
  const CreatedTemporary missing = CreateTemporaryFile(dir / "none/B-29.tex");
  EXPECT_FALSE(missing.fd.valid());
  EXPECT_EQ(missing.error, ENOENT);
}

}  // namespace
}  // namespace folianto
