/*
 * Runs the window of a two-sided sentence editor, turning platform messages into caret, selection
 * and text operations that end in a repaint. store_ holds the text, layout_ wraps it into rows and
 * keeps caret and selection, and painter_ draws them. An edit therefore changes the store first,
 * refills the rows, then scrolls or redraws. Create builds the layout and painter that the
 * handlers work with. A caret place is a half-character step, 2p before character p and 2p + 1
 * after it, while a position counts characters from 1. anchor_ is the fixed end of a selection.
 */
#include "textlib/control/wedit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "src/uiglue.h"
#include "textlib/control/painter.h"
#include "textlib/sjis.h"

namespace textlib {

namespace {

constexpr int kInnerMargin = 3;
constexpr std::uint16_t kStatusLock = 0x1;
constexpr std::uint16_t kStatusUntouched = 0x4;   // cleared by the control's edits
constexpr CharCode kSpaceCode = 0x2000;   // the single-byte space
constexpr const char kClipFormatName[] = "WelmQuillonClipFlag";
constexpr const char kDefaultFace[] = "ＭＳ ゴシック";
// Scroll-bar codes (the platform's numbers).
enum ScrollCode { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5, kTop = 6, kBottom = 7 };
constexpr unsigned kWmVScroll = 0x0115;
constexpr unsigned kWmMouseMove = 0x0200;
constexpr unsigned kMkShift = 0x0004;
constexpr unsigned kMkLButton = 0x0001;
constexpr unsigned kWmSetCursor = 0x0020;
constexpr unsigned kWmHScroll = 0x0114;
constexpr unsigned kHtClient = 1;
constexpr unsigned kWmLButtonDblClk = 0x0203;
// Drag modes: a lock-column press, whole sentences in the number column, text.
constexpr int kDragLock = 1, kDragSentences = 2, kDragText = 5;
constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr UINT kAutoScrollMs = 100;

// The second byte of a two-byte Shift-JIS character; 0x7F lies between the two ranges and is not
// one.
bool IsTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
// The high bit of GetKeyState is the down state as of the message being handled, not of this very
// moment.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The find dialog's notification, registered once for the process.
UINT g_findReplaceMessage = RegisterWindowMessage(FINDMSGSTRING);

}  // namespace

void EditMessages::Beep() { uiglue::Beep(); }

BEGIN_MESSAGE_MAP(WEdit, CWnd)
  ON_WM_PAINT()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_MESSAGE(kWmVScroll, OnVScrollMessage)
  ON_MESSAGE(kWmMouseMove, OnMouseMoveMessage)
  ON_REGISTERED_MESSAGE(g_findReplaceMessage, OnFindReplaceMessage)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_MESSAGE(kWmSetCursor, OnSetCursorMessage)
  ON_MESSAGE(kWmHScroll, OnHScrollMessage)
  ON_MESSAGE(kWmLButtonDblClk, OnLButtonDblClkMessage)
END_MESSAGE_MAP()

WEdit::WEdit() : messages_(&defaultMessages_), store_(kEditorStyle) { store_.SetPhraseTable(&phrases_); }

WEdit::~WEdit() {
  CloseFindDialog();
  if (m_hWnd) DestroyWindow();
  CloseWorkStore();
  // The painter was built on pointers to the layout and the measurer, and the layout on one to the
  // measurer, so they go in this order. The font goes last because measurer and painter were both
  // given it.
  painter_.reset();
  layout_.reset();
  measurer_.reset();
  uiglue::DeleteFont(font_);
}

// ---- creation, fonts, painting ---------------------------------------------------

unsigned WEdit::Create(CWnd* owner, std::uint16_t style, int left, int top, int right, int bottom) {
  owner_ = owner;
  style_ = style;
  margins_[0] = left, margins_[1] = top, margins_[2] = right, margins_[3] = bottom;
  int ow = 0, oh = 0;
  if (owner) uiglue::ClientSize(owner->m_hWnd, &ow, &oh);
  // With an owner 800 wide and margins of 10 and 20 the control is 770 wide; margins larger than
  // the owner give 0 instead of a negative size.
  const int w = std::max(ow - left - right, 0), h = std::max(oh - top - bottom, 0);
  DWORD ws = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
  // The horizontal bar is left out just when word wrap and two columns are both asked for.
  if (!((style & kStyleWordWrap) && (style & kStyleTwoColumns))) ws |= WS_HSCROLL;
  if (style & kStyleBorder) ws |= WS_BORDER;
  RECT rc{left, top, left + w, top + h};
  if (!CWnd::CreateEx(0, "WEdit", "", ws, rc, owner, 1, nullptr)) return 0;
  uiglue::ShowWithStyle(m_hWnd, ws, left, top, w, h);
  measurer_ = std::make_unique<FontMeasurer>();
  font_ = uiglue::CreateFont(kDefaultFace, 16);
  // The font has to be set before the metrics below are read, since the widths and the line height
  // come from the measurer.
  measurer_->SetFont(font_);
  int cw = 0, ch = 0;
  uiglue::ClientSize(m_hWnd, &cw, &ch);
  LayoutMetrics m;
  m.charWidth = measurer_->AverageWidth();
  m.lineHeight = measurer_->LineHeight();
  m.clientWidth = cw;
  m.clientHeight = ch;
  m.margin = kInnerMargin;
  m.tabWidth = uiglue::TabChars();
  layout_ = std::make_unique<DisplayLayout>(&store_, measurer_.get(), style, m);
  painter_ = std::make_unique<EditPainter>(&store_, layout_.get(), measurer_.get(), style);
  painter_->SetFont(font_);
  // A first range with two different ends keeps the bar in place until Redraw sets the real one.
  uiglue::SetVScroll(m_hWnd, 1, 2, 1);
  anchor_ = CaretRecord{};
  clipFormat_ = uiglue::RegisterClipboardFormat(kClipFormatName);
  // A work store that is already open is kept.
  if (!work_) OpenWorkStore();
  // The caller gets the clipboard format's number as the sign of success; 0 is also what a failed
  // window creation returns above.
  return clipFormat_;
}

void WEdit::SetFont(const LOGFONTA& given, int spacing) {
  // The normal font is a plain Shift-JIS one whatever the caller's style.
  LOGFONTA lf = given;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfItalic = lf.lfUnderline = 0;
  lf.lfWeight = 400;
  // The old font goes once nothing has it selected any more.
  HFONT__* old = font_;
  font_ = uiglue::CreateFont(lf);
  if (measurer_) measurer_->SetFont(font_);
  uiglue::DeleteFont(old);
  if (!measurer_) return;
  painter_->SetFont(font_);
  layout_->SetMetrics(measurer_->AverageWidth(), measurer_->LineHeight(), spacing);
  // A platform caret keeps the height it was created with, so a new line height needs a new caret.
  // It starts hidden, hence the cleared caretShown_; the Redraw below shows it again.
  if (hasFocus_) {
    uiglue::Caret(m_hWnd, uiglue::kCaretDestroy);
    uiglue::Caret(m_hWnd, uiglue::kCaretCreate, 0, 0, layout_->Metrics().lineHeight);
    caretShown_ = 0;
  }
  Redraw(1);
}

// Returns the line height. Before Create it returns 0 and leaves averageWidth as it was.
int WEdit::GetFontMetrics(int* averageWidth) const {
  if (!layout_) return 0;
  if (averageWidth) *averageWidth = layout_->Metrics().charWidth;
  return layout_->Metrics().lineHeight;
}

void WEdit::SetMarkColors(std::uint32_t f1, std::uint32_t f2, std::uint32_t stay, std::uint32_t html) {
  if (!painter_) return;
  painter_->SetColour(kColPhrase1, f1);
  painter_->SetColour(kColPhrase2, f2);
  painter_->SetColour(kColStay, stay);
  painter_->SetColour(kColHtml, html);
  Redraw(1);
}

// Fits the control into the owner's client area less the margins given to Create, then hands the
// layout the client size that results. Does nothing without an owner.
void WEdit::RecalcLayout() {
  if (!owner_ || !layout_) return;
  int ow = 0, oh = 0;
  uiglue::ClientSize(owner_->m_hWnd, &ow, &oh);
  uiglue::MoveTo(m_hWnd, margins_[0], margins_[1], std::max(ow - margins_[0] - margins_[2], 0),
                 std::max(oh - margins_[1] - margins_[3], 0));
  int cw = 0, ch = 0;
  uiglue::ClientSize(m_hWnd, &cw, &ch);
  layout_->SetClientSize(cw, ch);
  Redraw(1);
}

// Brings the picture up to date. With firstRow at 1 or below the painter works out a plan of what
// changed; a higher number paints from that row on without a plan. While updateLock_ is held
// nothing happens, and the last EndUpdate makes up for it.
void WEdit::Redraw(int firstRow) {
  if (updateLock_ > 0 || !layout_ || !m_hWnd) return;
  // The platform draws the caret by inverting pixels, so it has to be off while the text under it
  // changes. ShowTextCaret(1) at the end puts it back.
  ShowTextCaret(0);
  int cw = 0, ch = 0;
  uiglue::ClientSize(m_hWnd, &cw, &ch);
  layout_->SetClientSize(cw, ch);
  // The control never shows an empty document.
  if (store_.GetCount() == 0) {
    // The new sentence is laid out at once and the caret set before its first character, so the
    // code below has a row to work on.
    store_.InsertPair(0, nullptr, nullptr, nullptr, 0, 0);
    layout_->FillRows(1, 1);
    layout_->SetCaret(1, 2, 0);
  }
  if (firstRow <= 1) {
    // Only the rows that changed: what the picture already shows stays.
    EditPainter::RepaintPlan plan = painter_->PlanRepaint();
    // An empty plan counts as painted: no device context is fetched, but the plan is still
    // remembered.
    bool painted = !plan.whole && plan.shift == 0 && plan.rows.empty();
    auto paint = [&](HDC__* dc) {
      painter_->Repaint(dc, plan);
      painted = true;
    };
    if (plan.whole) uiglue::OnClientDc(m_hWnd, paint);
    else if (!painted) uiglue::OnClientDcWithin(m_hWnd, painter_->RepaintBands(plan), paint);
    // If no device context could be had, paint did not run and the plan is dropped, so the next
    // plan is still made against what is really on the screen.
    if (painted) painter_->Remember(std::move(plan));
  } else {
    uiglue::OnClientDc(m_hWnd, [&](HDC__* dc) { painter_->Redraw(dc, firstRow); });
  }
  ++repaints_;
  // The range ends at 2 or more, because a scroll bar whose two ends are equal is hidden by the
  // platform. The position is the sentence number of the top row, not a row count.
  uiglue::SetVScroll(m_hWnd, 1, std::max(store_.GetCount(), 2), static_cast<int>(layout_->GetRowSentence(1)));
  if (!layout_->WordWrap()) uiglue::SetHScroll(m_hWnd, 0, DisplayLayout::kHorzRange, layout_->HorzPosition());
  ShowTextCaret(1);
}

int WEdit::RowsRepainted() const { return painter_ ? painter_->RowsRepainted() : 0; }

void WEdit::OnPaint() {
  // The empty callback is there for BeginPaint and EndPaint, which mark the window as painted;
  // without them the platform would keep sending WM_PAINT. The drawing itself is done by Redraw on
  // its own device context.
  uiglue::OnPaint(m_hWnd, [](HDC__*) {});
  // The window was painted over: nothing of the old picture can be kept.
  if (painter_) painter_->Forget();
  if (updateLock_ <= 0) Redraw(1);
}

// Ends one level of BeginUpdate. Just the call that brings the count to 0 lays out the rows again
// and paints, so nested updates cost one repaint; a call without a matching BeginUpdate does
// nothing.
void WEdit::EndUpdate() {
  if (updateLock_ > 0 && --updateLock_ == 0 && layout_) {
    // The top row stays where it was; if there was none, the layout starts at sentence 1, subline
    // 1.
    layout_->FillRows(std::max<std::uint32_t>(layout_->GetRowSentence(1), 1), std::max(layout_->GetRowSubline(1), 1));
    Redraw(1);
  }
}

// ---- caret ---------------------------------------------------------------------

void WEdit::ShowTextCaret(int show) {
  // The caret exists between OnSetFocus and OnKillFocus, so without the focus there is nothing to
  // show or hide.
  if (!hasFocus_ || !m_hWnd) return;
  if (show == 1) {
    PlaceCaret();
  } else if (show == 0 && caretShown_) {
    uiglue::Caret(m_hWnd, uiglue::kCaretHide);
    caretShown_ = 0;
  }
}

// Moves the caret to the layout's caret place, and the input method's window with it. If that
// place is on no visible row the caret is hidden, not moved.
void WEdit::PlaceCaret() {
  const CaretRecord& c = layout_->Caret();
  int x = 0, y = 0;
  if (PlaceToPoint(c.sentence, c.place, c.side, &x, &y) > 0) {
    uiglue::Caret(m_hWnd, uiglue::kCaretMove, x, y);
    uiglue::SetCompositionPoint(m_hWnd, x, y, font_);
    // The platform counts hide calls, and each needs its own show call. caretShown_ keeps the two
    // in step, so a caret already shown is not shown twice.
    if (!caretShown_) uiglue::Caret(m_hWnd, uiglue::kCaretShow);
    caretShown_ = 1;
  } else if (caretShown_) {
    uiglue::Caret(m_hWnd, uiglue::kCaretHide);
    caretShown_ = 0;
  }
}

void WEdit::OnSetFocus(CWnd*) {
  // Set before the layout test, so that SetFont and ShowTextCaret know about the focus even if
  // there is no layout to place a caret in yet.
  hasFocus_ = true;
  if (!layout_) return;
  uiglue::Caret(m_hWnd, uiglue::kCaretCreate, 0, 0, layout_->Metrics().lineHeight);
  caretShown_ = 0;
  PlaceCaret();
}

void WEdit::OnKillFocus(CWnd*) {
  if (caretShown_) uiglue::Caret(m_hWnd, uiglue::kCaretHide);
  // The caret is shared by the windows of a thread, so it is given up here and made again by the
  // next OnSetFocus.
  uiglue::Caret(m_hWnd, uiglue::kCaretDestroy);
  caretShown_ = 0;
  hasFocus_ = false;
}

// Left edge of a text column in client coordinates, before horizontal scrolling. With a lock
// column of 16, numbers of 40 and a source column of 300, side 0 starts at 59 and side 1 at 359.
int WEdit::TextLeft(int side) const {
  const int base = layout_->LockWidth() + layout_->NumberWidth() + kInnerMargin;
  return side == 0 ? base : base + layout_->SourceWidth();
}

int WEdit::TextWidth(std::uint32_t s, int side, int from, int to) {
  LineString line(kScratchCapacity);
  if (store_.GetLine(static_cast<int>(s), &line, side) < 0) return 0;
  int w = 0;
  // Advance takes the running width and returns the new one, so the characters have to be added up
  // in order from the left. A range reaching past the line's end is cut to it, and an empty range
  // gives 0.
  for (int p = std::max(from, 1); p <= std::min(to, line.Length()); ++p) w = layout_->Advance(w, line.Code(p));
  return w;
}

// Finds the client point of place q. The result is 1 for a place inside a row, 2 at the start of a
// wrapped row, 3 at the end of a row, 0 if the place is on no visible row and -1 without a layout.
// Callers test for more than 0; after 0 the point is not usable.
int WEdit::PlaceToPoint(std::uint32_t s, int q, int side, int* x, int* y) {
  if (!layout_) return -1;
  *x = TextLeft(side);
  *y = kInnerMargin;
  const int n = store_.GetLineLength(static_cast<int>(s), side);
  // Place 1 is treated as 2, the start of the line. A line of 5 characters allows the places 2 to
  // 11.
  q = std::clamp(q, 2, std::max(2 * n + 1, 2));
  for (int r = 1; r <= layout_->VisibleRows(); ++r) {
    const LayoutRow& row = layout_->Row(r);
    if (row.sentence != s) continue;
    const int end = side == 0 ? row.sourceEnd : row.translationEnd;
    // This sentence has a row here, but the asked side has no text in it; the other side may wrap
    // into more rows.
    if (end < 0) return 0;
    int v = 1;
    if (row.subline > 1) {
      const LayoutRow& prev = layout_->Row(r - 1);
      // A continued row begins one character after the end of the row above it, if that row
      // belongs to the same sentence.
      v = prev.sentence == s ? (side == 0 ? prev.sourceEnd : prev.translationEnd) + 1 : 1;
    }
    const int w = std::max(end, 1);
    // A row with characters 4 to 7 owns the places 8 to 15: 8 gives result 2 and 15 gives 3. The
    // end of one row and the start of the next thus differ, although both lie between characters 7
    // and 8. An empty row counts as one character wide so that place 2 is found on it.
    if (2 * v <= q && q <= 2 * w + 1) {
      const int result = (q == 2 * v && q > 2) ? 2 : (q == 2 * w + 1) ? 3 : 1;
      *y += layout_->Pitch() * (r - 1);
      *x -= layout_->HorzPosition();
      // Adds up the characters in front of the place: in a row starting at character 4, place 12
      // gives (12 - 1) / 2 = 5, so characters 4 and 5 are measured and x lands before character 6.
      if (q != 2 * v) *x += TextWidth(s, side, v, (q - 1) / 2);
      return result;
    }
  }
  return 0;
}

// Scrolls until place q of sentence s can be seen. Returns 0 if it was in view already, 1 if the
// rows were laid out for it, and a negative number on failure. It does not paint; that is left to
// the caller.
int WEdit::ScrollPlaceIntoView(std::uint32_t s, int q, int side) {
  if (!layout_ || s == 0 || static_cast<int>(s) > store_.GetCount()) return -1;
  int x, y;
  if (PlaceToPoint(s, q, side, &x, &y) > 0) return 0;
  // Has to come before the GetWrapEntry calls, which take a row number but no sentence and so
  // depend on the one counted here.
  const int count = layout_->CountSentenceRows(s);
  int f = count;
  for (int k = 1; k <= layout_->WrapCount(); ++k) {
    std::int16_t se, te;
    layout_->GetWrapEntry(k, &se, &te);
    const int end = side == 0 ? se : te;
    // Picks the first wrapped row whose last place reaches q. With rows ending at characters 7 and
    // 12 the last places are 15 and 25, so place 18 is on row 2. If no row matches, the sentence's
    // last row is used.
    if (end * 2 + 1 >= q || end < 1) {
      f = k;
      break;
    }
  }
  int lastIndex;
  const std::uint32_t last = layout_->GetLastRow(&lastIndex);
  const std::uint32_t first = layout_->GetRowSentence(1);
  int r;
  // A sentence at or below the last row is brought in at the bottom and one at or above the first
  // row at the top, which keeps the scrolling short in either direction.
  if (s > first && s >= last) r = layout_->ShowAtBottom(s, f);
  else if (s > first) r = 0;
  else r = layout_->FillRows(s, f);
  if (s == first && s == last && f > layout_->GetRowSubline(1) && f > layout_->Row(lastIndex).subline)
    r = layout_->ShowAtBottom(s, f);
  return r < 0 ? r : 1;
}

// Scrolls to the caret and repaints if that moved the rows. A result of 0 means nothing was
// painted, which is why callers that changed something go on with "if (EnsureCaretVisible() == 0)
// Redraw(1)".
int WEdit::EnsureCaretVisible() {
  if (!layout_) return -1;
  const CaretRecord c = layout_->Caret();
  const int r = ScrollPlaceIntoView(c.sentence, c.place, c.side);
  if (r > 0) Redraw(1);
  return r;
}

// Sets the caret by character position, dropping the selection and the correspondence marks.
// Returns -1 for a sentence number outside 1 to the count; pos itself is not checked here.
int WEdit::MoveCaret(std::uint32_t s, int pos, int side) {
  if (!layout_ || s == 0 || static_cast<int>(s) > store_.GetCount()) return -1;
  layout_->ClearSelection();
  layout_->ClearCorrespondence();
  // Position 4 becomes place 8, just before character 4; a position of 0 or less becomes place 1.
  layout_->SetCaret(s, pos <= 0 ? 1 : 2 * pos, side);
  // The next shift move or shift click selects from here.
  anchor_ = layout_->Caret();
  if (EnsureCaretVisible() == 0) Redraw(1);
  return 0;
}

// Reports the caret as a character position, not as a place. On -1 the outputs are left unset.
int WEdit::GetCaret(std::uint32_t* s, int* pos, int* side) const {
  if (!layout_) return -1;
  *s = layout_->Caret().sentence;
  *pos = layout_->CaretPosition();
  *side = layout_->Caret().side;
  return 0;
}

// ---- hit testing ---------------------------------------------------------------

int WEdit::RowFromY(int y, int mode) const {
  if (!layout_ || layout_->VisibleRows() <= 0) return -1;
  int last = -1;
  layout_->GetLastRow(&last);
  if (last < 0) last = 0;
  const int pitch = layout_->Pitch(), n = layout_->VisibleRows();
  // Row 0 stands for the strip above the text, so callers that need a real row must test for less
  // than 1.
  if (y < kInnerMargin) return 0;
  // Below the window the answer is the row after the last one if that row has a sentence,
  // otherwise the last row.
  if (y > kInnerMargin + pitch * n) return layout_->GetRowSentence(last + 1) ? last + 1 : last;
  // Rows count from 1: with a pitch of 20, y = 45 gives (45 - 3) / 20 + 1 = 3.
  const int r = (y - kInnerMargin) / pitch + 1;
  // Mode 1 moves a point in the blank space under the text up to the last row, as a click wants
  // it. Mode 0 returns the blank row, which MoveVertical uses to notice the end of the document.
  return mode == 1 && r > last ? last : r;
}

int WEdit::SentenceFromY(int y, std::uint32_t* sentence) const {
  const int r = RowFromY(y, 1);
  *sentence = r < 0 ? 0 : layout_->GetRowSentence(r);
  return r;
}

// Turns an x coordinate on a given row into the nearest caret place of that side. Returns 0 with
// place set, or -1 if the sentence cannot be laid out or has no row on this side.
int WEdit::PointToPlace(int x, std::uint32_t s, int row, int side, int* place) {
  int k = row < 0 ? 1 : layout_->GetRowSubline(row);
  // Called for its effect as well: the GetWrapEntry calls in endOf read the entries of this
  // sentence.
  if (layout_->CountSentenceRows(s) < 0) return -1;
  std::int16_t se, te;
  auto endOf = [&](int kk) {
    if (!layout_->GetWrapEntry(kk, &se, &te)) return -1;
    return static_cast<int>(side == 0 ? se : te);
  };
  while (endOf(k) < 0 && k >= 2) --k;
  // The loop before this steps back to the last row that has text on this side, for a click beside
  // the longer text of the other side.
  const int e = endOf(k);
  // An end of 0 is an empty line, where place 1 is a good answer; a negative end means there is no
  // entry to use.
  if (e <= 0) {
    *place = 1;
    return e == 0 ? 0 : -1;
  }
  const int prevEnd = k > 1 ? std::max(endOf(k - 1), 0) : 0;
  *place = 2 * prevEnd + 1;
  if (k == 1) *place = 1;
  const int offset = x - TextLeft(side) + kInnerMargin;
  if (offset <= kInnerMargin) return 0;
  // Converts the window coordinate to one inside the row, adding what has been scrolled off on the
  // left.
  const int o = offset - kInnerMargin + layout_->HorzPosition();
  LineString line(kScratchCapacity);
  store_.GetLine(static_cast<int>(s), &line, side);
  int left = 0;
  for (int i = 0; prevEnd + i + 1 <= e; ++i) {
    const int w = layout_->Advance(left, line.Code(prevEnd + i + 1)) - left;
    // The left half of a character gives the place before it, the right half the place after it.
    // If character 3 covers 16 to 24, an offset of 18 gives place 6 and 22 gives place 7.
    if (left <= o && o <= left + w / 2) {
      *place = 2 * (prevEnd + i + 1);
      return 0;
    }
    if (left + w / 2 < o && o <= left + w) {
      *place = 2 * (prevEnd + i + 1) + 1;
      return 0;
    }
    left += w;
  }
  *place = 2 * e + 1;
  // A point to the right of the text ends up here, with the place after the row's last character.
  return 0;
}

// Tells what lies under a client point: 0 source text, 1 translation text, 4 number column, 5 lock
// column, -1 nothing. place is set for text hits and stays 0 in the two columns, while sentence is
// set for all four.
int WEdit::HitTest(int x, int y, std::uint32_t* sentence, int* place) {
  if (!layout_) return -1;
  const int row = SentenceFromY(y, sentence);
  if (row < 0 || *sentence == 0) return -1;
  const int L = layout_->LockWidth(), N = layout_->NumberWidth();
  *place = 0;
  if ((style_ & kStyleLocks) && x < L) return 5;
  if ((style_ & kStyleNumbers) && x < L + N) return 4;
  // With a single column the whole text area is side 0, however far right the point is.
  const int side = x < L + N + layout_->SourceWidth() || !layout_->TwoColumns() ? 0 : 1;
  return PointToPlace(x, *sentence, row, side, place) < 0 ? -1 : side;
}

// ---- scrolling -----------------------------------------------------------------

int WEdit::ScrollLines(int rows) {
  // Returns 0 while updates are held back, -1 if the layout could not scroll and 1 after scrolling
  // and painting. DragStep relies on -1 meaning that nothing was painted.
  if (updateLock_ > 0) return 0;
  if (!layout_ || layout_->ScrollRows(rows) < 0) return -1;
  Redraw(1);
  return 1;
}

int WEdit::ScrollPage(int direction) {
  if (updateLock_ > 0 || !layout_) return 0;
  const int r = layout_->ScrollPage(direction);
  Redraw(1);
  return r;
}

// Puts the first row of sentence s at the top of the window. The caret stays where it is and may
// go out of view.
int WEdit::ScrollToSentence(std::uint32_t s) {
  if (updateLock_ > 0 || !layout_) return 0;
  if (s == 0 || static_cast<int>(s) > store_.GetCount()) return -1;
  const int r = layout_->FillRows(s, 1);
  Redraw(1);
  return r;
}

void WEdit::OnVScroll(int code, int pos) {
  switch (code) {
    case kLineUp: ScrollLines(-1); break;
    case kLineDown: ScrollLines(1); break;
    case kPageUp: ScrollPage(-1); break;
    case kPageDown: ScrollPage(1); break;
    case kThumbPosition:
    // The scroll range is set in sentences, so the thumb's position is a sentence number as it
    // stands; 0 or less is raised to 1.
    case kThumbTrack: ScrollToSentence(static_cast<std::uint32_t>(std::max(pos, 1))); break;
    case kTop: ScrollToSentence(1); break;
    case kBottom: ScrollToSentence(static_cast<std::uint32_t>(store_.GetCount())); break;
    default: break;
  }
}

LRESULT WEdit::OnVScrollMessage(WPARAM wParam, LPARAM) {
  // The low word is the scroll code and the high word the thumb position, read as a signed 16-bit
  // number.
  OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
  return 0;
}

// Returns 1 if the text moved and was painted. 0 covers held updates, word wrap, where there is
// nothing to scroll, and a position that changes nothing.
int WEdit::ScrollHorzTo(int pos) {
  if (updateLock_ > 0 || !layout_ || layout_->WordWrap()) return 0;
  if (layout_->SetHorzPosition(pos) == 0) return 0;
  Redraw(1);
  return 1;
}

void WEdit::OnHScroll(int code, int pos) {
  if (!layout_ || layout_->WordWrap()) return;
  // Steps are fractions of the text area: a client width of 800 leaves 794, so an arrow moves 99
  // and a page 397.
  const int inner = layout_->Metrics().clientWidth - 2 * kInnerMargin;
  const int now = layout_->HorzPosition();
  int step = 0;
  switch (code) {
    case kLineUp: step = -(inner / 8); break;
    case kLineDown: step = inner / 8; break;
    case kPageUp: step = -(inner / 2); break;
    case kPageDown: step = inner / 2; break;
    // The text moves when the thumb is let go; kThumbTrack falls to the default here, unlike in
    // OnVScroll.
    case kThumbPosition: ScrollHorzTo(std::min(pos, DisplayLayout::kHorzRange)); return;
    default: return;
  }
  if (step != 0) ScrollHorzTo(now + step);
}

LRESULT WEdit::OnHScrollMessage(WPARAM wParam, LPARAM) {
  OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
  return 0;
}

// ---- text ----------------------------------------------------------------------

void WEdit::SetModified(std::uint32_t s) {
  // Two marks are kept: one on the sentence in the store and one for the document as a whole.
  store_.MarkModified(static_cast<int>(s), 0);
  docModified_ = true;
}

// Lays out the rows again from sentence s on and paints. It does not move the caret or scroll to
// it; edits that may push the caret out of view call EnsureCaretVisible instead.
void WEdit::ChangedFrom(std::uint32_t s) {
  if (!layout_) return;
  layout_->RefillFrom(s);
  Redraw(1);
}

// Copies one side of a sentence into buffer as Shift-JIS. The buffer must hold 1025 bytes, or
// kTaggedTextBuffer bytes if tagFlag is 1. On failure the result is negative and the buffer holds
// an empty string, except for a null buffer.
int WEdit::GetText(std::uint32_t s, char* buffer, int side, int tagFlag) {
  if (!buffer) return -1;
  buffer[0] = '\0';
  LineString line(kScratchCapacity);
  if (store_.GetLine(static_cast<int>(s), &line, side) < 0) return -1;
  // With its HTML tags put back the text may pass a line's 1024 bytes.
  if (tagFlag == 1 && phrases_.RestoreTags(static_cast<int>(s), &line, side) < 0) return -1;
  const int n = line.ToSjisBuffer(buffer, tagFlag == 1 ? kTaggedTextBuffer : 1025);
  if (n < 0) buffer[0] = '\0';
  return n;
}

// Replaces one side of a sentence; a null text empties it. Caret, selection and docModified_ are
// not touched here.
int WEdit::SetText(std::uint32_t s, const char* text, int side) {
  LineString line(text ? text : "");
  const int r = store_.ReplaceLine(static_cast<int>(s), line, side, 0);
  if (r < 0) return r;
  // The mask keeps the low four bits and then clears the untouched bit: a status of 0x25 becomes
  // 0x1, so a lock survives the edit.
  store_.SetSentenceStatus(static_cast<int>(s), store_.GetSentenceStatus(static_cast<int>(s)) & 0xF & ~kStatusUntouched);
  ChangedFrom(s);
  return r;
}

// Inserts a pair behind sentence after, with 0 putting it in front of the first one. Null texts
// count as empty.
int WEdit::InsertSentence(std::uint32_t after, const char* source, const char* translation) {
  LineString src(source ? source : ""), trn(translation ? translation : "");
  const int r = store_.InsertPair(static_cast<int>(after), &src, &trn, nullptr, 0, 0);
  if (r < 0) return r;
  // Sentence 0 does not exist, so an insertion at the front refills from sentence 1.
  ChangedFrom(std::max<std::uint32_t>(after, 1));
  return r;
}

// Inserts a cell behind character after and puts the caret behind the new cell. A refused
// insertion beeps and returns the store's error; the caret then stays.
int WEdit::InsertChar(std::uint32_t s, int after, const CharCell& cell, int side) {
  const int is = static_cast<int>(s);
  store_.SetSentenceStatus(is, store_.GetSentenceStatus(is) & 0xF & ~kStatusUntouched);
  const int r = store_.InsertCharCell(is, after, cell, side);
  if (r < 0) {
    messages_->Beep();
    return r;
  }
  SetModified(s);
  // Typing at position 4 passes 3 for after; the new cell is character 4 and the caret goes to
  // place 10, just before character 5.
  layout_->SetCaret(s, 2 * (after + 2), side);
  layout_->RefillFrom(s);
  if (EnsureCaretVisible() == 0) Redraw(1);
  return r;
}

// Overwrites character pos, leaving the line's length alone, and puts the caret behind it. Callers
// that want the caret elsewhere have to set it afterwards, as SpreadMarking's caller does. A
// failure is silent.
void WEdit::PutChar(std::uint32_t s, int pos, const CharCell& cell, int side) {
  const int is = static_cast<int>(s);
  store_.SetSentenceStatus(is, store_.GetSentenceStatus(is) & 0xF & ~kStatusUntouched);
  if (store_.PutCharCell(is, pos, cell, side) < 0) return;
  SetModified(s);
  layout_->SetCaret(s, 2 * (pos + 1), side);
  ChangedFrom(s);
}

// Removes one character, or the whole sentence if both of its sides are empty. Caret, rows and
// painting are left to the caller.
int WEdit::DeleteChar(std::uint32_t s, int pos, int side) {
  const int is = static_cast<int>(s);
  store_.SetSentenceStatus(is, store_.GetSentenceStatus(is) & 0xF & ~kStatusUntouched);
  const bool empty = store_.GetLineLength(is, 0) < 1 && store_.GetLineLength(is, 1) < 1;
  const int r = empty ? store_.DeleteSentence(is) : store_.DeleteChar(is, pos, side);
  if (r < 0) return r;
  SetModified(s);
  return r;
}

int WEdit::SplitSentence() {
  // An in-line selection is replaced by the split. The caret is read after this, because the
  // deletion moves it.
  if (layout_->Selection().state & (kSelSource | kSelTranslation)) DeleteSelection(1);
  const CaretRecord c = layout_->Caret();
  // 9999 sentences is the limit here and in InsertLines.
  if (store_.GetCount() >= 9999) {
    messages_->Beep();
    messages_->Status(kMsgTooManySentences);
    return -101;
  }
  const int r = store_.SplitSentence(static_cast<int>(c.sentence), layout_->CaretPosition(), c.side);
  if (r < 0) {
    messages_->Beep();
    return r;
  }
  SetModified(c.sentence);
  // Place 2 is the start of the new sentence, which holds what stood behind the caret.
  layout_->SetCaret(c.sentence + 1, 2, c.side);
  layout_->RefillFrom(c.sentence);
  if (EnsureCaretVisible() == 0) Redraw(1);
  return 0;
}

// Joins the caret sentence to the end of the one before it; in the first sentence it does nothing
// and returns 0. A refusal by the user also returns 0, so 0 does not prove that a join took place.
int WEdit::JoinSentence() {
  const CaretRecord c = layout_->Caret();
  if (c.sentence < 2) return 0;
  // Taken before the join, since afterwards the seam can no longer be found. With 12 characters in
  // the previous line the caret goes to place 26, before character 13.
  const int prevLen = store_.GetLineLength(static_cast<int>(c.sentence) - 1, c.side);
  int r = store_.JoinSentence(static_cast<int>(c.sentence), c.side, 0);
  if (r == kErrTooManyTags) {
    // The two sentences' HTML tags cannot be kept together: the user decides.
    if (messages_->Box(kMsgJoinLosesTags, kBoxYesNoQuestion) != kBoxYes) {
      messages_->Status(kMsgJoinCancelled);
      return 0;
    }
    // The same call with its last argument 1 goes ahead in spite of the tags.
    r = store_.JoinSentence(static_cast<int>(c.sentence), c.side, 1);
  }
  if (r == kErrLineTooLong) {
    messages_->Beep();
    messages_->Status(kMsgJoinTooLong);
    return r;
  }
  if (r < 0) {
    messages_->Beep();
    messages_->Status(kMsgJoinFailed);
    return r;
  }
  SetModified(c.sentence - 1);
  layout_->SetCaret(c.sentence - 1, 2 * (prevLen + 1), c.side);
  layout_->RefillFrom(c.sentence - 1);
  if (EnsureCaretVisible() == 0) Redraw(1);
  return 0;
}

// Deletes the selected text. Returns 1 if something was deleted, 0 if there was nothing this
// method handles, such as a whole-sentence selection, and a negative number on failure, where the
// selection stays.
int WEdit::DeleteSelection(int mode) {
  SelectionRecord sel = layout_->Selection();
  if (sel.state == 0 || sel.state == kSelWholeSentences || sel.state == kSelCorrespondence) return 0;
  // Mode 1 clears the store's undo state first; typing, cut, paste and split pass it. Backspace
  // and Delete pass 0.
  if (mode == 1) store_.ClearUndoState(0);
  sel.state &= static_cast<std::uint16_t>(~kSelCorrespondence);
  SelectionPoint out;
  const int r = store_.DeleteSelection(&sel, &out);
  if (r < 0) {
    messages_->Beep();
    messages_->Status(kMsgDeleteFailed);
    return r;
  }
  layout_->ClearSelection();
  layout_->ClearCorrespondence();
  // The store hands back the caret's place; a placeholder sentence it put in
  // front of a whole-document deletion shifted the sentence by one.
  std::uint32_t at = out.sentence - ((sel.state & kSelPlaceholder) && out.sentence > 1 ? 1 : 0);
  // A deletion may remove the sentence the caret was to go to, so the number is brought back into
  // 1 to the count.
  at = std::clamp<std::uint32_t>(at, 1, static_cast<std::uint32_t>(std::max(store_.GetCount(), 1)));
  const int len = store_.GetLineLength(static_cast<int>(at), out.side);
  SetModified(at);
  // The store's pos is used as a place here, not as a character position. In a line of 5
  // characters the largest place allowed is 12, behind the last character.
  layout_->SetCaret(at, std::clamp<int>(out.pos, 1, 2 * std::max(len, 0) + 2), out.side);
  anchor_ = layout_->Caret();
  // The selection may have been made upwards, so the refill starts from whichever end comes first.
  layout_->RefillFrom(std::max<std::uint32_t>(std::min(sel.start.sentence, sel.end.sentence), 1));
  if (EnsureCaretVisible() == 0) Redraw(1);
  messages_->Status(kMsgDeleted);
  return 1;
}

// Flips the lock bit of a sentence and returns the new bit, 1 for locked and 0 for unlocked, or -1
// for a number outside the document.
int WEdit::ToggleLock(std::uint32_t s) {
  const int is = static_cast<int>(s);
  if (s == 0 || is > store_.GetCount()) return -1;
  const std::uint16_t status = store_.GetSentenceStatus(is);
  store_.SetSentenceStatus(is, (status ^ kStatusLock) & 0xF);
  // A lock change is a change of the document: it must not be lost unasked.
  SetModified(s);
  Redraw(1);
  return (status ^ kStatusLock) & kStatusLock;
}

// ---- clipboard -----------------------------------------------------------------

int WEdit::Copy() {
  // Returns 1 after copying, 0 with nothing to copy and -1 if the clipboard could not be filled. A
  // whole-sentence selection made in the number column is not copied.
  const SelectionRecord sel = layout_->Selection();
  const std::uint16_t state = sel.state & static_cast<std::uint16_t>(~kSelCorrespondence);
  if (state == 0 || state == kSelWholeSentences) return 0;
  messages_->WaitCursor(true);
  std::string text;
  int side = -1;
  LineString line(kScratchCapacity);
  char buf[2 * 1024 + 2];
  if (state == kSelSource || state == kSelTranslation) {
    // Both ends are included: positions 3 to 6 make 6 - 3 + 1 = 4 characters.
    const int first = std::max<int>(sel.start.pos, 1);
    LineString part(kScratchCapacity);
    if (store_.GetLine(static_cast<int>(sel.start.sentence), &line, sel.start.side) >= 0 &&
        line.CopyRange(first, sel.end.pos - first + 1, &part) >= 0 && part.ToSjisBuffer(buf, sizeof buf) >= 0)
      text = buf;
  } else {
    // The kind of selection goes along as the private value: 0 for source lines, 1 for translation
    // lines, 2 for both in turn. In-line text keeps -1. InsertLines uses it to put the lines back
    // on the right sides.
    side = state == 0x11 ? 0 : state == 0x12 ? 1 : 2;
    // The selection may run upwards; the lines are written in document order either way.
    const std::uint32_t a = std::min(sel.start.sentence, sel.end.sentence), b = std::max(sel.start.sentence, sel.end.sentence);
    for (std::uint32_t s = a; s <= b; ++s)
      for (int d = 0; d < 2; ++d) {
        // Leaves out the side that was not selected. With side 2 neither test holds, and source
        // and translation follow each other.
        if ((d == 0 && side == 1) || (d == 1 && side == 0)) continue;
        if (store_.GetLine(static_cast<int>(s), &line, d) < 0 || line.ToSjisBuffer(buf, sizeof buf) < 0) continue;
        text += buf;
        text += "\r\n";
      }
  }
  const bool ok = uiglue::ClipboardPut(m_hWnd, text, clipFormat_, side);
  messages_->WaitCursor(false);
  if (!ok) {
    messages_->Box(kMsgCopyFailed, 0x30);
    messages_->Beep();
    messages_->Status(kMsgCopyFailedStatus);
    return -1;
  }
  messages_->Status(kMsgCopied);
  return 1;
}

int WEdit::Cut() {
  const int r = Copy();
  // The selection is deleted just when the copy succeeded, so text that did not reach the
  // clipboard stays in the document.
  return r > 0 ? DeleteSelection(1) : r;
}

bool WEdit::CanPaste() const {
  if (layout_ && (layout_->Selection().state & (kSelWholeSentences | kSelSentences | kSelCorrespondence))) return false;
  return uiglue::ClipboardHasText();
}

// Lines of text as sentences after the caret sentence: on the caret's side
// (value 0 or 1), as source and translation lines in turn (2), or as
// sources. A line longer than a sentence holds is cut at a character.
int WEdit::InsertLines(const std::string& text, int side, int privateValue) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find_first_of("\r\n", pos);
    std::string l = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    // A CR with an LF counts as one line break, a CR or LF alone as one too. A break at the very
    // end of the text adds no empty line, but two breaks in a row do.
    pos = eol == std::string::npos ? text.size() : eol + ((text.compare(eol, 2, "\r\n") == 0) ? 2 : 1);
    while (l.size() > 1023) {
      std::size_t cut = 0;
      while (cut < l.size()) {
        // Walks from the start by whole characters, because a byte seen alone may be the second
        // half of one. Of 600 two-byte characters, 511 go into the first piece, since 1022 + 2
        // would pass 1023, and 178 bytes remain.
        const std::size_t n = IsSjisLeadByte(static_cast<unsigned char>(l[cut])) && cut + 1 < l.size() ? 2 : 1;
        if (cut + n > 1023) break;
        cut += n;
      }
      lines.push_back(l.substr(0, cut));
      l.erase(0, cut);
    }
    lines.push_back(l);
  }
  std::uint32_t after = layout_->Caret().sentence;
  int inserted = 0;
  BeginUpdate();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (store_.GetCount() >= 9999) {
      // The update is closed before the message box, so the window shows what was inserted while
      // the box is up.
      EndUpdate();
      messages_->Box(kMsgPasteTooManySentences, 0x30);
      // A partly finished paste reports how many sentences went in; -101 means there was no room
      // for even one.
      return inserted ? inserted : -101;
    }
    LineString a(lines[i].c_str()), empty("");
    const LineString* src = &a;
    const LineString* trn = &empty;
    // Lines belong to the source side unless the private value, or without one the caret's side,
    // says translation.
    if (privateValue == 1 || (privateValue < 0 && side == 1)) std::swap(src, trn);
    // With value 2 two lines make one sentence. An odd line at the end gets an empty translation.
    LineString b(privateValue == 2 && i + 1 < lines.size() ? lines[i + 1].c_str() : "");
    if (privateValue == 2) {
      trn = &b;
      ++i;
    }
    if (store_.InsertPair(static_cast<int>(after), src, trn, nullptr, 0, 0) < 0) break;
    // Moving on with every insertion keeps the lines in their order; a fixed number would reverse
    // them.
    ++after;
    ++inserted;
  }
  EndUpdate();
  return inserted;
}

