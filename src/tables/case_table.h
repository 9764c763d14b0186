// The case table of the seven German special characters: sort keys and the
// conversion of the program's own texts into the data files' characters.
#ifndef FOLIANTO_TABLES_CASE_TABLE_H_
#define FOLIANTO_TABLES_CASE_TABLE_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "text/character_set.h"

namespace folianto {

class Console;
class FileSet;
struct DataCharacters;

// Entries 1 to 7 (here 0 to 6) stand for ä ö ü ß Ä Ö Ü, in that order.
// Each field holds one character of the data files' character set (one
// byte, or in UTF-8 one to four), or is empty when the case file's line was
// too short.
struct CaseTable {
  std::array<std::string, 7> from;  // the character as the data files hold it
  std::array<std::string, 7> to;    // its replacement in a sort key
  CharacterSet charset;             // how the data files' texts are cut
};

// What the console needs of the table to show data bytes.
DataCharacters ConsoleCharacters(const CaseTable& table);

// The program's own texts hold the special characters as code page 437
// bytes: ä 0x84, ö 0x94, ü 0x81, ß 0xE1, Ä 0x8E, Ö 0x99, Ü 0x9A.
inline constexpr std::array<char, 7> kConsoleSpecials = {
    '\x84', '\x94', '\x81', '\xE1', '\x8E', '\x99', '\x9A'};

// Builds the table from the two lines of a pair of the case file: character
// k of `first` is from-character k, character k of `second` to-character k.
// Characters after the seventh are ignored. When `first` is valid UTF-8 and
// holds a byte from 0x80 on, the data files are UTF-8 and both lines are cut
// into UTF-8 characters; otherwise every byte is a character.
CaseTable CaseTableFromLines(std::string_view first, std::string_view second);

// Loads the case file input/germcase.zvk. The file is read in pairs of
// lines and the last complete pair counts. A file with fewer than two lines
// or an odd number of lines is reported on the console as a data fault.
CaseTable LoadCaseTable(const FileSet& files, Console& console);

// Replaces every character of `text` that equals the one character `c` by
// the first character of `r`, each position examined once, characters cut
// as `charset` says. With 8-bit data `c` and `r` count by their first byte
// and the length of `text` does not change; with UTF-8 data it changes when
// the two characters differ in length. An empty `c` or `r` changes nothing.
// Changes `text` in place and returns it.
std::string& ReplaceChar(std::string& text, std::string_view c,
                         std::string_view r, const CharacterSet& charset);

// The sort key of `text`: the seven special characters folded in table
// order (each pass working on the result of the one before), then the ASCII
// letters a to z upper-cased.
std::string SortKey(std::string text, const CaseTable& table);

// SortKey as a map of characters, for callers that form many keys with one
// case table; it gives the same keys byte for byte. With 8-bit data each
// pass of SortKey changes single bytes, so a map of every byte does. With
// UTF-8 data each pass replaces whole characters by whole characters, so
// the key of a text is the keys of its characters, one after the other:
// the ASCII characters and the from-characters have keys of their own,
// every other character is its own key. Only a to-character that is no
// valid UTF-8 could join with its neighbours in a later pass; such a table
// forms its keys pass by pass.
class SortKeyMap {
 public:
  explicit SortKeyMap(const CaseTable& table);

  // The initial under which the alphabetical indexes list an entry whose
  // text (its name first) is `text`: the sort key of its first character,
  // empty for an empty text. Replaces what `initial` held.
  void Initial(std::string_view text, std::string& initial) const {
    initial.clear();
    if (!text.empty()) {
      Append(text.substr(0, table_.charset.LengthAt(text, 0)), initial);
    }
  }

  // Appends the sort key of `text` to `key`.
  void Append(std::string_view text, std::string& key) const {
    if (table_.charset.utf8) {
      AppendCharacters(text, key);
      return;
    }
    const size_t begin = key.size();
    key.resize(begin + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      key[begin + i] = map_[static_cast<unsigned char>(text[i])];
    }
  }

 private:
  struct Folded {
    std::string from;
    std::string key;
  };

  void AppendCharacters(std::string_view text, std::string& key) const;

  CaseTable table_;
  std::array<char, 256> map_{};           // 8-bit data: the key of each byte
  std::array<std::string, 128> ascii_{};  // UTF-8: the keys of ASCII
  bool ascii_bytes_ = true;  // UTF-8: each of those keys is one byte, in map_
  std::vector<Folded> folded_;            // UTF-8: non-ASCII from-characters
  bool by_passes_ = false;  // UTF-8: a to-character is not valid UTF-8
};

// `text` (a program text, one byte per character) with each code page 437
// special character replaced by the data files' form of it (the table's
// from-characters), in seven passes in table order. A from-character of
// UTF-8 data is one to four bytes, so the text may grow.
std::string ToDataChars(std::string_view text, const CaseTable& table);

}  // namespace folianto

#endif  // FOLIANTO_TABLES_CASE_TABLE_H_
