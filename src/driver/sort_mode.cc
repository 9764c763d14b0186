#include "driver/sort_mode.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "check/sort_source.h"
#include "driver/prepare_root.h"
#include "io/console.h"
#include "io/data_fault.h"
#include "io/file_fault.h"
#include "io/file_set.h"
#include "io/atomic_file.h"
#include "io/fd.h"
#include "io/line_reader.h"
#include "tables/case_table.h"

namespace folianto {

namespace {

// Sorting reports no data fault: that is what --check is for.
class NoReports : public DataFaultSink {
 public:
  void Report(const DataFault& /*fault*/) override {}
};

constexpr unsigned kOwnerWrite = 0200;

// The same file, unchanged: same place, size and modification time.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

FileFault Refused(const std::string& display_path, std::string_view why) {
  return MakePathFault(kFile, display_path, why);
}

}  // namespace

void RunSort(const FileSet& files, Console& console) {
  // Held to the end.
  const RootLock locks = LockAndSweepRoot(files, console);

  NoReports no_reports;
  const CaseTable cases = LoadCaseTable(files, no_reports);
  LineReader source = files.OpenForReading(FileSet::kIndexSource);
  const struct stat opened = source.Status();

  SourceSorter sorter(source, cases);
  console.SetDataCharacters(ConsoleCharacters(cases));
  if (sorter.moves().empty()) {
    console.PrintLine("b-29.zvk ist sortiert: nichts verschoben.");
    return;
  }

  const std::string& path = source.display_path();
  if (IsSymbolicLink(source.host_path())) {
    throw Refused(path,
                  " ist ein symbolischer Verweis; Folianto ersetzt keine "
                  "Verweise (den Verweis entfernen oder umgekehrt auf diese "
                  "Datei verweisen)");
  }
  if ((opened.st_mode & kOwnerWrite) == 0) {
    throw Refused(path, " ist schreibgesch\x81tzt");
  }

  // The file under its own name on disk, so that no other spelling is
  // created beside it.
  AtomicFile sorted(source.host_path(), path);
  sorter.Write(sorted);
  const std::optional<struct stat> now = StatusOf(source.host_path());
  if (!now.has_value() || !SameFile(*now, opened)) {
    throw Refused(path, " wurde w\x84hrend des Laufs ge\x84ndert");
  }
  sorted.Commit();

  // The names as the file was opened: the sorter reads them from there.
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
  const size_t count = sorter.moves().size();
  console.PrintLine(count == 1 ? std::string("1 Zeile verschoben.")
                               : std::to_string(count) + " Zeilen verschoben.");
}

}  // namespace folianto
