#include "html/page_scheduler.h"

#include <algorithm>
#include <utility>

namespace folianto {

PageScheduler::PageScheduler(PassLimits limits, OpenPage open, EndPage end)
    : limits_(limits), open_page_(std::move(open)), end_page_(std::move(end)) {}

bool PageScheduler::StartPass() {
  bool any = false;
  for (Page& page : pages_) {
    if (page.stage == PageStage::kDeferred) page.stage = PageStage::kGathering;
    any |= page.stage != PageStage::kDone;
  }
  return any;
}

void PageScheduler::Open(size_t page) {
  Page& state = pages_[page];
  state.file.emplace(open_page_(page));
  ++open_;
  state.stage = PageStage::kOpen;
  state.file->Write(state.rows);
  gathered_ -= state.rows.size();
  std::string().swap(state.rows);
}

void PageScheduler::WriteOut(size_t page) {
  Page& state = pages_[page];
  if (state.stage == PageStage::kOpen) return;
  if (open_ >= OpenLimit()) {
    // No file to spare: the page starts afresh in a later pass.
    gathered_ -= state.rows.size();
    std::string().swap(state.rows);
    state.stage = PageStage::kDeferred;
    return;
  }
  Open(page);
}

void PageScheduler::Balance() {
  if (gathered_ <= limits_.row_memory) return;
  std::vector<size_t> by_size;
  for (size_t page = 0; page < pages_.size(); ++page) {
    if (!pages_[page].rows.empty()) by_size.push_back(page);
  }
  std::sort(by_size.begin(), by_size.end(), [&](size_t a, size_t b) {
    return pages_[a].rows.size() > pages_[b].rows.size();
  });
  for (size_t page : by_size) {
    if (gathered_ <= limits_.row_memory / 2) break;
    WriteOut(page);
  }
}

void PageScheduler::Finish(size_t page) {
  Page& state = pages_[page];
  end_page_(page, *state.file);
  state.file->Commit();
  state.file.reset();
  --open_;
  state.stage = PageStage::kDone;
}

bool PageScheduler::FinishPass() {
  // The pages with open files first, so that the others find files to
  // spare; the order of the commits does not matter, since no two pages of
  // a pass name one file.
  for (size_t page = 0; page < pages_.size(); ++page) {
    if (pages_[page].stage == PageStage::kOpen) Finish(page);
  }
  bool left = false;
  for (size_t page = 0; page < pages_.size(); ++page) {
    switch (pages_[page].stage) {
      case PageStage::kGathering:
        // No page file is open here, so one is to spare.
        Open(page);
        Finish(page);
        break;
      case PageStage::kDeferred:
        left = true;
        break;
      case PageStage::kOpen:
      case PageStage::kDone:
        break;
    }
  }
  gathered_ = 0;
  return left;
}

void PageScheduler::Clear() {
  pages_.clear();
  open_ = 0;
  gathered_ = 0;
}

}  // namespace folianto
