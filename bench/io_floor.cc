// The I/O floor of a run: the time to read every input file of a compendium
// once and to write every output file of a run once, with plain sequential
// I/O in one process.
//   folianto_io_floor ROOT SCRATCH
// ROOT is a compendium after a run; the copies of its outputs go to SCRATCH
// (removed again). Prints the seconds spent reading inputs and writing
// outputs; reading the outputs to copy them is not counted.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 1 << 16;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: folianto_io_floor ROOT SCRATCH\n");
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path scratch = argv[2];
  // The copies are new files, as the outputs of a run on a fresh root are.
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  std::vector<char> buffer(kChunk);
  double read_seconds = 0;
  double write_seconds = 0;
  unsigned long long in_bytes = 0, out_bytes = 0;

  for (const fs::path& file : FilesIn(root / "input")) {
    auto start = std::chrono::steady_clock::now();
    int fd = ::open(file.c_str(), O_RDONLY);
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data(), kChunk)) > 0;) in_bytes += n;
    if (fd >= 0) ::close(fd);
    read_seconds += Seconds(std::chrono::steady_clock::now() - start);
  }

  std::vector<fs::path> outputs;
  for (const fs::path& file : FilesIn(root)) {
    if (file.extension() == ".tex" || file.filename() == "errorlog.zvk") {
      if (file.filename() != "ORB-Header.tex" && file.filename() != "ORB-Footer.tex" &&
          file.filename() != "B-29in.tex") {
        outputs.push_back(file);
      }
    }
  }
  for (const char* folder : {"temp", "html"}) {
    for (const fs::path& file : FilesIn(root / folder)) outputs.push_back(file);
  }
  int copy = 0;
  for (const fs::path& file : outputs) {
    int in = ::open(file.c_str(), O_RDONLY);
    const std::string target = (scratch / std::to_string(copy++)).string();
    std::chrono::steady_clock::duration spent{};
    auto start = std::chrono::steady_clock::now();
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    spent += std::chrono::steady_clock::now() - start;
    for (ssize_t n; in >= 0 && (n = ::read(in, buffer.data(), kChunk)) > 0;) {
      start = std::chrono::steady_clock::now();
      if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) return 1;
      spent += std::chrono::steady_clock::now() - start;
      out_bytes += n;
    }
    start = std::chrono::steady_clock::now();
    ::close(out);
    spent += std::chrono::steady_clock::now() - start;
    if (in >= 0) ::close(in);
    write_seconds += Seconds(spent);
  }
  fs::remove_all(scratch);
  std::printf("%.3f %llu %llu\n", read_seconds + write_seconds, in_bytes, out_bytes);
  return 0;
}
