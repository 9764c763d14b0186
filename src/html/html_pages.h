// The HTML phase of the run: the wizard and the priest pages, each kind on
// its own.
#ifndef FOLIANTO_HTML_HTML_PAGES_H_
#define FOLIANTO_HTML_HTML_PAGES_H_

#include <string_view>

#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

class Console;
class FileSet;

// The tables that the run loaded before the HTML phase, and the texts the
// pages show.
struct HtmlInputs {
  const CaseTable& cases;
  const ClassTable& classes;
  const LabelPages& labels;
  const Definitions& definitions;
  std::string_view date;
  std::string_view doc_version;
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

}  // namespace folianto

#endif  // FOLIANTO_HTML_HTML_PAGES_H_
