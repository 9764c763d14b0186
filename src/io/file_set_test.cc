#include "io/file_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "io/file_fault.h"
#include "io/platform.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// Turns a fault into its text so that it can be compared with EXPECT_EQ. An action that returns
// gives "no fault", which also lets a test demand success. Only FileFault is caught; another
// exception leaves the helper and fails the test.
std::string FaultOf(auto&& action) {
  try {
    action();
  } catch (const FileFault& fault) {
    return fault.what();
  }
  return "no fault";
}

TEST(FileSetTest, ComposedLocations) {
  EXPECT_EQ(FileSet::WizardLevelFile(1), "temp/mage1.zvk");
  EXPECT_EQ(FileSet::PriestLevelFile(8), "temp/clerc8.zvk");
  // Merge steps are padded to two digits, so step 1 gives "merge01" and step 18 "merge18"; the
  // level files above use a single digit.
  EXPECT_EQ(FileSet::MergeFile(1), "temp/merge01.zvk");
  EXPECT_EQ(FileSet::MergeFile(18), "temp/merge18.zvk");
  EXPECT_EQ(FileSet::IndexTemplate("P"), "input/Pindex2.zvk");
  EXPECT_EQ(FileSet::ClassPage("M", "AB"), "html/MCLSAB.htm");
  EXPECT_EQ(FileSet::ClassPage("P", "-001"), "html/PCLS-001.htm");
  EXPECT_EQ(FileSet::ClassIndexPage("M"), "html/Mindex2.htm");
  EXPECT_EQ(FileSet::SchoolIndexPage("P"), "html/Pindex3.htm");
}

TEST(FileSetTest, InputsAreFoundWhateverTheirLetterCase) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "Input/GERMCASE.ZVK", "x\r\n");
  testing::WriteFile(root / "Input/B-29.zvk", "y\r\n");
  FileSet files(root.path());
  std::string line;
  LineReader cases = files.OpenForReading(FileSet::kCaseFile);
  ASSERT_TRUE(cases.ReadLine(line));
  EXPECT_EQ(line, "x");
  LineReader source = files.OpenForReading("input/b-29.zvk");
  ASSERT_TRUE(source.ReadLine(line));
  EXPECT_EQ(line, "y");
  EXPECT_EQ(source.display_path(), testing::Shown(root / "Input/B-29.zvk"));
}

TEST(FileSetTest, CreatedFilesGetTheProgramsSpelling) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "b-60.TEX", "old\r\n");
  testing::WriteFile(root / "HTML/mcls-001.HTM", "old\r\n");
  FileSet files(root.path());
  AtomicFile alpha = files.Create(FileSet::kAlphaIndex);
  alpha.WriteLine("new");
  alpha.Commit();
  AtomicFile page = files.Create(FileSet::ClassPage("M", "-001"));
  page.Commit();
  // Comparing the whole tree also proves that the old spellings are gone and no temporary file
  // stayed behind. Only the file name takes the program's spelling: the page lands in the existing
  // "HTML", as folders are never renamed. A page committed without a line is an empty file.
  EXPECT_EQ(testing::ReadTree(root.path()),
            (std::map<std::string, std::string>{{"B-60.tex", "new\r\n"},
                                                {"HTML/MCLS-001.htm", ""}}));
}

TEST(FileSetTest, MissingAndAmbiguousNamesAreFileFaults) {
  testing::ScopedTempDir root;
  testing::MakeDirs(root / "input");
  testing::WriteFile(root / "input/b-29.zvk", "");
  testing::WriteFile(root / "input/B-29.zvk", "");
  FileSet files(root.path());
  const std::string& r = root.path();
  EXPECT_EQ(FaultOf([&] { files.OpenForReading(FileSet::kCaseFile); }),
            "Folianto: Datei " + testing::Shown(r + "/input/germcase.zvk") +
                " kann nicht ge\xC3\xB6"
                "ffnet "
                "werden: Datei oder Verzeichnis nicht vorhanden");
  EXPECT_EQ(FaultOf([&] { files.Create(FileSet::kSortedList); }),
            "Folianto: Verzeichnis " + testing::Shown(r + "/temp") +
                " kann nicht ge\xC3\xB6"
                "ffnet werden: "
                "Datei oder Verzeichnis nicht vorhanden");
  EXPECT_EQ(FaultOf([&] { files.OpenForReading(FileSet::kIndexSource); }),
            "Folianto: Datei " + r + "/input/b-29.zvk ist mehrdeutig: " + r +
                "/input/B-29.zvk, " + r + "/input/b-29.zvk");
  testing::WriteFile(root / "Temp/x", "");
  testing::WriteFile(root / "temp/x", "");
  EXPECT_EQ(FaultOf([&] { files.Create(FileSet::kSortedList); }),
            "Folianto: Verzeichnis " + r + "/temp ist mehrdeutig: " + r +
                "/Temp, " + r + "/temp");
}

