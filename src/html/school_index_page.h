// The school index: one page per wizard school or priest sphere, and the
// index page whose option list links to them.
#ifndef FOLIANTO_HTML_SCHOOL_INDEX_PAGE_H_
#define FOLIANTO_HTML_SCHOOL_INDEX_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "html/class_page.h"
#include "html/page_context.h"
#include "io/atomic_file.h"

namespace folianto {

// The page code of school or sphere number `number` (from 1): "-" and the
// number in at least three digits, "-001" for the first.
std::string SchoolPageCode(size_t number);

// Writes, for each entry of the sphere list ("P") or the school list (any
// other kind), in list order, its option line (the name as HTML text,
// AppendHtmlText) into html/<kind>index3.htm and adds its page to `pass`, a
// pass of the kind: the page's mask admits that one position; every entry gets
// a page, also one that lists no spell. The index page is the kind's index
// template with the option lines in place of the placeholder line. Returns the
// index page complete but not committed: the caller commits it once the pass is
// finished.
AtomicFile MakeSchoolIndex(const PageContext& context, std::string_view kind,
                           ClassPagePass& pass);

}  // namespace folianto

#endif  // FOLIANTO_HTML_SCHOOL_INDEX_PAGE_H_
