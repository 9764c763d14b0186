#include "io/spill_file.h"

#include <algorithm>
#include <cstddef>

#include "io/file_fault.h"
#include "io/temporary_names.h"

namespace folianto {

namespace {

// A chunk of a SpillFile: its header, then its bytes.
struct ChunkHeader {
  uint64_t next;  // the offset of the next chunk of the chain, or kNoChunk
  uint64_t size;  // of the bytes behind the header
};

template <typename T>
std::string_view AsBytes(const T& value) {
  return std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

SpillFile::SpillFile(std::vector<std::string> host_folders,
                     std::string display_path)
    : host_folders_(std::move(host_folders)),
      display_path_(std::move(display_path)) {}

void SpillFile::Open() {
  int first_error = ENOENT;  // without any folder
  for (size_t i = 0; i < host_folders_.size(); ++i) {
    const std::string& folder = host_folders_[i];
    fd_ = OpenUnnamedFile(folder);
    if (fd_.valid()) return;
    // File systems without unnamed files: a file of its own name, removed
    // at once, so that it vanishes with the process whatever happens.
    CreatedTemporary created =
        CreateTemporaryFile(folder + "/spill", /*read_too=*/true);
    if (created.fd.valid()) {
      RemoveEntry(created.path);
      ForgetTemporary(created.path);
      fd_ = std::move(created.fd);
      return;
    }
    if (i == 0) first_error = created.error;
  }
  throw TemporaryFault(host_folders_.empty()
                           ? std::string_view(".")
                           : std::string_view(host_folders_[0]),
                       first_error);
}

uint64_t SpillFile::AppendChunk(uint64_t previous, std::string_view bytes) {
  if (!fd_.valid()) Open();
  const uint64_t offset = end_;
  const ChunkHeader header{kNoChunk, bytes.size()};
  // The link from the chain's last chunk is set only once the chunk it
  // points to is written.
  int error = WriteAllAt(fd_, AsBytes(header), offset);
  if (error == 0) error = WriteAllAt(fd_, bytes, offset + sizeof header);
  if (error == 0 && previous != kNoChunk) {
    error = WriteAllAt(fd_, AsBytes(offset),
                       previous + offsetof(ChunkHeader, next));
  }
  if (error != 0) {
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
  }
  end_ = offset + sizeof header + bytes.size();
  return offset;
}

void SpillFile::CopyChain(uint64_t first, AtomicFile& out) {
  char piece[1 << 14];
  for (uint64_t chunk = first; chunk != kNoChunk;) {
    ChunkHeader header{};
    if (const int error = ReadAllAt(fd_, &header, sizeof header, chunk);
        error != 0) {
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
    }
    for (uint64_t done = 0; done < header.size;) {
      const size_t want = static_cast<size_t>(
          std::min<uint64_t>(header.size - done, sizeof piece));
      if (const int error =
              ReadAllAt(fd_, piece, want, chunk + sizeof header + done);
          error != 0) {
        throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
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
