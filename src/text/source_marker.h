// Whether a source reference begins with a source marker.
#ifndef FOLIANTO_TEXT_SOURCE_MARKER_H_
#define FOLIANTO_TEXT_SOURCE_MARKER_H_

#include <string_view>

namespace folianto {

// Whether `reference` (the text behind the first "@" of a spell line)
// begins with a source marker, a lower-case letter or "(" that says in
// which work its page lies or how it is to be read:
//   a b m r v  a page in one of the five further source works;
//   t          a label number;
//   (          a source named in brackets, then the page.
// A reference without one (any other first character, an upper-case letter
// included, or an empty reference) is a plain page number of the
// compendium. The LaTeX and HTML forms of the markers are chosen by the
// same first character.
bool HasSourceMarker(std::string_view reference);

}  // namespace folianto

#endif  // FOLIANTO_TEXT_SOURCE_MARKER_H_
