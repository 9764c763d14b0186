// A compendium root in a temporary folder with the tables that the HTML
// pages need held in memory, for tests of the page writers.
#ifndef FOLIANTO_TESTS_SUPPORT_PAGE_ROOT_H_
#define FOLIANTO_TESTS_SUPPORT_PAGE_ROOT_H_

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "io/file_set.h"
#include "html/page_context.h"
#include "tests/support/test_files.h"

namespace folianto::testing {

// input/, temp/ and html/ exist; the data are ISO-8859-1 (the case table's
// ä is 0xE4); the header is "<TITLE>&TITLE.</TITLE>", the footer
// "Stand: &DATE.", the date 09.03.2024, the document version 5.7. Tests
// change the tables before they take the context.
struct PageRoot {
  PageRoot();

  PageContext Context() const;

  // Writes `lines` with CR LF to `location` below the root.
  void Write(std::string_view location,
             const std::vector<std::string>& lines) const;
  // The bytes of `location` below the root.
  std::string Read(std::string_view location) const;
  bool Exists(std::string_view location) const;

  ScopedTempDir dir;
  FileSet files;
  std::ostringstream out;
  mutable Console console;
  CaseTable cases;
  ClassTable classes;
  LabelPages labels;
  Definitions definitions;
  PageTemplates templates;
};

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_SUPPORT_PAGE_ROOT_H_
