#include "html/html_pages.h"

#include "html/class_index.h"
#include "html/class_page.h"
#include "html/page_context.h"
#include "html/school_index_page.h"
#include "io/atomic_file.h"
#include "io/console.h"
#include "io/file_set.h"

namespace folianto {

namespace {

// The class pages and the school or sphere pages of one kind, written in
// shared passes over the plain copy, and their two index pages, committed
// after the pages they link to.
void MakeKindPages(const PageContext& context, std::string_view kind,
                   char delimiter) {
  // The class pages and the school pages of one kind share one page list.
  PageList pages;
  ClassPagePass pass(context, kind, pages);
  AtomicFile class_index =
      MakeClassIndex(context, kind, delimiter, pass, pages);
  AtomicFile school_index = MakeSchoolIndex(context, kind, pass);
  pass.Finish();
  class_index.Commit();
  school_index.Commit();
}

}  // namespace

void MakeKindHtmlPages(const FileSet& files, Console& console,
                       const HtmlInputs& inputs, const PageTemplates& templates,
                       std::string_view kind) {
  const PageContext context{files,          console,       inputs.cases,
                            inputs.classes, inputs.labels, inputs.definitions,
                            templates,      inputs.date,   inputs.doc_version};
  if (kind == "M") {
    console.PrintLine("Bilde HTML-Seiten f\x81r Magierzauber.");
    MakeKindPages(context, kind, '(');
  } else {
    console.PrintLine(
        "Bilde HTML-Seiten f\x81r Priesterkr\x84"
        "fte.");
    MakeKindPages(context, kind, '[');
  }
}

}  // namespace folianto
