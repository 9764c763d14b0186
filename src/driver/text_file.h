// Text files: a streaming line reader and an atomically replaced output file.
#ifndef FOLIANTO_DRIVER_TEXT_FILE_H_
#define FOLIANTO_DRIVER_TEXT_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace folianto {

// Reads a file line by line through a fixed buffer; memory does not grow
// with the size of the file. A line ends at LF; a CR directly before that LF
// is dropped with it. The last line may lack its line end. A single 0x1A as
// the very last byte of the file belongs to no line.
class LineReader {
 public:
  // Opens `host_path`; `display_path` names the file in fault messages.
  // Throws FileFault when the file cannot be opened.
  LineReader(std::string host_path, std::string display_path);
  ~LineReader();
  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&&) = delete;
  LineReader(const LineReader&) = delete;

  // Reads the next line into `line` (without its line end) and returns
  // true, or returns false at the end of the file. Throws FileFault on a
  // read error.
  bool ReadLine(std::string& line);

  const std::string& display_path() const { return display_path_; }

 private:
  bool Refill();

  int fd_ = -1;
  std::string display_path_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

// An output file written under a temporary name beside its target and
// renamed over the target by Commit() once every write, the flush and the
// close succeeded. Without Commit() the destructor removes the temporary
// file and the target stays as it was. Every failure throws FileFault.
class AtomicFile {
 public:
  // `stale_paths` are entries that name the same file under another letter
  // case; Commit() removes them after the rename.
  AtomicFile(std::string target_host_path, std::string display_path,
             std::vector<std::string> stale_paths = {});
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;

  void Write(std::string_view bytes);
  // Writes `line` followed by CR LF.
  void WriteLine(std::string_view line);
  void Commit();

  const std::string& display_path() const { return display_path_; }

 private:
  void Flush();
  void Discard() noexcept;

  int fd_ = -1;
  std::string target_path_;
  std::string temp_path_;
  std::string display_path_;
  std::vector<std::string> stale_paths_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool committed_ = false;
};

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_TEXT_FILE_H_
