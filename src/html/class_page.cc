#include "html/class_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
constexpr std::string_view kRowEnd = "</TD></TR>\r\n";

// The pages of a pass are open at the same time: a modest buffer each.
constexpr size_t kPageBufferSize = 1 << 15;

// The flag characters start in column 5.
constexpr size_t kFlagStart = 4;

bool NotAbove(char level, char limit) {
  return static_cast<unsigned char>(level) <= static_cast<unsigned char>(limit);
}

// Whether the access character of a mask position admits a line of `level`
// that holds "-" there.
bool Admits(char access, char level, char limit) {
  return access == '#' || access == 'S' ||
         (access == 'B' && NotAbove(level, limit)) ||
         (access >= '1' && access <= '9' && NotAbove(level, access));
}

// The mask positions (from 0) below `length` at which `line` holds "-", in
// ascending order.
void FindDashes(std::string_view line, size_t length,
                std::vector<size_t>& dashes) {
  dashes.clear();
  if (line.size() <= kFlagStart) return;
  const std::string_view flags = line.substr(kFlagStart, length);
  const char* const begin = flags.data();
  const char* const end = begin + flags.size();
  for (const char* at = begin;
       (at = static_cast<const char*>(std::memchr(at, '-', end - at))) !=
       nullptr;
       ++at) {
    dashes.push_back(static_cast<size_t>(at - begin));
  }
}

// The first position of `dashes` whose mask character admits the line
// decides.
Admission AdmitAtDashes(const std::vector<size_t>& dashes,
                        std::string_view mask, char level, char limit) {
  for (size_t position : dashes) {
    if (position >= mask.size()) break;
    const char access = mask[position];
    if (Admits(access, level, limit)) return Admission{true, access == 'S'};
  }
  return Admission{};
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
  // Built by appending: g++ 12 warns falsely about "text" + std::string
  // at -O3 (its bug 105651).
  std::string text;
  if (name == nullptr) {
    text.append("\"").append(code).append("\"");
  } else {
    text.append(*name).append(" (").append(code).append(")");
  }
  return text;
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

// What every page that lists a line of the plain copy shows of it: the row
// behind its number cell, in the normal and in the quest form, each up to
// and including its line end. Cut once per line, whatever the number of
// pages that list it.
struct ListedLine {
  std::string normal_row;
  std::string quest_row;
};

void CutListedLine(const PageContext& context, std::string_view line,
                   std::string_view kind, ListedLine& listed) {
  // A listed line holds a "-" at column 5 or later, so column 2 exists.
  const char level = line[1];
  const size_t blank = line.find(' ', kFlagStart);
  const std::string_view entry =
      blank == std::string_view::npos ? line : line.substr(blank + 1);
  const size_t at = entry.find('@');
  std::string_view name = entry.substr(0, at);
  const std::string_view reference =
      at == std::string_view::npos ? std::string_view() : entry.substr(at + 1);
  name = name.substr(0, name.find('{'));
  const std::string tag =
      MarkToHtml(reference, context.labels, context.doc_version, context.cases);

  // "<K>" marks a priest spell: the mark and the character before it go.
  std::string shown;
  std::string_view kind_letter = kind;
  const size_t mark = name.find("<K>");
  if (mark == std::string_view::npos) {
    shown = std::string(name);
  } else {
    shown = std::string(name.substr(0, mark == 0 ? 0 : mark - 1));
    shown += name.substr(mark + 3);
    kind_letter = "P";
  }

  listed.quest_row = shown;
  listed.quest_row += kCellWidth;
  listed.quest_row += tag;
  listed.quest_row += kRowEnd;
  listed.normal_row = std::move(shown);
  listed.normal_row += " (";
  listed.normal_row += kind_letter;
  listed.normal_row += level;
  listed.normal_row += ')';
  listed.normal_row += kCellWidth;
  listed.normal_row += tag;
  listed.normal_row += kRowEnd;
}

// Page file names are equal on a host that ignores letter case when their
// codes are equal with ASCII letters folded.
std::string FoldedCode(std::string_view code) {
  std::string folded(code);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return folded;
}

}  // namespace

