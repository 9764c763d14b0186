/*
 * Decides by the first byte alone, so "ab" has a marker and "A45" has none.
 */
#include "text/source_marker.h"

namespace folianto {

bool HasSourceMarker(std::string_view reference) {
  // Must come first, since reference[0] is undefined on an empty view.
  if (reference.empty()) return false;
  switch (reference[0]) {
    case 'a':
    case 'b':
    case 'm':
    case 'r':
    case 'v':
    case 't':
    case '(':
      return true;
    default:
      return false;
  }
}

}  // namespace folianto
