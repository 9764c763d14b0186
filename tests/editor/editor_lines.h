// The index source's lines as the editor tests read them.
#ifndef FOLIANTO_TESTS_EDITOR_EDITOR_LINES_H_
#define FOLIANTO_TESTS_EDITOR_EDITOR_LINES_H_

#include <string>
#include <vector>

namespace folianto::testing {

// The lines of `bytes`, each ended by CR LF.
inline std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Whether `line` is a spell line (a level digit in column 2).
inline bool IsSpellLine(const std::string& line) {
  return line.size() > 3 && line[1] >= '1' && line[1] <= '9';
}

}  // namespace folianto::testing

#endif  // FOLIANTO_TESTS_EDITOR_EDITOR_LINES_H_
