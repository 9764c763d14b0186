// Whole runs over a small compendium with one kind of bad input each. A data
// fault is reported on the console, the run completes with status 0 and
// writes every output complete; a file fault ends the run with status 1 and
// one German line naming the file, leaves what it completed as written and
// the rest as it was, and a repaired run gives the normal files again. No
// case may crash, and every run over the same inputs gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

namespace fs = std::filesystem;
using testing::CrLf;
using Tree = std::map<std::string, std::string>;

// The tests do not run in this folder: MakeRoot copies it to a temporary root, and BaseFile reads
// single files from it.
std::string BaseRoot() {
  return testing::SourceDir() + "/tests/fixtures/faults/base";
}

// The base index source: a comment and five definition lines, then the
// spell lines from line 7 on.
const std::vector<std::string> kBaseSource = {
    "; Kleine Indexquelle",         // line 1
    " : Ban Bannballaden ***",      // line 2
    " : Her Hervorrufung ***",      // line 3
    " : Ver Verwandlung ***",       // line 4
    " % Hei Heilung ***",           // line 5
    " % Ele Elementar ***",         // line 6
    " 1 M-.. Alarm@112",            // line 7
    " 1 N-.. Bannlied@t005",        // line 8
    " 2 M.-- Feuerball@115",        // line 9
    " 2 M.-. K\xE4ltestrahl@116",   // line 10
    " 3 M..- Verwandlung@a12",      // line 11
    " 1 P-. Segen@230",             // line 12
    " 2 P.- Flammenschlag@(FR)14",  // line 13
    " 8 P-- Auftrag@250",           // line 14
};

// The base index source with the lines of `replaced` (by line number, from
// 1) exchanged, and `more` lines behind the last one.
std::string SourceWith(const std::map<size_t, std::string>& replaced,
                       const std::vector<std::string>& more = {}) {
  std::vector<std::string> lines = kBaseSource;
  for (const auto& [number, line] : replaced) lines.at(number - 1) = line;
  lines.insert(lines.end(), more.begin(), more.end());
  return CrLf(lines);
}

// A text with NUL bytes in it, taken whole.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the NUL that ends the literal, hence N - 1. Giving the length is what keeps the text
  // whole: a string made from the pointer alone would stop at the first NUL, and "Se\0gen" would
  // become "Se".
  return std::string(text, N - 1);
}

// `location` is relative to the root and includes the folder, as in "input/b-29.zvk".
std::string BaseFile(const std::string& location) {
  return testing::ReadFile(BaseRoot() + "/" + location);
}

std::string WithoutCr(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// One change to the fixture root before the run.
struct Edit {
  // `bytes` has a use for kWrite, as the content of the file, and for kLink, as the content of the
  // link's target; the other two kinds leave it empty. `path` is relative to the root and may lead
  // out of it with "../".
  enum Kind { kWrite, kRemove, kFolder, kLink } kind;
  std::string path;
  std::string bytes;
};
Edit Write(std::string path, std::string bytes) {
  return {Edit::kWrite, path, bytes};
}
// Also takes away a whole folder with its content, as the cases with a missing input, temp or html
// need.
Edit Remove(std::string path) { return {Edit::kRemove, path, ""}; }
// Puts an empty folder where the file `path` would be.
Edit Folder(std::string path) { return {Edit::kFolder, path, ""}; }
// Puts a symbolic link where the file `path` would be, to a file with
// `bytes` outside the root (in the folder "outside" beside it).
Edit Link(std::string path, std::string bytes) {
  return {Edit::kLink, path, bytes};
}

// Where the target of Link(path) lies.
std::string LinkTarget(const std::string& root, const std::string& path) {
  // For the root dir/fresh the target of B-60.tex is dir/outside/B-60.tex, so two roots in the
  // same folder share their targets. The root must not end with a slash, because parent_path would
  // then give the root itself and the target would lie inside it.
  return (fs::path(root).parent_path() / "outside" / path).string();
}

// The edits are carried out in the order of the list, and some cases depend on it: temp has to be
// removed before a file of that name can be written, and the link that leads nowhere is made with
// its target first, which a second edit then removes through "../outside/".
void Apply(const std::string& root, const std::vector<Edit>& edits) {
  for (const Edit& edit : edits) {
    const std::string path = root + "/" + edit.path;
    switch (edit.kind) {
      case Edit::kWrite:
        testing::WriteFile(path, edit.bytes);
        break;
      case Edit::kRemove:
        fs::remove_all(path);
        break;
      case Edit::kFolder:
        // Clears a file of that name first, since create_directories cannot make a folder where a
        // file stands. If there is nothing at the path, remove_all does nothing.
        fs::remove_all(path);
        fs::create_directories(path);
        break;
      case Edit::kLink:
        // Makes room for the link, for instance where an earlier run has written the output
        // itself. If a link stands here already, remove_all takes the link and leaves its target.
        fs::remove_all(path);
        testing::WriteFile(LinkTarget(root, edit.path), edit.bytes);
        fs::create_symlink(LinkTarget(root, edit.path), path);
        break;
    }
  }
}

// A copy of the base compendium with the folders git does not keep.
void MakeRoot(const std::string& root) {
  // Also serves Repair, which calls it on a root that exists and has been run: the base inputs are
  // copied over what is there, and the outputs in temp/ and html/ stay.
  testing::CopyTree(BaseRoot(), root);
  testing::MakeDirs(root + "/temp");
  testing::MakeDirs(root + "/html");
}

// Every regular file that is not an input; files that an edit wrote count
// as inputs, and files outside the root (the targets of links) are none.
Tree Outputs(const std::string& root, const std::vector<Edit>& edits = {}) {
  Tree outputs;
  for (auto& [name, bytes] : testing::ReadTree(root)) {
    // ReadTree names a linked file by its target: outside the root.
    if (name.rfind("input/", 0) == 0 || name.rfind("../", 0) == 0) continue;
    bool edited = false;
    // The names are compared exactly, letter case included. An edit that wrote temp/Sorted.zvk
    // hides that file, but not a temp/sorted.zvk written by the run.
    for (const Edit& edit : edits) edited = edited || name == edit.path;
    if (!edited) outputs[name] = bytes;
  }
  return outputs;
}

// Compares two sets of outputs; on failure names the files that differ and
// shows the first differing line of each.
::testing::AssertionResult SameFiles(const Tree& expected, const Tree& actual) {
  // Collects the differences over both trees before it answers, so that one failure shows the
  // whole extent of a change and not just its first file.
  std::string differences;
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      differences += "\nnot written: " + name;
      continue;
    }
    const ::testing::AssertionResult same =
        testing::SameText(name, bytes, found->second);
    if (!same) differences += std::string("\n") + same.message();
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.count(name)) differences += "\nnot expected: " + name;
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences;
}

// What the run writes for the base compendium.
const Tree& BaseOutputs() {
  // The run takes place on the first call and its result is kept for the rest of the process, so
  // the many cases that compare with it cost one run. The temporary root belongs to the lambda
  // alone; what stays is the map with names and bytes.
  static const Tree outputs = [] {
    testing::ScopedTempDir dir;
    const std::string root = dir / "base";
    MakeRoot(root);
    const testing::RunResult result = testing::RunFolianto(root);
    EXPECT_EQ(result.status, 0) << result.err;
    return Outputs(root);
  }();
  return outputs;
}

// The fault reports of a console text: its lines that begin with five
// blanks and "?".
std::vector<std::string> FaultLines(const std::string& out) {
  // CheckCompletedRun compares this list as a whole, so a missing report, one too many and a
  // changed order all show. The console lines that a case names in addition are looked up with
  // HasLine.
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("     ?", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The whole line has to match, not a part of it: a wanted line that ends in "OK." is not found if
// the program goes on writing behind it.
bool HasLine(const std::string& out, const std::string& wanted) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line == wanted) return true;
  }
  return false;
}

// Every line of a file the program wrote ends with CR LF, the last one too.
bool EveryLineComplete(const std::string& bytes) {
  // An empty file counts as complete, as the error log of a run without faults is one. The end is
  // tested first, then each LF for a CR before it: "a\r\nb\n\r\n" ends well but fails at the LF
  // behind b. The test for position 0 guards the read of the byte before.
  if (bytes.empty()) return true;
  if (!bytes.ends_with("\r\n")) return false;
  for (size_t at = bytes.find('\n'); at != std::string::npos;
       at = bytes.find('\n', at + 1)) {
    if (at == 0 || bytes[at - 1] != '\r') return false;
  }
  return true;
}

