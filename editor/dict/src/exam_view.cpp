// The example viewer: layout of result lines into display lines, painting,
// selection, copying and the mouse and keyboard of the window.
#include "dict_ui/exam_view.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/afxwin.h"
#include "platform/ui/clipboard.h"

namespace dict {
namespace {

// Shows the result lines of a search in a window of its own. Source lines are wrapped into a table
// of display lines, each a byte range of one source line, and painting, hit testing, selection and
// copying all work on that table. The table holds line numbers and offsets, not text, so it has to
// be rebuilt whenever the list, the font or the text width changes. Display lines and columns
// count from 1, and columns count bytes. Clicks on the marks in the left margin go to the owner as
// insertions or deletions.
constexpr const char* kClassName = "WelmExamView";
constexpr int kSelectedTextMax = 1024;
constexpr unsigned kCmdCopy = 57634, kCmdSelectAll = 57642;
constexpr unsigned kCmdNext = 32834, kCmdPrev = 32833, kCmdSettings = 32969, kCmdOpenCollection = 32835;
constexpr unsigned kDlgNext = 1127, kDlgPrev = 1126, kDlgSearchUser = 1139;
constexpr unsigned kIdleUpdate = 0x0363;
constexpr unsigned kContextMenu = 0x007B;
constexpr unsigned kMenuId = 163, kCmdSearch = 32793;

// Lead bytes of two-byte Shift-JIS characters. Half-width kana lie between the two ranges and
// count as single bytes.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length of the character at s[i] (a lead byte at the end stands alone).
int CharLen(const char* s, int len, int i) {
  return IsLead(static_cast<unsigned char>(s[i])) && i + 1 < len ? 2 : 1;
}

LRESULT ViewProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  auto* v = reinterpret_cast<CExamView*>(GetWindowLongPtr(h, GWLP_USERDATA));
  if (!v && (msg == WM_NCCREATE || msg == WM_CREATE)) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    // The object arrives as the last argument of CreateWindowExA and is kept in the window's user
    // data. Messages that come before that, or after the destructor has cleared it, get default
    // handling.
    v = static_cast<CExamView*>(cs->lpCreateParams);
    SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(v));
  }
  if (!v) return DefWindowProcA(h, msg, wp, lp);
  return v->WindowProc(h, msg, wp, lp);
}

void RegisterViewClass() {
  // The initializer of a static runs once, so further viewers reuse the registered class.
  static bool done = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = ViewProc;
    wc.lpszClassName = kClassName;
    // Without this style Windows sends no double-click messages, and words could not be selected
    // that way.
    wc.style = CS_DBLCLKS;
    RegisterClass(&wc);
    return true;
  }();
  (void)done;
}

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  if (r <= l || b <= t) return;
  RECT rc;
  SetRect(&rc, l, t, r, b);
  HBRUSH br = CreateSolidBrush(c);
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

}  // namespace

// ---- kinds ----------------------------------------------------------------------

ExamKindStyle ExamStyleOf(int kind) {
  // Kinds with no case of their own look like English example lines, but their mark cannot be
  // clicked. For kinds -3 and 40 MarkClickable overrides the flag given here.
  switch (kind) {
    case -9: case -5: case -1: case kLineCut: return {0, 0, false};
    case -8: case -4: return {1, 0, false};
    case -7: case -6: return {1, 1, false};
    case -3: return {1, 0, true};
    case -2: return {3, 0, false};
    case 40: return {1, 1, true};
    case 50: return {0, 1, true};
    case 60: return {2, 1, true};
    case 101: return {1, 1, true};
    case kLineExamJapanese: case kLineCollEntry: return {1, 0, false};
    case kLineExamEnglish: case kLineCollMore: return {0, 1, true};
    case kLineExamNote: return {0, 0, false};
    case kLineUserJapanese: return {1, 0, true};
    default: return {0, 1, false};
  }
}

bool IsBreakChar(unsigned char c) {
  if (IsLead(c)) return true;
  // The test for 0 is needed because strchr also finds the terminator of its string.
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || (c != 0 && std::strchr("!&()*+,-./:;<=>?[\\]{}", c));
}

// ---- layout ---------------------------------------------------------------------

int ExamLineTable::Append(const ExamLineItem& item) {
  // Grown by 1000 items whenever fewer than 3 stay free; past 19,000 it
  // grows no more, so two items always stay free.
  if (capacity_ - Count() < 3) {
    // Rebuild treats -1000 as a full table and keeps the lines; other negative results discard
    // them.
    if (capacity_ > 19000) return -1000;
    capacity_ += capacity_ == 0 ? kFirstCapacity : kGrowth;
    items_.reserve(static_cast<std::size_t>(capacity_));
  }
  items_.push_back(item);
  return 0;
}

// Lays out source lines first to last. An empty page is passed with last one below first, so the
// loop does not run and the table stays empty. The capacity survives the clearing, and later
// rebuilds need not grow it again.
int ExamLineTable::Rebuild(const CDicLineList& list, int first, int last, const ExamMetrics& m) {
  items_.clear();
  cut_ = false;
  if (capacity_ == 0) capacity_ = kFirstCapacity;
  for (int n = first; n <= last && n >= 1; ++n) {
    int r = LayoutLine(list, n, m);
    if (r == -1000) {
      // The page does not fit: what fits stays, its last line marks the cut.
      ExamLineItem& lastItem = items_.back();
      // The last item is replaced, not followed by another. It keeps its source line number and
      // counts as a first piece, so DrawMark gives it a mark.
      lastItem = ExamLineItem{lastItem.line, 0, 0, kLineCut, 1};
      cut_ = true;
      return 0;
    }
    if (r < 0) {
      // A half-built table is not kept, so painting and hit testing never see part of a failed
      // layout.
      items_.clear();
      return r;
    }
  }
  return 0;
}

