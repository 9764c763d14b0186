// The page scheduler of a page pass: it owns the page files and the memory
// for rows, and decides where the text of each page goes while a pass over
// the plain copy writes it (its file, or memory while the file waits), and
// which pages a further pass writes anew.
#ifndef FOLIANTO_HTML_PAGE_SCHEDULER_H_
#define FOLIANTO_HTML_PAGE_SCHEDULER_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/atomic_file.h"
#include "io/descriptor_budget.h"

namespace folianto {

// How many pages a ClassPagePass takes at once and what it may hold.
struct PassLimits {
  // Pages of one pass over the plain copy. A page held costs a few hundred
  // bytes and its mask positions, so this bounds memory when a kind has
  // very many classes; a kind with more pages reads the plain copy again.
  size_t pages_per_pass = size_t{1} << 15;
  // Page files open at once, counted in the run's descriptor budget
  // (io/descriptor_budget.h); more pages than files cost a further pass
  // for the pages whose rows are too many to wait in memory.
  size_t open_pages = kPageFilesOpen;
  // Rows gathered in memory for the pages of a pass whose files are not
  // open. Pages that few rows list never need their file before the end of
  // the pass; when the rows gathered exceed this, the largest gatherings go
  // to their files, or, with open_pages files open, are dropped and their
  // pages written by a later pass. The passes of the two kinds run at once,
  // beside the merge chain and the per-school index, so each takes a
  // quarter of what one pass alone could.
  size_t row_memory = size_t{2} << 20;
  // Rows gathered for one page before they go to its file in one piece.
  size_t page_rows = size_t{64} << 10;
  // Whether the page files' full buffers are written by threads of their
  // own while the pass forms the next rows (io/write_behind.h).
  bool write_behind = false;
};

// The life of a page in the passes that write it.
enum class PageStage {
  kGathering,  // its rows wait in memory; its file is not created yet
  kOpen,       // its file is created with its head and takes the rows
  kDeferred,   // its rows were dropped: the next pass writes it anew
  kDone,       // written to its end and committed
};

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

class PageScheduler {
 public:
  // Creates the file of page `page` with the page's head written.
  using OpenPage = std::function<AtomicFile(size_t page)>;
  // Writes what follows the rows of page `page` into its file.
  using EndPage = std::function<void(size_t page, AtomicFile& file)>;

  PageScheduler(PassLimits limits, OpenPage open, EndPage end);

  // One more page, numbered from 0 in the order added; its rows gather.
  void Add() { pages_.emplace_back(); }
  PageStage Stage(size_t page) const { return pages_[page].stage; }

  // Starts a pass over the plain copy: the deferred pages gather anew.
  // Returns whether any page is left to write.
  bool StartPass();

  // Writes rows of page `page` through `write(out)`, `out` being the page's
  // file once it is open and its rows in memory before (Gathering). The
  // rows of a deferred page are dropped: `write` is not called.
  template <typename WriteRows>
  void Write(size_t page, WriteRows&& write) {
    Page& state = pages_[page];
    if (state.stage == PageStage::kOpen) {
      write(*state.file);
      return;
    }
    if (state.stage != PageStage::kGathering) return;
    const size_t before = state.rows.size();
    Gathering gathering(state.rows);
    write(gathering);
    gathered_ += state.rows.size() - before;
    // A large gathering goes to the page's file while one is to spare.
    if (state.rows.size() >= limits_.page_rows && open_ < OpenLimit()) {
      WriteOut(page);
    }
  }

  // After each line of the plain copy: when the rows gathered exceed the
  // memory for rows, the largest gatherings go to their files until at most
  // half that memory is used; a gathering that finds no file to spare is
  // dropped and its page deferred.
  void Balance();

  // Ends the pass: every page that is not deferred gets its end and is
  // committed. Returns whether a page was deferred.
  bool FinishPass();

  // Forgets every page; the next page added is page 0 again.
  void Clear();

 private:
  struct Page {
    PageStage stage = PageStage::kGathering;
    std::optional<AtomicFile> file;  // while kOpen
    std::string rows;                // while kGathering
  };

  size_t OpenLimit() const {
    return limits_.open_pages > 0 ? limits_.open_pages : 1;
  }
  // The rows gathered for `page` go to its file, created when it is not
  // open; with OpenLimit() files open already the rows are dropped instead
  // and the page is deferred.
  void WriteOut(size_t page);
  // Creates the file of a gathering page and writes its rows there.
  void Open(size_t page);
  // Writes the end of an open page and commits it.
  void Finish(size_t page);

  const PassLimits limits_;
  const OpenPage open_page_;
  const EndPage end_page_;
  std::vector<Page> pages_;
  size_t open_ = 0;      // page files open
  size_t gathered_ = 0;  // bytes of rows gathered in memory
};

}  // namespace folianto

#endif  // FOLIANTO_HTML_PAGE_SCHEDULER_H_
