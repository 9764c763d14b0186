// Substring replacement and removal of the LaTeX escapes of spell lines.
#ifndef FOLIANTO_TEXT_REPLACE_H_
#define FOLIANTO_TEXT_REPLACE_H_

#include <string>
#include <string_view>

namespace folianto {

// Replaces every occurrence of `find` in `text` by `repl`, scanning forward:
// after a replacement the search resumes behind the inserted `repl`, so the
// replacement is never searched again and occurrences do not overlap. An
// empty `find` changes nothing. Changes `text` in place and returns it.
std::string& ReplaceAll(std::string& text, std::string_view find,
                        std::string_view repl);

// Undoes the escapes of the index source: "` and "' become a plain double
// quote, \% becomes % and \& becomes &. Changes `text` in place and
// returns it.
std::string& UnLatex(std::string& text);

}  // namespace folianto

#endif  // FOLIANTO_TEXT_REPLACE_H_
