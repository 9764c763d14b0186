#include "driver/run_driver.h"

#include "check/character_sets.h"
#include "check/check_and_split.h"
#include "check/merge.h"
#include "driver/prepare_root.h"
#include "html/alpha_index_page.h"
#include "html/html_pages.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "latex/alpha_index.h"
#include "latex/school_index.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

void RunDriver(const FileSet& files, Console& console,
               const RunSettings& settings) {
  ShowTitle(console);
  // Held to the end of the run.
  const RootLock locks = PrepareRoot(files, console);

  // The reference tables, read before anything is checked: the case
  // table, which also tells the console how to show the data's characters,
  // then the label pages and the class names, whose columns are counted in
  // the character set that the case table says.
  const CaseTable cases = LoadCaseTable(files, console);
  console.SetDataCharacters(ConsoleCharacters(cases));
  const LabelPages labels = LoadLabelPages(files, cases.charset);
  const ClassTable classes = LoadClassTable(files, cases.charset);
  // The school and sphere definitions, for the per-school index B-29.tex
  // and the HTML pages; with the class definitions they name the pages,
  // which are checked as the other outputs were, before anything is
  // written.
  const Definitions definitions = LoadDefinitions(files, cases.charset);
  {
    LineReader wizard_class_defs =
        files.OpenForReading(FileSet::kWizardClassDefs);
    LineReader priest_class_defs =
        files.OpenForReading(FileSet::kPriestClassDefs);
    files.CheckOutputs(TablePageLocations(wizard_class_defs, priest_class_defs,
                                          definitions, cases));
  }
  // Input files whose characters do not fit the character set are reported.
  CheckCharacterSets(files, cases, console);

  // The checks of the index source, wizard spells first: each writes its
  // plain copy and level files, both write the error log; one line sums
  // up that there were faults. The shared files are committed together.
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
      console.PrintLine(
          "(folianto --check zeigt jeden Fehler mit seiner Zeile)");
      console.SetForeground(kBlack);
    }
    plain_copy_priest.Commit();
    plain_copy_wizard.Commit();
    error_log.Commit();
  }

  // The level files merged into one sorted list, and from it the
  // alphabetical index B-60.tex.
  console.PrintLine("Bilde Gesamtindex (Datei B-60.tex).");
  RunMergeChain(files);
  MakeAlphaIndex(files, FileSet::kSortedList, cases);

  MakeSchoolIndexFile(files, definitions, cases, console);

  // The HTML pages: class, school and sphere pages of each kind and their
  // index pages.
  MakeHtmlPages(files, console,
                HtmlInputs{cases, classes, labels, definitions, settings.date,
                           kDocVersion});
  // The alphabetical index page, when input/ holds its template.
  MakeAlphaIndexPage(files, console, FileSet::kSortedList, cases, labels,
                     kDocVersion);

  // An input changed in place after the last output was replaced still
  // ends the run as a file fault: the outputs of this run are of the old
  // version, and the next run renews them.
  files.CheckInputsUnchanged();
}

}  // namespace folianto
