/*
 * Writes the parts of a page that frame its spell rows: the header template with its title, and
 * the closing part with footnote, sphere table and footer. A page is built in order in one output:
 * WritePageHead, then the rows through WritePageRow, then WritePageEnd, which reads the PageRows
 * state that the rows left behind. The templates and tables come from the shared PageContext and
 * are only read.
 */
#include "html/page_rows.h"

#include "tables/case_table.h"
#include "tables/reference_tables.h"
#include "text/html_text.h"

namespace folianto {

namespace {

constexpr std::string_view kTitlePlaceholder = "&TITLE.";
constexpr std::string_view kDatePlaceholder = "&DATE.";

// Sphere pages count here too: "-001" is such a code, "MA" is a class code, and so is an empty
// one.
bool IsSchoolPageCode(std::string_view code) {
  return !code.empty() && code[0] == '-';
}

// `line` with the placeholder at `at` replaced by `text`.
std::string FillFirst(const std::string& line, size_t at,
                      std::string_view placeholder, std::string_view text) {
  // Works on a copy, since the template lines serve every page and must keep their placeholders.
  std::string filled = line;
  filled.replace(at, placeholder.size(), text);
  return filled;
}

// The title as HTML text.
std::string TitleText(const PageContext& context, std::string_view code,
                      std::string_view title) {
  if (IsSchoolPageCode(code)) return HtmlText(title);
  const std::string* name = FindClassName(context.classes, code);
  // Built by appending: g++ 12 warns falsely about "text" + std::string
  // at -O3 (its bug 105651).
  std::string text;
  if (name == nullptr) {
    text.append("\"").append(code).append("\"");
  } else {
    text.append(*name).append(" (").append(code).append(")");
  }
  return HtmlText(text);
}

// The access text as HTML text: `access` is a character of the class mask.
std::string AccessText(std::string_view access) {
  if (access == "#") return "Voller Zugriff";
  if (access == "B") return "Begrenzter Zugriff (bis 3. Grad)";
  // A mask character "2" gives "Begrenzter Zugriff (bis 2. Grad)".
  return "Begrenzter Zugriff (bis " + HtmlText(access) + ". Grad)";
}

void WriteSphereTable(const PageContext& context, std::string_view mask,
                      AtomicFile& page) {
  const SphereList& spheres = context.definitions.spheres;
  const CharacterSet& charset = context.cases.charset;
  page.WriteLine("<TABLE WIDTH=520>");
  page.WriteLine("<TR><TD>&nbsp;</TD></TR>");
  page.WriteLine("<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>");
  size_t position = 0;
  // `at` counts bytes and `position` counts characters, which may be longer than a byte. The loop
  // header advances `position` even when "." is skipped, so names stay aligned: "#.2" lists the
  // first and third spheres.
  for (size_t at = 0; at < mask.size(); ++position) {
    const std::string_view access = mask.substr(at, charset.LengthAt(mask, at));
    at += access.size();
    if (access == ".") continue;
    // A mask longer than the sphere list shows an empty name there.
    const std::string_view name = position < spheres.size()
                                      ? std::string_view(spheres[position])
                                      : std::string_view();
    page.WriteLine("<TR><TD>" + HtmlText(name) + "</TD><TD>" +
                   AccessText(access) + "</TD></TR>");
  }
  page.WriteLine("</TABLE>");
}

}  // namespace

// WritePageEnd does not repeat this test; it goes by whether it is given a mask.
bool GetsSphereTable(const PageContext& context, const PageKind& kind,
                     std::string_view code) {
  if (!kind.priest || IsSchoolPageCode(code)) return false;
  for (const std::string& line : context.templates.header) {
    if (line.find(kTitlePlaceholder) != std::string::npos) return true;
  }
  return false;
}

void WritePageHead(const PageContext& context, const PageKind& kind,
                   std::string_view code, std::string_view title,
                   AtomicFile& out) {
  // The prefix is converted to the data's characters but, unlike the title, does not pass through
  // HtmlText.
  const std::string prefix = ToDataChars(kind.title_prefix, context.cases);
  for (const std::string& line : context.templates.header) {
    const size_t at = line.find(kTitlePlaceholder);
    if (at == std::string::npos) {
      out.WriteLine(line);
      continue;
    }
    out.WriteLine(FillFirst(line, at, kTitlePlaceholder,
                            prefix + TitleText(context, code, title)));
  }
}

void WritePageEnd(const PageContext& context, const PageRows& rows,
                  const std::string* sphere_mask, AtomicFile& out) {
  // Closes the table that the last level group left open; it is written even when the page has no
  // rows.
  out.WriteLine("</TABLE>");
  // WritePageRow sets this only for numbered rows, so priest rows never bring the footnote.
  if (rows.footnote) {
    out.WriteLine("<HR WIDTH=20% ALIGN=LEFT><BR>");
    out.WriteLine(
        "&nbsp;&nbsp;&nbsp;<B>Fett</B> gedruckte Zauberziffern geben die "
        "Zuordnung zu seiner spezialisierten Schule an.");
  }
  if (sphere_mask != nullptr) WriteSphereTable(context, *sphere_mask, out);
  for (const std::string& footer_line : context.templates.footer) {
    const size_t at = footer_line.find(kDatePlaceholder);
    out.WriteLine(
        at == std::string::npos
            ? footer_line
            : FillFirst(footer_line, at, kDatePlaceholder, context.date));
  }
}

}  // namespace folianto