// Pastes in one of two ways. Text without a line break that fits goes into the caret's line,
// replacing the selection; otherwise, or if mode is 1, the lines become new sentences after the
// caret sentence. Returns 1, 0 for empty text or a negative number.
int WEdit::Paste(int mode, int tabs) {
  if (!layout_ || layout_->Selection().state == kSelWholeSentences) return -1;
  std::string text;
  int value = -1;
  if (!uiglue::ClipboardGet(m_hWnd, &text, clipFormat_, &value)) {
    messages_->Beep();
    messages_->Status(kMsgPasteFailed);
    return -1;
  }
  if (text.empty()) return 0;
  if (store_.GetCount() == 0) store_.InsertPair(0, nullptr, nullptr, nullptr, 0, 0);
  const bool oneLine = text.find_first_of("\r\n") == std::string::npos;
  const CaretRecord c = layout_->Caret();
  const int lineBytes = store_.GetByteLength(static_cast<int>(c.sentence), 1, c.side);
  // Widening half-width kana can double the bytes, hence twice the size and one more.
  std::string wide(2 * text.size() + 1, '\0');
  if (oneLine && text.size() <= 1024) {
    wide.resize(HalfToFullWidthKana(wide.data(), text.c_str(), static_cast<std::uint16_t>(text.size())));
  }
  // Both the text as given and its widened form have to fit in the line's 1024 bytes. In a line of
  // 1000 bytes, 20 kana that widen to 40 bytes do not fit and become a sentence of their own.
  const bool fits = oneLine && text.size() <= 1024 && lineBytes + static_cast<int>(text.size()) <= 1024 &&
                    lineBytes + static_cast<int>(wide.size()) <= 1024;
  int r;
  if (fits && mode != 1) {
    if (layout_->Selection().state) DeleteSelection(1);
    // Read again, because DeleteSelection may have moved the caret since c was taken.
    const CaretRecord at = layout_->Caret();
    const int p = layout_->CaretPosition();
    LineString line(wide.c_str());
    r = store_.InsertLine(static_cast<int>(at.sentence), p - 1, line, at.side, 1);
    if (r >= 0) {
      SetModified(at.sentence);
      // The caret goes behind the pasted text: 4 characters pasted at position 3 give place 14,
      // before character 7.
      layout_->SetCaret(at.sentence, 2 * (p + line.Length()), at.side);
      anchor_ = layout_->Caret();
      ChangedFrom(at.sentence);
    }
  } else {
    if (layout_->Selection().state) DeleteSelection(1);
    // With breaks turned into tabs, InsertLines sees a single line. CR and LF are replaced one by
    // one, so a CR LF pair leaves two tabs.
    if (tabs)
      for (char& ch : text)
        if (ch == '\r' || ch == '\n') ch = '\t';
    r = InsertLines(text, c.side, value);
    if (r > 0) {
      SetModified(c.sentence);
      layout_->RefillFrom(c.sentence);
      Redraw(1);
    }
  }
  if (r < 0) {
    messages_->Beep();
    messages_->Status(kMsgPasteFailed);
    return r;
  }
  messages_->Status(kMsgPasted);
  return 1;
}