// An entry of the name counts, in any letter case and of any type, also
// when there are two (the check before writing names them); a missing
// folder is a file fault.
TEST(FileSetTest, HasEntryAsksForAnEntryOfTheName) {
  testing::ScopedTempDir root;
  testing::MakeDirs(root / "Input/Mindex2.zvk");
  testing::WriteFile(root / "Input/AINDEX2.ZVK", "");
  FileSet files(root.path());
  EXPECT_TRUE(files.HasEntry(FileSet::kAlphaIndexTemplate));
  EXPECT_TRUE(files.HasEntry("input/Mindex2.zvk"));
  EXPECT_FALSE(files.HasEntry(FileSet::kIndexSource));
  std::filesystem::create_symlink("nowhere", root / "Input/b-29.zvk");
  EXPECT_TRUE(files.HasEntry(FileSet::kIndexSource));
  testing::WriteFile(root / "Input/aindex2.zvk", "");
  EXPECT_TRUE(files.HasEntry(FileSet::kAlphaIndexTemplate));
  const std::string& r = root.path();
  EXPECT_EQ(FaultOf([&] { files.HasEntry(FileSet::kPlainCopyWizard); }),
            "Folianto: Verzeichnis " + testing::Shown(r + "/temp") +
                " kann nicht ge\xC3\xB6"
                "ffnet "
                "werden: Datei oder Verzeichnis nicht vorhanden");
}

// Create with a listing gives what Create gives without: the program's
// spelling, an old spelling removed on commit, ambiguous names a fault;
// a location in another folder takes that folder's entries instead.
TEST(FileSetTest, CreateWithAListingAsWithout) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "HTML/mclsab.HTM", "old\r\n");
  testing::WriteFile(root / "HTML/MCLSxy.htm", "");
  testing::WriteFile(root / "HTML/mclsXY.htm", "");
  testing::WriteFile(root / "temp/MERGE01.zvk", "old\r\n");
  FileSet files(root.path());
  FileSet::Listing listing;
  // The listing starts out invalid, so this call fills it with the entries of "HTML"; the next two
  // calls can use them again. "MCLSAB.htm" finds the old "mclsab.HTM" there.
  AtomicFile first = files.Create(FileSet::ClassPage("M", "AB"), 64, listing);
  AtomicFile second = files.Create(FileSet::ClassPage("M", "CD"), 64, listing);
  EXPECT_EQ(FaultOf([&] {
              files.Create(FileSet::ClassPage("M", "XY"), 64, listing);
            }),
            "Folianto: Datei " + root.path() +
                "/HTML/MCLSXY.htm ist mehrdeutig: " + root.path() +
                "/HTML/MCLSxy.htm, " + root.path() + "/HTML/mclsXY.htm");
  // The location lies in temp/, so the listing gives up the entries of "HTML" for those of temp/.
  // The two pages are still uncommitted at this point, and their commits below must replace the
  // old spelling all the same.
  AtomicFile merge = files.Create(FileSet::MergeFile(1), 64, listing);
  first.WriteLine("new");
  first.Commit();
  second.Commit();
  merge.Commit();
  const auto tree = testing::ReadTree(root.path());
  EXPECT_EQ(tree.count("HTML/mclsab.HTM"), 0u);
  EXPECT_EQ(tree.at("HTML/MCLSAB.htm"), "new\r\n");
  EXPECT_EQ(tree.count("HTML/MCLSCD.htm"), 1u);
  EXPECT_EQ(tree.count("temp/MERGE01.zvk"), 0u);
  EXPECT_EQ(tree.at("temp/merge01.zvk"), "");
}

