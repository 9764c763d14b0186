// The file layer's calls into Windows: the W functions with long absolute
// paths, every file a handle, Windows' errors as errno values.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "io/fd.h"
#include "io/file_fault.h"
#include "io/wide_path.h"

namespace folianto {

namespace {

// An Fd keeps its handle as an integer, so that its header names no
// system type; this is the one way back.
HANDLE HandleOf(intptr_t native) {
  return reinterpret_cast<HANDLE>(native);  // NOLINT(performance-no-int-to-ptr)
}

HANDLE Native(const Fd& fd) { return HandleOf(fd.native()); }

Fd FromHandle(HANDLE handle) { return Fd(reinterpret_cast<intptr_t>(handle)); }

// The errno value that stands for Windows' error `error`.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    default:
      return EIO;
  }
}

// The errno value of the last failed call, also set as errno.
int LastError() {
  errno = ErrnoOf(::GetLastError());
  return errno;
}

std::wstring AsWide(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}

std::u16string AsU16(const wchar_t* text, size_t size) {
  return std::u16string(text, text + size);
}

// `path` as the API takes it: absolute, in its long form, in UTF-16.
std::wstring HostPath(const std::string& path) {
  std::wstring given = AsWide(WithBackslashes(Utf8ToUtf16(path)));
  DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (size == 0) return given;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return given;
  full.resize(size);
  return AsWide(LongPathForm(AsU16(full.data(), full.size())));
}

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle that reads the attributes of the entry at `path` (a folder as
// well), of the link itself without `follow_links`.
HANDLE OpenForStatus(const std::string& path, bool follow_links) {
  return ::CreateFileW(HostPath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS |
                           (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                       nullptr);
}

// Whether the reparse point open at `handle` is a symbolic link or a
// junction (any reparse point when its tag cannot be read).
bool IsLinkReparsePoint(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                      sizeof tag)) {
    return true;
  }
  return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
         tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

std::optional<FileStatus> StatusOfHandle(HANDLE handle, bool links_count) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    LastError();
    return std::nullopt;
  }
  FileStatus status;
  const DWORD attributes = info.dwFileAttributes;
  if (links_count && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      IsLinkReparsePoint(handle)) {
    status.kind = EntryKind::kLink;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    status.kind = EntryKind::kFolder;
  } else if (::GetFileType(handle) == FILE_TYPE_DISK) {
    status.kind = EntryKind::kRegular;
  }
  status.device = info.dwVolumeSerialNumber;
  status.file_id =
      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.size =
      (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // 100 ns steps since 1601.
  constexpr uint64_t kStepsFrom1601To1970 = 116444736000000000ULL;
  const uint64_t steps =
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime;
  const int64_t since_1970 =
      static_cast<int64_t>(steps) - static_cast<int64_t>(kStepsFrom1601To1970);
  status.modified_seconds = since_1970 / 10000000;
  status.modified_nanoseconds = (since_1970 % 10000000) * 100;
  status.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.permissions = attributes;
  return status;
}

// Moves the file pointer of `fd` back to where it was when the object was
// made, so that a read or write at an offset leaves the next plain read
// where it was (as pread and pwrite do).
class KeepFilePointer {
 public:
  explicit KeepFilePointer(HANDLE handle) : handle_(handle) {
    LARGE_INTEGER zero{};
    kept_ = ::SetFilePointerEx(handle_, zero, &at_, FILE_CURRENT) != 0;
  }
  ~KeepFilePointer() {
    if (kept_) ::SetFilePointerEx(handle_, at_, nullptr, FILE_BEGIN);
  }
  KeepFilePointer(const KeepFilePointer&) = delete;
  KeepFilePointer& operator=(const KeepFilePointer&) = delete;

 private:
  HANDLE handle_;
  LARGE_INTEGER at_{};
  bool kept_ = false;
};

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

constexpr size_t kLargestPiece = 1 << 30;

// Renames `source` over `target` as POSIX does, where the file system can:
// a target that a program holds open (with the share flag for removal, as
// this program opens its inputs) is replaced all the same, and that
// program keeps reading the old file. FileRenameInfoEx is class 22.
bool RenameAsPosixDoes(const std::wstring& source, const std::wstring& target) {
  const HANDLE handle =
      ::CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags =
      FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.c_str(), name_bytes);
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const BOOL renamed = ::SetFileInformationByHandle(
      handle, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
  ::CloseHandle(handle);
  return renamed != 0;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    Reset();
    native_ = other.native_;
    other.native_ = kNone;
  }
  return *this;
}

int Fd::Close() noexcept {
  if (native_ == kNone) return 0;
  const HANDLE handle = HandleOf(native_);
  native_ = kNone;
  return ::CloseHandle(handle) ? 0 : ErrnoOf(::GetLastError());
}

