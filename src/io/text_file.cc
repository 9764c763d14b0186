#include "io/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "io/console.h"
#include "io/file_fault.h"
#include "io/replaced_file_closer.h"
#include "io/temporary_files.h"

namespace folianto {

namespace {

constexpr size_t kBufferSize = 1 << 16;  // of LineReader
// The piece in which a file in place is read to be compared or copied.
constexpr size_t kComparePiece = 1 << 16;

// The program's texts of the file faults, in code page 437.
constexpr std::string_view kFile = "Datei";
constexpr std::string_view kCannotOpen = "kann nicht ge\x94" "ffnet werden";
constexpr std::string_view kCannotRead = "kann nicht gelesen werden";
constexpr std::string_view kCannotCreate = "kann nicht angelegt werden";
constexpr std::string_view kCannotWrite = "kann nicht geschrieben werden";
constexpr std::string_view kCannotReplace = "kann nicht ersetzt werden";

// Writes all of `bytes`; false with errno set when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes all of `bytes` at `offset`; false with errno set when a write
// fails.
bool PwriteAll(int fd, std::string_view bytes, uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes at `offset`; false with errno set when a read
// fails or the file ends before.
bool PreadAll(int fd, void* bytes, size_t size, uint64_t offset) {
  char* at = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::pread(fd, at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

template <typename T>
std::string_view AsBytes(const T& value) {
  return std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
}

FileFault NotRegular(const std::string& display_path) {
  return FileFault("Folianto: " + Cp437ToUtf8(kFile) + " " + display_path +
                   Cp437ToUtf8(" ist keine gew\x94hnliche Datei"));
}

// Whether `host_path` names a regular file, or a symbolic link to one;
// also true when it names nothing, which the open then reports.
bool IsRegularFile(const std::string& host_path) {
  struct stat info;
  return ::stat(host_path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

}  // namespace

LineReader::LineReader(const std::string& host_path, std::string display_path)
    : host_path_(host_path),
      display_path_(std::move(display_path)),
      buffer_(new char[kBufferSize]) {
  // A folder, a FIFO or a device is refused before it is opened: opening a
  // FIFO would wait for a writer, and reading a device may never end. The
  // open itself does not wait either, and what it opened is checked again.
  if (!IsRegularFile(host_path)) throw NotRegular(display_path_);
  do {
    fd_ = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotOpen, errno);
  }
  struct stat info;
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw NotRegular(display_path_);
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

LineReader::LineReader(LineReader&& other) noexcept
    : fd_(other.fd_),
      host_path_(std::move(other.host_path_)),
      display_path_(std::move(other.display_path_)),
      buffer_(std::move(other.buffer_)),
      bytes_read_(other.bytes_read_),
      line_begin_(other.line_begin_),
      line_end_(other.line_end_),
      begin_(other.begin_),
      end_(other.end_),
      at_end_(other.at_end_),
      lines_read_(other.lines_read_),
      at_start_(other.at_start_),
      gathered_(std::move(other.gathered_)) {
  other.fd_ = -1;
}

bool LineReader::Refill() {
  if (at_end_) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, errno);
    }
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    bytes_read_ += static_cast<uint64_t>(n);
    if (n == 0) at_end_ = true;
    if (at_start_ && n > 0) {
      at_start_ = false;
      SkipByteOrderMark();
    }
    return n > 0;
  }
}

void LineReader::SkipByteOrderMark() {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // A short first read cannot hide the mark.
  while (end_ < kMark.size()) {
    const ssize_t n = ::read(fd_, buffer_.get() + end_, kBufferSize - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, errno);
    }
    if (n == 0) break;
    end_ += static_cast<size_t>(n);
    bytes_read_ += static_cast<uint64_t>(n);
  }
  if (std::string_view(buffer_.get(), end_).substr(0, kMark.size()) == kMark) {
    begin_ = kMark.size();
  }
}

void LineReader::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, errno);
  }
  begin_ = 0;
  end_ = 0;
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
  if (size > 0 && !PreadAll(fd_, bytes.data(), size, offset)) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, errno);
  }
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
  line_end_ = bytes_read_;
  if (line.back() == '\x1A') {
    line.pop_back();
    --line_end_;
    if (line.empty()) return false;
  }
  CheckLength(line.size());
  ++lines_read_;
  return true;
}

