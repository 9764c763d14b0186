#include "latex/school_index.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/file_fault.h"
#include "io/file_set.h"
#include "tables/case_table.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

const CaseTable kLatin1 =
    CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU");

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) {
      lines.push_back(text.substr(begin) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

// What one or more sections wrote: the lines of B-29.tex and the console.
struct SectionOutput {
  std::vector<std::string> lines;
  std::string console;
  int64_t faults = 0;
};

// Writes `source` as the index source of a fresh root and runs WorkOnFile
// for each of `kinds` into one B-29.tex.
SectionOutput RunSections(const std::vector<std::string>& kinds,
                          const Definitions& definitions,
                          const std::string& source,
                          const CaseTable& cases = kLatin1) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "input/b-29.zvk", source);
  const FileSet files(root.path());
  std::ostringstream console_text;
  Console console(console_text, ConsoleMode::kPlain);
  console.SetDataCharacters(ConsoleCharacters(cases));
  AtomicFile out = files.Create(FileSet::kSchoolIndex);
  for (const std::string& kind : kinds) {
    WorkOnFile(kind, files, definitions, cases, out, console);
  }
  out.Commit();
  return {SplitCrLf(testing::ReadFile(root / "B-29.tex")), console_text.str(),
          console.fault_count()};
}

SectionOutput RunSection(const std::string& kind,
                         const Definitions& definitions,
                         const std::string& source,
                         const CaseTable& cases = kLatin1) {
  return RunSections({kind}, definitions, source, cases);
}

