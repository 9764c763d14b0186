#include "html/class_page.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/file_set.h"
#include "html/source_tags.h"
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

// The pages of a pass are open at the same time: a modest buffer each,
// large enough that the file system takes the text in few pieces.
constexpr size_t kPageBufferSize = 1 << 16;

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

constexpr size_t kWordBits = 64;

size_t WordsFor(size_t positions) {
  return (positions + kWordBits - 1) / kWordBits;
}

// The mask positions (from 0) below `length` at which `line` holds "-", as
// a set of bits, 64 positions a word. Returns whether there is any.
bool FindDashes(std::string_view line, size_t length,
                std::vector<uint64_t>& dashes) {
  dashes.assign(WordsFor(length), 0);
  if (line.size() <= kFlagStart) return false;
  const std::string_view flags = line.substr(kFlagStart, length);
  bool any = false;
  const char* const begin = flags.data();
  const char* const end = begin + flags.size();
  for (const char* at = begin;
       (at = static_cast<const char*>(std::memchr(at, '-', end - at))) !=
       nullptr;
       ++at) {
    const size_t position = static_cast<size_t>(at - begin);
    dashes[position / kWordBits] |= uint64_t{1} << (position % kWordBits);
    any = true;
  }
  return any;
}

// The masks of the pages of a pass, made ready for testing many lines: for
// every level character and every page, the mask positions that admit a
// line of that level where it holds "-", and every page's "S" positions, as
// sets of bits, 64 positions a word. The first position at which a line is
// admitted is the lowest bit that its "-" positions share with the admitting
// positions of its level. The words of one level lie side by side for all
// pages, since every page tests every line.
class MaskTable {
 public:
  MaskTable(const std::vector<std::string_view>& masks, char limit) {
    size_t longest = 0;
    for (std::string_view mask : masks)
      longest = std::max(longest, mask.size());
    pages_ = masks.size();
    words_ = WordsFor(longest);
    admits_.assign(256 * pages_ * words_, 0);
    special_.assign(pages_ * words_, 0);
    // An access character admits the levels up to a highest one, or none:
    // collect the positions by that highest level, then give every level
    // the positions whose highest level is not below it.
    std::vector<uint64_t> up_to(256 * words_);
    for (size_t page = 0; page < pages_; ++page) {
      const std::string_view mask = masks[page];
      std::fill(up_to.begin(), up_to.end(), 0);
      for (size_t position = 0; position < mask.size(); ++position) {
        const size_t word = position / kWordBits;
        const uint64_t bit = uint64_t{1} << (position % kWordBits);
        if (mask[position] == 'S') special_[page * words_ + word] |= bit;
        const int highest = HighestAdmitted(mask[position], limit);
        if (highest >= 0) up_to[highest * words_ + word] |= bit;
      }
      std::vector<uint64_t> admitted(words_, 0);
      for (int level = 255; level >= 0; --level) {
        for (size_t word = 0; word < words_; ++word) {
          admitted[word] |= up_to[level * words_ + word];
          admits_[(level * pages_ + page) * words_ + word] = admitted[word];
        }
      }
    }
  }

  // The positions that the masks cover.
  size_t positions() const { return words_ * kWordBits; }

  // The pages that admit a line, as bits of 64 pages a word, for `dashes`
  // as FindDashes gives them for positions(). Returns whether any does.
  bool ListingPages(const std::vector<uint64_t>& dashes, char level,
                    std::vector<uint64_t>& listing) const {
    listing.assign(WordsFor(pages_), 0);
    uint64_t any = 0;
    if (words_ == 1) {  // masks of up to 64 positions, the common case
      const uint64_t* admits =
          admits_.data() + static_cast<unsigned char>(level) * pages_;
      const uint64_t line_dashes = dashes[0];
      for (size_t first = 0; first < pages_; first += kWordBits) {
        const size_t count = std::min(kWordBits, pages_ - first);
        uint64_t bits = 0;
        for (size_t page = 0; page < count; ++page) {
          bits |=
              static_cast<uint64_t>((admits[first + page] & line_dashes) != 0)
              << page;
        }
        listing[first / kWordBits] = bits;
        any |= bits;
      }
    } else {
      for (size_t page = 0; page < pages_; ++page) {
        if (Admit(dashes, level, page).listed) {
          listing[page / kWordBits] |= uint64_t{1} << (page % kWordBits);
          any = 1;
        }
      }
    }
    return any != 0;
  }

