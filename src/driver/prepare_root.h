// The start of a run on its compendium root, in its fixed order: the title,
// the check that the root holds its folders, the locks, the check before
// writing, which opens every input once, the sweep of what earlier runs
// left. Nothing below the root is read before its locks are held, nothing
// is removed before the inputs are known to be there, and nothing is
// written before the check has passed.
#ifndef FOLIANTO_DRIVER_PREPARE_ROOT_H_
#define FOLIANTO_DRIVER_PREPARE_ROOT_H_

#include <string_view>

#include "io/root_lock.h"

namespace folianto {

class Console;
class FileSet;

inline constexpr std::string_view kTitle = "Folianto V3.1";

// The screen of a run: black on light grey, cleared, the title at row 5
// column 24, and all later output from row 9 column 1 (in plain mode the
// title and its line end).
void ShowTitle(Console& console);

// The check that the root holds its folders input/, temp/ and html/
// (FileSet::CheckCompendiumFolders), then the locks of the root and those
// folders, each once. When another run holds a lock, the line "Warte auf
// einen anderen Lauf in diesem Verzeichnis..." goes to `console` once and
// the run waits. The locks are held while the returned value lives.
// Throws FileFault at the first step that fails.
RootLock LockRoot(const FileSet& files, Console& console);

// The sweep of the temporary files that earlier runs left in the root and
// its folders (FileSet::RemoveStaleTemporaries), only when every lock is
// held: without them another run's temporary files may be in use.
void SweepRoot(const FileSet& files, const RootLock& locks);

// The start of a run behind its title: LockRoot, the check before writing
// (FileSet::CheckBeforeWriting, which opens the inputs), then SweepRoot.
// Throws FileFault at the first that fails, with nothing written or
// removed. The run holds the returned locks to its end.
RootLock PrepareRoot(const FileSet& files, Console& console);

}  // namespace folianto

#endif  // FOLIANTO_DRIVER_PREPARE_ROOT_H_