TEST(FileSetTest, TheCurrentFolderIsShownWithoutPrefix) {
  FileSet files(".");
  EXPECT_EQ(files.DisplayPath("input/b-29.zvk"),
            testing::Shown("input/b-29.zvk"));
}

TEST(FileSetTest, RootWithoutItsFoldersSaysWhatARootNeeds) {
  testing::ScopedTempDir dir;
  const std::string needs =
      " (ein Kompendium braucht input, temp und html; -C VERZEICHNIS "
      "w\xC3\xA4hlt ein anderes)";
  testing::MakeDirs(dir / "INPUT");  // any letter case
  testing::MakeDirs(dir / "Html");
  testing::WriteFile(dir / "temp", "");  // not a folder
  EXPECT_EQ(FaultOf([&] { FileSet(dir.path()).CheckCompendiumFolders(); }),
            "Folianto: " + testing::Shown(dir.path()) +
                " ist kein Kompendium-Verzeichnis: es fehlt temp" + needs);
  std::filesystem::remove(dir / "temp");
  testing::MakeDirs(dir / "temp");
  EXPECT_EQ(FaultOf([&] { FileSet(dir.path()).CheckCompendiumFolders(); }),
            "no fault");

  // The current folder is named by its full path.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir / "temp");
  const std::string fault =
      FaultOf([&] { FileSet(".").CheckCompendiumFolders(); });
  std::filesystem::current_path(previous);
  EXPECT_EQ(fault, "Folianto: " + testing::Shown(dir / "temp") +
                       " ist kein Kompendium-Verzeichnis: es fehlt input" +
                       needs);
}

// A missing temp/ or html/ is named with the mkdir that makes it, the path
// as the message shows the root: as given, the current folder in full, a
// path with umlauts as its bytes.
TEST(FileSetTest, MissingOutputFolderIsNamedWithTheMkdirThatMakesIt) {
  testing::ScopedTempDir dir;
  const std::string needs =
      " (ein Kompendium braucht input, temp und html; -C VERZEICHNIS "
      "w\xC3\xA4hlt ein anderes)";
  const std::string root = dir / "K\xC3\xB6ln";
  const std::string shown = testing::Shown(root);
  testing::MakeDirs(root + "/input");
  testing::MakeDirs(root + "/temp");
  EXPECT_EQ(FaultOf([&] { FileSet(root).CheckCompendiumFolders(); }),
            "Folianto: " + shown +
                " ist kein Kompendium-Verzeichnis: es fehlt html" + needs +
                " (mkdir " + testing::Shown(root + "/html") + " legt ihn an)");
  EXPECT_EQ(FaultOf([&] { FileSet(root + "/").CheckCompendiumFolders(); }),
            "Folianto: " + testing::Shown(root + "/") +
                " ist kein Kompendium-Verzeichnis: es fehlt html" + needs +
                " (mkdir " + testing::Shown(root + "/html") + " legt ihn an)");

  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(testing::Utf8Path(root));
  const std::string fault =
      FaultOf([&] { FileSet(".").CheckCompendiumFolders(); });
  std::filesystem::remove(testing::Utf8Path(root + "/temp"));
  testing::MakeDirs(root + "/html");
  const std::string relative_fault =
      FaultOf([&] { FileSet("").CheckCompendiumFolders(); });
  std::filesystem::current_path(previous);
  EXPECT_EQ(fault, "Folianto: " + shown +
                       " ist kein Kompendium-Verzeichnis: es fehlt html" +
                       needs + " (mkdir " + testing::Shown(root + "/html") +
                       " legt ihn an)");
  EXPECT_EQ(relative_fault,
            "Folianto: " + shown +
                " ist kein Kompendium-Verzeichnis: es fehlt temp" + needs +
                " (mkdir " + testing::Shown(root + "/temp") + " legt ihn an)");

  // A control byte of the path shows as its hex code in both places
  // (Windows gives no file such a name).
  if (kWindowsHost) return;
  const std::string odd = dir / "Neu\n";
  testing::MakeDirs(odd + "/input");
  testing::MakeDirs(odd + "/html");
  const std::string odd_shown = dir / "Neu<0A>";
  EXPECT_EQ(FaultOf([&] { FileSet(odd).CheckCompendiumFolders(); }),
            "Folianto: " + odd_shown +
                " ist kein Kompendium-Verzeichnis: es fehlt temp" + needs +
                " (mkdir " + odd_shown + "/temp legt ihn an)");
}

