#include "html/html_pages.h"

#include "html/class_index.h"
#include "html/class_page.h"
#include "html/page_context.h"
#include "html/page_kind.h"
#include "html/school_index_page.h"
#include "io/atomic_file.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/host_name.h"
#include "io/line_reader.h"

namespace folianto {

namespace {

// What ends the mask of a class line, by kind.
constexpr char kWizardDelimiter = '(';
constexpr char kPriestDelimiter = '[';

// The class pages and the school or sphere pages of one kind, written in
// shared passes over the plain copy, and their two index pages, committed
// after the pages they link to.
void MakeKindPages(const PageContext& context, std::string_view kind,
                   char delimiter, bool write_behind) {
  // The class pages and the school pages of one kind share one page list.
  PageList pages;
  PassLimits limits;
  limits.write_behind = write_behind;
  ClassPagePass pass(context, kind, pages, limits);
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
    MakeKindPages(context, kind, kWizardDelimiter, inputs.write_behind);
  } else {
    console.PrintLine(
        "Bilde HTML-Seiten f\x81r Priesterkr\x84"
        "fte.");
    MakeKindPages(context, kind, kPriestDelimiter, inputs.write_behind);
  }
}

std::vector<std::string> TablePageLocations(LineReader& wizard_class_defs,
                                            LineReader& priest_class_defs,
                                            const Definitions& definitions,
                                            const CaseTable& cases) {
  const CharacterSet& charset = cases.charset;
  const DataCharacters name_characters = ConsoleCharacters(cases);
  std::vector<std::string> locations;
  const auto add_kind = [&](std::string_view kind, char delimiter,
                            LineReader& class_defs,
                            const std::vector<std::string>& names) {
    std::string_view line;
    while (class_defs.ReadLine(line)) {
      const ParsedClassLine parsed =
          ParseClassDefLine(line, delimiter, charset);
      if (parsed.page.has_value()) {
        locations.push_back(FileSet::ClassPage(
            kind, HostNameOfData(parsed.page->code, name_characters)));
      }
    }
    for (size_t i = 0; i < names.size(); ++i) {
      locations.push_back(FileSet::ClassPage(kind, SchoolPageCode(i + 1)));
    }
  };
  add_kind("M", kWizardDelimiter, wizard_class_defs, definitions.schools);
  add_kind("P", kPriestDelimiter, priest_class_defs, definitions.spheres);
  return locations;
}

}  // namespace folianto