int WEdit::ImportClipboardText(int mode, int tabs) {
  if (!layout_) return -1;
  std::string text;
  int value = -1;
  // The clipboard is looked at before anything is changed, so mode 1 does not empty the document
  // for a clipboard without usable text. Paste reads it a second time.
  if (!uiglue::ClipboardGet(m_hWnd, &text, clipFormat_, &value) || text.empty() || text == "\r\n") return -1;
  if (mode == 1) {
    ResetContents(0);
  } else {
    // After the last sentence: the caret there, nothing selected.
    ClearSelection();
    const std::uint32_t last = store_.GetCount();
    if (last > 0) MoveCaret(last, 0, 0);
  }
  // Mode 1 makes Paste add sentences even if the text is one short line.
  const int r = Paste(1, tabs);
  // Paste refills the rows and the scroll range and marks the document. A
  // document made from the clipboard keeps no empty first sentence.
  if (mode == 1 && r > 0 && store_.GetCount() > 1 && store_.GetByteLength(1, 1, 0) == 0 &&
      store_.GetByteLength(1, 1, 1) == 0 && store_.DeleteSentence(1) >= 0) {
    MoveCaret(1, 0, 0);
    layout_->RefillFrom(1);
    Redraw(1);
  }
  return r;
}

// Puts the whole translation side on the clipboard. The value -1 means that no side is recorded,
// so a later paste goes by the caret's side. An empty document puts an empty text there.
int WEdit::CopyTranslationToClipboard() {
  const int length = GetSideTextLength(1);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  const int n = length > 0 ? GetSideText(length, text.data(), 1) : 0;
  // Drops the space for the closing NUL, which GetSideTextLength counts and GetSideText does not.
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  if (!uiglue::ClipboardPut(m_hWnd, text, clipFormat_, -1)) {
    messages_->Beep();
    return -1;
  }
  return 1;
}