// The sweep removes the temporaries of the program's own output names in
// the folder where it writes them, and nothing else.
TEST(FileSetTest, StaleTemporaryFilesAreRemovedByTheirFolder) {
  testing::ScopedTempDir dir;
  const std::vector<std::string> removed = {
      ".B-60.tex.12-0.tmp",           ".B-29.tex.12-1.tmp",
      ".errorlog.zvk.12-1.tmp",       "Temp/.mage1.zvk.12-3.tmp",
      "Temp/.clerc8.zvk.12-3.tmp",    "Temp/.merge18.zvk.12-7.tmp",
      "Temp/.sorted.zvk.12-8.tmp",    "Temp/.full_c.zvk.12-9.tmp",
      "Temp/.mage_u.zvk.12-9.tmp",    "Temp/.spill.12-4.tmp",
      "html/.MCLSAB.htm.12-5.tmp",    "html/.MCLS-001.htm.12-5.tmp",
      "html/.PCLSPR.htm.12-5.tmp",    "html/.PCLS-016.htm.12-5.tmp",
      "html/.MCLS\xC4X.htm.12-5.tmp",  // a code of any byte
      "html/.Mindex2.htm.12-6.tmp",   "html/.Mindex3.htm.12-6.tmp",
      "html/.Pindex2.htm.12-6.tmp",   "html/.Pindex3.htm.12-6.tmp",
      "html/.Aindex2.htm.12-6.tmp",   "input/.b-29.zvk.12-4.tmp",
      "input/.B-29.ZVK.12-7.tmp"};
  const std::vector<std::string> kept = {
      ".B-61.tex.12-0.tmp",   // no file of the root
      ".mage1.zvk.12-1.tmp",  // a work file, but not in temp/
      ".spill.12-2.tmp",      // spill files lie in temp/ only
      ".b-60.tex.12-0.tmp",   // not the program's spelling
      "Temp/.MCLSAB.htm.12-2.tmp", "html/.mage1.zvk.12-3.tmp",
      "html/.spill.12-6.tmp",
      // Pages of other names in html/: the user's own.
      "html/.index.htm.12-5.tmp", "html/.x.htm.12-5.tmp",
      "html/.MCLS.htm.12-5.tmp", "html/.mclsab.htm.12-5.tmp",
      "html/.MCLSAB.html.12-5.tmp", "html/.Mindex4.htm.12-5.tmp",
      "html/.XCLSAB.htm.12-5.tmp", "html/.B-60.tex.12-5.tmp",
      // Not the temporary names the program forms.
      "html/B-60.tex.12-5.tmp", "html/.MCLSAB.htm.12-5.tmp.old",
      "html/.MCLSAB.htm.012-5.tmp", "html/.MCLSAB.htm.12-5.TMP",
      // In input/ only the index source is ever written.
      "input/.bea02.rx.12-4.tmp", "input/.spill.12-8.tmp",
      // temp/ holds only work files and spill files of the program's own.
      "Temp/.notes.zvk.12-6.tmp", "Temp/.merge19.zvk.12-7.tmp",
      "Temp/.Mage1.zvk.12-8.tmp"};
  for (const auto& names : {removed, kept}) {
    for (const std::string& name : names) testing::WriteFile(dir / name, "");
  }
  FileSet(dir.path()).RemoveStaleTemporaries();
  const auto tree = testing::ReadTree(dir.path());
  for (const std::string& name : removed)
    EXPECT_EQ(tree.count(name), 0u) << name;
  for (const std::string& name : kept) EXPECT_EQ(tree.count(name), 1u) << name;
}

