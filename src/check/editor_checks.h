// The checks of an editor's slips that a run passes over without a word:
// names and references that pdflatex cannot set, lines that look like spell
// lines but are none, tabs, spells entered twice, and files whose lines end
// in CR alone.
#ifndef FOLIANTO_CHECK_EDITOR_CHECKS_H_
#define FOLIANTO_CHECK_EDITOR_CHECKS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A spell line that repeats an earlier one: the line and the line of the
// first with its kind letter and key.
struct Duplicate {
  int64_t line;
  int64_t first_line;
};

// Spell lines of the same kind letter (column 4), level and folded name,
// the lines of a sequence with equal order keys. Holds a hash of the key,
// the kind letter, the line number and where the key lies per spell line;
// the keys themselves stay where the sequences of the order hold them.
class DuplicateSpells {
 public:
  // Takes spell line `line_number` of kind letter `kind_letter` whose
  // order key `key` is entry `entry` of sequence `sequence`.
  void Take(char kind_letter, std::string_view key, size_t sequence,
            size_t entry, int64_t line_number);

  // Every spell line taken that repeats an earlier one, in the order they
  // were taken (by line); `key_of(sequence, entry)` gives a key back.
  std::vector<Duplicate> Find(
      const std::function<std::string_view(size_t, size_t)>& key_of) const;

 private:
  struct Spell {
    uint64_t hash;
    int64_t line;
    uint32_t entry;
    uint8_t sequence;
    char kind_letter;
  };
  std::vector<Spell> spells_;
};

// Whether the file open in `reader`, which must stand at its start, has
// lines that end in CR alone: it holds no LF, and a CR before its last byte,
// so that it reads as one single line. Reads its first line, and leaves the
// reader at its start again.
bool HasOnlyCrLineEnds(LineReader& reader);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_EDITOR_CHECKS_H_
