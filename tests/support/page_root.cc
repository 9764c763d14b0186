/*
 * Sets up a temporary compendium folder with small tables in memory, and reads and writes files by
 * their location below it.
 */
#include "tests/support/page_root.h"

namespace folianto::testing {

// Members are initialised in the header's order: dir has to precede files, which takes its path,
// and out has to precede console.
PageRoot::PageRoot()
    : files(dir.path()),
      console(out, ConsoleMode::kPlain),
      cases(CaseTableFromLines("\xE4\xF6\xFC\xDF\xC4\xD6\xDC", "aousAOU")) {
  MakeDirs(dir / "input");
  MakeDirs(dir / "temp");
  MakeDirs(dir / "html");
  // Needs the case table, filled above.
  console.SetDataCharacters(ConsoleCharacters(cases));
  templates.header = {"<TITLE>&TITLE.</TITLE>"};
  templates.footer = {"Stand: &DATE."};
}

PageContext PageRoot::Context() const {
  return PageContext{files,       console,   cases,        classes, labels,
                     definitions, templates, "09.03.2024", "5.7"};
}

void PageRoot::Write(std::string_view location,
                     const std::vector<std::string>& lines) const {
  WriteFile(dir / location, CrLf(lines));
}

std::string PageRoot::Read(std::string_view location) const {
  return ReadFile(dir / location);
}

bool PageRoot::Exists(std::string_view location) const {
  return FileExists(dir / location);
}

}  // namespace folianto::testing
