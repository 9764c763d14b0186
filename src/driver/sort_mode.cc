#include "driver/sort_mode.h"

#include <string>

#include "check/sort_source.h"
#include "io/console.h"
#include "io/data_fault.h"
#include "io/file_fault.h"
#include "io/file_set.h"
#include "io/file_status.h"
#include "io/text_file.h"
#include "tables/case_table.h"

namespace folianto {

namespace {

// Sorting reports no data fault: that is what --check is for.
class NoReports : public DataFaultSink {
 public:
  void Report(const DataFault& /*fault*/) override {}
};

constexpr unsigned kOwnerWrite = 0200;

FileFault Refused(const std::string& display_path, std::string_view why) {
  return FileFault("Folianto: Datei " + display_path + Cp437ToUtf8(why));
}

}  // namespace

void RunSort(const FileSet& files, std::ostream& out) {
  NoReports no_reports;
  const CaseTable cases = LoadCaseTable(files, no_reports);
  LineReader source = files.OpenForReading(FileSet::kIndexSource);
  const FileStatus opened =
      StatusOfOpenFile(source.descriptor(), source.display_path());

  SourceSorter sorter(source, cases);
  Console console(out, ConsoleMode::kPlain);
  console.SetDataCharacters(ConsoleCharacters(cases));
  if (sorter.moves().empty()) {
    console.PrintLine("b-29.zvk ist sortiert: nichts verschoben.");
    console.Finish();
    return;
  }

  const std::string& path = source.display_path();
  if (IsSymbolicLink(source.host_path())) {
    throw Refused(path,
                  " ist ein symbolischer Verweis; Folianto ersetzt keine "
                  "Verweise (den Verweis entfernen oder umgekehrt auf diese "
                  "Datei verweisen)");
  }
  if ((opened.mode & kOwnerWrite) == 0) {
    throw Refused(path, " ist schreibgesch\x81tzt");
  }

  // The file under its own name on disk, so that no other spelling is
  // created beside it.
  AtomicFile sorted(source.host_path(), path);
  sorter.Write(sorted);
  FileStatus now;
  if (!StatusOfPath(source.host_path(), now) || !now.SameAs(opened)) {
    throw Refused(path, " wurde w\x84hrend des Laufs ge\x84ndert");
  }
  sorted.Commit();

  const MoveNames& names = sorter.names();
  for (const LineMove& move : sorter.moves()) {
    console.PrintVerbatim(path);
    console.Print(":" + std::to_string(move.line) + ": \xAF");
    console.PrintData(names.NameOf(move.line));
    console.Print(std::string(move.placement == Placement::kBehind
                                  ? "\xAE -> hinter Zeile "
                                  : "\xAE -> vor Zeile ") +
                  std::to_string(move.target_line) + " (\xAF");
    console.PrintData(names.NameOf(move.target_line));
    console.Print("\xAE)");
    console.EndLine();
  }
  const size_t count = sorter.moves().size();
  console.PrintLine(count == 1 ? std::string("1 Zeile verschoben.")
                               : std::to_string(count) + " Zeilen verschoben.");
  console.Finish();
}

}  // namespace folianto