bool LineReader::ReadLine(std::string_view& line) {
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
  if (length > 0 && start[length - 1] == '\r') --length;
  ++lines_read_;
  line = std::string_view(start, length);
  return true;
}

void LineReader::CheckLength(size_t length) const {
  if (length <= kMaxLineLength) return;
  throw FileFault("Folianto: " + Cp437ToUtf8(kFile) + " " + display_path_ +
                  Cp437ToUtf8(": Zeile " + std::to_string(lines_read_ + 1) +
                              " ist l\x84nger als 16 MiB"));
}

AtomicFile::AtomicFile(std::string target_host_path, std::string display_path,
                       std::vector<std::string> stale_paths, size_t buffer_size,
                       ReplacedFileCloser* closer)
    : BufferedWriter(buffer_size),
      target_path_(std::move(target_host_path)),
      display_path_(std::move(display_path)),
      stale_paths_(std::move(stale_paths)),
      closer_(closer) {
  Flush();  // allocates the buffer
  // Only a regular file under the target's own spelling is compared; any
  // other entry (none, a link, a folder, a file that cannot be read) is
  // replaced as it always was. O_NONBLOCK keeps a FIFO from blocking the
  // open; it changes nothing for a regular file.
  if (stale_paths_.empty()) {
    int fd;
    do {
      fd = ::open(target_path_.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    struct stat info;
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      old_fd_ = fd;
      replaces_ = true;
      kept_mode_ = info.st_mode & 07777;
      kept_owner_ = info.st_uid;
      kept_group_ = info.st_gid;
      return;
    }
    if (fd >= 0) ::close(fd);
  }
  CreateTemporary();
}

AtomicFile::~AtomicFile() { Discard(); }

// Only the BufferedWriter part of `other` is moved to the base; its own
// members are taken one by one.
// NOLINTBEGIN(bugprone-use-after-move)
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : BufferedWriter(std::move(other)),
      fd_(other.fd_),
      old_fd_(other.old_fd_),
      agreed_(other.agreed_),
      target_path_(std::move(other.target_path_)),
      temp_path_(std::move(other.temp_path_)),
      display_path_(std::move(other.display_path_)),
      stale_paths_(std::move(other.stale_paths_)),
      closer_(other.closer_),
      kept_mode_(other.kept_mode_),
      kept_owner_(other.kept_owner_),
      kept_group_(other.kept_group_),
      replaces_(other.replaces_),
      committed_(other.committed_) {
  other.fd_ = -1;
  other.old_fd_ = -1;
  other.committed_ = true;  // the moved-from object owns no file
}
// NOLINTEND(bugprone-use-after-move)

void AtomicFile::CreateTemporary() {
  CreatedTemporary created = CreateTemporaryFile(target_path_);
  if (created.fd < 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotCreate,
                                 created.error);
  }
  fd_ = created.fd;
  temp_path_ = std::move(created.path);
  if (replaces_) {
    // The new file keeps what the user set up on the old one: its owner
    // and group where the process may set them, then its permission bits.
    if (::fchown(fd_, kept_owner_, kept_group_) != 0) {
      // Not the owner: the file is the process's own.
    }
    ::fchmod(fd_, kept_mode_);
  }
}

void AtomicFile::Discard() noexcept {
  if (committed_) return;
  committed_ = true;
  if (old_fd_ >= 0) ::close(old_fd_);
  old_fd_ = -1;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    ForgetTemporary(temp_path_);
  }
}