Admission AdmitLine(std::string_view line, std::string_view mask, char limit) {
  const char level = line.size() > 1 ? line[1] : '\0';
  std::vector<size_t> dashes;
  FindDashes(line, mask.size(), dashes);
  return AdmitAtDashes(dashes, mask, level, limit);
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

// One page of a pass and the state of its rows.
struct ClassPagePass::Page {
  AtomicFile file;
  std::string folded_code;
  std::string mask;
  bool class_page = false;  // the header named a class: sphere table
  bool in_group = false;
  char group_level = '\0';
  bool quest = false;  // the quest heading is written: quest rows from now
  int64_t row_number = 0;
  bool bold_seen = false;
};

ClassPagePass::ClassPagePass(const PageContext& context, std::string_view kind,
                             PageList& pages)
    : context_(context), kind_(kind), pages_(pages) {}

ClassPagePass::~ClassPagePass() = default;

void ClassPagePass::AddPage(std::string_view code, std::string_view mask,
                            std::string_view title) {
  std::string folded_code = FoldedCode(code);
  bool replaces = false;
  for (const Page& page : started_) replaces |= page.folded_code == folded_code;
  if (replaces || started_.size() >= kPagesPerPass) WritePages();

  const bool priest = kind_ == "P";
  if (!plain_copy_.has_value()) {
    plain_copy_.emplace(context_.files.OpenForReading(
        priest ? FileSet::kPlainCopyPriest : FileSet::kPlainCopyWizard));
  }
  Page page{context_.files.Create(FileSet::ClassPage(kind_, code),
                                  kPageBufferSize),
            std::move(folded_code), std::string(mask)};

  // The header, with the first "&TITLE." of each line filled in. Only a
  // class page whose header names it gets the sphere table.
  const std::string prefix =
      priest ? ToDataChars(std::string(kPriestPrefix), context_.cases)
             : std::string(kWizardPrefix);
  for (const std::string& line : context_.templates.header) {
    const size_t at = line.find(kTitlePlaceholder);
    if (at == std::string::npos) {
      page.file.WriteLine(line);
      continue;
    }
    if (code.empty() || code[0] != '-') page.class_page = true;
    page.file.WriteLine(FillFirst(line, at, kTitlePlaceholder,
                                  prefix + TitleText(context_, code, title)));
  }
  pages_.emplace_back(code);
  started_.push_back(std::move(page));
}

void ClassPagePass::Finish() { WritePages(); }

void ClassPagePass::WritePages() {
  if (started_.empty()) return;
  const bool priest = kind_ == "P";
  const char limit = priest ? '3' : '4';
  size_t longest_mask = 0;
  for (const Page& page : started_) {
    longest_mask = std::max(longest_mask, page.mask.size());
  }

  // The rows, one level group after the other in the order of the plain
  // copy. Once the quest heading of a priest page is written, every later
  // row has the quest form.
  std::string line;
  std::vector<size_t> dashes;
  ListedLine listed;
  LevelCellBuffer cell;
  while (plain_copy_->ReadLine(line)) {
    FindDashes(line, longest_mask, dashes);
    if (dashes.empty()) continue;
    const char level = line[1];
    bool cut = false;
    for (Page& page : started_) {
      const Admission admission =
          AdmitAtDashes(dashes, page.mask, level, limit);
      if (!admission.listed) continue;
      if (!cut) {
        CutListedLine(context_, line, kind_, listed);
        cut = true;
      }
      AtomicFile& out = page.file;
      if (!page.in_group || level != page.group_level) {
        page.in_group = true;
        page.group_level = level;
        if (static_cast<unsigned char>(level) > '1') out.WriteLine("</TABLE>");
        out.WriteLine("<TABLE WIDTH=520>");
        out.WriteLine("<TR><TD>&nbsp;</TD></TR>");
        out.WriteLine(std::string("<A NAME=\"GRAD") + level + "\">");
        if (priest && level == '8') {
          out.WriteLine("<TR><TD><B>Auftragszauber</B></TD></TR>");
          page.quest = true;
        } else {
          out.WriteLine(std::string("<TR><TD><B>Grad ") + level +
                        "</B></TD></TR>");
        }
        page.row_number = 0;
      }
      out.Write("<TR><TD>");
      if (!priest) {
        ++page.row_number;
        if (admission.special) page.bold_seen = true;
        out.Write(LevelCell(page.row_number, admission.special, cell));
      }
      out.Write(page.quest ? listed.quest_row : listed.normal_row);
    }
  }
  plain_copy_.reset();

  for (Page& page : started_) {
    AtomicFile& out = page.file;
    out.WriteLine("</TABLE>");
    if (page.bold_seen) {
      out.WriteLine("<HR WIDTH=20% ALIGN=LEFT><BR>");
      out.WriteLine(
          "&nbsp;&nbsp;&nbsp;<B>Fett</B> gedruckte Zauberziffern geben die "
          "Zuordnung zu seiner spezialisierten Schule an.");
    }
    if (priest && page.class_page) WriteSphereTable(context_, page.mask, out);
    for (const std::string& footer_line : context_.templates.footer) {
      const size_t at = footer_line.find(kDatePlaceholder);
      out.WriteLine(
          at == std::string::npos
              ? footer_line
              : FillFirst(footer_line, at, kDatePlaceholder, context_.date));
    }
    out.Commit();
  }
  started_.clear();
}

void MakeClassPage(const PageContext& context, std::string_view kind,
                   std::string_view code, std::string_view mask,
                   std::string_view title, PageList& pages) {
  ClassPagePass pass(context, kind, pages);
  pass.AddPage(code, mask, title);
  pass.Finish();
}

}  // namespace folianto
