// A compendium of 1,100 wizard schools whose entries in B-29.tex each
// outgrow what the index keeps in memory per school, run by the program
// under a limit of 256 open files: the run completes and B-29.tex is whole,
// also in a rerun that replaces every school page and B-29.tex.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace folianto {
namespace {

constexpr int kSchools = 1100;
constexpr int kSpells = 100;

std::string SchoolName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "Schule%04d", i);
  return name;
}

// Names that sort by their number, long enough that 100 entries pass 16 KiB.
std::string SpellName(int i) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", i);
  return "Zauber" + std::string(number) + std::string(130, 'x');
}

// Runs `binary -C root` in a shell whose limit of open files is 256;
// returns the exit status.
int RunWithOpenFileLimit(const std::string& binary, const std::string& root) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c",
            "ulimit -n 256 && exec \"$0\" -C \"$1\" >/dev/null", binary.c_str(),
            root.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ManySchoolsTest, SpillsOfManySchoolsStayWithinTheOpenFileLimit) {
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  // Every spell belongs to every school; all are on page 300 but the last.
  auto write_source = [&](int last_page) {
    std::vector<std::string> source;
    for (int i = 1; i <= kSchools; ++i) {
      source.push_back(" : M" + std::to_string(i) + " " + SchoolName(i) +
                       " ***");
    }
    for (int i = 1; i <= kSpells; ++i) {
      source.push_back(" 1 M" + std::string(kSchools, '-') + " " +
                       SpellName(i) + "@" +
                       std::to_string(i == kSpells ? last_page : 300));
    }
    testing::WriteFile(root + "/input/b-29.zvk", testing::CrLf(source));
  };
  write_source(300);
  testing::WriteFile(root + "/input/germcase.zvk",
                     "\xE4\xF6\xFC\xDF\xC4\xD6\xDC\r\naousAOU\r\n");
  for (const char* empty :
       {"classnam.zvk", "bea02.rx", "bea03.rx", "a-00.aux"}) {
    testing::WriteFile(root + "/input/" + empty, "");
  }
  testing::WriteFile(root + "/input/header.zvk", "<HTML><BODY>&TITLE.\r\n");
  testing::WriteFile(root + "/input/footer.zvk", "&DATE.</BODY></HTML>\r\n");
  for (const char* index : {"Mindex2.zvk", "Pindex2.zvk"}) {
    testing::WriteFile(root + "/input/" + index,
                       "<SELECT>\r\n&DSNAME.\r\n</SELECT>\r\n");
  }
  testing::MakeDirs(root + "/temp");
  testing::MakeDirs(root + "/html");

  auto expected_index = [&](int last_page) {
    std::vector<std::string> expected = {"\\input{ORB-Header}",
                                         "\\turnoff",
                                         "\\begin{multicols}{3}",
                                         "\\input{B-29in}",
                                         "\\footnotesize",
                                         "%",
                                         "%",
                                         "%",
                                         "%",
                                         "\\section{Magierzauber}"};
    for (int i = 1; i <= kSchools; ++i) {
      const std::string school = SchoolName(i);
      for (const std::string& line :
           {"\\subsection{" + school + "}",
            "\\index{Magierschulen!" + school + "}", "\\index{" + school + "}",
            std::string(" "), std::string("  \\noindent")}) {
        expected.push_back(line);
      }
      for (int s = 1; s <= kSpells; ++s) {
        char number[4];
        std::snprintf(number, sizeof number, "%02d", s % 100);
        expected.push_back(
            "{\\tt \\tiny " + std::string(number) + "}\\hspace{0.5ex}" +
            SpellName(s) + " (M1)\\dotfill " +
            std::to_string(s == kSpells ? last_page : 300) + "\\\\");
      }
    }
    for (const char* line :
         {"%", "%", "%", "\\section{Banns\xE4ngerzauber}", "%", "%", "%",
          "\\section{Priesterzyklen}", "\\end{multicols}", "\\turnon",
          "\\input{ORB-Footer}"}) {
      expected.push_back(line);
    }
    return testing::CrLf(expected);
  };

  ASSERT_EQ(RunWithOpenFileLimit(FOLIANTO_BINARY, root), 0);
  EXPECT_TRUE(testing::SameText("B-29.tex", expected_index(300),
                                testing::ReadFile(root + "/B-29.tex")));
  write_source(301);
  ASSERT_EQ(RunWithOpenFileLimit(FOLIANTO_BINARY, root), 0);
  EXPECT_TRUE(testing::SameText("B-29.tex", expected_index(301),
                                testing::ReadFile(root + "/B-29.tex")));
}

}  // namespace
}  // namespace folianto
