/*
 * Runs one pass over the index source for one spell kind, checking the sort order and, for
 * priests, the page numbers while dealing the lines out to work files by level. ReadSpellLine
 * decides which pass a line belongs to and whether it is taken; FormKeys builds the work-file line
 * and the comparison key from the same cut. Malformed lines and page faults are reported and
 * reading goes on, but an order fault ends the pass. The caller's plain copy and error log are
 * written here, not committed.
 */
#include "check/check_and_split.h"

#include <vector>

#include "io/atomic_file.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "tables/case_table.h"
#include "text/characters.h"
#include "text/numbers.h"
#include "text/replace.h"
#include "text/source_marker.h"

namespace folianto {

namespace {

// clang-format off
constexpr std::string_view kWizardProgress =
    "Sortierung und Seitenzahlen der Magierzauber werden gepr\x81" "ft... ";
// The literal is split behind each escape because the f that follows is a hex digit and would be
// read as part of it.
constexpr std::string_view kPriestProgress =
    "Sortierung und Seitenzahlen der Priesterkr\x84" "fte werden gepr\x81" "ft... ";
// clang-format on
constexpr std::string_view kWizardSummary = " Magierzauber";
constexpr std::string_view kPriestSummary = " Priesterzauber";

// Priest references below this page are faults.
constexpr double kLowestPriestPage = 212;

constexpr int kWizardLevels = 9;  // levels 1 to 9 have a file each
constexpr int kPriestLevels = 8;  // level 9 goes to the unrouted file

std::string_view ShapeText(SpellLineShape shape) {
  switch (shape) {
    case SpellLineShape::kNoBlank:
      return "kein Leerzeichen ab Spalte 4: ";
    case SpellLineShape::kNoAt:
      return "kein @: ";
    case SpellLineShape::kAtBeforeBlank:
      return "das erste @ steht vor dem Leerzeichen: ";
    case SpellLineShape::kWellFormed:
      break;
  }
  return {};
}

// The state of one pass and its console reports.
class Pass {
 public:
  explicit Pass(Console& console) : console_(console) {}

  int fault_flag() const { return fault_flag_; }

  // A fault that is not an order fault; the first ends the progress line.
  void Report(const DataFault& fault) {
    if (fault_flag_ == 0) {
      console_.EndLine();
      fault_flag_ = 1;
    }
    console_.Report(fault);
  }

  // "Fehler!" ends the progress line, or stands on a line of its own when
  // another fault was reported before.
  void ReportOrderFault(std::string_view previous_key, std::string_view key) {
    console_.SetForeground(kLightRed);
    console_.PrintLine("Fehler!");
    console_.Print("--> ");
    console_.PrintData(previous_key);
    console_.EndLine();
    console_.Print("--> ");
    console_.PrintData(key);
    console_.EndLine();
    // No EndLine is needed here, as "Fehler!" has already ended the progress line. The flag also
    // suppresses the closing "OK.".
    fault_flag_ = 1;
    console_.SetForeground(kBlack);
    console_.CountFault();
  }

