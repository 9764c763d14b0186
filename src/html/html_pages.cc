#include "html/html_pages.h"

#include "driver/console.h"
#include "driver/file_set.h"
#include "html/class_index.h"
#include "html/page_context.h"
#include "html/school_index_page.h"

namespace folianto {

void MakeHtmlPages(const FileSet& files, Console& console,
                   const HtmlInputs& inputs) {
  const PageTemplates templates = LoadPageTemplates(files);
  const PageContext context{files,          console,       inputs.cases,
                            inputs.classes, inputs.labels, inputs.definitions,
                            templates,      inputs.date,   inputs.doc_version};

  // The class pages and the school pages of one kind share one page list.
  console.PrintLine("Bilde HTML-Seiten f\x81r Magierzauber.");
  PageList wizard_pages;
  MakeClassIndex(context, "M", '(', wizard_pages);
  MakeSchoolIndex(context, "M", wizard_pages);

  console.PrintLine(
      "Bilde HTML-Seiten f\x81r Priesterkr\x84"
      "fte.");
  PageList priest_pages;
  MakeClassIndex(context, "P", '[', priest_pages);
  MakeSchoolIndex(context, "P", priest_pages);
}

}  // namespace folianto
