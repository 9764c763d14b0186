// The page writer: one HTML page that lists the spells open to one
// character class, school or sphere, grouped by level.
#ifndef FOLIANTO_HTML_CLASS_PAGE_H_
#define FOLIANTO_HTML_CLASS_PAGE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_set.h"
#include "io/text_file.h"
#include "html/page_context.h"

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

// Writes many pages of one kind, each exactly as MakeClassPage writes it,
// from shared passes over the plain copy: every page added is started at
// once (its file created, its header written, its code appended to
// `pages`), and one pass over the plain copy writes the rows of all pages
// started since the last pass. A pass holds at most kPagesPerPass pages, so
// that open files and buffers stay bounded whatever the number of classes;
// a page whose file name equals that of a page of the current pass when
// ASCII letters are folded first has the pass finish the pages started
// before it, so that the later page replaces the earlier one as it would
// page by page. The pages are
// committed in the order they were added. Without Finish() the pages
// started since the last pass are dropped and their files left as they
// were.
class ClassPagePass {
 public:
  static constexpr size_t kPagesPerPass = 128;

  // Keeps a copy of `context`; what it refers to and `pages` must outlive
  // the pass.
  ClassPagePass(const PageContext& context, std::string_view kind,
                PageList& pages);
  ~ClassPagePass();
  ClassPagePass(const ClassPagePass&) = delete;
  ClassPagePass& operator=(const ClassPagePass&) = delete;

  // Starts the page of `code`, with the arguments of MakeClassPage.
  void AddPage(std::string_view code, std::string_view mask,
               std::string_view title);

  // Writes and commits every page started.
  void Finish();

 private:
  struct Page;
  class ListedLine;
  void WritePages();
  // The row of the line `listed` on `page`, after the lines of its group.
  void WriteRow(Page& page, char level, bool special, ListedLine& listed);

  const PageContext context_;  // references and views: a cheap copy
  const std::string kind_;
  PageList& pages_;
  std::optional<LineReader> plain_copy_;
  std::vector<Page> started_;
  // html/ as it was when the pages of the pass began: they do not name one
  // another, and the files of the pages before are committed.
  FileSet::Listing html_listing_;
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_CLASS_PAGE_H_