 private:
  Console& console_;
  int fault_flag_ = 0;
};

}  // namespace

// In 8-bit data " 3 M-.- Balbal@212" gives blank 7 and at 14; the blank at offset 2 lies before
// column 4 and is passed over. The @ is sought from the start of the line, so one among the flags
// gives kAtBeforeBlank. cut is written only for a well-formed line.
SpellLineShape CutSpellLine(std::string_view line, SpellLineCut& cut,
                            const CharacterSet& charset) {
  // Fewer than four characters give the end of the line, and no blank.
  const size_t blank = line.find(' ', charset.ColumnOffset(line, 4));
  if (blank == std::string_view::npos) return SpellLineShape::kNoBlank;
  const size_t at = line.find('@');
  if (at == std::string_view::npos) return SpellLineShape::kNoAt;
  if (at < blank) return SpellLineShape::kAtBeforeBlank;
  cut.blank = blank;
  cut.at = at;
  return SpellLineShape::kWellFormed;
}

namespace {

// In the wizard pass " 3 M-.- Balbal@212" becomes the sort key of "Balbal" followed by "@(M3)
// Balbal@212": the flags are dropped and the name keeps its source spelling behind the tag.
void FormKeyedLine(std::string_view line, const SpellLineCut& cut,
                   char pass_kind, char level, const SortKeyMap& keys,
                   std::string& keyed) {
  keyed.clear();
  keys.Append(line.substr(cut.blank + 1, cut.at - cut.blank - 1), keyed);
  keyed += "@(";
  keyed += pass_kind;
  keyed += level;
  keyed += ')';
  keyed += line.substr(cut.blank);
}

}  // namespace

// The level stands first in key, so a single string comparison orders by level and then by the
// name's sort key.
void FormKeys(std::string_view line, const SpellLineCut& cut, char pass_kind,
              char level, const SortKeyMap& keys, std::string& keyed,
              std::string& key) {
  FormKeyedLine(line, cut, pass_kind, level, keys, keyed);
  key.assign(1, level);
  key.append(keyed, 0, keyed.find('@'));
}

SpellLineReading ReadSpellLine(std::string_view line,
                               const CharacterSet& charset) {
  SpellLineReading reading;
  // Columns 2 and 4 (a line's end when it is shorter).
  const size_t level_at = charset.ColumnOffset(line, 2);
  const size_t kind_at = charset.ColumnOffset(line, 4);
  if (level_at >= line.size() || !IsLevelDigit(line[level_at])) {
    return reading;
  }
  reading.level = line[level_at];
  // A kind of more than one byte is no known kind either.
  const char line_kind = kind_at < line.size() ? line[kind_at] : '\0';
  // Every kind but P falls to the wizard pass, so a line of unknown kind is reported by one pass
  // and not by both.
  reading.pass_kind = line_kind == 'P' ? 'P' : 'M';
  reading.shape = CutSpellLine(line, reading.cut, charset);
  if (reading.shape != SpellLineShape::kWellFormed) {
    reading.role = LineRole::kMalformed;
  } else if (line_kind != 'M' && line_kind != 'N' && line_kind != 'P') {
    reading.role = LineRole::kUnknownKind;
  } else {
    reading.role = LineRole::kTaken;
  }
  return reading;
}

DataFault LineFault(std::string_view line, const SpellLineReading& reading,
                    int64_t line_number, const CharacterSet& charset) {
  DataFault fault{FaultKind::kLine, std::string(FileSet::kIndexSource),
                  line_number, "", ""};
  if (reading.role == LineRole::kUnknownKind) {
    fault.text = "unbekannte Art ";
    // The unknown character comes from the source, so it goes into data with the line; text holds
    // only the program's own words.
    fault.data.append(charset.CharacterAt(line, 4)).append(": ").append(line);
  } else {
    fault.text = ShapeText(reading.shape);
    fault.data = line;
  }
  return fault;
}

std::optional<DataFault> PageFault(std::string_view unescaped_line,
                                   int64_t line_number,
                                   const CharacterSet& charset) {
  SpellLineCut cut;
  // The cut is made anew because offsets taken before UnLatex no longer fit a line it has
  // shortened.
  CutSpellLine(unescaped_line, cut, charset);
  if (!IsPageFault(unescaped_line.substr(cut.at + 1))) return std::nullopt;
  return DataFault{FaultKind::kPage, std::string(FileSet::kIndexSource),
                   line_number, "",
                   std::string(unescaped_line.substr(cut.blank))};
}

// Page 212 passes and 211 is a fault; a reference with a source marker is exempt whatever its
// number.
bool IsPageFault(std::string_view reference) {
  if (HasSourceMarker(reference)) return false;
  return ReadNumber(reference) < kLowestPriestPage;
}

int CheckAndSplit(std::string_view kind, const FileSet& files,
                  const CaseTable& cases, AtomicFile& plain_copy,
                  AtomicFile& error_log, Console& console) {
  const bool priest = kind == "P";
  const char pass_kind = priest ? 'P' : 'M';
  const CharacterSet& charset = cases.charset;

  LineReader source = files.OpenForReading(FileSet::kIndexSource);
  const int levels = priest ? kPriestLevels : kWizardLevels;
  std::vector<AtomicFile> level_files;
  level_files.reserve(levels);
  for (int level = 1; level <= levels; ++level) {
    level_files.push_back(files.Create(priest
                                           ? FileSet::PriestLevelFile(level)
                                           : FileSet::WizardLevelFile(level)));
  }
  console.Print(priest ? kPriestProgress : kWizardProgress);
  AtomicFile unrouted = files.Create(priest ? FileSet::kPriestUnrouted
                                            : FileSet::kWizardUnrouted);

  Pass pass(console);
  const SortKeyMap sort_keys(cases);
  std::string keyed;
  std::string key;
  std::string previous_key;
  int64_t line_number = 0;
  int64_t marker_t_count = 0;
  std::string_view source_line;
  std::string line;  // a line the pass takes, unescaped in place later
  while (source.ReadLine(source_line)) {
    ++line_number;
    const SpellLineReading reading = ReadSpellLine(source_line, charset);
    if (reading.role == LineRole::kNoSpellLine ||
        reading.pass_kind != pass_kind) {
      continue;
    }
    // A line refused here reaches no work file and leaves previous_key alone, so order is checked
    // between taken lines only.
    if (reading.role != LineRole::kTaken) {
      pass.Report(LineFault(source_line, reading, line_number, charset));
      continue;
    }
    line.assign(source_line);
    const SpellLineCut& cut = reading.cut;

    // Counted before the order check, so a line out of order is included. The size test covers an
    // @ that ends the line.
    if (line.size() > cut.at + 1 && line[cut.at + 1] == 't') ++marker_t_count;

    FormKeys(line, cut, pass_kind, reading.level, sort_keys, keyed, key);
    // Equal keys pass, so a name may repeat within a level. previous_key starts empty and no key
    // sorts before it, so the first line passes.
    if (key < previous_key) {
      pass.ReportOrderFault(previous_key, key);
      break;
    }
    previous_key.swap(key);

    const int level_number = reading.level - '0';
    // Level 3 uses entry 2. Level 9 has a wizard file but exceeds the priests' 8 and goes to
    // unrouted.
    AtomicFile& work_file =
        level_number <= levels ? level_files[level_number - 1] : unrouted;
    work_file.WriteLine(keyed);

    // Unescaping waits until here because the keys and the offsets in cut belong to the source
    // form of the line.
    UnLatex(line);
    plain_copy.WriteLine(line);

    if (priest) {
      if (std::optional<DataFault> fault =
              PageFault(line, line_number, charset)) {
        pass.Report(*fault);
        // A page fault does not withhold the line: the work file and the plain copy already have
        // it.
        error_log.WriteLine(line);
      }
    }
  }

  if (pass.fault_flag() == 0) console.PrintLine("OK.");
  // Reached after an order fault too; the work files then hold the lines taken before it.
  unrouted.Commit();
  for (int level = levels; level >= 1; --level) level_files[level - 1].Commit();

  console.Print(" ->" + NumberItem(marker_t_count) +
                std::string(priest ? kPriestSummary : kWizardSummary));
  console.EndLine();
  return pass.fault_flag();
}

}  // namespace folianto
