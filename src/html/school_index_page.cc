#include "html/school_index_page.h"

#include <cstdio>

#include "io/console.h"
#include "io/file_set.h"
#include "html/class_index.h"
#include "html/class_page.h"

namespace folianto {

std::string SchoolPageCode(size_t number) {
  char code[32];
  std::snprintf(code, sizeof code, "-%03zu", number);
  return code;
}

AtomicFile WriteSchoolIndex(const PageContext& context, std::string_view kind,
                            ClassPagePass& pass) {
  const std::vector<std::string>& names =
      kind == "P" ? context.definitions.spheres : context.definitions.schools;
  LineReader index_template =
      context.files.OpenForReading(FileSet::IndexTemplate(kind));
  AtomicFile index_page = context.files.Create(FileSet::SchoolIndexPage(kind));
  CopyTemplateHead(index_template, kind, index_page, context.console);

  for (size_t i = 0; i < names.size(); ++i) {
    const std::string code = SchoolPageCode(i + 1);
    index_page.WriteLine("<option value=\"" + std::string(kind) + "CLS" + code +
                         ".htm\">" + names[i]);
    // The page lists every line with "-" at position i: its mask holds "#"
    // there and "." everywhere else.
    pass.AddPage(code, SparseMask{{i, '#'}}, names[i]);
  }

  CopyTemplateTail(index_template, index_page);
  return index_page;
}

void MakeSchoolIndex(const PageContext& context, std::string_view kind,
                     PageList& pages) {
  ClassPagePass school_pages(context, kind, pages);
  AtomicFile index_page = WriteSchoolIndex(context, kind, school_pages);
  school_pages.Finish();
  index_page.Commit();
}

}  // namespace folianto