void Fd::Reset() noexcept {
  if (native_ == kNone) return;
  const int saved = errno;
  ::CloseHandle(HandleOf(native_));
  native_ = kNone;
  errno = saved;
}

RegularFile OpenRegularFile(const std::string& path, bool follow_links) {
  RegularFile file;
  const std::optional<FileStatus> before = StatusOf(path, follow_links);
  if (!before.has_value() && errno == ENOENT) {
    file.error = ENOENT;
    return file;
  }
  if (before.has_value() && !before->regular()) {
    file.status = *before;
    return file;
  }
  const HANDLE handle = ::CreateFileW(
      HostPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    file.error = LastError();
    return file;
  }
  file.fd = FromHandle(handle);
  const std::optional<FileStatus> opened =
      StatusOfHandle(handle, /*links_count=*/!follow_links);
  if (!opened.has_value() || !opened->regular()) {
    if (opened.has_value()) file.status = *opened;
    file.fd.Reset();
    return file;
  }
  file.status = *opened;
  return file;
}

Fd OpenInputFile(const std::string& path, std::string_view display_path) {
  RegularFile file = OpenRegularFile(path, /*follow_links=*/true);
  if (file.fd.valid()) return std::move(file.fd);
  if (file.error != 0) {
    throw MakeFileFaultFromErrno(kFile, display_path, kCannotOpen, file.error);
  }
  throw NotARegularFileFault(display_path);
}

Fd OpenHeldFile(const std::string& /*path*/) {
  // A file held open would make the move over it fail.
  return Fd();
}

Fd CreateNewFile(const std::string& path, bool read_too) {
  // Others may read it, and remove it (an interrupted run removes its
  // temporaries while they are open); a file for reading too is scratch
  // space that goes when it is closed.
  const HANDLE handle = ::CreateFileW(
      HostPath(path).c_str(),
      GENERIC_WRITE | WRITE_DAC | READ_CONTROL | (read_too ? GENERIC_READ : 0),
      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
      read_too ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE
               : FILE_ATTRIBUTE_NORMAL,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    LastError();
    return Fd();
  }
  return FromHandle(handle);
}

Fd OpenUnnamedFile(const std::string& /*folder*/) { return Fd(); }

int64_t ReadSome(const Fd& fd, void* bytes, size_t size) noexcept {
  DWORD read = 0;
  const DWORD want = static_cast<DWORD>(std::min(size, kLargestPiece));
  if (!::ReadFile(Native(fd), bytes, want, &read, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    errno = ErrnoOf(error);
    return -1;
  }
  return static_cast<int64_t>(read);
}

int64_t ReadSomeAt(const Fd& fd, void* bytes, size_t size,
                   uint64_t offset) noexcept {
  const KeepFilePointer keep(Native(fd));
  OVERLAPPED where = At(offset);
  DWORD read = 0;
  const DWORD want = static_cast<DWORD>(std::min(size, kLargestPiece));
  if (!::ReadFile(Native(fd), bytes, want, &read, &where)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    errno = ErrnoOf(error);
    return -1;
  }
  return static_cast<int64_t>(read);
}

int ReadAllAt(const Fd& fd, void* bytes, size_t size,
              uint64_t offset) noexcept {
  const KeepFilePointer keep(Native(fd));
  char* at = static_cast<char*>(bytes);
  while (size > 0) {
    OVERLAPPED where = At(offset);
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min(size, kLargestPiece));
    if (!::ReadFile(Native(fd), at, want, &read, &where)) {
      const DWORD error = ::GetLastError();
      return error == ERROR_HANDLE_EOF ? EIO : ErrnoOf(error);
    }
    if (read == 0) return EIO;
    at += read;
    size -= read;
    offset += read;
  }
  return 0;
}

int WriteAllToNative(intptr_t native, std::string_view bytes) noexcept {
  const HANDLE handle = HandleOf(native);
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD want =
        static_cast<DWORD>(std::min(bytes.size(), kLargestPiece));
    if (!::WriteFile(handle, bytes.data(), want, &written, nullptr)) {
      return ErrnoOf(::GetLastError());
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(written);
  }
  return 0;
}

