// The reference tables that are loaded once per run and then only looked up:
// class names, label pages, school and sphere names, HTML page templates.
// None has a fixed bound.
#ifndef FOLIANTO_TABLES_REFERENCE_TABLES_H_
#define FOLIANTO_TABLES_REFERENCE_TABLES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace folianto {

class FileSet;
struct CharacterSet;

struct ClassEntry {
  std::string code;  // two or three characters in a well-formed file
  std::string name;
};

// One entry per line of input/classnam.zvk, in file order.
using ClassTable = std::vector<ClassEntry>;

// A class line: the code in columns 1 to 3 (columns 1 and 2 when column 3 is
// a blank; the whole line when it is shorter than three characters), column
// 4 not read, the name from column 5 to the end.
// Columns are characters of `charset`.
ClassEntry ParseClassLine(std::string_view line, const CharacterSet& charset);

ClassTable LoadClassTable(const FileSet& files, const CharacterSet& charset);

// The name of the last entry whose code equals `code` exactly, or nullptr.
const std::string* FindClassName(const ClassTable& table,
                                 std::string_view code);

// Page numbers of the numbered labels "ZS<number>" of the compendium's
// LaTeX run; a label that was never defined has page 0. Labels are kept
// exactly, as their decimal digits without leading zeros (ReadIntegerDigits),
// however many digits they have.
class LabelPages {
 public:
  int64_t PageOf(std::string_view label) const;
  void Set(std::string label, int64_t page) { pages_[std::move(label)] = page; }

 private:
  std::unordered_map<std::string, int64_t> pages_;
};

struct LabelLine {
  std::string label;  // digits without leading zeros
  int64_t page;
};

// A label line of the auxiliary file: "\newlabel{ZS", digits, "}", then the
// page as the text after the first "{" at or after column 20 up to the next
// "}" (or the end of the line); without such a "{" the page text runs from
// column 1, which gives page 0 for a line that begins with "\newlabel". For a label of
// five or more digits the search starts at the reference text instead,
// since column 20 then falls on the brace that opens it. Lines without that
// form, and labels not greater than 0, give nothing. Columns are characters
// of `charset`.
std::optional<LabelLine> ParseLabelLine(std::string_view line,
                                        const CharacterSet& charset);

// Loads input/a-00.aux, its columns counted in `charset`; a later line for
// the same label overwrites the page.
LabelPages LoadLabelPages(const FileSet& files, const CharacterSet& charset);

// Names of the wizard schools and of the priest spheres, in the order of
// their definition lines; number i is flag position i.
using SchoolList = std::vector<std::string>;
using SphereList = std::vector<std::string>;

struct Definitions {
  SchoolList schools;
  SphereList spheres;
};

// The name of a definition line: behind the first blank at or after
// column 4 up to the first "***" behind it (or the end of the line), with
// trailing blanks removed. No such blank gives an empty name.
std::string DefinitionName(std::string_view line, const CharacterSet& charset);

// Loads the definition lines of the index source: column 2 ":" defines a
// school, "%" a sphere.
Definitions LoadDefinitions(const FileSet& files, const CharacterSet& charset);

// The lines of the HTML page header and footer templates, stored as read.
using HeaderLines = std::vector<std::string>;
using FooterLines = std::vector<std::string>;

struct PageTemplates {
  HeaderLines header;
  FooterLines footer;
};

PageTemplates LoadPageTemplates(const FileSet& files);

}  // namespace folianto

#endif  // FOLIANTO_TABLES_REFERENCE_TABLES_H_
