// The locks of a run's folders on Windows: a named mutex per folder, named
// by the folder's volume serial number and file index, so that every name
// of one folder (a link, a junction, another drive letter) finds the same
// mutex, and no file is created.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "io/file_fault.h"
#include "io/root_lock.h"

namespace folianto {

namespace {

struct FolderIdentity {
  std::tuple<uint64_t, uint64_t> order;  // volume serial number, file index
  const LockedFolder* folder;
};

// An Fd keeps its handle as an integer, so that its header names no
// system type.
HANDLE Native(const Fd& fd) {
  const intptr_t native = fd.native();
  return reinterpret_cast<HANDLE>(native);  // NOLINT(performance-no-int-to-ptr)
}

// The mutex of the folder `id`, in the namespace of every session where
// the system lets the run create one there, else in its own session's.
HANDLE FolderMutex(const std::tuple<uint64_t, uint64_t>& id) {
  wchar_t name[96];
  for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
    std::swprintf(name, sizeof name / sizeof name[0],
                  L"%lsFolianto-%016llx-%016llx", space,
                  static_cast<unsigned long long>(std::get<0>(id)),
                  static_cast<unsigned long long>(std::get<1>(id)));
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (mutex != nullptr) return mutex;
  }
  return nullptr;
}

}  // namespace

RootLock::RootLock(const std::vector<LockedFolder>& folders,
                   const std::function<void()>& before_wait) {
  std::vector<FolderIdentity> identities;
  identities.reserve(folders.size());
  for (const LockedFolder& folder : folders) {
    // The folder's identity, as the file layer gives it for any entry.
    const std::optional<FileStatus> status = StatusOf(folder.host_path);
    if (!status.has_value() || !status->folder()) {
      throw MakeFileFaultFromErrno(kFolder, folder.display_path, kCannotOpen,
                                   status.has_value() ? ENOTDIR : errno);
    }
    identities.push_back({{status->device, status->file_id}, &folder});
  }
  std::sort(identities.begin(), identities.end(),
            [](const FolderIdentity& a, const FolderIdentity& b) {
              return a.order < b.order;
            });
  locked_ = true;
  bool waited = false;
  for (size_t i = 0; i < identities.size(); ++i) {
    // A second name of a folder already in the list: its mutex is held.
    if (i > 0 && identities[i].order == identities[i - 1].order) continue;
    const HANDLE mutex = FolderMutex(identities[i].order);
    if (mutex == nullptr) {
      locked_ = false;
      continue;
    }
    Fd held(reinterpret_cast<intptr_t>(mutex));
    // A mutex that a killed run left is abandoned: it is taken all the
    // same.
    DWORD result = ::WaitForSingleObject(mutex, 0);
    if (result == WAIT_TIMEOUT) {
      if (!waited) before_wait();
      waited = true;
      result = ::WaitForSingleObject(mutex, INFINITE);
    }
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
      locked_ = false;
      continue;
    }
    fds_.push_back(std::move(held));
  }
}

RootLock::~RootLock() {
  // Released by the thread that took them, then closed.
  for (const Fd& mutex : fds_) ::ReleaseMutex(Native(mutex));
}

}  // namespace folianto
