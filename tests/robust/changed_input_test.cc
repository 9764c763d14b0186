// Runs, checks and sortings whose index source another program saves while
// they run, held at known points by a console that the test does not read
// (tests/support/child_run.h): a save by writing a new file and renaming it
// over the name is not seen, every output comes from the file the run
// opened; a change in place ends the run as a file fault with nothing of
// the new version in place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::ChildRun;
using testing::ChildSetup;

// Lines that each phase reports, so many that a held console holds the run
// in that phase: malformed wizard lines (the wizard pass), priest lines
// with implausible pages (the priest pass) and wizard lines whose flag
// string is too short (the per-school index, after B-60.tex is in place).
// `version` reaches every output: the pages differ, and version 2 has one
// line more, so that its file is larger.
std::string ReportedLines(int version) {
  std::string lines;
  char line[80];
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(line, sizeof line, " 9 M.......... Zzkaputt%04d\r\n", i);
    lines += line;
  }
  for (int i = 0; i < 2000 + version; ++i) {
    std::snprintf(line, sizeof line, " 9 P........ Zzsegen%04d@10%d\r\n", i,
                  version);
    lines += line;
  }
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(line, sizeof line, " 9 M. Zzflag%04d@20%d\r\n", i, version);
    lines += line;
  }
  return lines;
}

// What the outputs of a run are: every file below the root but the inputs.
std::map<std::string, std::string> Outputs(const std::string& root) {
  std::map<std::string, std::string> outputs = testing::ReadTree(root);
  std::erase_if(outputs, [](const auto& file) {
    return file.first.starts_with("input/");
  });
  return outputs;
}

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_ino;
}

// Reads the held console until it shows `marker` and the child waits in a
// console write; false when the child ends first or 30 seconds pass.
bool HoldAt(ChildRun& child, std::string_view marker) {
  const double deadline = testing::Now() + 30;
  bool shown = false;
  while (testing::Now() < deadline && !child.Ended()) {
    if (!shown) {
      shown = child.ReadConsole(4096).find(marker) != std::string::npos;
    } else if (child.BlockedOnConsole()) {
      return true;
    }
    ::usleep(200);
  }
  return false;
}

// How another program saves the index source.
enum class Save { kByRename, kInPlace };

void SaveIndexSource(const std::string& root, const std::string& bytes,
                     Save save) {
  const std::string path = root + "/input/b-29.zvk";
  if (save == Save::kInPlace) {
    testing::WriteFile(path, bytes);
    return;
  }
  testing::WriteFile(path + ".neu", bytes);
  ASSERT_EQ(std::rename((path + ".neu").c_str(), path.c_str()), 0);
}

// A generated compendium with the reported lines of version 1 (`base`),
// the same with version 2's lines, and the outputs and --check report of
// a run over each, made once.
class ChangedInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScopedTempDir;
    ASSERT_TRUE(
        testing::GenerateCompendium(*dir_ / "generated", 4000, 10, 8, 6));
    const std::string generated =
        testing::ReadFile(*dir_ / "generated/input/b-29.zvk");
    for (int version : {1, 2}) {
      source_[version] = generated + ReportedLines(version);
      const std::string root = *dir_ / ("reference" + std::to_string(version));
      testing::CopyTree(*dir_ / "generated", root);
      testing::WriteFile(root + "/input/b-29.zvk", source_[version]);
      ChildSetup check;
      check.args = {"--check"};
      ChildRun checked(root, check);
      report_[version] = checked.Wait().out;
      ChildRun run(root);
      ASSERT_EQ(run.Wait().status, 0);
      outputs_[version] = Outputs(root);
    }
    ASSERT_NE(outputs_[1], outputs_[2]);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // A root of version 1 without outputs.
  static std::string FreshRoot(const std::string& name) {
    std::string root = *dir_ / name;
    testing::CopyTree(*dir_ / "generated", root);
    testing::WriteFile(root + "/input/b-29.zvk", source_[1]);
    return root;
  }

  static testing::ScopedTempDir* dir_;
  static std::map<int, std::string> source_;
  static std::map<int, std::map<std::string, std::string>> outputs_;
  static std::map<int, std::string> report_;
};