// What must hold of one output of a completed run.
struct Expect {
  // kContains and kLacks look for a piece of text anywhere in the file, kWhole compares its
  // complete content, and kAbsent demands that the run wrote no file of that name. Paths are
  // written as Outputs gives them, relative to the root.
  enum Kind { kContains, kLacks, kWhole, kAbsent } kind;
  std::string path;
  std::string text;
};
Expect Contains(std::string path, std::string text) {
  return {Expect::kContains, path, text};
}
Expect Lacks(std::string path, std::string text) {
  return {Expect::kLacks, path, text};
}
Expect Whole(std::string path, std::vector<std::string> lines) {
  return {Expect::kWhole, path, CrLf(lines)};
}
Expect Absent(std::string path) { return {Expect::kAbsent, path, ""}; }

void CheckExpect(const Tree& outputs, const Expect& expect) {
  SCOPED_TRACE(expect.path);
  auto found = outputs.find(expect.path);
  // Has to come before the assertion below, which takes a file that was not written for a failure.
  if (expect.kind == Expect::kAbsent) {
    EXPECT_EQ(found, outputs.end()) << "written";
    return;
  }
  // A failed assertion leaves this function only; the caller goes on with the next expectation of
  // the case.
  ASSERT_NE(found, outputs.end()) << "not written";
  const std::string& bytes = found->second;
  switch (expect.kind) {
    case Expect::kContains:
      EXPECT_NE(bytes.find(expect.text), std::string::npos)
          << "lacks: " << expect.text;
      break;
    case Expect::kLacks:
      EXPECT_EQ(bytes.find(expect.text), std::string::npos)
          << "holds: " << expect.text;
      break;
    case Expect::kWhole:
      EXPECT_TRUE(testing::SameText(expect.path, expect.text, bytes));
      break;
    // Dealt with above; it stands here so that the switch names each kind.
    case Expect::kAbsent:
      break;
  }
}

// The files that every completed run writes.
std::vector<std::string> FixedOutputs() {
  // 47 names in all: the 12 listed here, 9 wizard levels, 8 priest levels and 18 merge steps.
  // Pages such as html/MCLSMA.htm or html/MCLS-001.htm are left out, because they exist only when
  // the class files or the index source of the case call for them; cases name them in their own
  // expectations.
  std::vector<std::string> names = {
      "B-60.tex",         "B-29.tex",         "errorlog.zvk",
      "temp/full_m.zvk",  "temp/full_c.zvk",  "temp/mage_u.zvk",
      "temp/clerc_u.zvk", "temp/sorted.zvk",  "html/Mindex2.htm",
      "html/Mindex3.htm", "html/Pindex2.htm", "html/Pindex3.htm",
  };
  for (int level = 1; level <= 9; ++level)
    names.push_back("temp/mage" + std::to_string(level) + ".zvk");
  for (int level = 1; level <= 8; ++level)
    names.push_back("temp/clerc" + std::to_string(level) + ".zvk");
  // The step has two digits, from merge01 to merge18.
  for (int step = 1; step <= 18; ++step) {
    names.push_back(std::string("temp/merge") + (step < 10 ? "0" : "") +
                    std::to_string(step) + ".zvk");
  }
  return names;
}

// A bad input that is a data fault (or no fault at all): the run completes.
struct DataCase {
  // The cases fill these fields by position, so their order here is part of the format of
  // DataCases(), and a new field belongs at the end. Fields that a case leaves out are empty or
  // false. `name` shows up in the trace of a failure.
  std::string name;
  std::vector<Edit> edits;
  // Every fault report of the console, in order; empty for a quiet default.
  std::vector<std::string> reports;
  // Further lines that must stand on the console.
  std::vector<std::string> console;
  std::vector<Expect> expects;
  // Every output byte for byte as the base compendium gives it.
  bool same_as_base = false;
};

// Carries out one case in a root of its own: the edits, a plain run with its checks, and then a
// second run over the outputs of the first. The edits are not undone in between, so the second run
// meets the same bad input and has to replace files that exist.
void CheckCompletedRun(const DataCase& c) {
  SCOPED_TRACE(c.name);
  testing::ScopedTempDir dir;
  const std::string root = dir / "compendium";
  MakeRoot(root);
  Apply(root, c.edits);

  const testing::RunResult result = testing::RunFolianto(root);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Exact and in order: a case without reports thereby also states that its input raises no fault
  // at all.
  EXPECT_EQ(FaultLines(result.out), c.reports) << result.out;
  for (const std::string& line : c.console) {
    EXPECT_TRUE(HasLine(result.out, line))
        << "no console line: " << line << "\n"
        << result.out;
  }

  // A run that completes must have renamed or removed each of its temporary files.
  EXPECT_EQ(testing::TemporaryFilesBelow(root), std::vector<std::string>{});
  const Tree outputs = Outputs(root, c.edits);
  for (const std::string& name : FixedOutputs()) {
    EXPECT_TRUE(outputs.count(name)) << "not written: " << name;
  }
  for (const auto& [name, bytes] : outputs) {
    EXPECT_TRUE(EveryLineComplete(bytes)) << name;
  }
  // The footer is the last line of both indexes, so finding it at the end shows that the index was
  // written through to its end in spite of the bad input.
  for (const char* index : {"B-60.tex", "B-29.tex"}) {
    if (outputs.count(index)) {
      EXPECT_TRUE(outputs.at(index).ends_with("\\input{ORB-Footer}\r\n"))
          << index;
    }
  }
  for (const Expect& expect : c.expects) CheckExpect(outputs, expect);
  if (c.same_as_base) {
    EXPECT_TRUE(SameFiles(BaseOutputs(), outputs));
  }

  // A second run gives the same bytes; under --strict the reported faults
  // give status 3.
  const testing::RunResult strict = testing::RunFolianto(root, {"--strict"});
  // Any fault report makes --strict end with 3 where the plain run ended with 0. The status is the
  // one difference allowed: console text and files have to be the same as before.
  EXPECT_EQ(strict.status, c.reports.empty() ? 0 : 3);
  EXPECT_EQ(strict.out, result.out);
  EXPECT_TRUE(SameFiles(outputs, Outputs(root, c.edits)))
      << "a second run changed the outputs";
}

// --- The data cases ---------------------------------------------------------

const std::string kMalformedNoAt = " 1 M-.. Alarm 112";
// Long enough that a line buffer of a fixed size, be it 256 bytes or 64 KB, would cut the name;
// the case looks for it in full length in the report and in the outputs.
const std::string kLong(100000, 'x');

std::string LongSource() {
  // Comment lines fill the source up to the two line numbers of interest. With 32767 lines present
  // the next one is 32768, one more than a signed 16-bit number holds; with 100000 present the
  // next is 100001, which has six digits where the reports leave room for five. Hence the expected
  // "(Z.32768)" without a blank and "(Z.100001)" with a wider field.
  std::vector<std::string> lines = kBaseSource;
  while (lines.size() < 32767) lines.push_back(";");
  lines.push_back(" 9 P-- Xa@100");  // line 32768
  while (lines.size() < 100000) lines.push_back(";");
  lines.push_back(" 9 P-- Xb@101");  // line 100001
  return CrLf(lines);
}

// 120 classes, K00 to K99 and L00 to L19.
std::string ClassCode(int i) {
  // Two digits in each code keep the alphabetical order equal to the order of the numbers: 5 gives
  // K05, 99 gives K99, 100 gives L00 and 119 gives L19.
  std::string digits = std::to_string(i % 100);
  if (digits.size() < 2) digits.insert(0, "0");
  return (i < 100 ? "K" : "L") + digits;
}
std::vector<Edit> ManyClasses() {
  std::vector<std::string> names;
  std::vector<std::string> defs;
  // Each class gets a line in the name list and a line in the definition file, joined by the code.
  // For 5 these are "K05 Klasse 5" and a call line with "*K05". The text between its sixth comma
  // and the bracket is #-#, one character for each of the three schools in the base source.
  for (int i = 0; i < 120; ++i) {
    names.push_back(ClassCode(i) + " Klasse " + std::to_string(i));
    defs.push_back("call t!!\"*" + ClassCode(i) + "\",\"Klasse\"," +
                   std::to_string(i) + ",6,19,0,#-#(x)");
  }
  // Both files are replaced, not extended, so the classes of the base compendium are gone; the
  // case therefore expects no page html/MCLSMA.htm.
  return {Write("input/classnam.zvk", CrLf(names)),
          Write("input/bea02.rx", CrLf(defs))};
}
// The expected Mindex2.htm: one option for each class, between the two lines that the template
// puts around them. The loop can count upwards because the codes ascend with the numbers.
std::vector<std::string> ManyClassesIndex() {
  std::vector<std::string> lines = {"<SELECT>"};
  for (int i = 0; i < 120; ++i) {
    lines.push_back("<option value=\"MCLS" + ClassCode(i) + ".htm\">Klasse " +
                    std::to_string(i) + " (" + ClassCode(i) + ")");
  }
  lines.push_back("</SELECT>");
  return lines;
}

