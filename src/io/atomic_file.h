// AtomicFile, an output file that is compared with the file in place and
// written, only where it differs, under a temporary name that its Commit
// renames over the target.
#ifndef FOLIANTO_IO_ATOMIC_FILE_H_
#define FOLIANTO_IO_ATOMIC_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/buffered_writer.h"
#include "io/fd.h"

namespace folianto {

class CommitGate;
class InputFiles;
class ReplacedFileCloser;
class WriteBehind;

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
// as it is by Commit(): same inode, same modification time. A file in place
// that another program changes while it is compared is never mixed into
// the new one: it is a file fault, and that file stays as it is.
//
// A replaced file's permission bits go to the new file, and so do its
// owner and group where the process may set them; a new file gets 0666
// less the umask. An output that is a symbolic link, under the target's
// spelling or another, is a file fault: the link and what it points to
// stay as they are.
class AtomicFile : public BufferedWriter {
 public:
  static constexpr size_t kDefaultBufferSize = 1 << 16;

  // `stale_paths` are entries that name the same file under another letter
  // case; Commit() removes them after the rename (the target is then always
  // written). `buffer_size` bytes are gathered before each write to the
  // file; writers that keep many files open at once take a smaller buffer.
  // A file that Commit() replaces is closed for the last time by `closer`
  // when one is given (it must outlive the commit), at once otherwise.
  // With `inputs`, the target is replaced only while none of them has
  // changed (InputFiles::CheckUnchanged), so that no output formed from a
  // changed input is put in place; they must outlive the commit. With a
  // `gate` (which must outlive the file), Commit() hands the replacing of
  // the target to it (io/commit_gate.h), and the inputs are looked at when
  // the gate replaces it.
  AtomicFile(std::string target_host_path, std::string display_path,
             std::vector<std::string> stale_paths = {},
             size_t buffer_size = kDefaultBufferSize,
             ReplacedFileCloser* closer = nullptr,
             const InputFiles* inputs = nullptr, CommitGate* gate = nullptr);
  ~AtomicFile() override;
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;

  // Seal(), then Replace(), or, with a gate, hands the sealed file to the
  // gate, which replaces the target now or in its turn.
  void Commit();

  // The steps of Commit(). Seal() writes what is buffered, ends the
  // comparison and closes the temporary file: after it the file holds no
  // descriptor, and only Replace() or the destructor are left to call.
  // Replace() renames the temporary file over the target, unless every
  // byte agreed with the file in place.
  void Seal();
  void Replace();

  const std::string& display_path() const { return display_path_; }

  // From now on, full buffers of the temporary file are written by
  // `behind` (io/write_behind.h), whose buffers are this file's size,
  // while the caller goes on; Seal() and Discard() wait for them. `behind`
  // must outlive the file until it is sealed or discarded.
  void WriteBehindBy(WriteBehind* behind);

 private:
  // What the file is doing: comparing the bytes with the file in place
  // (`old_` open, no temporary file yet), writing them to the temporary
  // file (`temporary_` open), sealed (the temporary file written and
  // closed, to be renamed), or done (committed, left as it was, or
  // discarded: it holds nothing).
  enum class State { kComparing, kWriting, kSealed, kDone };

  // Takes note of the entry at `path` (shown as `display`) that the commit
  // replaces, when it is not compared: the status of a regular file, for
  // its mode and owner. Throws when it is a symbolic link.
  void NoteEntryInPlace(const std::string& path, const std::string& display);

  void Drain(std::string_view bytes) override;
  // Compares `bytes` with the old file from where the last piece ended and
  // starts the temporary file at the first difference.
  void Compare(std::string_view bytes);
  // Ends the comparison: starts the temporary file with the bytes that
  // agreed so far, copied from the old file, and closes the old file.
  void Diverge();
  void CopyAgreedPart();
  // Throws when the file in place is no longer the one compared.
  void CheckOldFileUnchanged();
  void WriteToTemporary(std::string_view bytes);
  // Waits for the writes handed to the write-behind and throws the fault of
  // the first that failed.
  void FinishWritesBehind();
  // The one place where the temporary file is created.
  void CreateTemporary();
  // Gives the temporary file what the user set up on the file it
  // replaces (io/fd.h: TakeOverAccess).
  void TakeOverAccess();

  // The steps of Commit().
  // Whether the old file, every byte of which agreed, ends here as well.
  bool OldFileEndsHere();
  void CloseTemporary();
  // Throws when the target is a symbolic link, or another spelling of it
  // is a link or a folder.
  void RefuseUnreplaceableEntries();
  // Throws when one of the inputs changed.
  void RefuseAfterChangedInputs();
  // A descriptor of the file in place for the closer, held across the
  // rename so that the closer, not the rename, frees its blocks.
  Fd HoldReplacedFile();
  // The one place where the temporary file is renamed over the target;
  // the other spellings go with it.
  void RenameOverTarget();

  // How the other spelling `stale` of the target is named in messages.
  std::string StaleDisplayPath(const std::string& stale) const;

  // Closes what is open and removes the temporary file, if there is one:
  // the one place where it is removed.
  void Discard() noexcept;

  State state_ = State::kWriting;
  Fd temporary_;         // the temporary file, once it is started
  Fd old_;               // the file in place, while it is being compared
  uint64_t agreed_ = 0;  // bytes of the old file that agree so far
  std::string target_path_;
  std::string temp_path_;
  std::string display_path_;
  std::vector<std::string> stale_paths_;
  ReplacedFileCloser* closer_;
  const InputFiles* inputs_;
  CommitGate* gate_;
  WriteBehind* behind_ = nullptr;
  // The status of the regular file that the commit replaces, if there is
  // one, as it was at the start: under the target's spelling (the file
  // compared) or another.
  std::optional<FileStatus> in_place_;
  std::string in_place_path_;  // the host path of that file
};

}  // namespace folianto

#endif  // FOLIANTO_IO_ATOMIC_FILE_H_
