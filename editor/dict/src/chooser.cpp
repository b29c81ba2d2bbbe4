// The translation-equivalent chooser: layout, placement, the choice and the
// look-up text, and the dialog with the window that shows it.
#include "dict/chooser.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/afxresource.h"
#include "platform/sjis.h"

namespace dict {

namespace {

// "□学習□" is what the learn check is measured by: its label with room for
// the box on the left and a blank on the right.
constexpr const char* kLearnMeasure = "□学習□";
constexpr const char* kLearnLabel = "学習";
constexpr const char* kLookUpLabel = "英和";
constexpr const char* kHelpLabel = "?";
constexpr int kButtonPad = 8;    // added to each button's text width
constexpr int kButtonRise = 6;   // added to the button height
constexpr int kMarginX = 4;
// Used only when the list font reports no external leading; the font's descent is added to it
// either way.
constexpr int kNoLeadingMargin = 2;

// The template of the chooser, for a program whose resources hold none. Its
// sizes do not matter: OnInitDialog lays everything out again.
const afx::DialogItemRes kTemplateItems[] = {
    {"LISTBOX", "", kEquivListId, 0, 0, 80, 60, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL},
    {"BUTTON", kLearnLabel, kEquivLearnId, 0, 60, 30, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"BUTTON", kHelpLabel, kEquivHelpId, 70, 60, 10, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {"BUTTON", kLookUpLabel, kEquivLookUpId, 50, 60, 20, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
const afx::DialogRes kTemplate[] = {{kEquivDialogId, 0, 0, 80, 72, WS_POPUP | WS_CAPTION | WS_SYSMENU, "",
                                     "ＭＳ Ｐゴシック", 10, kTemplateItems,
                                     static_cast<int>(sizeof kTemplateItems / sizeof kTemplateItems[0])}};

// A template already present under this id wins, and nothing is registered. The constructor calls
// this, so the template can be found before the dialog is created.
void ensureTemplate() {
  if (afx::findDialog(kEquivDialogId)) return;
  afx::ResourceSet set;
  set.dialogs = kTemplate;
  set.dialogCount = 1;
  afx::registerResources(set);
}

constexpr const char* kFaceClass = "WelmEquivChooser";

// The dialog pointer is put in the user data only after CreateWindowExA has returned, and
// OnDestroy clears it before destroying the window. Messages sent during creation or that teardown
// therefore find null and get the default handling.
LRESULT faceProc(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
  auto* dlg = reinterpret_cast<CEquivDlg*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (dlg) return dlg->faceMessage(msg, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void registerFaceClass() {
  static bool done = false;
  if (done) return;
  WNDCLASS wc;
  wc.lpfnWndProc = faceProc;
  wc.lpszClassName = kFaceClass;
  // Without CS_DBLCLKS the window would receive a second WM_LBUTTONDOWN in place of
  // WM_LBUTTONDBLCLK, and a double click on a row could not accept it.
  wc.style = CS_DBLCLKS;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClass(&wc);
  done = true;
}

// The screen rectangle of a window of the class library: its rectangle
// moved by every parent's origin.
RECT screenRectOf(const CWnd* w) {
  // A child at (10, 20) in a parent whose origin is (100, 50), itself without a parent, comes out
  // at (110, 70).
  RECT r;
  w->GetWindowRect(&r);
  for (const CWnd* p = w->GetParent(); p; p = p->GetParent()) {
    RECT pr;
    p->GetWindowRect(&pr);
    OffsetRect(&r, pr.left, pr.top);
  }
  return r;
}

// The thickness of one side; callers double it for a whole window. clientOrigin adds up the same
// system metrics, so a change here has to be made there too.
int frameX(const EquivMetrics& m) { return m.metric(SM_CXDLGFRAME) + m.metric(SM_CXBORDER); }
int frameY(const EquivMetrics& m) { return m.metric(SM_CYDLGFRAME) + m.metric(SM_CYBORDER); }

// The length is passed explicitly, so s needs no terminating NUL, and DT_NOPREFIX draws an '&' as
// it is instead of underlining the next letter. The font is put back afterwards; the transparent
// mode and the text colour stay set on dc.
void drawText(HDC dc, HFONT font, const RECT& r, std::string_view s, COLORREF color, UINT format) {
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  RECT rc = r;
  DrawTextA(dc, s.data(), static_cast<int>(s.size()), &rc, format | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

void drawButton(HDC dc, HFONT font, RECT r, const char* label) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  drawText(dc, font, r, label, GetSysColor(COLOR_BTNTEXT), DT_CENTER | DT_VCENTER);
}

}  // namespace

// ---- metrics -------------------------------------------------------------------

PlatformEquivMetrics::PlatformEquivMetrics(HFONT listFont)
    : dc_(CreateCompatibleDC(nullptr)),
      listFont_(listFont ? listFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) {
  // The font is selected only while it is measured. The destructor deletes the DC alone: the list
  // font stays with whoever supplied it.
  HGDIOBJ old = SelectObject(dc_, listFont_);
  GetTextMetricsA(dc_, &listTm_);
  SelectObject(dc_, old);
}

PlatformEquivMetrics::~PlatformEquivMetrics() { DeleteDC(dc_); }

SIZE PlatformEquivMetrics::extent(HFONT font, std::string_view s) const {
  SIZE sz;
  HGDIOBJ old = SelectObject(dc_, font);
  GetTextExtentPoint32A(dc_, s.data(), static_cast<int>(s.size()), &sz);
  SelectObject(dc_, old);
  return sz;
}

// Measures in the stock font that paintFace uses for the button labels, so the widths computed in
// equivLayout fit what is drawn.
SIZE PlatformEquivMetrics::fixedText(std::string_view s) const {
  return extent(static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT)), s);
}

SIZE PlatformEquivMetrics::listText(std::string_view s) const { return extent(listFont_, s); }

int PlatformEquivMetrics::metric(int sm) const { return GetSystemMetrics(sm); }

RECT PlatformEquivMetrics::desktop() const {
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// ---- layout ----------------------------------------------------------------------

std::vector<std::string> equivSplitItems(const char* items, std::size_t bytes, long count) {
  // Cuts a block of NUL-separated strings and stops at count items or at the end of the bytes,
  // whichever comes first. Empty strings between two NULs count as items, and a last string
  // without its NUL is still taken: the three bytes "a\0b" with count 5 give "a" and "b".
  std::vector<std::string> out;
  if (!items || count <= 0) return out;
  std::size_t at = 0;
  while (at < bytes && static_cast<long>(out.size()) < count) {
    const void* nul = std::memchr(items + at, '\0', bytes - at);
    std::size_t end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - items) : bytes;
    out.emplace_back(items + at, end - at);
    at = end + 1;
  }
  return out;
}

// The marker has to follow some text: a row that is nothing but the marker does not count as
// learned.
bool equivIsLearned(std::string_view text) {
  return text.size() > kLearnedMarker.size() && text.substr(text.size() - kLearnedMarker.size()) == kLearnedMarker;
}

// Builds the rows in a fixed order: the items, then the unlearn row, then the register row.
// extraCodes runs parallel to the rows after the items, which is what equivChoose relies on to
// turn a row number into a result.
EquivLayout equivLayout(const std::vector<std::string>& items, WORD flags, const EquivMetrics& m) {
  EquivLayout l;
  l.learnWidth = m.fixedText(kLearnMeasure).cx + kButtonPad;
  l.lookUpWidth = m.fixedText(kLookUpLabel).cx + kButtonPad;
  SIZE help = m.fixedText(kHelpLabel);
  l.helpWidth = help.cx + kButtonPad;
  l.buttonHeight = help.cy + kButtonRise;
  l.buttonsWidth = l.learnWidth + l.lookUpWidth + l.helpWidth;

  int leading = m.listExternalLeading();
  l.marginX = kMarginX;
  l.marginY = (leading > 0 ? leading : kNoLeadingMargin) + m.listDescent();
  l.itemHeight = m.itemHeight();

  int widest = 0;
  auto add = [&](const std::string& text) {
    l.rows.push_back(text);
    widest = std::max(widest, static_cast<int>(m.listText(text).cx) + l.marginX);
  };
  for (const std::string& it : items) {
    add(it);
    if (equivIsLearned(it)) l.learnedSeen = true;
  }
  l.count = static_cast<int>(items.size());
  if (l.learnedSeen) {
    add(kUnlearnRow);
    l.extraCodes[l.extraCount++] = kEquivUnlearn;
  }
  // The register row is offered only when the kEquivPosKnown bit is set and the kEquivPosList bit
  // is clear.
  if ((flags & kEquivPosKnown) && !(flags & kEquivPosList)) {
    add(kRegisterRow);
    l.extraCodes[l.extraCount++] = kEquivRegister;
  }
  // Together with the margin in add and the one in listWidth, the widest text gets three margins:
  // 100 pixels of text make a list 112 wide, before any scroll bar.
  widest += l.marginX;

  int n = static_cast<int>(l.rows.size());
  l.scroll = n > kEquivVisibleRows;
  if (!l.scroll) {
    l.listWidth = widest + l.marginX;
    l.listHeight = l.itemHeight * n + l.marginY;
  } else {
    l.listWidth = widest + m.metric(SM_CXVSCROLL) + l.marginX;
    l.listHeight = l.itemHeight * kEquivVisibleRows + l.marginY;
  }
  // The list and the button strip share one width, the larger of the two, so the right-aligned
  // buttons end at the list's edge.
  l.listWidth = l.buttonsWidth = std::max(l.listWidth, l.buttonsWidth);
  // A row wider than the desktop is clipped: the window stays on it.
  RECT desk = m.desktop();
  // The last 2 pixels leave space for the shift in equivPlacement. On a desktop 800 wide with a 4
  // pixel frame, room is 790, the window is 798 wide at most, and x becomes 800 - 798 - 1 = 1,
  // still on the desktop.
  int room = desk.right - desk.left - 2 * frameX(m) - 2;
  if (l.listWidth > room) l.listWidth = l.buttonsWidth = std::max(room, 0);
  return l;
}

// popup is an offset from the parent's top left corner, with the window 2 pixels below it; without
// a parent popup is ignored and the window is centred on the desktop.
RECT equivPlacement(const EquivLayout& l, const RECT* parent, POINT popup, const EquivMetrics& m) {
  int w = l.listWidth + 2 * frameX(m);
  int h = l.listHeight + 2 * frameY(m) + l.buttonHeight + m.metric(SM_CYCAPTION);
  RECT desk = m.desktop();
  int x, y;
  if (parent) {
    x = parent->left + popup.x;
    y = parent->top + popup.y + 2;
    // The whole window, frame included, stays on the desktop.
    if (x + w >= desk.right) x = desk.right - w - 1;
    // With a desktop bottom of 600, a height of 200 and y at 450, the window would end at 650, so
    // y becomes 399 and the window ends at 599.
    if (y + h >= desk.bottom) y = desk.bottom - h - 1;
  } else {
    x = desk.left + (desk.right - desk.left - w) / 2;
    y = desk.top + (desk.bottom - desk.top - h) / 2;
  }
  return RECT{x, y, x + w, y + h};
}

// Rows below l.count are equivalents; those after them take their code from extraCodes. With 3
// items and 2 extra rows, row 4 gives extraCodes[1], and index is still 4. A selection outside the
// rows returns the choice as constructed.
EquivChoice equivChoose(int selected, const EquivLayout& l) {
  EquivChoice c;
  if (selected < 0 || selected >= l.count + l.extraCount) return c;
  c.accepted = true;
  c.result = selected < l.count ? kEquivChosen : l.extraCodes[selected - l.count];
  c.index = static_cast<short>(selected);
  return c;
}

// Takes the head of the row up to the first double-byte character, '*' or "<<"; a single '<' stays
// in the word. One leading blank is dropped, a trailing one is kept: " study 学習" gives "study ". A
// row that starts with a double-byte character gives an empty string.
std::string equivLookUpText(std::string_view row) {
  std::size_t end = 0;
  while (end < row.size()) {
    unsigned char b = static_cast<unsigned char>(row[end]);
    if (plat::isSjisLead(b) || b == '*') break;
    if (b == '<' && end + 1 < row.size() && row[end + 1] == '<') break;
    ++end;
  }
  std::string_view word = row.substr(0, end);
  if (!word.empty() && word.front() == ' ') word.remove_prefix(1);
  return std::string(word);
}

// ---- the dialog --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEquivDlg, CDialog)
  ON_WM_DESTROY()
  ON_BN_CLICKED(kEquivHelpId, OnHelpButton)
  ON_BN_CLICKED(kEquivLearnId, OnLearnClicked)
  ON_BN_CLICKED(kEquivLookUpId, OnLookUpEquivalent)
  ON_LBN_SELCHANGE(kEquivListId, OnListSelChange)
END_MESSAGE_MAP()

CEquivDlg::CEquivDlg(CWnd* parent) : CDialog(kEquivDialogId, parent) { ensureTemplate(); }

// OnDestroy sets m_hFace to 0, so a face window already taken down there is not destroyed a second
// time.
CEquivDlg::~CEquivDlg() {
  if (m_hFace) ::DestroyWindow(m_hFace);
}

void CEquivDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kEquivListId, m_list);
  DDX_Control(dx, kEquivLearnId, m_learn);
  DDX_Control(dx, kEquivHelpId, m_help);
  DDX_Control(dx, kEquivLookUpId, m_lookUp);
}

// Computes the layout and mirrors its rows into the list box, so that a list index and an index
// into m_layout.rows mean the same row. Painting reads the text from the layout and the selection
// from the list box.
void CEquivDlg::FillList() {
  PlatformEquivMetrics platform(m_pFont);
  // m refers either to the supplied metrics or to the local object, without a copy, so platform
  // has to stay alive as long as m is used.
  const EquivMetrics& m = m_pMetrics ? *m_pMetrics : platform;
  std::vector<std::string> items = equivSplitItems(m_pszItems, m_nItemsBytes, m_nCount);
  // The count is corrected to what the buffer really held: 8 announced but 5 found gives 5.
  // OnLookUpEquivalent uses it to tell equivalents from the extra rows.
  m_nCount = static_cast<short>(items.size());
  m_layout = equivLayout(items, m_wFlags, m);
  m_list.ResetContent();
  for (const std::string& row : m_layout.rows) m_list.AddString(row.c_str());
  m_nExtra = static_cast<short>(m_layout.extraCount);
  std::copy(std::begin(m_layout.extraCodes), std::end(m_layout.extraCodes), m_extraCodes);
  // The first row starts out selected, so Enter accepts it at once.
  m_list.SetCurSel(0);
  m_nTop = 0;
  if (m_layout.scroll) m_list.ModifyStyle(0, WS_VSCROLL);
  else m_list.ModifyStyle(WS_VSCROLL, 0);
  m_nListWidth = m_layout.listWidth;
  m_nListHeight = m_layout.listHeight;
  m_nButtonsWidth = m_layout.buttonsWidth;
  m_nButtonHeight = m_layout.buttonHeight;
  m_wLearnWidth = static_cast<WORD>(m_layout.learnWidth);
  m_wLookUpWidth = static_cast<WORD>(m_layout.lookUpWidth);
  m_wHelpWidth = static_cast<WORD>(m_layout.helpWidth);
}

BOOL CEquivDlg::OnInitDialog() {
  // The base call comes first because it attaches the control members through DoDataExchange;
  // FillList and the MoveWindow calls below need them.
  CDialog::OnInitDialog();
  m_baseUnits[0] = kDialogBaseX;
  m_baseUnits[1] = kDialogBaseY;
  SetWindowText(m_pszCaption ? m_pszCaption : "");
  FillList();

  PlatformEquivMetrics platform(m_pFont);
  const EquivMetrics& m = m_pMetrics ? *m_pMetrics : platform;
  RECT parent{};
  bool hasParent = m_pParentWnd && m_pParentWnd->m_hWnd;
  if (hasParent) parent = screenRectOf(m_pParentWnd);
  // Needs the layout from FillList. The result is kept in screen coordinates, and the face window
  // and paintFace take their size from it.
  m_rcWindow = equivPlacement(m_layout, hasParent ? &parent : nullptr, m_ptPopup, m);
  MoveWindow(m_rcWindow.left, m_rcWindow.top, m_rcWindow.right - m_rcWindow.left, m_rcWindow.bottom - m_rcWindow.top);

  int bh = m_nButtonHeight;
  m_list.MoveWindow(0, 0, m_nListWidth, m_nListHeight);
  // Two horizontal dialog units from the left, a unit being a quarter of the base width: a base of
  // 8 gives 4 pixels.
  m_learn.MoveWindow(m_baseUnits[0] * 2 / 4, m_nListHeight + 2, m_wLearnWidth, bh);
  m_learn.SetCheck(m_nLearn);
  // The visible style set here also decides whether paintFace draws the box and whether
  // faceMessage lets it be clicked.
  m_learn.ShowWindow((m_wFlags & kEquivLearnAvail) ? SW_SHOW : SW_HIDE);
  m_help.MoveWindow(m_nListWidth - m_wHelpWidth, m_nListHeight, m_wHelpWidth, bh);
  // Placed leftwards from the list's right edge: with a list 200 wide, help 16 and look-up 40,
  // help starts at 184 and look-up at 144.
  m_lookUp.MoveWindow(m_nListWidth - m_wHelpWidth - m_wLookUpWidth, m_nListHeight, m_wLookUpWidth, bh);

  registerFaceClass();
  // The window the user sees and types into, laid exactly over the dialog's rectangle. WS_POPUP
  // gives it no caption or frame of its own, which is why paintFace draws both. If it cannot be
  // made, m_hFace stays 0 and the painting helpers do nothing.
  m_hFace = CreateWindowExA(WS_EX_TOPMOST, kFaceClass, m_pszCaption ? m_pszCaption : "", WS_POPUP,
                            m_rcWindow.left, m_rcWindow.top, m_rcWindow.right - m_rcWindow.left,
                            m_rcWindow.bottom - m_rcWindow.top, 0, nullptr, nullptr, nullptr);
  if (m_hFace) {
    // Has to precede ShowWindow and SetFocus, so that the messages they cause already reach
    // faceMessage.
    SetWindowLongPtr(m_hFace, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(this));
    ::ShowWindow(m_hFace, SW_SHOW);
    ::SetFocus(m_hFace);
  }
  return TRUE;
}

// The member and the window's back pointer are both cleared before the window is destroyed, so
// nothing sent during its destruction comes back into this dialog.
void CEquivDlg::OnDestroy() {
  if (m_hFace) {
    HWND f = m_hFace;
    m_hFace = 0;
    SetWindowLongPtr(f, GWLP_USERDATA, 0);
    ::DestroyWindow(f);
  }
}

// Enter and a double click on the face both arrive here. The result and index are stored before
// EndDialog; a refused selection beeps and leaves the dialog open.
void CEquivDlg::OnOK() {
  EquivChoice c = equivChoose(m_list.GetCurSel(), m_layout);
  if (!c.accepted) {
    MessageBeep(0);
    m_list.SetFocus();
    return;
  }
  m_nResult = c.result;
  m_nIndex = c.index;
  EndDialog(IDOK);
}

void CEquivDlg::OnCancel() {
  m_nResult = kEquivCancelled;
  m_nIndex = -1;
  CDialog::OnCancel();
}

void CEquivDlg::OnHelpButton() {
  AfxMessageBox("訳語を選んで Enter を押すと、その訳語に変わります。\n"
                "「英和」は選んだ訳語を英和辞書で引きます。",
                MB_OK | MB_ICONINFORMATION);
}

// Copied at each click, so m_nLearn holds the box's state whether the dialog is then accepted or
// cancelled.
void CEquivDlg::OnLearnClicked() { m_nLearn = static_cast<short>(m_learn.GetCheck()); }

void CEquivDlg::OnLookUpEquivalent() {
  int i = m_list.GetCurSel();
  // The unlearn and register rows lie from m_nCount on and are no words to look up, so they are
  // refused like a missing selection.
  if (i < 0 || i >= m_nCount) {
    MessageBeep(0);
    m_list.SetFocus();
    return;
  }
  CString row;
  m_list.GetText(i, row);
  std::string word = equivLookUpText(row.view());
  // The dialog stays open after the look-up, and without a handler the button has no effect.
  if (m_showDictionary) m_showDictionary(word.c_str());
}

void CEquivDlg::OnListSelChange() { showRow(m_list.GetCurSel()); }

// Keeps the top row within range, so callers may pass any number: with 14 rows and ten visible,
// the top stays between 0 and 4, and with ten rows or fewer it is 0.
void CEquivDlg::scrollTo(int top) {
  int n = static_cast<int>(m_layout.rows.size());
  m_nTop = std::clamp(top, 0, std::max(0, n - kEquivVisibleRows));
  if (m_hFace) InvalidateRect(m_hFace, nullptr, TRUE);
}

// Scrolls as little as shows the row (none: repaints only).
void CEquivDlg::showRow(int row) {
  // With the top at 0 and ten rows visible, row 12 moves the top to 3, so rows 3 to 12 show. The
  // last branch leaves the top alone but still repaints, since the highlight may have moved.
  if (row >= 0 && row < m_nTop) scrollTo(row);
  else if (row >= m_nTop + kEquivVisibleRows) scrollTo(row - kEquivVisibleRows + 1);
  else scrollTo(m_nTop);
}

// Where the list begins inside the face window, past the drawn frame and caption. Painting and
// mouse handling both shift by this point, so what is drawn and what is hit agree.
POINT CEquivDlg::clientOrigin() const {
  int fx = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
  int fy = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYBORDER);
  return POINT{fx, fy + GetSystemMetrics(SM_CYCAPTION)};
}

// y counts from the top of the list, and half the vertical margin lies above the first row. With a
// margin of 4, rows 12 high and the top at 3, y = 30 gives (30 - 2) / 12 = 2, so row 5. The result
// is -1 above the rows, below the visible ones and past the last; the height test also prevents a
// division by zero.
int CEquivDlg::rowAt(int y) const {
  int h = m_layout.itemHeight;
  if (h <= 0 || y < m_layout.marginY / 2) return -1;
  int visible = y - m_layout.marginY / 2;
  int r = visible / h;
  if (r >= kEquivVisibleRows) return -1;
  r += m_nTop;
  return r < static_cast<int>(m_layout.rows.size()) ? r : -1;
}

// Paints before returning instead of waiting for the message loop, so a button's effect shows at
// once.
void CEquivDlg::paintNow() {
  if (!m_hFace) return;
  InvalidateRect(m_hFace, nullptr, TRUE);
  ::UpdateWindow(m_hFace);
}

void CEquivDlg::paintFace(HDC dc) {
  RECT all{0, 0, m_rcWindow.right - m_rcWindow.left, m_rcWindow.bottom - m_rcWindow.top};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = all;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  HFONT fixed = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  HFONT listFont = m_pFont ? m_pFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  POINT o = clientOrigin();

  // The caption: the word.
  RECT cap{o.x, o.y - GetSystemMetrics(SM_CYCAPTION), all.right - o.x, o.y};
  FillRect(dc, &cap, GetSysColorBrush(COLOR_ACTIVECAPTION));
  RECT capText = cap;
  capText.left += 3;
  drawText(dc, fixed, capText, m_pszCaption ? m_pszCaption : "", GetSysColor(COLOR_CAPTIONTEXT), DT_LEFT | DT_VCENTER);

  // The list: ten rows at most, from the top row on.
  RECT list{o.x, o.y, o.x + m_nListWidth, o.y + m_nListHeight};
  FillRect(dc, &list, GetSysColorBrush(COLOR_WINDOW));
  int textRight = list.right - (m_layout.scroll ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int n = static_cast<int>(m_layout.rows.size());
  for (int r = m_nTop; r < n && r < m_nTop + kEquivVisibleRows; ++r) {
    int y = list.top + m_layout.marginY / 2 + (r - m_nTop) * m_layout.itemHeight;
    RECT row{list.left, y, textRight, y + m_layout.itemHeight};
    bool sel = r == m_list.GetCurSel();
    if (sel) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    RECT text = row;
    text.left += m_layout.marginX;
    drawText(dc, listFont, text, m_layout.rows[static_cast<std::size_t>(r)],
             GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER);
  }
  if (m_layout.scroll) {
    RECT bar{textRight, list.top, list.right, list.bottom};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    int track = bar.bottom - bar.top;
    // The thumb's share of the track is that of the visible rows, but at least 8 pixels. With 20
    // rows, ten visible and a track of 120, it is 60 high; at top row 5 it starts 60 * 5 / 10 = 30
    // down, and at the last top row it touches the bottom.
    int thumbH = std::max(8, track * kEquivVisibleRows / n);
    int thumbTop = bar.top + (track - thumbH) * m_nTop / std::max(1, n - kEquivVisibleRows);
    RECT thumb{bar.left, thumbTop, bar.right, thumbTop + thumbH};
    drawButton(dc, fixed, thumb, "");
  }

  // The buttons under the list.
  auto place = [&](const CWnd& w) {
    RECT r;
    // The controls' rectangles are relative to the dialog, so they are shifted by the origin to
    // land below the drawn caption.
    w.GetWindowRect(&r);
    OffsetRect(&r, o.x, o.y);
    return r;
  };
  if (m_learn.m_style & WS_VISIBLE) {
    RECT r = place(m_learn);
    // The box is at most 11 pixels and leaves 4 pixels of the button's height free.
    int box = std::min<int>(r.bottom - r.top - 4, 11);
    RECT b{r.left, r.top + (r.bottom - r.top - box) / 2, r.left + box, 0};
    b.bottom = b.top + box;
    FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWTEXT));
    if (m_learn.GetCheck()) {
      RECT tick{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3};
      FillRect(dc, &tick, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    RECT label{b.right + 3, r.top, r.right, r.bottom};
    drawText(dc, fixed, label, kLearnLabel, GetSysColor(COLOR_BTNTEXT), DT_LEFT | DT_VCENTER);
  }
  drawButton(dc, fixed, place(m_lookUp), kLookUpLabel);
  drawButton(dc, fixed, place(m_help), kHelpLabel);
}

// Turns input on the face window into operations on the dialog's real controls, which keep the
// selection and check state, and then repaints from them.
LRESULT CEquivDlg::faceMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  HWND face = m_hFace;
  POINT o = clientOrigin();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(face, &ps);
      paintFace(dc);
      EndPaint(face, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // From here on p is relative to the list's corner, the system in which the controls'
      // rectangles and rowAt work.
      POINT p{GET_X_LPARAM(lParam) - o.x, GET_Y_LPARAM(lParam) - o.y};
      RECT list{0, 0, m_nListWidth, m_nListHeight};
      if (PtInRect(&list, p)) {
        if (m_layout.scroll && p.x >= m_nListWidth - GetSystemMetrics(SM_CXVSCROLL)) {
          // The drawn scroll bar only pages: a click in its upper half goes one page up, in its
          // lower half one page down, wherever the thumb is. The selection does not change.
          scrollTo(m_nTop + (p.y < m_nListHeight / 2 ? -kEquivVisibleRows : kEquivVisibleRows));
          return 0;
        }
        int r = rowAt(p.y);
        if (r < 0) return 0;
        // SetCurSel sends no selection notice, so showRow is called directly to repaint the
        // highlight.
        m_list.SetCurSel(r);
        showRow(r);
        if (msg == WM_LBUTTONDBLCLK) SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
      }
      // A hidden learn box is skipped. Click runs the control's own command handler, and the
      // repaint afterwards shows a changed tick.
      for (CButton* b : {&m_lookUp, &m_help, &m_learn}) {
        RECT r;
        b->GetWindowRect(&r);
        if ((b->m_style & WS_VISIBLE) && PtInRect(&r, p)) {
          b->Click();
          paintNow();
          return 0;
        }
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // The high word is signed, so it has to be cast to short before its sign tells the
      // direction. Each message moves the top by three rows and leaves the selection alone.
      scrollTo(m_nTop + (static_cast<short>(HIWORD(wParam)) > 0 ? -3 : 3));
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN: SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); return 0;
        case VK_ESCAPE: SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return 0;
        case VK_UP:
        // The list box moves its own selection for these keys, and its change notice reaches
        // OnListSelChange, which scrolls and repaints.
        case VK_DOWN: m_list.SendMessage(WM_KEYDOWN, wParam, lParam); return 0;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: {
          // Without a selection the count starts from row 0.
          int n = m_list.GetCount(), cur = std::max(0, m_list.GetCurSel());
          int next = wParam == VK_HOME ? 0 : wParam == VK_END ? n - 1
                     : cur + (wParam == VK_NEXT ? kEquivVisibleRows : -kEquivVisibleRows);
          // Paging past an end stops at the last or first row: from row 8 of 14, page down asks
          // for 18 and gets 13.
          next = std::clamp(next, 0, std::max(0, n - 1));
          if (n > 0 && next != m_list.GetCurSel()) {
            m_list.SetCurSel(next);
            // Called by hand because a selection set by the program raises no notice.
            OnListSelChange();
          }
          return 0;
        }
        default: return 0;
      }
    default: return DefWindowProcA(face, msg, wParam, lParam);
  }
}

}  // namespace dict
