/*
 * Cuts a file into lines through one 64 KiB buffer, filled by reads at explicit offsets. The
 * ReadLine that fills a string does the whole job: it gathers a line across refills, strips its
 * end and checks its length. The one that gives a view serves a line whose LF is already buffered
 * and passes everything else to the first. bytes_read_ is the offset of the next read and, less
 * end_, the file position of the buffer, so both must advance together.
 */
#include "io/line_reader.h"

#include <cstring>
#include <optional>

#include "io/file_fault.h"

namespace folianto {

namespace {

// Must stay below both line limits: the ReadLine for views checks no length when it finds a line
// whole in the buffer.
constexpr size_t kBufferSize = 1 << 16;

}  // namespace

LineReader::LineReader(const std::string& host_path, std::string display_path,
                       LineSource source)
    : fd_(OpenInputFile(host_path, display_path)),
      host_path_(host_path),
      display_path_(std::move(display_path)),
      max_line_length_(source == LineSource::kInput ? kMaxLineLength
                                                    : kMaxWorkLineLength),
      buffer_(new char[kBufferSize]),
      at_start_(source == LineSource::kInput) {}

LineReader::LineReader(Fd fd, std::string host_path, std::string display_path,
                       LineSource source)
    : fd_(std::move(fd)),
      host_path_(std::move(host_path)),
      display_path_(std::move(display_path)),
      max_line_length_(source == LineSource::kInput ? kMaxLineLength
                                                    : kMaxWorkLineLength),
      buffer_(new char[kBufferSize]),
      at_start_(source == LineSource::kInput) {}

// Discards the buffer, so all of it must be consumed before. True does not promise bytes: after a
// file's lone byte order mark, begin_ equals end_.
bool LineReader::Refill() {
  if (at_end_) return false;
  begin_ = 0;
  end_ = 0;
  if (!ReadMore()) return false;
  if (at_start_) {
    at_start_ = false;
    SkipByteOrderMark();
  }
  return true;
}

bool LineReader::ReadMore() {
  // Callers leave room in the buffer (end_ is 0 or below 3), so a count of 0 means the end of the
  // file.
  const int64_t n =
      ReadSomeAt(fd_, buffer_.get() + end_, kBufferSize - end_, bytes_read_);
  if (n < 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, errno);
  }
  if (n == 0) {
    // Bytes already buffered are still handed out, since ReadLine asks for a refill only once they
    // are used up.
    at_end_ = true;
    return false;
  }
  end_ += static_cast<size_t>(n);
  bytes_read_ += static_cast<uint64_t>(n);
  return true;
}

void LineReader::SkipByteOrderMark() {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // A short first read cannot hide the mark.
  while (end_ < kMark.size() && ReadMore()) {
  }
  if (std::string_view(buffer_.get(), end_).substr(0, kMark.size()) == kMark) {
    begin_ = kMark.size();
  }
}

void LineReader::Rewind() {
  begin_ = 0;
  end_ = 0;
  // The next read goes to this offset, so no seek is needed.
  bytes_read_ = 0;
  at_end_ = false;
  at_start_ = true;
  lines_read_ = 0;
  line_begin_ = 0;
  line_end_ = 0;
  gathered_.clear();
}

void LineReader::ReadAt(uint64_t offset, size_t size,
                        std::string& bytes) const {
  bytes.resize(size);
  if (size == 0) return;
  const int error = ReadAllAt(fd_, bytes.data(), size, offset);
  if (error != 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, error);
  }
}

FileStatus LineReader::Status() const {
  const std::optional<FileStatus> status = StatusOfOpen(fd_);
  if (!status.has_value()) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, errno);
  }
  return *status;
}

bool LineReader::ReadLine(std::string& line) {
  line.clear();
  bool begun = false;
  for (;;) {
    if (begin_ == end_ && !Refill()) break;
    if (!begun) {
      line_begin_ = BufferOffset() + begin_;
      begun = true;
    }
    const char* start = buffer_.get() + begin_;
    const size_t available = end_ - begin_;
    const void* lf = std::memchr(start, '\n', available);
    if (lf != nullptr) {
      const size_t length = static_cast<const char*>(lf) - start;
      line.append(start, length);
      begin_ += length + 1;
      line_end_ = BufferOffset() + begin_;
      // Looks at the gathered line, not the buffer: the CR may have been the last byte before a
      // refill.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      CheckLength(line.size());
      ++lines_read_;
      return true;
    }
    line.append(start, available);
    begin_ = end_;
    // A CR or the end-of-file mark may still go: one byte more is allowed
    // while the line is gathered, so it never holds more than the limit and
    // one buffer.
    if (!line.empty()) CheckLength(line.size() - 1);
  }
  // End of file: what is left is a last line without line end, unless it is
  // only the old end-of-file mark.
  if (line.empty()) return false;
  // Everything read is consumed here. For "ab" and the mark, 3 bytes read give a line_end_ of 2.
  line_end_ = bytes_read_;
  if (line.back() == '\x1A') {
    line.pop_back();
    --line_end_;
    if (line.empty()) return false;
  }
  // The loop let one byte too many pass; unless it was the mark, the line fails here.
  CheckLength(line.size());
  ++lines_read_;
  return true;
}

bool LineReader::ReadLine(std::string_view& line) {
  // An empty buffer, as at the first call, also takes the gathering path, which refills it.
  const char* start = buffer_.get() + begin_;
  const size_t available = end_ - begin_;
  const void* lf =
      available == 0 ? nullptr : std::memchr(start, '\n', available);
  if (lf == nullptr) {
    // The line runs over the end of the buffer, or the file ends.
    if (!ReadLine(gathered_)) {
      line = std::string_view();
      return false;
    }
    line = gathered_;
    return true;
  }
  size_t length = static_cast<const char*>(lf) - start;
  line_begin_ = BufferOffset() + begin_;
  begin_ += length + 1;
  line_end_ = BufferOffset() + begin_;
  // Shortens the view alone: "ab\r\n" at offset 10 gives two bytes, yet line_end_ is 14.
  if (length > 0 && start[length - 1] == '\r') --length;
  ++lines_read_;
  line = std::string_view(start, length);
  return true;
}

void LineReader::CheckLength(size_t length) const {
  if (length <= max_line_length_) return;
  // The failing line is not counted yet: after two good lines this is 3.
  const int64_t line = lines_read_ + 1;
  throw MakeLineFault(display_path_, line,
                      "Zeile " + std::to_string(line) + " ist l\x84nger als " +
                          std::to_string(max_line_length_ >> 20) + " MiB");
}

}  // namespace folianto
