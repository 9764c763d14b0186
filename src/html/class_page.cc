#include "html/class_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "html/source_tags.h"
#include "io/file_set.h"
#include "text/characters.h"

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

// The buffer of an open page file, large enough that the file system takes
// the text in few pieces; the rows themselves come in larger ones.
constexpr size_t kPageBufferSize = 1 << 16;

// A page that lists no further line of the pass.
constexpr uint64_t kNeverListed = ~uint64_t{0};

// The flag characters start in column 5.
constexpr size_t kFlagStart = 4;

// The highest level character (as a byte value) that the access character
// of a mask position admits where a line holds "-", or -1 for none: "#"
// and "S" admit every level, "B" up to the limit of the page's kind, a
// digit up to itself.
int HighestAdmitted(char access, char limit) {
  if (access == '#' || access == 'S') return 255;
  if (access == 'B') return static_cast<unsigned char>(limit);
  if (access >= '1' && access <= '9') return static_cast<unsigned char>(access);
  return -1;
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

std::string AccessText(std::string_view access) {
  if (access == "#") return "Voller Zugriff";
  if (access == "B") return "Begrenzter Zugriff (bis 3. Grad)";
  return "Begrenzter Zugriff (bis " + std::string(access) + ". Grad)";
}

void WriteSphereTable(const PageContext& context, std::string_view mask,
                      AtomicFile& page) {
  const SphereList& spheres = context.definitions.spheres;
  const CharacterSet& charset = context.cases.charset;
  page.WriteLine("<TABLE WIDTH=520>");
  page.WriteLine("<TR><TD>&nbsp;</TD></TR>");
  page.WriteLine("<TR><TD><B>Zugriffe auf Zyklen</B></TD></TR>");
  size_t position = 0;
  for (size_t at = 0; at < mask.size(); ++position) {
    const std::string_view access = mask.substr(at, charset.LengthAt(mask, at));
    at += access.size();
    if (access == ".") continue;
    // A mask longer than the sphere list shows an empty name there.
    const std::string_view name = position < spheres.size()
                                      ? std::string_view(spheres[position])
                                      : std::string_view();
    page.WriteLine("<TR><TD>" + std::string(name) + "</TD><TD>" +
                   AccessText(access) + "</TD></TR>");
  }
  page.WriteLine("</TABLE>");
}

// UTF-8 data: the first `length` characters of `text` with one byte for
// each, a character of more than one byte as 0x80, which is no flag and no
// access character; so flags and mask positions are counted in characters.
// 8-bit data, or a text whose first `length` bytes are ASCII, is left as it
// is: what stands behind them is then no longer read by character.
std::string_view ColumnBytes(std::string_view text, size_t length,
                             const CharacterSet& charset,
                             std::string& storage) {
  if (!charset.utf8 ||
      !HasHighByte(text.substr(0, std::min(text.size(), length)))) {
    return text;
  }
  storage.clear();
  for (size_t pos = 0; pos < text.size() && storage.size() < length;) {
    const size_t character = charset.LengthAt(text, pos);
    storage += character == 1 ? text[pos] : '\x80';
    pos += character;
  }
  return storage;
}

// The number of a row within its group as the three digits of its number
// cell: one more than the row before, 999 followed by 000.
void CountRow(char digits[3]) {
  for (int i = 2; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
}

// Page file names are equal on a host that ignores letter case when their
// codes are equal with ASCII letters folded.
std::string FoldedCode(std::string_view code) {
  std::string folded(code);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

}  // namespace

Admission AdmitLine(std::string_view line, std::string_view mask, char limit) {
  const unsigned char level = line.size() > 1 ? line[1] : '\0';
  for (size_t position = 0; position < mask.size(); ++position) {
    const size_t column = kFlagStart + position;
    if (column >= line.size() || line[column] != '-') continue;
    if (level <= HighestAdmitted(mask[position], limit)) {
      return Admission{true, mask[position] == 'S'};
    }
  }
  return Admission{};
}

SparseMask SparseMaskOf(std::string_view mask) {
  SparseMask positions;
  for (size_t position = 0; position < mask.size(); ++position) {
    if (mask[position] != '.') positions.push_back({position, mask[position]});
  }
  return positions;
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
  std::string code;
  std::string title;
  SparseMask mask;          // by characters (ColumnBytes)
  std::string sphere_mask;  // the mask as written, for the sphere table
  bool class_page = false;  // the header names a class: sphere table
  bool done = false;        // written and committed
  bool deferred = false;    // its rows were dropped: left to a later pass
  std::optional<AtomicFile> file;  // created when its rows are first written
  std::string rows;                // rows not yet written to the file
  bool in_group = false;
  char group_level = '\0';
  bool quest = false;  // the quest heading is written: quest rows from now
  char row_digits[3] = {'0', '0', '0'};  // the number cell of the last row
  bool bold_seen = false;
};

// The rows of one line of the plain copy, cut once for every page that
// lists it and formed when a page first asks for them, each up to and
// including its line end. On wizard pages the rows carry a number cell:
// form 0 the plain one, form 1 the bold one, each with the digits at
// DigitsAt(form), which the page sets to its own number. On priest pages
// form 0 is the normal row and form 1 the quest row.
class ClassPagePass::ListedLine {
 public:
  ListedLine(const PageContext& context, std::string_view kind, bool priest)
      : context_(context), kind_(kind), priest_(priest) {}

  // Takes the next line; `line` must stay unchanged while its rows are used.
  void Cut(std::string_view line) {
    // A listed line holds a "-" at column 5 or later, so column 2 exists.
    const CharacterSet& charset = context_.cases.charset;
    level_ = line[charset.ColumnOffset(line, 2)];
    const size_t blank = line.find(' ', charset.ColumnOffset(line, 5));
    const std::string_view entry =
        blank == std::string_view::npos ? line : line.substr(blank + 1);
    const size_t at = entry.find('@');
    std::string_view name = entry.substr(0, at);
    const std::string_view reference = at == std::string_view::npos
                                           ? std::string_view()
                                           : entry.substr(at + 1);
    name = name.substr(0, name.find('{'));
    tag_ = MarkToHtml(reference, context_.labels, context_.doc_version,
                      context_.cases);

    // "<K>" marks a priest spell: the mark and the character before it go.
    shown_head_ = name;
    shown_tail_ = std::string_view();
    kind_letter_ = kind_;
    const size_t mark = name.find("<K>");
    if (mark != std::string_view::npos) {
      shown_head_ =
          name.substr(0, mark == 0 ? 0 : charset.PreviousStart(name, mark));
      shown_tail_ = name.substr(mark + 3);
      kind_letter_ = "P";
    }
    formed_[0] = formed_[1] = false;
  }

  const std::string& Row(int form) {
    if (!formed_[form]) Form(form);
    return row_[form];
  }
  size_t DigitsAt(int form) const { return digits_at_[form]; }

 private:
  void Form(int form) {
    std::string& row = row_[form];
    row.assign("<TR><TD>");
    if (!priest_) {
      const LevelCellFrame frame = LevelCellFrameOf(form == 1);
      row += frame.open;
      digits_at_[form] = row.size();
      row += "000";
      row += frame.close;
    }
    row += shown_head_;
    row += shown_tail_;
    if (!(priest_ && form == 1)) {
      row += " (";
      row += kind_letter_;
      row += level_;
      row += ')';
    }
    row += kCellWidth;
    row += tag_;
    row += kRowEnd;
    formed_[form] = true;
  }

  const PageContext& context_;
  const std::string_view kind_;
  const bool priest_;
  char level_ = '\0';
  std::string tag_;
  std::string_view shown_head_;
  std::string_view shown_tail_;
  std::string_view kind_letter_;
  bool formed_[2] = {false, false};
  std::string row_[2];
  size_t digits_at_[2] = {0, 0};
};

ClassPagePass::ClassPagePass(const PageContext& context, std::string_view kind,
                             PageList& pages, PassLimits limits)
    : context_(context), kind_(kind), pages_(pages), limits_(limits) {}

ClassPagePass::~ClassPagePass() = default;

void ClassPagePass::AddPage(std::string_view code, std::string_view mask,
                            std::string_view title) {
  std::string storage;
  AddPage(code,
          SparseMaskOf(ColumnBytes(mask, std::string_view::npos,
                                   context_.cases.charset, storage)),
          title);
  // Only priest class pages show the mask as written.
  Page& page = started_.back();
  if (kind_ == "P" && page.class_page) page.sphere_mask = std::string(mask);
}

void ClassPagePass::AddPage(std::string_view code, SparseMask mask,
                            std::string_view title) {
  std::string folded_code = FoldedCode(code);
  if (folded_codes_.count(folded_code) != 0 ||
      started_.size() >= std::max<size_t>(limits_.pages_per_pass, 1)) {
    WritePages();
  }
  folded_codes_.insert(std::move(folded_code));

  Page page;
  page.code = std::string(code);
  page.title = std::string(title);
  page.mask = std::move(mask);
  // Only a class page whose header names it gets the sphere table.
  if (code.empty() || code[0] != '-') {
    for (const std::string& line : context_.templates.header) {
      if (line.find(kTitlePlaceholder) != std::string::npos) {
        page.class_page = true;
      }
    }
  }
  pages_.emplace_back(code);
  started_.push_back(std::move(page));
}

void ClassPagePass::Finish() { WritePages(); }

void ClassPagePass::WriteOutRows(size_t index) {
  Page& page = started_[index];
  gathered_ -= page.rows.size();
  if (!page.file.has_value() &&
      open_ >= std::max<size_t>(limits_.open_pages, 1)) {
    // No file to spare: the page starts afresh in a later pass.
    std::string().swap(page.rows);
    page.deferred = true;
    listed_by_[index] = kNeverListed;
    return;
  }
  if (!page.file.has_value()) {
    page.file.emplace(context_.files.Create(
        FileSet::ClassPage(kind_, page.code), kPageBufferSize, html_listing_));
    ++open_;
    // The header, with the first "&TITLE." of each line filled in.
    const std::string prefix = kind_ == "P"
                                   ? ToDataChars(kPriestPrefix, context_.cases)
                                   : std::string(kWizardPrefix);
    for (const std::string& line : context_.templates.header) {
      const size_t at = line.find(kTitlePlaceholder);
      if (at == std::string::npos) {
        page.file->WriteLine(line);
        continue;
      }
      page.file->WriteLine(
          FillFirst(line, at, kTitlePlaceholder,
                    prefix + TitleText(context_, page.code, page.title)));
    }
  }
  page.file->Write(page.rows);
  std::string().swap(page.rows);
}

void ClassPagePass::WriteOutLargest() {
  std::vector<size_t> by_size;
  for (size_t index = 0; index < started_.size(); ++index) {
    if (!started_[index].rows.empty()) by_size.push_back(index);
  }
  std::sort(by_size.begin(), by_size.end(), [&](size_t a, size_t b) {
    return started_[a].rows.size() > started_[b].rows.size();
  });
  for (size_t index : by_size) {
    if (gathered_ <= limits_.row_memory / 2) break;
    WriteOutRows(index);
  }
}

void ClassPagePass::FinishPage(size_t index) {
  Page& page = started_[index];
  const bool priest = kind_ == "P";
  page.rows += "</TABLE>\r\n";
  gathered_ += std::strlen("</TABLE>\r\n");
  WriteOutRows(index);
  AtomicFile& out = *page.file;
  if (page.bold_seen) {
    out.WriteLine("<HR WIDTH=20% ALIGN=LEFT><BR>");
    out.WriteLine(
        "&nbsp;&nbsp;&nbsp;<B>Fett</B> gedruckte Zauberziffern geben die "
        "Zuordnung zu seiner spezialisierten Schule an.");
  }
  if (priest && page.class_page) {
    WriteSphereTable(context_, page.sphere_mask, out);
  }
  for (const std::string& footer_line : context_.templates.footer) {
    const size_t at = footer_line.find(kDatePlaceholder);
    out.WriteLine(
        at == std::string::npos
            ? footer_line
            : FillFirst(footer_line, at, kDatePlaceholder, context_.date));
  }
  out.Commit();
  // Its memory is not needed any more.
  page.file.reset();
  --open_;
  SparseMask().swap(page.mask);
  page.done = true;
}

namespace {

// Rows gathered in memory, written as an AtomicFile takes them.
class Gathering {
 public:
  explicit Gathering(std::string& bytes) : bytes_(bytes) {}
  void Write(std::string_view bytes) { bytes_ += bytes; }
  template <typename Fill>
  void WriteFilled(size_t size, Fill&& fill) {
    const size_t at = bytes_.size();
    bytes_.resize(at + size);
    fill(bytes_.data() + at);
  }

 private:
  std::string& bytes_;
};

}  // namespace

template <typename Out>
void ClassPagePass::WriteRowTo(Out& out, Page& page, char level, bool special,
                               ListedLine& listed) {
  const bool priest = kind_ == "P";
  if (!page.in_group || level != page.group_level) {
    page.in_group = true;
    page.group_level = level;
    if (static_cast<unsigned char>(level) > '1') out.Write("</TABLE>\r\n");
    out.Write("<TABLE WIDTH=520>\r\n");
    out.Write("<TR><TD>&nbsp;</TD></TR>\r\n");
    const char anchor[] = {'<', 'A', ' ', 'N', 'A',   'M', 'E', '=',  '"',
                           'G', 'R', 'A', 'D', level, '"', '>', '\r', '\n'};
    out.Write(std::string_view(anchor, sizeof anchor));
    if (priest && level == '8') {
      out.Write("<TR><TD><B>Auftragszauber</B></TD></TR>\r\n");
      page.quest = true;
    } else {
      const char heading[] = {'<', 'T', 'R', '>', '<',  'T', 'D', '>',   '<',
                              'B', '>', 'G', 'r', 'a',  'd', ' ', level, '<',
                              '/', 'B', '>', '<', '/',  'T', 'D', '>',   '<',
                              '/', 'T', 'R', '>', '\r', '\n'};
      out.Write(std::string_view(heading, sizeof heading));
    }
    std::memcpy(page.row_digits, "000", 3);
  }
  if (priest) {
    out.Write(listed.Row(page.quest ? 1 : 0));
    return;
  }
  CountRow(page.row_digits);
  if (special) page.bold_seen = true;
  const int form = special ? 1 : 0;
  const std::string& row = listed.Row(form);
  const size_t digits_at = listed.DigitsAt(form);
  out.WriteFilled(row.size(), [&](char* bytes) {
    std::memcpy(bytes, row.data(), row.size());
    std::memcpy(bytes + digits_at, page.row_digits, 3);
  });
}

void ClassPagePass::WriteRow(Page& page, char level, bool special,
                             ListedLine& listed) {
  // A page whose file is open takes its rows straight away.
  if (page.file.has_value()) {
    WriteRowTo(*page.file, page, level, special, listed);
    return;
  }
  const size_t before = page.rows.size();
  Gathering gathering(page.rows);
  WriteRowTo(gathering, page, level, special, listed);
  gathered_ += page.rows.size() - before;
}

void ClassPagePass::WritePages() {
  while (WritePass()) {
  }
  started_.clear();
  folded_codes_.clear();
  // The folder holds the pages now.
  html_listing_.Clear();
}

bool ClassPagePass::WritePass() {
  for (Page& page : started_) {
    if (!page.deferred) continue;
    // The rows of a deferred page are written anew.
    page.deferred = false;
    page.in_group = false;
    page.quest = false;
    page.bold_seen = false;
  }
  bool any = false;
  for (const Page& page : started_) any |= !page.done;
  if (!any) return false;
  const bool priest = kind_ == "P";
  const char limit = priest ? '3' : '4';

  // For every mask position, the pages that admit a line there and the
  // highest level each admits, so that a line costs its "-" positions and
  // the pages they reach, not every page and every position.
  struct Admitter {
    uint32_t page;
    uint8_t highest;
    bool special;
  };
  size_t positions = 0;
  for (const Page& page : started_) {
    if (page.done) continue;
    for (const MaskPosition& at : page.mask) {
      if (HighestAdmitted(at.access, limit) >= 0) {
        positions = std::max(positions, at.position + 1);
      }
    }
  }
  std::vector<size_t> first(positions + 1,
                            0);  // admitters of p: [first[p], first[p + 1])
  for (const Page& page : started_) {
    if (page.done) continue;
    for (const MaskPosition& at : page.mask) {
      if (HighestAdmitted(at.access, limit) >= 0) ++first[at.position + 1];
    }
  }
  for (size_t p = 0; p < positions; ++p) first[p + 1] += first[p];
  std::vector<Admitter> admitters(first[positions]);
  {
    std::vector<size_t> next(first.begin(), first.end() - 1);
    for (size_t index = 0; index < started_.size(); ++index) {
      if (started_[index].done) continue;
      for (const MaskPosition& at : started_[index].mask) {
        const int highest = HighestAdmitted(at.access, limit);
        if (highest < 0) continue;
        admitters[next[at.position]++] =
            Admitter{static_cast<uint32_t>(index),
                     static_cast<uint8_t>(highest), at.access == 'S'};
      }
    }
  }

  // The rows, one level group after the other in the order of the plain
  // copy. Once the quest heading of a priest page is written, every later
  // row has the quest form.
  LineReader plain_copy = context_.files.OpenForReading(
      priest ? FileSet::kPlainCopyPriest : FileSet::kPlainCopyWizard);
  std::string_view line;
  ListedLine listed(context_, kind_, priest);
  listed_by_.assign(started_.size(), 0);
  std::vector<Admitter> listing;
  uint64_t line_count = 0;
  std::string column_storage;
  const bool utf8 = context_.cases.charset.utf8;
  while (plain_copy.ReadLine(line)) {
    ++line_count;
    // Flags and mask positions are counted in characters.
    const std::string_view columns =
        utf8 ? ColumnBytes(line, kFlagStart + positions, context_.cases.charset,
                           column_storage)
             : line;
    if (columns.size() <= kFlagStart) continue;
    const std::string_view flags = columns.substr(kFlagStart, positions);
    const unsigned char level = static_cast<unsigned char>(columns[1]);
    listing.clear();
    const char* const begin = flags.data();
    const char* const end = begin + flags.size();
    for (const char* at = begin;
         (at = static_cast<const char*>(std::memchr(at, '-', end - at))) !=
         nullptr;
         ++at) {
      const size_t position = static_cast<size_t>(at - begin);
      for (size_t k = first[position]; k < first[position + 1]; ++k) {
        const Admitter& admitter = admitters[k];
        if (level > admitter.highest ||
            listed_by_[admitter.page] >= line_count) {
          continue;
        }
        listed_by_[admitter.page] = line_count;
        listing.push_back(admitter);
      }
    }
    if (listing.empty()) continue;
    listed.Cut(line);
    for (const Admitter& admitter : listing) {
      Page& page = started_[admitter.page];
      WriteRow(page, columns[1], admitter.special, listed);
      // A large gathering goes to the page's file while one is to spare.
      if (!page.file.has_value() && page.rows.size() >= limits_.page_rows &&
          open_ < std::max<size_t>(limits_.open_pages, 1)) {
        WriteOutRows(admitter.page);
      }
    }
    if (gathered_ > limits_.row_memory) WriteOutLargest();
  }

  // The pages with open files first, so that the others find files to
  // spare; the order of the commits does not matter, since no two pages of
  // a pass name one file.
  for (size_t index = 0; index < started_.size(); ++index) {
    if (started_[index].file.has_value()) FinishPage(index);
  }
  bool left = false;
  for (size_t index = 0; index < started_.size(); ++index) {
    Page& page = started_[index];
    if (page.done) continue;
    if (page.deferred) {
      left = true;
      continue;
    }
    FinishPage(index);
  }
  gathered_ = 0;
  return left;
}

void MakeClassPage(const PageContext& context, std::string_view kind,
                   std::string_view code, std::string_view mask,
                   std::string_view title, PageList& pages) {
  ClassPagePass pass(context, kind, pages);
  pass.AddPage(code, mask, title);
  pass.Finish();
}

}  // namespace folianto
