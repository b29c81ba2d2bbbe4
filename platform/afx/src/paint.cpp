// How the class library's windows look: the standard controls, the tool
// and status bars, the frame's menu bar and the dialog font they share, in
// the platform's fonts and system colours. A window whose message map has
// its own WM_PAINT handler draws itself instead.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/afx/afxcmn.h"
#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxext.h"
#include "platform/afx/afxpaint.h"
#include "platform/afx/afxprop.h"
#include "platform/afx/afxresource.h"
#include "platform/sjis.h"
#include "src/afximpl.h"

namespace {

constexpr int kCheckBox = 13;   // check boxes and radio circles

// Returned by reference so that dialogFont can fill it on first use.
HFONT& sharedDialogFont() {
  static HFONT f = nullptr;
  return f;
}

}  // namespace

namespace afx {

// Draws text in one colour with no background.
void textIn(HDC dc, const CString& text, RECT rc, UINT format, COLORREF colour) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, text.c_str(), text.GetLength(), &rc, format);
}

// Height of a line in the font selected into dc. At least 1, because the edit and list code
// divides by heights built on it.
int lineHeight(HDC dc) {
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  return std::max<int>(1, tm.tmHeight);
}

int widthOf(HDC dc, const char* s, int n) {
  // n counts bytes. Empty spans occur when an edit is measured up to a caret at the start of a
  // line.
  if (n <= 0) return 0;
  SIZE sz{0, 0};
  GetTextExtentPoint32A(dc, s, n, &sz);
  return sz.cx;
}

// colour is a COLOR_ index, not an RGB value. The brush belongs to the system and is not deleted.
void fill(HDC dc, const RECT& rc, int colour) { FillRect(dc, &rc, GetSysColorBrush(colour)); }

// A dotted frame: the focus rectangle.
void focusFrame(HDC dc, const RECT& rc) {
  COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
  // Every second pixel is set. The right and bottom of a rectangle lie just outside it, hence the
  // - 1.
  for (int x = rc.left; x < rc.right; x += 2) {
    SetPixel(dc, x, rc.top, c);
    SetPixel(dc, x, rc.bottom - 1, c);
  }
  for (int y = rc.top; y < rc.bottom; y += 2) {
    SetPixel(dc, rc.left, y, c);
    SetPixel(dc, rc.right - 1, y, c);
  }
}