// 45 wizard schools and 41 priest spheres; one spell in the last of each.
std::string ManySchoolsSource() {
  // A flag string has one character for each school or sphere, and "-" marks those the spell
  // belongs to. 44 dots and a "-" therefore put Alarm into school 45 alone, and 40 dots and a "-"
  // put Segen into sphere 41 alone. If an entry beyond the fortieth were dropped, the pages
  // MCLS-045.htm and PCLS-041.htm would lack their spell.
  std::vector<std::string> lines;
  for (int i = 1; i <= 45; ++i)
    lines.push_back(" : S" + std::to_string(i) + " Schule " +
                    std::to_string(i) + " ***");
  for (int i = 1; i <= 41; ++i)
    lines.push_back(" % Z" + std::to_string(i) + " Zyklus " +
                    std::to_string(i) + " ***");
  lines.push_back(" 1 M" + std::string(44, '.') + "- Alarm@112");
  lines.push_back(" 1 P" + std::string(40, '.') + "- Segen@230");
  return CrLf(lines);
}

std::string LfOnly(const std::string& location) {
  return WithoutCr(BaseFile(location));
}

// Alternating CR LF and LF, the last line without a line end.
std::string MixedLineEnds(const std::string& location) {
  // Starts from bare line feeds, so that the loop alone decides which line gets a CR: the first,
  // the third and so on. The base file must not be empty and has to end with a line end, which is
  // taken off again afterwards. "a\nb\nc\n" becomes "a\r\nb\nc".
  const std::string lf = LfOnly(location);
  std::string out;
  bool cr = true;
  for (char c : lf) {
    if (c == '\n') {
      if (cr) out += '\r';
      cr = !cr;
    }
    out += c;
  }
  out.pop_back();
  // The last line may have been one of those with a CR, which has to go together with its LF.
  if (out.back() == '\r') out.pop_back();
  return out;
}

// The inputs that the base compendium brings along. Aindex2.zvk is not among them: a compendium
// may do without it, and BaseFile reads each name in this list.
const char* const kInputs[] = {
    "b-29.zvk", "germcase.zvk", "classnam.zvk", "a-00.aux",    "bea02.rx",
    "bea03.rx", "header.zvk",   "footer.zvk",   "Mindex2.zvk", "Pindex2.zvk"};

// `form` gets the location of an input and returns its new content; LfOnly, MixedLineEnds and
// WithEofMark fit. Changing the inputs together shows that each of their readers copes with the
// form, as the cases expect the outputs of the base run.
std::vector<Edit> EveryInput(std::string (*form)(const std::string&)) {
  std::vector<Edit> edits;
  for (const char* name : kInputs) {
    edits.push_back(Write(std::string("input/") + name,
                          form(std::string("input/") + name)));
  }
  return edits;
}

// The byte 0x1A is the end-of-file mark of DOS. It stands behind the last line end, so a reader
// that kept it would see one more line.
std::string WithEofMark(const std::string& location) {
  return BaseFile(location) + "\x1A";
}

// The report puts the number of lines it found in front of this text, so the cases join "0", "1"
// or "3" to it.
const std::string kCaseFileReport =
    " Zeilen, erwartet ist eine gerade Zahl von mindestens zwei Zeilen";

