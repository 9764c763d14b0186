// What the file system says of a file: where it lies, its size and time,
// its permission bits, and whether a name is a symbolic link.
#ifndef FOLIANTO_IO_FILE_STATUS_H_
#define FOLIANTO_IO_FILE_STATUS_H_

#include <cstdint>
#include <string>

namespace folianto {

struct FileStatus {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;  // the modification time
  unsigned mode = 0;        // the permission bits

  // The same file, unchanged: same place, size and modification time.
  bool SameAs(const FileStatus& other) const {
    return device == other.device && inode == other.inode &&
           size == other.size && modified_ns == other.modified_ns;
  }
};

// The status of the file open at `fd`. Throws FileFault, naming
// `display_path`, when it cannot be had.
FileStatus StatusOfOpenFile(int fd, const std::string& display_path);

// The status of the file that `host_path` names (through a link); nothing
// when it names none.
bool StatusOfPath(const std::string& host_path, FileStatus& status);

// Whether `host_path` itself is a symbolic link.
bool IsSymbolicLink(const std::string& host_path);

}  // namespace folianto

#endif  // FOLIANTO_IO_FILE_STATUS_H_
