#include "html/class_page.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "io/file_set.h"
#include "io/host_name.h"
#include "io/line_reader.h"
#include "text/characters.h"

namespace folianto {

namespace {

// The buffer of an open page file, large enough that the file system takes
// the text in few pieces; the rows themselves come in larger ones.
constexpr size_t kPageBufferSize = 1 << 16;

// The threads that write a pass's page files: the system's part of writing
// the pages takes about as long as forming them, and two threads share it.
constexpr size_t kWriteLanes = 2;

}  // namespace

bool UsableClassCode(std::string_view code) {
  // Path separators and the drive colon would lead out of html/; the
  // others cannot stand in a file name on every host ("<>\"|?*"), or would
  // break the link ("#" and "%" in a URL, "&" and "'" in the option line).
  constexpr std::string_view kUnusable = "/\\:<>\"|?*#%&'";
  if (code.empty()) return false;
  for (char c : code) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F ||
        kUnusable.find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

ClassPagePass::ClassPagePass(const PageContext& context, std::string_view kind,
                             PageList& pages, PassLimits limits)
    : context_(context),
      kind_(PageKindOf(kind)),
      pages_(pages),
      limits_(limits),
      name_characters_(ConsoleCharacters(context.cases)),
      write_behind_(limits.write_behind ? std::make_unique<WriteBehind>(
                                              kPageBufferSize, kWriteLanes)
                                        : nullptr),
      scheduler_(
          limits,
          [this](size_t index) {
            const Page& page = pass_pages_[index];
            AtomicFile file = context_.files.Create(
                FileSet::ClassPage(kind_.letter,
                                   HostNameOfData(page.code, name_characters_)),
                kPageBufferSize, html_listing_);
            file.WriteBehindBy(write_behind_.get());
            WritePageHead(context_, kind_, page.code, page.title, file);
            return file;
          },
          [this](size_t index, AtomicFile& file) {
            const Page& page = pass_pages_[index];
            WritePageEnd(context_, page.rows,
                         page.sphere_table ? &page.sphere_mask : nullptr, file);
          }) {}

void ClassPagePass::MakeClassPage(std::string_view code, std::string_view mask,
                                  std::string_view title) {
  std::string storage;
  MakeClassPage(code,
                SparseMaskOf(ColumnBytes(mask, std::string_view::npos,
                                         context_.cases.charset, storage)),
                title);
  // The sphere table shows the mask as written.
  Page& page = pass_pages_.back();
  if (page.sphere_table) page.sphere_mask = std::string(mask);
}

void ClassPagePass::MakeClassPage(std::string_view code, SparseMask mask,
                                  std::string_view title) {
  // Page file names are equal on a host that ignores letter case when
  // their codes have one key.
  std::string folded_code = HostNameKey(code, name_characters_);
  if (folded_codes_.count(folded_code) != 0 ||
      pass_pages_.size() >= std::max<size_t>(limits_.pages_per_pass, 1)) {
    WritePages();
  }
  folded_codes_.insert(std::move(folded_code));

  Page page;
  page.code = std::string(code);
  page.title = std::string(title);
  page.mask = std::move(mask);
  page.sphere_table = GetsSphereTable(context_, kind_, code);
  pages_.emplace_back(code);
  pass_pages_.push_back(std::move(page));
  scheduler_.Add();
}

void ClassPagePass::Finish() { WritePages(); }

void ClassPagePass::WritePages() {
  while (WritePass()) {
  }
  pass_pages_.clear();
  scheduler_.Clear();
  folded_codes_.clear();
  // The folder holds the pages now.
  html_listing_.Clear();
}

bool ClassPagePass::WritePass() {
  try {
    return WritePassRows();
  } catch (...) {
    // A write handed over before the fault came before it, and ends the
    // run in its place when it failed.
    if (write_behind_ != nullptr) {
      write_behind_->Wait();
      write_behind_->ThrowIfFailed();
    }
    throw;
  }
}

bool ClassPagePass::WritePassRows() {
  for (size_t index = 0; index < pass_pages_.size(); ++index) {
    // The rows of a deferred page are written anew.
    if (scheduler_.Stage(index) == PageStage::kDeferred) {
      pass_pages_[index].rows = PageRows{};
    }
  }
  if (!scheduler_.StartPass()) return false;

  std::vector<const SparseMask*> masks;
  masks.reserve(pass_pages_.size());
  for (size_t index = 0; index < pass_pages_.size(); ++index) {
    masks.push_back(scheduler_.Stage(index) == PageStage::kDone
                        ? nullptr
                        : &pass_pages_[index].mask);
  }
  AdmissionIndex admission(masks, kind_.limit);

  // The rows, one level group after the other in the order of the plain
  // copy.
  const CharacterSet& charset = context_.cases.charset;
  LineReader plain_copy = context_.files.OpenForReading(kind_.plain_copy);
  SpellRow row(context_.cases, context_.labels, context_.doc_version);
  std::vector<Admitter> listing;
  std::string_view line;
  while (plain_copy.ReadLine(line)) {
    const std::string_view columns = admission.Admit(line, charset, listing);
    if (listing.empty()) continue;
    // A listed line holds a "-" at column 5 or later, so column 2 exists.
    const PlainCopyEntry cut = CutPlainCopyLine(line, charset);
    row.Take(cut.entry, kind_.letter, cut.level);
    const char level = columns[1];
    for (const Admitter& admitter : listing) {
      PageRows& rows = pass_pages_[admitter.page].rows;
      scheduler_.Write(admitter.page, [&](auto& out) {
        WritePageRow(out, rows, kind_, level, admitter.special, row);
      });
    }
    scheduler_.Balance();
  }

  const bool left = scheduler_.FinishPass();
  for (size_t index = 0; index < pass_pages_.size(); ++index) {
    // Its memory is not needed any more.
    if (scheduler_.Stage(index) == PageStage::kDone) {
      SparseMask().swap(pass_pages_[index].mask);
    }
  }
  return left;
}

}  // namespace folianto
