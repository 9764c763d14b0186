/*
 * Turns locations below a root, written with '/' in the program's own spelling, into host paths
 * and opens readers and writers on them. Each component is matched against the entries of its
 * folder with ASCII letters folded, and two matches are refused as ambiguous. Host paths serve the
 * system calls, while display paths are carried alongside for messages. CheckCompendiumFolders and
 * CheckBeforeWriting do such lookups ahead of time, so that a run can fail before it writes. Held
 * inputs and the gate are optional and shared by copies through plain pointers.
 */
#include "io/file_set.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>
#include <vector>

#include "io/commit_gate.h"
#include "io/console.h"
#include "io/fd.h"
#include "io/file_fault.h"
#include "io/platform.h"
#include "io/temporary_names.h"
#include "text/characters.h"

namespace folianto {

namespace {

// The target of a spill file's temporary name, in any folder.
constexpr std::string_view kSpillName = "spill";

// Only ASCII letters fold, so "B-60.TEX" equals "b-60.tex" but names that differ in the case of an
// umlaut stay distinct. Folding keeps the length, so unequal sizes settle the answer.
bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& folder, std::string_view name) {
  // An empty name means the folder itself: Join("", "") gives "." and Join("html", "") gives
  // "html".
  if (name.empty()) return folder.empty() ? std::string(".") : folder;
  // The current folder is left out of the path: Join(".", "temp/a") gives "temp/a", not
  // "./temp/a".
  if (folder.empty() || folder == ".") return std::string(name);
  std::string path = folder;
  // back() needs a nonempty path, which the test above ensures. A folder such as "/" that ends in
  // a separator gets no second one.
  if (kHostSeparators.find(path.back()) == std::string_view::npos) path += '/';
  path += name;
  return path;
}

// The entries of `folder` whose names equal `name` when ASCII letters are
// folded (every entry when `all` is set), sorted. Throws FileFault when the
// folder cannot be read.
std::vector<std::string> MatchingEntries(const std::string& host_folder,
                                         const std::string& display_folder,
                                         std::string_view name,
                                         bool all = false) {
  std::vector<std::string> entries;
  if (const int error = ReadFolder(host_folder, entries); error != 0) {
    throw MakeFileFaultFromErrno(kFolder, display_folder, kCannotOpen, error);
  }
  std::vector<std::string> matches;
  for (std::string& entry : entries) {
    if (all || EqualFolded(entry, name)) matches.push_back(std::move(entry));
  }
  // A folder is read in no fixed order; sorting keeps the list in an ambiguity message the same
  // from run to run.
  std::sort(matches.begin(), matches.end());
  return matches;
}

// Looks a name up in entries read earlier. Matches are copied, not moved, because the list serves
// later names too, and they keep its sorted order.
std::vector<std::string> MatchesIn(const std::vector<std::string>& entries,
                                   std::string_view name) {
  std::vector<std::string> matches;
  for (const std::string& entry : entries) {
    if (EqualFolded(entry, name)) matches.push_back(entry);
  }
  return matches;
}

FileFault Ambiguous(std::string_view what, const std::string& display,
                    const std::string& display_folder,
                    const std::vector<std::string>& matches) {
  std::string list;
  for (const std::string& match : matches) {
    if (!list.empty()) list += ", ";
    // The matches go through ShownPath here because MakeFileFault applies it only to the path and
    // takes the reason as finished UTF-8.
    list += ShownPath(WithSystemSeparators(Join(display_folder, match)));
  }
  return MakeFileFault(what, display, kAmbiguous, list);
}

}  // namespace

// Steps from the folder `host` (shown as `shown`) into its one entry of
// `matches`, the folder wanted as `wanted_display`. Throws FileFault when
// there is none, more than one, or it is no folder.
void FileSet::EnterFolder(const std::vector<std::string>& matches,
                          const std::string& wanted_display, std::string& host,
                          std::string& shown) const {
  // Several spellings are refused before their kind is looked at: with "temp" and "TEMP" side by
  // side, either choice would be a guess, even if one is a plain file.
  if (matches.size() > 1) {
    throw Ambiguous(kFolder, wanted_display, DisplayPath(shown), matches);
  }
  if (matches.empty()) {
    throw MakeFileFaultFromErrno(kFolder, wanted_display, kCannotOpen, ENOENT);
  }
  const std::string folder = Join(host, matches[0]);
  const std::optional<FileStatus> status = StatusOf(folder);
  // An entry whose status cannot be had counts as no folder as well.
  if (!status.has_value() || !status->folder()) {
    throw MakeFileFaultFromErrno(kFolder, DisplayPath(Join(shown, matches[0])),
                                 kCannotOpen, ENOTDIR);
  }
  // Both paths move on together and only after all checks, so a throw leaves the caller's pair
  // unchanged. `host` starts with the root, while `shown` starts below it and gets the root from
  // DisplayPath.
  host = folder;
  shown = Join(shown, matches[0]);
}