// Lets the store take back its last change, then rebuilds what the layout keeps: selection, caret
// and rows. A negative result from the store is passed on with a beep.
int WEdit::Undo() {
  if (!layout_) return -1;
  SelectionRecord out;
  const int r = store_.Undo(&out);
  if (r < 0) {
    messages_->Beep();
    return r;
  }
  layout_->ClearSelection();
  layout_->ClearCorrespondence();
  const int count = store_.GetCount();
  // The end of the returned range gives the caret's sentence, or its start if the end has none.
  // The undo may have shortened the document, hence the limit.
  const std::uint32_t s = std::clamp<std::uint32_t>(out.end.sentence ? out.end.sentence : out.start.sentence, 1,
                                                    static_cast<std::uint32_t>(std::max(count, 1)));
  const int side = out.end.side == 1 ? 1 : 0;
  const int len = store_.GetLineLength(static_cast<int>(s), side);
  // The position here counts characters and is doubled into a place, with the spot behind the last
  // character as the furthest.
  layout_->SetCaret(s, 2 * std::clamp<int>(out.end.pos, 1, std::max(len + 1, 1)), side);
  anchor_ = layout_->Caret();
  SetModified(s);
  // The top row may belong to a sentence that is gone, so its number is limited to the count, and
  // to 1 in an empty document.
  layout_->FillRows(std::max<std::uint32_t>(std::min<std::uint32_t>(layout_->GetRowSentence(1), static_cast<std::uint32_t>(count)), 1),
                    std::max(layout_->GetRowSubline(1), 1));
  if (EnsureCaretVisible() == 0) Redraw(1);
  return r;
}