int ExamLineTable::LayoutLine(const CDicLineList& list, int line, const ExamMetrics& m) {
  DicLine src = list.GetLine(line);
  const char* t = src.text ? src.text : "";
  int len = static_cast<int>(std::strlen(t));
  // Piece lengths are stored in 16 bits, so longer text is cut to what they can hold.
  if (len > 0x7FFF) len = 0x7FFF;
  ExamKindStyle st = ExamStyleOf(src.kind);
  // Italic text is measured with the normal font, so the extra width of the slanted letters is
  // taken off the room instead.
  int avail = m.textWidth - m.indentUnit * st.indent - (st.font == 2 ? m.italicExtra : 0);
  if (len == 0 || src.kind == kLineBlank || avail <= 0) return Append({line, 0, 0, kLineBlank, 1});
  if (m.measure(t, len, st.font) <= avail) return Append({line, 0, static_cast<std::int16_t>(len), src.kind, 1});

  // Greedy wrapping: brk is the last place where a break is allowed and run the width since
  // pieceStart. With room for 8 equal letters, "hello world" overflows at offset 8; the break
  // after the blank gives "hello " (offset 0, length 6), "wo" is measured again, and the rest
  // becomes piece 2 (offset 6, length 5).
  int pieceStart = 0, brk = 0, run = 0;
  std::int16_t piece = 1;
  bool prevSingle = false;
  int i = 0;
  while (i < len) {
    int n = CharLen(t, len, i);
    bool dbl = n == 2;
    // A break is allowed before a double-byte character after a single-byte one.
    if (dbl && prevSingle && i > pieceStart) brk = i;
    run += m.measure(t + i, n, st.font);
    if (run > avail) {
      // Without an allowed break in this piece, the cut falls right before the character that
      // overflowed.
      int end = brk > pieceStart ? brk : i;
      // Not even one character fits. Going on would cut empty pieces forever.
      if (end == pieceStart) return -1;
      int r = Append({line, pieceStart, static_cast<std::int16_t>(end - pieceStart), src.kind, piece++});
      if (r < 0) return r;
      pieceStart = brk = end;
      run = i > end ? m.measure(t + end, i - end, st.font) : 0;
      continue;   // the current character is measured again in the new piece
    }
    if (IsBreakChar(static_cast<unsigned char>(t[i]))) brk = i + n;
    prevSingle = !dbl;
    i += n;
  }
  // The last piece is never empty, since a cut always leaves at least the current character for
  // the next piece.
  return Append({line, pieceStart, static_cast<std::int16_t>(len - pieceStart), src.kind, piece});
}

// ---- the window -------------------------------------------------------------------

CExamView::CExamView() = default;

