#include "latex/source_markers.h"

namespace folianto {

std::string MarkToLatex(std::string_view reference) {
  if (reference.empty()) return std::string();
  const std::string rest(reference.substr(1));
  switch (reference[0]) {
    case 'a':
      return "{$^\\amalg$}" + rest;
    case 'b':
      return "{$^\\flat$}" + rest;
    case 'm':
      return "{$^\\circ$}" + rest;
    case 'r':
      return "{$^\\dagger$}" + rest;
    case 't':
      return "\\pageref{ZS" + rest + "}}";
    case 'v':
      return "{$^\\wedge$}{\\it " + rest + "}";
    case '(': {
      // The head runs through the first ")"; without one it is empty and
      // the whole reference is the tail.
      size_t close = reference.find(')');
      size_t head_length = close == std::string_view::npos ? 0 : close + 1;
      return "{\\tt \\tiny " + std::string(reference.substr(0, head_length)) +
             "}\\hspace{0.5ex}" + std::string(reference.substr(head_length));
    }
    default:
      return std::string(reference);
  }
}

}  // namespace folianto