testing::ScopedTempDir* ChangedInputTest::dir_ = nullptr;
std::map<int, std::string> ChangedInputTest::source_;
std::map<int, std::map<std::string, std::string>> ChangedInputTest::outputs_;
std::map<int, std::string> ChangedInputTest::report_;

// The index source saved while the run is held in its wizard pass (nothing
// replaced yet), in its priest pass (which reads the file once more), and
// in the per-school index (the work files and B-60.tex replaced, B-29.tex
// and the pages not yet). Saved by rename, the run completes with the
// outputs of the file it opened, whole; changed in place, it ends with the
// file fault, and every output is absent or the old version's, none the new
// one's.
TEST_F(ChangedInputTest, RunReadsOneVersionOfTheIndexSource) {
  const struct {
    const char* moment;
    std::string_view marker;
  } moments[] = {
      {"wizard pass", "?Zeilenfehler"},
      {"priest pass", "?Seitenzahlfehler"},
      {"per-school index", "?Flagfehler"},
  };
  for (const auto& moment : moments) {
    for (Save save : {Save::kByRename, Save::kInPlace}) {
      const bool in_place = save == Save::kInPlace;
      SCOPED_TRACE(std::string(moment.moment) +
                   (in_place ? ", in place" : ", by rename"));
      const std::string root =
          FreshRoot(std::string("run-") + (in_place ? "p-" : "r-") +
                    std::string(moment.marker.substr(1, 4)));
      ChildSetup held;
      held.console = ChildSetup::Console::kHeldPipe;
      ChildRun child(root, held);
      ASSERT_TRUE(HoldAt(child, moment.marker)) << child.ReadConsole();
      SaveIndexSource(root, source_[2], save);
      const ChildResult result = child.Wait();
      ASSERT_FALSE(result.timed_out);
      EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
      if (!in_place) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(Outputs(root) == outputs_[1]) << "not the old version's";
      } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Folianto: Datei " + root +
                                  "/input/b-29.zvk wurde w\xC3\xA4hrend des "
                                  "Laufs ge\xC3\xA4ndert\n");
        for (const auto& [name, bytes] : Outputs(root)) {
          EXPECT_EQ(bytes, outputs_[1][name]) << name << " is not the old one";
        }
      }
      // The next run reads the new version.
      ChildRun next(root);
      EXPECT_EQ(next.Wait().status, 0);
      EXPECT_TRUE(Outputs(root) == outputs_[2]) << "not the new version's";
      fs::remove_all(root);
    }
  }
}

// A rerun whose outputs are all in place replaces none of them, so only
// the look at the end of the run finds an input changed in place: a note
// appended to the index source reaches no output, and still the run ends
// with the file fault, its outputs as they were. Saved by rename instead,
// the note is not seen at all.
TEST_F(ChangedInputTest, ChangeThatReachesNoOutputIsFoundAtTheEnd) {
  for (Save save : {Save::kByRename, Save::kInPlace}) {
    const bool in_place = save == Save::kInPlace;
    SCOPED_TRACE(in_place ? "in place" : "by rename");
    const std::string root = *dir_ / (in_place ? "rerun-p" : "rerun-r");
    testing::CopyTree(*dir_ / "reference1", root);
    ChildSetup held;
    held.console = ChildSetup::Console::kHeldPipe;
    ChildRun child(root, held);
    ASSERT_TRUE(HoldAt(child, "?Zeilenfehler")) << child.ReadConsole();
    SaveIndexSource(root, source_[1] + "% Notiz\r\n", save);
    const ChildResult result = child.Wait();
    if (in_place) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "Folianto: Datei " + root +
                                "/input/b-29.zvk wurde w\xC3\xA4hrend des "
                                "Laufs ge\xC3\xA4ndert\n");
    } else {
      EXPECT_EQ(result.status, 0) << result.err;
    }
    EXPECT_TRUE(Outputs(root) == outputs_[1]);
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    fs::remove_all(root);
  }
}

