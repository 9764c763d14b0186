#include "html/class_page.h"

#include <string>

#include "driver/file_set.h"
#include "html/source_tags.h"

namespace folianto {

namespace {

constexpr std::string_view kTitlePlaceholder = "&TITLE.";
constexpr std::string_view kDatePlaceholder = "&DATE.";
// "Priesterkräfte: ", in the program's code page.
constexpr std::string_view kPriestPrefix =
    "Priesterkr\x84"
    "fte: ";
constexpr std::string_view kWizardPrefix = "Magierzauber: ";
constexpr std::string_view kCellWidth = "</TD><TD WIDTH=\"20%\" ALIGN=RIGHT>";

bool NotAbove(char level, char limit) {
  return static_cast<unsigned char>(level) <= static_cast<unsigned char>(limit);
}

// `line` with the first occurrence of `placeholder` replaced.
std::string FillFirst(const std::string& line, size_t at,
                      std::string_view placeholder, std::string_view text) {
  std::string filled = line;
  filled.replace(at, placeholder.size(), text);
  return filled;
}

std::string TitleText(const PageContext& context, std::string_view code,
                      std::string_view title) {
  if (!code.empty() && code[0] == '-') return std::string(title);
  const std::string* name = FindClassName(context.classes, code);
  if (name == nullptr) return "\"" + std::string(code) + "\"";
  return *name + " (" + std::string(code) + ")";
}

std::string AccessText(char access) {
  if (access == '#') return "Voller Zugriff";
  if (access == 'B') return "Begrenzter Zugriff (bis 3. Grad)";
  return std::string("Begrenzter Zugriff (bis ") + access + ". Grad)";
}

void WriteSphereTable(const PageContext& context, std::string_view mask,
                      AtomicFile& page) {
  const SphereList& spheres = context.definitions.spheres;
  page.WriteLine("<TABLE WIDTH=520>");
  page.WriteLine("<TR><TD>&nbsp;</TD></TR>");
  page.WriteLine("<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>");
  for (size_t position = 0; position < mask.size(); ++position) {
    if (mask[position] == '.') continue;
    // A mask longer than the sphere list shows an empty name there.
    const std::string_view name = position < spheres.size()
                                      ? std::string_view(spheres[position])
                                      : std::string_view();
    page.WriteLine("<TR><TD>" + std::string(name) + "</TD><TD>" +
                   AccessText(mask[position]) + "</TD></TR>");
  }
  page.WriteLine("</TABLE>");
}

}  // namespace

Admission AdmitLine(std::string_view line, std::string_view mask, char limit) {
  const char level = line.size() > 1 ? line[1] : '\0';
  for (size_t position = 1; position <= mask.size(); ++position) {
    const size_t index = 3 + position;  // column 4 + position
    if (index >= line.size() || line[index] != '-') continue;
    const char access = mask[position - 1];
    const bool admits =
        access == '#' || access == 'S' ||
        (access == 'B' && NotAbove(level, limit)) ||
        (access >= '1' && access <= '9' && NotAbove(level, access));
    if (admits) return Admission{true, access == 'S'};
  }
  return Admission{};
}

bool UsableClassCode(std::string_view code) {
  if (code.empty()) return false;
  for (char c : code) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

void MakeClassPage(const PageContext& context, std::string_view kind,
                   std::string_view code, std::string_view mask,
                   std::string_view title, PageList& pages) {
  const bool priest = kind == "P";
  const char limit = priest ? '3' : '4';
  LineReader plain_copy = context.files.OpenForReading(
      priest ? FileSet::kPlainCopyPriest : FileSet::kPlainCopyWizard);
  AtomicFile page = context.files.Create(FileSet::ClassPage(kind, code));

  // The header, with the first "&TITLE." of each line filled in. Only a
  // class page whose header names it gets the sphere table.
  const std::string prefix =
      priest ? ToDataChars(std::string(kPriestPrefix), context.cases)
             : std::string(kWizardPrefix);
  bool class_page = false;
  for (const std::string& line : context.templates.header) {
    const size_t at = line.find(kTitlePlaceholder);
    if (at == std::string::npos) {
      page.WriteLine(line);
      continue;
    }
    if (code.empty() || code[0] != '-') class_page = true;
    page.WriteLine(FillFirst(line, at, kTitlePlaceholder,
                             prefix + TitleText(context, code, title)));
  }

  pages.emplace_back(code);

  // The rows, one level group after the other in the order of the plain
  // copy. Once the quest heading of a priest page is written, every later
  // row has the quest form.
  bool in_group = false;
  char group_level = '\0';
  bool quest = false;
  int64_t row_number = 0;
  bool bold_seen = false;
  std::string line;
  while (plain_copy.ReadLine(line)) {
    const Admission admission = AdmitLine(line, mask, limit);
    if (!admission.listed) continue;
    // A listed line holds a "-" at column 5 or later, so column 2 exists.
    const char level = line[1];
    const std::string_view whole = line;
    const size_t blank = whole.find(' ', 4);
    const std::string_view entry =
        blank == std::string_view::npos ? whole : whole.substr(blank + 1);
    const size_t at = entry.find('@');
    std::string_view name = entry.substr(0, at);
    const std::string_view reference = at == std::string_view::npos
                                           ? std::string_view()
                                           : entry.substr(at + 1);
    name = name.substr(0, name.find('{'));
    const std::string tag = MarkToHtml(reference, context.labels,
                                       context.doc_version, context.cases);

    if (!in_group || level != group_level) {
      in_group = true;
      group_level = level;
      if (static_cast<unsigned char>(level) > '1') page.WriteLine("</TABLE>");
      page.WriteLine("<TABLE WIDTH=520>");
      page.WriteLine("<TR><TD>&nbsp;</TD></TR>");
      page.WriteLine(std::string("<A NAME=\"GRAD") + level + "\">");
      if (priest && level == '8') {
        page.WriteLine("<TR><TD><B>Auftragszauber</B></TD></TR>");
        quest = true;
      } else {
        page.WriteLine(std::string("<TR><TD><B>Grad ") + level +
                       "</B></TD></TR>");
      }
      row_number = 0;
    }

    // "<K>" marks a priest spell: the mark and the character before it go.
    std::string shown;
    std::string kind_letter(kind);
    const size_t mark = name.find("<K>");
    if (mark == std::string_view::npos) {
      shown = std::string(name);
    } else {
      shown = std::string(name.substr(0, mark == 0 ? 0 : mark - 1)) +
              std::string(name.substr(mark + 3));
      kind_letter = "P";
    }
    if (!priest) {
      ++row_number;
      if (admission.special) bold_seen = true;
      shown = LevelCell(row_number, admission.special) + shown;
    }
    if (quest) {
      page.WriteLine("<TR><TD>" + shown + std::string(kCellWidth) + tag +
                     "</TD></TR>");
    } else {
      page.WriteLine("<TR><TD>" + shown + " (" + kind_letter + level + ")" +
                     std::string(kCellWidth) + tag + "</TD></TR>");
    }
  }
  page.WriteLine("</TABLE>");

  if (bold_seen) {
    page.WriteLine("<HR WIDTH=20% ALIGN=LEFT><BR>");
    page.WriteLine(
        "&nbsp;&nbsp;&nbsp;<B>Fett</B> gedruckte Zauberziffern geben die "
        "Zuordnung zu seiner spezialisierten Schule an.");
  }
  if (priest && class_page) WriteSphereTable(context, mask, page);

  for (const std::string& footer_line : context.templates.footer) {
    const size_t at = footer_line.find(kDatePlaceholder);
    page.WriteLine(
        at == std::string::npos
            ? footer_line
            : FillFirst(footer_line, at, kDatePlaceholder, context.date));
  }
  page.Commit();
}

}  // namespace folianto