CExamView::~CExamView() {
  if (hwnd_) {
    // Cleared first, because DestroyWindow sends messages that must no longer reach this object.
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  for (HFONT& f : fonts_)
    if (f) DeleteObject(f);
}

bool CExamView::Create(HWND parent, const RECT& rc, int id) {
  RegisterViewClass();
  hwnd_ = CreateWindowExA(WS_EX_CLIENTEDGE, kClassName, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rc.left, rc.top,
                          rc.right - rc.left, rc.bottom - rc.top, parent,
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, this);
  return hwnd_ != 0;
}

void CExamView::Init(CExamViewOwner* owner, CDicLookup* lookup, const LOGFONTA& font) {
  owner_ = owner;
  lookup_ = lookup;
  const COLORREF fixed[16] = {RGB(0, 0, 0),       RGB(255, 31, 31),   RGB(31, 255, 31),  RGB(31, 31, 255),
                              0,                  0,                  RGB(192, 192, 192), RGB(31, 127, 31),
                              RGB(127, 31, 31),   RGB(31, 31, 127),   0,                  0,
                              RGB(255, 255, 31),  RGB(255, 31, 255),  RGB(31, 127, 255), RGB(255, 255, 255)};
  std::copy(std::begin(fixed), std::end(fixed), colors_);
  // These four entries follow the user's system colours; painting refers to them by index.
  colors_[4] = GetSysColor(COLOR_WINDOWTEXT);
  colors_[5] = GetSysColor(COLOR_HIGHLIGHTTEXT);
  colors_[10] = GetSysColor(COLOR_HIGHLIGHT);
  colors_[11] = GetSysColor(COLOR_WINDOW);
  // Comes last, because it does the first layout and paints, which needs the lookup object and the
  // colours.
  SetViewFont(font);
}

// Makes the four variants that styles refer to by index: normal, bold, italic and underlined.
// Character set, weight, italic and underline of the given font are replaced.
void CExamView::SetViewFont(const LOGFONTA& font) {
  for (HFONT& f : fonts_)
    if (f) DeleteObject(f);
  for (int i = 0; i < 4; ++i) {
    LOGFONTA lf = font;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfWeight = i == 1 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = i == 2;
    lf.lfUnderline = i == 3;
    fonts_[i] = CreateFontIndirectA(&lf);
  }
  // The line height and margins found here are needed for the row count and the layout that
  // follow.
  UpdateMetrics();
  // Counts a partly visible row at the bottom as well: a height of 204 with lines of 16 gives 200
  // / 16 + 1 = 13.
  visible_ = clientH_ > 0 ? (clientH_ - 4) / lineHeight_ + 1 : 1;
  layoutFailed_ = Relayout(true) < 0;
  Repaint();
}

int CExamView::TextWidth(HDC dc, const char* s, int len, int font) const {
  SIZE sz;
  // Font 2 is measured with the normal font; -1 asks for the real italic one, which UpdateMetrics
  // uses to find the difference between them.
  int measureFont = font == 2 ? 0 : font == -1 ? 2 : font;
  SelectObject(dc, fonts_[measureFont < 0 || measureFont > 3 ? 0 : measureFont]);
  GetTextExtentPoint32A(dc, s, len, &sz);
  int w = sz.cx;
  if (font == 1) w -= boldOverhang_;
  else if (font == 2 || font == -1) w -= italicOverhang_;
  return w;
}

void CExamView::UpdateMetrics() {
  HDC dc = GetDC(hwnd_);
  TEXTMETRICA tm;
  SelectObject(dc, fonts_[0]);
  GetTextMetricsA(dc, &tm);
  lineHeight_ = std::max<int>(1, tm.tmHeight);
  indentUnit_ = 2 * tm.tmAveCharWidth;
  SIZE sz;
  GetTextExtentPoint32A(dc, "■", 2, &sz);
  // The mark is drawn 2 pixels from the left edge, which leaves 2 on its right as well.
  markWidth_ = sz.cx + 4;
  if (clientW_ >= 0) textWidth_ = clientW_ - markWidth_;
  SelectObject(dc, fonts_[2]);
  GetTextMetricsA(dc, &tm);
  italicOverhang_ = tm.tmOverhang;
  // The italic overhang must be set by now, since TextWidth subtracts it when it measures the
  // italic letter.
  italicExtra_ = TextWidth(dc, "A", 1, -1) - TextWidth(dc, "A", 1, 0);
  SelectObject(dc, fonts_[1]);
  GetTextMetricsA(dc, &tm);
  boldOverhang_ = tm.tmOverhang;
  // A font still selected in a device context cannot be deleted, so a stock font goes back in
  // before release. The other measuring and painting methods do the same.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  ReleaseDC(hwnd_, dc);
}

ExamMetrics CExamView::Metrics(HDC dc) const {
  ExamMetrics m;
  m.textWidth = textWidth_;
  m.indentUnit = indentUnit_;
  m.italicExtra = italicExtra_;
  // The function keeps the device context, so these metrics may be used only until that context is
  // released.
  m.measure = [this, dc](const char* s, int len, int font) { return TextWidth(dc, s, len, font); };
  return m;
}

const CDicLineList* CExamView::List() const {
  if (!lookup_) return nullptr;
  // A query of type 0x400 has its lines in the reference list, the others in the example list.
  return (lookup_->GetStatus() & 0xF00) == 0x400 ? &lookup_->ReferenceList() : &lookup_->ExampleList();
}

int CExamView::Relayout(bool rebuild) {
  // Showing or hiding the scroll bar sends WM_SIZE, which leads back here through OnSize. The
  // inner call does nothing, but OnSize has already stored the new width, and the loop below
  // notices it.
  if (inRelayout_) return 0;
  inRelayout_ = true;
  int r = 0;
  // Showing or hiding the scroll bar changes the width: lay out once more.
  for (int pass = 0; pass < 2; ++pass) {
    int width = textWidth_;
    if (rebuild && lookup_) {
      auto* list = const_cast<CDicLineList*>(List());
      int page = list->CurrentPage();
      int count = list->GetPageLength(page);
      int first = list->GetPageStart(page);
      HDC dc = GetDC(hwnd_);
      // An empty page gets a last line one below the first, which Rebuild takes as nothing to do.
      r = table_.Rebuild(*list, first, count > 0 ? first + count - 1 : first - 1, Metrics(dc));
      SelectObject(dc, GetStockObject(SYSTEM_FONT));
      ReleaseDC(hwnd_, dc);
    }
    if (r < 0) break;
    top_ = 1;
    UpdateScrollBar();
    // A second pass is needed only when the scroll bar changed the width. There is no third, so a
    // bar that comes and goes cannot keep the loop running.
    if (!rebuild || textWidth_ == width) break;
  }
  if (r >= 0) {
    sel_[0] = sel_[1] = ExamPoint{};
    // The caret on the first character is not the user's choice, so a search started from the
    // viewer must not take it as text.
    userSelection_ = false;
    if (table_.Count() > 0) {
      const ExamLineItem& it = table_.Item(1);
      int dbl = it.length > 0 && IsLead(static_cast<unsigned char>(PieceText(it)[0])) ? 1 : 0;
      sel_[0] = sel_[1] = ExamPoint{1, 1, dbl};
    }
  }
  inRelayout_ = false;
  return r;
}

void CExamView::UpdateScrollBar() {
  int lines = table_.Count();
  // The last visible row may be cut off, so the bar appears as soon as the lines reach visible_,
  // not only beyond it.
  bool show = lines >= visible_ && lines > 0;
  ShowScrollBar(hwnd_, SB_VERT, show);
  // The largest position is the last useful top line: 30 lines with 13 visible give 18.
  SetScrollRange(hwnd_, SB_VERT, 1, show ? lines - visible_ + 1 : 1, FALSE);
  SetScrollPos(hwnd_, SB_VERT, top_, TRUE);
}

void CExamView::Refresh() {
  // After a failed layout PaintAll shows an empty window until a later one succeeds.
  layoutFailed_ = Relayout(true) < 0;
  Repaint();
}

void CExamView::ResetSelection(bool repaint) {
  sel_[0] = sel_[1] = ExamPoint{};
  userSelection_ = false;
  if (repaint) Repaint();
}

void CExamView::Repaint() {
  if (!hwnd_) return;
  // The background is not erased, since painting covers the whole area itself; UpdateWindow then
  // paints at once.
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

const char* CExamView::PieceText(const ExamLineItem& it) const {
  const CDicLineList* list = List();
  if (!list || it.kind == kLineCut) return kCutText;
  // The text runs on past the end of the piece, so callers must limit it by the item's length.
  return list->GetLine(it.line).text + it.offset;
}

// ---- selection --------------------------------------------------------------------

void CExamView::Selection(ExamPoint* start, int* endLine, int* endColumn) const {
  const ExamPoint& a = sel_[0];
  const ExamPoint& b = sel_[1];
  // A drag to the left or upwards leaves the end before the start, so the two points are put in
  // order here. The end column takes in the second byte of a two-byte character: such a character
  // at column 5 gives 6, which is also the offset just behind it.
  bool aFirst = a.line < b.line || (a.line == b.line && a.column <= b.column);
  const ExamPoint& s = aFirst ? a : b;
  const ExamPoint& e = aFirst ? b : a;
  *start = s;
  *endLine = e.line;
  *endColumn = e.column + e.dbl;
}

// Joins the selected pieces: start piece from its column, middle pieces
// whole, end piece to its column; `sep` after every piece but the last. With
// a cap, a piece that would pass it ends the text.
static std::string JoinSelection(const CExamView& v, const char* sep, int cap,
                                 const std::function<const char*(const ExamLineItem&)>& textOf) {
  ExamPoint s;
  int endLine, endCol;
  v.Selection(&s, &endLine, &endCol);
  std::string out;
  if (s.line <= 0 || v.Lines().Count() == 0) return out;
  endLine = std::min(endLine, v.Lines().Count());
  for (int n = s.line; n <= endLine; ++n) {
    const ExamLineItem& it = v.Lines().Item(n);
    int from = n == s.line ? s.column - 1 : 0;
    int to = n == endLine ? std::min<int>(endCol, it.length) : it.length;
    // A column of 0 or one past the end of the piece is brought into range, so the part becomes
    // empty instead of reading outside the text.
    from = std::clamp(from, 0, static_cast<int>(it.length));
    std::string part(textOf(it) + from, static_cast<std::size_t>(std::max(0, to - from)));
    // The first piece is taken even when it alone passes the cap. Later pieces are taken whole or
    // not at all, so no character is split.
    if (cap > 0 && n != s.line && static_cast<int>(out.size() + part.size()) > cap) break;
    out += part;
    if (n != endLine) out += sep;
  }
  return out;
}

std::string CExamView::GetSelectedText() const {
  // Pieces are joined without a separator, so a word or sentence wrapped over two display lines
  // comes out whole for the search.
  return JoinSelection(*this, "", kSelectedTextMax, [this](const ExamLineItem& it) { return PieceText(it); });
}

std::string CExamView::CopyText() const {
  // Each display line becomes a line of its own in the copy, wrapped pieces included.
  return JoinSelection(*this, "\r\n", 0, [this](const ExamLineItem& it) { return PieceText(it); });
}

void CExamView::Copy() {
  if (sel_[0].line <= 0) return;
  std::string text = CopyText();
  // The clipboard needs movable memory. Once it has been handed over it belongs to the system, so
  // it is freed here only when the clipboard cannot be opened.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!h) return;
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  if (!OpenClipboard(hwnd_)) {
    GlobalFree(h);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

void CExamView::SelectAll() {
  if (table_.Count() == 0) return;
  sel_[0] = ExamPoint{1, 1, 0};
  // The length already counts both bytes of a final two-byte character, so dbl stays 0.
  sel_[1] = ExamPoint{table_.Count(), table_.Item(table_.Count()).length, 0};
  userSelection_ = true;
  Repaint();
}

void CExamView::SelectEntry(int line) {
  if (line < 1 || line > table_.Count()) return;
  // A wrapped source line fills several neighbouring items with the same line number, and the
  // selection is stretched over all of them. The caller has to repaint.
  int src = table_.Item(line).line;
  int first = line, last = line;
  while (first > 1 && table_.Item(first - 1).line == src) --first;
  while (last < table_.Count() && table_.Item(last + 1).line == src) ++last;
  sel_[0] = ExamPoint{first, 1, 0};
  sel_[1] = ExamPoint{last, std::max<int>(1, table_.Item(last).length), 0};
  userSelection_ = true;
}

bool CExamView::SelectWord(int line, int column) {
  if (line < 1 || line > table_.Count()) return false;
  const ExamLineItem& hit = table_.Item(line);
  if (hit.length == 0 || hit.kind == kLineCut) return false;
  // The whole source line: its pieces are consecutive display lines.
  int first = line;
  while (first > 1 && table_.Item(first - 1).line == hit.line) --first;
  const CDicLineList* list = List();
  const char* t = list->GetLine(hit.line).text;
  int len = static_cast<int>(std::strlen(t));
  // Converts a column of the piece into an offset in the source line: a piece that starts at
  // offset 40 and column 3 give 42.
  int pos = hit.offset + column - 1;
  if (pos < 0 || pos >= len) return false;

  enum Cls { kNone, kWord, kSep, kKanji, kHira, kKata, kJoin, kSym };
  auto classAt = [&](int i) -> Cls {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (CharLen(t, len, i) == 1) return IsBreakChar(c) ? kSep : kWord;
    unsigned char d = static_cast<unsigned char>(t[i + 1]);
    if (c >= 0x88) return kKanji;
    if (c == 0x82 && d > 0x9E) return kHira;
    if (c == 0x83 && d < 0xA0) return kKata;
    if (c == 0x81 && (d == 0x5B || d == 0x60 || d == 0x45)) return kJoin;
    return kSym;
  };
  // Character starts of the line, so that runs can be walked both ways.
  std::vector<int> starts;
  // Becomes the index of the character that contains pos, also when pos is its second byte.
  int at = -1;
  for (int i = 0; i < len; i += CharLen(t, len, i)) {
    if (i <= pos) at = static_cast<int>(starts.size());
    starts.push_back(i);
  }
  Cls c = classAt(starts[static_cast<std::size_t>(at)]);
  if (c == kSep) return false;
  // Words and kanji runs take in only their own class. Hiragana and katakana runs also take in the
  // joining marks, but not each other.
  auto belongs = [&](Cls k) {
    if (c == kWord || c == kKanji) return k == c;
    if (c == kHira || c == kKata) return k == c || k == kJoin;
    return false;
  };
  int a = at, b = at;
  // A symbol or a joining mark under the pointer is selected alone.
  if (c != kSym && c != kJoin) {
    while (a > 0 && belongs(classAt(starts[static_cast<std::size_t>(a - 1)]))) --a;
    while (b + 1 < static_cast<int>(starts.size()) && belongs(classAt(starts[static_cast<std::size_t>(b + 1)]))) ++b;
  }
  auto toPoint = [&](int byte) {
    // Finds the piece that holds the byte. Start and end are looked up separately, so a word
    // wrapped over two display lines is selected across both.
    for (int n = first; n <= table_.Count() && table_.Item(n).line == hit.line; ++n) {
      const ExamLineItem& it = table_.Item(n);
      if (byte >= it.offset && byte < it.offset + it.length)
        return ExamPoint{n, byte - it.offset + 1, CharLen(t, len, byte) == 2 ? 1 : 0};
    }
    return ExamPoint{};
  };
  sel_[0] = toPoint(starts[static_cast<std::size_t>(a)]);
  sel_[1] = toPoint(starts[static_cast<std::size_t>(b)]);
  // An end that no piece covers, for instance after the table was cut, drops the selection.
  if (sel_[0].line == 0 || sel_[1].line == 0) {
    sel_[0] = sel_[1] = ExamPoint{};
    return false;
  }
  userSelection_ = true;
  return true;
}

// ---- painting ----------------------------------------------------------------------

bool CExamView::MarkClickable(int kind) const {
  int st = lookup_ ? lookup_->GetStatus() : 0;
  // For these two kinds the state of the query decides, not the fixed style.
  if (kind == -3) return (st & 0x400) && (st & 0x1);
  if (kind == 40) return (st & 0x400) && (st & 0x2);
  return ExamStyleOf(kind).clickable;
}

void CExamView::DrawMark(HDC dc, const ExamLineItem& it, int y, bool pressed) {
  Fill(dc, 0, y, markWidth_, y + lineHeight_, pressed ? colors_[1] : colors_[6]);
  // Wrapped lines carry the mark on their first piece only; the others get the bare margin filled
  // above.
  if (it.piece != 1) return;
  int st = lookup_ ? lookup_->GetStatus() : 0;
  int query = st & 0xF00;
  const char* mark = nullptr;
  int color = 0;
  switch (it.kind) {
    case -4: mark = "▼"; color = 12; break;
    case kLineCut: mark = "▼"; color = 1; break;
    case -2: mark = "※"; color = 0; break;
    case -3:
      if (query == 0x100) { mark = "■"; color = 7; }
      else if (query == 0x400 && (st & 0xF) == 1) { mark = "●"; color = (st & 0x20) ? 8 : pressed ? 5 : 1; }
      else if (query == 0x400 && (st & 0xF) == 2) { mark = "◆"; color = (st & 0x20) ? 9 : (st & 0x10) ? 14 : 3; }
      break;
    case 40:
      if (MarkClickable(40)) { mark = "●"; color = pressed ? 5 : 1; }
      break;
    case 50: case 60: case 101: case kLineExamEnglish: case kLineCollMore:
      // A pressed mark changes colour, because the margin behind it then has colour 1 and the mark
      // would vanish.
      mark = "●"; color = pressed ? 5 : 1; break;
    case kLineExamJapanese: case kLineCollEntry:
      mark = "■"; color = query == 0x100 ? 7 : 2; break;
    case kLineUserJapanese: mark = "■"; color = 1; break;
    default: break;
  }
  if (!mark) return;
  SelectObject(dc, fonts_[0]);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colors_[color]);
  TextOutA(dc, 2, y, mark, 2);
}

void CExamView::PaintLine(HDC dc, int w) {
  int y = (w - 1) * lineHeight_ + 2;
  int n = top_ + w - 1;
  int right = std::max(clientW_, markWidth_);
  if (n < 1 || n > table_.Count()) {
    Fill(dc, 0, y, markWidth_, y + lineHeight_, colors_[6]);
    Fill(dc, markWidth_, y, right, y + lineHeight_, colors_[11]);
    return;
  }
  const ExamLineItem& it = table_.Item(n);
  // An anchor column of -1 means that the button went down on a mark, not in the text.
  bool pressed = pressedState_ == 1 && anchor_.column == -1 && n == anchor_.line;
  DrawMark(dc, it, y, pressed);
  Fill(dc, markWidth_, y, right, y + lineHeight_, colors_[11]);
  if (it.kind == kLineBlank || it.length == 0) {
    // The cut line has length 0 in the table but still shows its fixed text.
    if (it.kind != kLineCut) return;
  }
  ExamKindStyle st = ExamStyleOf(it.kind);
  const char* text = PieceText(it);
  int len = it.kind == kLineCut ? static_cast<int>(std::strlen(kCutText)) : it.length;
  bool link = it.kind == -6 || it.kind == -7;
  // Selected byte range of this line.
  int selFrom = len, selTo = len;
  ExamPoint s;
  int endLine, endCol;
  Selection(&s, &endLine, &endCol);
  // The selection is kept but not shown while the window lacks the focus.
  if (focus_ && s.line > 0 && !linkMode_ && n >= s.line && n <= endLine) {
    selFrom = n == s.line ? s.column - 1 : 0;
    selTo = n == endLine ? std::min(endCol, len) : len;
    selFrom = std::clamp(selFrom, 0, len);
    selTo = std::clamp(selTo, selFrom, len);
  }
  COLORREF fg = colors_[link ? 1 : 4], bg = colors_[11];
  COLORREF sfg = colors_[5], sbg = colors_[link ? 1 : 10];
  if (linkMode_) {
    selFrom = selTo = len;
    if (link && n == drag_.line) { fg = colors_[5]; bg = colors_[1]; }
  }
  SelectObject(dc, fonts_[st.font]);
  SetBkMode(dc, OPAQUE);
  int x = TextLeft(it.kind);
  // Each run starts where the one before it ended, so the three calls below must go from left to
  // right.
  auto run = [&](int from, int to, COLORREF f, COLORREF b) {
    if (to <= from) return;
    SIZE sz;
    GetTextExtentPoint32A(dc, text + from, to - from, &sz);
    RECT rc;
    SetRect(&rc, x, y, x + sz.cx, y + lineHeight_);
    SetTextColor(dc, f);
    SetBkColor(dc, b);
    ExtTextOutA(dc, x, y, ETO_OPAQUE, &rc, text + from, static_cast<UINT>(to - from), nullptr);
    x += sz.cx;
  };
  run(0, selFrom, fg, bg);
  run(selFrom, selTo, sfg, sbg);
  run(selTo, len, fg, bg);
}

void CExamView::PaintAll(HDC dc) {
  if (!lookup_ || lineHeight_ <= 0 || layoutFailed_) {
    PaintBlank(dc);
    return;
  }
  // The rows start 2 pixels down, so no row covers this strip.
  Fill(dc, 0, 0, std::max(clientW_, 0), 2, colors_[11]);
  for (int w = 1; w <= visible_; ++w) PaintLine(dc, w);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

void CExamView::PaintBlank(HDC dc) {
  Fill(dc, 0, 0, std::max(clientW_, 0), std::max(clientH_, 0), colors_[11]);
}

void CExamView::Paint(int top) {
  if (!lookup_ || lineHeight_ <= 0) return;
  // Brings any positive line into range: with 100 lines and 13 visible the last top line is 88.
  // When everything fits, the result is 1. Zero or less keeps the current top line.
  if (top > 0) top_ = std::max(1, std::min(top, table_.Count() - visible_ + 1));
  SetScrollPos(hwnd_, SB_VERT, top_, TRUE);
  Repaint();
}

void CExamView::ScrollBy(int n) {
  if (n == 0) return;
  int top = std::max(1, std::min(top_ + n, table_.Count() - visible_ + 1));
  // At either end nothing moves, so the repaint is spared.
  if (top == top_) return;
  Paint(top);
}

// ---- hit testing -------------------------------------------------------------------

int CExamView::LineFromY(int y) const {
  if (lineHeight_ <= 0) return 1;
  // Returns 0 for the strip above the rows and -1 below them. A row past the end of the table
  // still gives its number, so callers must compare it with the count.
  if (y < 2) return 0;
  int w = (y - 2) / lineHeight_ + 1;
  if (w > visible_) return -1;
  return top_ + w - 1;
}

ExamPoint CExamView::ColumnFromX(int line, int x) const {
  if (line < 1 || line > table_.Count()) return ExamPoint{line, 0, 0};
  const ExamLineItem& it = table_.Item(line);
  if (it.length == 0) return ExamPoint{line, 0, 0};
  const char* t = PieceText(it);
  int len = it.length;
  int left = TextLeft(it.kind);
  // A point left of the text counts as the first character, and one to the right of it as the
  // last.
  if (x < left) return ExamPoint{line, 1, CharLen(t, len, 0) == 2 ? 1 : 0};
  HDC dc = GetDC(hwnd_);
  int font = ExamStyleOf(it.kind).font;
  int edge = left, last = 0;
  ExamPoint p{line, 1, 0};
  for (int i = 0; i < len; i += CharLen(t, len, i)) {
    last = i;
    // Adds up character widths until the right edge passes x, so the character under the pointer
    // is found. Its column is that of its first byte, also when the pointer is over its right
    // half.
    edge += TextWidth(dc, t + i, CharLen(t, len, i), font);
    if (edge > x) {
      p = ExamPoint{line, i + 1, CharLen(t, len, i) == 2 ? 1 : 0};
      SelectObject(dc, GetStockObject(SYSTEM_FONT));
      ReleaseDC(hwnd_, dc);
      return p;
    }
  }
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  ReleaseDC(hwnd_, dc);
  return ExamPoint{line, last + 1, CharLen(t, len, last) == 2 ? 1 : 0};
}

// ---- mouse -----------------------------------------------------------------------

void CExamView::OnButtonDown(int x, int y) {
  SetFocus(hwnd_);
  if (table_.Count() == 0) return;
  int line = LineFromY(y);
  // A click below the text counts as one on the last line shown.
  if (line == -1 || line > table_.Count()) line = std::min(table_.Count(), top_ + visible_ - 1);
  if (line == 0) line = top_;
  line = std::min(line, table_.Count());
  if (x >= markWidth_) {
    timerFired_ = false;
    const ExamLineItem& it = table_.Item(line);
    if (it.kind == -6 || it.kind == -7) {
      linkMode_ = true;
      // Only the line matters for a link; OnMouseMove changes it as the pointer moves, and
      // PaintLine highlights that line.
      drag_ = ExamPoint{line, 0, 0};
    } else {
      anchor_ = ColumnFromX(line, x);
      drag_ = anchor_;
      sel_[0] = sel_[1] = anchor_;
      userSelection_ = false;
    }
    Repaint();
  } else {
    linkMode_ = false;
    ResetSelection(false);
    // Column -1 marks a press in the margin. Painting, moving and releasing test for it.
    anchor_ = ExamPoint{line, -1, 0};
    if (MarkClickable(table_.Item(line).kind)) {
      // The entry is selected when the button goes down, but the action waits for the release on
      // the same mark.
      SelectEntry(line);
      pressedKind_ = table_.Item(line).kind;
      pressedState_ = 1;
    } else {
      pressedKind_ = 0;
      pressedState_ = 0;
    }
    Repaint();
  }
  // With the mouse captured, moves and the release arrive even outside the window, and OnMouseMove
  // acts only while the capture is held.
  SetCapture(hwnd_);
}

void CExamView::DragTo(int x, int y) {
  int line;
  // Above or below the rows the view scrolls by one line, and the selection then reaches to the
  // first or last row shown.
  if (y < 2) {
    line = top_;
    ScrollBy(-1);
    line = top_;
  } else if (LineFromY(y) == -1) {
    ScrollBy(1);
    line = top_ + visible_ - 1;
  } else {
    line = LineFromY(y);
  }
  // Needs at least one line in the table, since the range would otherwise be empty.
  line = std::clamp(line, 1, table_.Count());
  ExamPoint p = ColumnFromX(line, x);
  // An empty line has no column, so its start is taken.
  if (p.column == 0) p.column = 1;
  if (p.line != drag_.line || p.column != drag_.column) {
    drag_ = p;
    // The moving end comes first and the anchor second; Selection puts them in order.
    sel_[0] = p;
    sel_[1] = anchor_;
    userSelection_ = true;
    Repaint();
  }
}

void CExamView::OnMouseMove(int x, int y) {
  if (GetCapture() != hwnd_) {
    // Kept for the timer, which repeats the drag from the last known position.
    lastX_ = x;
    lastY_ = y;
    return;
  }
  if (anchor_.column == -1) {
    if (pressedState_ >= 0 && pressedKind_ != 0) {
      // Leaving the mark releases its pressed look and coming back restores it, as with an
      // ordinary button.
      bool on = x < markWidth_ && LineFromY(y) == anchor_.line;
      int state = on ? 1 : 0;
      if (state != pressedState_) {
        pressedState_ = state;
        Repaint();
      }
    }
  } else if (linkMode_) {
    drag_.line = LineFromY(y);
    Repaint();
  } else if (table_.Count() > 0) {
    bool outside = y < 2 || LineFromY(y) == -1;
    if (outside) {
      // The first move outside starts the timer and scrolls once. Further moves there only update
      // the stored position, so the scrolling speed does not depend on how much the mouse moves.
      if (!timer_) {
        timer_ = SetTimer(hwnd_, kScrollTimer, 100, nullptr);
        DragTo(x, y);
      } else if (timerFired_) {
        // the timer repeats the move
      }
    } else {
      if (timer_) {
        KillTimer(hwnd_, kScrollTimer);
        timer_ = 0;
      }
      DragTo(x, y);
    }
  }
  lastX_ = x;
  lastY_ = y;
}

void CExamView::OnButtonUp(int x, int y) {
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (timer_) {
    KillTimer(hwnd_, kScrollTimer);
    timer_ = 0;
  }
  if (anchor_.column == -1 && pressedKind_ != 0 && pressedState_ >= 0) {
    int line = anchor_.line;
    bool onMark = x < markWidth_ && LineFromY(y) == line;
    int kind = pressedKind_;
    // The press is ended before the owner is called, since its message box handles messages of its
    // own while it is open.
    pressedKind_ = 0;
    pressedState_ = -1;
    Repaint();
    if (onMark && owner_) {
      if (kind == kLineUserJapanese) {
        if (owner_->AskYesNoText("指定例文をユーザ辞書から削除します。\nよろしいですか？")) {
          // Deletion goes by the item number of the source line, not by the display line.
          int item = List()->GetLine(table_.Item(line).line).item;
          int r = lookup_->Examples().DeleteUserExample(item);
          if (r < 0) owner_->MessageBoxWarningText("例文削除時に異常がありました。");
          owner_->OnViewCommand(kDlgSearchUser);
          SendMessage(GetParent(hwnd_), kIdleUpdate, 0, 0);
        }
      } else {
        // Both texts are empty unless the line is an English example or collection line, and
        // InsertExampleInto refuses empty English. Other marks therefore insert nothing.
        std::string en = EnglishOfLine(line), ja = JapaneseOfLine(line);
        owner_->InsertExample(ja.c_str(), en.c_str());
      }
    }
  } else if (linkMode_) {
    int line = LineFromY(y);
    if (line == drag_.line && line >= 1 && line <= table_.Count() &&
        (table_.Item(line).kind == -6 || table_.Item(line).kind == -7))
      ResetSelection(false);
    Repaint();
  }
  pressedState_ = -1;
  linkMode_ = false;
}

void CExamView::OnDoubleClick(int x, int y) {
  if (linkMode_ || table_.Count() == 0 || x < markWidth_) return;
  int line = LineFromY(y);
  if (line < 1 || line > table_.Count()) return;
  ExamPoint p = ColumnFromX(line, x);
  // The word replaces the caret that the first click of the pair has set.
  if (p.column > 0 && SelectWord(line, p.column)) Repaint();
}

std::string CExamView::EnglishOfLine(int line) const {
  const ExamLineItem& it = table_.Item(line);
  if (it.kind != kLineExamEnglish && it.kind != kLineCollMore) return "";
  return List()->GetLine(it.line).text;
}

std::string CExamView::JapaneseOfLine(int line) const {
  const ExamLineItem& it = table_.Item(line);
  if (it.kind != kLineExamEnglish && it.kind != kLineCollMore) return "";
  const CDicLineList* list = List();
  for (int n = it.line - 1; n >= 1; --n) {
    int k = list->GetLine(n).kind;
    if (k == kLineExamJapanese || k == kLineCollEntry || k == kLineUserJapanese) return list->GetLine(n).text;
  }
  return "";
}

// ---- cursor ----------------------------------------------------------------------

int CExamView::CursorAt(int x, int y) const {
  if (table_.Count() == 0) return 0;
  int line = LineFromY(y);
  if (line < 1 || line > table_.Count()) return 0;
  int kind = table_.Item(line).kind;
  // Over the text only link lines change the pointer; in the margin the mark decides, with a
  // separate picture for deleting.
  if (x >= markWidth_) return kind == -6 || kind == -7 ? 171 : 0;
  if (line >= 2 && MarkClickable(kind)) return kind == kLineUserJapanese ? 189 : 171;
  return 0;
}

// ---- context menu ----------------------------------------------------------------

bool CExamView::MenuItemEnabled(unsigned id) const {
  bool lines = table_.Count() > 0;
  const CDicLineList* list = List();
  switch (id) {
    // A simple click already selects one character, so copying is possible without a drag.
    case kCmdCopy: return lines && !GetSelectedText().empty();
    case kCmdSelectAll: return lines;
    case kCmdSearch: return false;
    case kCmdPrev: return list && list->HasPrevPage();
    case kCmdNext: return list && list->HasNextPage();
    default: return true;
  }
}

void CExamView::OnContextMenu(int x, int y) {
  SetFocus(hwnd_);
  CMenu menu;
  if (!menu.LoadMenu(kMenuId)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
    UINT id = popup->GetMenuItemID(i);
    // Separators have the id 0 and submenus -1; neither can be switched by command.
    if (id != 0 && id != static_cast<UINT>(-1))
      popup->EnableMenuItem(id, MF_BYCOMMAND | (MenuItemEnabled(id) ? MF_ENABLED : MF_GRAYED));
  }
  // With this flag the chosen id is returned, not sent as a message, so it is passed on below. It
  // is 0 when the menu was closed without a choice.
  UINT cmd = static_cast<UINT>(popup->TrackPopupMenu(TPM_RETURNCMD, x, y, nullptr));
  if (cmd && MenuItemEnabled(cmd)) WindowProc(hwnd_, WM_COMMAND, cmd, 0);
}

// ---- keyboard, scroll bar, size ------------------------------------------------------

void CExamView::OnKeyDown(unsigned vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (vk) {
    // A page is one line less than the visible rows, so one line of the old view stays as a link.
    case VK_PRIOR: ScrollBy(-(visible_ - 1)); break;
    case VK_NEXT: ScrollBy(visible_ - 1); break;
    case VK_HOME: Paint(1); break;
    // A number this large is brought back to the last top line by Paint.
    case VK_END: Paint(20000); break;
    case VK_UP: ScrollBy(shift ? -2 : -1); break;
    case VK_DOWN: ScrollBy(shift ? 2 : 1); break;
    case 'C':
      if (GetKeyState(VK_CONTROL) < 0) Copy();
      break;
    default: break;
  }
}

void CExamView::OnVScroll(int code, int pos) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (code) {
    case SB_LINEUP: ScrollBy(shift ? -2 : -1); break;
    case SB_LINEDOWN: ScrollBy(shift ? 2 : 1); break;
    case SB_PAGEUP: ScrollBy(-(visible_ - 1)); break;
    case SB_PAGEDOWN: ScrollBy(visible_ - 1); break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK: Paint(pos); break;
    case SB_TOP: Paint(1); break;
    case SB_BOTTOM: Paint(20000); break;
    default: break;
  }
}

void CExamView::OnSize(int cx, int cy) {
  int oldText = textWidth_;
  clientW_ = cx;
  clientH_ = cy;
  textWidth_ = std::max(0, cx - markWidth_ - 4);
  // Until Init has set the lookup object and the font, only the sizes are stored.
  if (lineHeight_ > 0 && lookup_) {
    visible_ = (cy - 4) / lineHeight_ + 1;
    // A new width needs new line breaks. A change of height alone keeps the table but still sets
    // the scroll bar again and returns to the top.
    layoutFailed_ = Relayout(textWidth_ != oldText) < 0;
    Repaint();
  }
}

LRESULT CExamView::WindowProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  // Messages arrive before CreateWindowExA has returned, so the handle is taken from the first of
  // them.
  if (!hwnd_) hwnd_ = h;
  int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      PaintAll(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    // Reports the background as erased; painting fills all of it, and erasing first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: OnSize(LOWORD(static_cast<std::uintptr_t>(lp)), HIWORD(static_cast<std::uintptr_t>(lp))); return 0;
    case WM_SETFOCUS: focus_ = true; Repaint(); return 0;
    case WM_KILLFOCUS: focus_ = false; Repaint(); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<unsigned>(wp)); return 0;
    case WM_CHAR: return 0;
    // The position comes in screen coordinates here, which is what the popup menu expects.
    case kContextMenu: OnContextMenu(x, y); return 0;
    case WM_SETCURSOR: {
      if (LOWORD(static_cast<std::uintptr_t>(lp)) != HTCLIENT) return DefWindowProcA(hwnd_, msg, wp, lp);
      POINT p;
      // This message carries a hit code instead of a position, so the pointer is asked for
      // directly.
      GetCursorPos(&p);
      ScreenToClient(hwnd_, &p);
      int c = CursorAt(p.x, p.y);
      // Our pictures of cursors 171 and 189: a hand and a cross.
      SetCursor(LoadCursorA(nullptr, c == 171 ? IDC_HAND : c == 189 ? IDC_CROSS : IDC_ARROW));
      return TRUE;
    }
    case WM_VSCROLL: OnVScroll(LOWORD(wp), static_cast<std::int16_t>(HIWORD(wp))); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(x, y); return 0;
    case WM_MOUSEMOVE: OnMouseMove(x, y); return 0;
    case WM_LBUTTONUP: OnButtonUp(x, y); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(x, y); return 0;
    case WM_TIMER:
      // A timer message may still be waiting after the timer was stopped, so timer_ is tested too.
      if (wp == kScrollTimer && timer_) {
        timerFired_ = true;
        DragTo(lastX_, lastY_);
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kCmdCopy: Copy(); break;
        case kCmdSelectAll: SelectAll(); break;
        case kCmdNext: if (owner_) owner_->OnViewCommand(kDlgNext); break;
        case kCmdPrev: if (owner_) owner_->OnViewCommand(kDlgPrev); break;
        // These two keep their own ids, which the dialog knows; the page commands above are
        // changed into the ids of its buttons.
        case kCmdSettings: case kCmdOpenCollection: if (owner_) owner_->OnViewCommand(LOWORD(wp)); break;
        default: break;
      }
      return 0;
    default: return DefWindowProcA(hwnd_, msg, wp, lp);
  }
}

}  // namespace dict
