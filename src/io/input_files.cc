/*
 * Keeps a list of open descriptors, each with its location and the stamp taken at opening. Passes
 * read through duplicates, and the change check stamps the kept descriptor again. Neither looks up
 * the path anew.
 */
#include "io/input_files.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "io/file_fault.h"

namespace folianto {

void InputFiles::Open(std::string_view location, const std::string& host_path,
                      std::string display_path) {
  // Opening again keeps the first descriptor and stamp; a fresh stamp would hide a change made in
  // between.
  if (Holds(location)) return;
  Fd fd = OpenInputFile(host_path, display_path);
  const std::optional<ContentStamp> stamp = ContentStampOfOpen(fd);
  if (!stamp.has_value()) {
    throw MakeFileFaultFromErrno(kFile, display_path, kCannotRead, errno);
  }
  inputs_.push_back(Input{std::string(location), host_path,
                          std::move(display_path), std::move(fd), *stamp});
}

// The pointer holds only until inputs_ next grows or shrinks.
const InputFiles::Input* InputFiles::Find(std::string_view location) const {
  for (const Input& input : inputs_) {
    if (input.location == location) return &input;
  }
  return nullptr;
}

bool InputFiles::Holds(std::string_view location) const {
  return Find(location) != nullptr;
}

void InputFiles::Close(std::string_view location) {
  std::erase_if(inputs_,
                [&](const Input& input) { return input.location == location; });
}

std::optional<InputFiles::Reading> InputFiles::Read(
    std::string_view location) const {
  const Input* input = Find(location);
  if (input == nullptr) return std::nullopt;
  // The pass owns the duplicate, so a later Close of the location leaves its reading usable.
  Fd fd = DuplicateFd(input->fd);
  if (!fd.valid()) {
    throw MakeFileFaultFromErrno(kFile, input->display_path, kCannotOpen,
                                 errno);
  }
  return Reading{std::move(fd), input->host_path, input->display_path};
}

std::optional<std::string> InputFiles::FirstChanged() const {
  for (const Input& input : inputs_) {
    const std::optional<ContentStamp> now = ContentStampOfOpen(input.fd);
    if (!now.has_value() || *now != input.opened) return input.location;
  }
  return std::nullopt;
}

void InputFiles::CheckUnchanged() const {
  if (const std::optional<std::string> changed = FirstChanged()) {
    // Find cannot give null here: the location was just taken from inputs_, which stays as it is
    // in between.
    throw ChangedDuringRunFault(Find(*changed)->display_path);
  }
}

}  // namespace folianto
