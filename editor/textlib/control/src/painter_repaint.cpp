// Repainting only what changed: the painter keeps one key per row of the
// picture it drew, and a repaint paints the rows whose key differs, after
// copying the rows that only moved (a run that scrolls by a sentence moves
// every row up and paints only the new ones at the bottom).
#include <algorithm>

#include "platform/ui/gdi.h"
#include "textlib/control/painter.h"

namespace textlib {

namespace {

// FNV-1a, 64 bits, over each value's four 16-bit pieces.
struct KeyHash {
  std::uint64_t h = 14695981039346656037ull;
  void Add(std::uint64_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (16 * i)) & 0xFFFF;
      h *= 1099511628211ull;
    }
  }
};

}  // namespace

std::uint64_t EditPainter::FrameKey() const {
  KeyHash k;
  const LayoutMetrics& m = layout_->Metrics();
  for (int v : {m.charWidth, m.lineHeight, m.spacing, m.clientWidth, m.clientHeight, m.margin, m.tabWidth,
                layout_->VisibleRows(), layout_->LockWidth(), layout_->NumberWidth(), layout_->SourceWidth(),
                layout_->TranslationWidth(), layout_->HorzPosition()})
    k.Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
  k.Add(reinterpret_cast<std::uintptr_t>(font_));
  k.Add(style_);
  k.Add(active_);
  for (std::uint32_t c : colours_) k.Add(c);
  const SelectionRecord& sel = layout_->Selection();
  k.Add(sel.state);
  for (const SelectionPoint& p : {sel.start, sel.end}) {
    k.Add(p.sentence);
    k.Add(p.pos);
    k.Add(static_cast<std::uint16_t>(p.side));
  }
  k.Add(layout_->CorrespondenceSentence());
  for (int side = 0; side < 2; ++side) {
    const int n = layout_->CorrespondenceCount(side);
    k.Add(static_cast<std::uint64_t>(n));
    for (int i = 0; i < n; ++i) {
      const CharSpan span = layout_->CorrespondenceSpan(side, i);
      k.Add(static_cast<std::uint16_t>(span.start));
      k.Add(static_cast<std::uint16_t>(span.extent));
    }
  }
  return k.h;
}

// What a row shows, whichever row it stands on: its sentence and sub-line,
// the lock and number cells, and the characters of both sides with their
// attribute words (the display bits come from the selection and the
// correspondence, which the frame key holds).
std::uint64_t EditPainter::RowKey(int r) {
  const LayoutRow row = layout_->Row(r);
  KeyHash k;
  k.Add(row.sentence);
  k.Add(static_cast<std::uint16_t>(row.subline));
  k.Add(static_cast<std::uint16_t>(row.sourceEnd));
  k.Add(static_cast<std::uint16_t>(row.translationEnd));
  if (row.sentence == 0) return k.h;
  const int s = static_cast<int>(row.sentence);
  if (row.subline == 1) {
    k.Add(store_->GetSentenceStatus(s) & 0x1);
    k.Add(store_->GetSentenceValue(s) != 0);
  }
  for (int side = 0; side < (layout_->TwoColumns() ? 2 : 1); ++side) {
    const int start = SublineStart(row.sentence, row.subline, side);
    const int end = side == 0 ? row.sourceEnd : row.translationEnd;
    k.Add(static_cast<std::uint64_t>(start));
    if (end <= 0 || store_->GetLine(s, &line_, side) < 0) continue;
    const std::uint16_t* attrs = line_.Attrs();
    for (int p = start; p <= std::min<int>(end, line_.Length()); ++p) {
      k.Add(line_.Code(p));
      k.Add(attrs ? attrs[p] : kDefaultAttr);
    }
  }
  return k.h;
}

EditPainter::RepaintPlan EditPainter::PlanRepaint() {
  RepaintPlan plan;
  rowsRepainted_ = 0;
  const int n = layout_->VisibleRows();
  plan.frame = FrameKey();
  plan.keys.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  for (int r = 1; r <= n; ++r) plan.keys[static_cast<std::size_t>(r)] = RowKey(r);
  if (n <= 0 || picture_.size() != plan.keys.size() || pictureFrame_ != plan.frame) return plan;
  // The copy that leaves the fewest rows to paint (none when nothing moved).
  auto toPaint = [&](int shift) {
    int count = 0;
    for (int r = 1; r <= n; ++r) {
      const int from = r + shift;
      count += from < 1 || from > n || picture_[static_cast<std::size_t>(from)] != plan.keys[static_cast<std::size_t>(r)];
    }
    return count;
  };
  int best = 0, bestCount = toPaint(0);
  for (int shift = 1 - n; shift <= n - 1 && bestCount > 0; ++shift) {
    if (shift == 0) continue;
    const int c = toPaint(shift);
    if (c < bestCount) best = shift, bestCount = c;
  }
  if (bestCount == n) return plan;
  plan.whole = false;
  plan.shift = best;
  for (int r = 1; r <= n; ++r) {
    const int from = r + best;
    if (from < 1 || from > n || picture_[static_cast<std::size_t>(from)] != plan.keys[static_cast<std::size_t>(r)])
      plan.rows.push_back(r);
  }
  return plan;
}

std::vector<std::pair<int, int>> EditPainter::RepaintBands(const RepaintPlan& plan) const {
  const int n = layout_->VisibleRows(), pitch = layout_->Pitch(), height = layout_->Metrics().clientHeight;
  if (plan.whole) return {{0, height}};
  std::vector<std::pair<int, int>> bands;
  if (plan.shift) bands.emplace_back(RowTop(1), RowTop(n + 1));
  // A row's cells reach the window's top on row 1 and one pitch further
  // down on the last row.
  for (int r : plan.rows)
    bands.emplace_back(r == 1 ? 0 : RowTop(r), r == n ? std::max(height, RowTop(r) + 2 * pitch) : RowTop(r) + pitch);
  return bands;
}

void EditPainter::Repaint(HDC dc, const RepaintPlan& plan) {
  if (!dc) return;
  const int n = layout_->VisibleRows();
  if (plan.whole) {
    Redraw(dc, 1);
    rowsRepainted_ = n;
    return;
  }
  if (plan.shift) {
    // The rows between the window's edges move; the cells' extensions at
    // the edges are plain column colour and stay.
    const int width = layout_->Metrics().clientWidth, pitch = layout_->Pitch(), k = std::abs(plan.shift);
    const int from = plan.shift > 0 ? RowTop(1 + k) : RowTop(1), to = plan.shift > 0 ? RowTop(1) : RowTop(1 + k);
    BitBlt(dc, 0, to, width, (n - k) * pitch, dc, 0, from, SRCCOPY);
  }
  HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
  for (int r : plan.rows) PaintRow(dc, r);
  if (layout_->TwoColumns()) PaintSeparators(dc);
  if (oldFont) SelectObject(dc, oldFont);
  rowsRepainted_ = static_cast<int>(plan.rows.size());
}

void EditPainter::Remember(RepaintPlan&& plan) {
  pictureFrame_ = plan.frame;
  picture_ = std::move(plan.keys);
}

}  // namespace textlib
