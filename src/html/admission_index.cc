/*
 * Finds the pages that list a spell line, without testing each page's mask against it. The
 * constructor turns the masks around: for every flag position it stores the pages that accept a
 * "-" there and the highest level they accept. Admit then visits only the dashes of a line and
 * collects the matching pages, each at most once. In UTF-8 text ColumnBytes first reduces
 * characters to single bytes, so that byte offsets equal columns.
 */
#include "html/admission_index.h"

#include <algorithm>
#include <cstring>

namespace folianto {

namespace {

// The flag characters start in column 5.
constexpr size_t kFlagStart = 4;

// The highest level character (as a byte value) that the access character
// of a mask position admits where a line holds "-", or -1 for none: "#"
// and "S" admit every level, "B" up to the limit of the page's kind, a
// digit up to itself.
int HighestAdmitted(char access, char limit) {
  if (access == '#' || access == 'S') return 255;
  // Goes through unsigned char because a plain char may be negative and could then pass for
  // "none".
  if (access == 'B') return static_cast<unsigned char>(limit);
  if (access >= '1' && access <= '9') return static_cast<unsigned char>(access);
  return -1;
}

}  // namespace

// Keeps the positions that are not ".", in rising order: "..3.S" gives (2, '3') and (4, 'S').
SparseMask SparseMaskOf(std::string_view mask) {
  SparseMask positions;
  for (size_t position = 0; position < mask.size(); ++position) {
    if (mask[position] != '.') positions.push_back({position, mask[position]});
  }
  return positions;
}

std::string_view ColumnBytes(std::string_view text, size_t length,
                             const CharacterSet& charset,
                             std::string& storage) {
  // If the first `length` bytes are all ASCII, bytes and columns agree there and the text itself
  // is returned. Otherwise the result points into `storage` and holds only until that changes.
  if (!charset.utf8 ||
      !HasHighByte(text.substr(0, std::min(text.size(), length)))) {
    return text;
  }
  storage.clear();
  for (size_t pos = 0; pos < text.size() && storage.size() < length;) {
    const size_t character = charset.LengthAt(text, pos);
    // A longer character becomes one 0x80, which can't be mistaken for a "-".
    storage += character == 1 ? text[pos] : '\x80';
    pos += character;
  }
  return storage;
}

AdmissionIndex::AdmissionIndex(const std::vector<const SparseMask*>& masks,
                               char limit)
    : listed_by_(masks.size(), 0) {
  for (const SparseMask* mask : masks) {
    if (mask == nullptr) continue;
    for (const MaskPosition& at : *mask) {
      if (HighestAdmitted(at.access, limit) >= 0) {
        positions_ = std::max(positions_, at.position + 1);
      }
    }
  }
  // Counts are stored one place higher, so that the running sum turns them into start offsets. For
  // the masks "1." and "#1" they are 0, 2, 1 and become 0, 2, 3: position 0 owns entries 0 and 1,
  // position 1 owns entry 2.
  first_.assign(positions_ + 1, 0);
  for (const SparseMask* mask : masks) {
    if (mask == nullptr) continue;
    for (const MaskPosition& at : *mask) {
      if (HighestAdmitted(at.access, limit) >= 0) ++first_[at.position + 1];
    }
  }
  for (size_t p = 0; p < positions_; ++p) first_[p + 1] += first_[p];
  admitters_.resize(first_[positions_]);
  // A copy of the offsets serves as write cursors and first_ stays intact. Pages are visited in
  // order, so they stand in rising order within a position.
  std::vector<size_t> next(first_.begin(), first_.end() - 1);
  for (size_t page = 0; page < masks.size(); ++page) {
    if (masks[page] == nullptr) continue;
    for (const MaskPosition& at : *masks[page]) {
      const int highest = HighestAdmitted(at.access, limit);
      if (highest < 0) continue;
      admitters_[next[at.position]++] =
          Admitter{static_cast<uint32_t>(page), static_cast<uint8_t>(highest),
                   at.access == 'S'};
    }
  }
}

std::string_view AdmissionIndex::Admit(std::string_view line,
                                       const CharacterSet& charset,
                                       std::vector<Admitter>& listing) {
  // A page counts as listed when its stamp equals this number, so raising it releases all pages
  // without clearing the list.
  ++line_count_;
  listing.clear();
  // Flags and mask positions are counted in characters.
  const std::string_view columns =
      charset.utf8
          ? ColumnBytes(line, kFlagStart + positions_, charset, column_storage_)
          : line;
  // A line without flags admits no page. The test also makes sure that the level character in
  // column 2 exists.
  if (columns.size() <= kFlagStart) return columns;
  // Cut to the positions in use, so a "-" further on, as in a spell's name, is not taken for a
  // flag.
  const std::string_view flags = columns.substr(kFlagStart, positions_);
  const unsigned char level = static_cast<unsigned char>(columns[1]);
  const char* const begin = flags.data();
  const char* const end = begin + flags.size();
  for (const char* at = begin;
       (at = static_cast<const char*>(std::memchr(at, '-', end - at))) !=
       nullptr;
       ++at) {
    const size_t position = static_cast<size_t>(at - begin);
    for (size_t k = first_[position]; k < first_[position + 1]; ++k) {
      const Admitter& admitter = admitters_[k];
      if (level > admitter.highest ||
          listed_by_[admitter.page] >= line_count_) {
        continue;
      }
      // Set only on admission: a page whose limit is too low at one dash can still be admitted at
      // a later one.
      listed_by_[admitter.page] = line_count_;
      listing.push_back(admitter);
    }
  }
  return columns;
}

}  // namespace folianto
