/*
 * Sorts index sources with --sort in temporary roots and compares the report, the exit status and
 * the bytes of the file with what is expected. MakeRoot builds a root around the source of a case,
 * and WithPath completes an expected report, since the path of the root is known only at run time.
 * The first two tests cover sortings that replace the file. The others cover refusals, which must
 * leave the bytes and the stamp of the file as they were, and the sweep of temporary files left
 * over from earlier.
 */
#include "driver/sort_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// The checker's small compendium (three schools, two spheres) with an
// index source of `source`'s bytes.
void MakeRoot(const testing::ScopedTempDir& root, const std::string& source,
              const std::string& name = "b-29.zvk") {
  testing::CopyTree(testing::SourceDir() + "/tests/fixtures/check/root",
                    root.path());
  testing::MakeDirs(root / "temp");
  testing::MakeDirs(root / "html");
  // The fixture's own index source goes first. Otherwise a root made with another `name`, such as
  // "B-29.ZVK" or "b-29.alt", would still hold a b-29.zvk beside it.
  std::filesystem::remove(testing::Utf8Path(root / "input/b-29.zvk"));
  testing::WriteFile(root / ("input/" + name), source);
}

const std::string kHead =
    " : Ban Bannballaden ***\r\n : Her Hervorrufung ***\r\n"
    " : Ver Verwandlung ***\r\n % Hei Heilung ***\r\n % Ele Elementar ***\r\n";

// `report` with `path` in front of every line that begins with ":".
std::string WithPath(const std::string& path, const std::string& report) {
  std::string out;
  size_t start = 0;
  while (start < report.size()) {
    // One past the line end, so that the piece copied below includes it. `report` must end with a
    // line end: npos + 1 is 0 and would set the loop back to the start.
    const size_t end = report.find('\n', start) + 1;
    // ":4: ..." becomes "<path>:4: ...", while the closing "1 Zeile verschoben." stays as it is.
    if (report[start] == ':') out += path;
    out += report.substr(start, end - start);
    start = end;
  }
  return out;
}

