// The HTML phase of the run: the wizard and the priest pages, each kind on
// its own.
#ifndef FOLIANTO_HTML_HTML_PAGES_H_
#define FOLIANTO_HTML_HTML_PAGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

class Console;
class FileSet;
class LineReader;

// The tables that the run loaded before the HTML phase, and the texts the
// pages show.
struct HtmlInputs {
  const CaseTable& cases;
  const ClassTable& classes;
  const LabelPages& labels;
  const Definitions& definitions;
  std::string_view date;
  std::string_view doc_version;
  // Whether the page files are written by threads of their own while the
  // passes form the next rows (io/write_behind.h): for a run whose parts
  // run beside one another.
  bool write_behind = false;
};

// Writes the pages of one kind, "M" for the wizards or "P" for the
// priests, after the kind's progress line: the class pages with the class
// index page and the school or sphere pages with their index page, framed
// by `templates`. Needs the kind's plain copy complete in temp/. The two
// kinds share nothing that they write, so they may be made at the same
// time, each with a console of its own.
void MakeKindHtmlPages(const FileSet& files, Console& console,
                       const HtmlInputs& inputs, const PageTemplates& templates,
                       std::string_view kind);

// The locations of the pages whose names the tables give, so that they
// can be checked before anything is written: of the wizards, then of the
// priests, a class page per class line of the kind's class definition file
// that gives a page (as ParseClassDefLine reads it), then a school or
// sphere page per definition line. The class definition files are read
// from where their readers stand to their end.
std::vector<std::string> TablePageLocations(LineReader& wizard_class_defs,
                                            LineReader& priest_class_defs,
                                            const Definitions& definitions,
                                            const CaseTable& cases);

}  // namespace folianto

#endif  // FOLIANTO_HTML_HTML_PAGES_H_
