#include "io/atomic_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "io/commit_gate.h"
#include "io/file_fault.h"
#include "io/input_files.h"
#include "io/interrupts.h"
#include "io/platform.h"
#include "io/replaced_file_closer.h"
#include "io/temporary_names.h"
#include "io/write_behind.h"

namespace folianto {

namespace {

// The folder of the file at `path`, as messages show it.
std::string_view FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The piece in which a file in place is read to be compared or copied.
constexpr size_t kComparePiece = 1 << 16;

}  // namespace

AtomicFile::AtomicFile(std::string target_host_path, std::string display_path,
                       std::vector<std::string> stale_paths, size_t buffer_size,
                       ReplacedFileCloser* closer, const InputFiles* inputs,
                       CommitGate* gate)
    : BufferedWriter(buffer_size),
      target_path_(std::move(target_host_path)),
      display_path_(std::move(display_path)),
      stale_paths_(std::move(stale_paths)),
      closer_(closer),
      inputs_(inputs),
      gate_(gate) {
  // Only a regular file under the target's own spelling is compared.
  if (stale_paths_.empty()) {
    RegularFile in_place =
        OpenRegularFile(target_path_, /*follow_links=*/false);
    if (in_place.fd.valid()) {
      old_ = std::move(in_place.fd);
      in_place_ = in_place.status;
      in_place_path_ = target_path_;
      state_ = State::kComparing;
      return;
    }
    if (in_place.error != ENOENT) NoteEntryInPlace(target_path_, display_path_);
  }
  for (const std::string& stale : stale_paths_) {
    NoteEntryInPlace(stale, StaleDisplayPath(stale));
  }
  CreateTemporary();
}

void AtomicFile::NoteEntryInPlace(const std::string& path,
                                  const std::string& display) {
  // Any other entry is replaced (none, a file that cannot be read, a
  // folder, which the rename refuses), save a symbolic link.
  const std::optional<FileStatus> status =
      StatusOf(path, /*follow_links=*/false);
  if (!status.has_value()) return;
  if (status->link()) throw SymbolicLinkFault(display);
  if (status->regular() && !in_place_.has_value()) {
    in_place_ = status;
    in_place_path_ = path;
  }
}

AtomicFile::~AtomicFile() { Discard(); }

// Only the BufferedWriter part of `other` is moved to the base; its own
// members are taken one by one.
// NOLINTBEGIN(bugprone-use-after-move)
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : BufferedWriter(std::move(other)),
      state_(other.state_),
      temporary_(std::move(other.temporary_)),
      old_(std::move(other.old_)),
      agreed_(other.agreed_),
      target_path_(std::move(other.target_path_)),
      temp_path_(std::move(other.temp_path_)),
      display_path_(std::move(other.display_path_)),
      stale_paths_(std::move(other.stale_paths_)),
      closer_(other.closer_),
      inputs_(other.inputs_),
      gate_(other.gate_),
      behind_(other.behind_),
      in_place_(other.in_place_),
      in_place_path_(std::move(other.in_place_path_)) {
  other.state_ = State::kDone;  // the moved-from object holds nothing
}
// NOLINTEND(bugprone-use-after-move)

void AtomicFile::CreateTemporary() {
  CreatedTemporary created = CreateTemporaryFile(target_path_);
  if (!created.fd.valid()) {
    throw TemporaryFault(FolderOf(display_path_), created.error);
  }
  temporary_ = std::move(created.fd);
  temp_path_ = std::move(created.path);
  state_ = State::kWriting;
  TakeOverAccess();
}

void AtomicFile::TakeOverAccess() {
  if (!in_place_.has_value()) return;
  if (const int error =
          folianto::TakeOverAccess(temporary_, in_place_path_, *in_place_);
      error != 0) {
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
  }
}

void AtomicFile::WriteBehindBy(WriteBehind* behind) {
  if (behind != nullptr && behind->buffer_size() != buffer_size()) return;
  behind_ = behind;
}

void AtomicFile::FinishWritesBehind() {
  if (behind_ == nullptr) return;
  try {
    behind_->Finish();
  } catch (const FileFault&) {
    Discard();
    throw;
  }
}

void AtomicFile::Discard() noexcept {
  if (state_ == State::kDone) return;
  state_ = State::kDone;
  // No write handed over may meet the descriptor closed.
  if (behind_ != nullptr) behind_->Wait();
  old_.Reset();
  temporary_.Reset();
  if (!temp_path_.empty()) {
    RemoveEntry(temp_path_);
    ForgetTemporary(temp_path_);
  }
}

void AtomicFile::Drain(std::string_view bytes) {
  if (state_ == State::kComparing) {
    Compare(bytes);
  } else {
    WriteToTemporary(bytes);
  }
}

void AtomicFile::WriteToTemporary(std::string_view bytes) {
  if (behind_ != nullptr) {
    if (InBuffer(bytes)) {
      // The full buffer goes to the write-behind, which gives a free one.
      std::unique_ptr<char[]> full = TakeBuffer();
      try {
        PutBuffer(behind_->Write(temporary_, std::move(full),
                                 bytes.size(), display_path_));
      } catch (const FileFault&) {
        Discard();
        throw;
      }
      return;
    }
    // Bytes of the file's own are written after those handed over.
    FinishWritesBehind();
  }
  if (const int error = WriteAll(temporary_, bytes); error != 0) {
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
  }
}

void AtomicFile::Compare(std::string_view bytes) {
  char old[kComparePiece];
  while (!bytes.empty()) {
    const int64_t n = ReadSome(old_, old, std::min(bytes.size(), sizeof old));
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
  CopyAgreedPart();
  CheckOldFileUnchanged();
  old_.Reset();
}

void AtomicFile::CheckOldFileUnchanged() {
  // The file read is the file compared, and the target still names it:
  // otherwise the agreeing part copied may not be what was compared, or
  // the commit would replace another program's newer file.
  const std::optional<FileStatus> held = StatusOfOpen(old_);
  const std::optional<FileStatus> named =
      StatusOf(target_path_, /*follow_links=*/false);
  if (held.has_value() && named.has_value() &&
      SameFileUnchanged(*held, *in_place_) &&
      SameFileUnchanged(*named, *in_place_)) {
    return;
  }
  Discard();
  throw ChangedDuringRunFault(display_path_);
}

void AtomicFile::CopyAgreedPart() {
  // Within the kernel where it can be; what that leaves, or all of it, goes
  // through a buffer, which also gives a failure its proper message.
  uint64_t offset = 0;
  while (offset < agreed_) {
    const size_t n = CopyWithinKernel(
        old_, offset, temporary_,
        static_cast<size_t>(std::min<uint64_t>(agreed_ - offset, 1 << 30)));
    if (n == 0) break;
    offset += n;
  }
  char piece[kComparePiece];
  while (offset < agreed_) {
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(agreed_ - offset, sizeof piece));
    if (const int error = ReadAllAt(old_, piece, want, offset); error != 0) {
      // The part that agreed a moment ago cannot be read again.
      Discard();
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotRead, error);
    }
    WriteToTemporary(std::string_view(piece, want));
    offset += want;
  }
}

