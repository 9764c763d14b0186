/*
 * Builds a kind's index page and, in the same loop over its names, adds one class page per name to
 * the pass. Each code is formed once and serves both the option's link and the page, so the two
 * agree.
 */
#include "html/school_index_page.h"

#include <cstdio>

#include "html/class_index.h"
#include "html/class_page.h"
#include "html/page_kind.h"
#include "io/console.h"
#include "io/file_set.h"
#include "text/html_text.h"

namespace folianto {

std::string SchoolPageCode(size_t number) {
  // Room for "-", the up to 20 digits of a 64-bit number and the closing NUL.
  char code[32];
  std::snprintf(code, sizeof code, "-%03zu", number);
  return code;
}

AtomicFile MakeSchoolIndex(const PageContext& context, std::string_view kind,
                           ClassPagePass& pass) {
  const std::vector<std::string>& names = PageKindOf(kind).priest
                                              ? context.definitions.spheres
                                              : context.definitions.schools;
  const std::string template_location = FileSet::IndexTemplate(kind);
  LineReader index_template = context.files.OpenForReading(template_location);
  AtomicFile index_page = context.files.Create(FileSet::SchoolIndexPage(kind));
  CopyTemplateHead(index_template, template_location, index_page,
                   context.console);

  for (size_t i = 0; i < names.size(); ++i) {
    // Positions count from 0, page numbers from 1: entry 0 gets "-001" and the mask "#" at
    // position 0.
    const std::string code = SchoolPageCode(i + 1);
    index_page.WriteLine("<option value=\"" + std::string(kind) + "CLS" + code +
                         ".htm\">" + HtmlText(names[i]));
    // The page lists every line with "-" at position i: its mask holds "#"
    // there and "." everywhere else.
    pass.MakeClassPage(code, SparseMask{{i, '#'}}, names[i]);
  }

  // Continues with the reader where the head copy left it, so the option lines stand between the
  // two parts.
  CopyTemplateTail(index_template, index_page);
  return index_page;
}

}  // namespace folianto
