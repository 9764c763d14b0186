// What every HTML page of a run needs: the file set, the console for fault
// reports and the tables loaded before the HTML pages.
#ifndef FOLIANTO_HTML_PAGE_CONTEXT_H_
#define FOLIANTO_HTML_PAGE_CONTEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

class Console;
class FileSet;

// Every member refers to an object that the caller keeps alive and
// unchanged while the pages are written; only the console is written to.
struct PageContext {
  const FileSet& files;
  Console& console;
  const CaseTable& cases;
  const ClassTable& classes;
  const LabelPages& labels;
  const Definitions& definitions;
  const PageTemplates& templates;
  std::string_view date;         // "DD.MM.YYYY", for "&DATE." in the footer
  std::string_view doc_version;  // shown by the label references
};

// The codes of the pages written for one kind, in the order written: the
// class index resets it, every page appends its code, and the class index
// sorts and lists it.
using PageList = std::vector<std::string>;

}  // namespace folianto

#endif  // FOLIANTO_HTML_PAGE_CONTEXT_H_