TEST(SortModeTest, MovesLinesAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::string report;  // behind the path of the index source
  };
  // A std::string, so that the pieces of the first case can be joined with +. The mark must stay
  // at the very start, and \x1A, where a case has it, at the very end: a line moved to the end
  // goes in front of it.
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"a byte order mark, mixed line ends and an end-of-file mark",
       bom + "Kopf\r\n" + kHead +
           " 1 M.-. Beta@1\r\n 1 M.-. Gamma@2\n 1 M.-. Alpha@3\r\n\x1A",
       bom + "Kopf\r\n" + kHead +
           " 1 M.-. Alpha@3\r\n 1 M.-. Beta@1\r\n 1 M.-. Gamma@2\n\x1A",
       ":9: \xC2\xBB"
       "Alpha\xC2\xAB -> vor Zeile 7 (\xC2\xBB"
       "Beta\xC2\xAB)\n"
       "1 Zeile verschoben.\n"},
      {"a moved last line without line end gets LF when every line has LF",
       "Kopf\n 1 M.-. Beta@1\n 1 M.-. Gamma@2\n 1 M.-. Alpha@3",
       "Kopf\n 1 M.-. Alpha@3\n 1 M.-. Beta@1\n 1 M.-. Gamma@2\n",
       ":4: \xC2\xBB"
       "Alpha\xC2\xAB -> vor Zeile 2 (\xC2\xBB"
       "Beta\xC2\xAB)\n"
       "1 Zeile verschoben.\n"},
      {"a last line without line end that a line is put behind gets CR LF",
       "Kopf\n 1 M.-. Zeta@1\r\n 1 M.-. Alpha@2\r\n 1 M.-. Beta@3\x1A",
       "Kopf\n 1 M.-. Alpha@2\r\n 1 M.-. Beta@3\r\n 1 M.-. Zeta@1\r\n\x1A",
       ":2: \xC2\xBBZeta\xC2\xAB -> hinter Zeile 4 (\xC2\xBB"
       "Beta\xC2\xAB)\n"
       "1 Zeile verschoben.\n"},
      {"a last line without line end that stays last keeps it so",
       " 1 M.-. Beta@1\r\n 1 M.-. Alpha@2\r\n 1 M.-. Gamma@3",
       " 1 M.-. Alpha@2\r\n 1 M.-. Beta@1\r\n 1 M.-. Gamma@3",
       ":2: \xC2\xBB"
       "Alpha\xC2\xAB -> vor Zeile 1 (\xC2\xBB"
       "Beta\xC2\xAB)\n"
       "1 Zeile verschoben.\n"},
      {"equal keys keep their order",
       " 1 M.-. Beta@1\r\n 1 M.-. Alpha@2\r\n 1 M.-. BETA@3\r\n",
       " 1 M.-. Alpha@2\r\n 1 M.-. Beta@1\r\n 1 M.-. BETA@3\r\n",
       ":2: \xC2\xBB"
       "Alpha\xC2\xAB -> vor Zeile 1 (\xC2\xBB"
       "Beta\xC2\xAB)\n"
       "1 Zeile verschoben.\n"},
      {"lines of both kinds, a comment between the levels, lines passed over",
       " 1 M.-. Beta@1\r\n 1 P-. Zeta@300\r\n 1 N.-. Alpha@2\r\n% Grad 2\r\n"
       " 2 M.-. Gamma@3\r\n 1 P-. Eta@300\r\n 2 M.-. Chi@5\r\n 1 M kaputt\r\n"
       " 2 M.-. Omega@6\r\n 2 M.-. Lambda@7\r\n",
       " 1 N.-. Alpha@2\r\n 1 M.-. Beta@1\r\n 1 P-. Eta@300\r\n 1 P-. "
       "Zeta@300\r\n"
       "% Grad 2\r\n 2 M.-. Chi@5\r\n 2 M.-. Gamma@3\r\n 2 M.-. Lambda@7\r\n"
       " 1 M kaputt\r\n 2 M.-. Omega@6\r\n",
       ":3: \xC2\xBB"
       "Alpha\xC2\xAB -> vor Zeile 1 (\xC2\xBB"
       "Beta\xC2\xAB)\n"
       ":6: \xC2\xBB"
       "Eta\xC2\xAB -> vor Zeile 2 (\xC2\xBBZeta\xC2\xAB)\n"
       ":7: \xC2\xBB"
       "Chi\xC2\xAB -> vor Zeile 5 (\xC2\xBBGamma\xC2\xAB)\n"
       ":10: \xC2\xBBLambda\xC2\xAB -> hinter Zeile 5 (\xC2\xBBGamma\xC2\xAB)\n"
       "4 Zeilen verschoben.\n"},
      {"a line of the key of two kept lines goes behind the later of them",
       " 1 M.-. Beta@1\r\n 1 M.-. Gamma@2\r\n 1 M.-. beta@3\r\n"
       " 1 M.-. Delta@4\r\n 1 M.-. BETA@5\r\n",
       " 1 M.-. Beta@1\r\n 1 M.-. beta@3\r\n 1 M.-. BETA@5\r\n"
       " 1 M.-. Delta@4\r\n 1 M.-. Gamma@2\r\n",
       ":2: \xC2\xBBGamma\xC2\xAB -> hinter Zeile 4 (\xC2\xBB" "Delta\xC2\xAB)\n"
       ":5: \xC2\xBB" "BETA\xC2\xAB -> hinter Zeile 3 (\xC2\xBB" "beta\xC2\xAB)\n"
       "2 Zeilen verschoben.\n"},
      {"a line of a kept line's key goes right behind that line",
       " 1 M.-. Alpha@1\r\n 1 M.-. BETA@2\r\n 1 M.-. Zeta@3\r\n 1 M.-. Beta@4\r\n",
       " 1 M.-. Alpha@1\r\n 1 M.-. BETA@2\r\n 1 M.-. Beta@4\r\n 1 M.-. Zeta@3\r\n",
       ":4: \xC2\xBB" "Beta\xC2\xAB -> hinter Zeile 2 (\xC2\xBB" "BETA\xC2\xAB)\n"
       "1 Zeile verschoben.\n"},
      {"lines of equal keys for one place come in file order",
       " 1 M.-. Alpha@1\r\n 1 M.-. Gamma@2\r\n 1 M.-. Delta@3\r\n"
       " 1 M.-. Zeta@4\r\n 1 M.-. Beta@5\r\n 1 M.-. BETA@6\r\n",
       " 1 M.-. Alpha@1\r\n 1 M.-. Beta@5\r\n 1 M.-. BETA@6\r\n"
       " 1 M.-. Delta@3\r\n 1 M.-. Gamma@2\r\n 1 M.-. Zeta@4\r\n",
       ":3: \xC2\xBB" "Delta\xC2\xAB -> hinter Zeile 1 (\xC2\xBB" "Alpha\xC2\xAB)\n"
       ":5: \xC2\xBB" "Beta\xC2\xAB -> hinter Zeile 1 (\xC2\xBB" "Alpha\xC2\xAB)\n"
       ":6: \xC2\xBB" "BETA\xC2\xAB -> hinter Zeile 1 (\xC2\xBB" "Alpha\xC2\xAB)\n"
       "3 Zeilen verschoben.\n"},
      {"several lines for one place come in key order",
       " 1 M.-. Alpha@1\r\n 1 M.-. Zeta@2\r\n 1 M.-. Delta@3\r\n 1 M.-. "
       "Beta@4\r\n",
       " 1 M.-. Alpha@1\r\n 1 M.-. Beta@4\r\n 1 M.-. Delta@3\r\n 1 M.-. "
       "Zeta@2\r\n",
       ":3: \xC2\xBB"
       "Delta\xC2\xAB -> hinter Zeile 1 (\xC2\xBB"
       "Alpha\xC2\xAB)\n"
       ":4: \xC2\xBB"
       "Beta\xC2\xAB -> hinter Zeile 1 (\xC2\xBB"
       "Alpha\xC2\xAB)\n"
       "2 Zeilen verschoben.\n"},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir root;
    MakeRoot(root, c.before);
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--sort"});
    EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
    EXPECT_EQ(result.out,
              WithPath(testing::Shown(root / "input/b-29.zvk"), c.report))
        << c.what;
    EXPECT_EQ(testing::ReadFile(root / "input/b-29.zvk"), c.after) << c.what;
    // Sorted, it is left as it is.
    const testing::FileStamp sorted =
        testing::FileStampOf(root / "input/b-29.zvk");
    // A sorted file must give no moves when sorted again. RunSort then returns before it creates a
    // temporary file.
    const testing::RunResult again =
        testing::RunFolianto(root.path(), {"--sort"});
    EXPECT_EQ(again.out, "b-29.zvk ist sortiert: nichts verschoben.\n")
        << c.what;
    // Equal bytes alone would not show that the file was written anew with the same content, so
    // the stamp is compared.
    EXPECT_EQ(testing::FileStampOf(root / "input/b-29.zvk"), sorted) << c.what;
    // The temporary file of the first sorting has taken the place of the index source, and nothing
    // may remain beside it.
    EXPECT_TRUE(testing::TemporaryFilesBelow(root.path()).empty());
  }
}

