#include "driver/sort_mode.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/sort_source.h"
#include "driver/prepare_root.h"
#include "io/atomic_file.h"
#include "io/console.h"
#include "io/data_fault.h"
#include "io/fd.h"
#include "io/file_fault.h"
#include "io/file_set.h"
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

}  // namespace

void RunSort(const FileSet& files, Console& console) {
  // Held to the end.
  const RootLock locks = LockAndSweepRoot(files, console);

  NoReports no_reports;
  const CaseTable cases = LoadCaseTable(files, no_reports);
  // Closed before the file is replaced: Windows replaces no file that is
  // held open.
  std::optional<LineReader> source(files.OpenForReading(FileSet::kIndexSource));
  const FileStatus opened = source->Status();

  SourceSorter sorter(*source, cases);
  console.SetDataCharacters(ConsoleCharacters(cases));
  if (sorter.moves().empty()) {
    console.PrintLine("b-29.zvk ist sortiert: nichts verschoben.");
    return;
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
  const std::optional<FileStatus> now = StatusOf(host_path);
  if (!now.has_value() || !SameFileUnchanged(*now, opened)) {
    throw Refused(path, " wurde w\x84hrend des Laufs ge\x84ndert");
  }
  // The names as the file was opened, which the sorter reads from there.
  std::vector<std::pair<std::string, std::string>> names;
  names.reserve(sorter.moves().size());
  std::string bytes;
  for (const LineMove& move : sorter.moves()) {
    std::string name(sorter.NameOf(move.line, bytes));
    names.emplace_back(std::move(name),
                       std::string(sorter.NameOf(move.target_line, bytes)));
  }
  source.reset();
  sorted.Commit();

  for (size_t i = 0; i < sorter.moves().size(); ++i) {
    const LineMove& move = sorter.moves()[i];
    console.PrintPath(path);
    console.Print(":");
    console.Print(std::to_string(move.line));
    console.Print(": \xAF");
    console.PrintData(names[i].first);
    console.Print(std::string(move.placement == Placement::kBehind
                                  ? "\xAE -> hinter Zeile "
                                  : "\xAE -> vor Zeile ") +
                  std::to_string(move.target_line) + " (\xAF");
    console.PrintData(names[i].second);
    console.Print("\xAE)");
    console.EndLine();
  }
  const size_t count = sorter.moves().size();
  console.PrintLine(count == 1 ? std::string("1 Zeile verschoben.")
                               : std::to_string(count) + " Zeilen verschoben.");
}

}  // namespace folianto
