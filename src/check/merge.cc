#include "check/merge.h"

#include <string>

#include "driver/file_set.h"
#include "driver/text_file.h"

namespace folianto {

std::string_view MergeKey(std::string_view keyed_line) {
  return keyed_line.substr(0, keyed_line.find('@'));
}

void MergeFiles(const FileSet& files, std::string_view first,
                std::string_view second, std::string_view output) {
  AtomicFile out = files.Create(output);
  LineReader first_in = files.OpenForReading(first);
  LineReader second_in = files.OpenForReading(second);
  // Each pending line views its reader's buffer until that reader reads
  // again, which happens only after the line is written.
  std::string_view first_line;
  std::string_view second_line;
  bool first_pending = first_in.ReadLine(first_line);
  bool second_pending = second_in.ReadLine(second_line);
  std::string_view first_key = MergeKey(first_line);
  std::string_view second_key = MergeKey(second_line);
  while (first_pending || second_pending) {
    const bool take_second =
        !first_pending || (second_pending && second_key < first_key);
    if (take_second) {
      out.WriteLine(second_line);
      second_pending = second_in.ReadLine(second_line);
      second_key = MergeKey(second_line);
    } else {
      out.WriteLine(first_line);
      first_pending = first_in.ReadLine(first_line);
      first_key = MergeKey(first_line);
    }
  }
  out.Commit();
}

void StripKeys(const FileSet& files, std::string_view input,
               std::string_view output) {
  AtomicFile out = files.Create(output);
  LineReader in = files.OpenForReading(input);
  std::string_view line;
  while (in.ReadLine(line)) {
    const size_t at = line.find('@');
    out.WriteLine(at == std::string_view::npos ? line : line.substr(at + 1));
  }
  out.Commit();
}

void RunMergeChain(const FileSet& files) {
  constexpr int kWizardLevels = 9;
  constexpr int kPriestLevels = 8;
  // Step 1 joins the two unrouted files; every later step adds one work
  // file to the result of the step before.
  int step = 1;
  MergeFiles(files, FileSet::kWizardUnrouted, FileSet::kPriestUnrouted,
             FileSet::MergeFile(step));
  for (int level = 1; level <= kWizardLevels; ++level, ++step) {
    MergeFiles(files, FileSet::MergeFile(step), FileSet::WizardLevelFile(level),
               FileSet::MergeFile(step + 1));
  }
  for (int level = 1; level <= kPriestLevels; ++level, ++step) {
    MergeFiles(files, FileSet::MergeFile(step), FileSet::PriestLevelFile(level),
               FileSet::MergeFile(step + 1));
  }
  StripKeys(files, FileSet::MergeFile(step), FileSet::kSortedList);
}

}  // namespace folianto