std::vector<std::string> SectionHead(const std::string& title) {
  return {"%", "%", "%", "\\section{" + title + "}"};
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The fixture compendium: eight schools, among them two named "Hellsicht",
// one "Bannballaden", one without entries, one in lower case and one that
// begins with a special character; three spheres; definition lines whose
// column 4 holds a kind letter; spells in several schools, marked "<K>",
// with label references and other source markers, quest spells.
TEST(SchoolIndexFileTest, FixtureCompendium) {
  const std::string fixture =
      testing::SourceDir() + "/tests/fixtures/school_index";
  testing::ScopedTempDir root;
  testing::CopyTree(fixture + "/compendium", root.path());
  const FileSet files(root.path());
  std::ostringstream console_text;
  Console console(console_text, ConsoleMode::kPlain);
  const CaseTable cases = LoadCaseTable(files, console);
  console.SetDataCharacters(ConsoleCharacters(cases));

  const Definitions definitions = LoadDefinitions(files, cases.charset);
  MakeSchoolIndexFile(files, definitions, cases, console);

  const std::string tex = testing::ReadFile(root / "B-29.tex");
  if (testing::UpdateGolden()) {
    testing::WriteFile(fixture + "/expected/B-29.tex", tex);
    testing::WriteFile(fixture + "/expected/console.txt", console_text.str());
  }
  EXPECT_TRUE(testing::SameText(
      "B-29.tex", testing::ReadFile(fixture + "/expected/B-29.tex"), tex));
  EXPECT_TRUE(testing::SameText(
      "console", testing::ReadFile(fixture + "/expected/console.txt"),
      console_text.str()));
  EXPECT_EQ(console.fault_count(), 0);
  // The definitions in the order of their lines, the same ones that go on
  // to the HTML pages.
  EXPECT_EQ(definitions.schools.size(), 8u);
  EXPECT_EQ(definitions.spheres,
            (SphereList{"Heilung", "Elemente", "Pflanzen"}));
}

TEST(SchoolIndexFileTest, FileFaultLeavesTheOldIndex) {
  testing::ScopedTempDir root;
  testing::WriteFile(root / "B-29.tex", "alt\r\n");
  testing::MakeDirs(root / "input");  // but no index source
  const FileSet files(root.path());
  std::ostringstream console_text;
  Console console(console_text, ConsoleMode::kPlain);
  EXPECT_THROW(MakeSchoolIndexFile(files, Definitions{{"A"}, {"B"}}, kLatin1,
                                   console),
               FileFault);
  EXPECT_EQ(testing::ReadTree(root.path()),
            (std::map<std::string, std::string>{{"B-29.tex", "alt\r\n"}}));
}

// One school "Verzauberung", the bard school, one sphere: every spell line
// below carries all flags, so its entry is the last line of its section.
TEST(WorkOnFileTest, EntryLines) {
  const Definitions definitions{{"Verzauberung", "Bannballaden"}, {"Heilung"}};
  struct Case {
    std::string kind, line, entry;
  };
  const Case cases[] = {
      {"M", " 1 M-- Alarm@112",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Alarm (M1)\\dotfill 112\\\\"},
      {"N", " 3 N-- Lied@a17",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Lied (M3)\\dotfill {$^\\amalg$}17\\\\"},
      {"P", " 3 P- Segen@220", "\\hspace{0.5ex}Segen (P3)\\dotfill 220\\\\"},
      // Priest quest spells have no suffix; "<K>" gives them one.
      {"P", " 8 P- Wunder@300", "\\hspace{0.5ex}Wunder\\dotfill 300\\\\"},
      {"P", " 8 P- Wunder <K>@300",
       "\\hspace{0.5ex}Wunder (P8)\\dotfill 300\\\\"},
      {"P", " 9 P- Sturm@260", "\\hspace{0.5ex}Sturm (P9)\\dotfill 260\\\\"},
      // "<K>" goes with the character in front of it, only the first one,
      // and alone when it begins the entry.
      {"M", " 2 M-- Schild <K>@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schild (P2)\\dotfill 5\\\\"},
      {"N", " 2 M-- Schild <K>@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schild (P2)\\dotfill 5\\\\"},
      {"M", " 2 M-- Schild<K>@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schil (P2)\\dotfill 5\\\\"},
      {"M", " 2 M-- <K>Schild@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schild (P2)\\dotfill 5\\\\"},
      {"M", " 2 M-- A <K> B <K>@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}A B <K> (P2)\\dotfill 5\\\\"},
      // A "<K>" behind the "@" marks the line as well.
      {"M", " 2 M-- Schild@5 <K>",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schild (P2)\\dotfill 5\\\\"},
      // A label reference makes name, dot fill and page bold.
      {"M", " 1 M-- Licht@t005",
       "{\\tt \\tiny 01}\\hspace{0.5ex}{\\bf Licht (M1)\\dotfill "
       "\\pageref{ZS005}}\\\\"},
      {"P", " 8 P- Ruf <K>@t020",
       "\\hspace{0.5ex}{\\bf Ruf (P8)\\dotfill \\pageref{ZS020}}\\\\"},
      {"M", " 1 M-- Licht@(Kom)t005",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Licht (M1)\\dotfill {\\tt \\tiny "
       "(Kom)}\\hspace{0.5ex}t005\\\\"},
      // The reference is everything behind the first "@"; no "@", no reference.
      {"M", " 1 M-- A@b@c",
       "{\\tt \\tiny 01}\\hspace{0.5ex}A (M1)\\dotfill {$^\\flat$}@c\\\\"},
      {"M", " 1 M-- Ohne Seite",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Ohne Seite (M1)\\dotfill \\\\"},
      // Names stand as in the index source: no "<", ">" or LaTeX is changed.
      {"M", " 1 M-- Schutz <vor> \\\"Ubel 100\\%@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schutz <vor> \\\"Ubel 100\\% "
       "(M1)\\dotfill 5\\\\"},
  };
  for (const Case& c : cases) {
    const SectionOutput output =
        RunSection(c.kind, definitions, testing::CrLf({c.line}));
    ASSERT_FALSE(output.lines.empty());
    EXPECT_EQ(output.lines.back(), c.entry) << c.kind << ": " << c.line;
    EXPECT_EQ(output.faults, 0) << c.line;
  }
}

TEST(WorkOnFileTest, OnlySpellLinesOfTheSectionsKinds) {
  const Definitions definitions{{"Verzauberung", "Bannballaden"}, {"Heilung"}};
  const std::string source = testing::CrLf({
      " 1 M-- Magier@1",
      " 1 N-- Barde@2",
      " 1 P- Priester@3",
      " 1 m-- Klein@4",  // no kind letter
      " 0 M-- Null@5",   // column 2 no level digit
      "   M-- Leer@6",
      " : M-- Definition ***",
      " % P- Definition ***",
      "",
  });
  struct Case {
    std::string kind;
    std::vector<std::string> names;  // the entries, in order
  };
  const Case cases[] = {
      {"M", {"Magier (M1)"}},
      {"N", {"Magier (M1)", "Barde (M1)"}},
      {"P", {"Priester (P1)"}},
  };
  for (const Case& c : cases) {
    const SectionOutput output = RunSection(c.kind, definitions, source);
    std::vector<std::string> names;
    for (const std::string& line : output.lines) {
      const size_t begin = line.find("\\hspace{0.5ex}");
      const size_t end = line.find("\\dotfill");
      if (begin != std::string::npos && end != std::string::npos) {
        names.push_back(line.substr(begin + 14, end - begin - 14));
      }
    }
    EXPECT_EQ(names, c.names) << c.kind;
  }
}

// Each school is listed under its name in bytewise order of the names, by
// an exchange sort that is not stable: of the two schools named "A" at
// positions 2 and 3, position 3 comes first. Each school's one spell is
// named after its position.
TEST(WorkOnFileTest, SchoolsInTheOrderOfTheExchangeSort) {
  struct Case {
    SchoolList schools;
    std::vector<std::string> expected;  // subsection name / spell name
  };
  const Case cases[] = {
      {{"B", "A", "A"}, {"A/S3", "A/S2", "B/S1"}},
      {{"Hellsicht", "Hell"}, {"Hell/S2", "Hellsicht/S1"}},
      {{"b", "\xE4", "Z", "B"}, {"B/S4", "Z/S3", "b/S1", "\xE4/S2"}},
      {{"C", "B", "A"}, {"A/S3", "B/S2", "C/S1"}},
      {{"A", "A", "A"}, {"A/S1", "A/S2", "A/S3"}},
      {{"C", "A", "B", "A", "C", "B"},
       {"A/S4", "A/S2", "B/S3", "B/S6", "C/S5", "C/S1"}},
      // "Bannballaden" takes part in the sort before the wizard section
      // leaves it out: without it the two "A" would keep their order.
      {{"Bannballaden", "A", "A"}, {"A/S3", "A/S2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    const size_t n = c.schools.size();
    for (size_t p = 1; p <= n; ++p) {
      std::string flags(n, '.');
      flags[p - 1] = '-';
      lines.push_back(" 1 M" + flags + " S" + std::to_string(p) + "@1");
    }
    const SectionOutput output =
        RunSection("M", Definitions{c.schools, {}}, testing::CrLf(lines));
    std::vector<std::string> seen;
    std::string school;
    for (const std::string& line : output.lines) {
      if (line.rfind("\\subsection{", 0) == 0) {
        school = line.substr(12, line.size() - 13);
      } else if (line.rfind("{\\tt", 0) == 0) {
        const size_t begin = line.find("\\hspace{0.5ex}") + 14;
        seen.push_back(school + "/" +
                       line.substr(begin, line.find(' ', begin) - begin));
      }
    }
    EXPECT_EQ(seen, c.expected) << c.expected.front();
    EXPECT_EQ(output.console,
              " " + std::to_string(c.expected.size()) + " Zauberschulen\n");
  }
}

// Running numbers are the last two digits of the number in the level group,
// which starts again at each change of level and with each school.
TEST(WorkOnFileTest, RunningNumbers) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 101; ++i)
    lines.push_back(" 1 M-. S" + std::to_string(i) + "@1");
  lines.push_back(" 2 M-- Z1@1");
  lines.push_back(" 2 M-- Z2@1");
  const SectionOutput output =
      RunSection("M", Definitions{{"A", "B"}, {}}, testing::CrLf(lines));
  std::vector<std::string> numbers;
  for (const std::string& line : output.lines) {
    if (line.rfind("{\\tt \\tiny ", 0) == 0) {
      const size_t name = line.find("ex}") + 3;
      numbers.push_back(line.substr(11, 2) + " " +
                        line.substr(name, line.find(' ', name) - name));
    }
  }
  ASSERT_EQ(numbers.size(), 105u);
  EXPECT_EQ(numbers[0], "01 S1");
  EXPECT_EQ(numbers[9], "10 S10");
  EXPECT_EQ(numbers[98], "99 S99");
  EXPECT_EQ(numbers[99], "00 S100");
  EXPECT_EQ(numbers[100], "01 S101");
  EXPECT_EQ(numbers[101], "01 Z1");  // a new level group
  EXPECT_EQ(numbers[102], "02 Z2");
  EXPECT_EQ(numbers[103], "01 Z1");  // school B opens its own group
  EXPECT_EQ(numbers[104], "02 Z2");
}

// Schools whose entries outgrow what a block keeps in memory: the rest goes
// to the section's unnamed spill file and still comes out whole, each school
// in sorted order with its entries in file order, and no file is left
// behind.
TEST(WorkOnFileTest, LargeSchoolsComeOutWholeAndInOrder) {
  // Position 1 "Zeta" sorts after position 2 "Alpha"; the lines alternate
  // between the two, and every fifth one belongs to both.
  std::vector<std::string> lines;
  std::vector<std::string> alpha;
  std::vector<std::string> zeta;
  const std::string padding(60, 'x');
  int alpha_running = 0;
  int zeta_running = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "Zauber" + std::to_string(i) + padding;
    const bool in_zeta = i % 2 == 0 || i % 5 == 0;
    const bool in_alpha = i % 2 == 1 || i % 5 == 0;
    lines.push_back(std::string(" 1 M") + (in_zeta ? "-" : ".") +
                    (in_alpha ? "-" : ".") + " " + name + "@7");
    auto entry = [&](int running) {
      const std::string number = std::to_string(running % 100 + 100);
      return "{\\tt \\tiny " + number.substr(1) + "}\\hspace{0.5ex}" + name +
             " (M1)\\dotfill 7\\\\";
    };
    if (in_alpha) alpha.push_back(entry(++alpha_running));
    if (in_zeta) zeta.push_back(entry(++zeta_running));
  }
  auto block = [](const std::string& school,
                  const std::vector<std::string>& entries) {
    std::vector<std::string> text = {
        "\\subsection{" + school + "}", "\\index{Magierschulen!" + school + "}",
        "\\index{" + school + "}", " ", "  \\noindent"};
    text.insert(text.end(), entries.begin(), entries.end());
    return text;
  };

  testing::ScopedTempDir root;
  testing::WriteFile(root / "input/b-29.zvk", testing::CrLf(lines));
  const FileSet files(root.path());
  std::ostringstream console_text;
  Console console(console_text, ConsoleMode::kPlain);
  AtomicFile out = files.Create(FileSet::kSchoolIndex);
  WorkOnFile("M", files, Definitions{{"Zeta", "Alpha"}, {}}, kLatin1, out,
             console);
  out.Commit();

  const std::vector<std::string> expected =
      Joined(Joined(SectionHead("Magierzauber"), block("Alpha", alpha)),
             block("Zeta", zeta));
  EXPECT_TRUE(testing::SameText("B-29.tex", testing::CrLf(expected),
                                testing::ReadFile(root / "B-29.tex")));
  EXPECT_EQ(console_text.str(), " 2 Zauberschulen\n");
  std::vector<std::string> left;
  for (const auto& [name, bytes] : testing::ReadTree(root.path())) {
    left.push_back(name);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"B-29.tex", "input/b-29.zvk"}));
}

// A school's first entry opens a level group even when the school before
// ended on the same level.
TEST(WorkOnFileTest, EachSchoolOpensItsOwnLevelGroup) {
  const SectionOutput output = RunSection(
      "M", Definitions{{"A", "B"}, {}},
      testing::CrLf({" 1 M-. Eins@1", " 2 M-. Zwei@2", " 2 M-- Drei@3"}));
  const std::vector<std::string> expected =
      Joined(SectionHead("Magierzauber"),
             {"\\subsection{A}", "\\index{Magierschulen!A}", "\\index{A}", " ",
              "  \\noindent",
              "{\\tt \\tiny 01}\\hspace{0.5ex}Eins (M1)\\dotfill 1\\\\", " ",
              "  \\noindent",
              "{\\tt \\tiny 01}\\hspace{0.5ex}Zwei (M2)\\dotfill 2\\\\",
              "{\\tt \\tiny 02}\\hspace{0.5ex}Drei (M2)\\dotfill 3\\\\",
              "\\subsection{B}", "\\index{Magierschulen!B}", "\\index{B}", " ",
              "  \\noindent",
              "{\\tt \\tiny 01}\\hspace{0.5ex}Drei (M2)\\dotfill 3\\\\"});
  EXPECT_EQ(output.lines, expected);
  EXPECT_EQ(output.console, " 2 Zauberschulen\n");
}

TEST(WorkOnFileTest, SectionsWithoutSchools) {
  struct Case {
    std::string name;
    std::string kind;
    Definitions definitions;
    std::string source;
    std::vector<std::string> body;  // after the section head
    std::string console;
  };
  const Case cases[] = {
      {"no school Bannballaden: an empty bard section",
       "N",
       Definitions{{"Verzauberung"}, {}},
       testing::CrLf({" 1 M- Alarm@1", " 1 N- Lied@2"}),
       {},
       " 0 Bannballadensammlung\n"},
      {"the wizard section leaves out every Bannballaden",
       "M",
       Definitions{{"Bannballaden", "Bannballaden"}, {}},
       testing::CrLf({" 1 M-- Alarm@1"}),
       {},
       " 0 Zauberschulen\n"},
      {"the last Bannballaden is the bard school",
       "N",
       Definitions{{"Bannballaden", "Hellsicht", "Bannballaden"}, {}},
       testing::CrLf({" 1 M--. Erste@1", " 1 N..- Zweite@2"}),
       {"\\subsection{Bannballaden}", "\\index{Bannballaden!Bannballaden}",
        "\\index{Bannballaden}", " ", "  \\noindent",
        "{\\tt \\tiny 01}\\hspace{0.5ex}Zweite (M1)\\dotfill 2\\\\"},
       " 1 Bannballadensammlung\n"},
      {"a school without entries",
       "M",
       Definitions{{"Illusion"}, {}},
       testing::CrLf({" 1 M. Alarm@1", " 1 P- Segen@220"}),
       {},
       " 0 Zauberschulen\n"},
      {"an empty index source",
       "M",
       Definitions{{"Illusion"}, {}},
       "",
       {},
       " 0 Zauberschulen\n"},
      {"no spheres",
       "P",
       Definitions{{"Illusion"}, {}},
       testing::CrLf({" 1 P Segen@220"}),
       {},
       " 0 Priesterzyklen\n"},
  };
  for (const Case& c : cases) {
    const SectionOutput output = RunSection(c.kind, c.definitions, c.source);
    const std::string title = c.kind == "M"   ? "Magierzauber"
                              : c.kind == "N" ? "Banns\xE4ngerzauber"
                                              : "Priesterzyklen";
    EXPECT_EQ(output.lines, Joined(SectionHead(title), c.body)) << c.name;
    EXPECT_EQ(output.console, c.console) << c.name;
    EXPECT_EQ(output.faults, 0) << c.name;
  }
}

// The "\index" lines quote each "!", "@", "|" and '"' of a school or sphere
// name that does not stand behind a "\" with a '"', for the book's index
// processor; the subsection line and everything else keep the name as
// written.
TEST(WorkOnFileTest, IndexLinesQuoteTheIndexProcessorsCommands) {
  struct Case {
    std::string kind;
    std::string name;
    std::string quoted;  // as it stands in the two \index lines
  };
  const Case cases[] = {
      {"M", "Licht|Schatten", "Licht\"|Schatten"},
      {"M", "Hervorrufung (Feuer!)", "Hervorrufung (Feuer\"!)"},
      {"M", "Wort@Welt", "Wort\"@Welt"},
      {"M", "Beschw\"orung", "Beschw\"\"orung"},
      {"P", "Sonne!Mond|Sterne", "Sonne\"!Mond\"|Sterne"},
      {"N", "Bannballaden", "Bannballaden"},
      // At either end, and two in a row.
      {"M", "!Anfang", "\"!Anfang"},
      {"M", "Ende@", "Ende\"@"},
      {"M", "a||b", "a\"|\"|b"},
      {"M", "\"\"", "\"\"\"\""},
      // Directly behind a "\" a character stays as it is; a "\" further
      // in front does not count.
      {"M", "Sch\\\"utz \\! \\@ \\|", "Sch\\\"utz \\! \\@ \\|"},
      {"M", "\\ !", "\\ \"!"},
      // No such character: the name as written.
      {"M", "Verzauberung", "Verzauberung"},
      {"M", "\xC4nderung \\ss{} 100\\%", "\xC4nderung \\ss{} 100\\%"},
  };
  for (const Case& c : cases) {
    const Definitions definitions =
        c.kind == "P" ? Definitions{{}, {c.name}} : Definitions{{c.name}, {}};
    const std::string line = c.kind == "P" ? " 1 P- Segen@220" : " 1 M- Alarm@1";
    const SectionOutput output =
        RunSection(c.kind, definitions, testing::CrLf({line}));
    const std::string head_word = c.kind == "M"   ? "Magierschulen"
                                  : c.kind == "N" ? "Bannballaden"
                                                  : "Priesterzyklus";
    ASSERT_GE(output.lines.size(), 7u) << c.name;
    EXPECT_EQ(std::vector<std::string>(output.lines.begin() + 4,
                                       output.lines.begin() + 7),
              (std::vector<std::string>{
                  "\\subsection{" + c.name + "}",
                  "\\index{" + head_word + "!" + c.quoted + "}",
                  "\\index{" + c.quoted + "}"}))
        << c.name;
  }
}

// The bard section's title holds the data files' ä, whatever byte that is.
TEST(WorkOnFileTest, BardTitleTakesTheDataFilesCharacter) {
  const CaseTable cp437 =
      CaseTableFromLines("\x84\x94\x81\xE1\x8E\x99\x9A", "aousAOU");
  EXPECT_EQ(RunSection("N", Definitions{}, "", kLatin1).lines[3],
            "\\section{Banns\xE4ngerzauber}");
  EXPECT_EQ(RunSection("N", Definitions{}, "", cp437).lines[3],
            "\\section{Banns\x84ngerzauber}");
}

// A selected line whose flag string is not one character per school and a
// blank is reported once per section, whatever the number of passes, and
// listed with the flag string up to its first blank.
TEST(WorkOnFileTest, FlagStringsOfTheWrongLength) {
  const Definitions definitions{{"Verzauberung", "Hellsicht", "Bannballaden"},
                                {"Heilung"}};
  const std::string source = testing::CrLf({
      " : Ver Verzauberung ***",
      " : Hel Hellsicht ***",
      " : Ban Bannballaden ***",
      " 1 M-- Kurz@1",    // 4: two flags
      " 1 M-.-- Lang@2",  // 5: four flags
      " 2 M-.-",          // 6: three flags, but no blank
      " 2 N..-x Bard@3",  // 7: four flags, bard
      " 3 M-.- Gut@4",
      " 3 M -.- Leer@5",  // 9: no flags
      " 1 P- Segen@220",
  });
  const SectionOutput output =
      RunSections({"M", "N", "P"}, definitions, source);
  const std::string m = "     ?Flagfehler in B-29.zvk (Z.    ";
  EXPECT_EQ(output.console,
            m + "4): Flagfeld hat nicht 3 Zeichen:  1 M-- Kurz@1\n" + m +
                "5): Flagfeld hat nicht 3 Zeichen:  1 M-.-- Lang@2\n" + m +
                "6): Flagfeld hat nicht 3 Zeichen:  2 M-.-\n" + m +
                "9): Flagfeld hat nicht 3 Zeichen:  3 M -.- Leer@5\n" +
                " 2 Zauberschulen\n" + m +
                "4): Flagfeld hat nicht 3 Zeichen:  1 M-- Kurz@1\n" + m +
                "5): Flagfeld hat nicht 3 Zeichen:  1 M-.-- Lang@2\n" + m +
                "6): Flagfeld hat nicht 3 Zeichen:  2 M-.-\n" + m +
                "7): Flagfeld hat nicht 3 Zeichen:  2 N..-x Bard@3\n" + m +
                "9): Flagfeld hat nicht 3 Zeichen:  3 M -.- Leer@5\n" +
                " 1 Bannballadensammlung\n" + " 1 Priesterzyklen\n");
  EXPECT_EQ(output.faults, 9);
  const std::vector<std::string> wizard = Joined(
      SectionHead("Magierzauber"),
      {"\\subsection{Hellsicht}", "\\index{Magierschulen!Hellsicht}",
       "\\index{Hellsicht}", " ", "  \\noindent",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Kurz (M1)\\dotfill 1\\\\",
       "\\subsection{Verzauberung}", "\\index{Magierschulen!Verzauberung}",
       "\\index{Verzauberung}", " ", "  \\noindent",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Kurz (M1)\\dotfill 1\\\\",
       "{\\tt \\tiny 02}\\hspace{0.5ex}Lang (M1)\\dotfill 2\\\\", " ",
       "  \\noindent", "{\\tt \\tiny 01}\\hspace{0.5ex} (M2)\\dotfill \\\\",
       " ", "  \\noindent",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Gut (M3)\\dotfill 4\\\\"});
  const std::vector<std::string> bard = Joined(
      SectionHead("Banns\xE4ngerzauber"),
      {"\\subsection{Bannballaden}", "\\index{Bannballaden!Bannballaden}",
       "\\index{Bannballaden}", " ", "  \\noindent",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Lang (M1)\\dotfill 2\\\\", " ",
       "  \\noindent", "{\\tt \\tiny 01}\\hspace{0.5ex} (M2)\\dotfill \\\\",
       "{\\tt \\tiny 02}\\hspace{0.5ex}Bard (M2)\\dotfill 3\\\\", " ",
       "  \\noindent",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Gut (M3)\\dotfill 4\\\\"});
  const std::vector<std::string> priest =
      Joined(SectionHead("Priesterzyklen"),
             {"\\subsection{Heilung}", "\\index{Priesterzyklus!Heilung}",
              "\\index{Heilung}", " ", "  \\noindent",
              "\\hspace{0.5ex}Segen (P1)\\dotfill 220\\\\"});
  EXPECT_EQ(output.lines, Joined(Joined(wizard, bard), priest));
}

// The line number stands right-aligned in five characters, wider when it
// needs more.
TEST(WorkOnFileTest, FlagFaultLineNumbers) {
  std::vector<std::string> lines(123456, "");
  for (size_t number : {1u, 9999u, 10000u, 123456u})
    lines[number - 1] = " 1 M S@1";
  const SectionOutput output =
      RunSection("M", Definitions{{"A"}, {}}, testing::CrLf(lines));
  const std::string m = "     ?Flagfehler in B-29.zvk (Z.";
  const std::string text = "): Flagfeld hat nicht 1 Zeichen:  1 M S@1\n";
  EXPECT_EQ(output.console, m + "    1" + text + m + " 9999" + text + m +
                                "10000" + text + m + "123456" + text +
                                " 0 Zauberschulen\n");
}

TEST(WorkOnFileTest, UnknownKindEndsTheRun) {
  for (const char* kind : {"X", "", "m", "MN"}) {
    testing::ScopedTempDir root;
    testing::WriteFile(root / "input/b-29.zvk",
                       testing::CrLf({" 1 M- Alarm@1"}));
    const FileSet files(root.path());
    std::ostringstream console_text;
    Console console(console_text, ConsoleMode::kPlain);
    AtomicFile out = files.Create(FileSet::kSchoolIndex);
    EXPECT_THROW(WorkOnFile(kind, files, Definitions{{"A"}, {"B"}}, kLatin1,
                            out, console),
                 RunAbort);
    EXPECT_EQ(console_text.str(),
              " ?FEHLER in dem Aufruf von WorkOnFile-Prozedur!\n")
        << kind;
    out.Commit();
    EXPECT_EQ(testing::ReadFile(root / "B-29.tex"), "") << kind;
  }
}

// UTF-8 data: columns, the flag string and the character in front of "<K>"
// are characters of one to four bytes.
TEST(WorkOnFileTest, Utf8Characters) {
  const CaseTable utf8 = CaseTableFromLines(
      "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C", "aousAOU");
  const Definitions definitions{{"\xC3\x9C"
                                 "bung",
                                 "Bannballaden"},
                                {"Heilung"}};
  struct Case {
    std::string line, entry;
    int64_t faults;
  };
  const Case cases[] = {
      {" 1 M-- K\xC3\xA4lte@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}K\xC3\xA4lte (M1)\\dotfill 5\\\\", 0},
      // "<K>" takes the whole character in front of it.
      {" 2 M-- Schild\xC3\xA4<K>@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schild (P2)\\dotfill 5\\\\", 0},
      {" 2 M-- Schild\xF0\x9D\x94\x84<K>@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schild (P2)\\dotfill 5\\\\", 0},
      {" 2 M-- Schild\xA4<K>@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Schild (P2)\\dotfill 5\\\\", 0},
      // Column 1 of two bytes: column 2 is still the level, column 4 the kind.
      {"\xC3\xA4"
       "3 M-- Weit@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Weit (M3)\\dotfill 5\\\\", 0},
      // A flag of two bytes is one flag: the string has two characters.
      {" 1 M\xC3\xA4- Zwei@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}Zwei (M1)\\dotfill 5\\\\", 0},
      // A stray byte in the name stays as it is.
      {" 1 M-- K\xE4lte@5",
       "{\\tt \\tiny 01}\\hspace{0.5ex}K\xE4lte (M1)\\dotfill 5\\\\", 0},
  };
  for (const Case& c : cases) {
    const SectionOutput output =
        RunSection("M", definitions, testing::CrLf({c.line}), utf8);
    ASSERT_FALSE(output.lines.empty());
    EXPECT_EQ(output.lines.back(), c.entry) << c.line;
    EXPECT_EQ(output.faults, c.faults) << c.line;
  }
  // A flag string of three characters, one of them two bytes long, has not
  // two characters: reported with its line, the stray byte as its code.
  const SectionOutput wrong = RunSection(
      "M", definitions, testing::CrLf({" 1 M-\xC3\xA4- Drei\xFF@5"}), utf8);
  EXPECT_EQ(wrong.console,
            "     ?Flagfehler in B-29.zvk (Z.    1): Flagfeld hat nicht 2 "
            "Zeichen:  1 M-\xC3\xA4- Drei<FF>@5\n"
            " 1 Zauberschulen\n");
}

}  // namespace
}  // namespace folianto
