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

 private:
  bool Refill();
  // Reads more into the buffer behind what it holds; false at the end.
  bool ReadMore();
  // Throws the fault of an overlong line when `length` exceeds the limit.
  void CheckLength(size_t length) const;
  void SkipByteOrderMark();

  Fd fd_;
  std::string display_path_;
  size_t max_line_length_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  int64_t lines_read_ = 0;
  bool at_start_;  // nothing read yet of an input: a byte order mark may follow
  std::string gathered_;  // a line that runs over the end of the buffer
};

}  // namespace folianto

#endif  // FOLIANTO_IO_LINE_READER_H_