// --check held in its report: a save by rename leaves the report of the
// file it opened, whole; a change in place ends the report with the file
// fault as a line of that file, status 1.
TEST_F(ChangedInputTest, CheckReportsAChangeInPlace) {
  for (Save save : {Save::kByRename, Save::kInPlace}) {
    const bool in_place = save == Save::kInPlace;
    SCOPED_TRACE(in_place ? "in place" : "by rename");
    const std::string root = FreshRoot(in_place ? "check-p" : "check-r");
    ChildSetup held;
    held.console = ChildSetup::Console::kHeldPipe;
    held.args = {"--check"};
    ChildRun child(root, held);
    ASSERT_TRUE(HoldAt(child, "Seitenzahlfehler")) << child.ReadConsole();
    SaveIndexSource(root, source_[2], save);
    const ChildResult result = child.Wait();
    EXPECT_EQ(result.err, "");
    // The reference report names its own root.
    std::string expected = report_[1];
    for (size_t at = 0;
         (at = expected.find(*dir_ / "reference1", at)) != std::string::npos;) {
      expected.replace(at, (*dir_ / "reference1").size(), root);
      at += root.size();
    }
    if (in_place) {
      // What it read after the change is of the new version: the report
      // says so at its end.
      const std::string fault = root +
                                "/input/b-29.zvk:1: Fehler: wurde "
                                "w\xC3\xA4hrend des Laufs ge\xC3\xA4ndert\n";
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(result.out.ends_with("\n" + fault)) << result.out.substr(
          result.out.size() - std::min<size_t>(result.out.size(), 300));
      EXPECT_EQ(result.out.find(fault), result.out.size() - fault.size());
    } else {
      EXPECT_EQ(result.status, 3);
      EXPECT_TRUE(testing::SameText("report", expected, result.out));
    }
  }
}

// A small compendium whose index source has `count` wizard spells in
// reverse order: all but one are moved, far more report than a held console
// takes.
std::string ReversedSource(int count) {
  std::string source;
  char line[64];
  for (int i = count; i > 0; --i) {
    std::snprintf(line, sizeof line, " 1 M.-. Spruch%04d@%d\r\n", i, i);
    source += line;
  }
  return source;
}

std::string SortRoot(const testing::ScopedTempDir& dir,
                     const std::string& source) {
  std::string root = dir / "root";
  testing::CopyCompendium(testing::SourceDir() + "/tests/fixtures/check/root",
                          root);
  testing::WriteFile(root + "/input/b-29.zvk", source);
  return root;
}

// --sort held while a slow reader takes its moves, which go out before the
// file is replaced: a signal then ends it as interrupted with the file as
// it was; the file changed in place or saved by rename meanwhile is not
// replaced (the sorted file would hold the old version's lines, or undo the
// save), and the sorting ends with the file fault.
TEST(ChangedSortTest, SortHeldInItsReportReplacesNothingItDidNotRead) {
  const std::string unsorted = ReversedSource(600);
  const std::string saved = ReversedSource(601);
  const struct {
    const char* what;
    int signal;  // or 0
    std::optional<Save> save;
    std::string saved;
  } cases[] = {
      {"SIGTERM", SIGTERM, std::nullopt, ""},
      {"SIGINT", SIGINT, std::nullopt, ""},
      {"changed in place", 0, Save::kInPlace, saved},
      // The names it still prints are read where they stood.
      {"emptied in place", 0, Save::kInPlace, ""},
      {"saved by rename", 0, Save::kByRename, saved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    const std::string root = SortRoot(dir, unsorted);
    const std::string path = root + "/input/b-29.zvk";
    const ino_t inode = InodeOf(path);
    ChildSetup held;
    held.console = ChildSetup::Console::kHeldPipe;
    held.args = {"--sort"};
    ChildRun child(root, held);
    ASSERT_TRUE(HoldAt(child, "-> vor Zeile")) << child.ReadConsole();
    if (c.signal != 0) child.Signal(c.signal);
    if (c.save.has_value()) SaveIndexSource(root, c.saved, *c.save);
    const ChildResult result = child.Wait();
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    EXPECT_EQ(result.out.find("verschoben."), std::string::npos) << "a summary";
    if (c.signal != 0) {
      EXPECT_EQ(result.status, 128 + c.signal);
      EXPECT_EQ(result.err, "Folianto: abgebrochen\n");
      EXPECT_EQ(testing::ReadFile(path), unsorted);
      EXPECT_EQ(InodeOf(path), inode);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err,
                "Folianto: Datei " + path +
                    " wurde w\xC3\xA4hrend des Laufs ge\xC3\xA4ndert\n");
      EXPECT_EQ(testing::ReadFile(path), c.saved);
    }
  }
}

}  // namespace
}  // namespace folianto
