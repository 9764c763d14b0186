#include "driver/run_driver.h"

#include "driver/console.h"
#include "driver/file_set.h"
#include "html/html_pages.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

void RunDriver(const FileSet& files, Console& console,
               const RunSettings& settings) {
  (void)settings;
  // Steps 1 to 3: black on light grey, a cleared screen, the title at row 5
  // column 24, and all later output from row 9 column 1.
  console.SetColors(kBlack, kLightGrey);
  console.ClearScreen();
  console.MoveTo(5, 24);
  console.Print(kTitle);
  if (console.mode() == ConsoleMode::kPlain) console.EndLine();
  console.MoveTo(9, 1);

  // Step 4: the first reference tables.
  const ClassTable classes = LoadClassTable(files);
  const LabelPages labels = LoadLabelPages(files);
  const CaseTable cases = LoadCaseTable(files, console);
  console.SetDataCharacters(cases);
  (void)classes;
  (void)labels;

  // Steps 5 to 8: the three files shared by the checks, the wizard and the
  // priest check, the combined fault line, closing the shared files.

  // Step 9: the merge chain and the alphabetical index.

  // Steps 10 to 14: the per-school index.

  // Steps 15 to 17: the HTML pages.
  {
    const Definitions definitions = LoadDefinitions(files);
    MakeHtmlPages(files, console,
                  HtmlInputs{cases, classes, labels, definitions, settings.date,
                             kDocVersion});
  }

  // Step 18: the run ends normally.
}

}  // namespace folianto
