#include "io/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/console.h"
#include "io/file_fault.h"
#include "io/temporary_files.h"

namespace folianto {

namespace {

constexpr size_t kBufferSize = 1 << 16;  // of LineReader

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
    : display_path_(std::move(display_path)), buffer_(new char[kBufferSize]) {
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
      display_path_(std::move(other.display_path_)),
      buffer_(std::move(other.buffer_)),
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
  }
  if (std::string_view(buffer_.get(), end_).substr(0, kMark.size()) == kMark) {
    begin_ = kMark.size();
  }
}

bool LineReader::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (begin_ == end_ && !Refill()) break;
    const char* start = buffer_.get() + begin_;
    const size_t available = end_ - begin_;
    const void* lf = std::memchr(start, '\n', available);
    if (lf != nullptr) {
      const size_t length = static_cast<const char*>(lf) - start;
      line.append(start, length);
      begin_ += length + 1;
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
  if (line.back() == '\x1A') {
    line.pop_back();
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
  begin_ += length + 1;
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
                       std::vector<std::string> stale_paths, size_t buffer_size)
    : target_path_(std::move(target_host_path)),
      display_path_(std::move(display_path)),
      stale_paths_(std::move(stale_paths)),
      buffer_(new char[std::max<size_t>(buffer_size, 1)]),
      buffer_size_(std::max<size_t>(buffer_size, 1)) {
  CreatedTemporary created = CreateTemporaryFile(target_path_);
  if (created.fd < 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotCreate,
                                 created.error);
  }
  fd_ = created.fd;
  temp_path_ = std::move(created.path);
}

AtomicFile::~AtomicFile() { Discard(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(other.fd_),
      target_path_(std::move(other.target_path_)),
      temp_path_(std::move(other.temp_path_)),
      display_path_(std::move(other.display_path_)),
      stale_paths_(std::move(other.stale_paths_)),
      buffer_(std::move(other.buffer_)),
      buffer_size_(other.buffer_size_),
      used_(other.used_),
      committed_(other.committed_) {
  other.fd_ = -1;
  other.committed_ = true;  // the moved-from object owns no temporary file
}

void AtomicFile::Discard() noexcept {
  if (committed_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_path_.c_str());
  ForgetTemporary(temp_path_);
  committed_ = true;
}

void AtomicFile::Flush() {
  if (!WriteAll(fd_, std::string_view(buffer_.get(), used_))) {
    const int error = errno;
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
  }
  used_ = 0;
}

void AtomicFile::WriteThrough(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == buffer_size_) Flush();
    const size_t n = std::min(bytes.size(), buffer_size_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void AtomicFile::Commit() {
  Flush();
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
  // An interruption between the rename and the removal of the other
  // spellings would leave two entries for one name.
  const InterruptsDeferred deferred;
  if (::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
    const int error = errno;
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotReplace, error);
  }
  committed_ = true;
  ForgetTemporary(temp_path_);
  // Entries that named the same file under another letter case are gone
  // after the run.
  for (const std::string& stale : stale_paths_) ::unlink(stale.c_str());
}

SpillFile::SpillFile(std::string host_folder, std::string display_path,
                     size_t memory_limit)
    : host_folder_(std::move(host_folder)),
      display_path_(std::move(display_path)),
      memory_limit_(std::max<size_t>(memory_limit, 1)) {}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

SpillFile::SpillFile(SpillFile&& other) noexcept
    : fd_(other.fd_),
      host_folder_(std::move(other.host_folder_)),
      display_path_(std::move(other.display_path_)),
      buffer_(std::move(other.buffer_)),
      memory_limit_(other.memory_limit_),
      used_(other.used_) {
  other.fd_ = -1;
  other.used_ = 0;
}

void SpillFile::OpenFile() {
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

void SpillFile::Spill() {
  if (used_ == 0) return;
  if (fd_ < 0) OpenFile();
  if (!WriteAll(fd_, std::string_view(buffer_.get(), used_))) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, errno);
  }
  used_ = 0;
}

void SpillFile::WriteThrough(std::string_view bytes) {
  if (buffer_ == nullptr) buffer_.reset(new char[memory_limit_]);
  while (!bytes.empty()) {
    if (used_ == memory_limit_) Spill();
    const size_t n = std::min(bytes.size(), memory_limit_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void SpillFile::CopyTo(AtomicFile& out) {
  if (fd_ >= 0) {
    char chunk[1 << 14];
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(fd_, chunk, sizeof chunk, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, errno);
      }
      if (n == 0) break;
      out.Write(std::string_view(chunk, static_cast<size_t>(n)));
      offset += n;
    }
  }
  if (used_ > 0) out.Write(std::string_view(buffer_.get(), used_));
}

}  // namespace folianto
