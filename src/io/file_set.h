// Every file location of the program, and their mapping onto the host:
// FileSet opens inputs and work files, starts outputs and spill files, and
// holds the checks before writing (a root's folders, an input that can be
// read, an output that is no symbolic link) and the sweep of temporary
// files that earlier runs left.
//
// All locations lie below the compendium root (the current folder or the
// folder of -C). Each location is written as the program creates it, with
// "/" between folders; each component is looked up on the host without
// regard to ASCII letter case, so "input/b-29.zvk" also finds
// "Input/B-29.ZVK". Two entries that differ only in letter case make the
// name ambiguous, which is a file fault. No folder is ever created.
#ifndef FOLIANTO_IO_FILE_SET_H_
#define FOLIANTO_IO_FILE_SET_H_

#include <string>
#include <string_view>
#include <vector>

#include "io/atomic_file.h"
#include "io/line_reader.h"
#include "io/spill_file.h"

namespace folianto {

class FileSet {
 public:
  // Inputs prepared by the user or by a LaTeX run.
  static constexpr std::string_view kClassNames = "input/classnam.zvk";
  static constexpr std::string_view kAuxFile = "input/a-00.aux";
  static constexpr std::string_view kCaseFile = "input/germcase.zvk";
  static constexpr std::string_view kIndexSource = "input/b-29.zvk";
  static constexpr std::string_view kHeaderTemplate = "input/header.zvk";
  static constexpr std::string_view kFooterTemplate = "input/footer.zvk";
  static constexpr std::string_view kWizardClassDefs = "input/bea02.rx";
  static constexpr std::string_view kPriestClassDefs = "input/bea03.rx";

  // Work files of the checker and the merge.
  static constexpr std::string_view kPlainCopyPriest = "temp/full_c.zvk";
  static constexpr std::string_view kPlainCopyWizard = "temp/full_m.zvk";
  static constexpr std::string_view kWizardUnrouted = "temp/mage_u.zvk";
  static constexpr std::string_view kPriestUnrouted = "temp/clerc_u.zvk";
  static constexpr std::string_view kSortedList = "temp/sorted.zvk";

  // Outputs in the root.
  static constexpr std::string_view kErrorLog = "errorlog.zvk";
  static constexpr std::string_view kAlphaIndex = "B-60.tex";
  static constexpr std::string_view kSchoolIndex = "B-29.tex";

  // "temp/mage1.zvk" to "temp/mage9.zvk"; `level` is 1 to 9.
  static std::string WizardLevelFile(int level);
  // "temp/clerc1.zvk" to "temp/clerc8.zvk"; `level` is 1 to 8.
  static std::string PriestLevelFile(int level);
  // "temp/merge01.zvk" to "temp/merge18.zvk"; `step` is 1 to 18.
  static std::string MergeFile(int step);

  // "input/" + kind + "index2.zvk".
  static std::string IndexTemplate(std::string_view kind);
  // "html/" + kind + "CLS" + code + ".htm". The caller makes sure that the
  // code holds no folder separator.
  static std::string ClassPage(std::string_view kind, std::string_view code);
  // "html/" + kind + "index2.htm".
  static std::string ClassIndexPage(std::string_view kind);
  // "html/" + kind + "index3.htm".
  static std::string SchoolIndexPage(std::string_view kind);

  // Files that Create() replaces are closed for the last time by `closer`
  // when one is given; it must outlive every file created.
  explicit FileSet(std::string root, ReplacedFileCloser* closer = nullptr);

  // Opens an existing file: an input, or a work file when it lies in
  // temp/ (io/line_reader.h tells the difference). Throws FileFault when a
  // folder or the file is missing or ambiguous, or the file cannot be
  // opened.
  LineReader OpenForReading(std::string_view location) const;

  // Starts a new file at `location`, which is created with the spelling
  // given; an existing entry of another letter case is replaced by it.
  // Throws FileFault when the folder is missing or ambiguous. Writers
  // that keep many files open at once give a smaller `buffer_size`.
  AtomicFile Create(std::string_view location,
                    size_t buffer_size = AtomicFile::kDefaultBufferSize) const;

  // The entries of one folder, taken once for many files that are created
  // in it one after the other. Create with a listing does not see what
  // changed in the folder since the listing was taken, so a writer passes
  // one only while it creates files that do not name one another (under
  // ASCII folding), and clears it when files it created are committed.
  class Listing {
   public:
    void Clear() { valid_ = false; }

   private:
    friend class FileSet;
    bool valid_ = false;
    std::string folder_location_;  // the location of the folder
    std::string host_;             // its host path
    std::string shown_;            // the same as messages show it
    std::vector<std::string> entries_;
  };

  // Create, with the folder's entries taken from `listing` when it holds
  // those of the location's folder, and put there otherwise.
  AtomicFile Create(std::string_view location, size_t buffer_size,
                    Listing& listing) const;

  // Starts a SpillFile for texts that are later copied into the file at
  // `location`; its faults name that file. It lies in temp/ or, where it
  // cannot be created there, in the system's temporary folder ($TMPDIR,
  // else /tmp), and is never an output.
  SpillFile CreateSpill(std::string_view location) const;

  // Throws FileFault unless the root holds the folders input/, temp/ and
  // html/ (each in any letter case); the message says what a root needs.
  void CheckCompendiumFolders() const;

  // Throws FileFault, as OpenForReading would, unless `location` is an
  // existing regular file (a symbolic link to one counts) that can be
  // opened for reading.
  void CheckReadable(std::string_view location) const;

  // Removes the temporary files that earlier runs left in the root, temp/
  // and html/ (killed outright, or a power loss): only entries with the
  // program's temporary names for files it writes there. The caller holds
  // the root's lock, so no other run's files are among them. Never fails:
  // what cannot be removed stays.
  void RemoveStaleTemporaries() const;

  // How a location is named in messages: the host path below the root.
  std::string DisplayPath(std::string_view location) const;

 private:
  struct Resolved;
  Resolved Resolve(std::string_view location, bool must_exist,
                   Listing* listing = nullptr) const;

  std::string root_;
  ReplacedFileCloser* closer_;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_FILE_SET_H_
