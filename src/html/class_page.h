// The page passes: the class, school and sphere pages of one kind, each
// listing the spells open to one class, school or sphere in level groups,
// written from shared passes over the kind's plain copy. A pass combines
// the admission index (which pages list a line), the page scheduler (page
// files and the memory for rows) and the page text (heads, rows, ends).
#ifndef FOLIANTO_HTML_CLASS_PAGE_H_
#define FOLIANTO_HTML_CLASS_PAGE_H_

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "html/admission_index.h"
#include "html/page_context.h"
#include "html/page_kind.h"
#include "html/page_rows.h"
#include "html/page_scheduler.h"
#include "io/atomic_file.h"
#include "io/console.h"
#include "io/file_set.h"
#include "io/write_behind.h"

namespace folianto {

// A class code from which a page file name and a link may be formed: not
// empty, and without a control character or any of / \ : < > " | ? * # % &
// ', so that the page lands in html/ and nowhere else, its name is a file
// name on any host, and the link to it is the page's name.
bool UsableClassCode(std::string_view code);

// Writes the pages of one kind, each html/<kind>CLS<code>.htm, from shared
// passes over the plain copy of the kind (the priest copy for "P", the
// wizard copy for every other kind). Every page has its code appended to
// `pages` as it is made, and one pass over the plain copy writes the rows of
// the pages made since the last pass, at a cost that grows with the lines
// of the plain copy, the "-" positions they hold and the rows written, not
// with the product of pages and mask positions. Rows are gathered in memory
// and written to the page files in large pieces, with at most
// PassLimits::open_pages files open at once; pages that find no file to
// spare when their gathering grows too large are written by one more pass.
// A page whose file name equals that of a page of the current pass when
// ASCII letters are folded has the pass finish the pages made before it, so
// that the later page replaces the earlier one. Without Finish() the pages
// made since the last pass are dropped and their files left as they were.
class ClassPagePass {
 public:
  // Keeps a copy of `context`; what it refers to and `pages` must outlive
  // the pass.
  ClassPagePass(const PageContext& context, std::string_view kind,
                PageList& pages, PassLimits limits = {});
  ClassPagePass(const ClassPagePass&) = delete;
  ClassPagePass& operator=(const ClassPagePass&) = delete;

  // The page of `code`, listing every line of the plain copy that `mask`
  // admits (AdmissionIndex). A code that begins with "-" makes a school or
  // sphere page titled `title`; any other code a class page titled by its
  // name in the class table. Priest class pages end with the table of the
  // spheres that `mask` opens, as long as the header template holds
  // "&TITLE.". The caller makes sure that UsableClassCode(code) holds. The
  // page is written by the pass that Finish() or a later page starts.
  void MakeClassPage(std::string_view code, std::string_view mask,
                     std::string_view title);
  // The same with the mask given by its positions, for masks that are
  // mostly ".".
  void MakeClassPage(std::string_view code, SparseMask mask,
                     std::string_view title);

  // Writes and commits every page made.
  void Finish();

 private:
  struct Page {
    std::string code;
    std::string title;
    SparseMask mask;  // by characters (ColumnBytes)
    bool sphere_table = false;
    std::string sphere_mask;  // the mask as written, for the sphere table
    PageRows rows;
  };

  // Writes every page made, in as many passes as it takes.
  void WritePages();
  // One pass over the plain copy for the pages not yet written. Returns
  // whether any page is left for another pass.
  bool WritePass();
  // WritePass() but for the fault of a write handed over.
  bool WritePassRows();

  const PageContext context_;  // references and views: a cheap copy
  const PageKind kind_;
  PageList& pages_;
  const PassLimits limits_;
  // The data's characters, as the names of page files need them.
  const DataCharacters name_characters_;
  // The pages made since the last pass, numbered as the scheduler and the
  // admission index number them.
  std::vector<Page> pass_pages_;
  // The keys of their file names (io/host_name.h).
  std::unordered_set<std::string> folded_codes_;
  // Writes the page files' full buffers while the pass forms the next rows,
  // with PassLimits::write_behind; declared before the scheduler, whose
  // files wait for it when they are discarded.
  std::unique_ptr<WriteBehind> write_behind_;
  PageScheduler scheduler_;
  // html/ as it was when the pages of the pass began: they do not name one
  // another, and the files of the pages before are committed.
  FileSet::Listing html_listing_;
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_CLASS_PAGE_H_
