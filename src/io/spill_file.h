// Scratch space beyond memory: SpillFile, an unnamed file that is never an
// output, and SpilledText, a text set aside in memory and, beyond its
// limit, in a SpillFile, to be copied into an output later.
#ifndef FOLIANTO_IO_SPILL_FILE_H_
#define FOLIANTO_IO_SPILL_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/atomic_file.h"
#include "io/buffered_writer.h"
#include "io/fd.h"

namespace folianto {

// An anonymous file that vanishes when it is closed, in which many
// SpilledTexts set aside what does not fit in their memory: one descriptor
// however many texts use it. Each text's pieces lie in the file as a chain
// of chunks in the order they were written. Faults of reading and writing
// name `display_path`, the file that the texts are meant for, and throw
// FileFault. The file is opened by the first chunk, in the first of
// `host_folders` where it can be created; when none can take it, the fault
// names the first folder with its reason.
class SpillFile {
 public:
  // The offset of no chunk: the end of a chain.
  static constexpr uint64_t kNoChunk = ~uint64_t{0};

  SpillFile(std::vector<std::string> host_folders, std::string display_path);
  SpillFile(SpillFile&& other) noexcept = default;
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

  Fd fd_;
  uint64_t end_ = 0;  // where the next chunk goes
  std::vector<std::string> host_folders_;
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

#endif  // FOLIANTO_IO_SPILL_FILE_H_
