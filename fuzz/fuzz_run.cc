// Fuzzes a whole run. The input is split at lines "=====" into the files
// of a compendium, in this order: the index source, the case file, the
// class list, the auxiliary file, the wizard and the priest class
// definitions, the page header and footer, the wizard and the priest index
// templates. Missing parts are empty files. A run over complete files must
// end with status 0 (data faults are reported, never fatal) and leave no
// temporary file behind; --check then ends with 0 or 3, --sort with 0, and
// a --check after it finds no line out of order (or --sort ends with 3, as
// it refuses an index source with character set faults, and sorts
// nothing). Anything else, and every sanitizer report, is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_main.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"input/b-29.zvk",     "input/germcase.zvk",
                              "input/classnam.zvk", "input/a-00.aux",
                              "input/bea02.rx",     "input/bea03.rx",
                              "input/header.zvk",   "input/footer.zvk",
                              "input/Mindex2.zvk",  "input/Pindex2.zvk"};

std::vector<std::string> Split(std::string_view data) {
  constexpr std::string_view kSeparator = "\n=====\n";
  std::vector<std::string> parts;
  while (parts.size() + 1 < std::size(kFiles)) {
    size_t at = data.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(data.substr(0, at));
    data.remove_prefix(at + kSeparator.size());
  }
  parts.emplace_back(data);
  parts.resize(std::size(kFiles));
  return parts;
}

// The root of the runs, below the temporary folder; removed when the fuzzer
// ends normally (after a finding it stays for a look).
const std::string& Root() {
  struct TempRoot {
    TempRoot() {
      std::string pattern =
          (fs::temp_directory_path() / "folianto-fuzz-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~TempRoot() {
      std::error_code error;
      fs::remove_all(path, error);
    }
    std::string path;
  };
  static const TempRoot root;
  return root.path;
}

// Whether a report of --check holds an order fault of the index source: a
// line "PATH:LINE: Fehler: Sortierung: ..." with `source` as "PATH:". The
// text of a reported line may hold those words too, but never at the start
// of a report line (its control bytes are shown as hex codes).
bool ReportsAnOrderFault(const std::string& report, const std::string& source) {
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with(source)) continue;
    size_t at = source.size();
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (std::string_view(line).substr(at).starts_with(
            ": Fehler: Sortierung: ")) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Root();
  fs::remove_all(root);
  for (const char* folder : {"input", "temp", "html"})
    fs::create_directories(root + "/" + folder);
  std::vector<std::string> parts =
      Split(std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t i = 0; i < parts.size(); ++i) {
    std::ofstream out(root + "/" + kFiles[i], std::ios::binary);
    out << parts[i];
  }
  folianto::ProcessEnvironment env;
  env.source_date_epoch = "0";
  std::ostringstream out;
  std::ostringstream err;
  int status = folianto::RunMain({"-C", root}, env, out, err);
  if (status != 0) {
    std::fprintf(stderr, "run ended with status %d: %s\n", status,
                 err.str().c_str());
    std::abort();
  }
  int mode_status = 0;
  const auto run = [&](const char* option) {
    std::ostringstream mode_out;
    std::ostringstream mode_err;
    mode_status =
        folianto::RunMain({"-C", root, option}, env, mode_out, mode_err);
    if (mode_status != 0 && mode_status != 3) {
      std::fprintf(stderr, "%s ended with status %d: %s\n", option, mode_status,
                   mode_err.str().c_str());
      std::abort();
    }
    return mode_out.str();
  };
  run("--check");
  const std::string sorted = run("--sort");
  const bool refused = mode_status == 3;
  if (refused && !sorted.empty()) {
    std::fprintf(stderr, "--sort refused and printed: %s\n", sorted.c_str());
    std::abort();
  }
  if (!refused &&
      ReportsAnOrderFault(run("--check"), root + "/input/b-29.zvk:")) {
    std::fprintf(stderr, "a line out of order after --sort\n");
    std::abort();
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() == ".tmp") {
      std::fprintf(stderr, "temporary file left: %s\n", entry.path().c_str());
      std::abort();
    }
  }
  return 0;
}