int WriteAllAt(const Fd& fd, std::string_view bytes, uint64_t offset) noexcept {
  const KeepFilePointer keep(Native(fd));
  while (!bytes.empty()) {
    OVERLAPPED where = At(offset);
    DWORD written = 0;
    const DWORD want =
        static_cast<DWORD>(std::min(bytes.size(), kLargestPiece));
    if (!::WriteFile(Native(fd), bytes.data(), want, &written, &where)) {
      return ErrnoOf(::GetLastError());
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(written);
    offset += written;
  }
  return 0;
}

size_t CopyWithinKernel(const Fd& /*from*/, uint64_t /*offset*/,
                        const Fd& /*to*/, size_t /*size*/) noexcept {
  return 0;  // the caller's buffer copies all
}

std::optional<FileStatus> StatusOf(const std::string& path, bool follow_links) {
  const HANDLE handle = OpenForStatus(path, follow_links);
  if (handle == INVALID_HANDLE_VALUE) {
    LastError();
    return std::nullopt;
  }
  std::optional<FileStatus> status =
      StatusOfHandle(handle, /*links_count=*/!follow_links);
  const int saved = errno;
  ::CloseHandle(handle);
  errno = saved;
  return status;
}

std::optional<FileStatus> StatusOfOpen(const Fd& fd) {
  return StatusOfHandle(Native(fd), /*links_count=*/false);
}

Fd DuplicateFd(const Fd& fd) {
  HANDLE second = INVALID_HANDLE_VALUE;
  const HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, Native(fd), process, &second, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    LastError();
    return Fd();
  }
  return FromHandle(second);
}

bool SameFileUnchanged(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.file_id == b.file_id && a.size == b.size &&
         a.modified_seconds == b.modified_seconds &&
         a.modified_nanoseconds == b.modified_nanoseconds;
}

int TakeOverAccess(const Fd& temporary, const std::string& replaced_path,
                   const FileStatus& replaced) noexcept {
  // The attributes that the user sets on a file; the read-only one never
  // goes over, since a read-only output is not replaced.
  constexpr DWORD kUserAttributes =
      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = replaced.permissions & kUserAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(Native(temporary), FileBasicInfo, &basic,
                               sizeof basic);
  // The access rights (DACL), protected from inheritance where the
  // replaced file's are. Where they cannot be read or set, the new file
  // keeps those of its folder, as a new file has them.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const std::wstring path = HostPath(replaced_path);
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return 0;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  if (::GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    what |= (control & SE_DACL_PROTECTED) != 0
                ? PROTECTED_DACL_SECURITY_INFORMATION
                : UNPROTECTED_DACL_SECURITY_INFORMATION;
  }
  ::SetSecurityInfo(Native(temporary), SE_FILE_OBJECT, what, nullptr, nullptr,
                    dacl, nullptr);
  ::LocalFree(descriptor);
  return 0;
}

bool IsSymbolicLink(const std::string& path) {
  const std::optional<FileStatus> status = StatusOf(path, false);
  return status.has_value() && status->link();
}

int ReadFolder(const std::string& folder, std::vector<std::string>& names) {
  std::wstring pattern = HostPath(folder);
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return 0;  // not even "." (a root)
    // A file where the folder should be is no missing folder (ENOTDIR, as
    // opendir says on POSIX).
    const std::wstring path = HostPath(folder);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return ENOTDIR;
    }
    return ErrnoOf(error);
  }
  do {
    names.push_back(
        Utf16ToUtf8(AsU16(found.cFileName, std::wcslen(found.cFileName))));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return 0;
}

int RemoveEntry(const char* path) noexcept {
  try {
    return ::DeleteFileW(HostPath(path).c_str()) ? 0 : LastError();
  } catch (...) {
    return ENOMEM;
  }
}

int RenameEntry(const std::string& from, const std::string& to) noexcept {
  try {
    const std::wstring target = HostPath(to);
    // Looked at first: a move would replace a read-only file.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
      if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return kTargetReadOnly;
    }
    const std::wstring source = HostPath(from);
    // Another program that holds the target (a viewer, a virus scanner)
    // lets go of it soon, mostly: the move is tried again for two seconds.
    constexpr ULONGLONG kPatience = 2000;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
      if (::MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
        return ErrnoOf(error);
      }
      if (RenameAsPosixDoes(source, target)) return 0;
      if (::GetTickCount64() - start >= kPatience) return kTargetInUse;
      ::Sleep(50);
    }
  } catch (...) {
    return ENOMEM;
  }
}

std::string CurrentFolder() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return ".";
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return ".";
  return Utf16ToUtf8(AsU16(folder.data(), length));
}

std::string SystemTemporaryFolder() {
  wchar_t folder[MAX_PATH + 2];
  DWORD length = ::GetTempPathW(MAX_PATH + 2, folder);
  if (length == 0 || length > MAX_PATH + 1) return ".";
  if (length > 3 && folder[length - 1] == L'\\') --length;  // not of "C:\"
  return Utf16ToUtf8(AsU16(folder, length));
}

uint64_t CurrentProcessId() noexcept { return ::GetCurrentProcessId(); }

std::string WithSystemSeparators(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace folianto
