// Pictures of the class library's windows: each kind of control drawn from
// the state its object keeps, children over parents, in the dialog font.
#include <algorithm>
#include <cstring>

#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxpaint.h"
#include "platform/afx/afxprop.h"
#include "platform/ui/winuser.h"
#include "src/afximpl.h"

namespace {

// Paints windows from the state their objects hold. AfxDrawWindow is the recursive core: it fills
// the face of a non-child window, lets drawControl pick a picture by runtime class or window class
// name, then descends into the children so that they land on top. AfxSnapshotWindow wraps that
// walk in a memory bitmap, adds frame and caption, and writes a PNG. One cached font serves both
// measuring and drawing, so widths agree. Pens, brushes and text colours selected along the way
// are not restored, so a new painter must select its own.
constexpr int kCaptionHeight = 20;

// Made on the first call and kept for the whole run, with the dialog font already selected.
HDC measureDc() {
  static HDC dc = [] {
    HDC d = CreateCompatibleDC(nullptr);
    SelectObject(d, AfxDialogFont());
    return d;
  }();
  return dc;
}

// The text without its "&" marks ("&&" is one "&").
CString withoutMnemonics(const CString& s) {
  CString out;
  for (int i = 0; i < s.GetLength(); ++i) {
    // Steps over the mark and copies what follows, so "(&S)" gives "(S)" and "&&" gives "&". A "&"
    // at the very end has nothing to mark and stays.
    if (s[i] == '&' && i + 1 < s.GetLength()) ++i;
    out += s[i];
  }
  return out;
}

void fill(HDC dc, const CRect& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

void text(HDC dc, const CString& s, CRect r, UINT format, bool enabled) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  CString t = withoutMnemonics(s);
  // The marks are already gone; without DT_NOPREFIX an "&" that came from "&&" would be taken for
  // a mark again.
  DrawTextA(dc, t.c_str(), t.GetLength(), &r, format | DT_NOPREFIX);
}

void edge(HDC dc, CRect r, UINT kind) { DrawEdge(dc, &r, kind, BF_RECT); }

void whiteBox(HDC dc, const CRect& r) {
  fill(dc, r, COLOR_WINDOW);
  edge(dc, r, EDGE_SUNKEN);
}

void drawButton(HDC dc, CWnd* w, const CRect& r, bool enabled) {
  DWORD type = w->m_style & BS_TYPEMASK;
  // A BUTTON window may be backed by an object that is no CButton and has no m_check; it counts as
  // unchecked.
  int check = w->IsKindOf(RUNTIME_CLASS(CButton)) ? static_cast<CButton*>(w)->m_check : 0;
  if (type == 7) {   // group box: an etched frame under its title
    // The frame starts 6 pixels down so that its top line runs behind the 14-pixel title.
    CRect f(r.left, r.top + 6, r.right, r.bottom);
    edge(dc, f, EDGE_ETCHED);
    // The filled strip blanks the frame behind the title with 2 pixels to spare on each side: for
    // a 40-pixel text it spans left+8 to left+52, and the text starts at left+10.
    CRect t(r.left + 8, r.top, r.left + 12 + AfxDialogTextWidth(withoutMnemonics(w->m_text)), r.top + 14);
    fill(dc, t, COLOR_BTNFACE);
    t.left += 2;
    text(dc, w->m_text, t, DT_LEFT | DT_SINGLELINE, enabled);
    return;
  }
  bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == 5 || type == 6;
  bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  if (box || radio) {
    // Centres the 13-pixel mark in the control: a height of 20 puts it 3 pixels down.
    int top = r.top + (r.Height() - 13) / 2;
    CRect b(r.left, top, r.left + 13, top + 13);
    SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    if (radio) Ellipse(dc, b.left, b.top, b.right, b.bottom);
    else whiteBox(dc, b);
    if (check) {
      if (radio) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Ellipse(dc, b.left + 4, b.top + 4, b.right - 4, b.bottom - 4);
      } else {
        POINT mark[] = {{b.left + 3, b.top + 6}, {b.left + 5, b.top + 9}, {b.left + 10, b.top + 3}};
        Polyline(dc, mark, 3);
      }
    }
    text(dc, w->m_text, CRect(r.left + 17, r.top, r.right, r.bottom), DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
    return;
  }
  fill(dc, r, COLOR_BTNFACE);
  if (type == BS_DEFPUSHBUTTON) FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // A default button gives its outermost pixel to the black frame, so the raised edge moves in by
  // one.
  edge(dc, type == BS_DEFPUSHBUTTON ? CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1) : r, EDGE_RAISED);
  text(dc, w->m_text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
}

}  // namespace

