/*
 * Walks UTF-8 text character by character and finds where it stops being valid. Utf8SequenceLength
 * judges one position; the scan for invalid bytes and the CharacterSet helpers advance by its
 * result. That is at least 1, so the loops end even on stray bytes. The scans for invalid and for
 * high bytes pass ASCII text eight bytes at a time.
 */
#include "text/character_set.h"

#include <cstdint>
#include <cstring>

namespace folianto {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the 8 bytes at `p` are all below 0x80.
bool EightAscii(const char* p) {
  // memcpy allows any alignment of `p`, and byte order does not matter because the mask tests the
  // top bit of each byte.
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view text, size_t pos) {
  const auto at = [&](size_t i) {
    return static_cast<unsigned char>(text[pos + i]);
  };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  // Checked before at() reads a later byte, so that nothing behind the end of the view is read.
  const size_t left = text.size() - pos;
  if (lead >= 0xC2 && lead <= 0xDF) {
    return left >= 2 && IsContinuation(at(1)) ? 2 : 1;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !IsContinuation(at(1)) || !IsContinuation(at(2))) return 1;
    // No overlong form, no surrogate.
    if (lead == 0xE0 && at(1) < 0xA0) return 1;
    if (lead == 0xED && at(1) >= 0xA0) return 1;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !IsContinuation(at(1)) || !IsContinuation(at(2)) ||
        !IsContinuation(at(3))) {
      return 1;
    }
    // No overlong form, nothing beyond U+10FFFF.
    if (lead == 0xF0 && at(1) < 0x90) return 1;
    if (lead == 0xF4 && at(1) >= 0x90) return 1;
    return 4;
  }
  return 1;
}

size_t FirstInvalidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (pos + 8 <= text.size() && EightAscii(text.data() + pos)) {
      pos += 8;
      continue;
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t length = Utf8SequenceLength(text, pos);
    // The byte here is at least 0x80, so a length of 1 means that no valid sequence begins at it.
    if (length == 1) return pos;
    pos += length;
  }
  return std::string_view::npos;
}

bool IsValidUtf8(std::string_view text) {
  return FirstInvalidUtf8(text) == std::string_view::npos;
}

bool HasHighByte(std::string_view text) {
  size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    if (!EightAscii(text.data() + pos)) return true;
  }
  for (; pos < text.size(); ++pos) {
    if (static_cast<unsigned char>(text[pos]) >= 0x80) return true;
  }
  return false;
}

size_t CharacterSet::Utf8Count(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); pos += Utf8SequenceLength(text, pos))
    ++count;
  return count;
}

size_t CharacterSet::Utf8PreviousStart(std::string_view text, size_t pos) {
  // Steps from the front to keep to the character boundaries: for "K\xC3\xA4<K>" and pos 3, next
  // runs 0, 1, 3 and start ends at 1.
  size_t start = 0;
  for (size_t next = 0; next < pos; next += Utf8SequenceLength(text, next))
    start = next;
  return start;
}

size_t CharacterSet::Utf8ColumnOffset(std::string_view text, size_t column) {
  size_t pos = 0;
  // Column 1 takes no step; column 4 of "ab\xC3\xA4c" takes three, to positions 1, 2 and 4.
  for (size_t k = 1; k < column && pos < text.size(); ++k) {
    pos += static_cast<unsigned char>(text[pos]) < 0x80
               ? 1
               : Utf8SequenceLength(text, pos);
  }
  return pos < text.size() ? pos : text.size();
}

}  // namespace folianto
