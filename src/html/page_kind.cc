/*
 * Maps a kind code to the settings in which priest and wizard pages differ: source files, title
 * prefix and limit character.
 */
#include "html/page_kind.h"

#include "io/file_set.h"

namespace folianto {

PageKind PageKindOf(std::string_view kind) {
  PageKind page_kind;
  page_kind.letter = std::string(kind);
  // Only an exact "P" selects the priest settings; any other text, even "p", gets the wizard ones
  // while letter keeps it unchanged.
  page_kind.priest = kind == "P";
  if (page_kind.priest) {
    page_kind.limit = '3';
    page_kind.plain_copy = FileSet::kPlainCopyPriest;
    // "Priesterkräfte: "
    page_kind.title_prefix =
        "Priesterkr\x84"
        "fte: ";
    page_kind.class_defs = FileSet::kPriestClassDefs;
  } else {
    page_kind.limit = '4';
    page_kind.plain_copy = FileSet::kPlainCopyWizard;
    page_kind.title_prefix = "Magierzauber: ";
    page_kind.class_defs = FileSet::kWizardClassDefs;
  }
  return page_kind;
}

}  // namespace folianto
