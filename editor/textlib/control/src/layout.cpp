/*
 * Maps the sentences of a store onto the rows of the window and keeps the caret, selection and
 * correspondence marks. CountSentenceRows wraps one sentence at a time into wrap_, and RowFor,
 * NextRow and PrevRow turn that table into rows. FillRows, the scrolling methods and RefillFrom
 * chain these rows into row_, which has one hidden row above and one below the visible ones. The
 * table is cached by sentence number alone, so a change of text or widths needs ResetWrapTable
 * before rows are computed again. GetDisplayAttr finally combines the marks with a character's own
 * attribute.
 */
#include "textlib/control/layout.h"

#include <algorithm>

#include "textlib/sjis.h"

namespace textlib {

namespace {

// A line holds at most 1024 bytes, so a side wraps into at most 1024
// sub-lines; the table keeps room for all of them and the blank row.
constexpr std::size_t kMaxWrapEntries = 1026;

// Row returns a reference, so the empty answer needs an object that outlives the call.
const LayoutRow kNoRow{};

}  // namespace

DisplayLayout::DisplayLayout(SentenceStore* store, TextMeasurer* measurer, std::uint16_t style, const LayoutMetrics& m)
    : store_(store), measurer_(measurer), style_(style), m_(m), line_(kScratchCapacity) {
  // The order matters: wrapping needs the column widths, and FillRows refuses to work until Resize
  // has given row_ its entries.
  ComputeColumns();
  Resize();
  FillRows(1, 1);
}

// ---- geometry ----------------------------------------------------------------

void DisplayLayout::ComputeColumns() {
  const int c = m_.charWidth, mg = m_.margin;
  // With a character width of 8 and a margin of 2, the lock column takes 10 pixels and the number
  // column 2 * (2 + 16) = 36.
  lockWidth_ = (style_ & kStyleLocks) ? c + mg : 0;
  numberWidth_ = (style_ & kStyleNumbers) ? 2 * (mg + 2 * c) : 0;
  if (TwoColumns()) {
    const int rest = m_.clientWidth - numberWidth_ - lockWidth_;
    if (rest > 2 * (c + 2 * mg)) {
      sourceWidth_ = rest / 2;
      // The translation takes the odd pixel: a rest of 355 splits into 177 and 178, so the columns
      // always fill the width.
      translationWidth_ = rest - rest / 2;
    } else {
      // Too narrow for two text columns, so both vanish and the number column takes what the locks
      // leave.
      sourceWidth_ = translationWidth_ = 0;
      numberWidth_ = m_.clientWidth - lockWidth_;
    }
  } else {
    sourceWidth_ = m_.clientWidth - numberWidth_ - lockWidth_;
    translationWidth_ = 0;
  }
}

// The last row needs no spacing below it. With line height 18 and spacing 2, an inner height of 98
// gives q = 4, but 20 * 5 - 2 = 98 still fits, so the answer is 5.
int DisplayLayout::CountRows() const {
  const int innerH = m_.clientHeight - 2 * m_.margin, innerW = m_.clientWidth - 2 * m_.margin;
  if (innerH <= 0 || innerW <= 0 || m_.lineHeight <= 0) return 0;
  const int spacing = std::max(m_.spacing, 0);
  const int pitch = m_.lineHeight + spacing;
  const int q = innerH / pitch;
  return pitch * (q + 1) - spacing <= innerH ? q + 1 : q;
}

void DisplayLayout::Resize() {
  rows_ = CountRows();
  // Entry 0 and entry rows_ + 1 are the hidden neighbours that scrolling moves into view. All rows
  // come out empty, so FillRows has to follow.
  row_.assign(static_cast<std::size_t>(rows_) + 2, LayoutRow{});
}

int DisplayLayout::SetClientSize(int width, int height) {
  if (width == m_.clientWidth && height == m_.clientHeight) return 0;
  m_.clientWidth = width;
  m_.clientHeight = height;
  Relayout();
  return 1;
}

void DisplayLayout::Relayout() {
  // Copied before Resize wipes the rows. The same sentence and sub-line go back to the top, and
  // RowFor lowers the sub-line if the sentence now wraps into fewer.
  const LayoutRow top = Row(1);
  ComputeColumns();
  Resize();
  ResetWrapTable();
  FillRows(top.sentence ? top.sentence : 1, std::max<int>(top.subline, 1));
}

int DisplayLayout::SetMetrics(int charWidth, int lineHeight, int spacing) {
  // A negative spacing means that the present one is kept.
  if (spacing < 0) spacing = m_.spacing;
  if (charWidth == m_.charWidth && lineHeight == m_.lineHeight && spacing == m_.spacing) return 0;
  m_.charWidth = charWidth;
  m_.lineHeight = lineHeight;
  m_.spacing = spacing;
  Relayout();
  return 1;
}

const LayoutRow& DisplayLayout::Row(int r) const {
  if (row_.empty()) return kNoRow;
  // Out-of-range indexes are clamped to the hidden rows. The reference points into row_, so its
  // content changes with the next fill or scroll.
  return row_[static_cast<std::size_t>(std::clamp(r, 0, rows_ + 1))];
}

// Searches the visible rows from the bottom, leaving out the hidden one below. With no filled row
// it returns 0 and sets the index to -1.
std::uint32_t DisplayLayout::GetLastRow(int* index) const {
  for (int r = rows_; r >= 1; --r)
    if (row_[static_cast<std::size_t>(r)].sentence) {
      if (index) *index = r;
      return row_[static_cast<std::size_t>(r)].sentence;
    }
  if (index) *index = -1;
  return 0;
}

// ---- wrapping ----------------------------------------------------------------

int DisplayLayout::FitLine(int width, const CharCode* codes, int count) {
  // Returns how many codes go on one line. At the limit it prefers the last break position, which
  // lies after a double-byte character or delimiter, or where single- and double-byte text meet.
  if (count <= 0) return count;
  if (width < 0 || !codes || !measurer_) return -1;
  int total = 0, brk = 0;
  bool prevDouble = false;
  for (int i = 0; i < count; ++i) {
    const CharCode c = codes[i];
    const bool dbl = IsDoubleByteCode(c);
    if (i > 0 && dbl != prevDouble) brk = i;
    total = Advance(total, c);
    // Reaching the width exactly already counts as too wide. Six 8-pixel letters without a break
    // in a width of 40 give 4. The result is 0 when even the first character is too wide, and the
    // caller has to handle that.
    if (total >= width) return brk > 0 ? brk : i;
    if (dbl || IsWordDelimiter(c)) brk = i + 1;
    prevDouble = dbl;
  }
  return count;
}

int DisplayLayout::Advance(int x, CharCode c) {
  if (c == kTabCode) {
    const int tab = std::max(m_.tabWidth, 1) * std::max(m_.charWidth, 1);
    // A tab goes to the next stop even from a stop: with stops every 64 pixels, both 64 and 70
    // lead to 128. The lower limits of 1 above prevent a division by zero.
    return (x / tab + 1) * tab;
  }
  return x + (measurer_ ? measurer_->CharWidth(c) : 0);
}

int DisplayLayout::SetHorzPosition(int pos) {
  pos = std::clamp(pos, 0, kHorzRange);
  // The result tells whether the position really changed after clamping.
  if (pos == hpos_) return 0;
  hpos_ = pos;
  return 1;
}

void DisplayLayout::AddWrapEntry(std::uint32_t sentence, std::int16_t sourceEnd, std::int16_t translationEnd) {
  if (!store_ || sentence == 0 || sentence > static_cast<std::uint32_t>(store_->GetCount())) return;
  // The table holds one sentence at a time, so the first entry of another sentence discards the
  // old ones.
  if (sentence != wrapSentence_) {
    wrap_.clear();
    wrapSentence_ = sentence;
  }
  // An entry with -1 on both sides is the blank row after a sentence, stored just when the style
  // asks for it.
  if (sourceEnd == -1 && translationEnd == -1 && !(style_ & kStyleBlankRow)) return;
  if (wrap_.size() >= kMaxWrapEntries) return;
  wrap_.push_back({sourceEnd, translationEnd});
}

int DisplayLayout::CountSentenceRows(std::uint32_t s) {
  // The number is the whole cache key, so after an edit to the same sentence this would return the
  // old wrapping unless the table was reset.
  if (s != 0 && s == wrapSentence_ && !wrap_.empty()) return WrapCount();
  if (!store_ || s == 0 || s > static_cast<std::uint32_t>(store_->GetCount())) return -1;
  ResetWrapTable();
  LineString source(kScratchCapacity), translation(kScratchCapacity);
  if (store_->GetLine(static_cast<int>(s), &source, 0) < 0) source.Clear();
  const bool two = TwoColumns();
  if (two && store_->GetLine(static_cast<int>(s), &translation, 1) < 0) translation.Clear();
  const int sn = source.Length(), tn = two ? translation.Length() : 0;
  // Without word wrap a sentence is a single row that ends at its full length, and no blank row is
  // added.
  if (!WordWrap()) {
    AddWrapEntry(s, static_cast<std::int16_t>(sn), static_cast<std::int16_t>(two ? tn : -1));
    return 1;
  }
  const int sw = sourceWidth_ - 2 * m_.margin, tw = translationWidth_ - 2 * m_.margin;
  int sp = 0, tp = 0, sLines = 0, tLines = 0;
  bool sStop = false, tStop = !two;
  // Each pass builds one row from the next piece of both sides. Source ends 10, 20, 25 and
  // translation ends 10, 12 give (10, 10), (20, 12) and (25, -1), where -1 means that this side
  // has nothing on the row.
  for (bool first = true;; first = false) {
    const bool sMore = !sStop && sp < sn, tMore = !tStop && tp < tn;
    if (!first && !sMore && !tMore) break;
    std::int16_t se = -1, te = -1;
    if (sMore) {
      // Codes are counted from 1 while sp counts the characters already used, hence the + 1. The
      // ends stored are positions in the whole line, not lengths of pieces.
      const int k = FitLine(sw, source.Codes() + 1 + sp, sn - sp);
      if (k > 0) {
        sp += k;
        se = static_cast<std::int16_t>(sp);
        ++sLines;
      } else {
        // If not one character fits, this side gives up; otherwise the loop would try the same
        // position forever.
        sStop = true;
      }
    } else if (first && sn == 0) {
      // An empty side still gets a line of its own, and its end of 0 sets it apart from the -1 of
      // a side that has run out.
      se = 0;
      sLines = 1;
    }
    if (tMore) {
      const int k = FitLine(tw, translation.Codes() + 1 + tp, tn - tp);
      if (k > 0) {
        tp += k;
        te = static_cast<std::int16_t>(tp);
        ++tLines;
      } else {
        tStop = true;
      }
    } else if (first && two && tn == 0) {
      te = 0;
      tLines = 1;
    }
    // Both sides can stop in the same pass, and then there is no row to add.
    if (!first && se == -1 && te == -1) break;
    AddWrapEntry(s, se, te);
  }
  AddWrapEntry(s, -1, -1);
  wrapSentence_ = s;
  return std::max(std::max(sLines, tLines) + 1, 2);
}

bool DisplayLayout::GetWrapEntry(int k, std::int16_t* sourceEnd, std::int16_t* translationEnd) const {
  if (wrap_.empty()) return false;
  // Sub-lines count from 1, and values outside the table are clamped to its first or last entry.
  const WrapEntry& e = wrap_[static_cast<std::size_t>(std::clamp(k, 1, WrapCount()) - 1)];
  if (sourceEnd) *sourceEnd = e.source;
  if (translationEnd) *translationEnd = e.translation;
  return true;
}

// ---- rows --------------------------------------------------------------------

LayoutRow DisplayLayout::RowFor(std::uint32_t s, int k) {
  if (CountSentenceRows(s) < 0 || wrap_.empty()) return LayoutRow{};
  // The clamp lets PrevRow ask for the last sub-line without knowing its number, by passing
  // kMaxWrapEntries.
  k = std::clamp(k, 1, WrapCount());
  LayoutRow r;
  r.sentence = s;
  r.subline = static_cast<std::int16_t>(k);
  GetWrapEntry(k, &r.sourceEnd, &r.translationEnd);
  return r;
}

LayoutRow DisplayLayout::NextRow(const LayoutRow& r) {
  if (r.sentence == 0) return LayoutRow{};
  // Makes sure that wrap_ describes this sentence before WrapCount is read, as the table may hold
  // a different one.
  CountSentenceRows(r.sentence);
  if (r.subline < WrapCount()) return RowFor(r.sentence, r.subline + 1);
  if (r.sentence < static_cast<std::uint32_t>(store_->GetCount())) return RowFor(r.sentence + 1, 1);
  return LayoutRow{};
}

LayoutRow DisplayLayout::PrevRow(const LayoutRow& r) {
  if (r.sentence == 0) return LayoutRow{};
  if (r.subline > 1) return RowFor(r.sentence, r.subline - 1);
  if (r.sentence > 1) return RowFor(r.sentence - 1, kMaxWrapEntries);
  return LayoutRow{};
}

// Returns 1 when the row table changed, 0 when it did not and -1 without rows. The comparison
// covers sentence and sub-line ends, not the text, so 0 does not prove that the text is the same.
int DisplayLayout::FillRows(std::uint32_t s, int k) {
  if (row_.empty()) return -1;
  const std::vector<LayoutRow> old = row_;
  const int count = store_ ? store_->GetCount() : 0;
  ResetWrapTable();
  if (count <= 0) {
    std::fill(row_.begin(), row_.end(), LayoutRow{});
  } else {
    s = std::clamp<std::uint32_t>(s, 1, static_cast<std::uint32_t>(count));
    // The top row comes first, since each later row is derived from the one above it and the
    // hidden row 0 from the top row.
    row_[1] = RowFor(s, std::max(k, 1));
    for (int r = 2; r <= rows_ + 1; ++r) row_[static_cast<std::size_t>(r)] = NextRow(row_[static_cast<std::size_t>(r) - 1]);
    row_[0] = PrevRow(row_[1]);
  }
  return row_ == old ? 0 : 1;
}

void DisplayLayout::FindTopForBottom(std::uint32_t s, int k, std::uint32_t* outS, int* outK) {
  int b = rows_;
  for (;;) {
    if (k >= b) {
      *outS = s;
      *outK = k - b + 1;
      return;
    }
    // The document starts before the window is filled, so the top is simply its first row.
    if (s <= 1) {
      *outS = 1;
      *outK = 1;
      return;
    }
    b -= k;
    --s;
    k = CountSentenceRows(s);
  }
}

int DisplayLayout::ShowAtBottom(std::uint32_t s, int k) {
  if (!store_ || s == 0 || s > static_cast<std::uint32_t>(store_->GetCount())) return -1;
  std::uint32_t ts;
  int tk;
  FindTopForBottom(s, k, &ts, &tk);
  return FillRows(ts, tk);
}

int DisplayLayout::ScrollRows(int n) {
  if (rows_ <= 0) return -1;
  int moved = 0;
  for (; n < 0; ++n) {
    const LayoutRow& top = row_[1];
    if (top.sentence == 0 || (top.sentence == 1 && top.subline <= 1)) break;
    // The hidden row 0 becomes the top row through the shift, so just one new row has to be
    // computed for each step.
    std::move_backward(row_.begin(), row_.end() - 1, row_.end());
    row_[0] = PrevRow(row_[1]);
    ++moved;
  }
  for (; n > 0; --n) {
    // Stops once nothing follows the top row, so the document's last row can reach the top but not
    // leave the window.
    if (rows_ < 2 ? NextRow(row_[1]).sentence == 0 : row_[2].sentence == 0) break;
    std::move(row_.begin() + 1, row_.end(), row_.begin());
    row_[static_cast<std::size_t>(rows_) + 1] = NextRow(row_[static_cast<std::size_t>(rows_)]);
    ++moved;
  }
  return moved ? 1 : 0;
}

int DisplayLayout::ScrollPage(int direction) {
  if (rows_ <= 0) return -1;
  // One row less than the window height, so that one row stays visible across the jump.
  if (!WordWrap()) return ScrollRows(direction < 0 ? -(rows_ - 1) : rows_ - 1);
  if (direction < 0) {
    std::uint32_t s;
    int k;
    // Paging up puts the present top row at the bottom of the window, and paging down below puts
    // the last filled row at the top. Either way one row remains for orientation.
    FindTopForBottom(row_[1].sentence, row_[1].subline, &s, &k);
    return FillRows(s, k);
  }
  int last;
  // With one filled row or none, the last row is already the top, so there is nothing to move.
  if (!GetLastRow(&last) || last <= 1) return 0;
  const LayoutRow r = row_[static_cast<std::size_t>(last)];
  return FillRows(r.sentence, r.subline);
}

// Recomputes the rows from sentence s on after a change and leaves the rows above as they are. The
// search also stops at an empty row, so a newly added last sentence fills the space below.
int DisplayLayout::RefillFrom(std::uint32_t s) {
  const int count = store_ ? store_->GetCount() : 0;
  if (s == 0 || static_cast<int>(s) > count) return -1;
  ResetWrapTable();
  int r = 1;
  while (r <= rows_ + 1 && row_[static_cast<std::size_t>(r)].sentence != 0 && row_[static_cast<std::size_t>(r)].sentence < s) ++r;
  // All rows, the hidden one included, show sentences before s, so nothing on screen changes.
  if (r > rows_ + 1) return 0;
  if (r == 1) {
    const LayoutRow top = row_[1];
    // The top sentence may no longer exist after a deletion, so it is limited to the new count.
    const std::uint32_t ts = top.sentence ? std::min<std::uint32_t>(top.sentence, static_cast<std::uint32_t>(count)) : s;
    return FillRows(ts, top.sentence ? top.subline : 1) >= 0 ? 1 : -1;
  }
  for (; r <= rows_ + 1; ++r) row_[static_cast<std::size_t>(r)] = NextRow(row_[static_cast<std::size_t>(r) - 1]);
  return 1;
}

// ---- caret, selection, correspondence ----------------------------------------

void DisplayLayout::SetCaret(std::uint32_t sentence, int place, int side) {
  caret_.sentence = sentence;
  // Place 1 is the smallest that exists. The sentence is not checked against the store, so callers
  // have to pass a valid one.
  caret_.place = static_cast<std::uint16_t>(std::max(place, 1));
  caret_.side = static_cast<std::int16_t>(side);
}

std::uint16_t DisplayLayout::ClassifySelection(const SelectionPoint& a, const SelectionPoint& b) {
  if (a.sentence == 0 || b.sentence == 0) return 0;
  // The sides are compared before the sentences, so a selection across both sides gets this state
  // even within one sentence.
  if (a.side != b.side) return 0x13;
  if (a.sentence == b.sentence) return a.side == 0 ? kSelSource : kSelTranslation;
  return a.side == 0 ? 0x11 : 0x12;
}

// Returns 1 for a new selection, 2 for a changed one, 0 when nothing changed and -1 when an
// existing one was emptied.
int DisplayLayout::SetSelection(const SelectionPoint& a, const SelectionPoint& b, int mode) {
  SelectionRecord rec;
  if (mode == kSelWholeSentences) {
    rec.state = kSelWholeSentences;
    rec.start = {std::min(a.sentence, b.sentence), 0, 4};
    rec.end = {std::max(a.sentence, b.sentence), 0, 4};
  } else {
    rec.state = ClassifySelection(a, b);
    rec.start = a;
    rec.end = b;
    // Just in-line selections are put in ascending order; those over several sentences keep the
    // points as given.
    if ((rec.state == kSelSource || rec.state == kSelTranslation) && b.pos < a.pos) std::swap(rec.start, rec.end);
    if (rec.state == 0) rec = SelectionRecord{};
  }
  if (rec == sel_) return 0;
  const bool existed = sel_.state != 0;
  // Replaces the whole state, which also drops a correspondence bit set earlier.
  sel_ = rec;
  if (rec.state == 0) return -1;
  return existed ? 2 : 1;
}

int DisplayLayout::ClearSelection() {
  const bool existed = sel_.state != 0;
  sel_ = SelectionRecord{};
  return existed ? 1 : 0;
}

// The array holds both counts, then offset and length in bytes for each source span, then for each
// translation span. {1, 1, 4, 6, 0, 3} marks 6 source bytes from offset 4 and the first 3
// translation bytes.
void DisplayLayout::SetCorrespondence(std::uint32_t s, const std::int16_t* pairs) {
  if (!pairs || !store_) return;
  const int ns = pairs[0], nt = pairs[1];
  // The sum is limited as well, because both sides share the one array spans_.
  if (ns < 0 || nt < 0 || ns + nt < 1 || ns > kMaxCorrespondenceSpans || nt > kMaxCorrespondenceSpans ||
      ns + nt > kMaxCorrespondenceSpans)
    return;
  // Saved first, because ResetMarks resets the caret and the side is needed further down.
  const int side = caret_.side;
  ResetMarks();
  corrSentence_ = s;
  int stored[2] = {0, 0};
  for (int d = 0; d < 2; ++d) {
    if (store_->GetLine(static_cast<int>(s), &line_, d) < 0) line_.Clear();
    const int n = d == 0 ? ns : nt;
    const std::int16_t* p = pairs + 2 + 2 * (d == 0 ? 0 : ns);
    for (int i = 0; i < n; ++i) {
      const int first = line_.CharIndexAtByte(p[2 * i]) + 1;
      const int last = line_.CharIndexAtByte(p[2 * i] + p[2 * i + 1]);
      // An offset that does not map to characters ends this side, but the spans stored before it
      // remain.
      if (first <= 0 || last < 0 || last < first) break;
      // Source spans come first and translation spans directly after them, so the second side
      // starts at the number actually stored, not at ns.
      spans_[(d == 0 ? 0 : stored[0]) + stored[d]] = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(last - first)};
      ++stored[d];
    }
    if (d == 0) corrSource_ = stored[0];
  }
  corrTranslation_ = stored[1];
  int caretSide = side;
  // With no source span to stand on, the caret changes to the translation side. In that case no
  // selection is made below.
  if (side == 0 && corrSource_ == 0) caretSide = 1;
  if (CorrespondenceCount(caretSide) > 0) {
    const CharSpan sp = CorrespondenceSpan(caretSide, 0);
    if (caretSide == side) {
      SelectionPoint a{s, static_cast<std::uint16_t>(sp.start), static_cast<std::int16_t>(side)};
      SelectionPoint b{s, static_cast<std::uint16_t>(sp.start + sp.extent), static_cast<std::int16_t>(side)};
      SetSelection(a, b, 0);
    }
    SetCaret(s, 2 * sp.start, caretSide);
  }
  // Set last, since SetSelection would overwrite it.
  sel_.state |= kSelCorrespondence;
}