// What Resolve hands on. host_path is for system calls; display_path already has the root and the
// system's separators. stale_paths stays empty when the file must exist.
struct FileSet::Resolved {
  std::string host_path;
  std::string display_path;
  std::vector<std::string> stale_paths;  // other spellings, for Create
};

std::string FileSet::WizardLevelFile(int level) {
  return "temp/mage" + std::to_string(level) + ".zvk";
}

std::string FileSet::PriestLevelFile(int level) {
  return "temp/clerc" + std::to_string(level) + ".zvk";
}

// Steps below 10 get a leading zero: step 3 gives "temp/merge03.zvk", step 18 "temp/merge18.zvk".
std::string FileSet::MergeFile(int step) {
  return std::string("temp/merge") + (step < 10 ? "0" : "") +
         std::to_string(step) + ".zvk";
}

std::string FileSet::IndexTemplate(std::string_view kind) {
  return "input/" + std::string(kind) + "index2.zvk";
}

// ClassPage("M", "MA") gives "html/MCLSMA.htm". WrittenInHtml recognizes pages by this pattern, so
// the two must change together.
std::string FileSet::ClassPage(std::string_view kind, std::string_view code) {
  return "html/" + std::string(kind) + "CLS" + std::string(code) + ".htm";
}

std::string FileSet::ClassIndexPage(std::string_view kind) {
  return "html/" + std::string(kind) + "index2.htm";
}

std::string FileSet::SchoolIndexPage(std::string_view kind) {
  return "html/" + std::string(kind) + "index3.htm";
}

// `inputs` may be null; files are then looked up and opened by path each time they are read.
FileSet::FileSet(std::string root, ReplacedFileCloser* closer,
                 InputFiles* inputs)
    : root_(std::move(root)), closer_(closer), inputs_(inputs) {}

// The copy shares root, closer and held inputs, while this object keeps the gate it had. The gate
// is kept as a pointer, so it must live as long as the copy is used.
FileSet FileSet::WithGate(CommitGate* gate) const {
  FileSet gated = *this;
  gated.gate_ = gate;
  return gated;
}

std::string FileSet::DisplayPath(std::string_view location) const {
  return WithSystemSeparators(Join(root_, location));
}

// Without a listing, the folder of each component is read. With a listing of another folder, or
// one not yet filled, the walk fills it at the last component. With a listing of this folder, the
// walk starts there and reads nothing, so it sees the entries as they were when the listing was
// filled.
FileSet::Resolved FileSet::Resolve(std::string_view location, bool must_exist,
                                   Listing* listing) const {
  // Walk the components; `host` is the host path found so far, `shown` the
  // same path below the root as messages show it.
  std::string host = HostFolder({});
  std::string shown;
  std::string_view rest = location;
  const size_t last_slash = location.rfind('/');
  const std::string_view folder_location = last_slash == std::string_view::npos
                                               ? std::string_view()
                                               : location.substr(0, last_slash);
  // An empty folder_location_ means the root and is a proper value, so valid_ has to tell an
  // unfilled listing apart.
  const bool listed = listing != nullptr && listing->valid_ &&
                      listing->folder_location_ == folder_location;
  if (listed) {
    host = listing->host_;
    shown = listing->shown_;
    // Only the file name is left, so the loop below runs once and never looks for a folder in the
    // listed entries.
    rest = location.substr(
        last_slash == std::string_view::npos ? 0 : last_slash + 1);
  }
  for (;;) {
    const size_t slash = rest.find('/');
    // On the last component `slash` is npos and substr takes all that is left; that turn returns
    // or throws, so the loop ends.
    const std::string_view name = rest.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    std::vector<std::string> matches;
    if (listed) {
      matches = MatchesIn(listing->entries_, name);
    } else if (last && listing != nullptr) {
      // All entries are kept, since later names in this folder are looked up in them. The read
      // comes before the other fields are set: if it throws, the listing still describes the
      // folder it held before.
      listing->entries_ =
          MatchingEntries(host, DisplayPath(shown), name, /*all=*/true);
      listing->folder_location_ = std::string(folder_location);
      listing->host_ = host;
      listing->shown_ = shown;
      listing->valid_ = true;
      matches = MatchesIn(listing->entries_, name);
    } else {
      matches = MatchingEntries(host, DisplayPath(shown), name);
    }
    const std::string wanted_display = DisplayPath(Join(shown, name));
    if (!last) {
      EnterFolder(matches, wanted_display, host, shown);
      rest.remove_prefix(slash + 1);
      continue;
    }
    if (matches.size() > 1) {
      throw Ambiguous(kFile, wanted_display, DisplayPath(shown), matches);
    }
    Resolved resolved;
    if (must_exist) {
      if (matches.empty()) {
        throw MakeFileFaultFromErrno(kFile, wanted_display, kCannotOpen,
                                     ENOENT);
      }
      resolved.host_path = Join(host, matches[0]);
      resolved.display_path = DisplayPath(Join(shown, matches[0]));
    } else {
      // A created file always gets the spelling of `location`.
      resolved.host_path = Join(host, name);
      resolved.display_path = wanted_display;
      // With an entry "mclsma.htm" and the location "html/MCLSMA.htm", host_path ends in
      // "MCLSMA.htm" and the old entry goes into stale_paths. There is at most one, since several
      // matches have thrown above.
      if (!matches.empty() && matches[0] != name) {
        resolved.stale_paths.push_back(Join(host, matches[0]));
      }
    }
    return resolved;
  }
}

