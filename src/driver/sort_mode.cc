#include "driver/sort_mode.h"

#include <optional>
#include <string>

#include "check/character_sets.h"
#include "check/sort_source.h"
#include "driver/prepare_root.h"
#include "io/atomic_file.h"
#include "io/console.h"
#include "io/data_fault.h"
#include "io/fd.h"
#include "io/file_fault.h"
#include "io/file_set.h"
#include "io/interrupts.h"
#include "io/line_reader.h"
#include "tables/case_table.h"

namespace folianto {

namespace {

// Sorting reports no data fault: that is what --check is for.
class NoReports : public DataFaultSink {
 public:
  void Report(const DataFault& /*fault*/) override {}
};

FileFault Refused(const std::string& display_path, std::string_view why) {
  return MakePathFault(kFile, display_path, why);
}

// Whether a line of the index source open in `source` is not in the
// character set of the data; leaves the reader at its start again.
bool HasCharacterSetFault(LineReader& source, bool utf8) {
  std::string_view line;
  int64_t line_number = 0;
  bool found = false;
  while (!found && source.ReadLine(line)) {
    found = CharacterSetFault(FileSet::kIndexSource, ++line_number, line, utf8)
                .has_value();
  }
  source.Rewind();
  return found;
}

}  // namespace

SortOutcome RunSort(const FileSet& files, Console& console) {
  // Held to the end. The two inputs that the sorting reads are opened once,
  // before anything is swept, and read only through those descriptors.
  const RootLock locks = LockRoot(files, console);
  files.OpenInput(FileSet::kCaseFile);
  files.OpenInput(FileSet::kIndexSource);
  SweepRoot(files, locks);

  NoReports no_reports;
  const CaseTable cases = LoadCaseTable(files, no_reports);
  // Closed before the file is replaced: Windows may replace no file that
  // is held open.
  std::optional<LineReader> source(files.OpenForReading(FileSet::kIndexSource));
  const FileStatus opened = source->Status();
  if (HasCharacterSetFault(*source, cases.charset.utf8)) {
    return SortOutcome::kCharacterFaults;
  }

  SourceSorter sorter(*source, cases);
  console.SetDataCharacters(ConsoleCharacters(cases));
  if (sorter.moves().empty()) {
    console.PrintLine("b-29.zvk ist sortiert: nichts verschoben.");
    return SortOutcome::kDone;
  }

  const std::string path = source->display_path();
  const std::string host_path = source->host_path();
  if (IsSymbolicLink(host_path)) {
    throw Refused(path,
                  " ist ein symbolischer Verweis; Folianto ersetzt keine "
                  "Verweise (den Verweis entfernen oder umgekehrt auf diese "
                  "Datei verweisen)");
  }
  if (opened.read_only) throw ReadOnlyFault(path);

  // The file under its own name on disk, so that no other spelling is
  // created beside it.
  AtomicFile sorted(host_path, path);
  sorter.Write(sorted);

  // The moves go out before the file is replaced, so that a signal while a
  // slow reader takes them ends the sorting with the file as it was. The
  // names are those of the file as it was opened: the sorter reads them
  // from there.
  std::string bytes;
  for (const LineMove& move : sorter.moves()) {
    console.PrintPath(path);
    console.Print(":");
    console.Print(std::to_string(move.line));
    console.Print(": \xAF");
    console.PrintData(sorter.NameOf(move.line, bytes));
    console.Print(std::string(move.placement == Placement::kBehind
                                  ? "\xAE -> hinter Zeile "
                                  : "\xAE -> vor Zeile ") +
                  std::to_string(move.target_line) + " (\xAF");
    console.PrintData(sorter.NameOf(move.target_line, bytes));
    console.Print("\xAE)");
    console.EndLine();
  }
  console.Flush();

  // From the last look at the file to the end: once the file is replaced
  // the sorting is done, and a signal no longer ends it as interrupted.
  const InterruptsDeferred deferred;
  // Neither changed in place nor replaced by name since it was read: the
  // sorted file would otherwise put another version's lines in place, or
  // undo an editor's save.
  files.CheckInputsUnchanged();
  const std::optional<FileStatus> now = StatusOf(host_path);
  if (!now.has_value() || !SameFileUnchanged(*now, opened)) {
    throw ChangedDuringRunFault(path);
  }
  source.reset();
  files.CloseInput(FileSet::kIndexSource);
  sorted.Commit();
  const size_t count = sorter.moves().size();
  console.PrintLine(count == 1 ? std::string("1 Zeile verschoben.")
                               : std::to_string(count) + " Zeilen verschoben.");
  console.Flush();
  IgnoreInterruptsFromNow();
  return SortOutcome::kDone;
}

}  // namespace folianto
