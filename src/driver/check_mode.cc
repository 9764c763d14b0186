#include "driver/check_mode.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/character_sets.h"
#include "check/check_and_split.h"
#include "check/source_order.h"
#include "html/class_index.h"
#include "html/html_pages.h"
#include "io/console.h"
#include "io/data_fault.h"
#include "io/file_fault.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "latex/school_index.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"
#include "text/numbers.h"
#include "text/replace.h"

namespace folianto {

namespace {

// Whether an input is an index template, with its placeholder line: those
// of the class index pages and of the alphabetical index page.
bool IsIndexTemplate(std::string_view location) {
  return location == FileSet::IndexTemplate("M") ||
         location == FileSet::IndexTemplate("P") ||
         location == FileSet::kAlphaIndexTemplate;
}

// The head of a report behind "Fehler: ", by kind of fault.
std::string_view HeadOf(FaultKind kind) {
  switch (kind) {
    case FaultKind::kCharacterSet:
      return "Zeichensatzfehler: ";
    case FaultKind::kLine:
      return "Zeilenfehler: ";
    case FaultKind::kPage:
      return "Seitenzahlfehler: ";
    case FaultKind::kFlag:
      return "Flagfehler: ";
    case FaultKind::kTable:
      break;
  }
  return "";
}

// A piece of a report line: program text (code page 437) or data bytes.
struct Piece {
  bool data;
  std::string_view bytes;
};

// The check mode's sink: every fault is a line of the report, printed as
// it is found. The inputs are read in the order of the list and each line
// by line, and the faults of one line are found in the order of the
// report, so the report needs no sorting and holds nothing.
class CheckReport : public DataFaultSink {
 public:
  // `readers` are those of `inputs`, the run's list of inputs.
  CheckReport(const std::vector<std::string>& inputs,
              const std::vector<LineReader>& readers, Console& out)
      : inputs_(inputs), readers_(readers), out_(out) {}

  void Report(const DataFault& fault) override {
    std::string_view data = fault.data;
    // The page fault's line begins with the blank that ends the flag
    // string; the report shows it from the character behind.
    if (fault.kind == FaultKind::kPage && !data.empty()) data.remove_prefix(1);
    const std::string head = std::string(HeadOf(fault.kind)) + fault.text;
    Print(FileOf(fault.location), fault.line, false,
          {Piece{false, head}, Piece{true, data}});
  }

  // PATH:LINE: Fehler: (or Warnung:) and the pieces; PATH: Fehler: for a
  // fault of the whole file (line 0).
  void Print(size_t file, int64_t line, bool warning,
             std::initializer_list<Piece> pieces) {
    out_.PrintPath(readers_[file].display_path());
    if (line > 0) {
      out_.Print(":");
      out_.Print(std::to_string(line));
    }
    out_.Print(warning ? ": Warnung: " : ": Fehler: ");
    for (const Piece& piece : pieces) {
      if (piece.data) {
        out_.PrintData(piece.bytes);
      } else {
        out_.Print(piece.bytes);
      }
    }
    out_.EndLine();
    found_fault_ = found_fault_ || !warning;
  }

  bool found_fault() const { return found_fault_; }

  // The position of an input in the list.
  size_t FileOf(std::string_view location) const {
    return static_cast<size_t>(
        std::find(inputs_.begin(), inputs_.end(), location) - inputs_.begin());
  }