std::vector<DataCase> DataCases() {
  // The opening words of the alphabetical index with the bytes E1 and 84, which are sharp s and
  // a-umlaut in the DOS code pages. With a usable case file the program turns them into DF and E4
  // of ISO-8859-1, as the first case expects; with an empty or one-line case file they come out
  // unchanged.
  const std::string empty_table_head =
      "Dieser Index umfa\xE1t s\x84mtliche Zauber";
  return {
      {"empty index source",
       {Write("input/b-29.zvk", "")},
       {},
       {"Sortierung und Seitenzahlen der Magierzauber werden gepr\xC3\xBC"
        "ft... OK.",
        " -> 0  Magierzauber", " 0 Zauberschulen", " 0 Bannballadensammlung",
        " 0 Priesterzyklen"},
       {Whole("B-60.tex", {"\\input{ORB-Header}", "\\newpage",
                           "\\section{Alphabetisches Zauberverzeichnis}",
                           "\\turnoff", "\\begin{multicols}{3}",
                           "Dieser Index umfa\xDFt s\xE4mtliche Zauber der "
                           "verschiedenen Regelwerke in",
                           "alphabetischer Reihenfolge. Die einzelnen "
                           "Zuordnungen der Zauber zu den",
                           "verschiedenen Regelb\xFC"
                           "chern sind dem Anfang des nach Schulen getrennten",
                           "Index zu entnehmen.\\\\[1ex]", "\\footnotesize",
                           "\\end{multicols}", "\\turnon", "\\hspace*{1ex}\\\\",
                           "\\input{ORB-Footer}"}),
        Whole("B-29.tex", {"\\input{ORB-Header}",
                           "\\turnoff",
                           "\\begin{multicols}{3}",
                           "\\input{B-29in}",
                           "\\footnotesize",
                           "%",
                           "%",
                           "%",
                           "%",
                           "\\section{Magierzauber}",
                           "%",
                           "%",
                           "%",
                           "\\section{Banns\xE4ngerzauber}",
                           "%",
                           "%",
                           "%",
                           "\\section{Priesterzyklen}",
                           "\\end{multicols}",
                           "\\turnon",
                           "\\input{ORB-Footer}"}),
        Whole("temp/sorted.zvk", {}), Whole("temp/full_m.zvk", {}),
        Whole("errorlog.zvk", {}),
        Whole("html/MCLSMA.htm",
              {"<HTML><TITLE>Magierzauber: Magier (MA)</TITLE>", "<BODY>",
               "</TABLE>", "Stand: 09.03.2024", "</BODY></HTML>"}),
        Whole("html/Mindex3.htm", {"<SELECT>", "</SELECT>"}),
        Absent("html/MCLS-001.htm")}},

      {"spell line without @",
       {Write("input/b-29.zvk", SourceWith({{7, kMalformedNoAt}}))},
       {"     ?Zeilenfehler (Z.    7): kein @:  1 M-.. Alarm 112"},
       {"Die Fehler in der Datei b-29.zvk sollten erst behoben werden!"},
       {Lacks("temp/full_m.zvk", "Alarm"), Lacks("temp/mage1.zvk", "ALARM"),
        Lacks("B-60.tex", "Alarm"), Lacks("html/MCLSMA.htm", "Alarm"),
        // The per-school index reads the index source itself: the whole
        // entry text is the name, and the page column stays empty.
        Contains("B-29.tex",
                 "{\\tt \\tiny 01}\\hspace{0.5ex}Alarm 112 (M1)\\dotfill "
                 "\\\\\r\n")}},

      {"spell line with its @ before the flag blank",
       {Write("input/b-29.zvk", SourceWith({{9, " 2 M.--@Feuerball 115"}}))},
       {"     ?Zeilenfehler (Z.    9): das erste @ steht vor dem Leerzeichen:  "
        "2 M.--@Feuerball 115",
        // The per-school index finds the flag string too long, once in the
        // wizard and once in the bard section.
        "     ?Flagfehler in B-29.zvk (Z.    9): Flagfeld hat nicht 3 Zeichen: "
        " 2 M.--@Feuerball 115",
        "     ?Flagfehler in B-29.zvk (Z.    9): Flagfeld hat nicht 3 Zeichen: "
        " 2 M.--@Feuerball 115"},
       {},
       {Lacks("temp/full_m.zvk", "Feuerball"), Lacks("B-60.tex", "Feuerball"),
        Lacks("html/MCLSMA.htm", "Feuerball")}},

      {"spell lines without a blank, short lines among them",
       {Write("input/b-29.zvk", SourceWith({{11, " 3 M..-Verwandlung@a12"}},
                                           {" 1", " 1 ", " 9 P--Xyz@250"}))},
       {"     ?Zeilenfehler (Z.   11): kein Leerzeichen ab Spalte 4:  3 "
        "M..-Verwandlung@a12",
        "     ?Zeilenfehler (Z.   15): kein Leerzeichen ab Spalte 4:  1",
        "     ?Zeilenfehler (Z.   16): kein Leerzeichen ab Spalte 4:  1 ",
        "     ?Zeilenfehler (Z.   17): kein Leerzeichen ab Spalte 4:  9 "
        "P--Xyz@250",
        "     ?Flagfehler in B-29.zvk (Z.   11): Flagfeld hat nicht 3 Zeichen: "
        " 3 M..-Verwandlung@a12",
        "     ?Flagfehler in B-29.zvk (Z.   11): Flagfeld hat nicht 3 Zeichen: "
        " 3 M..-Verwandlung@a12",
        "     ?Flagfehler in B-29.zvk (Z.   17): Flagfeld hat nicht 2 Zeichen: "
        " 9 P--Xyz@250"},
       {},
       {Lacks("temp/full_m.zvk", "Verwandlung@"),
        Lacks("temp/full_c.zvk", "Xyz"), Whole("temp/clerc_u.zvk", {}),
        Lacks("B-60.tex", "Verwandlung"),
        Lacks("html/MCLS-003.htm", "Verwandlung (M3)")}},

      {"spell line of an unknown kind",
       {Write("input/b-29.zvk",
              SourceWith({{7, " 1 m-.. Alarm@112"}}, {" 9 x-..Zauber"}))},
       {"     ?Zeilenfehler (Z.    7): unbekannte Art m:  1 m-.. Alarm@112",
        // Malformed as well: only the malformed report.
        "     ?Zeilenfehler (Z.   15): kein Leerzeichen ab Spalte 4:  9 "
        "x-..Zauber"},
       {},
       {Lacks("temp/full_m.zvk", "Alarm"), Lacks("B-60.tex", "Alarm"),
        Lacks("B-29.tex", "Alarm"), Lacks("html/MCLSMA.htm", "Alarm")}},

      {"flag strings too short and too long",
       {Write("input/b-29.zvk", SourceWith({{9, " 2 M.- Feuerball@115"},
                                            {11, " 3 M..-- Verwandlung@a12"},
                                            {12, " 1 P-.- Segen@230"}}))},
       {"     ?Flagfehler in B-29.zvk (Z.    9): Flagfeld hat nicht 3 Zeichen: "
        " 2 M.- Feuerball@115",
        "     ?Flagfehler in B-29.zvk (Z.   11): Flagfeld hat nicht 3 Zeichen: "
        " 3 M..-- Verwandlung@a12",
        "     ?Flagfehler in B-29.zvk (Z.    9): Flagfeld hat nicht 3 Zeichen: "
        " 2 M.- Feuerball@115",
        "     ?Flagfehler in B-29.zvk (Z.   11): Flagfeld hat nicht 3 Zeichen: "
        " 3 M..-- Verwandlung@a12",
        "     ?Flagfehler in B-29.zvk (Z.   12): Flagfeld hat nicht 2 Zeichen: "
        " 1 P-.- Segen@230"},
       {"Sortierung und Seitenzahlen der Magierzauber werden gepr\xC3\xBC"
        "ft... OK."},
       // Listed with the flag string up to its blank, a missing position
       // counting as "."; the name is what follows the blank.
       {Contains("B-29.tex",
                 "\\subsection{Verwandlung}\r\n\\index{Magierschulen!"
                 "Verwandlung}\r\n"
                 "\\index{Verwandlung}\r\n \r\n  \\noindent\r\n"
                 "{\\tt \\tiny 01}\\hspace{0.5ex}Verwandlung (M3)\\dotfill "
                 "{$^\\amalg$}12\\\\\r\n%"),
        Contains("B-29.tex",
                 "\\index{Hervorrufung}\r\n \r\n  \\noindent\r\n"
                 "{\\tt \\tiny 01}\\hspace{0.5ex}Feuerball (M2)\\dotfill "
                 "115\\\\\r\n"),
        Contains("B-29.tex",
                 "\\index{Heilung}\r\n \r\n  \\noindent\r\n"
                 "\\hspace{0.5ex}Segen (P1)\\dotfill 230\\\\\r\n")}},

      {"index source of more than 32767 and more than 99999 lines",
       {Write("input/b-29.zvk", LongSource())},
       {"     ?Seitenzahlfehler (Z.32768):  Xa@100",
        "     ?Seitenzahlfehler (Z.100001):  Xb@101"},
       {},
       {Whole("errorlog.zvk", {" 9 P-- Xa@100", " 9 P-- Xb@101"}),
        Whole("temp/clerc_u.zvk", {"XA@(P9) Xa@100", "XB@(P9) Xb@101"})}},

      {"lines of 100 kB",
       {Write("input/b-29.zvk",
              SourceWith({{11, " 3 M..- Verwandlung" + kLong + "@a12"}},
                         {";" + kLong, " 9 M..- " + kLong}))},
       {"     ?Zeilenfehler (Z.   16): kein @:  9 M..- " + kLong},
       {},
       {Contains("B-60.tex",
                 "Verwandlung" + kLong +
                     " (M3){\\hspace*{1ex}}{\\dotfill}{$^\\amalg$}12\\\\"),
        Contains("html/MCLS-003.htm", "Verwandlung" + kLong + " (M3)</TD>"),
        Contains("B-29.tex", "{\\tt \\tiny 01}\\hspace{0.5ex}" + kLong +
                                 " (M9)\\dotfill \\\\")}},

      {"NUL byte in a spell name",
       {Write("input/b-29.zvk",
              SourceWith({{12, Bytes(" 1 P-. Se\0gen@30")}}))},
       {"     ?Seitenzahlfehler (Z.   12):  Se<00>gen@30"},
       {},
       {Whole("errorlog.zvk", {Bytes(" 1 P-. Se\0gen@30")}),
        Contains("B-60.tex",
                 Bytes("Se\0gen (P1){\\hspace*{1ex}}{\\dotfill}30\\\\")),
        Contains("html/PCLSPR.htm", Bytes("<TR><TD>Se\0gen (P1)</TD>"))}},

      {"old end-of-file marks", EveryInput(WithEofMark), {}, {}, {}, true},
      {"bare line feeds", EveryInput(LfOnly), {}, {}, {}, true},
      {"mixed line ends, last lines without one",
       EveryInput(MixedLineEnds),
       {},
       {},
       {},
       true},

      {"no school Bannballaden",
       {Write("input/b-29.zvk", SourceWith({{2, " : Ban Bannmagie ***"}}))},
       {},
       {" 3 Zauberschulen", " 0 Bannballadensammlung"},
       {Contains("B-29.tex", "\\subsection{Bannmagie}"),
        Contains("B-29.tex",
                 "\\section{Banns\xE4ngerzauber}\r\n%\r\n%\r\n%\r\n\\section{"
                 "Priesterzyklen}")}},

      {"definition lines without a blank or without ***",
       {Write("input/b-29.zvk",
              SourceWith({{3, " : Her"}, {4, " : Ver Verwandlung   "}}))},
       {},
       {" 2 Zauberschulen"},
       {Contains("B-29.tex",
                 "\\subsection{}\r\n\\index{Magierschulen!}\r\n\\index{}\r\n"),
        Contains("B-29.tex", "\\subsection{Verwandlung}\r\n"),
        Whole("html/Mindex3.htm",
              {"<SELECT>", "<option value=\"MCLS-001.htm\">Bannballaden",
               "<option value=\"MCLS-002.htm\">",
               "<option value=\"MCLS-003.htm\">Verwandlung", "</SELECT>"})}},

      {"more than 40 schools and spheres",
       {Write("input/b-29.zvk", ManySchoolsSource())},
       {},
       {" 1 Zauberschulen", " 0 Bannballadensammlung", " 1 Priesterzyklen"},
       {Contains("B-29.tex", "\\subsection{Schule 45}"),
        Contains("html/MCLS-045.htm", "Alarm (M1)</TD>"),
        Contains("html/Mindex3.htm",
                 "<option value=\"MCLS-045.htm\">Schule 45\r\n</SELECT>"),
        Contains("B-29.tex", "\\subsection{Zyklus 41}"),
        Contains("html/PCLS-041.htm", "<TR><TD>Segen (P1)</TD>"),
        Contains("html/Pindex3.htm",
                 "<option value=\"PCLS-041.htm\">Zyklus 41\r\n</SELECT>")}},

      {"empty case file",
       {Write("input/germcase.zvk", "")},
       {"     ?Fehler in germcase.zvk: 0" + kCaseFileReport},
       {},
       // Every field is empty: the program's texts keep their own bytes.
       {Contains("B-60.tex", empty_table_head)}},

      {"case file of one line",
       {Write("input/germcase.zvk", "\xE4\xF6\xFC\xDF\xC4\xD6\xDC\r\n")},
       {"     ?Fehler in germcase.zvk: 1" + kCaseFileReport},
       {},
       {Contains("B-60.tex", empty_table_head)}},

      {"case file of an odd number of lines",
       {Write("input/germcase.zvk",
              BaseFile("input/germcase.zvk") + "xyz\r\n")},
       {"     ?Fehler in germcase.zvk: 3" + kCaseFileReport},
       {},
       {},
       true},

      {"case file with short lines",
       {Write("input/germcase.zvk", "\xE4\xF6\r\nao\r\n")},
       {},
       {},
       {Contains("B-60.tex", "Dieser Index umfa\xE1t s\xE4mtliche Zauber"),
        Contains("B-60.tex",
                 "verschiedenen Regelb\x81"
                 "chern")}},

      {"empty class list",
       {Write("input/classnam.zvk", "")},
       {},
       {},
       {Contains("html/MCLSMA.htm",
                 "<HTML><TITLE>Magierzauber: \"MA\"</TITLE>"),
        Contains("html/Mindex2.htm", "<option value=\"MCLSMA.htm\">--- (MA)")}},

      {"class list with short lines",
       {Write("input/classnam.zvk", CrLf({"MA", "", "P", "PR  Priester"}))},
       {},
       {},
       {Contains("html/MCLSMA.htm", "<HTML><TITLE>Magierzauber:  (MA)</TITLE>"),
        Contains("html/Mindex2.htm", "<option value=\"MCLSMA.htm\"> (MA)")}},

      {"more than 100 classes",
       ManyClasses(),
       {},
       {},
       {Whole("html/Mindex2.htm", ManyClassesIndex()),
        Contains("html/MCLSL19.htm",
                 "<TITLE>Magierzauber: Klasse 119 (L19)</TITLE>"),
        Contains("html/MCLSL19.htm", "Alarm (M1)</TD>"),
        Absent("html/MCLSMA.htm")}},

      {"empty auxiliary file",
       {Write("input/a-00.aux", "")},
       {},
       {},
       {Contains("html/MCLSMA.htm",
                 "Bannlied (M1)</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>"
                 "<FONT SIZE=\"-1\">(Kelm5.7)</FONT> 0</TD>")}},

      {"label line without a closing brace",
       {Write("input/a-00.aux",
              CrLf({"\\relax", "\\newlabel{ZS005}{{1.2}{77"}))},
       {},
       {},
       {Contains("html/MCLSMA.htm", "(Kelm5.7)</FONT> 77</TD>")}},

      {"label numbers above 400",
       {Write("input/b-29.zvk",
              SourceWith({{8, " 1 N-.. Bannlied@t4711"}},
                         {" 9 N-.. Bannweise@t99999999999999999999"})),
        Write("input/a-00.aux", CrLf({"\\newlabel{ZS4711}{{1.2}{245}}"}))},
       {},
       {" -> 2  Magierzauber"},
       {Contains("html/MCLSMA.htm",
                 "Bannlied (M1)</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>"
                 "<FONT SIZE=\"-1\">(Kelm5.7)</FONT> 245</TD>"),
        Contains("html/MCLSMA.htm",
                 "Bannweise (M9)</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>"
                 "<FONT SIZE=\"-1\">(Kelm5.7)</FONT> 0</TD>"),
        Contains("B-60.tex",
                 "{\\bf Bannlied "
                 "(M1){\\hspace*{1ex}}{\\dotfill}\\pageref{ZS4711}}\\\\"),
        Contains("B-60.tex", "\\pageref{ZS99999999999999999999}}\\\\")}},

      {"page numbers beyond 16 bits",
       {Write("input/b-29.zvk",
              SourceWith({{12, " 1 P-. Segen@40000"},
                          {13, " 1 P-. Segnung@99999999999999999999"},
                          {14, " 2 P.- Flammenschlag@-99999999999999999999"}},
                         {" 8 P-- Auftrag@250"})),
        Write("input/a-00.aux", CrLf({"\\newlabel{ZS005}{{1.2}{70000}}"}))},
       {"     ?Seitenzahlfehler (Z.   14):  "
        "Flammenschlag@-99999999999999999999"},
       {},
       {Whole("errorlog.zvk", {" 2 P.- Flammenschlag@-99999999999999999999"}),
        Contains(
            "html/PCLSPR.htm",
            "<TR><TD>Segen (P1)</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>40000</TD>"),
        Contains("html/MCLSMA.htm", "(Kelm5.7)</FONT> 70000</TD>")}},

      {"empty header and footer",
       {Write("input/header.zvk", ""), Write("input/footer.zvk", "")},
       {},
       {},
       // Without "&TITLE." a priest class page gets no sphere table.
       {Lacks("html/PCLSPR.htm", "Zugriffe auf Zyklen"),
        Whole(
            "html/PCLS-002.htm",
            {"</TABLE>", "<TABLE WIDTH=520>", "<TR><TD>&nbsp;</TD></TR>",
             "<A NAME=\"GRAD2\">", "<TR><TD><B>Grad 2</B></TD></TR>",
             "<TR><TD>Flammenschlag (P2)</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>"
             "<FONT SIZE=\"-1\">(FR)</FONT> 14</TD></TR>",
             "</TABLE>", "<TABLE WIDTH=520>", "<TR><TD>&nbsp;</TD></TR>",
             "<A NAME=\"GRAD8\">", "<TR><TD><B>Auftragszauber</B></TD></TR>",
             "<TR><TD>Auftrag</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>250</TD></TR>",
             "</TABLE>"})}},

      {"class codes that would leave html/",
       {Write("input/bea02.rx",
              BaseFile("input/bea02.rx") +
                  CrLf({"call t!!\"*A/B\",\"X\",3,6,19,0,###(x)",
                        "call t!!\"*A\\B\",\"X\",4,6,19,0,###(x)",
                        "call t!!\"*A:B\",\"X\",5,6,19,0,###(x)",
                        "call t!!\"*A\x01"
                        "B\",\"X\",6,6,19,0,###(x)",
                        Bytes("call t!!\"*\0AB\",\"X\",7,6,19,0,###(x)"),
                        "call x,1,2,3,4,5,###(x) t!!\"*"}))},
       {"     ?Fehler in bea02.rx (Z.    4): unbrauchbarer Klassencode: call "
        "t!!\"*A/B\",\"X\",3,6,19,0,###(x)",
        "     ?Fehler in bea02.rx (Z.    5): unbrauchbarer Klassencode: call "
        "t!!\"*A\\B\",\"X\",4,6,19,0,###(x)",
        "     ?Fehler in bea02.rx (Z.    6): unbrauchbarer Klassencode: call "
        "t!!\"*A:B\",\"X\",5,6,19,0,###(x)",
        "     ?Fehler in bea02.rx (Z.    7): unbrauchbarer Klassencode: call "
        "t!!\"*A<01>B\",\"X\",6,6,19,0,###(x)",
        "     ?Fehler in bea02.rx (Z.    8): unbrauchbarer Klassencode: call "
        "t!!\"*<00>AB\",\"X\",7,6,19,0,###(x)",
        "     ?Fehler in bea02.rx (Z.    9): unbrauchbarer Klassencode: call "
        "x,1,2,3,4,5,###(x) t!!\"*"},
       {},
       {},
       true},

      {"class lines with fewer than six commas or without the delimiter",
       {Write("input/bea02.rx",
              BaseFile("input/bea02.rx") +
                  CrLf({"call t!!\"*XY \",\"X\",1,6,19###(x)",
                        "call t!!\"*XZ \",\"X\",1,6,19,0,###"})),
        Write("input/bea03.rx",
              BaseFile("input/bea03.rx") +
                  CrLf({"call t!!\"*PX \",\"X\",1,6,19,0,##(x)"}))},
       {"     ?Fehler in bea02.rx (Z.    4): weniger als sechs Kommas: call "
        "t!!\"*XY \",\"X\",1,6,19###(x)",
        "     ?Fehler in bea02.rx (Z.    5): kein ( nach dem sechsten Komma: "
        "call t!!\"*XZ \",\"X\",1,6,19,0,###",
        "     ?Fehler in bea03.rx (Z.    3): kein [ nach dem sechsten Komma: "
        "call t!!\"*PX \",\"X\",1,6,19,0,##(x)"},
       {},
       {},
       true},

      {"empty class definition file",
       {Write("input/bea02.rx", "")},
       {},
       {},
       {Whole("html/Mindex2.htm", {"<SELECT>", "</SELECT>"}),
        Absent("html/MCLSMA.htm")}},

      {"priest mask longer than the sphere list",
       {Write("input/bea03.rx",
              CrLf({"call t!!\"*PR \",\"Priester\",1,6,19,0,#B#5[x]"}))},
       {},
       {},
       {Contains(
           "html/PCLSPR.htm",
           "<TR><TD>Elementar</TD><TD>Begrenzter Zugriff (bis 3. "
           "Grad)</TD></TR>\r\n"
           "<TR><TD></TD><TD>Voller Zugriff</TD></TR>\r\n"
           "<TR><TD></TD><TD>Begrenzter Zugriff (bis 5. Grad)</TD></TR>\r\n"
           "</TABLE>\r\n")}},

      {"index template without a placeholder",
       {Write("input/Mindex2.zvk", CrLf({"<SELECT>", "</SELECT>"}))},
       // Read twice: for the class index and for the school index.
       {"     ?Fehler in Mindex2.zvk: keine Zeile mit &DSNAME.",
        "     ?Fehler in Mindex2.zvk: keine Zeile mit &DSNAME."},
       {},
       {Whole("html/Mindex2.htm", {"<SELECT>", "</SELECT>",
                                   "<option value=\"MCLSBA.htm\">Barde (BA)",
                                   "<option value=\"MCLSMA.htm\">Magier (MA)"}),
        Whole("html/Mindex3.htm",
              {"<SELECT>", "</SELECT>",
               "<option value=\"MCLS-001.htm\">Bannballaden",
               "<option value=\"MCLS-002.htm\">Hervorrufung",
               "<option value=\"MCLS-003.htm\">Verwandlung"})}},

      {"index template whose placeholder is its last line",
       {Write("input/Pindex2.zvk", CrLf({"<SELECT>", "&dsname."}))},
       {},
       {},
       {Whole("html/Pindex2.htm",
              {"<SELECT>", "<option value=\"PCLSPR.htm\">Priester (PR)"}),
        Whole("html/Pindex3.htm",
              {"<SELECT>", "<option value=\"PCLS-001.htm\">Heilung",
               "<option value=\"PCLS-002.htm\">Elementar"})}},

      {"empty index template",
       {Write("input/Pindex2.zvk", "")},
       {"     ?Fehler in Pindex2.zvk: keine Zeile mit &DSNAME.",
        "     ?Fehler in Pindex2.zvk: keine Zeile mit &DSNAME."},
       {},
       {Whole("html/Pindex2.htm",
              {"<option value=\"PCLSPR.htm\">Priester (PR)"})}},
  };
}

