// Every file location of the program, and their mapping onto the host:
// FileSet opens inputs (each once, when a run holds them:
// io/input_files.h) and work files and starts outputs and spill files; it
// holds the list of a run's inputs and of the outputs whose names are known
// before it, the check before writing, and the sweep of the temporary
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

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/atomic_file.h"
#include "io/input_files.h"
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
  static constexpr std::string_view kAlphaIndexTemplate = "input/Aindex2.zvk";
  static constexpr std::string_view kAlphaIndexPage = "html/Aindex2.htm";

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

  // Every work file in temp/: the plain copies, the unrouted files, the
  // level files, the merge files and the sorted list.
  static std::vector<std::string> WorkFiles();

  // The folders below the root, in the order they are checked.
  static constexpr std::string_view kFolders[] = {"input", "temp", "html"};

  // Files that Create() replaces are closed for the last time by `closer`
  // when one is given; it must outlive every file created. With `inputs`,
  // the inputs that the check before writing (or OpenInput) opens are held
  // there, every later read of one goes through its descriptor, and no
  // file created replaces its target once one of them has changed; it must
  // outlive the FileSet and every file created.
  explicit FileSet(std::string root, ReplacedFileCloser* closer = nullptr,
                   InputFiles* inputs = nullptr);

  // The same file set whose files commit through `gate` (which must
  // outlive every file created): Create() and OpenForReading() throw
  // GateStopped once the gate is stopped.
  FileSet WithGate(CommitGate* gate) const;

  // Opens an existing file: an input, or a work file when it lies in
  // temp/ (io/line_reader.h tells the difference). An input held open is
  // read through a new descriptor of that open file, from its start, and
  // is not looked up by name again. Throws FileFault when a folder or the
  // file is missing or ambiguous, or the file cannot be opened.
  LineReader OpenForReading(std::string_view location) const;

  // Opens the input at `location` once and holds it (without held inputs:
  // checks that it could be opened). Throws FileFault, as OpenForReading
  // would, unless it is a regular file (a symbolic link to one counts)
  // that can be opened for reading.
  void OpenInput(std::string_view location) const;

  // Whether the run reads `location`: with held inputs, whether it is
  // among them; without, whether its folder has an entry of its name.
  bool HasInput(std::string_view location) const;

  // Throws FileFault ("... wurde w\x84hrend des Laufs ge\x84ndert") when a
  // held input changed in place since it was opened.
  void CheckInputsUnchanged() const;

  // The location of the first held input that changed in place since it
  // was opened; nothing when none did (or no inputs are held).
  std::optional<std::string> ChangedInput() const;

  // Lets go of the held input at `location`, when it is held, so that the
  // file can be replaced (Windows may replace no file that is held open).
  void CloseInput(std::string_view location) const;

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
  // Looks up names only.
  void CheckCompendiumFolders() const;

  // The host path of the root (`folder` empty) or of one of kFolders, as
  // the locations below it find it. Throws FileFault when it is missing or
  // ambiguous.
  std::string HostFolder(std::string_view folder) const;

  // Whether the folder of `location` has an entry of its name in any
  // letter case. Throws FileFault when the folder is missing or ambiguous.
  bool HasEntry(std::string_view location) const;

  // The inputs of a run, in the order in which they are checked (the first
  // that fails is named): germcase.zvk, a-00.aux, b-29.zvk, classnam.zvk,
  // header.zvk, footer.zvk, bea02.rx, bea03.rx, Mindex2.zvk, Pindex2.zvk,
  // and Aindex2.zvk when input/ has an entry of that name.
  std::vector<std::string> Inputs() const;

  // The outputs whose names are known before a run: B-60.tex, B-29.tex,
  // errorlog.zvk, the work files, the index pages of both kinds, and
  // Aindex2.htm when its template is an input.
  std::vector<std::string> KnownOutputs() const;

  // The check before writing, for a root that holds its folders: opens
  // every one of Inputs() (OpenInput), in their order, then checks
  // KnownOutputs() as CheckOutputs does. The first that fails is named.
  void CheckBeforeWriting() const;

  // Throws FileFault, for the first of `locations` (outputs) that a run
  // could not replace: two or more entries of its name that differ only in
  // ASCII letter case (ambiguous; a single entry in another spelling is
  // fine, the run replaces it), an entry that is a symbolic link (the
  // program replaces no link), or one that is a folder or any other entry
  // that is not a regular file. Each folder is listed once, however many
  // of `locations` lie in it.
  void CheckOutputs(std::span<const std::string> locations) const;

  // The folders whose temporaries the start of a run (and of --sort)
  // sweeps: the root (""), temp/, html/ and input/.
  static constexpr std::string_view kRunSweep[] = {"", "temp", "html", "input"};

  // Removes the temporary files that earlier runs left in `folders` (the
  // root as "", or folders of kFolders) when they were killed outright or
  // lost power: only entries with the program's temporary names for the
  // files it writes there, under the names it gives them (in the root the
  // LaTeX files and the error log; in temp/ the work files and the spill
  // files; in html/ the index pages, Aindex2.htm and the class, school and
  // sphere pages, MCLS*.htm and PCLS*.htm; in input/ the index source in
  // any letter case, which --sort writes under the name it has there). A
  // temporary of any other name stays. The caller holds the locks of those
  // folders, so no other run's files are among them. Never fails: what
  // cannot be removed stays, and a missing or ambiguous folder is passed
  // over.
  void RemoveStaleTemporaries(
      std::span<const std::string_view> folders = kRunSweep) const;

  // How a location is named in messages: the host path below the root.
  std::string DisplayPath(std::string_view location) const;

 private:
  struct Resolved;
  Resolved Resolve(std::string_view location, bool must_exist,
                   Listing* listing = nullptr) const;
  // The entries that `location` names in any letter case, as host paths
  // and as messages show them.
  struct Entry {
    std::string host_path;
    std::string display_path;
  };
  std::vector<Entry> EntriesNamed(std::string_view location) const;
  void EnterFolder(const std::vector<std::string>& matches,
                   const std::string& wanted_display, std::string& host,
                   std::string& shown) const;
  // The root folder `folder` (any letter case) as a host path, or empty
  // when it is missing or no folder; throws FileFault when it is ambiguous.
  std::string FindFolder(std::string_view folder) const;

  std::string root_;
  ReplacedFileCloser* closer_;
  InputFiles* inputs_;
  CommitGate* gate_ = nullptr;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_FILE_SET_H_
