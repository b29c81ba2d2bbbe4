/*
 * Draws the visible rows of a sentence grid with GDI: a lock cell, a number cell, the source text
 * and, in two-column layouts, the translation. The layout says which sentence and sub-line stand
 * on a row, the store supplies text and status, and the measurer supplies the widths that advance
 * the pen. PaintRow joins these for one row, while the mark painters redraw selected cells with or
 * without highlight. Text needs the right font in the DC first: Redraw, PaintSentenceMarks and
 * PaintSentences select it, and a direct caller of PaintRow must do so itself.
 */
#include "textlib/control/painter.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/gdi.h"

namespace textlib {

// ---- measuring -----------------------------------------------------------------

FontMeasurer::FontMeasurer() : dc_(CreateCompatibleDC(nullptr)), widths_(0x10000, -1) {}

FontMeasurer::~FontMeasurer() {
  if (dc_) DeleteDC(dc_);
}

void FontMeasurer::SetFont(HFONT font) {
  // The font stays selected in dc_ until the next SetFont or the destructor, so its owner must
  // keep it alive that long. Cached widths belong to the old font, hence the reset below.
  if (dc_) SelectObject(dc_, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  std::fill(widths_.begin(), widths_.end(), -1);
}

// Widths are measured on first use and cached by code; -1 marks an unmeasured one. A single-byte
// character sits in the high byte, so 'A' is 0x4100, and a double-byte one has its lead byte
// there. A failed measurement is cached as 0 until the next SetFont.
int FontMeasurer::CharWidth(CharCode code) {
  std::int16_t& w = widths_[code];
  if (w < 0) {
    char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    if (bytes[0] == '\t') bytes[0] = ' ';
    SIZE sz;
    w = dc_ && GetTextExtentPoint32A(dc_, bytes, IsDoubleByteCode(code) ? 2 : 1, &sz) ? static_cast<std::int16_t>(sz.cx) : 0;
  }
  return w;
}

int FontMeasurer::LineHeight() {
  TEXTMETRICA tm;
  return dc_ && GetTextMetricsA(dc_, &tm) ? tm.tmHeight : 16;
}

int FontMeasurer::AverageWidth() {
  HFONT f = dc_ ? static_cast<HFONT>(GetCurrentObject(dc_, OBJ_FONT)) : nullptr;
  return f ? ui::averageCharWidth(f) : 8;
}

// ---- painting ------------------------------------------------------------------

EditPainter::EditPainter(SentenceStore* store, DisplayLayout* layout, TextMeasurer* measurer, std::uint16_t style)
    : store_(store), layout_(layout), measurer_(measurer), style_(style), line_(kScratchCapacity) {
  const bool editorKind = (style & 0xF000) == 0x1000;
  // The order is fixed: attribute words carry 4-bit indexes into this table. System colours are
  // read once, here; later changes come through SetColour.
  const COLORREF table[kColourCount] = {
      RGB(0, 0, 0),       RGB(255, 0, 0),     GetSysColor(COLOR_WINDOWTEXT),
      GetSysColor(COLOR_HIGHLIGHTTEXT),       RGB(192, 192, 192),
      editorKind ? RGB(192, 192, 192) : RGB(0, 0, 0),
      RGB(0, 0, 255),     editorKind ? RGB(255, 0, 0) : RGB(255, 255, 0),
      RGB(0, 255, 0),     RGB(255, 255, 0),   editorKind ? RGB(128, 128, 128) : RGB(0, 0, 0),
      RGB(128, 128, 128), GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW),
      RGB(0, 0, 255),     RGB(255, 255, 255)};
  std::copy(std::begin(table), std::end(table), colours_);
}

EditPainter::~EditPainter() = default;

void EditPainter::SetColour(int entry, std::uint32_t colour) {
  colours_[entry & 0xF] = colour;
  Forget();
}

void EditPainter::Fill(HDC dc, int l, int t, int r, int b, int entry) {
  // An empty span is normal, for example when text already reaches the column's right edge.
  if (r <= l || b <= t) return;
  RECT rc{l, t, r, b};
  HBRUSH br = CreateSolidBrush(colours_[entry]);
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

// The first row's cell stretches up to the window top and the last one's a pitch further down, so
// no strip is left beside the rows. With pitch 20, three rows and tops at 4, 24 and 44, the cells
// are 0-24, 24-44 and 44-84.
EditPainter::Cell EditPainter::RowCell(int row) const {
  const int pitch = layout_->Pitch();
  Cell c{RowTop(row), RowTop(row) + pitch};
  if (row == 1) c.top = 0;
  if (row == layout_->VisibleRows()) c.bottom += pitch;
  return c;
}

bool EditPainter::InSentenceRange(std::uint32_t s) const {
  const SelectionRecord& sel = layout_->Selection();
  // A selection made backwards has its start after its end: from 9 to 5 still contains 7. Sentence
  // 0 marks an empty row and never matches.
  const std::uint32_t a = std::min(sel.start.sentence, sel.end.sentence), b = std::max(sel.start.sentence, sel.end.sentence);
  return s != 0 && a <= s && s <= b;
}

int EditPainter::SublineStart(std::uint32_t s, int subline, int side) {
  if (subline <= 1) return 1;
  layout_->CountSentenceRows(s);
  std::int16_t se = -1, te = -1;
  if (!layout_->GetWrapEntry(subline - 1, &se, &te)) return 1;
  const int prev = side == 0 ? se : te;
  return prev < 0 ? 1 : prev + 1;
}

void EditPainter::PaintBackground(HDC dc) {
  Forget();
  const LayoutMetrics& m = layout_->Metrics();
  const int columns = layout_->LockWidth() + layout_->NumberWidth();
  const int kind = style_ & 0xF000;
  if (kind == 0x5000 || kind == 0x1000) {
    Fill(dc, 0, 0, columns, m.clientHeight, kColLightGrey);
    Fill(dc, columns, 0, m.clientWidth, m.clientHeight, kColWindow);
  } else {
    Fill(dc, 0, 0, m.clientWidth, m.clientHeight, kColWindow);
  }
}

void EditPainter::Redraw(HDC dc, int firstRow) {
  if (!dc || layout_->VisibleRows() <= 0) return;
  HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
  if (firstRow <= 1) PaintBackground(dc);
  for (int r = std::max(firstRow, 1); r <= layout_->VisibleRows(); ++r) PaintRow(dc, r);
  // Separators come after the rows because PaintBackground fills over the places where they stand.
  if (layout_->TwoColumns()) PaintSeparators(dc);
  if (oldFont) SelectObject(dc, oldFont);
}

void EditPainter::PaintRow(HDC dc, int r) {
  Forget();
  if (!dc || r < 1 || r > layout_->VisibleRows()) return;
  const LayoutRow& row = layout_->Row(r);
  const std::uint32_t s = row.sentence;
  // Only a sentence's first sub-line shows its number and padlock; 0 leaves both cells blank on
  // continuation rows.
  const std::uint32_t number = row.subline == 1 ? s : 0;
  const SelectionRecord& sel = layout_->Selection();
  PaintLockCell(dc, r, number, false);
  PaintNumberCell(dc, r, number, sel.state == kSelWholeSentences && InSentenceRange(s));
  const bool inRange = InSentenceRange(s);
  const int srcStart = SublineStart(s, row.subline, 0);
  const int trnStart = SublineStart(s, row.subline, 1);
  const LayoutRow copy = row;   // SublineStart may rebuild the wrap cache, not the rows
  // Both bits of the mask must be set: state 0x11 lights the source only, 0x12 the translation
  // only, 0x13 both.
  PaintTextRow(dc, r, s, 0, srcStart, copy.sourceEnd, inRange && (sel.state & 0x11) == 0x11);
  if (layout_->TwoColumns())
    PaintTextRow(dc, r, s, 1, trnStart, copy.translationEnd, inRange && (sel.state & 0x12) == 0x12);
}

void EditPainter::PaintSentenceMarks(HDC dc, std::uint32_t first, int count, int highlight) {
  Forget();
  if (!dc) return;
  HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
  const std::uint32_t end = first + static_cast<std::uint32_t>(std::max(count, 0));
  for (int r = 1; r <= layout_->VisibleRows(); ++r) {
    const LayoutRow row = layout_->Row(r);
    const bool mine = row.sentence >= first && row.sentence < end;
    if (!mine) {
      // With first 5 and count 2, sentences 5 and 6 are marked. Highlight 1 repaints all other
      // rows normally, which clears older marks; any other value repaints only rows from sentence
      // 7 on and leaves earlier and empty rows alone.
      if (highlight == 1 || (row.sentence >= end && row.sentence != 0)) PaintRow(dc, r);
      continue;
    }
    const int srcStart = SublineStart(row.sentence, row.subline, 0);
    const int trnStart = SublineStart(row.sentence, row.subline, 1);
    PaintTextRow(dc, r, row.sentence, 0, srcStart, row.sourceEnd, highlight == 1);
    if (layout_->TwoColumns()) PaintTextRow(dc, r, row.sentence, 1, trnStart, row.translationEnd, highlight == 1);
  }
  if (layout_->TwoColumns()) PaintSeparators(dc);
  if (oldFont) SelectObject(dc, oldFont);
}

void EditPainter::PaintLockCell(HDC dc, int r, std::uint32_t number, bool highlight) {
  if (!(style_ & kStyleLocks)) return;
  const int m = layout_->Metrics().margin, L = layout_->LockWidth(), pitch = layout_->Pitch();
  const Cell cell = RowCell(r);
  const int y = RowTop(r);
  Fill(dc, 0, cell.top, L, cell.bottom, kColLightGrey);
  Fill(dc, m, y, L, y + pitch, highlight ? kColGrey : kColLightGrey);
  if (!number || !(store_->GetSentenceStatus(static_cast<int>(number)) & 0x1)) return;
  // The padlock: a filled body and the shackle's outline above it.
  Fill(dc, m, y + pitch / 3, L, y + pitch - pitch / 8, highlight ? kColWhite : kColBlack);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(highlight ? WHITE_PEN : BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // With pitch 24 the body spans y+8 to y+21 and this outline y to y+16, so its lower part
  // vanishes into the body, which has the same colour. The null brush keeps the arch open.
  Ellipse(dc, m + 1, y, L - 1, y + pitch - pitch / 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

void EditPainter::PaintNumberCell(HDC dc, int r, std::uint32_t number, bool highlight) {
  if (!(style_ & kStyleNumbers)) return;
  const int m = layout_->Metrics().margin, L = layout_->LockWidth(), N = layout_->NumberWidth();
  const Cell cell = RowCell(r);
  const int y = RowTop(r), pitch = layout_->Pitch();
  Fill(dc, L, cell.top, L + N, cell.bottom, kColLightGrey);
  int numberLeft = L + N - m;
  if (number) {
    const int kind = style_ & 0xF000;
    int bg = kColLightGrey, fg = kColWindowText;
    if (highlight) {
      bg = kColGrey;
      fg = kColWindow;
    } else if (kind == 0x1000 && store_->GetSentenceValue(static_cast<int>(number)) != 0) {
      fg = kColRed;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%4ld", static_cast<long>(number));
    const int len = std::min<int>(4, static_cast<int>(std::char_traits<char>::length(digits)));
    int w = 0;
    for (int i = 0; i < len; ++i) w += measurer_->CharWidth(static_cast<CharCode>(static_cast<unsigned char>(digits[i]) << 8));
    // The number is right-aligned by measured width. With L 20, N 48, m 4 and four characters of 8
    // pixels, text starts at 64 - 32 = 32, and the last Fill covers 24 to 32. Without a number
    // that Fill covers the whole inner cell.
    numberLeft -= w;
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, colours_[bg]);
    SetTextColor(dc, colours_[fg]);
    TextOutA(dc, numberLeft, y, digits, len);
  }
  Fill(dc, L + m, y, numberLeft, y + pitch, highlight ? kColGrey : kColLightGrey);
}

// Highlight and selection override everything else. Otherwise bits 0-3 choose the text colour and
// bits 4-7 the background, so 0x00D2 is entry 2 on entry 13; the swap flag exchanges them. Phrase
// bits 0xC00 replace the background, and only with them do 0xC000 and then 0x3000 change the text
// colour.
void EditPainter::SetTextColours(HDC dc, std::uint16_t a, bool highlight) {
  int bg, fg;
  if (highlight || (a & kAttrSelected)) {
    bg = kColHighlight;
    fg = kColHighlightText;
  } else if (a & kAttrSwapColours) {
    bg = a & 0xF;
    fg = (a >> 4) & 0xF;
  } else {
    bg = (a >> 4) & 0xF;
    fg = a & 0xF;
    if (a & 0xC00) {
      if (a & 0xC000) fg = kColHtml;
      else if (a & 0x3000) fg = kColStay;
      bg = (a & 0x800) ? kColPhrase2 : kColPhrase1;
    }
  }
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, colours_[bg]);
  SetTextColor(dc, colours_[fg]);
}

void EditPainter::PaintTextRow(HDC dc, int r, std::uint32_t s, int side, int start, int end, bool highlight) {
  const int m = layout_->Metrics().margin, L = layout_->LockWidth(), N = layout_->NumberWidth();
  const int S = layout_->SourceWidth(), T = layout_->TranslationWidth();
  const int left = side == 0 ? L + N + m : L + N + S + m;
  const int right = side == 0 ? L + N + S - m : L + N + S + T - m;
  const int y = RowTop(r), pitch = layout_->Pitch();
  // Without word wrap the text moves left by the horizontal position.
  const int origin = left - layout_->HorzPosition();
  int x = origin;
  HRGN clip = CreateRectRgn(left, y, right, y + pitch);
  SelectClipRgn(dc, clip);
  if (s != 0 && end > 0 && store_->GetLine(static_cast<int>(s), &line_, side) >= 0) {
    // The row's end may lie beyond the fetched line, so it is clamped before codes and attributes
    // are indexed.
    end = std::min(end, line_.Length());
    const std::uint16_t* attrs = line_.Attrs();
    std::uint16_t runAttr = 0;
    int runWidth = 0;
    // Characters with equal attributes are drawn in one call. The next x comes from the measurer's
    // widths, so the measurer must hold the same font as the DC or runs will overlap or leave
    // gaps.
    auto flush = [&] {
      if (text_.empty()) return;
      SetTextColours(dc, runAttr, highlight);
      TextOutA(dc, x, y, text_.data(), static_cast<int>(text_.size()));
      x += runWidth;
      text_.clear();
      runWidth = 0;
    };
    for (int p = start; p <= end; ++p) {
      const CharCode c = line_.Code(p);
      const std::uint16_t a = highlight ? 0 : layout_->GetDisplayAttr(attrs ? attrs[p] : kDefaultAttr, s, p, side);
      // Flush before runAttr changes, since the pending text is drawn with the old attribute.
      if (!text_.empty() && a != runAttr) flush();
      runAttr = a;
      if (c == kTabCode) {
        // A tab is a gap to the next tab stop in the run's background.
        flush();
        // Advance works with offsets from the text origin, so scrolling does not shift the tab
        // stops within the text. With origin 100, x 130 and a stop at 64, the gap runs from 130 to
        // 164.
        const int to = origin + layout_->Advance(x - origin, c);
        SetTextColours(dc, a, highlight);
        RECT gap{x, y, to, y + layout_->Metrics().lineHeight};
        ExtTextOutA(dc, x, y, ETO_OPAQUE, &gap, "", 0, nullptr);
        x = to;
        continue;
      }
      text_ += static_cast<char>(c >> 8);
      if (IsDoubleByteCode(c)) text_ += static_cast<char>(c & 0xFF);
      runWidth += measurer_->CharWidth(c);
    }
    flush();
  }
  SelectClipRgn(dc, nullptr);
  // SelectClipRgn works on a copy of the region, so this handle is still ours to delete.
  DeleteObject(clip);
  Fill(dc, x, y, right, y + pitch, highlight ? kColHighlight : kColWindow);
}

void EditPainter::PaintSeparators(HDC dc) {
  Forget();
  const int L = layout_->LockWidth(), N = layout_->NumberWidth(), S = layout_->SourceWidth();
  const int h = layout_->Metrics().clientHeight;
  HPEN pen = CreatePen(PS_SOLID, 0, colours_[kColBlack]);
  HGDIOBJ old = SelectObject(dc, pen);
  if (style_ & kStyleNumbers) {
    MoveToEx(dc, L + N, 0, nullptr);
    LineTo(dc, L + N, h);
  }
  MoveToEx(dc, L + N + S, 0, nullptr);
  LineTo(dc, L + N + S, h);
  // The pen must leave the DC before it is deleted, as GDI does not delete a selected pen.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void EditPainter::PaintLockMarks(HDC dc, std::uint32_t sentence, int highlight) {
  Forget();
  for (int r = 1; r <= layout_->VisibleRows(); ++r) {
    const LayoutRow& row = layout_->Row(r);
    const bool mine = row.sentence == sentence;
    // With highlight, every row is repainted so that a mark on another sentence disappears;
    // without it, only this sentence's rows return to plain.
    if (!highlight && !mine) continue;
    PaintLockCell(dc, r, row.subline == 1 ? row.sentence : 0, highlight && mine);
  }
}

void EditPainter::PaintSentences(HDC dc, std::uint32_t first, int count, int highlight) {
  Forget();
  // Number cells draw text, so the font is needed here, unlike in PaintLockMarks, which draws only
  // shapes.
  HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
  for (int r = 1; r <= layout_->VisibleRows(); ++r) {
    const LayoutRow& row = layout_->Row(r);
    const bool mine = row.sentence >= first && row.sentence < first + static_cast<std::uint32_t>(count);
    if (!highlight && !mine) continue;
    PaintNumberCell(dc, r, row.subline == 1 ? row.sentence : 0, highlight && mine);
  }
  if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace textlib
