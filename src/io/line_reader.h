// LineReader, the streaming reader of a file's lines.
#ifndef FOLIANTO_IO_LINE_READER_H_
#define FOLIANTO_IO_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/fd.h"

namespace folianto {

// What a file read is: an input file prepared by the user, or one of the
// program's own work files.
enum class LineSource { kInput, kWorkFile };

// Reads a file line by line through a fixed buffer; memory does not grow
// with the size of the file. A line ends at LF; a CR directly before that LF
// is dropped with it. The last line may lack its line end. A single 0x1A as
// the very last byte of the file belongs to no line, and so does, in an
// input file only, a UTF-8 byte order mark (EF BB BF) at its very start.
// A line longer than its limit is a file fault, so memory stays bounded
// whatever the file holds: kMaxLineLength for an input file, and for a work
// file kMaxWorkLineLength, which takes any input line with its sort key.
class LineReader {
 public:
  static constexpr size_t kMaxLineLength = size_t{16} << 20;
  // A work file line holds an input line and its sort key, whose every
  // character stands for one of the line's and has at most four bytes.
  static constexpr size_t kMaxWorkLineLength = 6 * kMaxLineLength;

  // Opens `host_path`; `display_path` names the file in fault messages.
  // Throws FileFault when the file cannot be opened or is no regular file
  // (a symbolic link to one counts); a FIFO does not make it wait.
  LineReader(const std::string& host_path, std::string display_path,
             LineSource source = LineSource::kInput);
  // Reads the file open at `fd`, which it takes over, from its start;
  // `host_path` is where it was opened. The reader reads at offsets of its
  // own, so other descriptors of the same open file do not disturb it.
  LineReader(Fd fd, std::string host_path, std::string display_path,
             LineSource source = LineSource::kInput);
  LineReader(LineReader&& other) noexcept = default;
  LineReader& operator=(LineReader&&) = delete;
  LineReader(const LineReader&) = delete;

  // Reads the next line into `line` (without its line end) and returns
  // true, or returns false at the end of the file. Throws FileFault on a
  // read error and on a line longer than the limit.
  bool ReadLine(std::string& line);

  // The same, but `line` views the reader's own storage and holds only
  // until the next read; no copy is made of a line that lies in the buffer.
  bool ReadLine(std::string_view& line);

  const std::string& display_path() const { return display_path_; }
  const std::string& host_path() const { return host_path_; }

  // Starts again before the first line, through the same descriptor: a
  // file that was replaced by name meanwhile is read again as it was
  // opened.
  void Rewind();

  // Where the line read last lies in the file: its first byte (behind a
  // byte order mark), and the byte behind its line end (an end-of-file
  // mark is not part of it). Its line end is the bytes between the line's
  // own bytes and line_end().
  uint64_t line_begin() const { return line_begin_; }
  uint64_t line_end() const { return line_end_; }
  // The bytes read from the file so far: its size, once ReadLine has
  // returned false.
  uint64_t bytes_read() const { return bytes_read_; }

  // Reads the `size` bytes at `offset` of the file into `bytes` through the
  // reader's descriptor. Throws FileFault when they cannot be read.
  void ReadAt(uint64_t offset, size_t size, std::string& bytes) const;

  // The status of the open file. Throws FileFault when it cannot be had.
  FileStatus Status() const;

 private:
  // The file offset of buffer_[0].
  uint64_t BufferOffset() const { return bytes_read_ - end_; }
  bool Refill();
  // Reads more into the buffer behind what it holds; false at the end.
  bool ReadMore();
  // Throws the fault of an overlong line when `length` exceeds the limit.
  void CheckLength(size_t length) const;
  void SkipByteOrderMark();

  Fd fd_;
  std::string host_path_;
  std::string display_path_;
  size_t max_line_length_;
  std::unique_ptr<char[]> buffer_;
  uint64_t bytes_read_ = 0;  // from the descriptor, in all
  uint64_t line_begin_ = 0;
  uint64_t line_end_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  int64_t lines_read_ = 0;
  bool at_start_;  // nothing read yet of an input: a byte order mark may follow
  std::string gathered_;  // a line that runs over the end of the buffer
};

}  // namespace folianto

#endif  // FOLIANTO_IO_LINE_READER_H_
