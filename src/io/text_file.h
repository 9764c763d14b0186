// Text files: a streaming line reader and an atomically replaced output file.
#ifndef FOLIANTO_IO_TEXT_FILE_H_
#define FOLIANTO_IO_TEXT_FILE_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/buffered_writer.h"

namespace folianto {

class ReplacedFileCloser;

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
  const std::string& host_path() const { return host_path_; }

  // Starts again before the first line, through the same descriptor: a
  // file that was replaced meanwhile is read again as it was opened.
  void Rewind();

  // Where the line read last lies in the file: its first byte (behind a
  // byte order mark), and the byte behind its line end (an end-of-file
  // mark is not part of it). The line end is the bytes between the line's
  // own bytes and line_end().
  uint64_t line_begin() const { return line_begin_; }
  uint64_t line_end() const { return line_end_; }
  // The bytes read from the file so far: its size, once ReadLine has
  // returned false.
  uint64_t bytes_read() const { return bytes_read_; }

  // Reads the `size` bytes at `offset` of the file into `bytes` through the
  // reader's descriptor. Throws FileFault when they cannot be read.
  void ReadAt(uint64_t offset, size_t size, std::string& bytes) const;

  // The descriptor of the open file, for its status; the reader owns it.
  int descriptor() const { return fd_; }

 private:
  // The file offset of buffer_[0].
  uint64_t BufferOffset() const { return bytes_read_ - end_; }
  bool Refill();
  // Throws the fault of an overlong line when `length` exceeds the limit.
  void CheckLength(size_t length) const;
  void SkipByteOrderMark();

  int fd_ = -1;
  std::string host_path_;
  std::string display_path_;
  std::unique_ptr<char[]> buffer_;
  uint64_t bytes_read_ = 0;  // from the descriptor, in all
  uint64_t line_begin_ = 0;
  uint64_t line_end_ = 0;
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
//
// A target that is in place as a regular file under the given spelling is
// compared with the bytes as they come, piece by piece: while they agree,
// nothing is written and no temporary file exists. At the first difference
// (or when the old file turns out longer or shorter) the temporary file is
// started with the agreeing part, copied from the old file, and the file is
// formed and committed as any other. A file whose bytes all agree is left
// as it is by Commit(): same inode, same modification time. A file that
// replaces one in place keeps its permission bits, and its owner and group
// where the process may set them.
class AtomicFile : public BufferedWriter {
 public:
  static constexpr size_t kDefaultBufferSize = 1 << 16;

  // `stale_paths` are entries that name the same file under another letter
  // case; Commit() removes them after the rename (the target is then always
  // written). `buffer_size` bytes are gathered before each write to the
  // file; writers that keep many files open at once take a smaller buffer.
  // A file that Commit() replaces is closed for the last time by `closer`
  // when one is given (it must outlive the commit), at once otherwise.
  AtomicFile(std::string target_host_path, std::string display_path,
             std::vector<std::string> stale_paths = {},
             size_t buffer_size = kDefaultBufferSize,
             ReplacedFileCloser* closer = nullptr);
  ~AtomicFile() override;
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;

  void Commit();

  const std::string& display_path() const { return display_path_; }

 private:
  void Drain(std::string_view bytes) override;
  // Compares `bytes` with the old file from where the last piece ended and
  // starts the temporary file at the first difference.
  void Compare(std::string_view bytes);
  // Ends the comparison: starts the temporary file with the bytes that
  // agreed so far and closes the old file.
  void Diverge();
  void WriteToTemporary(std::string_view bytes);
  // The one place where the temporary file is created.
  void CreateTemporary();
  // The one place where it is renamed over the target.
  void RenameOverTarget();
  // Closes what is open and removes the temporary file, if there is one:
  // the one place where it is removed.
  void Discard() noexcept;

  int fd_ = -1;          // the temporary file, once it is started
  int old_fd_ = -1;      // the file in place, while it is being compared
  uint64_t agreed_ = 0;  // bytes of the old file that agree so far
  std::string target_path_;
  std::string temp_path_;
  std::string display_path_;
  std::vector<std::string> stale_paths_;
  ReplacedFileCloser* closer_;
  // What the file in place had, for the file that replaces it.
  unsigned kept_mode_ = 0;
  unsigned kept_owner_ = 0;
  unsigned kept_group_ = 0;
  bool replaces_ = false;  // a regular file was in place at the start
  bool committed_ = false;
};

// An anonymous file in `host_folder` that vanishes when it is closed, in
// which many SpilledTexts set aside what does not fit in their memory: one
// descriptor however many texts use it. Each text's pieces lie in the file
// as a chain of chunks in the order they were written. Faults name
// `display_path`, the file that the texts are meant for, and throw
// FileFault. The file is opened by the first chunk.
class SpillFile {
 public:
  // The offset of no chunk: the end of a chain.
  static constexpr uint64_t kNoChunk = ~uint64_t{0};

  SpillFile(std::string host_folder, std::string display_path);
  ~SpillFile();
  SpillFile(SpillFile&& other) noexcept;
  SpillFile& operator=(SpillFile&&) = delete;
  SpillFile(const SpillFile&) = delete;

  // Appends `bytes` as a chunk that follows the chunk at `previous` in its
  // chain (kNoChunk: a new chain) and returns the new chunk's offset.
  uint64_t AppendChunk(uint64_t previous, std::string_view bytes);
  // Appends the chunks of the chain that begins at `first`, in order, to
  // `out`.
  void CopyChain(uint64_t first, AtomicFile& out);

 private:
  void Open();

  int fd_ = -1;
  uint64_t end_ = 0;  // where the next chunk goes
  std::string host_folder_;
  std::string display_path_;
};

// Text set aside while a file is being written and copied into it later in
// one piece: up to `memory_limit` bytes stay in memory, the rest goes to
// `spill` in chunks of that size, so memory stays bounded however much is
// set aside. `spill` must outlive the text and stay where it is.
class SpilledText : public BufferedWriter {
 public:
  static constexpr size_t kDefaultMemoryLimit = 1 << 14;

  explicit SpilledText(SpillFile& spill,
                       size_t memory_limit = kDefaultMemoryLimit);
  SpilledText(SpilledText&& other) noexcept;
  SpilledText& operator=(SpilledText&&) = delete;
  SpilledText(const SpilledText&) = delete;

  // Appends everything written so far, in order, to `out`.
  void CopyTo(AtomicFile& out);

 private:
  void Drain(std::string_view bytes) override;

  SpillFile* spill_;
  uint64_t first_chunk_ = SpillFile::kNoChunk;
  uint64_t last_chunk_ = SpillFile::kNoChunk;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_TEXT_FILE_H_
