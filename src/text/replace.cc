/*
 * Edits strings in place; UnLatex makes four ReplaceAll passes, each over what the one before
 * left.
 */
#include "text/replace.h"

namespace folianto {

std::string& ReplaceAll(std::string& text, std::string_view find,
                        std::string_view repl) {
  // An empty string is found at every position, so the loop below would never end.
  if (find.empty()) return text;
  size_t p = text.find(find);
  while (p != std::string::npos) {
    text.replace(p, find.size(), repl);
    size_t resume = p + repl.size();
    p = resume > text.size() ? std::string::npos : text.find(find, resume);
  }
  return text;
}

std::string& UnLatex(std::string& text) {
  // Every escape begins with a double quote or a backslash.
  if (text.find('"') == std::string::npos &&
      text.find('\\') == std::string::npos) {
    return text;
  }
  ReplaceAll(text, "\"`", "\"");
  // Reads the first pass's result, so "`' shrinks to "' and then to ".
  ReplaceAll(text, "\"'", "\"");
  ReplaceAll(text, "\\%", "%");
  ReplaceAll(text, "\\&", "&");
  return text;
}

}  // namespace folianto