// A byte order mark is passed over in the inputs only: a work file in
// temp/ gives every byte back.
TEST(FileSetTest, WorkFilesKeepAByteOrderMark) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "input/b-29.zvk", "\xEF\xBB\xBFline\r\n");
  testing::WriteFile(dir / "temp/sorted.zvk", "\xEF\xBB\xBFline\r\n");
  const FileSet files(dir.path());
  std::string line;
  LineReader input = files.OpenForReading(FileSet::kIndexSource);
  ASSERT_TRUE(input.ReadLine(line));
  EXPECT_EQ(line, "line");
  LineReader work = files.OpenForReading(FileSet::kSortedList);
  ASSERT_TRUE(work.ReadLine(line));
  // The three bytes of the mark must come back, since a work file holds the program's own data and
  // a dropped byte would change the text.
  EXPECT_EQ(line, "\xEF\xBB\xBFline");
}

TEST(FileSetTest, SweepOfTheFoldersNamed) {
  testing::ScopedTempDir dir;
  const std::vector<std::string> stale = {".B-60.tex.12-0.tmp",
                                          "temp/.mage1.zvk.12-3.tmp",
                                          "html/.MCLSAB.htm.12-5.tmp"};
  for (const std::string& name : stale) testing::WriteFile(dir / name, "");
  const std::string_view only_html[] = {"html"};
  FileSet(dir.path()).RemoveStaleTemporaries(only_html);
  EXPECT_EQ(testing::ReadTree(dir.path()).size(), 2u);
  EXPECT_FALSE(testing::FileExists(dir / "html/.MCLSAB.htm.12-5.tmp"));
}

// The list of inputs in its order, the template of the alphabetical index
// page only when input/ has an entry of its name (in any letter case, of
// any kind), and the outputs that go with it.
TEST(FileSetTest, InputsAndKnownOutputs) {
  const std::vector<std::string> inputs = {
      "input/germcase.zvk", "input/a-00.aux",   "input/b-29.zvk",
      "input/classnam.zvk", "input/header.zvk", "input/footer.zvk",
      "input/bea02.rx",     "input/bea03.rx",   "input/Mindex2.zvk",
      "input/Pindex2.zvk"};
  std::vector<std::string> outputs = {"B-60.tex", "B-29.tex", "errorlog.zvk"};
  for (const std::string& work_file : FileSet::WorkFiles())
    outputs.push_back(work_file);
  for (const char* page : {"html/Mindex2.htm", "html/Mindex3.htm",
                           "html/Pindex2.htm", "html/Pindex3.htm"}) {
    outputs.push_back(page);
  }
  EXPECT_EQ(FileSet::WorkFiles().size(), 4u + 9u + 8u + 18u + 1u);
  EXPECT_EQ(FileSet::WorkFiles().back(), "temp/sorted.zvk");

  testing::ScopedTempDir dir;
  testing::MakeDirs(dir / "input");
  const FileSet files(dir.path());
  EXPECT_EQ(files.Inputs(), inputs);
  EXPECT_EQ(files.KnownOutputs(), outputs);
  for (const char* present : {"AINDEX2.ZVK", "Aindex2.zvk/"}) {
    SCOPED_TRACE(present);
    const std::string path = dir / (std::string("input/") + present);
    if (std::string_view(present).ends_with("/")) {
      testing::MakeDirs(path);
    } else {
      testing::WriteFile(path, "");
    }
    std::vector<std::string> with_inputs = inputs;
    with_inputs.push_back("input/Aindex2.zvk");
    std::vector<std::string> with_outputs = outputs;
    with_outputs.push_back("html/Aindex2.htm");
    EXPECT_EQ(files.Inputs(), with_inputs);
    EXPECT_EQ(files.KnownOutputs(), with_outputs);
    std::filesystem::remove(path);
  }
}

