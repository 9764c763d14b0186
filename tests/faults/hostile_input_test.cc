// Runs of the program binary over inputs that could hang it or exhaust the
// machine: devices, FIFOs and folders in place of input files, an endless
// line, too little memory. Each ends soon with a file fault, in bounded
// memory, with no temporary file left and every output complete old or
// complete new.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::ChildRun;
using testing::ChildSetup;

// A copy of the example after a complete run, as a user's root is. The
// run is a child of its own, so that the test process stays small (a child
// process's peak memory counts what its parent held when it forked).
std::string UsedExample(const testing::ScopedTempDir& dir,
                        const std::string& name) {
  std::string root = dir / name;
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
  ChildSetup setup;
  setup.source_date_epoch = "0";  // another date than the runs of the test
  ChildRun child(root, setup);
  EXPECT_EQ(child.Wait().status, 0);
  return root;
}

TEST(HostileInputTest, InputThatIsNoRegularFileEndsTheRunAtOnce) {
  testing::ScopedTempDir dir;
  const struct {
    const char* name;
    const char* file;  // below input/
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"endless device", "b-29.zvk",
       [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
      {"FIFO without a writer", "header.zvk",
       [](const std::string& path) {
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
       }},
      {"folder", "bea03.rx",
       [](const std::string& path) { fs::create_directory(path); }},
      {"empty device", "germcase.zvk",
       [](const std::string& path) { fs::create_symlink("/dev/null", path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = UsedExample(dir, c.name);
    const std::string path = root + "/input/" + c.file;
    fs::remove(path);
    c.make(path);
    const auto before = testing::ReadTree(root);
    ChildRun child(root);
    const ChildResult result = child.Wait(/*timeout_seconds=*/10);
    // A run that read the device or waited for a writer would not end.
    ASSERT_FALSE(result.timed_out) << "the run hangs";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Folianto: Datei " + path +
                              " ist keine gew\xC3\xB6hnliche Datei\n");
    // Checked before anything is written: temp/ and every output as before.
    EXPECT_EQ(testing::ReadTree(root), before);
  }
}

TEST(HostileInputTest, OverlongLineIsAFileFaultInBoundedMemory) {
  testing::ScopedTempDir dir;
  const std::string root = UsedExample(dir, "root");
  const std::string source = root + "/input/b-29.zvk";
  // Every file but the index source, which is not held in the test's memory.
  auto before = testing::ReadTree(root);
  before.erase("input/b-29.zvk");
  {
    // Three lines of the example, then 100 MB without a line end.
    const std::string example = testing::ReadFile(source);
    size_t end = 0;
    for (int i = 0; i < 3; ++i) end = example.find('\n', end) + 1;
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out << example.substr(0, end);
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << piece;
  }
  ChildRun child(root);
  const ChildResult result = child.Wait();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Folianto: Datei " + source +
                            ": Zeile 4 ist l\xC3\xA4nger als 16 MiB\n");
  // The peak of the child includes what the test process held when it
  // forked (kept small here), so this is an upper bound of the run's own.
  EXPECT_LT(result.peak_rss_kib, 150 * 1024);
  EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
  fs::remove(source);
  EXPECT_EQ(testing::ReadTree(root), before);
}

TEST(HostileInputTest, TooLittleMemoryIsAFileFaultOrTheRunCompletes) {
  if (testing::kSanitizedBuild) {
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
  }
  testing::ScopedTempDir dir;
  const std::string expected = dir / "expected";
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", expected);
  ASSERT_EQ(testing::RunFolianto(expected).status, 0);
  const std::string old_state = UsedExample(dir, "old");
  const auto old_files = testing::ReadTree(old_state);
  const auto new_files = testing::ReadTree(expected);

  int completed = 0;
  int out_of_memory = 0;
  for (size_t kib :
       {6000, 6500, 7000, 7500, 8000, 8500, 9000, 10000, 12000, 16000, 64000}) {
    SCOPED_TRACE("address space limit " + std::to_string(kib) + " KiB");
    const std::string root = dir / std::to_string(kib);
    fs::copy(old_state, root, fs::copy_options::recursive);
    ChildSetup setup;
    setup.address_space_limit = kib * 1024;
    ChildRun child(root, setup);
    const ChildResult result = child.Wait();
    if (result.status == 127 &&
        result.err.find("Folianto") == std::string::npos) {
      continue;  // too little to load the program at all
    }
    EXPECT_EQ(result.signal, 0) << result.err;
    if (result.status == 0) {
      ++completed;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(testing::ReadTree(root), new_files);
    } else {
      ++out_of_memory;
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "Folianto: zu wenig Arbeitsspeicher\n");
    }
    EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
    for (const auto& [name, bytes] : testing::ReadTree(root)) {
      const auto old_file = old_files.find(name);
      EXPECT_TRUE((old_file != old_files.end() && old_file->second == bytes) ||
                  new_files.at(name) == bytes)
          << name << " is neither old nor new";
    }
    EXPECT_EQ(testing::ReadTree(root).size(), new_files.size());
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(out_of_memory, 0);
}

}  // namespace
}  // namespace folianto
