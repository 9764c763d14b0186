// The source markers of spell references and their LaTeX forms.
#ifndef FOLIANTO_LATEX_SOURCE_MARKERS_H_
#define FOLIANTO_LATEX_SOURCE_MARKERS_H_

#include <string>
#include <string_view>

namespace folianto {

// The LaTeX form of a source reference (the text behind the first "@" of a
// spell line), chosen by its first character:
//   a b m r   a page in a further source work, set with a symbol;
//   v         a page in the fifth further work, in italics;
//   t         a label number: "\pageref{ZS" rest "}}", one brace more than it
//             opens, closing the "{\bf " that every caller puts in front of
//             the spell name when the result holds "\pageref";
//   (         a source named in brackets, then the page;
//   other     a plain page number (HasSourceMarker is false): the reference
//             unchanged.
std::string MarkToLatex(std::string_view reference);

}  // namespace folianto

#endif  // FOLIANTO_LATEX_SOURCE_MARKERS_H_
