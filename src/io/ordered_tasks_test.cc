#include "io/ordered_tasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/commit_gate.h"
#include "io/file_fault.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// A root with the folders that FileSet needs.
class OrderedTasksTest : public ::testing::Test {
 protected:
  OrderedTasksTest() {
    for (const char* folder : {"input", "temp", "html"}) {
      testing::MakeDirs(root_ / folder);
    }
  }
  std::string Written(const std::string& location) {
    return testing::ReadIfThere(root_ / location).value_or("<none>");
  }

  testing::ScopedTempDir root_;
  const FileSet files_{root_.path()};
  std::ostringstream out_;
  Console console_{out_, ConsoleMode::kPlain};
};

void WriteAndCommit(const FileSet& files, const std::string& location,
                    const std::string& text) {
  AtomicFile file = files.Create(location);
  file.WriteLine(text);
  file.Commit();
}

// The second part ends before the first has begun its work: its line and
// its file still come after the first part's. (The first part waits for a
// later one only here, to fix the timing; the second waits for nothing.)
TEST_F(OrderedTasksTest, ALaterPartThatEndsFirstIsSeenAfterTheEarlierOne) {
  std::promise<void> second_done;
  std::future<void> second_ended = second_done.get_future();
  OrderedTasks parts(files_, console_, 2);
  parts.Add([&](const FileSet& files, Console& console) {
    second_ended.wait();
    // Held back: neither the later line nor the later file is there yet.
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(Written("temp/second.zvk"), "<none>");
    console.PrintLine("erster Teil");
    WriteAndCommit(files, "temp/first.zvk", "1");
  });
  parts.Add([&](const FileSet& files, Console& console) {
    console.PrintLine("zweiter Teil");
    console.ReportFault("Fehler im zweiten Teil");
    WriteAndCommit(files, "temp/second.zvk", "2");
    second_done.set_value();
  });
  parts.Finish();
  EXPECT_EQ(out_.str(), "erster Teil\nzweiter Teil\nFehler im zweiten Teil\n");
  EXPECT_EQ(console_.fault_count(), 1);
  EXPECT_EQ(Written("temp/first.zvk"), "1\r\n");
  EXPECT_EQ(Written("temp/second.zvk"), "2\r\n");
  EXPECT_EQ(testing::TemporaryFilesBelow(root_.path()),
            std::vector<std::string>{});
}

// Three parts, each of which prints a line, commits a file and then may
// fail; the later parts end first. The run ends as it would have ended in
// run order, with one thread or several: the parts before the first fault
// are whole, the faulting part's commit before its fault is made, the
// later parts leave nothing.
TEST_F(OrderedTasksTest, TheFirstFaultInRunOrderEndsTheRun) {
  struct Case {
    std::set<int> failing;
    size_t threads;
    int reported;  // -1: none
  };
  const Case cases[] = {
      {{}, 3, -1},    {{0}, 3, 0},    {{1}, 3, 1},       {{2}, 3, 2},
      {{1, 2}, 3, 1}, {{0, 2}, 3, 0}, {{0, 1, 2}, 3, 0}, {{1, 2}, 2, 1},
      {{1, 2}, 1, 1}, {{2}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", first fault " +
                 std::to_string(c.reported));
    for (const char* folder : {"temp", "html"}) {
      std::filesystem::remove_all(root_ / folder);
      testing::MakeDirs(root_ / folder);
    }
    std::ostringstream out;
    Console console(out, ConsoleMode::kPlain);
    // Part n waits for part n + 1 to end where a thread is free for it.
    std::promise<void> ended[3];
    std::string reported = "none";
    try {
      OrderedTasks parts(files_, console, c.threads);
      for (int n = 0; n < 3; ++n) {
        parts.Add([&, n](const FileSet& files, Console& part_console) {
          struct Ends {
            std::promise<void>& ended;
            ~Ends() { ended.set_value(); }
          } ends{ended[n]};
          if (n < 2 && static_cast<size_t>(n) + 1 < c.threads) {
            ended[n + 1].get_future().wait();
          }
          part_console.PrintLine("Teil " + std::to_string(n));
          WriteAndCommit(files, "temp/part" + std::to_string(n) + ".zvk",
                         std::to_string(n));
          if (c.failing.count(n) != 0) {
            throw FileFault("Fehler in Teil " + std::to_string(n));
          }
          WriteAndCommit(files, "html/part" + std::to_string(n) + ".htm",
                         std::to_string(n));
        });
      }
      parts.Finish();
    } catch (const FileFault& fault) {
      reported = fault.what();
    }
    const int last = c.reported < 0 ? 2 : c.reported;
    EXPECT_EQ(reported, c.reported < 0
                            ? "none"
                            : "Fehler in Teil " + std::to_string(c.reported));
    std::string lines;
    for (int n = 0; n <= last; ++n) lines += "Teil " + std::to_string(n) + "\n";
    EXPECT_EQ(out.str(), lines);
    for (int n = 0; n < 3; ++n) {
      SCOPED_TRACE("part " + std::to_string(n));
      const std::string text = std::to_string(n) + "\r\n";
      EXPECT_EQ(Written("temp/part" + std::to_string(n) + ".zvk"),
                n <= last ? text : "<none>");
      EXPECT_EQ(Written("html/part" + std::to_string(n) + ".htm"),
                n < last || c.reported < 0 ? text : "<none>");
    }
    EXPECT_EQ(testing::TemporaryFilesBelow(root_.path()),
              std::vector<std::string>{});
  }
}

// A closed gate keeps sealed files, their temporaries in place and their
// targets as they were; opening replaces them in order, stopping discards
// them. A kept file that cannot replace its target (a folder that holds a
// file) is the gate's fault: the files kept after it are discarded.
TEST_F(OrderedTasksTest, AGateKeepsSealedFilesUntilItOpensOrStops) {
  struct Case {
    bool stop;
    bool second_is_folder;
    std::string first, second, third;  // what the targets hold after
    bool fault;
  };
  const Case cases[] = {
      {false, false, "a\r\n", "b\r\n", "c\r\n", false},
      {true, false, "<none>", "<none>", "<none>", false},
      {false, true, "a\r\n", "<folder>", "<none>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stop ? "stopped" : "opened") +
                 (c.second_is_folder ? ", a folder in the way" : ""));
    std::filesystem::remove_all(root_ / "temp");
    testing::MakeDirs(root_ / "temp");
    if (c.second_is_folder) testing::WriteFile(root_ / "temp/b.zvk/x", "x");
    CommitGate gate;
    const FileSet gated = files_.WithGate(&gate);
    WriteAndCommit(gated, "temp/a.zvk", "a");
    WriteAndCommit(gated, "temp/b.zvk", "b");
    WriteAndCommit(gated, "temp/c.zvk", "c");
    EXPECT_EQ(Written("temp/a.zvk"), "<none>");
    EXPECT_EQ(testing::TemporaryFilesBelow(root_.path()).size(), 3u);
    if (c.stop) {
      gate.Stop();
      EXPECT_THROW(gated.Create("temp/d.zvk"), GateStopped);
    } else {
      gate.Open();
    }
    EXPECT_EQ(gate.fault() != nullptr, c.fault);
    EXPECT_EQ(Written("temp/a.zvk"), c.first);
    EXPECT_EQ(c.second_is_folder ? "<folder>" : Written("temp/b.zvk"),
              c.second);
    EXPECT_EQ(Written("temp/c.zvk"), c.third);
    EXPECT_EQ(testing::TemporaryFilesBelow(root_.path()),
              std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace folianto