TEST(SortModeTest, KeepsTheNameOnDisk) {
  testing::ScopedTempDir root;
  // RunSort looks for b-29.zvk and must find this spelling, then write the sorted file under the
  // name found on disk and not under the one it asked for.
  MakeRoot(root, " 1 M.-. Beta@1\r\n 1 M.-. Alpha@2\r\n", "B-29.ZVK");
  const testing::RunResult result =
      testing::RunFolianto(root.path(), {"--sort"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Where letter case does not count, this read would succeed under a changed name too, which is
  // why the folder is listed below.
  EXPECT_EQ(testing::ReadFile(root / "input/B-29.ZVK"),
            " 1 M.-. Alpha@2\r\n 1 M.-. Beta@1\r\n");
  // The folder's listing holds the name as it was, whatever the system's
  // letter case rules.
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(testing::Utf8Path(root / "input"))) {
    names.push_back(testing::Utf8String(entry.path().filename()));
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "B-29.ZVK"), names.end());
  // Catches a sorted file created under the lower-case name, be it beside the old one or in its
  // place.
  EXPECT_EQ(std::find(names.begin(), names.end(), "b-29.zvk"), names.end());
}

// A link is refused for what it is, whatever the file it points to; a
// write-protected file (on Windows: with the read-only attribute) for its
// protection. Nothing is written either way.
TEST(SortModeTest, RefusesALinkAndAWriteProtectedFile) {
  // The lines have to be out of order: a sorted source ends with "nichts verschoben" before
  // RunSort looks at links or write protection.
  const std::string unsorted = " 1 M.-. Beta@1\r\n 1 M.-. Alpha@2\r\n";
  const std::string link_fault =
      " ist ein symbolischer Verweis; Folianto ersetzt keine Verweise (den "
      "Verweis entfernen oder umgekehrt auf diese Datei verweisen)\n";
  // The second case fixes the order of the two checks: a link to a protected file has both faults,
  // and the link is the one named.
  const struct {
    const char* what;
    bool link;
    bool write_protected;
    std::string fault;  // behind the path of input/b-29.zvk
  } cases[] = {
      {"a link", true, false, link_fault},
      {"a link to a write-protected file", true, true, link_fault},
      {"a write-protected file", false, true, " ist schreibgesch\xC3\xBCtzt\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir root;
    // For a link the source lies in real.zvk and b-29.zvk points to it; otherwise b-29.zvk is the
    // file itself.
    const std::string file = c.link ? "real.zvk" : "b-29.zvk";
    MakeRoot(root, unsorted, file);
    // The target is the bare file name, which is resolved from the folder of the link, so it leads
    // to input/real.zvk.
    if (c.link && !testing::MakeSymbolicLink(file, root / "input/b-29.zvk")) {
      continue;  // a system that makes no symbolic links here
    }
    if (c.write_protected) {
      std::filesystem::permissions(testing::Utf8Path(root / ("input/" + file)),
                                   std::filesystem::perms::owner_write |
                                       std::filesystem::perms::group_write |
                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
    }
    // Taken after the permissions are changed, so that the run is all that lies between the two
    // stamps, and taken from the file itself, not from the link.
    const testing::FileStamp before =
        testing::FileStampOf(root / ("input/" + file));
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--sort"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Folianto: Datei " +
                              testing::Shown(root / "input/b-29.zvk") + c.fault);
    // Both refusals come before the moves are printed, so no report may announce a move that did
    // not take place.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(testing::ReadFile(root / ("input/" + file)), unsorted);
    EXPECT_EQ(testing::FileStampOf(root / ("input/" + file)), before);
    // Renaming a sorted file over the name would have put a plain file where the link was.
    EXPECT_EQ(std::filesystem::is_symlink(
                  testing::Utf8Path(root / "input/b-29.zvk")),
              c.link);
    EXPECT_TRUE(testing::TemporaryFilesBelow(root.path()).empty());
  }
}

// A line not in the data's character set would be sorted by the key of a
// garbled name: the file is left as it is, whether in order or not.
TEST(SortModeTest, RefusesASourceWithCharacterSetFaults) {
  struct Case {
    const char* what;
    std::string case_file;  // empty: the fixture's, ISO-8859-1
    std::string source;
  };
  // The case file decides which bytes count as faults. In the 8-bit root it is the UTF-8 pair
  // \xC3\xA4; in the UTF-8 root it is \xE4, which the "c" behind it cannot continue. The source in
  // order is refused too, because RunSort looks at the characters before it compares keys.
  const Case cases[] = {
      {"UTF-8 in an 8-bit compendium, out of order", "",
       kHead + " 1 M.-. Beta@1\r\n 1 M.-. Fl\xC3\xA4"
               "che@2\r\n 1 M.-. Alpha@3\r\n"},
      {"UTF-8 in an 8-bit compendium, in order", "",
       kHead + " 1 M.-. Alpha@1\r\n 1 M.-. Fl\xC3\xA4"
               "che@2\r\n"},
      {"a byte that is no UTF-8 in a UTF-8 compendium",
       "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C\r\naousAOU\r"
       "\n",
       kHead + " 1 M.-. Beta@1\r\n 1 M.-. Fl\xE4"
               "che@2\r\n 1 M.-. Alpha@3\r\n"},
  };
  for (const Case& c : cases) {
    testing::ScopedTempDir root;
    MakeRoot(root, c.source);
    // Must follow MakeRoot, whose copy of the fixture brings a case file of its own that is
    // overwritten here.
    if (!c.case_file.empty())
      testing::WriteFile(root / "input/germcase.zvk", c.case_file);
    const testing::FileStamp before =
        testing::FileStampOf(root / "input/b-29.zvk");
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--sort"});
    // The status is that of data faults under --strict, but a refused sort returns it without that
    // option.
    EXPECT_EQ(result.status, 3) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(
        result.err,
        "Folianto: b-29.zvk hat Zeichensatzfehler (folianto --check zeigt "
        "sie); nichts sortiert\n")
        << c.what;
    EXPECT_EQ(testing::ReadFile(root / "input/b-29.zvk"), c.source) << c.what;
    EXPECT_EQ(testing::FileStampOf(root / "input/b-29.zvk"), before)
        << c.what;
    // Compared with an empty list instead of asking empty(), so that a failure prints the names of
    // the files found.
    EXPECT_EQ(testing::TemporaryFilesBelow(root.path()),
              std::vector<std::string>{})
        << c.what;
  }
}

// The sweep follows the opening of the inputs: without an index source
// the sorting ends with the file fault and removes nothing; with one it
// removes the index source's own temporaries and keeps the others.
TEST(SortModeTest, SweepsStaleTemporariesOfTheIndexSourceOnly) {
  for (const bool source_there : {true, false}) {
    SCOPED_TRACE(source_there ? "with an index source" : "without one");
    testing::ScopedTempDir root;
    // Under the name b-29.alt the source is not found, which gives the root without an index
    // source.
    MakeRoot(root, " 1 M.-. Alpha@1\r\n",
             source_there ? "b-29.zvk" : "b-29.alt");
    // The names have the form dot, file name, two numbers, ".tmp". The first spells the file name
    // in capitals and must be swept all the same.
    const std::vector<std::string> own = {"input/.B-29.ZVK.4711-3.tmp",
                                          "input/.b-29.zvk.4711-4.tmp"};
    // One belongs to another input, and the other has the right file name but lacks the numbers;
    // each must survive the sweep.
    const std::vector<std::string> foreign = {"input/.bea02.rx.4711-5.tmp",
                                              "input/.b-29.zvk.tmp"};
    for (const auto& names : {own, foreign}) {
      for (const std::string& name : names) {
        testing::WriteFile(root / name, "halb");
      }
    }
    const testing::RunResult result =
        testing::RunFolianto(root.path(), {"--sort"});
    if (source_there) {
      // The single entry is in order, so the run changes nothing but the leftovers.
      EXPECT_EQ(result.status, 0);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "Folianto: Datei " +
                                testing::Shown(root / "input/b-29.zvk") +
                                " kann nicht ge\xC3\xB6"
                                "ffnet werden: Datei oder Verzeichnis nicht "
                                "vorhanden\n");
    }
    for (const std::string& name : own) {
      // Without a source, OpenInput throws before SweepRoot is reached, so even the index source's
      // own leftovers are still there.
      EXPECT_EQ(testing::FileExists(root / name), !source_there) << name;
    }
    for (const std::string& name : foreign) {
      EXPECT_TRUE(testing::FileExists(root / name)) << name;
    }
  }
}

}  // namespace
}  // namespace folianto