void DisplayLayout::ClearCorrespondence() {
  corrSentence_ = 0;
  corrSource_ = corrTranslation_ = 0;
  // Removes the marks alone; the caret and the selected range stay.
  sel_.state &= static_cast<std::uint16_t>(~kSelCorrespondence);
}

std::uint16_t DisplayLayout::GetDisplayAttr(std::uint16_t a, std::uint32_t s, int p, int d) const {
  const std::uint16_t st = sel_.state;
  if (!store_ || st == 0 || (st & kSelWholeSentences) || (st & kSelSentences)) return a;
  if ((st & kSelCorrespondence) && s == corrSentence_) {
    for (int i = 0; i < CorrespondenceCount(d); ++i) {
      const CharSpan sp = CorrespondenceSpan(d, i);
      // Both ends count, as in the click test. The first span on the caret's side can also be
      // selected, and then the character gets both attributes.
      if (sp.start <= p && p <= sp.start + sp.extent) a |= kAttrSwapColours;
    }
  }
  const bool onSide = (d == 0 && (st & kSelSource)) || (d == 1 && (st & kSelTranslation));
  if (onSide && s == sel_.start.sentence && sel_.start.pos <= p && p <= sel_.end.pos) a |= kAttrSelected;
  return a;
}

void DisplayLayout::ResetMarks() {
  ResetCaret();
  sel_ = SelectionRecord{};
  corrSentence_ = 0;
  corrSource_ = corrTranslation_ = 0;
}

}  // namespace textlib
