// What the kind of a page decides: priest pages ("P") against wizard pages
// (every other kind, "M" in practice), decided once per kind.
#ifndef FOLIANTO_HTML_PAGE_KIND_H_
#define FOLIANTO_HTML_PAGE_KIND_H_

#include <string>
#include <string_view>

namespace folianto {

struct PageKind {
  std::string letter;  // the kind as given: file names and the rows' tag
  bool priest = false;
  // The highest level that the mask character "B" admits.
  char limit = '4';
  std::string_view plain_copy;  // the plain copy the pages list from
  // What "&TITLE." begins with, in the program's code page.
  std::string_view title_prefix;
  std::string_view class_defs;  // the class definition file

  // Wizard rows carry a number cell; priest rows do not.
  bool NumberedRows() const { return !priest; }
  // On priest pages level 8 holds the quest spells, which have their own
  // heading and row form.
  bool IsQuestLevel(char level) const { return priest && level == '8'; }
};

PageKind PageKindOf(std::string_view kind);

}  // namespace folianto

#endif  // FOLIANTO_HTML_PAGE_KIND_H_
