#include "latex/school_index.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/console.h"
#include "driver/file_fault.h"
#include "driver/file_set.h"
#include "driver/text_file.h"
#include "latex/source_markers.h"
#include "tables/case_table.h"
#include "text/numbers.h"

namespace folianto {

namespace {

constexpr std::string_view kBardSchool = "Bannballaden";

// What distinguishes the three sections.
struct Section {
  std::string_view title;      // program text (code page 437)
  std::string_view head_word;  // the index entry above the school names
  std::string_view report;     // the console label of the report line
  char tag;                    // the letter of the level suffix
  char letters[2];             // the kind letters of column 4 it selects
  bool bard;                   // the one subsection "Bannballaden"
};

constexpr Section kWizardSection = {.title = "Magierzauber",
                                    .head_word = "Magierschulen",
                                    .report = "Zauberschulen",
                                    .tag = 'M',
                                    .letters = {'M', 'M'},
                                    .bard = false};
constexpr Section kBardSection = {.title = "Banns\x84ngerzauber",
                                  .head_word = "Bannballaden",
                                  .report = "Bannballadensammlung",
                                  .tag = 'M',
                                  .letters = {'N', 'M'},
                                  .bard = true};
constexpr Section kPriestSection = {.title = "Priesterzyklen",
                                    .head_word = "Priesterzyklus",
                                    .report = "Priesterzyklen",
                                    .tag = 'P',
                                    .letters = {'P', 'P'},
                                    .bard = false};

bool IsLevelDigit(char c) { return c >= '1' && c <= '9'; }

// The line number of a fault report: right-aligned in five characters, or
// as wide as it needs beyond that.
std::string LineNumberField(int64_t line_number) {
  std::string digits = std::to_string(line_number);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), ' ');
  return digits;
}

// The flag string and the entry text of a spell line. In a well-formed line
// the flag string has exactly one character per name and is followed by one
// blank, so the entry text begins at column n + 6; in any line the flag
// string ends at the first blank from column 5 on (or at the end of the
// line), which gives the same split for a well-formed line and a usable one
// for any other.
struct SpellParts {
  std::string_view flags;
  std::string_view rest;
  bool blank = false;  // a blank ends the flag string
};

SpellParts SplitSpellLine(std::string_view line) {
  constexpr size_t kFlagStart = 4;
  SpellParts parts;
  if (line.size() <= kFlagStart) return parts;
  const size_t blank = line.find(' ', kFlagStart);
  if (blank == std::string_view::npos) {
    parts.flags = line.substr(kFlagStart);
  } else {
    parts.flags = line.substr(kFlagStart, blank - kFlagStart);
    parts.rest = line.substr(blank + 1);
    parts.blank = true;
  }
  return parts;
}

// The entry line of one spell under one school. `running` is its number in
// the level group.
std::string EntryLine(const Section& section, char level_digit, int64_t running,
                      std::string_view source_line, std::string_view rest) {
  std::string text(rest);
  std::string suffix;
  if (source_line.find("<K>", 4) != std::string_view::npos) {
    // The mark and the character in front of it (the blank behind the name)
    // go; the entry shows the priest tag instead.
    const size_t mark = text.find("<K>");
    if (mark != std::string::npos) {
      const size_t from = mark == 0 ? 0 : mark - 1;
      text.erase(from, mark + 3 - from);
    }
    suffix = std::string(" (P") + level_digit + ")";
  } else if (!(section.tag == 'P' && level_digit == '8')) {
    suffix = std::string(" (") + section.tag + level_digit + ")";
  }

  std::string name;
  std::string reference;
  const size_t at = text.find('@');
  if (at == std::string::npos) {
    name = text;
  } else {
    name = text.substr(0, at);
    reference = MarkToLatex(std::string_view(text).substr(at + 1));
  }

  std::string line;
  if (section.tag != 'P') {
    const std::string number = std::to_string(running + 1000);
    line += "{\\tt \\tiny ";
    line += number.substr(number.size() - 2);
    line += '}';
  }
  line += "\\hspace{0.5ex}";
  // A label reference closes one brace more than it opens: the bold group
  // that begins here.
  if (reference.find("\\pageref") != std::string::npos) line += "{\\bf ";
  line += name;
  line += suffix;
  line += "\\dotfill ";
  line += reference;
  line += "\\\\";
  return line;
}

// The state of one section across its passes.
struct SectionState {
  const Section& section;
  const std::vector<std::string>& names;  // by position, from 0
  std::vector<bool> seen;
  int64_t schools_written = 0;
  int64_t current_level = 0;
  int64_t running = 0;
  bool flags_checked = false;  // the first pass reported the flag faults
};

bool Selects(const Section& section, char letter) {
  return letter == section.letters[0] || letter == section.letters[1];
}

