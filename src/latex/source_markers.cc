#include "latex/source_markers.h"

#include "text/source_marker.h"

namespace folianto {

namespace {

// The pieces joined in one allocation: the conversion runs for every entry
// of both indexes.
std::string Joined(std::string_view a, std::string_view b,
                   std::string_view c = {}, std::string_view d = {}) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size() + d.size());
  text.append(a).append(b).append(c).append(d);
  return text;
}

}  // namespace

std::string MarkToLatex(std::string_view reference) {
  if (!HasSourceMarker(reference)) return std::string(reference);
  const std::string_view rest = reference.substr(1);
  switch (reference[0]) {
    case 'a':
      return Joined("{$^\\amalg$}", rest);
    case 'b':
      return Joined("{$^\\flat$}", rest);
    case 'm':
      return Joined("{$^\\circ$}", rest);
    case 'r':
      return Joined("{$^\\dagger$}", rest);
    case 't':
      return Joined("\\pageref{ZS", rest, "}}");
    case 'v':
      return Joined("{$^\\wedge$}{\\it ", rest, "}");
    default: {
      // The one marker left, "(": the head runs through the first ")";
      // without one it is empty and the whole reference is the tail.
      const size_t close = reference.find(')');
      const size_t head_length =
          close == std::string_view::npos ? 0 : close + 1;
      return Joined("{\\tt \\tiny ", reference.substr(0, head_length),
                    "}\\hspace{0.5ex}", reference.substr(head_length));
    }
  }
}

}  // namespace folianto