// What would stop a run half way through replacing an output is found
// before: two spellings of its name, a link (also one that leads nowhere)
// or an entry that is not a regular file, under any spelling; one entry
// in another spelling, which the run replaces, is fine.
TEST(FileSetTest, CheckOutputsFindsWhatCannotBeReplaced) {
  const std::string linked =
      " ist ein symbolischer Verweis; Folianto ersetzt keine Verweise (den "
      "Verweis entfernen oder umgekehrt auf diese Datei verweisen)";
  const std::string not_regular = " ist keine gew\xC3\xB6hnliche Datei";
  enum Kind { kFile, kFolder, kLink, kDeadLink, kFifo };
  struct Entry {
    const char* name;
    Kind kind;
  };
  struct Case {
    std::vector<Entry> entries;
    std::string fault;  // behind "Folianto: Datei <dir>/"; empty: none
  };
  const Case cases[] = {
      {{}, ""},
      {{{"B-60.tex", kFile}}, ""},
      {{{"b-60.TEX", kFile}, {"html/mindex2.HTM", kFile}}, ""},
      {{{"B-60.tex", kFile}, {"b-60.TEX", kFile}},
       "B-60.tex ist mehrdeutig: <dir>/B-60.tex, <dir>/b-60.TEX"},
      {{{"html/Aindex2.htm", kFile}, {"html/AINDEX2.HTM", kFile}},
       "html/Aindex2.htm ist mehrdeutig: <dir>/html/AINDEX2.HTM, "
       "<dir>/html/Aindex2.htm"},
      {{{"B-60.tex", kFolder}}, "B-60.tex" + not_regular},
      {{{"html/mcls-001.htm", kFolder}}, "html/mcls-001.htm" + not_regular},
      {{{"temp/sorted.zvk", kFifo}}, "temp/sorted.zvk" + not_regular},
      {{{"b-60.TEX", kLink}}, "b-60.TEX" + linked},
      {{{"html/MCLSAB.htm", kLink}}, "html/MCLSAB.htm" + linked},
      {{{"html/Mindex2.htm", kDeadLink}}, "html/Mindex2.htm" + linked},
      // The first output of the list that fails is named.
      {{{"html/MCLSAB.htm", kLink}, {"B-29.tex", kFolder}},
       "B-29.tex" + not_regular},
  };
  const std::vector<std::string> outputs = {
      "B-60.tex",         "B-29.tex",         "temp/sorted.zvk",
      "html/Mindex2.htm", "html/Aindex2.htm", "html/MCLS-001.htm",
      "html/MCLSAB.htm"};
  for (const Case& c : cases) {
    testing::ScopedTempDir dir;
    testing::MakeDirs(dir / "html");
    testing::MakeDirs(dir / "temp");
    testing::WriteFile(dir / "elsewhere.tex", "book");
    std::string names;
    bool made = true;
    for (const Entry& entry : c.entries) {
      names += std::string(entry.name) + " ";
      const std::string path = dir / entry.name;
      switch (entry.kind) {
        case kFile:
          testing::WriteFile(path, "");
          break;
        case kFolder:
          testing::MakeDirs(path);
          break;
        case kLink:
          made = testing::MakeSymbolicLink(dir / "elsewhere.tex", path);
          break;
        case kDeadLink:
          made = testing::MakeSymbolicLink(dir / "nowhere", path);
          break;
        case kFifo:
          made = testing::MakeFifo(path);
          break;
      }
    }
    SCOPED_TRACE(names);
    // A system without such entries (Windows under Wine makes no links and
    // no FIFOs, and takes a second spelling for the file of the first).
    const auto files_made = static_cast<size_t>(
        std::count_if(c.entries.begin(), c.entries.end(),
                      [](const Entry& entry) { return entry.kind == kFile; }));
    if (!made || testing::RelativeFiles(dir.path()).size() < 1 + files_made) {
      continue;
    }
    std::string expected = "no fault";
    if (!c.fault.empty()) {
      expected = dir.path() + "/" + c.fault;
      for (size_t at; (at = expected.find("<dir>")) != std::string::npos;) {
        expected.replace(at, 5, dir.path());
      }
      expected = "Folianto: Datei " + testing::Shown(expected);
    }
    const FileSet files(dir.path());
    EXPECT_EQ(FaultOf([&] { files.CheckOutputs(outputs); }), expected);
  }
}

}  // namespace
}  // namespace folianto