// CheckBeforeWriting reaches this list through KnownOutputs, and RemoveStaleTemporaries through
// WrittenInTemp. A new work file, level or step must be added here, or both pass it over. The list
// has 4 + 9 + 8 + 18 + 1 = 40 names.
std::vector<std::string> FileSet::WorkFiles() {
  std::vector<std::string> files = {
      std::string(kPlainCopyPriest), std::string(kPlainCopyWizard),
      std::string(kWizardUnrouted), std::string(kPriestUnrouted)};
  for (int level = 1; level <= 9; ++level)
    files.push_back(WizardLevelFile(level));
  for (int level = 1; level <= 8; ++level)
    files.push_back(PriestLevelFile(level));
  for (int step = 1; step <= 18; ++step) files.push_back(MergeFile(step));
  files.emplace_back(kSortedList);
  return files;
}

// Searches directly below the root, so `folder` must be a single component. An empty result means
// that nothing matches or that the match is no folder; several matches or an unreadable root
// throw.
std::string FileSet::FindFolder(std::string_view folder) const {
  const std::string host_root = HostFolder({});
  const std::vector<std::string> matches =
      MatchingEntries(host_root, DisplayPath(""), folder);
  if (matches.size() > 1) {
    throw Ambiguous(kFolder, DisplayPath(folder), DisplayPath(""), matches);
  }
  if (matches.empty()) return std::string();
  std::string host = Join(host_root, matches[0]);
  const std::optional<FileStatus> status = StatusOf(host);
  if (!status.has_value() || !status->folder()) return std::string();
  return host;
}

void FileSet::CheckCompendiumFolders() const {
  for (std::string_view folder : kFolders) {
    if (!FindFolder(folder).empty()) continue;
    // The current folder is named by its full path, which says more than
    // ".".
    const std::string shown = root_.empty() || root_ == "."
                                  ? CurrentFolder()
                                  : WithSystemSeparators(root_);
    // The empty `what` puts the path right behind "Folianto: ". The fault is made only for its
    // text, which may still grow before the throw.
    std::string message =
        MakePathFault({}, shown,
                      " ist kein Kompendium-Verzeichnis: es fehlt " +
                          std::string(folder) +
                          " (ein Kompendium braucht input, temp und html; -C "
                          "VERZEICHNIS w\x84hlt ein anderes)")
            .what();
    // The folders that a run writes into are named with the command that
    // makes them, when nothing else stands under that name; a missing
    // input/ rather means the wrong folder.
    if (folder != "input" &&
        MatchingEntries(HostFolder({}), DisplayPath(""), folder).empty()) {
      // Built from `shown`, not from root_: with the root ".", the command then carries the full
      // path of the current folder.
      message += " (mkdir " +
                 ShownPath(WithSystemSeparators(Join(shown, folder))) +
                 " legt ihn an)";
    }
    throw FileFault(message);
  }
}

