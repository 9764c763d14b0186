/*
 * Brings the console and the compendium root into the state that a run starts from. PrepareRoot
 * chains the steps, and the lock object made by LockRoot passes through the sweep to the caller.
 */
#include "driver/prepare_root.h"

#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "io/file_set.h"

namespace folianto {

void ShowTitle(Console& console) {
  console.SetColors(kBlack, kLightGrey);
  console.ClearScreen();
  console.MoveTo(5, 24);
  console.Print(kTitle);
  if (console.mode() != ConsoleMode::kTerminal) console.EndLine();
  console.MoveTo(9, 1);
}

RootLock LockRoot(const FileSet& files, Console& console) {
  files.CheckCompendiumFolders();
  // The root itself comes first, then the folders in the order of kFolders; each entry pairs the
  // path on the host with the path for display.
  std::vector<LockedFolder> folders = {
      {files.HostFolder(""), files.DisplayPath("")}};
  for (std::string_view folder : FileSet::kFolders) {
    folders.push_back({files.HostFolder(folder), files.DisplayPath(folder)});
  }
  return RootLock(folders, [&] {
    console.PrintLine("Warte auf einen anderen Lauf in diesem Verzeichnis...");
    console.Flush();
  });
}

void SweepRoot(const FileSet& files, const RootLock& locks) {
  if (locks.locked()) files.RemoveStaleTemporaries(FileSet::kRunSweep);
}

RootLock PrepareRoot(const FileSet& files, Console& console) {
  RootLock locks = LockRoot(files, console);
  files.CheckBeforeWriting();
  SweepRoot(files, locks);
  return locks;
}

}  // namespace folianto