// ---- export --------------------------------------------------------------------

std::string WEdit::LineText(std::uint32_t s, int side) const {
  LineString line(kScratchCapacity);
  char buf[2 * 1024 + 2];
  // A sentence that cannot be read gives an empty string, the same as an empty line.
  if (store_.GetLine(static_cast<int>(s), &line, side) < 0 || line.ToSjisBuffer(buf, sizeof buf) < 0) return "";
  return buf;
}

// Fits a range into the document. With five sentences, 8 to 99 becomes 5 to 5. In an empty
// document both become 0, and the callers' loops, which start at 1 or more, do not run.
void WEdit::ExportRange(int* first, int* last) const {
  const int count = store_.GetCount();
  if (*first <= 0) *first = 1;
  *last = std::min(*last, count);
  *first = std::min(*first, *last);
}

int WEdit::ExportText(const char* path, int side, int first, int last) {
  // The HTML export takes over completely and is not given the range.
  if (htmlFlag_) return ExportHtml(path, side);
  ExportRange(&first, &last);
  std::string out;
  int paragraph = kNoParagraph;
  // One buffer serves the whole loop and is freed once after it.
  TextBuf text{};
  for (int s = std::max(first, 1); s <= last; ++s) {
    // A new paragraph that the work store knows is set off by an empty line.
    const int p = SentenceParagraph(static_cast<std::uint32_t>(s));
    if (p != paragraph && p != kNoParagraph && work_ && WorkStoreGetParagraph(work_, p, &text) > 0) out += "\n\n";
    paragraph = p;
    // Sentences with neither bit set are run together without a separator, so a paragraph comes
    // out as flowing text. Bit 0x20 sets a sentence off with empty lines, bit 0x40 gives it a line
    // of its own behind a tab and a star.
    const std::uint16_t status = store_.GetSentenceStatus(s);
    const std::string line = LineText(static_cast<std::uint32_t>(s), side);
    if (status & 0x20) out += "\n\n" + line + "\n\n";
    else if (status & 0x40) out += "\t* " + line + "\n";
    else out += line;
  }
  TextBufFree(&text);
  out += "\n";
  return WriteExport(path, out, kMsgTextSaved, kMsgTextSaveFailed);
}

// Writes a "--" line, the source and the translation for each sentence of the range.
int WEdit::ExportPairs(const char* path, int first, int last) {
  ExportRange(&first, &last);
  std::string out;
  for (int s = std::max(first, 1); s <= last; ++s)
    out += "--\n" + LineText(static_cast<std::uint32_t>(s), 0) + "\n" + LineText(static_cast<std::uint32_t>(s), 1) + "\n";
  return WriteExport(path, out, kMsgPairsSaved, kMsgPairsSaveFailed);
}

// Writes the finished text and reports the outcome under the caller's two message numbers. A null
// path counts as a failed write. Returns 0 or -1.
int WEdit::WriteExport(const char* path, const std::string& out, unsigned okId, unsigned failId) {
  messages_->WaitCursor(true);
  const bool ok = path && plat::writeFileAtomic(path, out);
  messages_->WaitCursor(false);
  if (!ok) {
    messages_->Beep();
    messages_->Status(failId);
    messages_->Box(failId, 0x30);
    return -1;
  }
  messages_->Status(okId);
  return 0;
}

bool WEdit::IsEmpty() const {
  const int count = store_.GetCount();
  // One sentence with both sides empty also counts as empty, because Redraw puts such a sentence
  // into a document that has none.
  return count == 0 || (count == 1 && store_.GetLineLength(1, 0) < 1 && store_.GetLineLength(1, 1) < 1);
}

int WEdit::GetSideTextLength(int side) const {
  if (store_.GetCount() == 0) return 0;
  // One byte for the closing NUL and two per line for the CR LF: lines of 10 and 4 bytes need 1 +
  // 12 + 6 = 19, the size GetSideText needs to copy everything.
  int n = 1;
  for (int s = 1; s <= store_.GetCount(); ++s) n += std::max(store_.GetByteLength(s, 1, side), 0) + 2;
  return n;
}

int WEdit::GetSideText(int size, char* buffer, int side) {
  if (!buffer) return -1;
  std::string all;
  for (int s = 1; s <= store_.GetCount(); ++s) all += LineText(static_cast<std::uint32_t>(s), side) + "\r\n";
  // With a size of 0 or less, buffer is not a buffer but the path of the file to write.
  if (size <= 0) {
    if (!plat::writeFileAtomic(buffer, all)) {
      messages_->Box(kMsgTextSaveFailed, 0x30);
      return -1;
    }
    return static_cast<int>(all.size());
  }
  // Whole lines while they fit with their terminator; a line that fits
  // without its "\r\n" ends the copy.
  std::size_t used = 0;
  for (int s = 1; s <= store_.GetCount(); ++s) {
    const std::string line = LineText(static_cast<std::uint32_t>(s), side);
    // One byte is held back for the closing NUL, which the line after the loop writes at used.
    const std::size_t room = static_cast<std::size_t>(size) - 1 - used;
    if (line.size() + 2 <= room) {
      std::memcpy(buffer + used, line.data(), line.size());
      std::memcpy(buffer + used + line.size(), "\r\n", 2);
      used += line.size() + 2;
    } else {
      if (line.size() <= room) {
        std::memcpy(buffer + used, line.data(), line.size());
        used += line.size();
      }
      break;
    }
  }
  buffer[used] = '\0';
  return static_cast<int>(used);
}

