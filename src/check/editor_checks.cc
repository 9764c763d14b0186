/*
 * Detects slips in spell texts, lines and files. The text and line checks are independent scans
 * that keep no state between calls. Duplicates take two stages: Take stores a hash and a position
 * per spell line, and Find then compares the real keys through its callback where the hashes
 * agree. The line end check moves its reader and rewinds it before returning.
 */
#include "check/editor_checks.h"

#include <cstdint>

#include "io/line_reader.h"
#include "text/character_set.h"
#include "text/characters.h"

namespace folianto {

std::optional<std::string_view> LatexFault(std::string_view text,
                                           LatexText what) {
  bool ampersand = false;
  bool hash = false;
  bool percent = false;
  bool underscore = false;
  bool caret = false;
  bool in_math = false;
  size_t dollars = 0;
  size_t depth = 0;
  bool unpaired = false;
  size_t backslashes = 0;  // directly before the character
  for (const char c : text) {
    // An odd run of backslashes escapes the character behind it: two before "&" pair up and leave
    // it unescaped, three escape it.
    const bool escaped = backslashes % 2 == 1;
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    backslashes = 0;
    if (escaped) continue;
    switch (c) {
      case '&':
        ampersand = true;
        break;
      case '#':
        hash = true;
        break;
      case '%':
        percent = true;
        break;
      case '_':
        underscore = underscore || !in_math;
        break;
      case '^':
        caret = caret || !in_math;
        break;
      case '$':
        ++dollars;
        in_math = !in_math;
        break;
      case '{':
        ++depth;
        break;
      case '}':
        if (depth == 0) {
          // The unsigned depth cannot go below zero, so a "}" with nothing open is recorded here;
          // "}{}" ends at depth 0 and only this flag tells.
          unpaired = true;
        } else {
          --depth;
        }
        break;
      default:
        break;
    }
  }
  unpaired = unpaired || depth > 0;
  const bool bad_start = what == LatexText::kSpellName && !text.empty() &&
                         (text[0] == '\\' || text[0] == '{' || text[0] == '$');

  // The flags are read in a fixed order, not by place: "{50% & _}" gives the "&" although the "%"
  // stands before it.
  if (ampersand) return "\"&\" ohne \"\\\"";
  if (hash) return "\"#\" ohne \"\\\"";
  if (percent) return "\"%\" ohne \"\\\" (der Rest der Zeile f\x84llt weg)";
  // The literals are split behind \xE1 and \x9A because the next letter, "e" or "b", is a hex
  // digit and would extend the escape.
  if (underscore)
    return "\"_\" au\xE1"
           "erhalb von $...$";
  if (caret)
    return "\"^\" au\xE1"
           "erhalb von $...$";
  if (dollars % 2 == 1) return "ungerade Zahl von \"$\"";
  if (unpaired) return "Klammern { } gehen nicht auf";
  if (bad_start) {
    return "beginnt mit \"\\\", \"{\" oder \"$\" (\x9A"
           "berschrift \\subsection{...})";
  }
  return std::nullopt;
}

bool LooksLikeSpellLine(std::string_view line) {
  const auto blank_or_tab = [](char c) { return c == ' ' || c == '\t'; };
  size_t at = 0;
  while (at < line.size() && blank_or_tab(line[at])) ++at;
  size_t digits = 0;
  while (at < line.size() && IsDigit(line[at])) {
    ++at;
    ++digits;
  }
  if (digits < 1 || digits > 2) return false;
  while (at < line.size() && blank_or_tab(line[at])) ++at;
  if (at >= line.size() ||
      (line[at] != 'M' && line[at] != 'N' && line[at] != 'P')) {
    return false;
  }
  // A tab will not do here. The test for npos comes first, as npos + 1 would wrap to 0.
  const size_t blank = line.find(' ', at + 1);
  return blank != std::string_view::npos &&
         line.find('@', blank + 1) != std::string_view::npos;
}

std::optional<size_t> FirstTabColumn(std::string_view line,
                                     const CharacterSet& charset) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  return charset.Count(line.substr(0, tab)) + 1;
}

void DuplicateSpells::Take(char kind_letter, std::string_view key,
                           size_t sequence, size_t entry, int64_t line_number) {
  // The casts need an entry below 2^32 and a sequence below 256, or Find would ask for another
  // key.
  spells_.push_back(Spell{std::hash<std::string_view>()(key), line_number,
                          static_cast<uint32_t>(entry),
                          static_cast<uint8_t>(sequence), kind_letter});
}

std::vector<Duplicate> DuplicateSpells::Find(
    const std::function<std::string_view(size_t, size_t)>& key_of) const {
  // An open hash table of the first spell of every kind letter and key,
  // filled in file order, so that each repeat meets its first and the
  // repeats come by line.
  constexpr uint32_t kFree = UINT32_MAX;
  // A power of two lets a mask wrap the slots, and at least half of them stay free, so probing
  // ends: 9 spells give 32 slots.
  size_t size = 1;
  while (size < 2 * spells_.size()) size <<= 1;
  std::vector<uint32_t> firsts(size, kFree);
  std::vector<Duplicate> duplicates;
  for (size_t i = 0; i < spells_.size(); ++i) {
    const Spell& spell = spells_[i];
    for (size_t slot = spell.hash & (size - 1);;
         slot = (slot + 1) & (size - 1)) {
      if (firsts[slot] == kFree) {
        firsts[slot] = static_cast<uint32_t>(i);
        break;
      }
      const Spell& first = spells_[firsts[slot]];
      // Equal keys under another kind letter share the hash, so probing goes on past them to the
      // next slot.
      if (first.hash == spell.hash && first.kind_letter == spell.kind_letter &&
          key_of(first.sequence, first.entry) ==
              key_of(spell.sequence, spell.entry)) {
        // A repeat does not enter the table, so a third spell is also paired with the first, not
        // the second.
        duplicates.push_back(Duplicate{spell.line, first.line});
        break;
      }
    }
  }
  return duplicates;
}

bool HasOnlyCrLineEnds(LineReader& reader) {
  std::string_view line;
  bool only_cr = false;
  // A line without a line end is the last one: the file holds no LF.
  if (reader.ReadLine(line) &&
      reader.line_end() - reader.line_begin() == line.size()) {
    // The line then runs to the end of the file (or to its end-of-file
    // mark), whose size is known.
    const size_t cr = line.find('\r');
    // For "eins\r" the CR is at 4 and 5 < 5 fails; for "eins\rzwei" 5 < 9 holds.
    only_cr = cr != std::string_view::npos &&
              reader.line_begin() + cr + 1 < reader.bytes_read();
  }
  reader.Rewind();
  return only_cr;
}

}  // namespace folianto
