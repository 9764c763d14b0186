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
#include "check/editor_checks.h"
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

  // PATH:LINE: Fehler: (or Warnung:) and the pieces; a fault of the whole
  // file (line 0) stands at line 1, so that every report line is an entry
  // of an editor's list of errors.
  void Print(size_t file, int64_t line, bool warning,
             std::initializer_list<Piece> pieces) {
    out_.PrintPath(readers_[file].display_path());
    out_.Print(":");
    out_.Print(std::to_string(line > 0 ? line : 1));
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

  // A warning of program text only.
  void Warn(size_t file, int64_t line, std::string_view text) {
    Print(file, line, true, {Piece{false, text}});
  }

  // A file fault of an input, in the same form: its path, its line (1 for
  // the whole file) and the message behind the path. Both are UTF-8 and
  // shown as paths are: that changes nothing of a shown path or of the
  // program's texts, and no control byte of a reason reaches the report.
  void PrintFileFault(const FileFault& fault) {
    out_.PrintPath(fault.file());
    out_.Print(":");
    out_.Print(std::to_string(fault.line()));
    out_.Print(": Fehler: ");
    out_.PrintPath(fault.detail());
    out_.EndLine();
    found_fault_ = true;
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
                         std::string_view line, bool utf8,
                         CheckReport& report) {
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

// A text of line `line_number` that pdflatex cannot set as the LaTeX
// indexes print it.
void CheckLatex(size_t file, int64_t line_number, std::string_view text,
                LatexText what, CheckReport& report) {
  if (std::optional<std::string_view> fault = LatexFault(text, what)) {
    report.Print(file, line_number, false,
                 {Piece{false, "LaTeX: \xAF"}, Piece{true, text},
                  Piece{false, "\xAE: "}, Piece{false, *fault}});
  }
}

// A name with blanks where the flag string or the "@" should touch it.
void CheckNameBlanks(size_t file, int64_t line_number, std::string_view name,
                     CheckReport& report) {
  if (name.empty()) {
    report.Warn(file, line_number, "kein Name vor dem @");
    return;
  }
  if (name.front() == ' ') {
    report.Warn(file, line_number, "Leerzeichen nach dem Flagfeld");
  }
  // A name of blanks alone has its one report.
  if (name.back() == ' ' &&
      name.find_first_not_of(' ') != std::string_view::npos) {
    report.Warn(file, line_number, "Leerzeichen vor dem @");
  }
}

// A line of the index source that is no spell line: a definition line
// (its name as B-29.tex prints it), or a line that looks like a spell line
// and is passed over.
void CheckOtherLine(size_t file, int64_t line_number, std::string_view line,
                    const CharacterSet& charset, bool warnings,
                    CheckReport& report) {
  const size_t second = charset.ColumnOffset(line, 2);
  const char column_2 = second < line.size() ? line[second] : '\0';
  if (column_2 == ':' || column_2 == '%') {
    const std::string name = DefinitionName(line, charset);
    if (!name.empty()) {
      CheckLatex(file, line_number, name, LatexText::kOther, report);
    } else if (warnings) {
      report.Warn(
          file, line_number,
          column_2 == ':' ? "Schule ohne Namen" : "Sph\x84re ohne Namen");
    }
    return;
  }
  if (warnings && LooksLikeSpellLine(line)) {
    report.Warn(file, line_number,
                "sieht aus wie eine Spruchzeile, wird aber \x81"
                "bergangen (Grad in Spalte 2, Art in Spalte 4)");
  }
}

// The index source: the character set of every line, every line fault,
// the order of both sequences, page and flag faults, the labels that
// a-00.aux does not define, and the slips of an editor (`warnings` false
// leaves out the warnings among those). Four reads through the one
// descriptor: the definitions, the keys, where the lines out of place and
// their places lie, and the report line by line.
void CheckIndexSource(LineReader& source, const CaseTable& cases,
                      const LabelPages& labels, const Definitions& definitions,
                      bool warnings, CheckReport& report) {
  const CharacterSet& charset = cases.charset;
  const std::string location(FileSet::kIndexSource);
  const size_t file = report.FileOf(location);
  const FlagStringLengths flag_lengths = FlagStringLengthsOf(definitions);
  const bool bard_school =
      std::find(definitions.schools.begin(), definitions.schools.end(),
                "Bannballaden") != definitions.schools.end();

  std::vector<LineMove> moves;
  std::vector<Duplicate> duplicates;
  {
    SourceOrder order(cases);
    DuplicateSpells spells;
    std::string_view line;
    int64_t line_number = 0;
    while (source.ReadLine(line)) {
      const std::string_view key = order.Take(line, ++line_number);
      if (key.empty()) continue;
      // A line that a pass takes has its kind letter in column 4, and
      // its key is the last of the sequence of its pass.
      const char kind_letter = line[charset.ColumnOffset(line, 4)];
      const size_t sequence = kind_letter == 'P' ? 1 : 0;
      spells.Take(kind_letter, key, sequence, order.keys(sequence).size() - 1,
                  line_number);
    }
    moves = order.FindMoves();
    duplicates = spells.Find([&order](size_t sequence, size_t entry) {
      return order.keys(sequence)[entry];
    });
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
  size_t next_duplicate = 0;
  bool bard_reported = bard_school;
  while (source.ReadLine(line)) {
    ++line_number;
    CheckLineCharacters(location, line_number, line, charset.utf8, report);
    const SpellLineReading reading = ReadSpellLine(line, charset);
    if (reading.role == LineRole::kNoSpellLine) {
      CheckOtherLine(file, line_number, line, charset, warnings, report);
      continue;
    }
    if (reading.role == LineRole::kMalformed ||
        reading.role == LineRole::kUnknownKind) {
      report.Report(LineFault(line, reading, line_number, charset));
    }
    if (next_move < moves.size() && moves[next_move].line == line_number) {
      const LineMove& move = moves[next_move++];
      const std::string place = std::string(move.placement == Placement::kBehind
                                                ? "\xAE geh\x94rt hinter Zeile "
                                                : "\xAE geh\x94rt vor Zeile ") +
                                std::to_string(move.target_line) + " (\xAF";
      report.Print(file, line_number, false,
                   {Piece{false, "Sortierung: \xAF"},
                    Piece{true, SpellName(line, charset)}, Piece{false, place},
                    Piece{true, move_lines.NameOf(move.target_line, source,
                                                  charset, target_bytes)},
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
    std::string_view name;
    if (reading.role == LineRole::kTaken) {
      const SpellLineCut& cut = reading.cut;
      name = line.substr(cut.blank + 1, cut.at - cut.blank - 1);
      const std::string_view reference = line.substr(cut.at + 1);
      if (!reference.empty() && reference[0] == 't' &&
          !labels.Defines(ReadIntegerDigits(reference.substr(1)))) {
        report.Print(
            file, line_number, true,
            {Piece{false, "Marke "}, Piece{true, MarkedLabel(reference)},
             Piece{false,
                   " fehlt in a-00.aux (die HTML-Seiten zeigen "
                   "Seite 0)"}});
      }
      CheckLatex(file, line_number, name, LatexText::kSpellName, report);
      CheckLatex(file, line_number, reference, LatexText::kOther, report);
    }

    if (!warnings) continue;
    if (next_duplicate < duplicates.size() &&
        duplicates[next_duplicate].line == line_number) {
      report.Print(
          file, line_number, true,
          {Piece{false, "\xAF"}, Piece{true, name},
           Piece{false,
                 "\xAE steht schon in Zeile " +
                     std::to_string(duplicates[next_duplicate].first_line)}});
      ++next_duplicate;
    }
    if (reading.role == LineRole::kTaken) {
      CheckNameBlanks(file, line_number, name, report);
    }
    if (!bard_reported && kind_letter == 'N') {
      report.Warn(file, line_number,
                  "keine Schule \xAF"
                  "Bannballaden\xAE; der Bardenteil von "
                  "B-29.tex bleibt leer");
      bard_reported = true;
    }
    if (std::optional<size_t> tab = FirstTabColumn(line, charset)) {
      report.Warn(file, line_number,
                  "Tabulator in Spalte " + std::to_string(*tab));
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

// The class list: the character set of its lines, and the table that the
// class definitions look their codes up in.
ClassTable CheckClassNames(LineReader& reader, std::string_view location,
                           const CharacterSet& charset, CheckReport& report) {
  ClassTable table;
  std::string_view line;
  int64_t line_number = 0;
  while (reader.ReadLine(line)) {
    CheckLineCharacters(location, ++line_number, line, charset.utf8, report);
    table.push_back(ParseClassLine(line, charset));
  }
  return table;
}

// The class definitions of a kind; with `warnings`, also the codes of
// their pages that the class list lacks.
void CheckClassDefinitions(LineReader& reader, std::string_view location,
                           char delimiter, const CaseTable& cases,
                           const ClassTable& class_names, bool warnings,
                           CheckReport& report) {
  const size_t file = report.FileOf(location);
  const CharacterSet& charset = cases.charset;
  ClassDefFaults class_faults(location, delimiter, charset,
                              ConsoleCharacters(cases));
  std::string_view line;
  int64_t line_number = 0;
  while (reader.ReadLine(line)) {
    ++line_number;
    CheckLineCharacters(location, line_number, line, charset.utf8, report);
    const std::optional<ClassLine> page =
        class_faults.Take(line_number, line, report);
    if (warnings && page.has_value() &&
        FindClassName(class_names, page->code) == nullptr) {
      report.Print(
          file, line_number, true,
          {Piece{false, "Klassencode "}, Piece{true, page->code},
           Piece{false, " fehlt in classnam.zvk (die Seiten zeigen ---)"}});
    }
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
// reader used is rewound. The definition lines read on the way go to
// `definitions`, for the check of the index source.
std::vector<std::string> TablePages(const std::vector<std::string>& inputs,
                                    std::vector<LineReader>& readers,
                                    Definitions& definitions) {
  const auto reader_of = [&](std::string_view location) -> LineReader& {
    return readers[static_cast<size_t>(
        std::find(inputs.begin(), inputs.end(), location) - inputs.begin())];
  };
  DiscardedFaults discarded;
  LineReader& case_file = reader_of(FileSet::kCaseFile);
  const CaseTable cases = ReadCaseTable(case_file, discarded);
  case_file.Rewind();
  LineReader& source = reader_of(FileSet::kIndexSource);
  definitions = ReadDefinitions(source, cases.charset);
  source.Rewind();
  LineReader& wizard_class_defs = reader_of(FileSet::kWizardClassDefs);
  LineReader& priest_class_defs = reader_of(FileSet::kPriestClassDefs);
  std::vector<std::string> pages = TablePageLocations(
      wizard_class_defs, priest_class_defs, definitions, cases);
  wizard_class_defs.Rewind();
  priest_class_defs.Rewind();
  return pages;
}

// Whether the editor's warnings apply to the input `file`: not to one whose
// lines end in CR alone, which is one single line; its warning says so,
// first of all its reports.
bool WarningsApply(size_t file, LineReader& reader, CheckReport& report) {
  if (!HasOnlyCrLineEnds(reader)) return true;
  report.Warn(file, 1,
              "Zeilenenden nur CR; die Datei gilt als eine einzige Zeile");
  return false;
}

// Every check of every input, in the order of the list. Data is shown as
// the case table says once it is read; the case file's own fault shows
// none. The case file and the auxiliary file come first in the list: the
// tables of the other checks; `definitions` are those of the index
// source.
void CheckInputs(const std::vector<std::string>& inputs,
                 std::vector<LineReader>& readers,
                 const Definitions& definitions, CheckReport& report,
                 Console& console) {
  const size_t case_file = report.FileOf(FileSet::kCaseFile);
  WarningsApply(case_file, readers[case_file], report);
  const CaseTable cases = ReadCaseTable(readers[case_file], report);
  console.SetDataCharacters(ConsoleCharacters(cases));
  const CharacterSet& charset = cases.charset;
  const size_t aux_file = report.FileOf(FileSet::kAuxFile);
  WarningsApply(aux_file, readers[aux_file], report);
  const LabelPages labels = ReadLabelPages(readers[aux_file], charset);
  ClassTable class_names;
  for (size_t file = 0; file < inputs.size(); ++file) {
    const std::string& location = inputs[file];
    LineReader& reader = readers[file];
    if (file == case_file || file == aux_file) continue;
    const bool warnings = WarningsApply(file, reader, report);
    if (location == FileSet::kIndexSource) {
      CheckIndexSource(reader, cases, labels, definitions, warnings, report);
    } else if (location == FileSet::kClassNames) {
      class_names = CheckClassNames(reader, location, charset, report);
    } else if (location == FileSet::kWizardClassDefs) {
      CheckClassDefinitions(reader, location, '(', cases, class_names,
                            warnings, report);
    } else if (location == FileSet::kPriestClassDefs) {
      CheckClassDefinitions(reader, location, '[', cases, class_names,
                            warnings, report);
    } else if (IsIndexTemplate(location)) {
      CheckIndexTemplate(reader, location, charset.utf8, report);
    } else {
      CheckCharactersOnly(reader, location, charset.utf8, report);
    }
  }
}

// Whether an input changed in place since it was opened; the report then
// names it, at line 1, as a fault of that file.
bool ReportChangedInput(const FileSet& files, CheckReport& report) {
  const std::optional<std::string> changed = files.ChangedInput();
  if (!changed.has_value()) return false;
  report.Print(report.FileOf(*changed), 1, false,
               {Piece{false, kChangedDuringRun}});
  return true;
}

// Runs `check`, which opens or reads inputs, and returns whether it came
// to its end. A file fault of an input ends it as the last line of the
// report: the fault itself, or, with `changes` given (once every input
// has its reader), the change of an input changed in place, which cuts a
// read short. Any other file fault (of a folder) goes on.
template <typename Check>
bool ReportingInputFaults(const FileSet* changes, CheckReport& report,
                          Check check) {
  try {
    check();
    return true;
  } catch (const FileFault& fault) {
    if (changes != nullptr && ReportChangedInput(*changes, report)) {
      return false;
    }
    if (fault.file().empty()) throw;
    report.PrintFileFault(fault);
    return false;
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
  std::vector<LineReader> readers;
  readers.reserve(inputs.size());
  CheckReport report(inputs, readers, console);
  // Each reader takes a new descriptor of an input opened once: a fault
  // here is no change in place.
  if (!ReportingInputFaults(nullptr, report, [&] {
        for (const std::string& location : inputs) files.OpenInput(location);
        for (const std::string& location : inputs) {
          readers.push_back(files.OpenForReading(location));
        }
      })) {
    return CheckOutcome::kInputFault;
  }
  files.CheckOutputs(files.KnownOutputs());
  std::vector<std::string> pages;
  Definitions definitions;
  if (!ReportingInputFaults(&files, report, [&] {
        pages = TablePages(inputs, readers, definitions);
      })) {
    return CheckOutcome::kInputFault;
  }
  files.CheckOutputs(pages);

  if (!ReportingInputFaults(&files, report, [&] {
        CheckInputs(inputs, readers, definitions, report, console);
      })) {
    return CheckOutcome::kInputFault;
  }
  // A report of two versions of an input is no report of either.
  if (ReportChangedInput(files, report)) return CheckOutcome::kInputFault;
  return report.found_fault() ? CheckOutcome::kFaults : CheckOutcome::kClean;
}

}  // namespace folianto