// ---- find and replace ----------------------------------------------------------

void WEdit::SetFindStrings(const char* find, const char* replace) {
  // A null pointer leaves the string in question as it was.
  if (find) findText_ = find;
  if (replace) replaceText_ = replace;
}

// Looks for the pattern in the caret's line, starting at the caret. On a match it selects it and
// sets caret and anchor around it; otherwise it returns -1 and changes nothing, so the caller can
// go on to the next line.
int WEdit::FindInLine(const LineString& pattern, int flags) {
  const CaretRecord c = layout_->Caret();
  const int p = layout_->CaretPosition();
  LineString line(kScratchCapacity);
  if (store_.GetLine(static_cast<int>(c.sentence), &line, c.side) < 0 || line.Length() == 0) return -1;
  const int r = line.FindFrom(pattern, p, flags);
  if (r <= 0) return -1;
  const int plen = pattern.Length();
  // A forward search reports the position behind the match, a backward one its first character. A
  // pattern of 3 characters and a result of 8 give characters 5 to 7.
  const int first = (flags & kFindForward) ? r - plen : r;
  const SelectionPoint a{c.sentence, static_cast<std::uint16_t>(first), c.side};
  const SelectionPoint b{c.sentence, static_cast<std::uint16_t>(first + plen - 1), c.side};
  layout_->SetSelection(a, b, 0);
  // The caret goes to the end of the match in the search's direction, so the next search starts
  // beyond it instead of finding it again. The anchor takes the other end.
  layout_->SetCaret(c.sentence, 2 * ((flags & kFindForward) ? first + plen : first), c.side);
  anchor_ = CaretRecord{c.sentence, static_cast<std::uint16_t>(2 * ((flags & kFindForward) ? first : first + plen)), c.side};
  return 0;
}

// Replaces the selected text if it matches the pattern. Returns -3 for a selection across
// sentences on one side, -4 for one over both sides, -1 for no usable selection and -2 if the text
// does not match; store errors are passed on.
int WEdit::ReplaceSelection(const LineString& pattern, const LineString& replacement, int flags) {
  const SelectionRecord sel = layout_->Selection();
  const std::uint16_t state = sel.state & static_cast<std::uint16_t>(~kSelCorrespondence);
  if (state == 0x11 || state == 0x12) return -3;
  if (state == 0x13) return -4;
  if (state != kSelSource && state != kSelTranslation) return -1;
  const int s = static_cast<int>(sel.start.sentence), side = sel.start.side;
  const int first = std::max<int>(sel.start.pos, 1), count = sel.end.pos - first + 1;
  LineString line(kScratchCapacity), selected(kScratchCapacity);
  if (count < 1 || store_.GetLine(s, &line, side) < 0 || line.CopyRange(first, count, &selected) < 0) return -1;
  // The match has to begin with the first selected character, which Find reports as 0.
  if (selected.Find(pattern, 1, flags | kFindForward) != 0) return -2;
  if (const int r = store_.DeleteRange(s, first, count, side); r < 0) return r;
  const int r = store_.InsertLine(s, first - 1, replacement, side, 0);
  if (r < 0) return r;
  SetModified(sel.start.sentence);
  layout_->ClearSelection();
  // The caret goes behind the replacement, so a forward search does not look into the text just
  // put in.
  layout_->SetCaret(sel.start.sentence, 2 * (first + replacement.Length()), side);
  anchor_ = layout_->Caret();
  ChangedFrom(sel.start.sentence);
  return r;
}

// Replaces the selection if bit 0x1 is set and returns 2; otherwise searches and returns 1 for a
// match and 0 for none. Negative results are errors. Null strings fall back on the stored ones,
// and flags of -1 on the last search's.
int WEdit::FindNext(int flags, const char* find, const char* replace) {
  if (!layout_) return -1;
  if (flags == -1) flags = searchFlags_;
  LineString pattern(find ? find : findText_.c_str());
  if (pattern.Length() == 0) return -1;
  if (flags & 0x1) {
    LineString replacement(replace ? replace : replaceText_.c_str());
    const int r = ReplaceSelection(pattern, replacement, flags);
    return r < 0 ? r : 2;
  }
  const CaretRecord c = layout_->Caret();
  const int count = store_.GetCount();
  if (flags & kFindForward) {
    for (int b = static_cast<int>(c.sentence); b <= count; ++b) {
      if (FindInLine(pattern, flags) >= 0) {
        if (EnsureCaretVisible() == 0) Redraw(1);
        return 1;
      }
      // FindInLine searches from the caret, so the caret itself is moved from line to line, here
      // to the start of the next one. The search stays on the caret's side and does not start over
      // at the top.
      if (b < count) layout_->SetCaret(static_cast<std::uint32_t>(b + 1), 1, c.side);
      else layout_->SetCaret(static_cast<std::uint32_t>(b), 2 * (store_.GetLineLength(b, c.side) + 1), c.side);
    }
  } else {
    for (int b = static_cast<int>(c.sentence); b >= 1; --b) {
      if (FindInLine(pattern, flags) >= 0) {
        if (EnsureCaretVisible() == 0) Redraw(1);
        return 1;
      }
      // Going backward, the caret enters the previous line at its end so that the whole line is
      // searched.
      if (b > 1) layout_->SetCaret(static_cast<std::uint32_t>(b - 1), 2 * (store_.GetLineLength(b - 1, c.side) + 1), c.side);
      else layout_->SetCaret(1, 1, c.side);
    }
  }
  EnsureCaretVisible();
  layout_->ClearSelection();
  anchor_ = layout_->Caret();
  Redraw(1);
  messages_->Status(kMsgSearchedToTheEnd);
  return 0;
}

// Fetches the selected text if the selection lies within one line; returns false for all other
// selections.
bool WEdit::InlineSelectionText(LineString* text) const {
  if (!layout_) return false;
  const SelectionRecord& sel = layout_->Selection();
  const std::uint16_t state = sel.state & static_cast<std::uint16_t>(~kSelCorrespondence);
  if (state != kSelSource && state != kSelTranslation) return false;
  LineString line(kScratchCapacity);
  const int first = std::max<int>(sel.start.pos, 1);
  return store_.GetLine(static_cast<int>(sel.start.sentence), &line, sel.start.side) >= 0 &&
         line.CopyRange(first, sel.end.pos - first + 1, text) >= 0;
}

// Replaces the current match, if one is selected, and goes on to the next. Without a matching
// selection the first call just finds one, so the user sees what the next call will replace.
int WEdit::ReplaceNext(int flags) {
  if (!layout_) return -1;
  LineString pattern(findText_.c_str()), selected(kScratchCapacity);
  if (InlineSelectionText(&selected) && selected.Find(pattern, 1, kFindForward) == 0) {
    const int r = FindNext(flags | 0x3, findText_.c_str(), replaceText_.c_str());
    if (r < 0) return r;
  }
  // Bit 0x1 is cleared so that this call searches instead of replacing again.
  return FindNext((flags & ~0x1) | kFindForward, findText_.c_str());
}

// Replaces from the caret to the end of the document in one update, so there is a single repaint.
int WEdit::ReplaceAll(int flags) {
  flags |= 0x3;
  BeginUpdate();
  int replaced = 0, r = ReplaceNext(flags);
  if (r > 0) {
    searchFlags_ = flags & ~0x1;
    // With nothing selected and two matches ahead, the call before the loop finds the first. The
    // next replaces it and finds the second, and the last replaces that and returns 0, so the
    // count is 2.
    for (; r > 0; r = ReplaceNext(flags)) ++replaced;
  }
  EndUpdate();
  // The last search finds nothing more: the beep that ends a replace-all.
  messages_->Beep();
  return replaced;
}

void WEdit::CloseFindDialog() {
  CFindReplaceDialog* d = findDialog_;
  // Cleared before the window goes, so that a notification sent on the way is not taken for one
  // from the current dialog.
  findDialog_ = nullptr;
  if (d && d->m_hWnd && !d->IsTerminating()) d->DestroyWindow();   // and the object with it
}

void WEdit::ShowFindReplaceDialog(int findOnly) {
  // A second call replaces the open dialog; there is one at a time.
  CloseFindDialog();
  if (!layout_) return;
  // An in-line selection prefills the find string; one across sentences is
  // dropped.
  const std::uint16_t state = layout_->Selection().state & static_cast<std::uint16_t>(~kSelCorrespondence);
  LineString selected(kScratchCapacity);
  if (InlineSelectionText(&selected)) {
    char buf[2 * 1024 + 2];
    if (selected.Length() > 0 && selected.ToSjisBuffer(buf, sizeof buf) >= 0) findText_ = buf;
  } else if (state & kSelSentences) {
    layout_->ClearSelection();
    anchor_ = layout_->Caret();
    Redraw(1);
  }
  DWORD flags = FR_HIDEWHOLEWORD;
  if (searchFlags_ & kFindForward) flags |= FR_DOWN;
  if (searchFlags_ & kFindExact) flags |= FR_MATCHCASE;
  auto* d = new CFindReplaceDialog;
  if (!d->Create(findOnly == 1, findText_.c_str(), replaceText_.c_str(), flags, this)) {
    delete d;
    return;
  }
  findDialog_ = d;
}

LRESULT WEdit::OnFindReplaceMessage(WPARAM, LPARAM lParam) {
  CFindReplaceDialog* d = CFindReplaceDialog::GetNotifier(lParam);
  // The message is registered system-wide and names its sender in lParam, so one from any other
  // dialog is ignored.
  if (!findDialog_ || d != findDialog_) return 0;
  const int matchCase = d->MatchCase() ? kFindExact : 0;
  int flags = 0, r = 0;
  if (d->IsTerminating()) {
    findText_ = d->GetFindString();
    replaceText_ = d->GetReplaceString();
    // The dialog is closing by itself, so the pointer is dropped without destroying anything. The
    // strings were saved above for the next time it opens.
    findDialog_ = nullptr;
    return 0;
  }
  findText_ = d->GetFindString();
  if (d->FindNext()) {
    flags = matchCase | (d->SearchDown() ? kFindForward : 0);
    r = FindNext(flags, findText_.c_str());
  } else if (d->ReplaceCurrent() || d->ReplaceAll()) {
    replaceText_ = d->GetReplaceString();
    // Replacing goes forward, whatever direction the dialog shows.
    flags = matchCase | 0x3;
    if (d->ReplaceAll()) {
      ReplaceAll(flags);   // beeps at its end
      return 0;
    }
    r = ReplaceNext(flags);
  } else {
    return 0;
  }
  // The flags are kept after a success, without the replace bit, for later FindNext calls with -1.
  if (r > 0) searchFlags_ = flags & ~0x1;
  else messages_->Beep();
  return 0;
}

// ---- keyboard ------------------------------------------------------------------