std::string FileSet::HostFolder(std::string_view folder) const {
  // The root is answered without a search. FindFolder gets the root through this call, so
  // searching here would recurse without end.
  if (folder.empty()) return root_.empty() ? "." : root_;
  std::string host = FindFolder(folder);
  if (host.empty()) {
    throw MakeFileFaultFromErrno(kFolder, DisplayPath(folder), kCannotOpen,
                                 ENOENT);
  }
  return host;
}

// Walks the folders as Resolve does, but returns all spellings of the last component instead of
// refusing several, and an empty list when there is none. A missing or ambiguous folder on the way
// still throws.
std::vector<FileSet::Entry> FileSet::EntriesNamed(
    std::string_view location) const {
  std::string host = HostFolder({});
  std::string shown;
  std::string_view rest = location;
  for (size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
    const std::string_view name = rest.substr(0, slash);
    EnterFolder(MatchingEntries(host, DisplayPath(shown), name),
                DisplayPath(Join(shown, name)), host, shown);
    rest.remove_prefix(slash + 1);
  }
  std::vector<Entry> entries;
  for (const std::string& match :
       MatchingEntries(host, DisplayPath(shown), rest)) {
    entries.push_back({Join(host, match), DisplayPath(Join(shown, match))});
  }
  return entries;
}

// True for an ambiguous name as well; the ambiguity is reported when Resolve looks the file up.
bool FileSet::HasEntry(std::string_view location) const {
  return !EntriesNamed(location).empty();
}

std::vector<std::string> FileSet::Inputs() const {
  std::vector<std::string> inputs = {std::string(kCaseFile),
                                     std::string(kAuxFile),
                                     std::string(kIndexSource),
                                     std::string(kClassNames),
                                     std::string(kHeaderTemplate),
                                     std::string(kFooterTemplate),
                                     std::string(kWizardClassDefs),
                                     std::string(kPriestClassDefs),
                                     IndexTemplate("M"),
                                     IndexTemplate("P")};
  // This template is optional: it is listed only when present, because OpenInput throws for a
  // missing file. KnownOutputs adds the page under the same condition.
  if (HasEntry(kAlphaIndexTemplate)) inputs.emplace_back(kAlphaIndexTemplate);
  return inputs;
}

// Class pages are not in the list, because their names need a code that callers pass to ClassPage.
std::vector<std::string> FileSet::KnownOutputs() const {
  std::vector<std::string> outputs = {std::string(kAlphaIndex),
                                      std::string(kSchoolIndex),
                                      std::string(kErrorLog)};
  for (std::string& work_file : WorkFiles())
    outputs.push_back(std::move(work_file));
  for (std::string_view kind : {"M", "P"}) {
    outputs.push_back(ClassIndexPage(kind));
    outputs.push_back(SchoolIndexPage(kind));
  }
  if (HasEntry(kAlphaIndexTemplate)) outputs.emplace_back(kAlphaIndexPage);
  return outputs;
}

// Inputs go first, so a missing input is reported ahead of any trouble with an output.
void FileSet::CheckBeforeWriting() const {
  for (const std::string& input : Inputs()) OpenInput(input);
  CheckOutputs(KnownOutputs());
}

void FileSet::OpenInput(std::string_view location) const {
  if (inputs_ == nullptr) {
    // Opening is the whole check: nothing is read through the reader, and it is destroyed at the
    // return.
    const LineReader reader = OpenForReading(location);
    return;
  }
  // A location already held is neither resolved nor opened again, so repeated calls keep the first
  // opening.
  if (inputs_->Holds(location)) return;
  Resolved resolved = Resolve(location, /*must_exist=*/true);
  inputs_->Open(location, resolved.host_path, std::move(resolved.display_path));
}

// With held inputs, the answer tells what was opened and not what the folder contains now: an
// optional file that turns up after the opening does not count.
bool FileSet::HasInput(std::string_view location) const {
  return inputs_ != nullptr ? inputs_->Holds(location) : HasEntry(location);
}

void FileSet::CloseInput(std::string_view location) const {
  if (inputs_ != nullptr) inputs_->Close(location);
}

void FileSet::CheckInputsUnchanged() const {
  if (inputs_ != nullptr) inputs_->CheckUnchanged();
}

// An empty result means either that no change was found or that there are no held inputs to
// compare.
std::optional<std::string> FileSet::ChangedInput() const {
  return inputs_ != nullptr ? inputs_->FirstChanged() : std::nullopt;
}

