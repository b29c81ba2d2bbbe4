// The display-line list (see lines.h).
#include "dict/lines.h"

#include <cstring>
#include <new>

#include "common/error_codes.h"

namespace dict {

namespace {
// Growth steps, counted in entries for lines and pages and in bytes for the text.
constexpr std::size_t kLineStep = 600, kTextStep = 10240, kPageStep = 100;
}

CDicLineList::CDicLineList() {
  lines_.reserve(kLineStep);
  text_.reserve(kTextStep);
  pages_.reserve(kPageStep);
  Reset();
}

void CDicLineList::Reset() {
  lines_.clear();
  text_.clear();
  // pages_ holds 1-based boundaries: entry p - 1 is the first line of page p and entry p the line
  // after its last. One entry therefore means no page yet; five lines and AddPageEnd make it {1,
  // 6}, so page 1 is 5 long.
  pages_.assign(1, 1);
  current_ = 1;
}

int CDicLineList::AddLine(int item, int kind, const std::string& text) {
  try {
    if (lines_.capacity() - lines_.size() <= 2) lines_.reserve(lines_.capacity() + kLineStep);
    std::size_t cap = text_.capacity();
    while (text_.size() + text.size() + 1 + 2 >= cap) cap += kTextStep;
    if (cap != text_.capacity()) text_.reserve(cap);
  } catch (const std::bad_alloc&) {
    return common::kErrNoMemory;
  }
  // Items are kept in 16 bits, so one outside 0 to 0x7FFF is stored as -1.
  std::int16_t it = item < 0 || item > 0x7FFF ? static_cast<std::int16_t>(-1) : static_cast<std::int16_t>(item);
  // The line keeps an offset, not a pointer, because text_ moves when it grows. The offset is
  // taken before the text goes in.
  lines_.push_back({it, static_cast<std::int16_t>(kind), static_cast<std::int32_t>(text_.size())});
  text_.insert(text_.end(), text.begin(), text.end());
  text_.push_back('\0');
  return 0;
}

int CDicLineList::AddPageEnd() {
  try {
    if (pages_.capacity() - pages_.size() <= 2) pages_.reserve(pages_.capacity() + kPageStep);
    pages_.push_back(static_cast<std::int32_t>(lines_.size()) + 1);
  } catch (const std::bad_alloc&) {
    return common::kErrNoMemory;
  }
  return 0;
}

int CDicLineList::AddPendingPage() {
  try {
    if (pages_.capacity() - pages_.size() <= 2) pages_.reserve(pages_.capacity() + kPageStep);
    // -1 is no valid line number, so it can mark a page whose end SetPageEnd fills in later.
    pages_.push_back(-1);
  } catch (const std::bad_alloc&) {
    return common::kErrNoMemory;
  }
  return 0;
}

void CDicLineList::SetPageEnd(int page) {
  if (page >= 1 && page < static_cast<int>(pages_.size())) pages_[static_cast<std::size_t>(page)] = GetLineCount() + 1;
}

int CDicLineList::GetPageStart(int page) const {
  if (page < 1 || page >= static_cast<int>(pages_.size())) return 0;
  return pages_[static_cast<std::size_t>(page) - 1];
}

// Pending pages are laid out on demand by calling source_, which must have replaced the -1 through
// SetPageEnd by the time it returns; otherwise the length is 0.
int CDicLineList::GetPageLength(int page) {
  if (page < 1 || page >= static_cast<int>(pages_.size())) return 0;
  // Pages are laid out in order: every pending page up to this one first.
  for (int p = 1; p <= page; ++p)
    if (pages_[static_cast<std::size_t>(p)] == -1 && (!source_ || source_() < 0 || pages_[static_cast<std::size_t>(p)] == -1))
      return 0;
  return pages_[static_cast<std::size_t>(page)] - pages_[static_cast<std::size_t>(page) - 1];
}

int CDicLineList::PrevPage() {
  if (current_ > 1) --current_;
  return current_;
}

int CDicLineList::NextPage() {
  if (current_ < GetPageCount()) ++current_;
  return current_;
}

DicLine CDicLineList::GetLine(int n) const {
  if (n < 1 || n > GetLineCount()) return {-1, kLineBlank, ""};
  const Line& l = lines_[static_cast<std::size_t>(n) - 1];
  // The text pointer goes stale when a later AddLine makes text_ grow.
  return {l.item, l.kind, text_.data() + l.offset};
}

std::size_t CDicLineList::MemoryBytes() const {
  return lines_.capacity() * sizeof(Line) + text_.capacity() + pages_.capacity() * sizeof(std::int32_t);
}

}  // namespace dict
