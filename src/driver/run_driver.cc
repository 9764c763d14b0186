#include "driver/run_driver.h"

#include <exception>
#include <future>
#include <optional>

#include "check/character_sets.h"
#include "check/check_and_split.h"
#include "check/merge.h"
#include "driver/prepare_root.h"
#include "html/alpha_index_page.h"
#include "html/html_pages.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "io/ordered_tasks.h"
#include "latex/alpha_index.h"
#include "latex/school_index.h"
#include "tables/case_table.h"
#include "tables/reference_tables.h"

namespace folianto {

namespace {

// What `load` returns, also handed to the parts that wait for it; its
// fault goes to them as well.
template <typename T, typename Load>
T HandOver(std::promise<T>& handed, Load&& load) {
  try {
    T loaded = load();
    handed.set_value(loaded);
    return loaded;
  } catch (...) {
    handed.set_exception(std::current_exception());
    throw;
  }
}

}  // namespace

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

  // Four parts that read only what the checks wrote and the inputs, and
  // write files of their own, side by side; their console lines and their
  // outputs come in this order all the same. The page templates, which the
  // wizard pages' part loads, are handed to the priest pages' part, or the
  // fault of loading them, when it waits for them.
  std::optional<PageTemplates> templates_held;
  std::promise<const PageTemplates*> templates_loaded;
  const std::shared_future<const PageTemplates*> templates =
      templates_loaded.get_future().share();
  const HtmlInputs html_inputs{cases,
                               classes,
                               labels,
                               definitions,
                               settings.date,
                               kDocVersion,
                               settings.threads > 1};
  OrderedTasks parts(files, console, settings.threads);
  // The level files merged into one sorted list, and from it the
  // alphabetical index B-60.tex.
  parts.Add([&](const FileSet& part_files, Console& part_console) {
    part_console.PrintLine("Bilde Gesamtindex (Datei B-60.tex).");
    RunMergeChain(part_files);
    MakeAlphaIndex(part_files, FileSet::kSortedList, cases);
  });
  parts.Add([&](const FileSet& part_files, Console& part_console) {
    MakeSchoolIndexFile(part_files, definitions, cases, part_console);
  });
  // The HTML pages: class, school and sphere pages of each kind and their
  // index pages, framed by the page templates.
  parts.Add([&](const FileSet& part_files, Console& part_console) {
    const PageTemplates* framing = HandOver(templates_loaded, [&] {
      return &templates_held.emplace(LoadPageTemplates(part_files));
    });
    MakeKindHtmlPages(part_files, part_console, html_inputs, *framing, "M");
  });
  parts.Add([&](const FileSet& part_files, Console& part_console) {
    MakeKindHtmlPages(part_files, part_console, html_inputs, *templates.get(),
                      "P");
  });
  parts.Finish();

  // The alphabetical index page, when input/ holds its template.
  MakeAlphaIndexPage(files, console, FileSet::kSortedList, cases, labels,
                     kDocVersion);

  // An input changed in place after the last output was replaced still
  // ends the run as a file fault: the outputs of this run are of the old
  // version, and the next run renews them.
  files.CheckInputsUnchanged();
}

}  // namespace folianto
