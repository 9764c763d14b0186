// Compendia with very many schools, classes and pages: the run stays fast
// and small, and the page files open at once stay few.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct ChildRun {
  int status = -1;
  double cpu_seconds = 0;  // user and system time of the run
  long max_rss_kib = 0;
  std::string err;
};

// Runs the program binary on `root` in a child process, with at most
// `open_files` descriptors when that is not 0, as `ulimit -n` would set it,
// and SOURCE_DATE_EPOCH set to `epoch`.
ChildRun RunBinary(const std::string& root, rlim_t open_files = 0,
                   const char* epoch = testing::kTestEpoch) {
  ChildRun result;
  const std::string err_path = root + "/../stderr.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    if (open_files != 0) {
      const rlimit limit{open_files, open_files};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(98);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    const int err =
        ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || err < 0) ::_exit(97);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::close(null);
    ::close(err);
    ::setenv("SOURCE_DATE_EPOCH", epoch, 1);
    ::execl(FOLIANTO_BINARY, FOLIANTO_BINARY, "-C", root.c_str(),
            "--color=never", static_cast<char*>(nullptr));
    ::_exit(96);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.cpu_seconds =
      static_cast<double>(usage.ru_utime.tv_sec) +
      static_cast<double>(usage.ru_stime.tv_sec) +
      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
          1e6;
  result.max_rss_kib = usage.ru_maxrss;
  result.err = testing::ReadFile(err_path);
  return result;
}

std::string Number(const char* format, size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The example's reference files and templates, without its index source
// and wizard class lines: the test writes its own.
void MakeRoot(const std::string& root) {
  testing::CopyTree(testing::SourceDir() + "/examples/compendium", root);
  std::remove((root + "/input/b-29.zvk").c_str());
  std::remove((root + "/input/bea02.rx").c_str());
}

// Appends `text` to the file at `path`, which the test writes piece by
// piece: the index sources here are hundreds of megabytes.
class Appender {
 public:
  explicit Appender(const std::string& path)
      : file_(std::fopen(path.c_str(), "wb")) {}
  ~Appender() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;
  void Line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
  }

 private:
  FILE* file_;
};

// A compendium at `root` with `n` distinct school names in shuffled order,
// one wizard spell each, and two classes: one with every school, one with
// half of them. Returns the number in the name of each school.
std::vector<size_t> MakeManySchools(const std::string& root, size_t n) {
  MakeRoot(root);
  std::vector<size_t> numbers(n);
  std::iota(numbers.begin(), numbers.end(), size_t{0});
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(20000));
  {
    Appender source(root + "/input/b-29.zvk");
    for (size_t i = 0; i < n; ++i) {
      source.Line(" : S" + std::to_string(i) + " Schule" +
                  Number("%07zu", numbers[i]) + " ***");
    }
    source.Line(" % All Allgemein ***");
    std::string flags(n, '.');
    for (size_t i = 0; i < n; ++i) {
      flags[i] = '-';
      source.Line(" 1 M" + flags + " Spruch" + Number("%07zu", i) + "@" +
                  std::to_string(10 + i % 500));
      flags[i] = '.';
    }
    source.Line(" 1 P- Segen@220");
  }
  testing::WriteFile(
      root + "/input/bea02.rx",
      testing::CrLf({"call t!!\"*MA \",\"Magier\",1,6,19,0," +
                         std::string(n, '#') + "(Alle)",
                     "call t!!\"*IL \",\"Illusionist\",1,6,19,0," +
                         std::string(n / 2, '3') + "(Halb)"}));
  return numbers;
}