void WEdit::OnChar(UINT c, UINT, UINT) {
  if (!layout_) return;
  CharCode code;
  // A two-byte character arrives as two messages; the first byte waits in pendingLead_. The bytes
  // 0x82 and 0xA0 make the code 0x82A0.
  if (pendingLead_) {
    const unsigned lead = pendingLead_;
    pendingLead_ = 0;
    if (IsTrailByte(c & 0xFF)) {
      code = static_cast<CharCode>(lead << 8 | (c & 0xFF));
    } else {
      // pendingLead_ is already cleared, so this goes one level deep. The byte is handled afresh
      // and may itself be a lead byte.
      OnChar(c, 0, 0);   // the lone lead byte is dropped
      return;
    }
  } else if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
    pendingLead_ = c & 0xFF;
    return;
  } else {
    // Control characters other than the tab are dropped; Enter and Backspace are dealt with in
    // OnKeyDown.
    if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0xFF || c > 0xFF) return;
    // A single byte goes into the high half of the code: "A", 0x41, becomes 0x4100, in line with
    // kSpaceCode.
    code = static_cast<CharCode>((c & 0xFF) << 8);
  }
  messages_->ClearStatus();
  if (code == static_cast<CharCode>('\t' << 8) && (style_ & kStyleTabSwitchesSides)) return;
  // Correspondence marks are display only. They are cleared first so that they do not count as a
  // selection to delete.
  if (layout_->Selection().state & kSelCorrespondence) layout_->ClearCorrespondence();
  if (layout_->Selection().state) DeleteSelection(1);
  EnsureCaretVisible();
  const CaretRecord caret = layout_->Caret();
  const std::uint32_t s = caret.sentence;
  const int p = layout_->CaretPosition(), d = caret.side;
  CharCell prev;
  prev.code = 0;
  // The character before the caret, for marks that combine with it. At the start of a line
  // prev.code stays 0.
  if (p > 1) store_.GetCharCell(static_cast<int>(s), p - 1, &prev, d);
  CharCode prevCode = prev.code;
  // A result of 0 means there is nothing to insert: prevCode then holds the code that goes back
  // over the previous character below.
  const CharCode typed = ComposeKana(prevCode, code);
  if (typed) {
    CharCell cell;
    cell.flags = 0;
    cell.code = typed;
    cell.attribute = 0;
    cell.user = 0;
    if (InsertChar(s, p - 1, cell, d) < 0) {
      messages_->Status(kMsgLineFull, {static_cast<long>(s)});
    } else if (typed == kSpaceCode && KeyDown(VK_CONTROL)) {
      // A space typed with Ctrl is written once more with the default marking, over the cell that
      // InsertChar has just put at p.
      PutChar(s, p, CharCell{kLineFlags, kSpaceCode, kDefaultAttr, 0}, d);
    }
  } else {
    prev.code = prevCode;
    PutChar(s, p - 1, prev, d);
  }
  anchor_ = layout_->Caret();
}

// Moves the caret and selects from the anchor to it. The anchor stays, so repeated calls grow or
// shrink the same selection. Painting is left to the caller.
void WEdit::ExtendSelectionTo(const CaretRecord& to) {
  layout_->SetCaret(to.sentence, to.place, to.side);
  // Turns places into character positions: place 8, before character 4, gives 4, and place 9,
  // behind it, gives 5.
  const int ap = (anchor_.place + 1) / 2, cp = (to.place + 1) / 2;
  SelectionPoint a{anchor_.sentence, static_cast<std::uint16_t>(ap), anchor_.side};
  SelectionPoint b{to.sentence, static_cast<std::uint16_t>(cp), to.side};
  // Within one line the selection holds the characters between the two points.
  if (a.sentence == b.sentence && a.side == b.side) {
    if (ap == cp) {
      layout_->ClearSelection();
      return;
    }
    // An anchor at position 2 and a caret at 6 select characters 2 to 5, since the caret stands
    // before character 6. Taking the smaller one first makes a backward drag give the same range.
    a.pos = static_cast<std::uint16_t>(std::min(ap, cp));
    b.pos = static_cast<std::uint16_t>(std::max(ap, cp) - 1);
  }
  layout_->SetSelection(a, b, 0);
}

void WEdit::MoveOrExtend(const CaretRecord& to, bool shift) {
  if (shift) {
    ExtendSelectionTo(to);
    return;
  }
  layout_->SetCaret(to.sentence, to.place, to.side);
  layout_->ClearSelection();
  // A plain move starts over: the next selection begins here.
  anchor_ = layout_->Caret();
}

// Ctrl with an arrow: the character passed over takes the marking of the
// neighbour on the other side of the old caret (from 0: an unmarked space's).
void WEdit::SpreadMarking(const CaretRecord& c, int pos, int from) {
  CharCell cell, mark{kLineFlags, kSpaceCode, kDefaultAttr, 0};
  store_.GetCharCell(static_cast<int>(c.sentence), pos, &cell, c.side);
  if (from > 0) store_.GetCharCell(static_cast<int>(c.sentence), from, &mark, c.side);
  // The character itself is kept, and what surrounds its code in the cell comes from the
  // neighbour.
  mark.code = cell.code;
  PutChar(c.sentence, pos, mark, c.side);
  messages_->Status(kMsgAttributesChanged);
}

// Moves one character left or right on the caret's side, going over into the neighbouring sentence
// at either end of the line. At the ends of the document it beeps.
void WEdit::MoveHorizontal(int dir, bool shift, bool ctrl) {
  const CaretRecord c = layout_->Caret();
  const int p = layout_->CaretPosition();
  const int len = store_.GetLineLength(static_cast<int>(c.sentence), c.side);
  CaretRecord to = c;
  if (dir < 0) {
    if (p <= 1) {
      if (c.sentence <= 1) {
        messages_->Beep();
        return;
      }
      to.sentence = c.sentence - 1;
      to.place = static_cast<std::uint16_t>(2 * (store_.GetLineLength(static_cast<int>(to.sentence), c.side) + 1));
    } else {
      to.place = static_cast<std::uint16_t>(2 * (p - 1));
      // Passing over character p - 1 gives it the marking of character p. At the end of the line
      // there is no such character, and 0 asks for the default marking.
      if (ctrl && !shift) SpreadMarking(c, p - 1, p <= len ? p : 0);
    }
  } else {
    if (p > len) {
      if (static_cast<int>(c.sentence) >= store_.GetCount()) {
        messages_->Beep();
        return;
      }
      to.sentence = c.sentence + 1;
      to.place = shift ? 1 : 2;
    } else {
      to.place = static_cast<std::uint16_t>(2 * (p + 1));
      // At the start of the line p - 1 is 0, which again means the default marking.
      if (ctrl && !shift) SpreadMarking(c, p, p - 1);
    }
  }
  // Has to follow SpreadMarking, whose PutChar call moves the caret as well.
  MoveOrExtend(to, shift);
  if (EnsureCaretVisible() == 0) Redraw(1);
}

// Moves the caret one display row, not one sentence, by hit testing the same x one pitch higher or
// lower.
void WEdit::MoveVertical(int dir, bool shift) {
  const CaretRecord c = layout_->Caret();
  EnsureCaretVisible();
  int x = 0, y = 0;
  if (PlaceToPoint(c.sentence, c.place, c.side, &x, &y) <= 0) return;
  int ty = y + dir * layout_->Pitch();
  int row = RowFromY(ty, 0);
  if (row < 1 || row > layout_->VisibleRows()) {
    // At the edge of the window the text is scrolled by a row instead. The old y then lies on the
    // wanted row.
    if (layout_->ScrollRows(dir) <= 0) {
      messages_->Beep();
      return;
    }
    ty = y;
    row = RowFromY(ty, 0);
  }
  const std::uint32_t s = layout_->GetRowSentence(row);
  // A row without a sentence is the blank space below the text. The Redraw is needed because the
  // rows may have been scrolled above.
  if (s == 0) {
    messages_->Beep();
    Redraw(1);
    return;
  }
  int place = 1;
  if (PointToPlace(x, s, row, c.side, &place) < 0) place = 1;
  const CaretRecord to{s, static_cast<std::uint16_t>(std::max(place, 1)), c.side};
  MoveOrExtend(to, shift);
  Redraw(1);
}

void WEdit::OnKeyDown(UINT vk, UINT, UINT) {
  if (!layout_) return;
  const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
  const CaretRecord c = layout_->Caret();
  const int p = layout_->CaretPosition();
  switch (vk) {
    case VK_LEFT: MoveHorizontal(-1, shift, ctrl); break;
    case VK_RIGHT: MoveHorizontal(1, shift, ctrl); break;
    case VK_UP: MoveVertical(-1, shift); break;
    case VK_DOWN: MoveVertical(1, shift); break;
    // Home and End go to the ends of the whole sentence line, not of the wrapped row, and drop the
    // selection even with Shift down.
    case VK_HOME: MoveCaret(c.sentence, 1, c.side); break;
    case VK_END: MoveCaret(c.sentence, store_.GetLineLength(static_cast<int>(c.sentence), c.side) + 1, c.side); break;
    case VK_TAB:
      // The same style bit makes OnChar ignore the tab character, so the key does not also type
      // one.
      if ((style_ & kStyleTabSwitchesSides) && layout_->TwoColumns()) MoveCaret(c.sentence, 1, 1 - c.side);
      break;
    case VK_RETURN: {
      int x, y;
      // Out of view the first Enter only brings the caret back.
      if (PlaceToPoint(c.sentence, c.place, c.side, &x, &y) <= 0) EnsureCaretVisible();
      else SplitSentence();
      break;
    }
    case VK_BACK:
      if (layout_->Selection().state & (kSelSource | kSelTranslation)) {
        DeleteSelection(0);
      } else if (p > 1) {
        if (DeleteChar(c.sentence, p - 1, c.side) >= 0) {
          // DeleteChar leaves the caret alone, so it is moved to where the removed character
          // began.
          layout_->SetCaret(c.sentence, 2 * (p - 1), c.side);
          ChangedFrom(c.sentence);
        }
      } else {
        // At the start of the line Backspace joins the sentence to the previous one.
        JoinSentence();
      }
      anchor_ = layout_->Caret();
      break;
    case VK_DELETE:
      if (layout_->Selection().state & (kSelSource | kSelTranslation)) {
        DeleteSelection(0);
      } else if (p <= store_.GetLineLength(static_cast<int>(c.sentence), c.side)) {
        if (DeleteChar(c.sentence, p, c.side) >= 0) ChangedFrom(c.sentence);
      } else if (static_cast<int>(c.sentence) < store_.GetCount()) {
        // Delete at the end of a line is done as a Backspace at the start of the next sentence.
        layout_->SetCaret(c.sentence + 1, 2, c.side);
        JoinSentence();
      }
      anchor_ = layout_->Caret();
      break;
    default: break;
  }
}

// ---- mouse ---------------------------------------------------------------------

int WEdit::TestRegion(int x, int y, int type) const {
  // Returns 0 for a point inside the region, or a sum of bits: 1 above, 2 below, 4 left, 8 right.
  // Without a layout all four are set.
  if (!layout_) return 15;
  if (type == 1 && !(style_ & kStyleLocks)) return 8;
  const int L = layout_->LockWidth(), N = layout_->NumberWidth();
  const int S = layout_->SourceWidth(), T = layout_->TranslationWidth();
  const int r = layout_->Metrics().clientWidth, b = layout_->Metrics().clientHeight;
  int box[4] = {0, 0, r, b};
  auto set = [&](int l, int t, int rr, int bb) { box[0] = l, box[1] = t, box[2] = rr, box[3] = bb; };
  switch (type) {
    case 1: set(0, 0, L, b); break;
    // With a lock column of 16 and numbers of 40 this box runs from 16 to 56, so x = 70 gives 8,
    // to the right of it.
    case 2: set(L, 0, L + N, b); break;
    case 3: set(L + N, 0, L + N + S, b); break;   // the source area enlarged by the margin
    case 4: set(r - T, 0, r, b); break;
    // Both text columns together, the region of a text drag. Types without a case, such as 0,
    // stand for the whole client area.
    case 5: set(L + N, 0, r, b); break;
    default: break;
  }
  int code = 0;
  if (y < box[1]) code |= 1;
  if (y > box[3]) code |= 2;
  if (x < box[0]) code |= 4;
  if (x > box[2]) code |= 8;
  return code;
}

