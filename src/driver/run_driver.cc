#include "driver/run_driver.h"

#include "check/character_sets.h"
#include "check/check_and_split.h"
#include "check/merge.h"
#include "html/html_pages.h"
#include "io/console.h"
#include "io/file_set.h"
#include "latex/alpha_index.h"
#include "latex/school_index.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

void CheckRunInputs(const FileSet& files) {
  files.CheckCompendiumFolders();
  // In the order in which the run reads them.
  for (const std::string& location :
       {std::string(FileSet::kAuxFile), std::string(FileSet::kCaseFile),
        std::string(FileSet::kClassNames), std::string(FileSet::kIndexSource),
        std::string(FileSet::kHeaderTemplate),
        std::string(FileSet::kFooterTemplate),
        std::string(FileSet::kWizardClassDefs), FileSet::IndexTemplate("M"),
        std::string(FileSet::kPriestClassDefs), FileSet::IndexTemplate("P")}) {
    files.CheckReadable(location);
  }
}

void RunDriver(const FileSet& files, Console& console,
               const RunSettings& settings) {
  // Steps 1 to 3: black on light grey, a cleared screen, the title at row 5
  // column 24, and all later output from row 9 column 1.
  console.SetColors(kBlack, kLightGrey);
  console.ClearScreen();
  console.MoveTo(5, 24);
  console.Print(kTitle);
  if (console.mode() == ConsoleMode::kPlain) console.EndLine();
  console.MoveTo(9, 1);

  // Before anything is written: a run that could not complete for a
  // missing folder or input file ends here, with every file as it was.
  CheckRunInputs(files);

  // Step 4: the first reference tables. The class table is read after the
  // case table, which says how its columns are counted.
  const LabelPages labels = LoadLabelPages(files);
  const CaseTable cases = LoadCaseTable(files, console);
  console.SetDataCharacters(ConsoleCharacters(cases));
  const ClassTable classes = LoadClassTable(files, cases.charset);
  CheckCharacterSets(files, cases, console);

  // Steps 5 to 8: the three files shared by the checks, the wizard and the
  // priest check, the combined fault line, closing the shared files.
  {
    AtomicFile plain_copy_priest = files.Create(FileSet::kPlainCopyPriest);
    AtomicFile plain_copy_wizard = files.Create(FileSet::kPlainCopyWizard);
    AtomicFile error_log = files.Create(FileSet::kErrorLog);
    const int wizard_faults =
        CheckAndSplit("M", files, cases, plain_copy_wizard, error_log, console);
    const int priest_faults =
        CheckAndSplit("P", files, cases, plain_copy_priest, error_log, console);
    if (wizard_faults != 0 || priest_faults != 0) {
      // A summary of the faults already counted, not a fault of its own.
      console.SetForeground(kLightRed);
      console.PrintLine(
          "Die Fehler in der Datei b-29.zvk sollten erst behoben werden!");
      console.SetForeground(kBlack);
    }
    plain_copy_priest.Commit();
    plain_copy_wizard.Commit();
    error_log.Commit();
  }

  // Step 9: the merge chain and the alphabetical index.
  console.PrintLine("Bilde Gesamtindex (Datei B-60.tex).");
  RunMergeChain(files);
  MakeAlphaIndex(files, FileSet::kSortedList, cases);

  // Steps 10 to 14: the per-school index B-29.tex, and the school and
  // sphere definitions that the HTML pages use as well.
  const Definitions definitions = MakeSchoolIndexFile(files, cases, console);

  // Steps 15 to 17: the HTML pages.
  MakeHtmlPages(files, console,
                HtmlInputs{cases, classes, labels, definitions, settings.date,
                           kDocVersion});

  // Step 18: the run ends normally.
}

}  // namespace folianto
