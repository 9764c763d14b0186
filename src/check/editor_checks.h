// The checks of an editor's slips that a run passes over without a word:
// names and references that pdflatex cannot set, lines that look like spell
// lines but are none, tabs, spells entered twice, and files whose lines end
// in CR alone.
#ifndef FOLIANTO_CHECK_EDITOR_CHECKS_H_
#define FOLIANTO_CHECK_EDITOR_CHECKS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace folianto {

class LineReader;
struct CharacterSet;

// Whether a text goes into B-60.tex or B-29.tex as a spell name (whose
// first character makes the heading of its initial) or as any other text
// (a reference, a school or sphere name).
enum class LatexText { kSpellName, kOther };

// What in `text` stops pdflatex or sets the entry wrong, the first of these
// that applies, as the program's text (code page 437), or nothing: an
// unescaped "&", "#" or "%"; an unescaped "_" or "^" outside "$...$"; an odd
// number of unescaped "$"; unescaped braces that do not pair; a spell name
// whose first character is "\", "{" or "$". A character is unescaped when
// an even number of "\" (none included) stands directly before it.
std::optional<std::string_view> LatexFault(std::string_view text,
                                           LatexText what);

// Whether a line that is no spell line (its column 2 holds no level digit)
// still looks like one: blanks or tabs, one or two digits, blanks or tabs,
// "M", "N" or "P", then a blank behind the first one after that letter and
// an "@" behind that blank.
bool LooksLikeSpellLine(std::string_view line);

// The column (in characters of `charset`) of the first tab of `line`, or
// nothing when it holds none.
std::optional<size_t> FirstTabColumn(std::string_view line,
                                     const CharacterSet& charset);

// Spell lines of the same kind letter, level and folded name, the lines of
// a sequence with equal order keys. Holds one key and a line number per
// distinct spell.
class DuplicateSpells {
 public:
  // Takes the spell line `line_number` of kind letter `kind_letter` (column
  // 4) and order key `key`; returns the line of the first spell line taken
  // with the same kind letter and key, when there was one.
  std::optional<int64_t> Take(char kind_letter, std::string_view key,
                              int64_t line_number);

 private:
  std::unordered_map<std::string, int64_t> first_lines_;
  std::string scratch_;
};

// Whether the file open in `reader`, which must stand at its start, has
// lines that end in CR alone: it holds no LF, and a CR before its last byte,
// so that it reads as one single line. Reads its first line, and leaves the
// reader at its start again.
bool HasOnlyCrLineEnds(LineReader& reader);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_EDITOR_CHECKS_H_
