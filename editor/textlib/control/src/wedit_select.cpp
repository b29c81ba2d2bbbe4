// WEdit's public selection operations for the view's commands: setting,
// reading and clearing the selection, selecting between two points, whole
// sentences, everything, the selected text, the word-correspondence display
// and the active sentence's mark.
#include <algorithm>
#include <string>

#include "platform/sjis.h"
#include "textlib/control/painter.h"
#include "textlib/control/wedit.h"

namespace textlib {

namespace {

// Turns the view's selection commands into calls on layout_, which holds the selection and the
// correspondence spans, while the caret's opposite end is kept here in anchor_. Selecting between
// two points works out their order and character positions and then goes through SetSelection,
// which may also move the caret and set the anchor for the next extension. Commands that change
// the display redraw it themselves, except for whole-sentence selection. Without a layout the
// operations report failure or an empty selection, but the active sentence is still remembered.
constexpr int kSelectedTextLimit = 2047;   // the scratch line's bytes

SelectionPoint Point(std::uint32_t s, int pos, int side) {
  return {s, static_cast<std::uint16_t>(std::max(pos, 0)), static_cast<std::int16_t>(side)};
}

}  // namespace

// Mode 1 puts the caret at the start and the anchor at the end, mode 2 the reverse; other modes
// leave both alone, and mode 3 forces a redraw even when nothing changed.
int WEdit::SetSelection(std::uint32_t s1, int p1, int d1, std::uint32_t s2, int p2, int d2, int mode) {
  if (!layout_) return -1;
  const int changed = layout_->SetSelection(Point(s1, p1, d1), Point(s2, p2, d2), 0);
  int scrolled = 0;
  if (mode == 1 || mode == 2) {
    const bool start = mode == 1;
    // A character has two places, 2p for its leading edge and 2p + 1 for its trailing edge.
    // Selecting characters 2 to 3 in mode 1 gives caret 4 and anchor 7; mode 2 gives caret 7 and
    // anchor 4.
    layout_->SetCaret(start ? s1 : s2, start ? 2 * p1 : 2 * p2 + 1, start ? d1 : d2);
    anchor_ = CaretRecord{start ? s2 : s1, static_cast<std::uint16_t>(start ? 2 * p2 + 1 : 2 * p1),
                          static_cast<std::int16_t>(start ? d2 : d1)};
    scrolled = EnsureCaretVisible();
  }
  if ((changed != 0 && scrolled <= 0) || mode == 3) Redraw(1);
  return 0;
}

// P the given point, Q the other end (the caret or the anchor).
int WEdit::SelectBetween(std::uint32_t ps, int place, int pd, const CaretRecord& q, int mode) {
  if (!layout_) return -1;
  // Rounds a place to the character that begins there: place 4 gives 2, and place 7, the trailing
  // edge of character 3, gives 4.
  const int pp = (place + 1) / 2, qp = (q.place + 1) / 2;
  if (pd == q.side && ps == q.sentence) {
    if (pp == qp) {
      ClearSelection();
      return 0;
    }
    // The larger position is one past the last character, hence the minus 1: places 4 and 7 select
    // characters 2 to 3.
    return SetSelection(ps, std::min(pp, qp), pd, ps, std::max(pp, qp) - 1, pd, mode);
  }
  if (pd == q.side)
    return ps < q.sentence ? SetSelection(ps, pp, pd, q.sentence, qp, q.side, mode)
                           : SetSelection(q.sentence, qp, q.side, ps, pp, pd, mode);
  // Across sides: the earlier point starts; when it is P the sides change places.
  if (ps < q.sentence) return SetSelection(ps, pp, q.side, q.sentence, qp, pd, mode);
  // Also taken when both points are in one sentence but on different sides. In either order the
  // start gets q.side and the end gets pd.
  return SetSelection(q.sentence, qp, q.side, ps, pp, pd, mode);
}

int WEdit::SelectToCaret(std::uint32_t s, int place, int side, int mode) {
  return layout_ ? SelectBetween(s, place, side, layout_->Caret(), mode) : -1;
}

// Keeps the far end fixed while a selection is extended, since the anchor is what SetSelection
// left there in mode 1 or 2.
int WEdit::SelectFromAnchor(std::uint32_t s, int place, int side, int mode) {
  return SelectBetween(s, place, side, anchor_, mode);
}

int WEdit::SelectSentences(std::uint32_t first, std::uint32_t last, int mode) {
  if (!layout_ || mode != kSelWholeSentences) return -1;
  layout_->SetSelection({first, 0, 4}, {last, 0, 4}, kSelWholeSentences);
  return 0;
}

int WEdit::ClearSelection() {
  if (!layout_) return -1;
  if (layout_->Selection().state != 0) {
    layout_->ClearSelection();
    Redraw(1);
  }
  return 0;
}

int WEdit::SelectAll(int kind) {
  if (!layout_) return -1;
  // An empty document is treated as having one sentence, so the range never ends before it starts.
  const auto last = static_cast<std::uint32_t>(std::max(store_.GetCount(), 1));
  if (kind == 2) {
    layout_->SetSelection({1, 1, 0}, {last, 1, 1}, 0);
  } else {
    const int side = kind == 1 ? 1 : 0;
    // Positions count from 1, so an empty last line ends at 1 and not at 0.
    layout_->SetSelection({1, 1, static_cast<std::int16_t>(side)},
                          Point(last, std::max(store_.GetLineLength(static_cast<int>(last), side), 1), side), 0);
  }
  Redraw(1);
  return 0;
}

// All six pointers are written even without a layout, so none may be null.
std::uint16_t WEdit::GetSelection(std::uint32_t* s1, int* p1, int* d1, std::uint32_t* s2, int* p2, int* d2) const {
  const SelectionRecord sel = layout_ ? layout_->Selection() : SelectionRecord{};
  *s1 = sel.start.sentence, *p1 = sel.start.pos, *d1 = sel.start.side;
  *s2 = sel.end.sentence, *p2 = sel.end.pos, *d2 = sel.end.side;
  return sel.state;
}

std::uint16_t WEdit::GetSelectedSentences(std::uint32_t* first, std::uint32_t* last) const {
  const SelectionRecord sel = layout_ ? layout_->Selection() : SelectionRecord{};
  *first = sel.start.sentence, *last = sel.end.sentence;
  return sel.state;
}

std::uint16_t WEdit::GetSelectionState() const { return layout_ ? layout_->Selection().state : 0; }

int WEdit::GetSelectionKind() const {
  const std::uint16_t state = GetSelectionState();
  // Compared as a whole value before the bit tests below, so that whole sentences count as no text
  // selection.
  if (state == 0 || state == kSelWholeSentences) return 0;
  if (state & kSelSentences) return 2;
  if (state & kSelSource) return 3;
  return 1;
}

// A negative side means the side where the selection starts. Returns the number of bytes, or -1
// when there is no text selection to read.
int WEdit::GetSelectedText(std::string* text, int side) {
  text->clear();
  if (!layout_) return -1;
  const SelectionRecord sel = layout_->Selection();
  // The correspondence bit is taken out first, as it would defeat the equality tests that follow.
  const std::uint16_t state = sel.state & static_cast<std::uint16_t>(~kSelCorrespondence);
  if (state == 0 || state == kSelWholeSentences) return -1;
  LineString line(kScratchCapacity), part(kScratchCapacity);
  char buf[2 * 1024 + 2];
  if (state == kSelSource || state == kSelTranslation) {
    if (side >= 0 && side != sel.start.side) return -1;
    if (!InlineSelectionText(&part) || part.ToSjisBuffer(buf, sizeof buf) < 0) return -1;
    *text = buf;
    return static_cast<int>(text->size());
  }
  // Across sentences: the side asked for (else the start's), from the start
  // point to the end point, lines joined by CR LF.
  const int d = side >= 0 ? side : sel.start.side;
  for (std::uint32_t s = sel.start.sentence; s <= sel.end.sentence; ++s) {
    // A line that cannot be read is passed over together with its line break.
    if (store_.GetLine(static_cast<int>(s), &line, d) < 0) continue;
    // A selection end limits the line only on its own side; on the other side the whole line is
    // taken.
    const int from = s == sel.start.sentence && sel.start.side == d ? std::max<int>(sel.start.pos, 1) : 1;
    const int to = s == sel.end.sentence && sel.end.side == d ? std::min<int>(sel.end.pos, line.Length()) : line.Length();
    if (s != sel.start.sentence) *text += "\r\n";
    if (to >= from && line.CopyRange(from, to - from + 1, &part) >= 0 && part.ToSjisBuffer(buf, sizeof buf) >= 0)
      *text += buf;
  }
  // Cut at the scratch line's limit, never inside a character.
  if (text->size() > kSelectedTextLimit) {
    std::size_t keep = 0;
    for (std::size_t i = 0; i < kSelectedTextLimit;) {
      const auto b = static_cast<unsigned char>((*text)[i]);
      const std::size_t n = plat::isSjisLead(b) ? 2 : 1;
      // A two-byte character at offset 2046 would end at 2048, past the limit of 2047, so 2046
      // bytes are kept.
      if (i + n > kSelectedTextLimit) break;
      i += n;
      keep = i;
    }
    text->resize(keep);
  }
  return static_cast<int>(text->size());
}

void WEdit::SetCorrespondence(std::uint32_t s, const std::int16_t* spans) {
  if (!layout_) return;
  layout_->SetCorrespondence(s, spans);
  Redraw(1);
}

void WEdit::HideCorrespondence() {
  if (!layout_) return;
  layout_->ClearCorrespondence();
  Redraw(1);
}

// spans receives the two counts and then a start and extent for each span, source side first. With
// 1 source and 2 translation spans that is 2 + 2 * 3 = 8 values, which the caller must have room
// for.
std::uint32_t WEdit::GetCorrespondence(std::int16_t* spans) const {
  if (!layout_) return 0;
  const int ns = layout_->CorrespondenceCount(0), nt = layout_->CorrespondenceCount(1);
  if (spans) {
    spans[0] = static_cast<std::int16_t>(ns), spans[1] = static_cast<std::int16_t>(nt);
    for (int i = 0; i < ns + nt; ++i) {
      const CharSpan c = layout_->CorrespondenceSpan(i < ns ? 0 : 1, i < ns ? i : i - ns);
      spans[2 + 2 * i] = c.start, spans[3 + 2 * i] = c.extent;
    }
  }
  return layout_->CorrespondenceSentence();
}

void WEdit::SetActiveSentence(std::uint32_t s) {
  const std::uint32_t old = active_;
  active_ = s;
  if (!painter_) return;
  // The painter learns the new sentence before the repaints, so that the old one is drawn without
  // its mark.
  painter_->SetActiveSentence(s);
  if (GetSelectionState() == kSelWholeSentences) return;
  if (old) PaintSentences(old, 1, 0);
  if (s) PaintSentences(s, 1, 0);
}

// While whole sentences are selected the old sentence is repainted only with force 1.
void WEdit::ClearActiveSentence(int force) {
  const std::uint32_t old = active_;
  active_ = 0;
  if (!painter_) return;
  painter_->SetActiveSentence(0);
  if (old && (force == 1 || GetSelectionState() != kSelWholeSentences)) PaintSentences(old, 1, 0);
}

}  // namespace textlib
