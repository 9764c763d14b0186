// The HTML phase of the run: the page templates, then the wizard and the
// priest pages.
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

// Loads the page header and footer templates and writes, for the wizards
// and then for the priests, the class pages with the class index page and
// the school or sphere pages with their index page, each kind after its
// progress line. Needs the plain copies complete in temp/.
void MakeHtmlPages(const FileSet& files, Console& console,
                   const HtmlInputs& inputs);

}  // namespace folianto

#endif  // FOLIANTO_HTML_HTML_PAGES_H_
