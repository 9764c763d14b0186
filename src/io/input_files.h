// InputFiles, the inputs of a run, each opened once and read only through
// that descriptor, and the check that none of them changed in place.
#ifndef FOLIANTO_IO_INPUT_FILES_H_
#define FOLIANTO_IO_INPUT_FILES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/fd.h"

namespace folianto {

// Every input of a run is opened once, before the first output is written,
// and each pass that reads it gets a new descriptor of that same open file.
// A file that an editor saves by writing a new one and renaming it over the
// old name is therefore not seen by the run: it reads the file it opened,
// whole. A file changed in place meanwhile (its size or its modification
// time differs from what the descriptor showed when it was opened) is found
// by CheckUnchanged, which a run calls before each output is replaced and
// once more at its end, so that no output of the new content is put in
// place and every output is formed from one version of every input.
class InputFiles {
 public:
  // Opens the input at `location` (found on the host at `host_path`, named
  // `display_path` in messages) and notes its content stamp. Throws
  // FileFault when it cannot be opened or is no regular file (a symbolic
  // link to one counts). An input already open stays as it is.
  void Open(std::string_view location, const std::string& host_path,
            std::string display_path);

  // An input as a pass reads it: a new descriptor of the open file, and
  // its paths.
  struct Reading {
    Fd fd;
    std::string host_path;
    std::string display_path;
  };
  // The input at `location` for one more pass; nothing when it is not
  // among the open inputs. Throws FileFault when no new descriptor can be
  // had.
  std::optional<Reading> Read(std::string_view location) const;

  // Whether `location` is among the open inputs.
  bool Holds(std::string_view location) const;

  // Closes the input at `location`, when it is open: it is no longer read
  // nor looked at.
  void Close(std::string_view location);

  // The location of the first open input, in the order they were opened,
  // whose size or modification time is no longer the one it was opened
  // with (or whose status cannot be had); nothing when none changed.
  std::optional<std::string> FirstChanged() const;

  // Throws ChangedDuringRunFault for the first changed input, when there
  // is one.
  void CheckUnchanged() const;

 private:
  struct Input {
    std::string location;
    std::string host_path;
    std::string display_path;
    Fd fd;
    ContentStamp opened;
  };
  const Input* Find(std::string_view location) const;

  std::vector<Input> inputs_;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_INPUT_FILES_H_