// Draws the lock mark at once, outside Redraw's plan, to show a press while the button is down.
// The sentence's status does not change.
void WEdit::PaintLockMarks(std::uint32_t s, int highlight) {
  if (updateLock_ > 0 || !layout_ || !m_hWnd) return;
  uiglue::OnClientDc(m_hWnd, [&](HDC__* dc) { painter_->PaintLockMarks(dc, s, highlight); });
}

void WEdit::PaintSentences(std::uint32_t first, int count, int highlight) {
  if (updateLock_ > 0 || !layout_ || !m_hWnd) return;
  uiglue::OnClientDc(m_hWnd, [&](HDC__* dc) { painter_->PaintSentences(dc, first, count, highlight); });
}

void WEdit::SelectSentenceRange(std::uint32_t a, std::uint32_t b) {
  layout_->SetSelection({a, 0, 4}, {b, 0, 4}, kSelWholeSentences);
  Redraw(1);
}

void WEdit::OnLButtonDown(UINT keys, CPoint pt) {
  uiglue::Focus(m_hWnd);
  mouseX_ = pt.x, mouseY_ = pt.y;
  ShowTextCaret(0);
  messages_->ClearStatus();
  if (!layout_ || !(style_ & kStyleNumbers)) return;
  std::uint32_t s = 0;
  int place = 0;
  const int hit = HitTest(pt.x, pt.y, &s, &place);
  if (hit == 0 || hit == 1) {
    const CaretRecord to{s, static_cast<std::uint16_t>(std::max(place, 1)), static_cast<std::int16_t>(hit)};
    const CaretRecord c = layout_->Caret();
    if (keys & kMkShift) {
      // A shift click at the caret's own character position clears the selection instead of
      // extending it.
      if (c.sentence == to.sentence && c.side == to.side && (c.place + 1) / 2 == (to.place + 1) / 2) layout_->ClearSelection();
      else ExtendSelectionTo(to);
      Redraw(1);
    } else {
      const bool had = layout_->ClearSelection() != 0;
      layout_->ClearCorrespondence();
      layout_->SetCaret(to.sentence, to.place, to.side);
      anchor_ = layout_->Caret();
      dragMode_ = kDragText;
      // If the rows did not move and nothing was selected, the picture is still right and no
      // repaint is needed. The caret hidden above comes back when the button is released.
      if (EnsureCaretVisible() == 0 && had) Redraw(1);
    }
  } else if (hit == 4) {
    dragMode_ = kDragSentences;
    // The anchor's sentence is where this drag began; its place and side are not used in column
    // drags.
    anchor_.sentence = s;
    SelectSentenceRange(s, s);
  } else if (hit == 5) {
    dragMode_ = kDragLock;
    anchor_.sentence = s;
    PaintLockMarks(s, 1);
    lockPress_ = 1;
  } else {
    return;
  }
  // Captured so that moves and the release still arrive when the pointer is outside the window.
  uiglue::Capture(m_hWnd, true);
}

LRESULT WEdit::OnMouseMoveMessage(WPARAM wParam, LPARAM lParam) {
  // Read as signed numbers, because with the mouse captured a point left of or above the window
  // has negative coordinates.
  mouseX_ = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  mouseY_ = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  if (!(wParam & kMkLButton) || dragMode_ < 0) return 0;
  if (TestRegion(mouseX_, mouseY_, 0) == 0) {
    // Inside the window each move makes a step, so the timer is stopped.
    if (timer_) KillTimer(kAutoScrollTimer), timer_ = 0;
    DragStep();
  } else if (!timer_) {
    // Outside, a pointer held still sends no moves, so the timer repeats the step and keeps the
    // scrolling going.
    timer_ = static_cast<unsigned>(SetTimer(kAutoScrollTimer, kAutoScrollMs));
  }
  return 0;
}

void WEdit::OnTimer(UINT_PTR id) {
  if (id == kAutoScrollTimer) DragStep();
}

// One step of a drag at the last mouse point: inside the drag's region the
// selection follows the pointer; outside, text and sentence drags scroll a
// row toward the pointer and a lock press lets go of its cell.
void WEdit::DragStep() {
  if (!layout_ || dragMode_ < 0) return;
  const int region = dragMode_ == kDragLock ? 1 : dragMode_ == kDragSentences ? 2 : 5;
  lastRegion_ = TestRegion(mouseX_, mouseY_, region);
  std::uint32_t s = 0;
  int place = 0;
  if (lastRegion_ != 0) {
    const bool above = (lastRegion_ & 1) != 0, below = (lastRegion_ & 2) != 0;
    if (dragMode_ == kDragSentences) {
      // 12 is left or right of the number column. Leaving it sideways drops the selection, and a
      // release there does not count as a click; coming back selects again from the anchor.
      if (lastRegion_ & 12) {
        layout_->ClearSelection();
        Redraw(1);
        return;
      }
      // The selection is taken to the outermost visible row before scrolling, so it grows with
      // every row that comes in.
      std::uint32_t edge = layout_->GetRowSentence(1);
      if (below) {
        int last = 0;
        edge = layout_->GetLastRow(&last);
      }
      if (edge == 0 || (!above && !below)) return;
      layout_->SetSelection({anchor_.sentence, 0, 4}, {edge, 0, 4}, kSelWholeSentences);
      // ScrollLines paints when it succeeds. At the end of the document it returns -1, and the
      // changed selection is painted here.
      if (ScrollLines(above ? -1 : 1) < 0) Redraw(1);
    } else if (dragMode_ == kDragText) {
      const int hit = HitTest(mouseX_, mouseY_, &s, &place);
      if (hit == 0 || hit == 1)
        ExtendSelectionTo(CaretRecord{s, static_cast<std::uint16_t>(std::max(place, 1)), static_cast<std::int16_t>(hit)});
      // Left or right of the text there is nothing to scroll, but the selection may have changed.
      if (!above && !below) {
        Redraw(1);
      } else if (ScrollLines(above ? -1 : 1) < 0) {
        Redraw(1);
      }
    } else {
      PaintLockMarks(anchor_.sentence, 0);
      lockPress_ = 0;
    }
    return;
  }
  const int hit = HitTest(mouseX_, mouseY_, &s, &place);
  if (hit < 0) return;
  if (dragMode_ == kDragSentences) {
    if (s == 0) return;
    SelectSentenceRange(anchor_.sentence, s);
  } else if (dragMode_ == kDragText) {
    if (hit != 0 && hit != 1) return;
    const CaretRecord to{s, static_cast<std::uint16_t>(std::max(place, 1)), static_cast<std::int16_t>(hit)};
    const CaretRecord c = layout_->Caret();
    // Many moves stay on the same place; these cost no repaint.
    if (c == to) return;
    ExtendSelectionTo(to);
    Redraw(1);
  } else if (s == anchor_.sentence) {
    // The mark is painted when the pressed state changes, not on every move.
    if (lockPress_ != 1) PaintLockMarks(s, 1);
    lockPress_ = 1;
  } else {
    if (lockPress_ != 0) PaintLockMarks(anchor_.sentence, 0);
    lockPress_ = 0;
  }
}

void WEdit::OnLButtonUp(UINT, CPoint pt) {
  // Kept for the decisions below; a negative mode means the button went down without starting a
  // drag.
  const int mode = dragMode_;
  if (mode >= 0) uiglue::Capture(m_hWnd, false);
  if (timer_) KillTimer(kAutoScrollTimer), timer_ = 0;
  mouseX_ = pt.x, mouseY_ = pt.y;
  // One more step at the release point, while dragMode_ is still set, so that the outcome fits
  // where the button was let go and not where the last move was.
  DragStep();
  if (mode == kDragLock) {
    // The lock changes if the button is released over the cell where it was pressed; moving away
    // before letting go cancels it.
    if (lockPress_ == 1) {
      PaintLockMarks(anchor_.sentence, 0);
      ToggleLock(anchor_.sentence);
    }
  } else if (mode == kDragSentences) {
    if (layout_ && layout_->Selection().state == kSelWholeSentences) {
      ShowTextCaret(1);
      // The drag is ended before the call, so whatever OnSentenceNumberClick does finds no drag in
      // progress.
      dragMode_ = -1, lockPress_ = -1;
      OnSentenceNumberClick(0);
      return;
    }
    if (layout_ && layout_->ClearSelection()) Redraw(1);
  } else if (mode >= 0) {
    Redraw(1);
  }
  ShowTextCaret(1);
  dragMode_ = -1, lockPress_ = -1;
  mouseY_ = -1;
}

// A second press in the lock or number column is a press of its own; in
// the text it selects the character under the pointer.
LRESULT WEdit::OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam) {
  const CPoint pt(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                  static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
  if (!layout_) return 0;
  std::uint32_t s = 0;
  int place = 0;
  const int hit = HitTest(pt.x, pt.y, &s, &place);
  if (hit == 4 || hit == 5) {
    OnLButtonDown(static_cast<UINT>(wParam), pt);
  } else if (hit == 0 || hit == 1) {
    // Places 2p and 2p + 1 both lie on character p.
    const int pos = std::max(place / 2, 1);
    // A double click behind the last character or on an empty line selects nothing.
    if (pos <= store_.GetLineLength(static_cast<int>(s), hit)) {
      layout_->SetSelection({s, static_cast<std::uint16_t>(pos), static_cast<std::int16_t>(hit)},
                            {s, static_cast<std::uint16_t>(pos), static_cast<std::int16_t>(hit)}, 0);
      Redraw(1);
    }
  }
  return 0;
}

LRESULT WEdit::OnSetCursorMessage(WPARAM, LPARAM lParam) {
  // Borders and scroll bars get the arrow.
  if (LOWORD(static_cast<std::uintptr_t>(lParam)) != kHtClient) {
    uiglue::SetCursorKind(uiglue::kCursorArrow);
    return TRUE;
  }
  // The pointer where it is now: the move that caused this message is not
  // recorded yet.
  int x = 0, y = 0;
  uiglue::PointerInClient(m_hWnd, &x, &y);
  std::uint32_t s = 0;
  int place = 0;
  const int hit = HitTest(x, y, &s, &place);
  uiglue::SetCursorKind(hit == 0 || hit == 1 ? uiglue::kCursorIBeam
                        : hit == 4           ? uiglue::kCursorTranslate
                        : hit == 5           ? uiglue::kCursorLock
                                             : uiglue::kCursorArrow);
  // TRUE tells the platform that the cursor is set, so that it does not put its own in its place.
  return TRUE;
}

}  // namespace textlib