void AtomicFile::Commit() {
  Seal();
  if (gate_ != nullptr) {
    gate_->Commit(std::move(*this));
  } else {
    Replace();
  }
}

void AtomicFile::Seal() {
  Flush();
  if (state_ == State::kComparing) {
    if (OldFileEndsHere()) {
      // Every byte agreed: the file in place stays as it is.
      old_.Reset();
      ReleaseBuffer();
      state_ = State::kDone;
      return;
    }
    Diverge();
  }
  FinishWritesBehind();
  behind_ = nullptr;
  ReleaseBuffer();
  CloseTemporary();
  state_ = State::kSealed;
}

void AtomicFile::Replace() {
  if (state_ == State::kDone) return;
  RefuseUnreplaceableEntries();
  RefuseAfterChangedInputs();
  Fd replaced = HoldReplacedFile();
  RenameOverTarget();
  if (replaced.valid()) closer_->Close(std::move(replaced));
}

bool AtomicFile::OldFileEndsHere() {
  char more;
  return ReadSome(old_, &more, 1) == 0;
}

void AtomicFile::CloseTemporary() {
  const int error = temporary_.valid() ? temporary_.Close() : EBADF;
  if (error != 0) {
    Discard();
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotWrite, error);
  }
}

void AtomicFile::RefuseUnreplaceableEntries() {
  // A link put in place while the file was formed is refused as one found
  // at the start.
  if (IsSymbolicLink(target_path_)) {
    Discard();
    throw SymbolicLinkFault(display_path_);
  }
  // Another spelling of the target that is a folder cannot be removed
  // after the rename; it would stay beside the new file and make the name
  // ambiguous. Like a folder under the target's own spelling, it cannot be
  // replaced, and the target stays as it was.
  for (const std::string& stale : stale_paths_) {
    const std::optional<FileStatus> status =
        StatusOf(stale, /*follow_links=*/false);
    if (!status.has_value()) continue;
    if (status->link()) {
      Discard();
      throw SymbolicLinkFault(StaleDisplayPath(stale));
    }
    if (status->folder()) {
      Discard();
      throw MakeFileFaultFromErrno(kFile, display_path_, kCannotReplace,
                                   EISDIR);
    }
  }
}