void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width) {
  HPEN pen = CreatePen(PS_SOLID, width, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  // The pen has to leave the dc before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace afx

namespace {

using afx::fill;
using afx::focusFrame;
using afx::line;
using afx::lineHeight;
using afx::textIn;
using afx::widthOf;

// A small triangle pointing down, centred in rc (drop-down arrows).
void downArrow(HDC dc, const RECT& rc, COLORREF colour) {
  int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  // LineTo leaves out the end point, so the four rows are 7, 5, 3 and 1 pixels wide.
  for (int i = 0; i < 4; ++i) line(dc, cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 2 + i, colour);
}

// The second test keeps a window without a handle from matching when no window has the focus.
bool hasFocus(const CWnd* w) { return ::GetFocus() == w->m_hWnd && w->m_hWnd; }

COLORREF labelColour(const CWnd* w) {
  return w->IsWindowEnabled() ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
}

// A caption's shortcut letter may be marked by the characters 0x1E and 0x1F
// around it instead of "&": it is shown underlined like "&".
CString shownLabel(const CString& text) {
  std::string_view v = text.view();
  if (v.find('\x1e') == std::string_view::npos) return text;
  CString out;
  for (size_t i = 0; i < v.size(); ++i) {
    // The letter has to be below 0x80, so that a byte of a double-byte character is not taken for
    // a shortcut. "\x1eF\x1file" becomes "&File"; the i += 2 here and the ++i of the loop pass
    // over all three bytes. Marks that do not form such a group are dropped.
    if (v[i] == '\x1e' && i + 2 < v.size() && v[i + 2] == '\x1f' && static_cast<unsigned char>(v[i + 1]) < 0x80) {
      out += '&';
      out += v[i + 1];
      i += 2;
    } else if (v[i] != '\x1e' && v[i] != '\x1f') {
      out += v[i];
    }
  }
  return out;
}

// ---- buttons ------------------------------------------------------------------

HWND g_pressed = 0;   // the push button held down by the mouse or the space bar

// The type decides in this order: owner-drawn, group box, anything that looks like a push button,
// and what remains is a check box or radio button. Expects the dialog font to be selected, as
// paintWindow does.
void paintButton(CButton* b, HDC dc, RECT rc) {
  const CString text = shownLabel(b->m_text);
  DWORD type = b->m_style & BS_TYPEMASK;
  if (type == BS_OWNERDRAW) {
    afx::drawOwnerButton(b, dc, rc);
    return;
  }
  bool pushLike = (b->m_style & BS_PUSHLIKE) != 0;
  bool focus = hasFocus(b);
  if (type == BS_GROUPBOX) {
    int h = lineHeight(dc);
    RECT frame = rc;
    // The frame starts half a line down, so its top edge runs through the middle of the label.
    frame.top += h / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    int tw = widthOf(dc, text.c_str(), text.GetLength());
    if (tw > 0) {
      // The label covers the frame line with the face colour, with 2 pixels free on each side of
      // the text. Without a label the line stays whole.
      RECT label{rc.left + 8, rc.top, rc.left + 8 + tw + 4, rc.top + h};
      fill(dc, label, COLOR_BTNFACE);
      label.left += 2;
      textIn(dc, text, label, DT_LEFT | DT_TOP | DT_SINGLELINE, labelColour(b));
    }
    return;
  }
  bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW || pushLike;
  if (push) {
    // A push-like check box stays down while it is checked, a normal button only while it is held.
    bool down = g_pressed == b->m_hWnd || (pushLike && b->m_check);
    RECT face = rc;
    // The dark border takes one pixel all round, so the face shrinks before its edge is drawn.
    if (type == BS_DEFPUSHBUTTON || (focus && !pushLike)) {
      FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
    }
    // A checked button that is not being held gets a lighter face, which tells it from one under
    // the mouse.
    fill(dc, face, pushLike && b->m_check && g_pressed != b->m_hWnd ? COLOR_3DLIGHT : COLOR_BTNFACE);
    DrawEdge(dc, &face, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT label = face;
    if (down) OffsetRect(&label, 1, 1);
    textIn(dc, text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, labelColour(b));
    if (focus) {
      RECT f = face;
      InflateRect(&f, -4, -4);
      focusFrame(dc, f);
    }
    return;
  }
  // Check boxes and radio buttons: the mark on the left, the label after it.
  int top = rc.top + (rc.bottom - rc.top - kCheckBox) / 2;
  // The mark is centred in the height: in a control 21 pixels high it starts at (21 - 13) / 2 = 4.
  RECT box{rc.left, top, rc.left + kCheckBox, top + kCheckBox};
  bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  COLORREF ink = b->IsWindowEnabled() ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  if (radio) {
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (b->m_check) {
      HBRUSH dot = CreateSolidBrush(ink);
      SelectObject(dc, dot);
      HPEN none = CreatePen(PS_SOLID, 1, ink);
      SelectObject(dc, none);
      // The circle spans 0 to 12 in the box and the dot 3 to 9, so 3 pixels stay free on each
      // side.
      Ellipse(dc, box.left + 3, box.top + 3, box.right - 4, box.bottom - 4);
      // The first pen and the window brush go back into the dc before the dot's own are deleted,
      // because a selected object must not be deleted.
      SelectObject(dc, pen);
      DeleteObject(none);
      SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
      DeleteObject(dot);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
  } else {
    fill(dc, box, COLOR_WINDOW);
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (b->m_check) {
      // A tick: down from the left, then up to the right.
      int x = box.left + 3, y = box.top + 6;
      line(dc, x, y, x + 2, y + 2, ink, 2);
      line(dc, x + 2, y + 2, x + 7, y - 3, ink, 2);
    }
  }
  RECT label{box.right + 4, rc.top, rc.right, rc.bottom};
  textIn(dc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, labelColour(b));
  if (focus && !text.IsEmpty()) {
    // The text is measured again so that the focus frame hugs the words and not the whole width;
    // its right side is held inside the control.
    RECT calc = label;
    DrawTextA(dc, text.c_str(), text.GetLength(), &calc, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    int h = calc.bottom - calc.top;
    RECT f{label.left - 1, rc.top + (rc.bottom - rc.top - h) / 2 - 1, std::min(label.left + (calc.right - calc.left) + 1, rc.right),
           rc.top + (rc.bottom - rc.top + h) / 2 + 1};
    focusFrame(dc, f);
  }
}

// ---- static ---------------------------------------------------------------------

constexpr DWORD SS_TYPEMASK = 0x1F;
// SS_CENTER, SS_RIGHT and SS_ETCHEDHORZ are values of the type field and are compared after
// masking, not tested as bits. SS_NOPREFIX lies above the mask and is a real flag.
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_NOPREFIX = 0x80;

void paintStatic(CStatic* s, HDC dc, RECT rc) {
  DWORD type = s->m_style & SS_TYPEMASK;
  if (type == SS_ICON) {
    if (HICON icon = s->GetIcon()) DrawIcon(dc, rc.left, rc.top, icon);
    return;
  }
  if (type == SS_ETCHEDHORZ) {
    // Only a line two pixels high at the top is drawn, whatever the height of the control.
    RECT r{rc.left, rc.top, rc.right, rc.top + 2};
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
    return;
  }
  // Static text wraps at the width of the control, unlike the single-line labels of buttons.
  UINT format = DT_WORDBREAK | DT_EXPANDTABS;
  if (type == SS_CENTER) format |= DT_CENTER;
  else if (type == SS_RIGHT) format |= DT_RIGHT;
  if (s->m_style & SS_NOPREFIX) format |= DT_NOPREFIX;
  textIn(dc, shownLabel(s->m_text), rc, format, labelColour(s));
}

}  // namespace

// ---- edit ----------------------------------------------------------------------

namespace afx {

// The lines of an edit's text: byte offsets of their starts and ends (a line
// ends before its CR LF).
struct EditLines {
  // Holds at least one span, even for an empty text, so the line found by lineOf can be used as an
  // index.
  std::vector<std::pair<int, int>> spans;
  int lineOf(int pos) const {
    for (size_t i = 0; i < spans.size(); ++i)
      if (pos <= spans[i].second) return static_cast<int>(i);
    return static_cast<int>(spans.size()) - 1;
  }
};

EditLines editLines(const CEdit& e) {
  EditLines l;
  const CString& t = e.m_text;
  int n = t.GetLength();
  int start = 0;
  // A single-line edit is one span even when its text holds line breaks.
  if (e.m_style & ES_MULTILINE) {
    for (int i = 0; i < n; ++i)
      if (t[i] == '\n') {
        // The i > start test keeps an empty line from looking at a character of the line before
        // it.
        int end = i > start && t[i - 1] == '\r' ? i - 1 : i;
        l.spans.emplace_back(start, end);
        start = i + 1;
      }
  }
  // A text that ends in a line break gets an empty last line, where the caret can stand: "ab\r\n"
  // gives (0,2) and (4,4).
  l.spans.emplace_back(start, n);
  return l;
}

// Where the edit shows its text: the first line and the horizontal offset
// that keep the caret (the selection's end) in sight.
struct EditView {
  int firstLine = 0;
  int offsetX = 0;
  int lineH = 1;
};

// The scroll position is worked out from the caret each time and stored nowhere. paintEdit and
// placeEditCaret both call this with the dialog font selected, which keeps text and caret
// together.
EditView editView(const CEdit& e, HDC dc, const EditLines& l, const RECT& client) {
  EditView v;
  v.lineH = lineHeight(dc);
  int caret = e.caretPos();
  int caretLine = l.lineOf(caret);
  int rows = std::max(1, (client.bottom - client.top - 2) / v.lineH);
  v.firstLine = std::max(0, caretLine - rows + 1);
  const auto& span = l.spans[static_cast<size_t>(caretLine)];
  int x = widthOf(dc, e.m_text.c_str() + span.first, caret - span.first);
  int room = client.right - client.left - 4;
  // Scrolls far enough to leave a third of the width free after the caret. With x = 250 and room =
  // 200 the offset is 116, and the caret appears at 134 with 66 pixels ahead of it.
  if (x > room) v.offsetX = x - room + room / 3;
  return v;
}

void paintEdit(CEdit* e, HDC dc, RECT rc) {
  bool enabled = e->IsWindowEnabled();
  fill(dc, rc, enabled && !(e->m_style & ES_READONLY) ? COLOR_WINDOW : COLOR_BTNFACE);
  EditLines l = editLines(*e);
  EditView v = editView(*e, dc, l, rc);
  // Without the focus the selection is hidden unless the style asks to keep it.
  bool showSel = e->m_selStart != e->m_selEnd && (hasFocus(e) || (e->m_style & ES_NOHIDESEL));
  SetBkMode(dc, TRANSPARENT);
  int y = rc.top + 1;
  HRGN clip = CreateRectRgn(rc.left + 1, rc.top, rc.right - 1, rc.bottom);
  // A scrolled line starts left of the control, so the drawing is held inside its side borders.
  SelectClipRgn(dc, clip);
  for (size_t i = static_cast<size_t>(v.firstLine); i < l.spans.size() && y < rc.bottom; ++i, y += v.lineH) {
    auto [from, to] = l.spans[i];
    const char* s = e->m_text.c_str();
    int x = rc.left + 2 - v.offsetX;
    // Set for each line, because a highlighted part leaves its own colour in the dc.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // The whole line is drawn in the normal colour first; the selected part is then painted over
    // it.
    TextOutA(dc, x, y, s + from, to - from);
    if (!showSel) continue;
    // The selection cut down to this line; a > b means that it does not touch the line. This
    // relies on m_selStart not being greater than m_selEnd.
    int a = std::max(from, e->m_selStart), b = std::min(to, e->m_selEnd);
    // A selected line break shows as a strip 4 pixels wide after the text, so an empty line inside
    // a selection can be seen too.
    bool lineBreakSelected = e->m_selStart <= to && e->m_selEnd > to && i + 1 < l.spans.size();
    if (a > b || (a == b && !lineBreakSelected)) continue;
    int xa = x + widthOf(dc, s + from, a - from);
    int xb = xa + widthOf(dc, s + a, b - a) + (lineBreakSelected ? 4 : 0);
    RECT hl{xa, y, xb, y + v.lineH};
    fill(dc, hl, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(dc, xa, y, s + a, b - a);
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

// Repeats the layout of paintEdit: the same font, the same view and the same margins of 2 and 1
// pixels. A change to one has to be made in the other, or the caret drifts away from the text.
void placeEditCaret(CEdit* e) {
  if (!hasFocus(e)) return;
  HDC dc = GetDC(e->m_hWnd);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, dialogFont());
  RECT rc;
  ::GetClientRect(e->m_hWnd, &rc);
  EditLines l = editLines(*e);
  EditView v = editView(*e, dc, l, rc);
  int caret = e->caretPos();
  int caretLine = l.lineOf(caret);
  const auto& span = l.spans[static_cast<size_t>(caretLine)];
  int x = rc.left + 2 - v.offsetX + widthOf(dc, e->m_text.c_str() + span.first, caret - span.first);
  int y = rc.top + 1 + (caretLine - v.firstLine) * v.lineH;
  SelectObject(dc, old);
  ReleaseDC(e->m_hWnd, dc);
  // One pixel to the left puts the caret between two letters; it stays at 0 at the left border.
  SetCaretPos(std::max(0, x - 1), y);
}

// When on, the edit must already have the focus, as placeEditCaret does nothing otherwise.
void editFocus(CEdit* e, bool on) {
  if (on) {
    HDC dc = GetDC(e->m_hWnd);
    HGDIOBJ old = dc ? SelectObject(dc, dialogFont()) : nullptr;
    int h = dc ? lineHeight(dc) : 16;
    if (dc) {
      SelectObject(dc, old);
      ReleaseDC(e->m_hWnd, dc);
    }
    // A new caret is hidden, so it is placed first and shown after that.
    CreateCaret(e->m_hWnd, nullptr, 1, h);
    placeEditCaret(e);
    ShowCaret(e->m_hWnd);
  } else {
    DestroyCaret();
  }
  // The selection is normally drawn only with the focus, so gaining or losing it needs a repaint.
  e->Invalidate();
}

// ---- combo and list -------------------------------------------------------------

MeasureDc::MeasureDc() : dc(CreateCompatibleDC(nullptr)), old_(SelectObject(dc, dialogFont())) {}

// The former font goes back first, so the shared dialog font is no longer selected when the dc is
// deleted.
MeasureDc::~MeasureDc() {
  SelectObject(dc, old_);
  DeleteDC(dc);
}

// paintCombo takes 3 pixels off at the top and bottom, which leaves the line height plus 2, the
// same as a list row.
int comboFieldHeight() {
  MeasureDc m;
  return lineHeight(m.dc) + 8;
}

// Painting and hit testing both take the row height from here, so a click lands on the row that is
// seen.
int listItemHeight(HDC dc) { return lineHeight(dc) + 2; }

// top is the first item shown and selected is -1 for none. A last row that fits only in part is
// still drawn.
void paintItems(HDC dc, RECT rc, const CStringArray& items, int top, int selected, bool focus, bool enabled) {
  fill(dc, rc, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  int itemH = listItemHeight(dc);
  int y = rc.top;
  for (int i = top; i < items.GetSize() && y < rc.bottom; ++i, y += itemH) {
    RECT item{rc.left, y, rc.right, y + itemH};
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (i == selected) {
      fill(dc, item, COLOR_HIGHLIGHT);
      ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
      if (focus) focusFrame(dc, item);
    }
    RECT text = item;
    text.left += 2;
    textIn(dc, items[i], text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, ink);
  }
  // With the focus but no selection the first row gets the frame, so the focus stays visible.
  if (selected < 0 && focus) focusFrame(dc, RECT{rc.left, rc.top, rc.right, rc.top + itemH});
}

// Scrolls just far enough to keep the selected item in sight: with 10 rows and item 12 selected
// the list starts at 3. Without a selection m_cur - rows + 1 is below zero and the list starts at
// 0.
int listTopIndex(const CListBox& l, int itemH, const RECT& client) {
  int rows = std::max(1, (client.bottom - client.top) / itemH);
  return std::max(0, l.m_cur - rows + 1);
}

int listItemAt(CListBox* l, int y) {
  HDC dc = GetDC(l->m_hWnd);
  if (!dc) return -1;
  // The row height depends on the font, so the dc needs the one that painting uses.
  HGDIOBJ old = SelectObject(dc, dialogFont());
  int itemH = listItemHeight(dc);
  SelectObject(dc, old);
  ReleaseDC(l->m_hWnd, dc);
  RECT rc;
  ::GetClientRect(l->m_hWnd, &rc);
  int i = listTopIndex(*l, itemH, rc) + y / itemH;
  // The empty area below the last item gives -1.
  return i < l->GetCount() ? i : -1;
}

}  // namespace afx

namespace {

void paintCombo(CComboBox* c, HDC dc, RECT rc) {
  bool enabled = c->IsWindowEnabled();
  fill(dc, rc, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  RECT frame = rc;
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  // The button is as wide as a vertical scroll bar and lies inside the 2 pixel edge.
  RECT button{rc.right - 2 - bw, rc.top + 2, rc.right - 2, rc.bottom - 2};
  fill(dc, button, COLOR_BTNFACE);
  DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
  downArrow(dc, button, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT field{rc.left + 3, rc.top + 3, button.left - 1, rc.bottom - 3};
  // The low two bits of the style hold the kind of combo as a value. A drop-down list highlights
  // its whole field on focus; the other kinds show a caret line after the text instead.
  bool list = (c->m_style & 0x3) == CBS_DROPDOWNLIST;
  COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (list && hasFocus(c)) {
    fill(dc, field, COLOR_HIGHLIGHT);
    ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    focusFrame(dc, field);
  }
  RECT text = field;
  text.left += 1;
  textIn(dc, c->m_text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, ink);
  if (!list && hasFocus(c)) {
    int x = text.left + widthOf(dc, c->m_text.c_str(), c->m_text.GetLength());
    line(dc, x, field.top + 1, x, field.bottom - 1, GetSysColor(COLOR_WINDOWTEXT));
  }
}

void paintList(CListBox* l, HDC dc, RECT rc) {
  afx::paintItems(dc, rc, l->m_items, afx::listTopIndex(*l, afx::listItemHeight(dc), rc), l->m_cur, hasFocus(l),
                  l->IsWindowEnabled());
}

void paintProgress(CProgressCtrl* p, HDC dc, RECT rc) {
  fill(dc, rc, COLOR_BTNFACE);
  RECT frame = rc;
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  int span = p->m_upper - p->m_lower;
  // An empty or reversed range has no share to show and would divide by zero below.
  if (span <= 0) return;
  RECT inner{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
  int full = inner.right - inner.left;
  // The product is formed in 64 bits so that large positions do not overflow. With 200 pixels and
  // position 20 of 0 to 50, done is 80.
  int done = static_cast<int>(static_cast<long long>(full) * (p->m_pos - p->m_lower) / span);
  // Blocks as wide as two thirds of the height, with a gap between them.
  int block = std::max(4, (inner.bottom - inner.top) * 2 / 3);
  // The last block is cut off at done. With blocks of 8 and done = 25 they cover 0 to 8, 10 to 18
  // and 20 to 25.
  for (int x = 0; x < done; x += block + 2) {
    RECT b{inner.left + x, inner.top, inner.left + std::min(done, x + block), inner.bottom};
    fill(dc, b, COLOR_HIGHLIGHT);
  }
}

// ---- bars -------------------------------------------------------------------------

// A tool bar's image strip decoded once: 0x00RRGGBB pixels with alpha.
struct Strip {
  // A width of 0 marks an image that could not be decoded.
  int w = 0, h = 0;
  // Colours are premultiplied by alpha, as cairo stores them, and the rows follow each other
  // without padding.
  std::vector<std::uint32_t> argb;
};

// Feeds cairo from memory: closure holds the next byte and the number of bytes left. A request
// beyond the end is an error and not a short read.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* cur = static_cast<std::pair<const unsigned char*, size_t>*>(closure);
  if (length > cur->second) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cur->first, length);
  cur->first += length;
  cur->second -= length;
  return CAIRO_STATUS_SUCCESS;
}

const Strip* stripOf(UINT imageId) {
  static std::map<UINT, Strip> strips;
  auto it = strips.find(imageId);
  if (it != strips.end()) return it->second.w ? &it->second : nullptr;
  // The entry is made before decoding, so a failed image stays in the map with width 0 and is
  // neither tried nor logged again. A std::map does not move its entries, so the returned pointers
  // stay valid as more images are added.
  Strip& s = strips[imageId];
  const afx::ImageRes* img = afx::findImage(imageId);
  if (!img) return nullptr;
  std::pair<const unsigned char*, size_t> cur{img->bytes, img->size};
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readBytes, &cur);
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    // A PNG may load in another pixel format, so it is painted onto an ARGB32 surface, the one
    // layout that drawCell reads.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(png),
                                                       cairo_image_surface_get_height(png));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Drawing must be finished before the pixels are read directly.
    cairo_surface_flush(argb);
    s.w = cairo_image_surface_get_width(argb);
    s.h = cairo_image_surface_get_height(argb);
    int stride = cairo_image_surface_get_stride(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    s.argb.resize(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
    // Copied row by row, because cairo's stride may be larger than the width times 4.
    for (int y = 0; y < s.h; ++y)
      std::memcpy(&s.argb[static_cast<size_t>(y) * static_cast<size_t>(s.w)], data + static_cast<ptrdiff_t>(y) * stride,
                  static_cast<size_t>(s.w) * 4);
    cairo_surface_destroy(argb);
  } else {
    AfxLog("image %u is not a PNG", imageId);
  }
  cairo_surface_destroy(png);
  return s.w ? &s : nullptr;
}

// A COLORREF has red in its lowest byte and the pixels have blue there, so the ends are swapped:
// 0x030201 becomes 0x010203.
std::uint32_t rgbOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// One cell of the strip on the face colour; a disabled image is drawn as
// its dark pixels embossed in the shadow and highlight colours.
void drawCell(HDC dc, const Strip& s, int cell, int cw, int ch, int x, int y, bool enabled) {
  // A cell that is not wholly inside the strip draws nothing; a strip 64 pixels wide with cells of
  // 16 has cells 0 to 3.
  if (cell < 0 || (cell + 1) * cw > s.w) return;
  int h = std::min(ch, s.h);
  std::uint32_t face = rgbOf(GetSysColor(COLOR_BTNFACE));
  std::uint32_t shadow = rgbOf(GetSysColor(COLOR_BTNSHADOW));
  std::uint32_t light = rgbOf(GetSysColor(COLOR_BTNHIGHLIGHT));
  // The cell starts out in the face colour, which is what the untouched pixels of a disabled image
  // keep.
  std::vector<std::uint32_t> px(static_cast<size_t>(cw) * static_cast<size_t>(h), face);
  auto at = [&](int xx, int yy) { return s.argb[static_cast<size_t>(yy) * static_cast<size_t>(s.w) + static_cast<size_t>(cell * cw + xx)]; };
  auto dark = [&](int xx, int yy) {
    std::uint32_t p = at(xx, yy);
    unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Brightness is weighted 3, 6 and 1 for red, green and blue. The limit of 160 is scaled by
    // alpha because the colours are premultiplied. An opaque grey of 128 counts as dark, one of
    // 192 does not.
    return a > 128 && (r * 3 + g * 6 + b) / 10 < 160 * a / 255;
  };
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < cw; ++xx) {
      std::uint32_t& out = px[static_cast<size_t>(yy) * static_cast<size_t>(cw) + static_cast<size_t>(xx)];
      if (!enabled) {
        // The highlight is the dark shape moved one pixel right and down; where both fall on a
        // pixel, the shadow wins.
        if (dark(xx, yy)) out = shadow;
        else if (xx > 0 && yy > 0 && dark(xx - 1, yy - 1)) out = light;
        continue;
      }
      // Premultiplied ARGB over the face colour.
      std::uint32_t p = at(xx, yy);
      unsigned a = p >> 24;
      auto mix = [&](int shift) {
        unsigned src = (p >> shift) & 0xFF, bg = (face >> shift) & 0xFF;
        // src already contains its alpha, so only the background is weighted: alpha 0 leaves the
        // face colour and 255 the image. Since src is at most a, the sum stays within 8 bits and
        // does not spill into the next channel.
        return (src + bg * (255 - a) / 255) << shift;
      };
      out = mix(16) | mix(8) | mix(0);
    }
  HBITMAP bm = CreateBitmap(cw, h, 1, 32, px.data());
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(dc, x, y, cw, h, mem, 0, 0, SRCCOPY);
  // The bitmap has to be out of the memory dc before it is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
}

void paintToolBar(CToolBar* bar, HDC dc, RECT rc) {
  fill(dc, rc, COLOR_BTNFACE);
  // An etched line parts the bar from the menu bar above it.
  line(dc, rc.left, rc.top, rc.right, rc.top, GetSysColor(COLOR_BTNSHADOW));
  line(dc, rc.left, rc.top + 1, rc.right, rc.top + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  // May be null; the buttons are then drawn without pictures.
  const Strip* strip = stripOf(bar->m_nImageId);
  CSize image = bar->GetImageSize();
  for (int i = 0; i < bar->GetCount(); ++i) {
    const AfxToolButton* b = bar->button(i);
    RECT r;
    bar->GetItemRect(i, &r);
    OffsetRect(&r, 0, 1);
    if (b->style & TBBS_SEPARATOR) {
      int x = (r.left + r.right) / 2 - 1;
      line(dc, x, r.top + 1, x, r.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
      line(dc, x + 1, r.top + 1, x + 1, r.bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    bool down = b->check != 0 || bar->m_nPressed == i;
    // A button held by the mouse takes this look even when it is checked as well; the lighter face
    // is for a checked button at rest.
    if (bar->m_nPressed == i) {
      RECT inner = r;
      DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
    } else if (b->check) {
      RECT inner = r;
      fill(dc, inner, COLOR_3DLIGHT);
      DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
    }
    // The picture is centred and moves one pixel right and down while the button is down.
    int x = r.left + (r.right - r.left - image.cx) / 2 + (down ? 1 : 0);
    int y = r.top + (r.bottom - r.top - image.cy) / 2 + (down ? 1 : 0);
    if (strip) drawCell(dc, *strip, b->image, image.cx, image.cy, x, y, b->enabled);
  }
}

void paintStatusBar(CStatusBar* bar, HDC dc, RECT rc) {
  fill(dc, rc, COLOR_BTNFACE);
  // Indicators from the right edge, the stretching pane takes what is left.
  int n = bar->GetCount();
  // The boxes start out as all zeros. If several panes stretch, only the leftmost gets a box, and
  // the empty ones are passed over when drawing.
  std::vector<RECT> boxes(static_cast<size_t>(n));
  int right = rc.right - 2;
  int stretch = -1;
  for (int i = n - 1; i >= 0; --i) {
    const AfxStatusPane* p = bar->pane(i);
    if (p->style & SBPS_STRETCH) {
      stretch = i;
      continue;
    }
    // A pane is at least as wide as its indicator text plus 8 pixels, and 2 pixels separate it
    // from the next.
    int w = std::max(p->width, widthOf(dc, p->indicator.c_str(), p->indicator.GetLength()) + 8);
    boxes[static_cast<size_t>(i)] = RECT{right - w, rc.top + 2, right, rc.bottom - 1};
    right -= w + 2;
  }
  // Known only after the loop, when right has passed all fixed panes. In a bar 400 wide with two
  // panes of 40, those take 358 to 398 and 316 to 356, and the stretching pane 2 to 314.
  if (stretch >= 0) boxes[static_cast<size_t>(stretch)] = RECT{rc.left + 2, rc.top + 2, right, rc.bottom - 1};
  for (int i = 0; i < n; ++i) {
    const AfxStatusPane* p = bar->pane(i);
    RECT box = boxes[static_cast<size_t>(i)];
    if (box.right <= box.left) continue;
    if (!(p->style & SBPS_NOBORDERS)) {
      RECT edge = box;
      DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
    RECT text{box.left + 3, box.top, box.right - 2, box.bottom};
    textIn(dc, p->text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, GetSysColor(COLOR_BTNTEXT));
  }
}

}  // namespace

// ---- the shared pieces -------------------------------------------------------------

namespace afx {

// Made on first use and shared from then on, so callers must not delete it.
HFONT dialogFont() {
  HFONT& f = sharedDialogFont();
  if (!f) f = fontFor("MS Shell Dlg", 9);
  return f;
}

// Makes a new font on each call, which the caller has to delete.
HFONT fontFor(const char* face, int points) {
  LOGFONTA lf{};
  // Points to pixels at 96 per inch, rounded: 9 points give 900 / 72 = 12. The minus sign asks for
  // the height of the characters without the internal leading.
  lf.lfHeight = -(points * 96 + 36) / 72;
  lf.lfWeight = 400;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face && *face ? face : "MS Shell Dlg");
  return CreateFontIndirectA(&lf);
}

// Average letter width and line height of a font, the measures that dialog units are based on.
// Without a font, or when measuring fails, the default units are returned.
SIZE baseUnits(HFONT font) {
  SIZE units{kDialogBaseX, kDialogBaseY};
  if (!font) return units;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE sz{0, 0};
  TEXTMETRICA tm;
  if (GetTextExtentPoint32A(dc, letters, 52, &sz) && GetTextMetricsA(dc, &tm) && sz.cx > 0 && tm.tmHeight > 0) {
    // Divides by the 52 letters in two steps to round: a width of 312 gives (12 + 1) / 2 = 6.
    units.cx = (sz.cx / 26 + 1) / 2;
    units.cy = tm.tmHeight;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

SIZE templateUnits(const DialogRes* t) {
  if (!t || !t->fontName || !*t->fontName) return baseUnits(dialogFont());
  HFONT font = fontFor(t->fontName, t->fontSize > 0 ? t->fontSize : 9);
  SIZE units = baseUnits(font);
  // The font was needed only for measuring; the shared dialog font of the first branch is not
  // deleted.
  DeleteObject(font);
  return units;
}

// The 5 must equal the one in menuBarItems, or the painted band and the item rectangles differ in
// height.
int menuBarHeight() {
  MeasureDc m;
  return lineHeight(m.dc) + 5;
}

// The rectangles are in client coordinates. Painting, clicks and the opening of popups all take
// them from here, so they agree. dc needs the dialog font; a null menu gives an empty list.
std::vector<RECT> menuBarItems(CMenu* menu, HDC dc) {
  std::vector<RECT> out;
  int x = 2;
  int h = lineHeight(dc) + 5;
  for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    RECT calc{0, 0, 1000, h};
    DrawTextA(dc, text.c_str(), text.GetLength(), &calc, DT_SINGLELINE | DT_CALCRECT);
    // 14 extra pixels leave 7 on each side of the centred text.
    int w = (calc.right - calc.left) + 14;
    out.push_back(RECT{x, 0, x + w, h});
    x += w;
  }
  return out;
}

void paintMenuBar(CWnd* frame, HDC dc) {
  CMenu* menu = frame->GetMenu();
  if (!menu || !menu->GetSafeHmenu()) return;
  RECT client;
  ::GetClientRect(frame->m_hWnd, &client);
  int h = menuBarHeight();
  // The bar is drawn at the top of the frame's own client area, over its whole width.
  RECT band{client.left, client.top, client.right, client.top + h};
  fill(dc, band, COLOR_MENU);
  std::vector<RECT> items = menuBarItems(menu, dc);
  for (size_t i = 0; i < items.size(); ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    UINT state = menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    // A disabled frame shows all its items grey.
    bool grey = (state & MF_GRAYED) || !frame->IsWindowEnabled();
    textIn(dc, text, items[i], DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  }
}

void paintWindow(CWnd* w, HDC dc) {
  HGDIOBJ old = SelectObject(dc, dialogFont());
  RECT rc;
  ::GetClientRect(w->m_hWnd, &rc);
  // The first class that matches decides, so a class derived from one listed earlier is painted as
  // that one. A window of no listed class gets nothing drawn.
  if (w->IsKindOf(RUNTIME_CLASS(CButton))) paintButton(static_cast<CButton*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CEdit))) paintEdit(static_cast<CEdit*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CStatic))) paintStatic(static_cast<CStatic*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CComboBox))) paintCombo(static_cast<CComboBox*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CListBox))) paintList(static_cast<CListBox*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CProgressCtrl))) paintProgress(static_cast<CProgressCtrl*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CTreeCtrl))) static_cast<CTreeCtrl*>(w)->paint(dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CToolTipCtrl))) static_cast<CToolTipCtrl*>(w)->paint(dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CPictureWnd))) static_cast<CPictureWnd*>(w)->drawPicture(dc, CRect(rc));
  else if (w->IsKindOf(RUNTIME_CLASS(CTabCtrl))) afx::paintTabs(dc, static_cast<CTabCtrl*>(w), CRect(rc));
  else if (w->IsKindOf(RUNTIME_CLASS(CToolBar))) paintToolBar(static_cast<CToolBar*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CStatusBar))) paintStatusBar(static_cast<CStatusBar*>(w), dc, rc);
  else if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) paintMenuBar(w, dc);
  SelectObject(dc, old);
}

