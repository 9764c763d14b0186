// Text files: a streaming line reader and an atomically replaced output file.
#ifndef FOLIANTO_IO_TEXT_FILE_H_
#define FOLIANTO_IO_TEXT_FILE_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace folianto {

// Reads a file line by line through a fixed buffer; memory does not grow
// with the size of the file. A line ends at LF; a CR directly before that LF
// is dropped with it. The last line may lack its line end. A single 0x1A as
// the very last byte of the file belongs to no line, and so does a UTF-8
// byte order mark (EF BB BF) at its very start.
// A line longer than kMaxLineLength is a file fault, so memory stays
// bounded whatever the file holds.
class LineReader {
 public:
  static constexpr size_t kMaxLineLength = size_t{16} << 20;

  // Opens `host_path`; `display_path` names the file in fault messages.
  // Throws FileFault when the file cannot be opened or is no regular file
  // (a symbolic link to one counts); a FIFO does not make it wait.
  LineReader(const std::string& host_path, std::string display_path);
  ~LineReader();
  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&&) = delete;
  LineReader(const LineReader&) = delete;

  // Reads the next line into `line` (without its line end) and returns
  // true, or returns false at the end of the file. Throws FileFault on a
  // read error and on a line longer than kMaxLineLength.
  bool ReadLine(std::string& line);

  // The same, but `line` views the reader's own storage and holds only
  // until the next read; no copy is made of a line that lies in the buffer.
  bool ReadLine(std::string_view& line);

  const std::string& display_path() const { return display_path_; }

 private:
  bool Refill();
  // Throws the fault of an overlong line when `length` exceeds the limit.
  void CheckLength(size_t length) const;
  void SkipByteOrderMark();

  int fd_ = -1;
  std::string display_path_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  int64_t lines_read_ = 0;
  bool at_start_ = true;  // nothing read yet: a byte order mark may follow
  std::string gathered_;  // a line that runs over the end of the buffer
};

// An output file written under a temporary name beside its target and
// renamed over the target by Commit() once every write, the flush and the
// close succeeded. Without Commit() the destructor removes the temporary
// file and the target stays as it was. Every failure throws FileFault.
class AtomicFile {
 public:
  static constexpr size_t kDefaultBufferSize = 1 << 16;

  // `stale_paths` are entries that name the same file under another letter
  // case; Commit() removes them after the rename. `buffer_size` bytes are
  // gathered before each write to the file; writers that keep many files
  // open at once take a smaller buffer.
  AtomicFile(std::string target_host_path, std::string display_path,
             std::vector<std::string> stale_paths = {},
             size_t buffer_size = kDefaultBufferSize);
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.size() <= buffer_size_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteThrough(bytes);
    }
  }
  // Writes `line` followed by CR LF.
  void WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
  }
  // Writes `size` bytes that `fill(char* bytes)` puts in place, straight
  // into the buffer where they fit, for writers that form many small pieces.
  template <typename Fill>
  void WriteFilled(size_t size, Fill&& fill) {
    if (size > buffer_size_ - used_) {
      Flush();
      if (size > buffer_size_) {
        std::string bytes(size, '\0');
        fill(bytes.data());
        WriteThrough(bytes);
        return;
      }
    }
    fill(buffer_.get() + used_);
    used_ += size;
  }
  void Commit();

  const std::string& display_path() const { return display_path_; }

 private:
  void WriteThrough(std::string_view bytes);
  void Flush();
  void Discard() noexcept;

  int fd_ = -1;
  std::string target_path_;
  std::string temp_path_;
  std::string display_path_;
  std::vector<std::string> stale_paths_;
  std::unique_ptr<char[]> buffer_;
  size_t buffer_size_;
  size_t used_ = 0;
  bool committed_ = false;
};

// Text set aside while a file is being written and copied into it later in
// one piece: up to `memory_limit` bytes stay in memory, the rest goes to an
// anonymous file in `host_folder` that vanishes when it is closed, so memory
// stays bounded however much is set aside. Faults name `display_path`, the
// file that the text is meant for, and throw FileFault.
class SpillFile {
 public:
  static constexpr size_t kDefaultMemoryLimit = 1 << 14;

  SpillFile(std::string host_folder, std::string display_path,
            size_t memory_limit = kDefaultMemoryLimit);
  ~SpillFile();
  SpillFile(SpillFile&& other) noexcept;
  SpillFile& operator=(SpillFile&&) = delete;
  SpillFile(const SpillFile&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.size() <= memory_limit_ - used_ && buffer_ != nullptr) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteThrough(bytes);
    }
  }
  // Writes `line` followed by CR LF.
  void WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
  }
  // Writes `size` bytes that `fill(char* bytes)` puts in place, like
  // AtomicFile::WriteFilled.
  template <typename Fill>
  void WriteFilled(size_t size, Fill&& fill) {
    if (buffer_ != nullptr && size <= memory_limit_ - used_) {
      fill(buffer_.get() + used_);
      used_ += size;
      return;
    }
    std::string bytes(size, '\0');
    fill(bytes.data());
    WriteThrough(bytes);
  }

  // Appends everything written so far, in order, to `out`.
  void CopyTo(AtomicFile& out);

  // A new, empty SpillFile in the same folder, for the same file.
  SpillFile Sibling() const {
    return SpillFile(host_folder_, display_path_, memory_limit_);
  }

 private:
  void WriteThrough(std::string_view bytes);
  void Spill();
  void OpenFile();

  int fd_ = -1;
  std::string host_folder_;
  std::string display_path_;
  std::unique_ptr<char[]> buffer_;  // allocated by the first write
  size_t memory_limit_;
  size_t used_ = 0;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_TEXT_FILE_H_
