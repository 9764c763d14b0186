#include "io/temporary_names.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "io/descriptor_budget.h"
#include "io/interrupts.h"
#include "io/platform.h"
#include "text/characters.h"

namespace folianto {

namespace {

// The registry: the paths of the temporary files that exist, in fixed
// storage that the signal handler reads. Each path is a copy of its own,
// put into and taken out of its slot by one atomic step, so a handler that
// interrupts a change never sees a half-changed slot, and a path is freed
// only once no slot holds it. Every temporary file holds an open
// descriptor while it exists, or is kept sealed by a commit gate, so the
// files open at once and the files kept bound the slots needed.
using Slot = std::atomic<char*>;
static_assert(Slot::is_always_lock_free);
Slot registry[kTemporarySlots] = {};
// Threads change the registry one at a time, within an InterruptsDeferred
// (so never while the handler reads it), and take this lock only there.
std::mutex registry_lock;

// Counts the temporary names of the process, in every thread.
std::atomic<unsigned> temp_counter{0};

// A path's copy for its slot, made before the scope that puts it there.
std::unique_ptr<char[]> SlotCopy(const std::string& path) {
  std::unique_ptr<char[]> copy(new char[path.size() + 1]);
  std::memcpy(copy.get(), path.c_str(), path.size() + 1);
  return copy;
}

// Puts `copy` into a free slot; false when every slot is taken. Within an
// InterruptsDeferred.
bool Register(std::unique_ptr<char[]>& copy) {
  const std::lock_guard<std::mutex> lock(registry_lock);
  for (Slot& slot : registry) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, copy.get())) {
      copy.release();
      return true;
    }
  }
  return false;
}

// Takes `path` out of its slot and returns its copy, to be freed after the
// scope. Within an InterruptsDeferred.
std::unique_ptr<char[]> Unregister(const std::string& path) {
  const std::lock_guard<std::mutex> lock(registry_lock);
  for (Slot& slot : registry) {
    char* held = slot.load();
    if (held != nullptr && path == held &&
        slot.compare_exchange_strong(held, nullptr)) {
      return std::unique_ptr<char[]>(held);
    }
  }
  return nullptr;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Splits `text` at its last `separator` into what stands before it and the
// decimal number behind it (no leading zero, at most `max_digits`).
bool SplitNumber(std::string_view& text, char separator, size_t max_digits) {
  const size_t at = text.rfind(separator);
  if (at == std::string_view::npos) return false;
  const std::string_view number = text.substr(at + 1);
  if (!AllDigits(number) || number.size() > max_digits) return false;
  if (number.size() > 1 && number[0] == '0') return false;
  text = text.substr(0, at);
  return true;
}

}  // namespace

CreatedTemporary CreateTemporaryFile(const std::string& target_path,
                                     bool read_too) {
  // The temporary file lies in the target's folder, so that the rename
  // stays within one file system.
  const size_t slash = target_path.find_last_of(kHostSeparators);
  const std::string folder = slash == std::string::npos
                                 ? std::string()
                                 : target_path.substr(0, slash + 1);
  const std::string name =
      slash == std::string::npos ? target_path : target_path.substr(slash + 1);
  const std::string prefix =
      folder + "." + name + "." + std::to_string(CurrentProcessId()) + "-";
  CreatedTemporary created;
  for (;;) {
    created.path = prefix + std::to_string(temp_counter++) + ".tmp";
    std::unique_ptr<char[]> copy = SlotCopy(created.path);
    {
      // Registered before it exists, and created before an interruption
      // reads the registry, so that none finds the file unregistered;
      // removing a name that was never created does no harm.
      const InterruptsDeferred deferred;
      if (!Register(copy)) {
        created.error = EMFILE;
        return created;
      }
      created.fd = CreateNewFile(created.path, read_too);
      if (created.fd.valid()) return created;
      created.error = errno;
    }
    ForgetTemporary(created.path);
    if (created.error != EEXIST) return created;
  }
}

void ForgetTemporary(const std::string& path) noexcept {
  std::unique_ptr<char[]> copy;
  {
    const InterruptsDeferred deferred;
    copy = Unregister(path);
  }
  // Freed here, outside the scope: the end of the run never waits for
  // the allocator.
}

void RemoveRegisteredTemporaries() noexcept {
  for (const Slot& slot : registry) {
    if (const char* path = slot.load()) RemoveEntry(path);
  }
}

std::string_view TemporaryTarget(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name[0] != '.' ||
      !name.ends_with(kSuffix)) {
    return {};
  }
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  if (!SplitNumber(rest, '-', 20)) return {};  // the counter
  if (!SplitNumber(rest, '.', 10)) return {};  // the process id
  if (rest.find('/') != std::string_view::npos) return {};
  return rest;
}

void RemoveTemporariesIn(const std::string& folder,
                         bool (*written_here)(std::string_view target)) {
  std::vector<std::string> names;
  if (ReadFolder(folder, names) != 0) return;
  for (const std::string& name : names) {
    const std::string_view target = TemporaryTarget(name);
    if (target.empty() || !written_here(target)) continue;
    std::string path = folder;
    path += '/';
    path += name;
    const std::optional<FileStatus> status =
        StatusOf(path, /*follow_links=*/false);
    if (status.has_value() && status->regular()) RemoveEntry(path);
  }
}

}  // namespace folianto