// 0 releases the button. Both the old and the new one are repainted, since paintButton compares
// its window with this value.
void setPressed(HWND h) {
  HWND was = g_pressed;
  g_pressed = h;
  if (was && was != h) InvalidateRect(was, nullptr, TRUE);
  if (h) InvalidateRect(h, nullptr, TRUE);
}

HWND pressed() { return g_pressed; }

}  // namespace afx

namespace afx {

// Returns true for any click within the height of the bar, even beside the items, so the caller
// can treat it as used up.
bool menuBarClick(CFrameWnd* frame, int x, int y) {
  CMenu* menu = frame->GetMenu();
  if (!menu || !menu->GetSafeHmenu() || y < 0 || y >= menuBarHeight()) return false;
  HDC dc = GetDC(frame->m_hWnd);
  if (!dc) return false;
  HGDIOBJ old = SelectObject(dc, dialogFont());
  std::vector<RECT> items = menuBarItems(menu, dc);
  // Font and dc are given back before a popup opens, because that runs a message loop of its own.
  SelectObject(dc, old);
  ReleaseDC(frame->m_hWnd, dc);
  for (size_t i = 0; i < items.size(); ++i)
    if (x >= items[i].left && x < items[i].right) openMenuBarItem(frame, static_cast<int>(i));
  return true;
}

void openMenuBarItem(CFrameWnd* frame, int index) {
  CMenu* menu = frame->GetMenu();
  if (!menu || index < 0 || index >= menu->GetMenuItemCount()) return;
  CMenu* popup = menu->GetSubMenu(index);
  // An item of the bar without a popup acts as a command itself. It is posted, so it runs after
  // the click has been handled.
  if (!popup) {
    UINT id = menu->GetMenuItemID(index);
    if (id) frame->PostMessage(WM_COMMAND, id, 0);
    return;
  }
  std::vector<RECT> items;
  {
    MeasureDc m;
    items = menuBarItems(menu, m.dc);
  }
  // The popup hangs from the lower left corner of its item; TrackPopupMenu wants screen
  // coordinates.
  POINT at{items[static_cast<size_t>(index)].left, items[static_cast<size_t>(index)].bottom};
  ::ClientToScreen(frame->m_hWnd, &at);
  popup->TrackPopupMenu(0, at.x, at.y, frame);
}

}  // namespace afx

