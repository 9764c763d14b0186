#include "html/page_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "io/file_set.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// Pages "p<i>.htm" in html/ of a scratch root: the head is "head", the end
// "end", each row "row<i>". Counts the files open at once.
struct Scheduled {
  testing::ScopedTempDir dir;
  FileSet files{dir.path()};
  size_t open = 0;
  size_t most_open = 0;
  std::unique_ptr<PageScheduler> scheduler;

  explicit Scheduled(PassLimits limits) {
    testing::MakeDirs(dir / "html");
    scheduler = std::make_unique<PageScheduler>(
        limits,
        [this](size_t page) {
          AtomicFile file =
              files.Create("html/p" + std::to_string(page) + ".htm");
          file.WriteLine("head");
          most_open = std::max(most_open, ++open);
          return file;
        },
        [this](size_t, AtomicFile& file) {
          file.WriteLine("end");
          --open;
        });
  }

  size_t Count(PageStage stage, size_t pages) const {
    size_t count = 0;
    for (size_t page = 0; page < pages; ++page) {
      count += scheduler->Stage(page) == stage ? 1 : 0;
    }
    return count;
  }
};

// Rows of page i on every line that i divides (plus page 0 on every line):
// pages of many rows need their files during the pass, pages of few rows
// wait in memory to the end. With fewer files than pages needing them,
// the rest are deferred and written whole by further passes; the files
// open at once never exceed the bound, and each page ends as if it had been
// written in one piece.
TEST(PageSchedulerTest, BoundedFilesAndMemoryGiveWholePages) {
  struct Case {
    PassLimits limits;
    bool deferred;  // some page needs a further pass
  };
  const Case cases[] = {
      {PassLimits{}, false},
      {PassLimits{100, 3, 400, 120}, true},
      {PassLimits{100, 1, 0, 0}, true},
      {PassLimits{100, 0, 0, 0}, true},  // taken as one file
  };
  constexpr size_t kPages = 12;
  constexpr size_t kLines = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limits.open_pages);
    Scheduled s(c.limits);
    for (size_t page = 0; page < kPages; ++page) s.scheduler->Add();
    size_t passes = 0;
    bool any_deferred = false;
    while (s.scheduler->StartPass()) {
      ++passes;
      ASSERT_LE(passes, kPages + 1);
      // A deferred page starts afresh; pages done are not written again.
      for (size_t line = 1; line <= kLines; ++line) {
        for (size_t page = 0; page < kPages; ++page) {
          if (line % (page + 1) != 0) continue;
          s.scheduler->Write(page, [&](auto& out) {
            out.Write("row" + std::to_string(line) + "\r\n");
          });
        }
        s.scheduler->Balance();
        EXPECT_LE(s.open, std::max<size_t>(c.limits.open_pages, 1));
      }
      any_deferred |= s.scheduler->FinishPass();
      EXPECT_EQ(s.open, 0u);
      EXPECT_EQ(s.Count(PageStage::kOpen, kPages), 0u);
      EXPECT_EQ(s.Count(PageStage::kGathering, kPages), 0u);
    }
    EXPECT_EQ(any_deferred, c.deferred);
    EXPECT_EQ(s.Count(PageStage::kDone, kPages), kPages);
    EXPECT_LE(s.most_open, std::max<size_t>(c.limits.open_pages, 1));
    std::map<std::string, std::string> expected;
    for (size_t page = 0; page < kPages; ++page) {
      std::string text = "head\r\n";
      for (size_t line = page + 1; line <= kLines; line += page + 1) {
        text += "row" + std::to_string(line) + "\r\n";
      }
      expected["p" + std::to_string(page) + ".htm"] = text + "end\r\n";
    }
    EXPECT_EQ(testing::ReadTree(s.dir / "html"), expected);
  }
}

// Pages forgotten without FinishPass leave no file behind.
TEST(PageSchedulerTest, ClearedPagesLeaveNoFile) {
  Scheduled s(PassLimits{100, 2, 0, 0});
  s.scheduler->Add();
  s.scheduler->Add();
  ASSERT_TRUE(s.scheduler->StartPass());
  s.scheduler->Write(0, [](auto& out) { out.Write("row\r\n"); });
  EXPECT_EQ(s.scheduler->Stage(0), PageStage::kOpen);
  s.scheduler->Clear();
  EXPECT_FALSE(s.scheduler->StartPass());
  EXPECT_TRUE(testing::ReadTree(s.dir / "html").empty());
}

}  // namespace
}  // namespace folianto