// The other cases build on this one: they compare the complete list of reports, so a fault in the
// base compendium would turn up in each of them. Under --strict, status 0 also says that no fault
// was counted, and the files have to equal those of the plain run behind BaseOutputs().
TEST(BadInputTest, BaseCompendiumIsClean) {
  testing::ScopedTempDir dir;
  MakeRoot(dir / "base");
  const testing::RunResult result =
      testing::RunFolianto(dir / "base", {"--strict"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(FaultLines(result.out), std::vector<std::string>{});
  EXPECT_TRUE(SameFiles(BaseOutputs(), Outputs(dir / "base")));
}

// Each case gets its own root and trace, so a failed expectation names its case and does not keep
// the later ones from running.
TEST(BadInputTest, DataFaultsAreReportedAndTheRunCompletes) {
  for (const DataCase& c : DataCases()) CheckCompletedRun(c);
}

// --- File faults ------------------------------------------------------------

struct FileFaultCase {
  std::string name;
  std::vector<Edit> edits;
  std::string message;  // "{root}" stands for the compendium root
  // Outputs of the base run that the failed run does not complete, by the
  // beginning of their path; every other output is complete.
  std::vector<std::string> not_written;
  // --check finds the fault too: it exits 1 with the same message.
  bool check_too = false;
};

std::string Substitute(std::string text, const std::string& root) {
  const std::string placeholder = "{root}";
  // A message may name the root more than once, as those about an ambiguous name do. The search
  // begins at the front after each replacement, so the root itself must not contain the
  // placeholder, or the loop would not end.
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder)) {
    text.replace(at, placeholder.size(), root);
  }
  return text;
}