// ---- popup menus ------------------------------------------------------------------

namespace afx {

// Works out the layout of a popup from its items on each call. TrackPopupMenu sizes the window by
// it, paintPopup draws by it and popupItemAt finds items by it, so all three follow a change made
// here. size may be null.
std::vector<RECT> popupRows(CMenu* menu, SIZE* size) {
  MeasureDc m;
  int itemH = lineHeight(m.dc) + 6;
  std::vector<RECT> rows;
  int y = 2, widest = 60;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    UINT state = menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    int h = (state & MF_SEPARATOR) ? 8 : itemH;
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    RECT calc{0, 0, 2000, itemH};
    DrawTextA(m.dc, text.c_str(), text.GetLength(), &calc, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    widest = std::max<int>(widest, calc.right - calc.left + 24);
    rows.push_back(RECT{2, y, 0, y + h});
    y += h;
  }
  // Rows need 20 pixels on the left for the tick and room on the right for the arrow. A text of 76
  // gives widest = 100 and w = 144, with rows from 2 to 142. The right sides are filled in now
  // because the width depends on all items.
  int w = widest + 20 + 24;
  for (RECT& r : rows) r.right = w - 2;
  if (size) *size = SIZE{w, y + 2};
  return rows;
}

void paintPopup(CMenu* menu, int hot, HDC dc) {
  HGDIOBJ old = SelectObject(dc, dialogFont());
  SIZE size;
  std::vector<RECT> rows = popupRows(menu, &size);
  RECT all{0, 0, size.cx, size.cy};
  fill(dc, all, COLOR_MENU);
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  for (size_t i = 0; i < rows.size(); ++i) {
    RECT r = rows[i];
    UINT state = menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      int y = (r.top + r.bottom) / 2 - 1;
      line(dc, r.left + 1, y, r.right - 1, y, GetSysColor(COLOR_BTNSHADOW));
      line(dc, r.left + 1, y + 1, r.right - 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    bool grey = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    COLORREF ink = GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    if (static_cast<int>(i) == hot) {
      fill(dc, r, COLOR_HIGHLIGHT);
      // A grey item keeps its grey text even on the highlight.
      if (!grey) ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // The tick uses the colour of the text, so it stays visible on a highlighted row.
    if (state & MF_CHECKED) {
      int x = r.left + 5, y = (r.top + r.bottom) / 2;
      line(dc, x, y, x + 2, y + 2, ink, 2);
      line(dc, x + 2, y + 2, x + 7, y - 3, ink, 2);
    }
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    // The shortcut after a tab goes to the right.
    int tab = text.Find('\t');
    RECT label{r.left + 20, r.top, r.right - 8, r.bottom};
    // Both parts share one rectangle: "Save\tCtrl+S" puts "Save" at its left side and "Ctrl+S" at
    // its right.
    textIn(dc, tab < 0 ? text : text.Left(tab), label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, ink);
    if (tab >= 0) textIn(dc, text.Mid(tab + 1), label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, ink);
    if (menu->GetSubMenu(static_cast<int>(i))) {
      int x = r.right - 8, y = (r.top + r.bottom) / 2;
      // Four columns of 7, 5, 3 and 1 pixels form a triangle that points right.
      for (int k = 0; k < 4; ++k) line(dc, x + k, y - 3 + k, x + k, y + 4 - k, ink);
    }
  }
  SelectObject(dc, old);
}

// y is in client coordinates. Separators and grey items are reported too, so the caller has to
// check whether the item can be chosen. The border above and below the rows gives -1.
int popupItemAt(CMenu* menu, int y) {
  std::vector<RECT> rows = popupRows(menu, nullptr);
  for (size_t i = 0; i < rows.size(); ++i)
    if (y >= rows[i].top && y < rows[i].bottom) return static_cast<int>(i);
  return -1;
}

}  // namespace afx