// Each folder is read once, however many of the locations lie in it. A location without an entry
// passes, since nothing is there to be replaced, but its folder must exist. The first problem
// found is thrown.
void FileSet::CheckOutputs(std::span<const std::string> locations) const {
  // The entries of each folder met so far, by their names with ASCII
  // letters folded.
  struct Folder {
    std::string host;
    std::string shown;
    // "B-60.tex" and "b-60.tex" would both stand under the key "B-60.TEX"; more than one name
    // under a key makes an output ambiguous.
    std::unordered_map<std::string, std::vector<std::string>> by_folded_name;
  };
  std::unordered_map<std::string, Folder> folders;
  for (const std::string& location : locations) {
    const size_t slash = location.rfind('/');
    const std::string folder_location =
        slash == std::string::npos ? std::string() : location.substr(0, slash);
    const std::string name =
        slash == std::string::npos ? location : location.substr(slash + 1);
    auto [found, is_new] = folders.try_emplace(folder_location);
    Folder& folder = found->second;
    if (is_new) {
      folder.host = HostFolder({});
      std::string_view rest = folder_location;
      // Here `rest` holds folders only, so the last part, which has no slash behind it, is entered
      // too. For the root it is empty and no step is taken.
      while (!rest.empty()) {
        const size_t end = rest.find('/');
        const std::string_view part = rest.substr(0, end);
        EnterFolder(
            MatchingEntries(folder.host, DisplayPath(folder.shown), part),
            DisplayPath(Join(folder.shown, part)), folder.host, folder.shown);
        rest.remove_prefix(end == std::string_view::npos ? rest.size()
                                                         : end + 1);
      }
      for (std::string& entry :
           MatchingEntries(folder.host, DisplayPath(folder.shown), {},
                           /*all=*/true)) {
        // Copied before `entry` is moved into the map, because the key is made from it.
        std::string folded = entry;
        AsciiUpperCase(folded);
        folder.by_folded_name[folded].push_back(std::move(entry));
      }
    }
    // Must fold to upper case as the keys do; a lower case name would miss them.
    std::string folded = name;
    AsciiUpperCase(folded);
    const auto matches = folder.by_folded_name.find(folded);
    if (matches == folder.by_folded_name.end()) continue;
    const std::vector<std::string>& entries = matches->second;  // sorted
    if (entries.size() > 1) {
      throw Ambiguous(kFile, DisplayPath(Join(folder.shown, name)),
                      DisplayPath(folder.shown), entries);
    }
    // Links are not followed, so that a link is seen as itself; followed, a link to a regular file
    // would look like a regular file.
    const std::optional<FileStatus> status =
        StatusOf(Join(folder.host, entries[0]), /*follow_links=*/false);
    if (!status.has_value()) continue;  // gone meanwhile
    const std::string shown = DisplayPath(Join(folder.shown, entries[0]));
    // Tested before regular(), because a link is not a regular file either and would get the less
    // exact message.
    if (status->link()) throw SymbolicLinkFault(shown);
    if (!status->regular()) throw NotARegularFileFault(shown);
  }
}

namespace {

// The names of the files that the program writes in each folder, as their
// temporary names carry them: the program's own spellings.
std::string_view NameOf(std::string_view location) {
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned. The
  // result is a view into `location`; the temporary strings passed in below last until their
  // comparison is done.
  return location.substr(location.rfind('/') + 1);
}

bool WrittenInRoot(std::string_view target) {
  return target == FileSet::kAlphaIndex || target == FileSet::kSchoolIndex ||
         target == FileSet::kErrorLog;
}

// The work files, and the spill files, which lie in temp/ when they can.
bool WrittenInTemp(std::string_view target) {
  for (const std::string& work_file : FileSet::WorkFiles()) {
    if (NameOf(work_file) == target) return true;
  }
  return target == kSpillName;
}

// The pages: the index pages, the alphabetical index page, and the class,
// school and sphere pages of either kind, "MCLS" or "PCLS", a code (never
// empty) and ".htm".
bool WrittenInHtml(std::string_view target) {
  for (std::string_view kind : {"M", "P"}) {
    if (target == NameOf(FileSet::ClassIndexPage(kind)) ||
        target == NameOf(FileSet::SchoolIndexPage(kind))) {
      return true;
    }
    const std::string page_prefix = std::string(kind) + "CLS";
    constexpr std::string_view kPageSuffix = ".htm";
    // The strict comparison demands a code: prefix and suffix take 4 + 4 = 8 characters, so
    // "MCLS.htm" is refused and "MCLSA.htm" with 9 is accepted.
    if (target.size() > page_prefix.size() + kPageSuffix.size() &&
        target.starts_with(page_prefix) && target.ends_with(kPageSuffix)) {
      return true;
    }
  }
  return target == NameOf(FileSet::kAlphaIndexPage);
}

// In input/ only the index source is ever written, by --sort, under the
// name it has there.
bool WrittenInInput(std::string_view target) {
  // Folded, unlike the exact comparisons above, because this name is spelled as the folder has it
  // and not as the program writes it.
  return EqualFolded(target, NameOf(FileSet::kIndexSource));
}

// Those of `folder`, the root as "" or one of FileSet::kFolders; none for
// any other.
using WrittenHere = bool (*)(std::string_view target);
// The names are compared exactly, so callers pass the program's own spelling of a folder;
// HostFolder then finds the spelling on the host.
WrittenHere WrittenIn(std::string_view folder) {
  if (folder.empty()) return WrittenInRoot;
  if (folder == "temp") return WrittenInTemp;
  if (folder == "html") return WrittenInHtml;
  if (folder == "input") return WrittenInInput;
  return nullptr;
}

}  // namespace

