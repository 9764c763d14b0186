#include "driver/check_mode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/character_sets.h"
#include "check/check_and_split.h"
#include "check/source_order.h"
#include "html/class_index.h"
#include "io/console.h"
#include "io/data_fault.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "latex/school_index.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"
#include "text/numbers.h"
#include "text/replace.h"

namespace folianto {

namespace {

// The inputs in the order of the report: the order in which a run needs
// them, the case file first.
const std::vector<std::string>& CheckedInputs() {
  static const std::vector<std::string> kInputs = {
      std::string(FileSet::kCaseFile),        std::string(FileSet::kAuxFile),
      std::string(FileSet::kIndexSource),     std::string(FileSet::kClassNames),
      std::string(FileSet::kHeaderTemplate),  std::string(FileSet::kFooterTemplate),
      std::string(FileSet::kWizardClassDefs), std::string(FileSet::kPriestClassDefs),
      FileSet::IndexTemplate("M"),            FileSet::IndexTemplate("P"),
  };
  return kInputs;
}

// Within one line, the faults come in this order.
enum class Rank {
  kCharacterSet,
  kLine,
  kOrder,
  kPage,
  kFlag,
  kTable,
  kWarning,
};

Rank RankOf(FaultKind kind) {
  switch (kind) {
    case FaultKind::kCharacterSet:
      return Rank::kCharacterSet;
    case FaultKind::kLine:
      return Rank::kLine;
    case FaultKind::kPage:
      return Rank::kPage;
    case FaultKind::kFlag:
      return Rank::kFlag;
    case FaultKind::kTable:
      break;
  }
  return Rank::kTable;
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

// A piece of a report: program text (code page 437) or data bytes.
struct Piece {
  bool data;
  std::string bytes;
};

// One line of the report, gathered until every input is read.
struct Finding {
  size_t file;       // in the order of CheckedInputs
  int64_t line;      // 0 for a fault of the whole file
  Rank rank;
  size_t sequence;   // the order in which it was found
  std::vector<Piece> pieces;

  bool warning() const { return rank == Rank::kWarning; }
};

// The check mode's sink: every fault becomes a line of the report.
class Findings : public DataFaultSink {
 public:
  void Report(const DataFault& fault) override {
    std::string data = fault.data;
    // The page fault's line begins with the blank that ends the flag
    // string; the report shows it from the character behind.
    if (fault.kind == FaultKind::kPage && !data.empty()) data.erase(0, 1);
    Add(FileOf(fault.location), fault.line, RankOf(fault.kind),
        {Piece{false, std::string(HeadOf(fault.kind)) + fault.text},
         Piece{true, std::move(data)}});
  }

  void Add(size_t file, int64_t line, Rank rank, std::vector<Piece> pieces) {
    findings_.push_back(
        Finding{file, line, rank, findings_.size(), std::move(pieces)});
  }

  static size_t FileOf(std::string_view location) {
    const std::vector<std::string>& inputs = CheckedInputs();
    return static_cast<size_t>(
        std::find(inputs.begin(), inputs.end(), location) - inputs.begin());
  }

  // Prints every finding, by file, line (a fault of the whole file after
  // those of its lines) and rank; returns whether one was a "Fehler".
  bool Print(const std::vector<LineReader>& readers, Console& out) {
    const auto line_order = [](const Finding& f) {
      return f.line == 0 ? std::numeric_limits<int64_t>::max() : f.line;
    };
    std::sort(findings_.begin(), findings_.end(),
              [&](const Finding& a, const Finding& b) {
                if (a.file != b.file) return a.file < b.file;
                if (line_order(a) != line_order(b)) {
                  return line_order(a) < line_order(b);
                }
                if (a.rank != b.rank) return a.rank < b.rank;
                return a.sequence < b.sequence;
              });
    bool any_fault = false;
    for (const Finding& finding : findings_) {
      out.PrintVerbatim(readers[finding.file].display_path());
      if (finding.line > 0) {
        out.Print(":");
        out.Print(std::to_string(finding.line));
      }
      out.Print(finding.warning() ? ": Warnung: " : ": Fehler: ");
      for (const Piece& piece : finding.pieces) {
        if (piece.data) {
          out.PrintData(piece.bytes);
        } else {
          out.Print(piece.bytes);
        }
      }
      out.EndLine();
      any_fault = any_fault || !finding.warning();
    }
    return any_fault;
  }

 private:
  std::vector<Finding> findings_;
};

// Every line of a data file that does not fit the character set.
void CheckLineCharacters(std::string_view location, int64_t line_number,
                         std::string_view line, bool utf8, Findings& findings) {
  if (std::optional<DataFault> fault =
          CharacterSetFault(location, line_number, line, utf8)) {
    findings.Report(*fault);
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

// The index source: every line fault, the order of both sequences, page
// and flag faults, the character set of every line, and the labels that
// a-00.aux does not define. Three reads through the one descriptor: the
// definitions, the lines, and the names that the order faults show.
void CheckIndexSource(LineReader& source, const CaseTable& cases,
                      const LabelPages& labels, Findings& findings) {
  const CharacterSet& charset = cases.charset;
  const std::string location(FileSet::kIndexSource);
  const size_t file = Findings::FileOf(location);
  const Definitions definitions = ReadDefinitions(source, charset);
  const FlagStringLengths flag_lengths = FlagStringLengthsOf(definitions);

  source.Rewind();
  SourceOrder order(cases);
  std::string_view line;
  std::string unescaped;
  int64_t line_number = 0;
  while (source.ReadLine(line)) {
    ++line_number;
    CheckLineCharacters(location, line_number, line, charset.utf8, findings);
    const SpellLineReading reading = order.Take(line, line_number);
    if (reading.role == LineRole::kNoSpellLine) continue;
    if (reading.role != LineRole::kTaken) {
      findings.Report(LineFault(line, reading, line_number, charset));
    } else if (reading.pass_kind == 'P') {
      unescaped.assign(line);
      UnLatex(unescaped);
      if (std::optional<DataFault> fault =
              PageFault(unescaped, line_number, charset)) {
        findings.Report(*fault);
      }
    }
    // The per-school index reads the flag string of every spell line of a
    // kind it lists, whether the checker took the line or not.
    const size_t kind_at = charset.ColumnOffset(line, 4);
    const char kind_letter = kind_at < line.size() ? line[kind_at] : '\0';
    const size_t names = flag_lengths.Of(kind_letter);
    if (names > 0 && !FlagStringFits(line, names, charset)) {
      findings.Report(FlagFault(line_number, names, line));
    }
    if (reading.role == LineRole::kTaken) {
      const std::string_view reference = line.substr(reading.cut.at + 1);
      if (!reference.empty() && reference[0] == 't' &&
          !labels.Defines(ReadIntegerDigits(reference.substr(1)))) {
        findings.Add(file, line_number, Rank::kWarning,
                     {Piece{false, "Marke "},
                      Piece{true, std::string(MarkedLabel(reference))},
                      Piece{false,
                            " fehlt in a-00.aux (die HTML-Seiten zeigen "
                            "Seite 0)"}});
      }
    }
  }

  const std::vector<LineMove> moves = order.FindMoves();
  if (moves.empty()) return;
  MoveNames names(moves);
  source.Rewind();
  line_number = 0;
  while (source.ReadLine(line)) names.Offer(++line_number, line, charset);
  for (const LineMove& move : moves) {
    findings.Add(
        file, move.line, Rank::kOrder,
        {Piece{false, "Sortierung: \xAF"}, Piece{true, names.NameOf(move.line)},
         Piece{false, std::string(move.placement == Placement::kBehind
                                      ? "\xAE geh\x94rt hinter Zeile "
                                      : "\xAE geh\x94rt vor Zeile ") +
                          std::to_string(move.target_line) + " (\xAF"},
         Piece{true, names.NameOf(move.target_line)}, Piece{false, "\xAE)"}});
  }
}

// A file whose only check is the character set of its lines.
void CheckCharactersOnly(LineReader& reader, std::string_view location,
                         bool utf8, Findings& findings) {
  std::string_view line;
  int64_t line_number = 0;
  while (reader.ReadLine(line)) {
    CheckLineCharacters(location, ++line_number, line, utf8, findings);
  }
}

void CheckClassDefinitions(LineReader& reader, std::string_view location,
                           char delimiter, const CharacterSet& charset,
                           Findings& findings) {
  ClassDefFaults class_faults(location, delimiter, charset);
  std::string_view line;
  int64_t line_number = 0;
  while (reader.ReadLine(line)) {
    ++line_number;
    CheckLineCharacters(location, line_number, line, charset.utf8, findings);
    class_faults.Take(line_number, line, findings);
  }
}

void CheckIndexTemplate(LineReader& reader, std::string_view location,
                        bool utf8, Findings& findings) {
  std::string_view line;
  int64_t line_number = 0;
  bool placeholder = false;
  while (reader.ReadLine(line)) {
    CheckLineCharacters(location, ++line_number, line, utf8, findings);
    placeholder = placeholder || IsPlaceholderLine(line);
  }
  if (!placeholder) findings.Report(MissingPlaceholderFault(location));
}

}  // namespace

bool RunCheck(const FileSet& files, std::ostream& out) {
  // The check before writing: the folders, then every input opened once,
  // in the order of the list, so that of several missing inputs the first
  // is named. Each is read through this descriptor alone.
  files.CheckCompendiumFolders();
  const std::vector<std::string>& inputs = CheckedInputs();
  std::vector<LineReader> readers;
  readers.reserve(inputs.size());
  for (const std::string& location : inputs) {
    readers.push_back(files.OpenForReading(location));
  }
  const auto reader_of = [&](std::string_view location) -> LineReader& {
    return readers[Findings::FileOf(location)];
  };

  Findings findings;
  const CaseTable cases = ReadCaseTable(reader_of(FileSet::kCaseFile), findings);
  const bool utf8 = cases.charset.utf8;
  const LabelPages labels = ReadLabelPages(reader_of(FileSet::kAuxFile));
  CheckIndexSource(reader_of(FileSet::kIndexSource), cases, labels, findings);
  for (std::string_view location :
       {FileSet::kClassNames, FileSet::kHeaderTemplate,
        FileSet::kFooterTemplate}) {
    CheckCharactersOnly(reader_of(location), location, utf8, findings);
  }
  CheckClassDefinitions(reader_of(FileSet::kWizardClassDefs),
                        FileSet::kWizardClassDefs, '(', cases.charset,
                        findings);
  CheckClassDefinitions(reader_of(FileSet::kPriestClassDefs),
                        FileSet::kPriestClassDefs, '[', cases.charset,
                        findings);
  for (const std::string& location :
       {FileSet::IndexTemplate("M"), FileSet::IndexTemplate("P")}) {
    CheckIndexTemplate(reader_of(location), location, utf8, findings);
  }

  // Plain: a report for files and logs, never an escape sequence.
  Console console(out, ConsoleMode::kPlain);
  console.SetDataCharacters(ConsoleCharacters(cases));
  const bool any_fault = findings.Print(readers, console);
  console.Finish();
  return any_fault;
}

}  // namespace folianto