// Distinct school names in shuffled order, one wizard spell each: the
// school index and the school pages list every school, and the run takes
// little time and memory however many schools there are. Its CPU time is
// measured against a run with a tenth of the schools: ten times the schools
// cost some thirteen times as much on an idle machine (the pages, one per
// school, take most of it) and up to some thirty times beside a parallel
// build; a step whose cost grows with the square of the schools makes it
// a hundred times once it outweighs the rest.
TEST(ManyPagesTest, ManyDistinctSchoolsOneSpellEach) {
  // The sanitizers make every step many times slower and larger.
  const size_t n = kSanitized ? 3000 : 20000;
  const long rss_limit_kib = kSanitized ? 512 * 1024 : 64 * 1024;

  testing::ScopedTempDir dir;
  // The least CPU time of two runs with a tenth of the schools, each on a
  // root of its own, so that both write every file as the large run does.
  double small_cpu_seconds = 1e9;
  for (const char* name : {"small1", "small2"}) {
    const std::string small_root = dir / name;
    MakeManySchools(small_root, n / 10);
    const ChildRun small = RunBinary(small_root);
    ASSERT_EQ(small.status, 0) << small.err;
    small_cpu_seconds = std::min(small_cpu_seconds, small.cpu_seconds);
  }
  const std::string root = dir / "compendium";
  const std::vector<size_t> numbers = MakeManySchools(root, n);
  const ChildRun run = RunBinary(root);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_LT(run.cpu_seconds, 50 * small_cpu_seconds)
      << n / 10 << " schools: " << small_cpu_seconds << " s, " << n
      << " schools: " << run.cpu_seconds << " s";
  EXPECT_LT(run.max_rss_kib, rss_limit_kib);

  // B-29.tex: the schools in the order of their names, each with its spell.
  std::vector<size_t> by_name(n);  // school positions in name order
  for (size_t i = 0; i < n; ++i) by_name[numbers[i]] = i;
  const std::string school_index = testing::ReadFile(root + "/B-29.tex");
  size_t at = 0;
  for (size_t k = 0; k < n; ++k) {
    const std::string subsection =
        "\\subsection{Schule" + Number("%07zu", k) + "}\r\n";
    at = school_index.find(subsection, at);
    ASSERT_NE(at, std::string::npos) << subsection;
    const size_t spell =
        school_index.find("\\hspace{0.5ex}Spruch", at + subsection.size());
    ASSERT_EQ(school_index.substr(spell + 20, 7), Number("%07zu", by_name[k]));
  }
  // A page per school, with its one spell; the class pages list them all.
  for (size_t i = 0; i < n; i += 997) {
    const std::string page = testing::ReadFile(root + "/html/MCLS-" +
                                               Number("%03zu", i + 1) + ".htm");
    EXPECT_NE(page.find(";Spruch" + Number("%07zu", i) + " (M1)"),
              std::string::npos)
        << i;
    EXPECT_EQ(page.find("Spruch" + Number("%07zu", i + 1)), std::string::npos)
        << i;
  }
  const std::string all = testing::ReadFile(root + "/html/MCLSMA.htm");
  const std::string half = testing::ReadFile(root + "/html/MCLSIL.htm");
  for (size_t i = 0; i < n; i += 997) {
    const std::string row = "Spruch" + Number("%07zu", i) + " (M1)";
    EXPECT_NE(all.find(row), std::string::npos) << i;
    EXPECT_EQ(half.find(row) != std::string::npos, i < n / 2) << i;
  }
}

// More class and school pages than the run may have files open: under a
// limit of 256 descriptors, and of 128, every page is written whole.
TEST(ManyPagesTest, OpenFilesStayFewWhateverThePages) {
  constexpr size_t kSchools = 300;
  constexpr size_t kSpells = 800;
  constexpr size_t kClasses = 400;

  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  MakeRoot(root);
  std::vector<std::string> source;
  for (size_t i = 0; i < kSchools; ++i) {
    source.push_back(" : S" + std::to_string(i) + " Schule" +
                     Number("%03zu", i) + " ***");
  }
  source.push_back(" % All Allgemein ***");
  for (size_t i = 0; i < kSpells; ++i) {
    std::string flags(kSchools, '.');
    flags[i % kSchools] = '-';
    flags[(i * 7 + 3) % kSchools] = '-';
    source.push_back(" 1 M" + flags + " Spruch" + Number("%04zu", i) + "@" +
                     std::to_string(10 + i));
  }
  source.push_back(" 1 P- Segen@220");
  testing::WriteFile(root + "/input/b-29.zvk", testing::CrLf(source));
  // Every class page lists every spell: more than a page gathers in
  // memory, so that each needs its file before the pass ends.
  std::vector<std::string> classes;
  for (size_t i = 0; i < kClasses; ++i) {
    classes.push_back("call t!!\"*" + Number("%03zu", i) +
                      "\",\"K\",1,6,19,0," +
                      std::string(kSchools, i % 2 == 0 ? '#' : 'S') + "(x)");
  }
  testing::WriteFile(root + "/input/bea02.rx", testing::CrLf(classes));

  // Runs without a limit give the pages to compare with, dated on two days.
  const char* const kNextDay = "1710072000";
  ASSERT_EQ(RunBinary(root, 0, kNextDay).status, 0);
  std::map<std::string, std::string> next_day =
      testing::ReadTree(root + "/html");
  ASSERT_EQ(RunBinary(root).status, 0);
  std::map<std::string, std::string> expected =
      testing::ReadTree(root + "/html");
  expected.erase(".keep");  // the example's, not the run's
  next_day.erase(".keep");
  ASSERT_GT(expected.size(), kClasses + kSchools);
  ASSERT_EQ(expected.count("MCLS399.htm"), 1u);
  ASSERT_EQ(expected.count("MCLS-300.htm"), 1u);
  EXPECT_GT(expected.at("MCLS000.htm").size(), size_t{64} << 10);
  for (rlim_t limit : {rlim_t{256}, rlim_t{128}}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    std::filesystem::remove_all(root + "/html");
    testing::MakeDirs(root + "/html");
    const ChildRun run = RunBinary(root, limit);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::map<std::string, std::string> pages =
        testing::ReadTree(root + "/html");
    EXPECT_EQ(pages.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      EXPECT_TRUE(pages.count(name) == 1 && pages.at(name) == bytes) << name;
    }
  }
  // A rerun that changes every page replaces the files in place, which
  // holds further descriptors while the old files are read and closed.
  const ChildRun rerun = RunBinary(root, 256, kNextDay);
  EXPECT_EQ(rerun.status, 0);
  EXPECT_EQ(rerun.err, "");
  std::map<std::string, std::string> pages = testing::ReadTree(root + "/html");
  pages.erase(".keep");
  EXPECT_TRUE(pages == next_day);
}

}  // namespace
}  // namespace folianto
