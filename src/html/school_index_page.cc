#include "html/school_index_page.h"

#include <cstdio>

#include "driver/file_set.h"
#include "html/class_index.h"
#include "html/class_page.h"

namespace folianto {

std::string SchoolPageCode(size_t number) {
  char code[32];
  std::snprintf(code, sizeof code, "-%03zu", number);
  return code;
}

void MakeSchoolIndex(const PageContext& context, std::string_view kind,
                     PageList& pages) {
  const std::vector<std::string>& names =
      kind == "P" ? context.definitions.spheres : context.definitions.schools;
  LineReader index_template =
      context.files.OpenForReading(FileSet::IndexTemplate(kind));
  AtomicFile index_page = context.files.Create(FileSet::SchoolIndexPage(kind));
  CopyTemplateHead(index_template, kind, index_page, context.console);

  // The pages are written in shared passes over the plain copy.
  ClassPagePass school_pages(context, kind, pages);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string mask(names.size(), '.');
    mask[i] = '#';
    const std::string code = SchoolPageCode(i + 1);
    index_page.WriteLine("<option value=\"" + std::string(kind) + "CLS" + code +
                         ".htm\">" + names[i]);
    school_pages.AddPage(code, mask, names[i]);
  }
  school_pages.Finish();

  CopyTemplateTail(index_template, index_page);
  index_page.Commit();
}

}  // namespace folianto