  // `dashes` as FindDashes gives them for positions().
  Admission Admit(const std::vector<uint64_t>& dashes, char level,
                  size_t page) const {
    if (words_ == 1) {  // masks of up to 64 positions, the common case
      const uint64_t hits =
          dashes[0] &
          admits_[static_cast<unsigned char>(level) * pages_ + page];
      if (hits == 0) return Admission{};
      return Admission{true,
                       ((special_[page] >> std::countr_zero(hits)) & 1) != 0};
    }
    const uint64_t* admits =
        admits_.data() +
        (static_cast<unsigned char>(level) * pages_ + page) * words_;
    for (size_t word = 0; word < words_; ++word) {
      const uint64_t hits = dashes[word] & admits[word];
      if (hits != 0) {
        const int first = std::countr_zero(hits);
        return Admission{true,
                         ((special_[page * words_ + word] >> first) & 1) != 0};
      }
    }
    return Admission{};
  }

 private:
  size_t pages_ = 0;
  size_t words_ = 0;
  std::vector<uint64_t> admits_;   // [(level * pages_ + page) * words_ + word]
  std::vector<uint64_t> special_;  // [page * words_ + word]
};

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
  const char level = line.size() > 1 ? line[1] : '\0';
  const MaskTable table({mask}, limit);
  std::vector<uint64_t> dashes;
  FindDashes(line, table.positions(), dashes);
  return table.Admit(dashes, level, 0);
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
  std::string mask_bytes;   // one byte per mask character (ColumnBytes)
  bool class_page = false;  // the header named a class: sphere table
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
  std::string storage;
  if (!plain_copy_.has_value()) {
    plain_copy_.emplace(context_.files.OpenForReading(
        priest ? FileSet::kPlainCopyPriest : FileSet::kPlainCopyWizard));
  }
  Page page{context_.files.Create(FileSet::ClassPage(kind_, code),
                                  kPageBufferSize, html_listing_),
            std::move(folded_code), std::string(mask),
            std::string(ColumnBytes(mask, std::string_view::npos,
                                    context_.cases.charset, storage))};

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

void ClassPagePass::WriteRow(Page& page, char level, bool special,
                             ListedLine& listed) {
  const bool priest = kind_ == "P";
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
      out.WriteLine(std::string("<TR><TD><B>Grad ") + level + "</B></TD></TR>");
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

void ClassPagePass::WritePages() {
  if (started_.empty()) return;
  const bool priest = kind_ == "P";
  std::vector<std::string_view> masks;
  for (const Page& page : started_) masks.push_back(page.mask_bytes);
  const MaskTable mask_table(masks, priest ? '3' : '4');

  // The rows, one level group after the other in the order of the plain
  // copy. Once the quest heading of a priest page is written, every later
  // row has the quest form.
  std::string_view line;
  std::vector<uint64_t> dashes;
  std::vector<uint64_t> listing;
  std::string column_storage;
  ListedLine listed(context_, kind_, priest);
  // Only the columns up to the end of the longest mask can admit a line.
  size_t longest_mask = 0;
  for (const Page& page : started_) {
    longest_mask = std::max(longest_mask, page.mask_bytes.size());
  }
  const size_t columns = kFlagStart + longest_mask;
  const bool utf8 = context_.cases.charset.utf8;
  while (plain_copy_->ReadLine(line)) {
    const std::string_view columns_of_line =
        utf8
            ? ColumnBytes(line, columns, context_.cases.charset, column_storage)
            : line;
    if (!FindDashes(columns_of_line, mask_table.positions(), dashes)) continue;
    const char level = columns_of_line[1];
    if (!mask_table.ListingPages(dashes, level, listing)) continue;
    listed.Cut(line);
    for (size_t word = 0; word < listing.size(); ++word) {
      for (uint64_t bits = listing[word]; bits != 0; bits &= bits - 1) {
        const size_t index = word * kWordBits + std::countr_zero(bits);
        WriteRow(started_[index], level,
                 mask_table.Admit(dashes, level, index).special, listed);
      }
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
  // The folder holds the pages now.
  html_listing_.Clear();
}

void MakeClassPage(const PageContext& context, std::string_view kind,
                   std::string_view code, std::string_view mask,
                   std::string_view title, PageList& pages) {
  ClassPagePass pass(context, kind, pages);
  pass.AddPage(code, mask, title);
  pass.Finish();
}

}  // namespace folianto