// Hands RemoveTemporariesIn each folder's host path together with the test of which targets are
// written there. A folder without such a test is skipped before it is even looked up.
void FileSet::RemoveStaleTemporaries(
    std::span<const std::string_view> folders) const {
  for (std::string_view folder : folders) {
    const WrittenHere written_here = WrittenIn(folder);
    if (written_here == nullptr) continue;
    std::string host;
    try {
      host = HostFolder(folder);
    } catch (const FileFault&) {
      continue;  // missing or ambiguous: left for the run to report
    }
    RemoveTemporariesIn(host, written_here);
  }
}

LineReader FileSet::OpenForReading(std::string_view location) const {
  // Asked before any lookup, so that a stopped run ends here without reading a folder or opening a
  // file.
  if (gate_ != nullptr) gate_->ThrowIfStopped();
  if (inputs_ != nullptr) {
    // A held input brings its own descriptor and paths, so the folder is not searched again. A
    // location that is not held, such as a work file, falls through to the lookup.
    if (std::optional<InputFiles::Reading> held = inputs_->Read(location)) {
      return LineReader(std::move(held->fd), std::move(held->host_path),
                        std::move(held->display_path), LineSource::kInput);
    }
  }
  Resolved resolved = Resolve(location, /*must_exist=*/true);
  // The files in temp/ are the program's own work files.
  const LineSource source = location.starts_with("temp/")
                                ? LineSource::kWorkFile
                                : LineSource::kInput;
  return LineReader(resolved.host_path, std::move(resolved.display_path),
                    source);
}

AtomicFile FileSet::Create(std::string_view location,
                           size_t buffer_size) const {
  if (gate_ != nullptr) gate_->ThrowIfStopped();
  // A missing file is no fault here, but a missing folder is: folders are never created on the
  // way.
  Resolved resolved = Resolve(location, /*must_exist=*/false);
  return AtomicFile(
      std::move(resolved.host_path), std::move(resolved.display_path),
      std::move(resolved.stale_paths), buffer_size, closer_, inputs_, gate_);
}

// For many files in one folder: the first call fills `listing`, and later calls look their names
// up in it without reading the folder. Files created this way do not enter the list. Resolve
// writes to the listing without a lock, so threads must not share one at the same time.
AtomicFile FileSet::Create(std::string_view location, size_t buffer_size,
                           Listing& listing) const {
  if (gate_ != nullptr) gate_->ThrowIfStopped();
  Resolved resolved = Resolve(location, /*must_exist=*/false, &listing);
  return AtomicFile(
      std::move(resolved.host_path), std::move(resolved.display_path),
      std::move(resolved.stale_paths), buffer_size, closer_, inputs_, gate_);
}

SpillFile FileSet::CreateSpill(std::string_view location) const {
  // Scratch space goes where it can be created: temp/, else the system's
  // temporary folder (a run on a read-only root that changes no output
  // needs no more). A root without temp/ is reported by the run's check.
  std::vector<std::string> folders;
  try {
    // HostFolder throws when temp/ is missing or ambiguous; the list then holds only the system's
    // folder, so it is not empty in either case.
    folders.push_back(HostFolder("temp"));
  } catch (const FileFault&) {
  }
  folders.push_back(SystemTemporaryFolder());
  // `location` is not looked up; it only supplies the path for messages, while the folders decide
  // where the data goes.
  return SpillFile(std::move(folders), DisplayPath(location));
}

}  // namespace folianto