 private:
  const std::vector<std::string>& inputs_;
  const std::vector<LineReader>& readers_;
  Console& out_;
  bool found_fault_ = false;
};

// Every line of a data file that does not fit the character set.
void CheckLineCharacters(std::string_view location, int64_t line_number,
                         std::string_view line, bool utf8, CheckReport& report) {
  if (std::optional<DataFault> fault =
          CharacterSetFault(location, line_number, line, utf8)) {
    report.Report(*fault);
  }
}

// The label reference of a "t" marker as written: the "t" and the number
// behind it.
std::string_view MarkedLabel(std::string_view reference) {
  size_t end = 1;
  while (end < reference.size() &&
         std::string_view(" \t+-.0123456789").find(reference[end]) !=
             std::string_view::npos) {
    ++end;
  }
  while (end > 1 && (reference[end - 1] == ' ' || reference[end - 1] == '\t')) {
    --end;
  }
  return reference.substr(0, end);
}

// The index source: the character set of every line, every line fault,
// the order of both sequences, page and flag faults, and the labels that
// a-00.aux does not define. Four reads through the one descriptor: the
// definitions, the keys, where the lines out of place and their places
// lie, and the report line by line.
void CheckIndexSource(LineReader& source, const CaseTable& cases,
                      const LabelPages& labels, CheckReport& report) {
  const CharacterSet& charset = cases.charset;
  const std::string location(FileSet::kIndexSource);
  const size_t file = report.FileOf(location);
  const Definitions definitions = ReadDefinitions(source, charset);
  const FlagStringLengths flag_lengths = FlagStringLengthsOf(definitions);

  source.Rewind();
  std::vector<LineMove> moves;
  {
    SourceOrder order(cases);
    std::string_view line;
    int64_t line_number = 0;
    while (source.ReadLine(line)) order.Take(line, ++line_number);
    moves = order.FindMoves();
  }
  MoveLines move_lines(moves);
  if (!moves.empty()) {
    source.Rewind();
    std::string_view line;
    int64_t line_number = 0;
    while (source.ReadLine(line)) move_lines.Offer(++line_number, source);
  }

  source.Rewind();
  std::string_view line;
  std::string unescaped;
  std::string target_bytes;
  int64_t line_number = 0;
  size_t next_move = 0;
  while (source.ReadLine(line)) {
    ++line_number;
    CheckLineCharacters(location, line_number, line, charset.utf8, report);
    const SpellLineReading reading = ReadSpellLine(line, charset);
    if (reading.role == LineRole::kNoSpellLine) continue;
    if (reading.role == LineRole::kMalformed ||
        reading.role == LineRole::kUnknownKind) {
      report.Report(LineFault(line, reading, line_number, charset));
    }
    if (next_move < moves.size() && moves[next_move].line == line_number) {
      const LineMove& move = moves[next_move++];
      const std::string place =
          std::string(move.placement == Placement::kBehind
                          ? "\xAE geh\x94rt hinter Zeile "
                          : "\xAE geh\x94rt vor Zeile ") +
          std::to_string(move.target_line) + " (\xAF";
      report.Print(
          file, line_number, false,
          {Piece{false, "Sortierung: \xAF"},
           Piece{true, SpellName(line, charset)}, Piece{false, place},
           Piece{true, move_lines.NameOf(move.target_line, source, charset,
                                         target_bytes)},
           Piece{false, "\xAE)"}});
    }
    if (reading.role == LineRole::kTaken && reading.pass_kind == 'P') {
      unescaped.assign(line);
      UnLatex(unescaped);
      if (std::optional<DataFault> fault =
              PageFault(unescaped, line_number, charset)) {
        report.Report(*fault);
      }
    }
    // The per-school index reads the flag string of every spell line of a
    // kind it lists, whether the checker took the line or not.
    const size_t kind_at = charset.ColumnOffset(line, 4);
    const char kind_letter = kind_at < line.size() ? line[kind_at] : '\0';
    const size_t names = flag_lengths.Of(kind_letter);
    if (names > 0 && !FlagStringFits(line, names, charset)) {
      report.Report(FlagFault(line_number, names, line));
    }
    if (reading.role == LineRole::kTaken) {
      const std::string_view reference = line.substr(reading.cut.at + 1);
      if (!reference.empty() && reference[0] == 't' &&
          !labels.Defines(ReadIntegerDigits(reference.substr(1)))) {
        report.Print(file, line_number, true,
                     {Piece{false, "Marke "},
                      Piece{true, MarkedLabel(reference)},
                      Piece{false,
                            " fehlt in a-00.aux (die HTML-Seiten zeigen "
                            "Seite 0)"}});
      }
    }
  }
}

// A file whose only check is the character set of its lines.
void CheckCharactersOnly(LineReader& reader, std::string_view location,
                         bool utf8, CheckReport& report) {
  std::string_view line;
  int64_t line_number = 0;
  while (reader.ReadLine(line)) {
    CheckLineCharacters(location, ++line_number, line, utf8, report);
  }
}

void CheckClassDefinitions(LineReader& reader, std::string_view location,
                           char delimiter, const CharacterSet& charset,
                           CheckReport& report) {
  ClassDefFaults class_faults(location, delimiter, charset);
  std::string_view line;
  int64_t line_number = 0;
  while (reader.ReadLine(line)) {
    ++line_number;
    CheckLineCharacters(location, line_number, line, charset.utf8, report);
    class_faults.Take(line_number, line, report);
  }
}

void CheckIndexTemplate(LineReader& reader, std::string_view location,
                        bool utf8, CheckReport& report) {
  std::string_view line;
  int64_t line_number = 0;
  bool placeholder = false;
  while (reader.ReadLine(line)) {
    CheckLineCharacters(location, ++line_number, line, utf8, report);
    placeholder = placeholder || IsPlaceholderLine(line);
  }
  if (!placeholder) report.Report(MissingPlaceholderFault(location));
}

// Takes no report: the faults of a read that only looks ahead.
class DiscardedFaults : public DataFaultSink {
 public:
  void Report(const DataFault& /*fault*/) override {}
};

// The pages whose names the tables give are outputs as well, checked as
// the others before the report: the case table's character set cuts their
// class codes, the definition lines count the school and sphere pages.
// The faults of these files are reported later, in their place; every
// reader used is rewound.
void CheckTablePages(const FileSet& files,
                     const std::vector<std::string>& inputs,
                     std::vector<LineReader>& readers) {
  const auto reader_of = [&](std::string_view location) -> LineReader& {
    return readers[static_cast<size_t>(
        std::find(inputs.begin(), inputs.end(), location) - inputs.begin())];
  };
  DiscardedFaults discarded;
  LineReader& case_file = reader_of(FileSet::kCaseFile);
  const CaseTable cases = ReadCaseTable(case_file, discarded);
  case_file.Rewind();
  LineReader& source = reader_of(FileSet::kIndexSource);
  const Definitions definitions = ReadDefinitions(source, cases.charset);
  source.Rewind();
  LineReader& wizard_class_defs = reader_of(FileSet::kWizardClassDefs);
  LineReader& priest_class_defs = reader_of(FileSet::kPriestClassDefs);
  const std::vector<std::string> pages = TablePageLocations(
      wizard_class_defs, priest_class_defs, definitions, cases.charset);
  wizard_class_defs.Rewind();
  priest_class_defs.Rewind();
  files.CheckOutputs(pages);
}

// Every check of every input, in the order of the list. Data is shown as
// the case table says once it is read; the case file's own fault shows
// none. The case file and the auxiliary file come first in the list: the
// tables of the other checks.
void CheckInputs(const std::vector<std::string>& inputs,
                 std::vector<LineReader>& readers, CheckReport& report,
                 Console& console) {
  const CaseTable cases =
      ReadCaseTable(readers[report.FileOf(FileSet::kCaseFile)], report);
  console.SetDataCharacters(ConsoleCharacters(cases));
  const bool utf8 = cases.charset.utf8;
  const LabelPages labels =
      ReadLabelPages(readers[report.FileOf(FileSet::kAuxFile)], cases.charset);
  for (size_t file = 0; file < inputs.size(); ++file) {
    const std::string& location = inputs[file];
    LineReader& reader = readers[file];
    if (location == FileSet::kCaseFile || location == FileSet::kAuxFile) {
      continue;
    } else if (location == FileSet::kIndexSource) {
      CheckIndexSource(reader, cases, labels, report);
    } else if (location == FileSet::kWizardClassDefs) {
      CheckClassDefinitions(reader, location, '(', cases.charset, report);
    } else if (location == FileSet::kPriestClassDefs) {
      CheckClassDefinitions(reader, location, '[', cases.charset, report);
    } else if (IsIndexTemplate(location)) {
      CheckIndexTemplate(reader, location, utf8, report);
    } else {
      CheckCharactersOnly(reader, location, utf8, report);
    }
  }
}

}  // namespace

CheckOutcome RunCheck(const FileSet& files, Console& console) {
  // The check before writing: the folders, then every input opened once,
  // in the order of the list, so that of several missing inputs the first
  // is named, then the outputs, those known before a run and the pages
  // that the tables name, none of which may be present twice, a link or no
  // regular file. Each input is read through that descriptor alone.
  files.CheckCompendiumFolders();
  const std::vector<std::string> inputs = files.Inputs();
  for (const std::string& location : inputs) files.OpenInput(location);
  std::vector<LineReader> readers;
  readers.reserve(inputs.size());
  for (const std::string& location : inputs) {
    readers.push_back(files.OpenForReading(location));
  }
  files.CheckOutputs(files.KnownOutputs());
  CheckTablePages(files, inputs, readers);

  CheckReport report(inputs, readers, console);
  try {
    CheckInputs(inputs, readers, report, console);
  } catch (const FileFault&) {
    // A read that failed because an input was cut short in place is named
    // for its cause.
    if (!files.ChangedInput().has_value()) throw;
  }

  // A report of two versions of an input is no report of either.
  if (const std::optional<std::string> changed = files.ChangedInput()) {
    report.Print(report.FileOf(*changed), 1, false,
                 {Piece{false, kChangedDuringRun}});
    return CheckOutcome::kInputChanged;
  }
  return report.found_fault() ? CheckOutcome::kFaults : CheckOutcome::kClean;
}

}  // namespace folianto
