// A run on a terminal (a pseudo-terminal here) shows each line as it ends,
// so that an interrupted run leaves on the screen what it printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// Reads what the terminal shows within `milliseconds`; false at its end.
bool ReadScreen(int master, std::string& screen, int milliseconds) {
  pollfd ready{master, POLLIN, 0};
  if (::poll(&ready, 1, milliseconds) <= 0) return true;
  char buffer[4096];
  const ssize_t n = ::read(master, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: the child's side is closed
  screen.append(buffer, static_cast<size_t>(n));
  return true;
}

TEST(TerminalRunTest, InterruptedRunKeepsItsLinesOnTheScreen) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  ASSERT_TRUE(testing::GenerateCompendium(root, 100000, 40, 40, 30));
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("SOURCE_DATE_EPOCH", testing::kTestEpoch, 1);
    ::unsetenv("NO_COLOR");
    const std::string binary = testing::ProgramBinary();
    ::execl(binary.c_str(), binary.c_str(), "-C", root.c_str(), nullptr);
    ::_exit(127);
  }
  // The first check's line shows while the run goes on.
  const std::string first_line =
      "Sortierung und Seitenzahlen der Magierzauber werden gepr\xC3\xBC" "ft";
  std::string screen;
  const double deadline = testing::Now() + 60;
  bool running = true;
  while (running && screen.find(first_line) == std::string::npos &&
         testing::Now() < deadline) {
    running = ReadScreen(master, screen, 10);
  }
  ASSERT_TRUE(running) << "the run ended before its first line showed";
  ASSERT_NE(screen.find(first_line), std::string::npos);
  ::kill(child, SIGINT);
  while (ReadScreen(master, screen, 1000) && testing::Now() < deadline) {
  }
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  // Everything printed stays, the interruption's message below it.
  const size_t title = screen.find("Folianto V3.1");
  const size_t line = screen.find(first_line);
  const size_t end = screen.find("Folianto: abgebrochen");
  EXPECT_NE(title, std::string::npos);
  EXPECT_LT(title, line);
  EXPECT_NE(end, std::string::npos);
  EXPECT_LT(line, end);
}

}  // namespace
}  // namespace folianto