void AtomicFile::RefuseAfterChangedInputs() {
  if (inputs_ == nullptr) return;
  try {
    inputs_->CheckUnchanged();
  } catch (const FileFault&) {
    Discard();
    throw;
  }
}

std::string AtomicFile::StaleDisplayPath(const std::string& stale) const {
  // A spelling differs from the target's in its name only.
  const size_t folder_end =
      display_path_.find_last_of(kHostSeparators) + 1;  // 0 without one
  const size_t name_start = stale.find_last_of(kHostSeparators) + 1;
  return display_path_.substr(0, folder_end) + stale.substr(name_start);
}

Fd AtomicFile::HoldReplacedFile() {
  if (closer_ == nullptr || !in_place_.has_value() || !stale_paths_.empty()) {
    return Fd();
  }
  return OpenHeldFile(target_path_);
}

void AtomicFile::RenameOverTarget() {
  // Where the file system ignores letter case (Windows, a FAT or exFAT
  // stick), an entry under another spelling may be the target itself. It
  // first takes the program's spelling, and is never removed after the
  // rename: that would remove the new file. Sorted out before the scope,
  // which allocates nothing.
  std::vector<const std::string*> renamed;
  std::vector<const std::string*> others;
  const std::optional<FileStatus> target =
      StatusOf(target_path_, /*follow_links=*/false);
  for (const std::string& stale : stale_paths_) {
    const std::optional<FileStatus> status =
        StatusOf(stale, /*follow_links=*/false);
    const bool same = target.has_value() && status.has_value() &&
                      status->device == target->device &&
                      status->file_id == target->file_id;
    (same ? renamed : others).push_back(&stale);
  }
  int error = 0;
  {
    // An interruption between the rename and the removal of the other
    // spellings would leave two entries for one name.
    const InterruptsDeferred deferred;
    for (const std::string* stale : renamed) {
      RenameEntry(*stale, target_path_);  // a change of letter case only
    }
    error = RenameEntry(temp_path_, target_path_);
    // Entries that named the same file under another letter case are gone
    // after the run.
    if (error == 0) {
      for (const std::string* stale : others) RemoveEntry(*stale);
    }
  }
  if (error != 0) {
    Discard();
    if (error == kTargetReadOnly) throw ReadOnlyFault(display_path_);
    if (error == kTargetInUse) throw InUseFault(display_path_);
    throw MakeFileFaultFromErrno(kFile, display_path_, kCannotReplace, error);
  }
  state_ = State::kDone;
  // The name is gone; an interruption before this removes nothing.
  ForgetTemporary(temp_path_);
}

}  // namespace folianto
