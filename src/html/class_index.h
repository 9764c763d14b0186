// The class index: one page per class definition line of a kind, and the
// index page whose option list links to them.
#ifndef FOLIANTO_HTML_CLASS_INDEX_H_
#define FOLIANTO_HTML_CLASS_INDEX_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "html/class_page.h"
#include "html/page_context.h"
#include "io/atomic_file.h"
#include "io/console.h"
#include "io/data_fault.h"
#include "io/line_reader.h"

namespace folianto {

// What a class definition line gives: the class code and its mask.
struct ClassLine {
  std::string code;
  std::string mask;
};

// Why a class definition line gives no page.
enum class ClassLineFault { kFewerThanSixCommas, kNoDelimiter, kUnusableCode };

struct ParsedClassLine {
  bool is_class_line = false;           // holds the marker text t!!"*
  std::optional<ClassLine> page;        // set for a usable class line
  std::optional<ClassLineFault> fault;  // set for an unusable one
};

// Reads a line of a class definition file. A line without the marker text
// is no class line. Characters are cut as `charset` says. Of a class line: the
// mask runs from behind the sixth "," up to the first `delimiter` behind it;
// the code is up to three characters behind the first "*", the third dropped
// when it is a blank. A line with fewer than six ",", without the delimiter
// behind the sixth, or whose code would not make a file name in html/
// (UsableClassCode) gives a fault instead, the first of these that applies.
ParsedClassLine ParseClassDefLine(std::string_view line, char delimiter,
                                  const CharacterSet& charset);

// The faults of the class definition file at `location` (cut at
// `delimiter`), line by line: a class line that gives no page, and a class
// line whose code names the same page file as the code of an earlier line
// (equal but for ASCII letter case); the later line still gives its page.
class ClassDefFaults {
 public:
  // `names` are the data's characters as file names need them: codes that
  // name one file on the host (io/host_name.h) are reported.
  ClassDefFaults(std::string_view location, char delimiter,
                 const CharacterSet& charset, DataCharacters names)
      : location_(location),
        delimiter_(delimiter),
        charset_(charset),
        names_(std::move(names)) {}

  // Parses line `line_number`, reports its fault to `faults`, and returns
  // the page it gives, if any.
  std::optional<ClassLine> Take(int64_t line_number, std::string_view line,
                                DataFaultSink& faults);

 private:
  std::string location_;
  char delimiter_;
  const CharacterSet& charset_;
  DataCharacters names_;
  // The first spelling of every page code, by the key of the file it
  // names.
  std::unordered_map<std::string, std::string> first_spellings_;
};

// Whether a template line is its placeholder line: it holds "&DSNAME." when
// its ASCII letters are upper-cased.
bool IsPlaceholderLine(std::string_view line);

// The report of a template at `location` without a placeholder line.
DataFault MissingPlaceholderFault(std::string_view location);

// Copies the lines of an index template up to its placeholder line (the
// first one) into `page`; the placeholder line itself is dropped. A
// template without one is copied whole and reported to `faults` as a data
// fault that names the file of `template_location` as input/ holds it for
// the program (MissingPlaceholderFault).
void CopyTemplateHead(LineReader& index_template,
                      std::string_view template_location, AtomicFile& page,
                      DataFaultSink& faults);

// Copies the rest of the template into `page`.
void CopyTemplateTail(LineReader& index_template, AtomicFile& page);

// Adds a page per class line of the kind's class definition file
// (input/bea03.rx for "P", input/bea02.rx otherwise) to `pass`, a pass of
// the kind that appends to `pages`, in file order, and writes
// html/<kind>index2.htm: the template of the kind with one option line per
// entry of `pages`, sorted by code, in place of the placeholder line; the
// class name and code that an option shows are HTML text (AppendHtmlText).
// `pages` is reset first and holds the sorted codes afterwards. Class lines
// that give no page are reported with their line number and passed over.
// Returns the index page complete but not committed: the caller commits it
// once the pass is finished, so that the class pages can share their passes
// over the plain copy with the school pages of the kind, and the index page
// is committed after the pages it links to.
AtomicFile MakeClassIndex(const PageContext& context, std::string_view kind,
                          char delimiter, ClassPagePass& pass, PageList& pages);

// Sorts `pages` bytewise, as the index page's exchange sort does: its
// result is the same for any sort, since equal codes are equal texts.
void SortPageList(PageList& pages);

}  // namespace folianto

#endif  // FOLIANTO_HTML_CLASS_INDEX_H_
