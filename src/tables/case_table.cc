/*
 * Builds the character table that sort keys and console conversion share. Two text lines become
 * seven from/to pairs, cut under one character set that is decided before either line is split.
 * Sort keys come from running the seven replacements in order and then upper-casing; SortKeyMap
 * works out those results per character in advance, so that appending a key is mostly lookup. The
 * way from console to data characters uses the same from column, matched by position against the
 * console specials.
 */
#include "tables/case_table.h"

#include "io/console.h"
#include "io/file_set.h"
#include "text/characters.h"

namespace folianto {

namespace {

// The first seven characters of `line`, cut as `charset` says.
void TakeCharacters(std::string_view line, const CharacterSet& charset,
                    std::array<std::string, 7>& fields) {
  size_t pos = 0;
  // A line shorter than seven characters leaves the remaining fields untouched, so in a new table
  // they stay empty and later passes skip them.
  for (size_t k = 0; k < 7 && pos < line.size(); ++k) {
    const size_t length = charset.LengthAt(line, pos);
    fields[k] = std::string(line.substr(pos, length));
    pos += length;
  }
}

}  // namespace

CaseTable CaseTableFromLines(std::string_view first, std::string_view second) {
  CaseTable table;
  // The first line alone decides the character set for both. Without a high byte it counts as
  // single-byte, and the second line is then cut byte by byte too.
  table.charset.utf8 = HasHighByte(first) && IsValidUtf8(first);
  TakeCharacters(first, table.charset, table.from);
  TakeCharacters(second, table.charset, table.to);
  return table;
}

DataCharacters ConsoleCharacters(const CaseTable& table) {
  return DataCharacters{table.from, table.charset.utf8};
}

CaseTable LoadCaseTable(const FileSet& files, DataFaultSink& faults) {
  LineReader reader = files.OpenForReading(FileSet::kCaseFile);
  return ReadCaseTable(reader, faults);
}

CaseTable ReadCaseTable(LineReader& reader, DataFaultSink& faults) {
  // The last complete pair of lines counts; an unpaired last line does not.
  std::string pending_first;
  std::string first;
  std::string second;
  std::string line;
  int64_t count = 0;
  while (reader.ReadLine(line)) {
    ++count;
    if (count % 2 == 1) {
      pending_first = line;
    } else {
      first = pending_first;
      second = line;
    }
  }
  if (count < 2 || count % 2 != 0) {
    faults.Report(DataFault{
        FaultKind::kTable, std::string(FileSet::kCaseFile), 0,
        std::to_string(count) +
            " Zeilen, erwartet ist eine gerade Zahl von mindestens zwei Zeilen",
        ""});
  }
  return CaseTableFromLines(first, second);
}

std::string& ReplaceChar(std::string& text, std::string_view c,
                         std::string_view r, const CharacterSet& charset) {
  if (c.empty() || r.empty()) return text;
  if (!charset.utf8) {
    const char from = c[0];
    const char to = r[0];
    for (char& ch : text) {
      if (ch == from) ch = to;
    }
    return text;
  }
  const std::string_view from = c.substr(0, charset.LengthAt(c, 0));
  const std::string_view to = r.substr(0, charset.LengthAt(r, 0));
  if (text.find(from) == std::string::npos) return text;
  std::string replaced;
  replaced.reserve(text.size());
  const std::string_view source = text;
  for (size_t pos = 0; pos < source.size();) {
    const size_t length = charset.LengthAt(source, pos);
    const std::string_view character = source.substr(pos, length);
    replaced += character == from ? to : character;
    pos += length;
  }
  text.swap(replaced);
  return text;
}

std::string SortKey(std::string text, const CaseTable& table) {
  // The order of passes matters, since each sees what earlier ones put in: with from "ab" and to
  // "bc", "a" becomes "b", then "c", and the key is "C".
  for (size_t k = 0; k < 7; ++k) {
    ReplaceChar(text, table.from[k], table.to[k], table.charset);
  }
  return AsciiUpperCase(text);
}

SortKeyMap::SortKeyMap(const CaseTable& table) : table_(table) {
  if (!table.charset.utf8) {
    for (int byte = 0; byte < 256; ++byte) {
      map_[byte] = SortKey(std::string(1, static_cast<char>(byte)), table)[0];
    }
    return;
  }
  // A replacement that is not valid UTF-8 could join with neighbouring bytes in a later pass, so
  // keys could not be composed character by character; whole texts go through SortKey instead.
  for (const std::string& to : table.to) {
    if (!to.empty() && !IsValidUtf8(to)) by_passes_ = true;
  }
  for (int byte = 0; byte < 0x80; ++byte) {
    ascii_[byte] = SortKey(std::string(1, static_cast<char>(byte)), table);
    if (ascii_[byte].size() == 1) {
      map_[byte] = ascii_[byte][0];
    } else {
      // One ASCII character with a longer key, such as "o" replaced by "ö", switches all ASCII
      // lookups from map_ to the strings in ascii_.
      ascii_bytes_ = false;
    }
  }
  for (const std::string& from : table.from) {
    if (from.empty() || static_cast<unsigned char>(from[0]) < 0x80) continue;
    folded_.push_back(Folded{from, SortKey(from, table)});
  }
}

void SortKeyMap::AppendCharacters(std::string_view text,
                                  std::string& key) const {
  if (by_passes_) {
    key += SortKey(std::string(text), table_);
    return;
  }
  const CharacterSet& charset = table_.charset;
  key.reserve(key.size() + text.size());
  for (size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (ascii_bytes_) {
        key += map_[byte];
      } else {
        key += ascii_[byte];
      }
      ++pos;
      continue;
    }
    const size_t length = charset.LengthAt(text, pos);
    const std::string_view character = text.substr(pos, length);
    const Folded* folded = nullptr;
    for (const Folded& f : folded_) {
      if (f.from == character) {
        folded = &f;
        break;
      }
    }
    if (folded != nullptr) {
      key += folded->key;
    } else {
      // A non-ASCII character outside the from column is changed by no pass, so it is its own key.
      key += character;
    }
    pos += length;
  }
}

std::string ToDataChars(std::string_view text, const CaseTable& table) {
  // The seven passes, taken for each character of the program text at
  // once: a character that one pass puts in place is examined by every
  // later pass, as a text of its own.
  std::string converted;
  converted.reserve(text.size());
  for (char c : text) {
    std::string_view character(&c, 1);
    for (size_t k = 0; k < 7; ++k) {
      const std::string& from = table.from[k];
      // Once a multi-byte character is in place, no later special can match it, as those are
      // compared as single bytes.
      if (from.empty() || character.size() != 1 ||
          character[0] != kConsoleSpecials[k]) {
        continue;
      }
      character =
          std::string_view(from).substr(0, table.charset.LengthAt(from, 0));
    }
    converted += character;
  }
  return converted;
}

}  // namespace folianto