// What the base run writes, without the outputs that `prefixes` name.
Tree BaseOutputsWithout(const std::vector<std::string>& prefixes) {
  // A name is dropped as soon as it begins with one of the prefixes: "B-" takes out both LaTeX
  // indexes, "temp/merge" the eighteen merge files and "html/" each page. What remains must be
  // there in full, so a prefix that reaches too far shows as a file not expected.
  Tree outputs;
  for (const auto& [name, bytes] : BaseOutputs()) {
    bool dropped = false;
    for (const std::string& prefix : prefixes)
      dropped = dropped || name.rfind(prefix, 0) == 0;
    if (!dropped) outputs[name] = bytes;
  }
  return outputs;
}

// Undoes the edits: the base inputs and both folders again.
void Repair(const std::string& root, const std::vector<Edit>& edits) {
  // The edited paths are removed before the base is copied, because a folder or a link under the
  // name of a file would stand in the way of the copy, and an added second spelling would go on
  // making the name ambiguous. Edits on outputs need no more than this: the next run writes them.
  for (const Edit& edit : edits) fs::remove_all(root + "/" + edit.path);
  MakeRoot(root);
}

void CheckFailedRun(const FileFaultCase& c) {
  SCOPED_TRACE(c.name);
  testing::ScopedTempDir dir;

  // On a fresh root: what completed before the fault is there, nothing else.
  const std::string fresh = dir / "fresh";
  MakeRoot(fresh);
  Apply(fresh, c.edits);
  const testing::RunResult result = testing::RunFolianto(fresh);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, Substitute(c.message, fresh) + "\n");
  EXPECT_TRUE(result.out.ends_with("\n")) << "console line left open";
  EXPECT_EQ(testing::TemporaryFilesBelow(fresh), std::vector<std::string>{});
  EXPECT_TRUE(
      SameFiles(BaseOutputsWithout(c.not_written), Outputs(fresh, c.edits)));
  if (c.check_too) {
    const testing::RunResult check = testing::RunFolianto(fresh, {"--check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, Substitute(c.message, fresh) + "\n");
    EXPECT_EQ(check.out, "");
  }

  // Over the outputs of an earlier run: every file stays as it was.
  const std::string used = dir / "used";
  MakeRoot(used);
  ASSERT_EQ(testing::RunFolianto(used).status, 0);
  Apply(used, c.edits);
  const Tree before = testing::ReadTree(used);
  EXPECT_EQ(testing::RunFolianto(used).status, 1);
  EXPECT_EQ(testing::TemporaryFilesBelow(used), std::vector<std::string>{});
  EXPECT_TRUE(SameFiles(before, testing::ReadTree(used)))
      << "the failed run changed a file";

  // Repaired, both roots give the files of a normal run.
  for (const std::string& root : {fresh, used}) {
    Repair(root, c.edits);
    const testing::RunResult again = testing::RunFolianto(root);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(SameFiles(BaseOutputs(), Outputs(root)));
  }
}

std::vector<FileFaultCase> FileFaultCases() {
  const std::string cannot_open =
      " kann nicht ge\xC3\xB6"
      "ffnet werden: Datei oder Verzeichnis nicht vorhanden";
  std::vector<FileFaultCase> cases;
  // Each input file missing: the run is checked before anything is
  // written, so it writes nothing, wherever the file would be read.
  for (const char* name :
       {"germcase.zvk", "a-00.aux", "b-29.zvk", "classnam.zvk", "header.zvk",
        "footer.zvk", "bea02.rx", "bea03.rx", "Mindex2.zvk", "Pindex2.zvk"}) {
    cases.push_back(
        {std::string("missing ") + name,
         {Remove(std::string("input/") + name)},
         std::string("Folianto: Datei {root}/input/") + name + cannot_open,
         {""}});
  }
  // Of several, the first of the list of inputs is named: germcase.zvk,
  // a-00.aux, b-29.zvk, classnam.zvk, header.zvk, footer.zvk, bea02.rx,
  // bea03.rx, Mindex2.zvk, Pindex2.zvk, Aindex2.zvk.
  const struct {
    std::vector<const char*> missing;
    const char* named;
  } several[] = {
      {{"bea03.rx", "header.zvk"}, "header.zvk"},
      {{"classnam.zvk", "germcase.zvk"}, "germcase.zvk"},
      {{"classnam.zvk", "a-00.aux"}, "a-00.aux"},
      {{"classnam.zvk", "b-29.zvk"}, "b-29.zvk"},
      {{"footer.zvk", "bea02.rx"}, "footer.zvk"},
      {{"Mindex2.zvk", "bea03.rx"}, "bea03.rx"},
      {{"Pindex2.zvk", "Mindex2.zvk", "germcase.zvk"}, "germcase.zvk"},
  };
  for (const auto& c : several) {
    std::string name = "missing";
    std::vector<Edit> edits;
    for (const char* missing : c.missing) {
      name += std::string(" ") + missing;
      edits.push_back(Remove(std::string("input/") + missing));
    }
    cases.push_back({name, edits,
                     std::string("Folianto: Datei {root}/input/") + c.named + cannot_open,
                     {""}});
  }
  // The template of the alphabetical index page is an input when input/
  // has an entry of its name, and comes last.
  cases.push_back({"Aindex2.zvk that is a folder",
                   {Folder("input/Aindex2.zvk")},
                   "Folianto: Datei {root}/input/Aindex2.zvk ist keine "
                   "gew\xC3\xB6hnliche Datei",
                   {""}});
  cases.push_back({"Aindex2.zvk that is a folder and Pindex2.zvk missing",
                   {Folder("input/aindex2.ZVK"), Remove("input/Pindex2.zvk")},
                   "Folianto: Datei {root}/input/Pindex2.zvk" + cannot_open,
                   {""}});
  // An output whose name is known before the run that is a symbolic link,
  // under any spelling, is refused before anything is written; the file it
  // points to stays as it is.
  const std::string is_a_link =
      " ist ein symbolischer Verweis; Folianto ersetzt keine Verweise (den "
      "Verweis entfernen oder umgekehrt auf diese Datei verweisen)";
  for (const char* output :
       {"B-60.tex", "b-60.TEX", "B-29.tex", "errorlog.zvk", "temp/full_m.zvk",
        "temp/Merge07.zvk", "temp/sorted.zvk", "html/Mindex2.htm",
        "html/pindex3.htm"}) {
    cases.push_back({std::string(output) + " that is a link",
                     {Link(output, "book copy\r\n")},
                     std::string("Folianto: Datei {root}/") + output + is_a_link,
                     {""}});
  }
  // A link that leads nowhere.
  cases.push_back({"B-29.tex a link that leads nowhere",
                   {Link("B-29.tex", ""), Remove("../outside/B-29.tex")},
                   "Folianto: Datei {root}/B-29.tex" + is_a_link,
                   {""}});
  const std::string not_a_root =
      "Folianto: {root} ist kein Kompendium-Verzeichnis: es fehlt ";
  const std::string what_a_root_needs =
      " (ein Kompendium braucht input, temp und html; -C VERZEICHNIS "
      "w\xC3\xA4hlt ein anderes)";
  // A missing temp/ or html/ comes with the command that makes it; a
  // missing input/ and a file in a folder's place do not.
  const auto mkdir = [](const std::string& folder) {
    return " (mkdir {root}/" + folder + " legt ihn an)";
  };
  cases.push_back({"missing folder input", {Remove("input")},
                   not_a_root + "input" + what_a_root_needs, {""}});
  for (const char* folder : {"temp", "html"}) {
    cases.push_back(
        {std::string("missing folder ") + folder,
         {Remove(folder)},
         not_a_root + folder + what_a_root_needs + mkdir(folder),
         {""}});
  }
  cases.push_back({"temp that is a file",
                   {Remove("temp"), Write("temp", "")},
                   not_a_root + "temp" + what_a_root_needs,
                   {""}});
  cases.push_back({"html and temp missing",
                   {Remove("html"), Remove("temp")},
                   not_a_root + "temp" + what_a_root_needs + mkdir("temp"),
                   {""}});
  cases.push_back({"input under two spellings",
                   {Folder("Input")},
                   "Folianto: Verzeichnis {root}/input ist mehrdeutig: "
                   "{root}/Input, {root}/input",
                   {""}});
  cases.push_back({"index source that is a folder",
                   {Folder("input/b-29.zvk")},
                   "Folianto: Datei {root}/input/b-29.zvk ist keine "
                   "gew\xC3\xB6hnliche Datei",
                   {""}});
  cases.push_back({"priest template that is a folder",
                   {Folder("input/Pindex2.zvk")},
                   "Folianto: Datei {root}/input/Pindex2.zvk ist keine "
                   "gew\xC3\xB6hnliche Datei",
                   {""}});
  cases.push_back({"index source under two spellings",
                   {Write("input/B-29.zvk", BaseFile("input/b-29.zvk"))},
                   "Folianto: Datei {root}/input/b-29.zvk ist mehrdeutig: "
                   "{root}/input/B-29.zvk, "
                   "{root}/input/b-29.zvk",
                   {""}});
  // What would stop a run half way through replacing an output is found
  // before anything is written, for every output whose name is known
  // before the run: the fixed names and the pages that the class
  // definitions and the definition lines name. Two entries of the name
  // under ASCII letter case, a folder (or any entry that is no regular
  // file) and a link, under any spelling.
  const std::string not_regular = " ist keine gew\xC3\xB6hnliche Datei";
  const std::vector<FileFaultCase> before_writing = {
      {"B-60.tex under two spellings",
       {Write("B-60.tex", "old\r\n"), Write("b-60.TEX", "old\r\n")},
       "Folianto: Datei {root}/B-60.tex ist mehrdeutig: {root}/B-60.tex, "
       "{root}/b-60.TEX",
       {""}},
      {"work file under two spellings",
       {Write("temp/Sorted.zvk", ""), Write("temp/sorted.zvk", "")},
       "Folianto: Datei {root}/temp/sorted.zvk ist mehrdeutig: "
       "{root}/temp/Sorted.zvk, {root}/temp/sorted.zvk",
       {""}},
      {"Aindex2.htm under two spellings",
       {Write("input/Aindex2.zvk", "&DSNAME.\r\n"),
        Write("html/Aindex2.htm", ""), Write("html/AINDEX2.HTM", "")},
       "Folianto: Datei {root}/html/Aindex2.htm ist mehrdeutig: "
       "{root}/html/AINDEX2.HTM, {root}/html/Aindex2.htm",
       {""}},
      {"class page under two spellings",
       {Write("html/MCLSMA.htm", ""), Write("html/mclsma.htm", "")},
       "Folianto: Datei {root}/html/MCLSMA.htm ist mehrdeutig: "
       "{root}/html/MCLSMA.htm, {root}/html/mclsma.htm",
       {""}},
      {"folder in place of B-60.tex",
       {Folder("B-60.tex")},
       "Folianto: Datei {root}/B-60.tex" + not_regular,
       {""}},
      {"folder in place of the sorted list",
       {Folder("temp/sorted.zvk")},
       "Folianto: Datei {root}/temp/sorted.zvk" + not_regular,
       {""}},
      {"folder in place of B-29.tex",
       {Folder("B-29.tex")},
       "Folianto: Datei {root}/B-29.tex" + not_regular,
       {""}},
      {"folder in place of a class page",
       {Folder("html/MCLSMA.htm")},
       "Folianto: Datei {root}/html/MCLSMA.htm" + not_regular,
       {""}},
      {"folder under another spelling in place of a class page",
       {Folder("html/mclsma.htm")},
       "Folianto: Datei {root}/html/mclsma.htm" + not_regular,
       {""}},
      {"folder in place of a school page",
       {Folder("html/MCLS-001.htm")},
       "Folianto: Datei {root}/html/MCLS-001.htm" + not_regular,
       {""}},
      {"folder in place of the last sphere page",
       {Folder("html/PCLS-002.htm")},
       "Folianto: Datei {root}/html/PCLS-002.htm" + not_regular,
       {""}},
      {"link at a class page",
       {Link("html/MCLSBA.htm", "book copy\r\n")},
       "Folianto: Datei {root}/html/MCLSBA.htm" + is_a_link,
       {""}},
      {"link at a priest class page under another spelling",
       {Link("html/pclspr.HTM", "book copy\r\n")},
       "Folianto: Datei {root}/html/pclspr.HTM" + is_a_link,
       {""}},
      {"link at a sphere page",
       {Link("html/PCLS-001.htm", "book copy\r\n")},
       "Folianto: Datei {root}/html/PCLS-001.htm" + is_a_link,
       {""}},
      // A page that a definition line adds is checked as well.
      {"folder at the page of a school that a definition line adds",
       {Write("input/b-29.zvk",
              " : Ill Illusion ***\r\n" + BaseFile("input/b-29.zvk")),
        Folder("html/MCLS-004.htm")},
       "Folianto: Datei {root}/html/MCLS-004.htm" + not_regular,
       {""}},
  };
  for (FileFaultCase c : before_writing) {
    c.check_too = true;
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(BadInputTest, FileFaultsEndTheRunAndLeaveNoHalfWrittenFile) {
  for (const FileFaultCase& c : FileFaultCases()) CheckFailedRun(c);
}

TEST(BadInputTest, RootThatIsNoFolder) {
  testing::ScopedTempDir dir;
  testing::WriteFile(dir / "file", "");
  const struct {
    std::string root, reason;
  } cases[] = {{dir / "nowhere", "Datei oder Verzeichnis nicht vorhanden"},
               {dir / "file", "ein Teil des Pfades ist kein Verzeichnis"}};
  for (const auto& c : cases) {
    const testing::RunResult result = testing::RunFolianto(c.root);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Folianto: Verzeichnis " + testing::Shown(c.root) +
                              " kann nicht ge\xC3\xB6"
                              "ffnet werden: " +
                              c.reason + "\n");
  }
  EXPECT_EQ(testing::ReadTree(dir.path()), (Tree{{"file", ""}}));
}

// The folders and the inputs may be symbolic links (an html/ that points
// into a web server's tree): the run goes through them and writes the same.
TEST(BadInputTest, LinkedFoldersAndInputsRun) {
  for (const char* linked :
       {"html", "temp", "input", "input/b-29.zvk", "input/GERMCASE.ZVK"}) {
    SCOPED_TRACE(linked);
    testing::ScopedTempDir dir;
    const std::string root = dir / "root";
    MakeRoot(root);
    // The same name in any letter case finds the one entry.
    std::string on_disk = linked;
    // The base copy spells the name in small letters, so the file is renamed first; link and
    // target then exist under the capital spelling alone, and the name stays unambiguous.
    if (on_disk == "input/GERMCASE.ZVK") {
      fs::rename(root + "/input/germcase.zvk", root + "/" + on_disk);
    }
    const std::string target = dir / "elsewhere";
    // Moves the real folder or file out of the root and leaves a link in its place. Both lie in
    // the same temporary folder, so a rename is enough.
    fs::rename(root + "/" + on_disk, target);
    fs::create_symlink(target, root + "/" + on_disk);

    const testing::RunResult result = testing::RunFolianto(root);
    EXPECT_EQ(result.status, 0) << result.err;
    // The run must have written through the link. Had it replaced the link by a folder or file of
    // its own, the target would have been left behind with old content.
    EXPECT_TRUE(fs::is_symlink(root + "/" + on_disk));
    // Read through the link: the outputs of the base run.
    fs::remove(root + "/" + on_disk);
    // Puts the real entry back before comparing, because ReadTree names linked files by their
    // target outside the root and Outputs passes over such names: the pages in a linked html/
    // would otherwise count as not written.
    fs::rename(target, root + "/" + on_disk);
    EXPECT_TRUE(SameFiles(BaseOutputs(), Outputs(root)));
  }
}

// A run started in a folder that is no compendium removes nothing, also
// not the files whose names fit the program's temporary names.
TEST(BadInputTest, RunInAFolderThatIsNoCompendiumRemovesNothing) {
  const std::vector<std::string> stale = {
      ".B-60.tex.99-1.tmp", ".spill.99-2.tmp", "temp/.mage1.zvk.99-3.tmp",
      "temp/.spill.99-4.tmp", "html/.MCLSMA.htm.99-5.tmp", "html/.spill.99-6.tmp"};
  const struct {
    std::vector<std::string> folders;
    std::string missing;
  } cases[] = {
      {{}, "input"},
      {{"temp", "html"}, "input"},
      {{"input", "html"}, "temp"},
      {{"input", "temp"}, "html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("missing " + c.missing);
    testing::ScopedTempDir dir;
    for (const std::string& name : stale) {
      const std::string folder = name.substr(0, name.find('/'));
      const bool there = name.find('/') == std::string::npos ||
                         std::find(c.folders.begin(), c.folders.end(), folder) != c.folders.end();
      if (there) testing::WriteFile(dir / name, "x");
    }
    for (const std::string& folder : c.folders) testing::MakeDirs(dir / folder);
    const Tree before = testing::ReadTree(dir.path());
    const testing::RunResult result = testing::RunFolianto(dir.path());
    EXPECT_EQ(result.status, 1);
    const std::string mkdir =
        c.missing == "input" ? ""
                             : " (mkdir " + testing::Shown(dir / c.missing) +
                                   " legt ihn an)";
    EXPECT_EQ(result.err,
              "Folianto: " + testing::Shown(dir.path()) +
                  " ist kein Kompendium-Verzeichnis: es fehlt " + c.missing +
                  " (ein Kompendium braucht input, temp und html; -C "
                  "VERZEICHNIS w\xC3\xA4hlt ein anderes)" +
                  mkdir + "\n");
    EXPECT_EQ(testing::ReadTree(dir.path()), before);
  }
}

// The sweep of what earlier runs left follows the check of the inputs: a
// root with its folders whose inputs are missing, all of them or only the
// last, keeps every temporary, those of the program's own outputs too. Once
// the inputs are there, the run removes its own and keeps those of other
// names (a web page of the user's, a spill name where no spill goes,
// another tool's file).
TEST(BadInputTest, SweepFollowsTheInputCheckAndRemovesOnlyTheProgramsOwn) {
  const std::vector<std::string> own = {
      ".B-60.tex.99-1.tmp",         "temp/.mage1.zvk.99-2.tmp",
      "temp/.spill.99-3.tmp",       "html/.MCLSMA.htm.99-4.tmp",
      "html/.Mindex2.htm.99-5.tmp", "input/.b-29.zvk.99-6.tmp"};
  const std::vector<std::string> foreign = {
      ".notes.txt.99-1.tmp",        ".spill.99-2.tmp",
      "temp/.notes.zvk.99-3.tmp",   "html/.index.htm.99-4.tmp",
      "html/.galerie.htm.99-5.tmp", "html/.spill.99-6.tmp",
      "input/.bea02.rx.99-7.tmp"};
  const std::string missing = ": Datei oder Verzeichnis nicht vorhanden\n";
  const struct {
    const char* what;
    bool inputs;                // the base compendium's, else none
    const char* removed_input;  // or nullptr
    const char* named;          // the input the fault names, or nullptr for
                                // a run that completes
  } cases[] = {
      {"no inputs", false, nullptr, "input/germcase.zvk"},
      {"the last input missing", true, "input/Pindex2.zvk",
       "input/Pindex2.zvk"},
      {"every input there", true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    const std::string root = dir / "root";
    if (c.inputs) {
      MakeRoot(root);
      if (c.removed_input != nullptr) {
        fs::remove(testing::Utf8Path(root + "/" + c.removed_input));
      }
    } else {
      for (const char* folder : {"input", "temp", "html"}) {
        testing::MakeDirs(root + "/" + folder);
      }
    }
    for (const auto& names : {own, foreign}) {
      for (const std::string& name : names) {
        testing::WriteFile(root + "/" + name, "x");
      }
    }
    const Tree before = testing::ReadTree(root);
    const testing::RunResult result = testing::RunFolianto(root);
    if (c.named != nullptr) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "Folianto: Datei " +
                                testing::Shown(root + "/" + c.named) +
                                " kann nicht ge\xC3\xB6"
                                "ffnet werden" + missing);
      EXPECT_EQ(testing::ReadTree(root), before);
      continue;
    }
    EXPECT_EQ(result.status, 0) << result.err;
    for (const std::string& name : own) {
      EXPECT_FALSE(testing::FileExists(root + "/" + name)) << name;
    }
    for (const std::string& name : foreign) {
      EXPECT_EQ(testing::ReadFile(root + "/" + name), "x") << name;
    }
  }
}

}  // namespace
}  // namespace folianto
