#include "check/merge.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/atomic_file.h"
#include "io/file_set.h"
#include "io/line_reader.h"

namespace folianto {

std::string_view MergeKey(std::string_view keyed_line) {
  return keyed_line.substr(0, keyed_line.find('@'));
}

std::string_view StripKeys(std::string_view keyed_line) {
  const size_t at = keyed_line.find('@');
  return at == std::string_view::npos ? keyed_line : keyed_line.substr(at + 1);
}

namespace {

// An input of a merge chain with its pending line, which views the reader's
// buffer until the next read.
struct MergeInput {
  explicit MergeInput(LineReader opened) : reader(std::move(opened)) {}

  LineReader reader;
  std::string_view line;
  std::string_view key;
  bool pending = false;

  void Next() {
    pending = reader.ReadLine(line);
    key = MergeKey(line);
  }
};

}  // namespace

void MergeFiles(const FileSet& files, const std::vector<std::string>& inputs,
                const std::vector<std::string>& outputs,
                std::string_view stripped) {
  // The files are created and opened in the order of a chain of separate
  // merges: each output, then the inputs it merges for the first time.
  const size_t steps = outputs.size();
  std::vector<AtomicFile> out;
  std::vector<MergeInput> in;
  out.reserve(steps);
  in.reserve(steps + 1);
  for (size_t step = 0; step < steps; ++step) {
    out.push_back(files.Create(outputs[step]));
    if (step == 0) in.emplace_back(files.OpenForReading(inputs[0]));
    in.emplace_back(files.OpenForReading(inputs[step + 1]));
  }
  std::optional<AtomicFile> stripped_out;
  if (!stripped.empty()) stripped_out.emplace(files.Create(stripped));
  for (MergeInput& input : in) input.Next();

  // Step k merges what step k - 1 writes (for the first step, input 0) with
  // input k + 1. from[k] is the input whose pending line step k writes
  // next, or -1 when the step has written everything. A line that step k
  // writes from input i has come through every step from the one that
  // merges input i first, and after it is written those steps choose anew.
  std::vector<int> from(steps, -1);
  auto choose = [&](size_t step) {
    const int left = step == 0 ? (in[0].pending ? 0 : -1) : from[step - 1];
    const int right = in[step + 1].pending ? static_cast<int>(step) + 1 : -1;
    if (left < 0 || right < 0) {
      from[step] = left < 0 ? right : left;
    } else {
      // On equal keys the left side, the earlier files, comes first.
      from[step] = in[right].key < in[left].key ? right : left;
    }
  };
  for (size_t step = 0; step < steps; ++step) choose(step);
  while (steps > 0 && from[steps - 1] >= 0) {
    const size_t origin = static_cast<size_t>(from[steps - 1]);
    const size_t first_step = origin == 0 ? 0 : origin - 1;
    const std::string_view line = in[origin].line;
    for (size_t step = first_step; step < steps; ++step) {
      out[step].WriteLine(line);
    }
    if (stripped_out.has_value()) stripped_out->WriteLine(StripKeys(line));
    in[origin].Next();
    for (size_t step = first_step; step < steps; ++step) choose(step);
  }
  for (AtomicFile& file : out) file.Commit();
  if (stripped_out.has_value()) stripped_out->Commit();
}

void RunMergeChain(const FileSet& files) {
  constexpr int kWizardLevels = 9;
  constexpr int kPriestLevels = 8;
  // The two unrouted files first, then every work file in turn.
  std::vector<std::string> inputs = {std::string(FileSet::kWizardUnrouted),
                                     std::string(FileSet::kPriestUnrouted)};
  for (int level = 1; level <= kWizardLevels; ++level) {
    inputs.push_back(FileSet::WizardLevelFile(level));
  }
  for (int level = 1; level <= kPriestLevels; ++level) {
    inputs.push_back(FileSet::PriestLevelFile(level));
  }
  std::vector<std::string> outputs;
  for (size_t step = 1; step < inputs.size(); ++step) {
    outputs.push_back(FileSet::MergeFile(static_cast<int>(step)));
  }
  MergeFiles(files, inputs, outputs, FileSet::kSortedList);
}

}  // namespace folianto
