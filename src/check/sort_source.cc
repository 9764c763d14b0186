#include "check/sort_source.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "io/buffered_writer.h"
#include "io/line_reader.h"
#include "tables/case_table.h"

namespace folianto {

SourceSorter::SourceSorter(LineReader& source, const CaseTable& cases)
    : source_(source), cases_(cases), order_(cases) {
  std::string_view line;
  int64_t line_number = 0;
  while (source_.ReadLine(line)) order_.Take(line, ++line_number);
  moves_ = order_.FindMoves();
}

void SourceSorter::Write(BufferedWriter& out) {
  // Second read: where each moved line and each line that one is placed at
  // lies, and which line end a last line without one gets.
  lines_ = MoveLines(moves_);
  bool all_lf = true;
  {
    source_.Rewind();
    std::string_view line;
    int64_t line_number = 0;
    while (source_.ReadLine(line)) {
      lines_.Offer(++line_number, source_);
      if (source_.line_end() - source_.line_begin() - line.size() == 2) {
        all_lf = false;
      }
    }
  }

  // The moved lines by the place they go to: their kept line, the lines
  // before it first, each group in key order, equal keys in file order.
  std::vector<size_t> placed(moves_.size());
  for (size_t i = 0; i < placed.size(); ++i) placed[i] = i;
  std::sort(placed.begin(), placed.end(), [&](size_t a, size_t b) {
    const LineMove& x = moves_[a];
    const LineMove& y = moves_[b];
    if (x.target_line != y.target_line) return x.target_line < y.target_line;
    if (x.placement != y.placement) return x.placement == Placement::kBefore;
    const std::string_view x_key = order_.keys(x.sequence)[x.index];
    const std::string_view y_key = order_.keys(y.sequence)[y.index];
    if (x_key != y_key) return x_key < y_key;
    return x.line < y.line;
  });

  // A line without a line end gets one as soon as anything follows it.
  bool pending_end = false;
  const auto put = [&](std::string_view bytes, std::string_view line_end) {
    if (pending_end) out.Write(all_lf ? "\n" : "\r\n");
    out.Write(bytes);
    out.Write(line_end);
    pending_end = line_end.empty() && (bytes.empty() || bytes.back() != '\n');
  };
  std::string moved;
  const auto put_moved = [&](size_t move) {
    const MoveLines::Extent extent = lines_.ExtentOf(moves_[move].line);
    source_.ReadAt(extent.begin, extent.end - extent.begin, moved);
    put(moved, "");
  };

  // Third read: the file as it goes out.
  source_.Rewind();
  std::string_view line;
  int64_t line_number = 0;
  size_t next_move = 0;    // in moves_, by line
  size_t next_placed = 0;  // in placed, by kept line
  uint64_t last_end = 0;
  std::string bytes;
  while (source_.ReadLine(line)) {
    ++line_number;
    if (line_number == 1 && source_.line_begin() > 0) {
      // The byte order mark.
      source_.ReadAt(0, source_.line_begin(), bytes);
      out.Write(bytes);
    }
    last_end = source_.line_end();
    if (next_move < moves_.size() && moves_[next_move].line == line_number) {
      ++next_move;
      continue;
    }
    while (next_placed < placed.size() &&
           moves_[placed[next_placed]].target_line == line_number &&
           moves_[placed[next_placed]].placement == Placement::kBefore) {
      put_moved(placed[next_placed++]);
    }
    const uint64_t end_length =
        source_.line_end() - source_.line_begin() - line.size();
    put(line, end_length == 2 ? "\r\n" : end_length == 1 ? "\n" : "");
    while (next_placed < placed.size() &&
           moves_[placed[next_placed]].target_line == line_number) {
      put_moved(placed[next_placed++]);
    }
  }
  // The end-of-file mark, which belongs to no line.
  if (source_.bytes_read() > last_end) {
    source_.ReadAt(last_end, source_.bytes_read() - last_end, bytes);
    out.Write(bytes);
  }
}

std::string_view SourceSorter::NameOf(int64_t line_number,
                                     std::string& bytes) const {
  return lines_.NameOf(line_number, source_, cases_.charset, bytes);
}

}  // namespace folianto
