/*
 * Turns single spell lines into two ordered sequences of keys and maps the lines that
 * FindMisplaced picks back to line numbers of the file. Take must have seen the whole source
 * before FindMoves gives a full answer. The moves then fix the set of lines a MoveLines watches,
 * and a further read of the same source fills in their extents through Offer. Only after that can
 * NameOf fetch a line's bytes again.
 */
#include "check/source_order.h"

#include <algorithm>

namespace folianto {

SourceOrder::SourceOrder(const CaseTable& cases)
    : cases_(cases), sort_keys_(cases) {}

std::string_view SourceOrder::Take(std::string_view line,
                                   int64_t line_number) {
  const SpellLineReading reading = ReadSpellLine(line, cases_.charset);
  if (reading.role != LineRole::kTaken) return {};
  FormKeys(line, reading.cut, reading.pass_kind, reading.level, sort_keys_,
           keyed_, key_);
  Sequence& sequence = sequences_[reading.pass_kind == 'P' ? 1 : 0];
  sequence.keys.Append(key_);
  sequence.line_numbers.push_back(line_number);
  return key_;
}

std::vector<LineMove> SourceOrder::FindMoves() const {
  std::vector<LineMove> moves;
  for (size_t s = 0; s < 2; ++s) {
    const Sequence& sequence = sequences_[s];
    for (const Misplaced& m : FindMisplaced(sequence.keys)) {
      moves.push_back(LineMove{sequence.line_numbers[m.index],
                               sequence.line_numbers[m.target], m.placement, s,
                               m.index});
    }
  }
  // The sequences interleave in the file, while callers walk the moves with one cursor as they
  // read; a move out of line order would stall it.
  std::sort(moves.begin(), moves.end(),
            [](const LineMove& a, const LineMove& b) { return a.line < b.line; });
  return moves;
}

MoveLines::MoveLines(const std::vector<LineMove>& moves) {
  for (const LineMove& move : moves) {
    lines_.push_back(move.line);
    lines_.push_back(move.target_line);
  }
  std::sort(lines_.begin(), lines_.end());
  // Several moves may share one kept line. Extents are found by position in this list, so its size
  // must be final before they are allotted.
  lines_.erase(std::unique(lines_.begin(), lines_.end()), lines_.end());
  extents_.resize(lines_.size());
}

void MoveLines::Offer(int64_t line_number, const LineReader& source) {
  const auto found = std::lower_bound(lines_.begin(), lines_.end(), line_number);
  if (found == lines_.end() || *found != line_number) return;
  extents_[found - lines_.begin()] = Extent{source.line_begin(), source.line_end()};
}

MoveLines::Extent MoveLines::ExtentOf(int64_t line_number) const {
  const auto found = std::lower_bound(lines_.begin(), lines_.end(), line_number);
  if (found == lines_.end() || *found != line_number) return Extent{};
  return extents_[found - lines_.begin()];
}

std::string_view MoveLines::NameOf(int64_t line_number,
                                   const LineReader& source,
                                   const CharacterSet& charset,
                                   std::string& bytes) const {
  const Extent extent = ExtentOf(line_number);
  source.ReadAt(extent.begin, extent.end - extent.begin, bytes);
  std::string_view line = bytes;
  // Without its line end: LF, and a CR directly before it.
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return SpellName(line, charset);
}

std::string_view SpellName(std::string_view line, const CharacterSet& charset) {
  SpellLineCut cut;
  if (CutSpellLine(line, cut, charset) != SpellLineShape::kWellFormed) {
    return std::string_view();
  }
  // With the blank at 9 and the "@" at 15, the name is the 5 bytes from 10 to 14.
  return line.substr(cut.blank + 1, cut.at - cut.blank - 1);
}

}  // namespace folianto
