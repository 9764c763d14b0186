// The case table of the seven German special characters: sort keys and the
// conversion of the program's own texts into the data files' characters.
#ifndef FOLIANTO_TABLES_CASE_TABLE_H_
#define FOLIANTO_TABLES_CASE_TABLE_H_

#include <array>
#include <string>
#include <string_view>

namespace folianto {

class Console;
class FileSet;
struct DataCharacters;

// Entries 1 to 7 (here 0 to 6) stand for ä ö ü ß Ä Ö Ü, in that order.
// Each field holds one byte, or is empty when the case file's line was too
// short.
struct CaseTable {
  std::array<std::string, 7> from;  // the character as the data files hold it
  std::array<std::string, 7> to;    // its replacement in a sort key
};

// What the console needs of the table to show data bytes.
DataCharacters ConsoleCharacters(const CaseTable& table);

// The program's own texts hold the special characters as code page 437
// bytes: ä 0x84, ö 0x94, ü 0x81, ß 0xE1, Ä 0x8E, Ö 0x99, Ü 0x9A.
inline constexpr std::array<char, 7> kConsoleSpecials = {
    '\x84', '\x94', '\x81', '\xE1', '\x8E', '\x99', '\x9A'};

// Builds the table from the two lines of a pair of the case file: character
// k of `first` is from-character k, character k of `second` to-character k.
// Characters after the seventh are ignored.
CaseTable CaseTableFromLines(std::string_view first, std::string_view second);

// Loads the case file input/germcase.zvk. The file is read in pairs of
// lines and the last complete pair counts. A file with fewer than two lines
// or an odd number of lines is reported on the console as a data fault.
CaseTable LoadCaseTable(const FileSet& files, Console& console);

// Overwrites every occurrence of the one-byte text `c` in `text` by the
// first byte of `r`. An empty `c` or `r` changes nothing. Changes `text` in
// place and returns it.
std::string& ReplaceChar(std::string& text, std::string_view c,
                         std::string_view r);

// The sort key of `text`: the seven special characters folded in table
// order (each pass working on the result of the one before), then the ASCII
// letters a to z upper-cased.
std::string SortKey(std::string text, const CaseTable& table);

// SortKey as a map of every byte, for callers that form many keys with one
// case table. Each pass of SortKey changes single bytes, so the map gives
// the same keys byte for byte.
class SortKeyMap {
 public:
  explicit SortKeyMap(const CaseTable& table);

  // Appends the sort key of `text` to `key`.
  void Append(std::string_view text, std::string& key) const {
    const size_t begin = key.size();
    key.resize(begin + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      key[begin + i] = map_[static_cast<unsigned char>(text[i])];
    }
  }

 private:
  std::array<char, 256> map_;
};

// `text` with each code page 437 special character replaced by the data
// files' form of it (the table's from-characters).
std::string ToDataChars(std::string text, const CaseTable& table);

}  // namespace folianto

#endif  // FOLIANTO_TABLES_CASE_TABLE_H_
