#include "latex/school_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "io/console.h"
#include "io/file_fault.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "io/spill_file.h"
#include "latex/source_markers.h"
#include "tables/case_table.h"
#include "tables/sorted_entry.h"
#include "text/characters.h"
#include "text/exchange_sort.h"
#include "text/numbers.h"

namespace folianto {

namespace {

constexpr std::string_view kBardSchoolName = "Bannballaden";

// How a section finds the schools or spheres it lists.
enum class Listing {
  kWizardSchools,  // SchoolList by name, without "Bannballaden"
  kBardSchool,     // the one school "Bannballaden" of SchoolList
  kSpheres,        // SphereList by name
};

// What distinguishes the three sections.
struct Section {
  std::string_view title;      // program text (code page 437)
  std::string_view head_word;  // the index entry above the school names
  std::string_view report;     // the console label of the report line
  char tag;                    // the letter of the level suffix
  std::string_view letters;    // the kind letters of column 4 it selects
  Listing listing;
};

constexpr Section kWizardSection = {.title = "Magierzauber",
                                    .head_word = "Magierschulen",
                                    .report = "Zauberschulen",
                                    .tag = 'M',
                                    .letters = "M",
                                    .listing = Listing::kWizardSchools};
constexpr Section kBardSection = {.title = "Banns\x84ngerzauber",
                                  .head_word = "Bannballaden",
                                  .report = "Bannballadensammlung",
                                  .tag = 'M',
                                  .letters = "NM",
                                  .listing = Listing::kBardSchool};
constexpr Section kPriestSection = {.title = "Priesterzyklen",
                                    .head_word = "Priesterzyklus",
                                    .report = "Priesterzyklen",
                                    .tag = 'P',
                                    .letters = "P",
                                    .listing = Listing::kSpheres};

// The name list whose positions the flag strings of the section's spell
// lines follow.
const std::vector<std::string>& NameList(const Section& section,
                                         const Definitions& definitions) {
  return section.listing == Listing::kSpheres ? definitions.spheres
                                              : definitions.schools;
}

// A school or sphere that a section lists: its flag position in the name
// list (from 0) and its name.
struct ListedSchool {
  size_t position;
  std::string_view name;
};

// The schools or spheres of `names` that `section` lists, in the order of
// their subsections. The sorted lists follow the exchange sort of the
// names; it is not stable, and the order it gives equal names is part of
// the index, so the wizard section sorts every school and then leaves out
// each one named "Bannballaden". The bard section lists the last school of
// that name, or none.
std::vector<ListedSchool> ListedSchools(const Section& section,
                                        const std::vector<std::string>& names) {
  std::vector<ListedSchool> listed;
  if (section.listing == Listing::kBardSchool) {
    for (size_t position = names.size(); position-- > 0;) {
      if (names[position] == kBardSchoolName) {
        listed.push_back({position, names[position]});
        break;
      }
    }
    return listed;
  }
  for (size_t position : ExchangeSortOrder(names)) {
    if (section.listing == Listing::kWizardSchools &&
        names[position] == kBardSchoolName) {
      continue;
    }
    listed.push_back({position, names[position]});
  }
  return listed;
}

// `name` as an argument of "\index". The book's index processor reads "!",
// "@", "|" and '"' as commands; each of them that does not stand directly
// behind a "\" gets a '"' in front, which makes it stand for itself.
std::string IndexQuoted(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if ((c == '!' || c == '@' || c == '|' || c == '"') &&
        (i == 0 || name[i - 1] != '\\')) {
      quoted += '"';
    }
    quoted += c;
  }
  return quoted;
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

SpellParts SplitSpellLine(std::string_view line, const CharacterSet& charset) {
  const size_t flag_start = charset.ColumnOffset(line, 5);
  SpellParts parts;
  if (line.size() <= flag_start) return parts;
  const size_t blank = line.find(' ', flag_start);
  if (blank == std::string_view::npos) {
    parts.flags = line.substr(flag_start);
  } else {
    parts.flags = line.substr(flag_start, blank - flag_start);
    parts.rest = line.substr(blank + 1);
    parts.blank = true;
  }
  return parts;
}

// SplitSpellLine with the flag string as one byte per character: in UTF-8
// a character of more bytes stands as "-" ("." and any other character is
// all that counts), formed in `flag_bytes`, which must outlive the parts.
SpellParts FlagParts(std::string_view line, const CharacterSet& charset,
                     std::string& flag_bytes) {
  SpellParts parts = SplitSpellLine(line, charset);
  if (charset.utf8 && HasHighByte(parts.flags)) {
    flag_bytes.clear();
    for (size_t pos = 0; pos < parts.flags.size();) {
      const size_t length = charset.LengthAt(parts.flags, pos);
      flag_bytes += parts.flags[pos] == '.' ? '.' : '-';
      pos += length;
    }
    parts.flags = flag_bytes;
  }
  return parts;
}

// A flag string fits a list of n names when it has n characters and a
// blank ends it.
bool Fits(const SpellParts& parts, size_t n) {
  return parts.flags.size() == n && parts.blank;
}

// The number piece in front of a wizard or bard entry opens with this;
// its two digits follow.
constexpr std::string_view kNumberOpen = "{\\tt \\tiny ";
constexpr size_t kRunningDigitsAt = kNumberOpen.size();

// An entry line with its CR LF as FormEntryText forms it, written with the
// running number `running` of its school's level group in place of its
// digits "00"; a priest entry has none.
void WriteEntryLine(const Section& section, const std::string& entry,
                    int64_t running, SpilledText& out) {
  if (section.tag == 'P') {
    out.Write(entry);
    return;
  }
  // The last two digits of (running number + 1000).
  const int64_t last_two = (running + 1000) % 100;
  out.WriteFilled(entry.size(), [&](char* bytes) {
    std::memcpy(bytes, entry.data(), entry.size());
    bytes[kRunningDigitsAt] = static_cast<char>('0' + last_two / 10);
    bytes[kRunningDigitsAt + 1] = static_cast<char>('0' + last_two % 10);
  });
}

// The entry line of a spell line, the same under every school but for the
// running number: "{\tt \tiny 00}" in front in sections "M" and "N", then
// from "\hspace{0.5ex}" to the closing "\\" and the line end.
void FormEntryText(const Section& section, char level_digit,
                   std::string_view source_line, std::string_view rest,
                   const CharacterSet& charset, std::string& line) {
  std::string_view text = rest;
  std::string without_mark;
  const bool priest_mark =
      source_line.find("<K>", charset.ColumnOffset(source_line, 5)) !=
      std::string_view::npos;
  if (priest_mark) {
    // The mark and the character in front of it (the blank behind the name)
    // go; the entry shows the priest tag instead.
    without_mark.assign(rest);
    const size_t mark = without_mark.find("<K>");
    if (mark != std::string::npos) {
      const size_t from =
          mark == 0 ? 0 : charset.PreviousStart(without_mark, mark);
      without_mark.erase(from, mark + 3 - from);
    }
    text = without_mark;
  }

  const SpellEntry entry = SplitEntryText(text);
  const std::string reference = MarkToLatex(entry.reference);

  line.clear();
  if (section.tag != 'P') {
    line += kNumberOpen;
    line += "00}";
  }
  line += "\\hspace{0.5ex}";
  // A label reference closes one brace more than it opens: the bold group
  // that begins here.
  if (reference.find("\\pageref") != std::string::npos) line += "{\\bf ";
  line += entry.name;
  if (priest_mark) {
    line += " (P";
    line += level_digit;
    line += ')';
  } else if (!(section.tag == 'P' && level_digit == '8')) {
    line += " (";
    line += section.tag;
    line += level_digit;
    line += ')';
  }
  line += "\\dotfill ";
  line += reference;
  line += "\\\\\r\n";
}

// One school of a section: its entries are set aside in file order while
// the section's one pass runs, and copied into B-29.tex in school order
// afterwards. Each school opens its own level groups, so nothing but the
// order of the blocks ties the schools together.
struct SchoolBlock {
  ListedSchool school;
  SpilledText entries;
  // The level of the school's open level group; 0 before its first entry,
  // since spell lines have the levels 1 to 9.
  int64_t level = 0;
  int64_t running = 0;

