// The page writer: one HTML page that lists the spells open to one
// character class, school or sphere, grouped by level.
#ifndef FOLIANTO_HTML_CLASS_PAGE_H_
#define FOLIANTO_HTML_CLASS_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "html/page_context.h"
#include "io/atomic_file.h"
#include "io/descriptor_budget.h"
#include "io/file_set.h"

namespace folianto {

// How a mask admits a line of a plain copy.
struct Admission {
  bool listed = false;
  bool special = false;  // admitted through an "S" position
};

// Scans the mask positions from the first: position p counts only where
// column 4 + p of `line` holds "-" (a mask longer than the flag string
// reaches into the blank and the name behind it). There the mask character
// admits the line when it is "#" or "S", "B" and the level (column 2) is at
// most `limit`, or a digit that the level does not exceed. The first
// admitting position decides whether the line is special.
Admission AdmitLine(std::string_view line, std::string_view mask, char limit);

// A class code from which a page file name may be formed: not empty, and
// without "/", "\", ":" or a control character, so that the page lands in
// html/ and nowhere else, on any host.
bool UsableClassCode(std::string_view code);

// Writes html/<kind>CLS<code>.htm from one pass over the plain copy of the
// kind (the priest copy for "P", the wizard copy for every other kind) and
// appends `code` to `pages`. A code that begins with "-" makes a school or
// sphere page titled `title`; any other code a class page titled by its
// name in the class table. Priest class pages end with the table of the
// spheres that `mask` opens, as long as the header template holds
// "&TITLE.". The caller makes sure that UsableClassCode(code) holds.
void MakeClassPage(const PageContext& context, std::string_view kind,
                   std::string_view code, std::string_view mask,
                   std::string_view title, PageList& pages);

// A ClassMask by its positions (from 0) that do not hold ".", in order.
struct MaskPosition {
  size_t position;
  char access;
};
using SparseMask = std::vector<MaskPosition>;
SparseMask SparseMaskOf(std::string_view mask);

// How many pages a ClassPagePass takes at once and what it may hold.
struct PassLimits {
  // Pages of one pass over the plain copy. A page held costs a few hundred
  // bytes and its mask positions, so this bounds memory when a kind has
  // very many classes; a kind with more pages reads the plain copy again.
  size_t pages_per_pass = size_t{1} << 15;
  // Page files open at once. With the dozen files the run holds open
  // beside them it stays well below any usual limit of open files (256 at
  // the tightest), and 96 files are enough that a compendium of up to 96
  // pages per kind, classes and schools together (the benchmark has 70),
  // is written in one pass; more pages than files cost a further pass for
  // the pages whose rows are too many to wait in memory.
  size_t open_pages = kPageFilesOpen;
  // Rows gathered in memory for the pages of a pass whose files are not
  // open. Pages that few rows list never need their file before the end of
  // the pass; when the rows gathered exceed this, the largest gatherings go
  // to their files, or, with open_pages files open, are dropped and their
  // pages written by a later pass.
  size_t row_memory = size_t{8} << 20;
  // Rows gathered for one page before they go to its file in one piece.
  size_t page_rows = size_t{64} << 10;
};

// Writes many pages of one kind, each exactly as MakeClassPage writes it,
// from shared passes over the plain copy: every page added has its code
// appended to `pages` at once, and one pass over the plain copy writes the
// rows of the pages added since the last pass, at a cost that grows with
// the lines of the plain copy, the "-" positions they hold and the rows
// written, not with the product of pages and mask positions. Rows are
// gathered in memory and written to the page files in large pieces, with
// at most PassLimits::open_pages files open at once; pages that find no
// file to spare when their gathering grows too large are written by one
// more pass. A page whose file name equals that of a page of the current
// pass when ASCII letters are folded has the pass finish the pages added
// before it, so that the later page replaces the earlier one as it would
// page by page. Without Finish() the pages added since the last pass are
// dropped and their files left as they were.
class ClassPagePass {
 public:
  // Keeps a copy of `context`; what it refers to and `pages` must outlive
  // the pass.
  ClassPagePass(const PageContext& context, std::string_view kind,
                PageList& pages, PassLimits limits = {});
  ~ClassPagePass();
  ClassPagePass(const ClassPagePass&) = delete;
  ClassPagePass& operator=(const ClassPagePass&) = delete;

  // Adds the page of `code`, with the arguments of MakeClassPage.
  void AddPage(std::string_view code, std::string_view mask,
               std::string_view title);
  // The same with the mask given by its positions, for masks that are
  // mostly ".".
  void AddPage(std::string_view code, SparseMask mask, std::string_view title);

  // Writes and commits every page added.
  void Finish();

 private:
  struct Page;
  class ListedLine;
  // Writes every page added, in as many passes as it takes.
  void WritePages();
  // One pass over the plain copy for the pages not yet written. Returns
  // whether any page is left for another pass.
  bool WritePass();
  // The row of the line `listed` on `page`, after the lines of its group:
  // into its file when that is open, gathered in memory otherwise.
  void WriteRow(Page& page, char level, bool special, ListedLine& listed);
  template <typename Out>
  void WriteRowTo(Out& out, Page& page, char level, bool special,
                  ListedLine& listed);
  // Writes the rows gathered for page `index` to its file, created with
  // its header when it is not open; with open_pages files open already the
  // rows are dropped instead and the page is left to a later pass.
  void WriteOutRows(size_t index);
  // Writes out the largest gatherings until at most half the row memory is
  // used.
  void WriteOutLargest();
  // Writes the rest of page `index` and commits it.
  void FinishPage(size_t index);

  const PageContext context_;  // references and views: a cheap copy
  const std::string kind_;
  PageList& pages_;
  const PassLimits limits_;
  std::vector<Page> started_;
  // The codes of the pages started, with ASCII letters folded.
  std::unordered_set<std::string> folded_codes_;
  // For each page of the pass, the number of the line of the plain copy
  // that listed it last (only its first admitting position counts), or
  // ~0 for a page that lists no more lines in this pass.
  std::vector<uint64_t> listed_by_;
  size_t open_ = 0;      // page files open
  size_t gathered_ = 0;  // bytes of rows gathered in memory
  // html/ as it was when the pages of the pass began: they do not name one
  // another, and the files of the pages before are committed.
  FileSet::Listing html_listing_;
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_CLASS_PAGE_H_