// The tab strip over its page frame (its window's picture and its painting).
void afx::paintTabs(HDC dc, CTabCtrl* tab, const CRect& r) {
  CRect body(r.left, r.top + CTabCtrl::kTabHeight, r.right, r.bottom);
  edge(dc, body, EDGE_RAISED);
  for (int i = 0; i < tab->GetItemCount(); ++i) {
    CRect t;
    tab->GetItemRect(i, &t);
    // Item rectangles are relative to the tab control; this moves them to where it is drawn.
    t.OffsetRect(r.left, r.top);
    bool cur = i == tab->GetCurSel();
    // The chosen tab grows by 2 pixels left, up and right and by 1 down, which makes it overlap
    // the body's top edge.
    if (cur) t.SetRect(t.left - 2, t.top - 2, t.right + 2, t.bottom + 1);
    fill(dc, t, COLOR_BTNFACE);
    edge(dc, t, EDGE_RAISED);
    // The chosen tab opens onto the page below it.
    if (cur) fill(dc, CRect(t.left + 2, t.bottom - 3, t.right - 2, t.bottom + 1), COLOR_BTNFACE);
    text(dc, tab->m_items[i], t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, tab->IsWindowEnabled());
  }
}

namespace {

// Runtime classes are tested before class names, so an object with its own picture wins. An
// unmatched class draws nothing here, but its children are still drawn by AfxDrawWindow.
void drawControl(HDC dc, CWnd* w, const CRect& r) {
  bool enabled = w->IsWindowEnabled();
  CString cls = w->m_className;
  cls.MakeUpper();
  if (w->IsKindOf(RUNTIME_CLASS(CTabCtrl))) {
    afx::paintTabs(dc, static_cast<CTabCtrl*>(w), r);
  } else if (w->IsKindOf(RUNTIME_CLASS(CPictureWnd))) {
    static_cast<CPictureWnd*>(w)->drawPicture(dc, r);
  } else if (cls == "BUTTON") {
    drawButton(dc, w, r, enabled);
  } else if (cls == "EDIT") {
    whiteBox(dc, r);
    CRect in(r.left + 3, r.top + 2, r.right - 3, r.bottom - 2);
    UINT format = (w->m_style & ES_MULTILINE) ? DT_LEFT | DT_WORDBREAK : DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // Bypasses text() because an "&" in an edit field is content, not a mark.
    DrawTextA(dc, w->m_text.c_str(), w->m_text.GetLength(), &in, format | DT_NOPREFIX);
  } else if (cls == "STATIC") {
    UINT align = (w->m_style & 3) == 1 ? DT_CENTER : (w->m_style & 3) == 2 ? DT_RIGHT : DT_LEFT;
    text(dc, w->m_text, r, align | DT_WORDBREAK, enabled);
  } else if (cls == "COMBOBOX") {
    // A combo box's rectangle can include room for its dropped list, so only the top 20 pixels are
    // drawn as the closed box.
    CRect box(r.left, r.top, r.right, r.top + std::min(r.Height(), 20));
    whiteBox(dc, box);
    CRect arrow(box.right - 18, box.top + 2, box.right - 2, box.bottom - 2);
    fill(dc, arrow, COLOR_BTNFACE);
    edge(dc, arrow, EDGE_RAISED);
    POINT tri[] = {{arrow.left + 4, arrow.top + 6}, {arrow.right - 4, arrow.top + 6}, {arrow.CenterPoint().x, arrow.top + 10}};
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, tri, 3);
    text(dc, w->m_text, CRect(box.left + 3, box.top, arrow.left, box.bottom), DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
  } else if (cls == "LISTBOX") {
    whiteBox(dc, r);
    auto* list = static_cast<CListControl*>(w);
    int y = r.top + 2;
    // Rows are 15 pixels high from item 0, the last one cut at the border. A 50-pixel box starts
    // rows at 2, 17, 32 and 47, the fourth being 1 pixel high.
    for (int i = 0; i < list->GetCount() && y < r.bottom - 2; ++i, y += 15) {
      CRect line(r.left + 2, y, r.right - 2, std::min(y + 15, static_cast<int>(r.bottom) - 2));
      if (i == list->GetCurSel()) fill(dc, line, COLOR_HIGHLIGHT);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(i == list->GetCurSel() ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      CRect t(line.left + 2, line.top, line.right, line.bottom);
      DrawTextA(dc, list->m_items[i].c_str(), list->m_items[i].GetLength(), &t, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CPictureWnd, CControlWnd)
IMPLEMENT_DYNAMIC(CColorSwatch, CPictureWnd)

void CColorSwatch::drawPicture(HDC dc, const CRect& r) {
  HBRUSH b = CreateSolidBrush(m_color);
  FillRect(dc, &r, b);
  DeleteObject(b);
  edge(dc, r, EDGE_SUNKEN);
}

BOOL CColorSwatch::Create(COLORREF color, const RECT& rect, CWnd* parent, UINT id) {
  m_color = color;
  return CWnd::Create("AfxColorSwatch", "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

LRESULT CColorSwatch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A click chooses the colour: the parent hears BN_CLICKED.
  if (message == WM_LBUTTONUP) {
    notifyParent(BN_CLICKED);
    return 0;
  }
  return CPictureWnd::WindowProc(message, wParam, lParam);
}

HFONT AfxDialogFont() {
  // The negative height asks for 12-pixel characters rather than a 12-pixel cell. The font is
  // shared for the whole run, so callers must not delete it.
  static HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
  return font;
}

// Width in pixels, 0 for null. An "&" is measured like any other character, so callers strip marks
// first.
int AfxDialogTextWidth(LPCTSTR s) {
  if (!s) return 0;
  SIZE sz{};
  GetTextExtentPoint32A(measureDc(), s, static_cast<int>(std::strlen(s)), &sz);
  return sz.cx;
}

void AfxDrawWindow(HDC hdc, CWnd* w, int x, int y) {
  // Returning here also skips the children: a hidden window hides its whole subtree.
  if (!w || !(w->m_style & WS_VISIBLE)) return;
  SelectObject(hdc, AfxDialogFont());
  CRect r(x, y, x + w->m_rect.Width(), y + w->m_rect.Height());
  // Child windows get no background of their own, so the parent's face shows through.
  if (!(w->m_style & WS_CHILD)) fill(hdc, r, COLOR_BTNFACE);
  drawControl(hdc, w, r);
  for (HWND k : w->m_children)
    if (CWnd* c = CWnd::FromHandlePermanent(k)) AfxDrawWindow(hdc, c, x + c->m_rect.left, y + c->m_rect.top);
}

BOOL AfxSnapshotWindow(CWnd* w, const std::string& path) {
  if (!w || !w->m_hWnd) return FALSE;
  // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared; a merely
  // bordered window gets no caption.
  bool caption = !(w->m_style & WS_CHILD) && (w->m_style & WS_CAPTION) == WS_CAPTION;
  int top = caption ? kCaptionHeight + 2 : 2;
  // A captioned 100 by 50 window gives top 22 and a picture of 104 by 74.
  int width = w->m_rect.Width() + 4, height = w->m_rect.Height() + top + 2;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(dc, bm);
  CRect all(0, 0, width, height);
  fill(dc, all, COLOR_BTNFACE);
  edge(dc, all, EDGE_RAISED);
  if (caption) {
    CRect bar(2, 2, width - 2, top);
    fill(dc, bar, COLOR_ACTIVECAPTION);
    SelectObject(dc, AfxDialogFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    CRect t(bar.left + 4, bar.top, bar.right, bar.bottom);
    DrawTextA(dc, w->m_text.c_str(), w->m_text.GetLength(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  DWORD style = w->m_style;
  w->m_style |= WS_VISIBLE;   // a sheet not shown yet is drawn all the same
  AfxDrawWindow(dc, w, 2, top);
  // Only this window was forced visible; hidden children stayed hidden, and the saved style goes
  // back unchanged.
  w->m_style = style;
  bool ok = ui::writePng(dc, path);
  // The picture is read through the DC, so the bitmap stays selected until it is written, and must
  // be deselected before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return ok;
}