  bool HasEntries() const { return level != 0; }
};

bool IsEightDots(const char* bytes) {
  static constexpr char kDots[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
  return std::memcmp(bytes, kDots, 8) == 0;
}

bool Selects(const Section& section, char letter) {
  return section.letters.find(letter) != std::string_view::npos;
}

// The three lines that open a school's subsection, written with its first
// entry.
void WriteSchoolHead(const Section& section, std::string_view school,
                     SpilledText& out) {
  const std::string index_name = IndexQuoted(school);
  out.WriteLine("\\subsection{" + std::string(school) + "}");
  out.WriteLine("\\index{" + std::string(section.head_word) + "!" + index_name +
                "}");
  out.WriteLine("\\index{" + index_name + "}");
}

// The entries a school keeps in memory before they go to the shared spill
// file: the usual amount, less when the section has so many schools that
// memory would grow with their number. The index is formed beside the
// merge chain and the page passes, so a section holds half of what it
// could alone.
size_t SchoolMemory(size_t schools) {
  constexpr size_t kSectionMemory = size_t{2} << 20;
  constexpr size_t kLeast = 256;
  const size_t share = kSectionMemory / std::max<size_t>(schools, 1);
  return std::clamp(share, kLeast, SpilledText::kDefaultMemoryLimit);
}

// The one pass over the index source for the schools of `blocks`: every
// selected spell line goes into the block of each of those schools whose
// flag position it carries. A line whose flag string does not fit the name
// list of `n` names is reported as it is met.
void FillSchoolBlocks(const Section& section, size_t n,
                      std::vector<SchoolBlock>& blocks, const FileSet& files,
                      const CharacterSet& charset, Console& console) {
  // The block of each position, or none (a position the section skips).
  std::vector<SchoolBlock*> block_at(n, nullptr);
  for (SchoolBlock& block : blocks) block_at[block.school.position] = &block;

  LineReader reader = files.OpenForReading(FileSet::kIndexSource);
  std::string_view line;
  std::string entry_text;
  std::string flag_bytes;
  int64_t line_number = 0;
  while (reader.ReadLine(line)) {
    ++line_number;
    // Only spell lines count: a definition line such as " : Nek ..." has a
    // kind letter in column 4 too. Columns 2 and 4 (a line's end when it is
    // shorter).
    const size_t level_at = charset.ColumnOffset(line, 2);
    const size_t kind_at = charset.ColumnOffset(line, 4);
    if (kind_at >= line.size() || !IsLevelDigit(line[level_at]) ||
        !Selects(section, line[kind_at])) {
      continue;
    }
    const SpellParts parts = FlagParts(line, charset, flag_bytes);
    if (!Fits(parts, n)) console.Report(FlagFault(line_number, n, line));
    const char level_digit = line[level_at];
    const int64_t level = level_digit - '0';
    bool have_text = false;
    // A flag position beyond the flag string counts as ".".
    const size_t flag_count = std::min(parts.flags.size(), n);
    for (size_t i = 0; i < flag_count; ++i) {
      // Most flags are ".": pass over eight of them at a time.
      while (i + 8 <= flag_count && IsEightDots(parts.flags.data() + i)) i += 8;
      if (i >= flag_count) break;
      if (parts.flags[i] == '.') continue;
      SchoolBlock* block = block_at[i];
      if (block == nullptr) continue;
      if (!have_text) {
        FormEntryText(section, level_digit, line, parts.rest, charset,
                      entry_text);
        have_text = true;
      }
      SpilledText& out = block->entries;
      if (!block->HasEntries())
        WriteSchoolHead(section, block->school.name, out);
      // A change of level, and a school's first entry, open a level group.
      if (level != block->level) {
        block->level = level;
        block->running = 0;
        out.WriteLine(" ");
        out.WriteLine("  \\noindent");
      }
      ++block->running;
      WriteEntryLine(section, entry_text, block->running, out);
    }
  }
}

// The six opening lines of B-29.tex: the shared LaTeX header, three columns,
// the file's own introduction B-29in.
void WriteSchoolIndexHead(AtomicFile& out) {
  out.WriteLine("\\input{ORB-Header}");
  out.WriteLine("\\turnoff");
  out.WriteLine("\\begin{multicols}{3}");
  out.WriteLine("\\input{B-29in}");
  out.WriteLine("\\footnotesize");
  out.WriteLine("%");
}

// The three closing lines of B-29.tex.
void WriteSchoolIndexTail(AtomicFile& out) {
  out.WriteLine("\\end{multicols}");
  out.WriteLine("\\turnon");
  out.WriteLine("\\input{ORB-Footer}");
}

}  // namespace

DataFault FlagFault(int64_t line_number, size_t n, std::string_view line) {
  return DataFault{FaultKind::kFlag, std::string(FileSet::kIndexSource),
                   line_number,
                   "Flagfeld hat nicht " + std::to_string(n) + " Zeichen: ",
                   std::string(line)};
}

bool FlagStringFits(std::string_view line, size_t n,
                    const CharacterSet& charset) {
  std::string flag_bytes;
  return Fits(FlagParts(line, charset, flag_bytes), n);
}

size_t FlagStringLengths::Of(char kind_letter) const {
  switch (kind_letter) {
    case 'M':
      return wizard;
    case 'N':
      return bard;
    case 'P':
      return priest;
    default:
      return 0;
  }
}

FlagStringLengths FlagStringLengthsOf(const Definitions& definitions) {
  FlagStringLengths lengths;
  for (const Section* section :
       {&kWizardSection, &kBardSection, &kPriestSection}) {
    // A section reads the index source only when it lists a school.
    const std::vector<std::string>& names = NameList(*section, definitions);
    if (ListedSchools(*section, names).empty()) continue;
    for (const char letter : section->letters) {
      size_t& length = letter == 'M'   ? lengths.wizard
                       : letter == 'N' ? lengths.bard
                                       : lengths.priest;
      length = names.size();
    }
  }
  return lengths;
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
  const std::vector<std::string>& names = NameList(*section, definitions);
  const std::vector<ListedSchool> listed = ListedSchools(*section, names);

  out.WriteLine("%");
  out.WriteLine("%");
  out.WriteLine("%");
  out.WriteLine("\\section{" + ToDataChars(section->title, cases) + "}");

  // One block per listed school, in their order. The entries beyond what
  // each keeps in memory share one spill file, so that the files open at
  // once do not grow with the number of schools.
  SpillFile spill = files.CreateSpill(FileSet::kSchoolIndex);
  std::vector<SchoolBlock> blocks;
  blocks.reserve(listed.size());
  const size_t memory = SchoolMemory(listed.size());
  for (const ListedSchool& school : listed) {
    blocks.push_back(SchoolBlock{school, SpilledText(spill, memory)});
  }

  int64_t schools_written = 0;
  if (!blocks.empty()) {
    FillSchoolBlocks(*section, names.size(), blocks, files, cases.charset,
                     console);
    for (SchoolBlock& block : blocks) {
      if (!block.HasEntries()) continue;
      ++schools_written;
      block.entries.CopyTo(out);
    }
  }

  console.PrintLine(NumberText(schools_written) + " " +
                    std::string(section->report));
}

void MakeSchoolIndexFile(const FileSet& files, const Definitions& definitions,
                         const CaseTable& cases, Console& console) {
  AtomicFile out = files.Create(FileSet::kSchoolIndex);
  WriteSchoolIndexHead(out);
  console.PrintLine("Bilde nach Schulen sortierten Index (Datei B-29.tex).");
  for (std::string_view kind : {"M", "N", "P"}) {
    WorkOnFile(kind, files, definitions, cases, out, console);
  }
  WriteSchoolIndexTail(out);
  out.Commit();
}

}  // namespace folianto