// One pass over the index source for the school at `position` (from 1).
void WriteSchool(SectionState& state, size_t position, const FileSet& files,
                 AtomicFile& out, Console& console) {
  const size_t n = state.names.size();
  const std::string& school = state.names[position - 1];
  LineReader reader = files.OpenForReading(FileSet::kIndexSource);
  std::string line;
  int64_t line_number = 0;
  bool first_entry = true;
  while (reader.ReadLine(line)) {
    ++line_number;
    // Only spell lines count: a definition line such as " : Nek ..." has a
    // kind letter in column 4 too.
    if (line.size() < 4 || !IsLevelDigit(line[1]) ||
        !Selects(state.section, line[3])) {
      continue;
    }
    const SpellParts parts = SplitSpellLine(line);
    if (!state.flags_checked && (parts.flags.size() != n || !parts.blank)) {
      console.ReportFault(
          "     ?Flagfehler in B-29.zvk (Z." + LineNumberField(line_number) +
              "): Flagfeld hat nicht " + std::to_string(n) + " Zeichen: ",
          line);
    }
    const char flag =
        position <= parts.flags.size() ? parts.flags[position - 1] : '.';
    if (flag == '.') continue;

    if (!state.seen[position - 1]) {
      state.seen[position - 1] = true;
      ++state.schools_written;
      out.WriteLine("\\subsection{" + school + "}");
      out.WriteLine("\\index{" + std::string(state.section.head_word) + "!" +
                    school + "}");
      out.WriteLine("\\index{" + school + "}");
    }
    const char level_digit = line[1];
    const int64_t level = level_digit - '0';
    // Each school opens its own level group, so its numbers start at 01.
    if (first_entry || level != state.current_level) {
      state.current_level = level;
      state.running = 0;
      out.WriteLine(" ");
      out.WriteLine("  \\noindent");
    }
    first_entry = false;
    ++state.running;
    out.WriteLine(
        EntryLine(state.section, level_digit, state.running, line, parts.rest));
  }
  state.flags_checked = true;
}

}  // namespace

void WriteSchoolIndexHead(AtomicFile& out) {
  out.WriteLine("\\input{ORB-Header}");
  out.WriteLine("\\turnoff");
  out.WriteLine("\\begin{multicols}{3}");
  out.WriteLine("\\input{B-29in}");
  out.WriteLine("\\footnotesize");
  out.WriteLine("%");
}

void WriteSchoolIndexTail(AtomicFile& out) {
  out.WriteLine("\\end{multicols}");
  out.WriteLine("\\turnon");
  out.WriteLine("\\input{ORB-Footer}");
}

void WorkOnFile(std::string_view kind, const FileSet& files,
                const Definitions& definitions, const CaseTable& cases,
                AtomicFile& out, Console& console) {
  const Section* section = nullptr;
  if (kind == "M") {
    section = &kWizardSection;
  } else if (kind == "N") {
    section = &kBardSection;
  } else if (kind == "P") {
    section = &kPriestSection;
  } else {
    console.PrintLine(" ?FEHLER in dem Aufruf von WorkOnFile-Prozedur!");
    throw RunAbort("WorkOnFile: unknown kind");
  }
  const std::vector<std::string>& list =
      section->tag == 'P' ? definitions.spheres : definitions.schools;
  const size_t n = list.size();

  // The bard section has the one school "Bannballaden": the last position
  // of that name, or none.
  std::vector<std::string> names;
  size_t bard_position = 0;
  if (section->bard) {
    names.assign(n, std::string(kBardSchool));
    for (size_t i = 0; i < n; ++i) {
      if (list[i] == kBardSchool) bard_position = i + 1;
    }
  } else {
    names = list;
  }

  // The exchange sort of the school names. It is not stable, and the order
  // it gives equal names is part of the output, so no library sort.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i + 1;
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = n - 1; j > i; --j) {
      if (names[order[i] - 1] > names[order[j] - 1]) {
        std::swap(order[i], order[j]);
      }
    }
  }

  out.WriteLine("%");
  out.WriteLine("%");
  out.WriteLine("%");
  out.WriteLine("\\section{" + ToDataChars(std::string(section->title), cases) +
                "}");

  SectionState state{*section, names, std::vector<bool>(n, false)};
  // Without a school "Bannballaden" the bard section stays empty.
  if (!section->bard || bard_position != 0) {
    for (size_t s = 0; s < n; ++s) {
      const size_t position = bard_position != 0 ? bard_position : order[s];
      if (kind == "M" && names[position - 1] == kBardSchool) continue;
      WriteSchool(state, position, files, out, console);
      if (bard_position != 0) break;
    }
  }

  console.PrintLine(NumberText(state.schools_written) + " " +
                    std::string(section->report));
}

Definitions MakeSchoolIndexFile(const FileSet& files, const CaseTable& cases,
                                Console& console) {
  AtomicFile out = files.Create(FileSet::kSchoolIndex);
  WriteSchoolIndexHead(out);
  Definitions definitions = LoadDefinitions(files);
  console.PrintLine("Bilde nach Schulen sortierten Index (Datei B-29.tex).");
  for (std::string_view kind : {"M", "N", "P"}) {
    WorkOnFile(kind, files, definitions, cases, out, console);
  }
  WriteSchoolIndexTail(out);
  out.Commit();
  return definitions;
}

}  // namespace folianto