void AtomicFile::Drain(std::string_view bytes) {
  if (old_fd_ >= 0) {
    Compare(bytes);
  } else {
    WriteToTemporary(bytes);
  }
}

void AtomicFile::WriteToTemporary(std::string_view bytes) {
  if (!WriteAll(fd_, bytes)) {
    const int error = errno;
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
  }
}

void AtomicFile::Compare(std::string_view bytes) {
  char old[kComparePiece];
  while (!bytes.empty()) {
    const ssize_t n = ::read(old_fd_, old, std::min(bytes.size(), sizeof old));
    if (n < 0 && errno == EINTR) continue;
    // A read that fails or ends early, or bytes that differ: the file is
    // formed anew from here. Only whole agreeing pieces count as agreed, so
    // the rest of `bytes` continues the old file's first `agreed_` bytes.
    if (n <= 0 || std::memcmp(old, bytes.data(), static_cast<size_t>(n)) != 0) {
      Diverge();
      WriteToTemporary(bytes);
      return;
    }
    agreed_ += static_cast<uint64_t>(n);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void AtomicFile::Diverge() {
  try {
    CreateTemporary();
  } catch (const FileFault&) {
    Discard();
    throw;
  }
  // The agreeing part is copied within the kernel where it can be; what
  // that leaves, or all of it, goes through a buffer, which also gives a
  // failure its proper message.
  uint64_t offset = 0;
  while (offset < agreed_) {
    loff_t from = static_cast<loff_t>(offset);
    const ssize_t n = ::copy_file_range(
        old_fd_, &from, fd_, nullptr,
        static_cast<size_t>(std::min<uint64_t>(agreed_ - offset, 1 << 30)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    offset += static_cast<uint64_t>(n);
  }
  char piece[kComparePiece];
  while (offset < agreed_) {
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(agreed_ - offset, sizeof piece));
    const ssize_t n = ::pread(old_fd_, piece, want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The part that agreed a moment ago cannot be read again.
      const int error = n < 0 ? errno : EIO;
      Discard();
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, error);
    }
    WriteToTemporary(std::string_view(piece, static_cast<size_t>(n)));
    offset += static_cast<uint64_t>(n);
  }
  ::close(old_fd_);
  old_fd_ = -1;
}

void AtomicFile::Commit() {
  Flush();
  if (old_fd_ >= 0) {
    // Every byte agreed; the old file must end here as well.
    char more;
    ssize_t n;
    do {
      n = ::read(old_fd_, &more, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
      ::close(old_fd_);
      old_fd_ = -1;
      committed_ = true;
      return;
    }
    Diverge();
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
  }
  // Another spelling of the target that is a folder cannot be removed
  // after the rename; it would stay beside the new file and make the name
  // ambiguous. Like a folder under the target's own spelling, it cannot be
  // replaced, and the target stays as it was.
  for (const std::string& stale : stale_paths_) {
    struct stat info;
    if (::lstat(stale.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      Discard();
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotReplace,
                                   EISDIR);
    }
  }
  // The file in place is held across the rename, so that the closer, not
  // the rename, frees its blocks.
  int replaced = -1;
  if (closer_ != nullptr && replaces_) {
    replaced = ::open(target_path_.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  {
    // An interruption between the rename and the removal of the other
    // spellings would leave two entries for one name.
    const InterruptsDeferred deferred;
    try {
      RenameOverTarget();
    } catch (const FileFault&) {
      if (replaced >= 0) ::close(replaced);
      throw;
    }
    committed_ = true;
    ForgetTemporary(temp_path_);
    // Entries that named the same file under another letter case are gone
    // after the run.
    for (const std::string& stale : stale_paths_) ::unlink(stale.c_str());
  }
  if (replaced >= 0) closer_->Close(replaced);
}

void AtomicFile::RenameOverTarget() {
  if (::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
    const int error = errno;
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotReplace, error);
  }
}

namespace {

// A chunk of a SpillFile: its header, then its bytes.
struct ChunkHeader {
  uint64_t next;  // the offset of the next chunk of the chain, or kNoChunk
  uint64_t size;  // of the bytes behind the header
};

}  // namespace

SpillFile::SpillFile(std::string host_folder, std::string display_path)
    : host_folder_(std::move(host_folder)),
      display_path_(std::move(display_path)) {}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

SpillFile::SpillFile(SpillFile&& other) noexcept
    : fd_(other.fd_),
      end_(other.end_),
      host_folder_(std::move(other.host_folder_)),
      display_path_(std::move(other.display_path_)) {
  other.fd_ = -1;
}

void SpillFile::Open() {
#ifdef O_TMPFILE
  const char* folder = host_folder_.empty() ? "." : host_folder_.c_str();
  do {
    fd_ = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ >= 0) return;
#endif
  // File systems without unnamed files: a file of its own name, removed at
  // once, so that it vanishes with the process whatever happens.
  CreatedTemporary created = CreateTemporaryFile(
      (host_folder_.empty() ? std::string(".") : host_folder_) + "/spill",
      /*read_too=*/true);
  if (created.fd < 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotCreate,
                                 created.error);
  }
  ::unlink(created.path.c_str());
  ForgetTemporary(created.path);
  fd_ = created.fd;
}

uint64_t SpillFile::AppendChunk(uint64_t previous, std::string_view bytes) {
  if (fd_ < 0) Open();
  const uint64_t offset = end_;
  const ChunkHeader header{kNoChunk, bytes.size()};
  // The link from the chain's last chunk is set only once the chunk it
  // points to is written.
  if (!PwriteAll(fd_, AsBytes(header), offset) ||
      !PwriteAll(fd_, bytes, offset + sizeof header) ||
      (previous != kNoChunk &&
       !PwriteAll(fd_, AsBytes(offset),
                  previous + offsetof(ChunkHeader, next)))) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, errno);
  }
  end_ = offset + sizeof header + bytes.size();
  return offset;
}

void SpillFile::CopyChain(uint64_t first, AtomicFile& out) {
  char piece[1 << 14];
  for (uint64_t chunk = first; chunk != kNoChunk;) {
    ChunkHeader header{};
    if (!PreadAll(fd_, &header, sizeof header, chunk)) {
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, errno);
    }
    for (uint64_t done = 0; done < header.size;) {
      const size_t want = static_cast<size_t>(
          std::min<uint64_t>(header.size - done, sizeof piece));
      if (!PreadAll(fd_, piece, want, chunk + sizeof header + done)) {
        throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, errno);
      }
      out.Write(std::string_view(piece, want));
      done += want;
    }
    chunk = header.next;
  }
}

SpilledText::SpilledText(SpillFile& spill, size_t memory_limit)
    : BufferedWriter(memory_limit), spill_(&spill) {}

// Only the BufferedWriter part of `other` is moved to the base; its own
// members are taken one by one.
// NOLINTBEGIN(bugprone-use-after-move)
SpilledText::SpilledText(SpilledText&& other) noexcept
    : BufferedWriter(std::move(other)),
      spill_(other.spill_),
      first_chunk_(other.first_chunk_),
      last_chunk_(other.last_chunk_) {
  other.first_chunk_ = SpillFile::kNoChunk;
  other.last_chunk_ = SpillFile::kNoChunk;
}
// NOLINTEND(bugprone-use-after-move)

void SpilledText::Drain(std::string_view bytes) {
  last_chunk_ = spill_->AppendChunk(last_chunk_, bytes);
  if (first_chunk_ == SpillFile::kNoChunk) first_chunk_ = last_chunk_;
}

void SpilledText::CopyTo(AtomicFile& out) {
  spill_->CopyChain(first_chunk_, out);
  const std::string_view rest = Buffered();
  if (!rest.empty()) out.Write(rest);  // no buffer yet: no bytes to copy
}

}  // namespace folianto
