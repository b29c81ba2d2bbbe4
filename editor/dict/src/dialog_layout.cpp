// The resize layout of the dictionary windows.
#include "dict_ui/dialog_layout.h"

#include <algorithm>

namespace dict {

// Stretches and moves a dialog's child windows when it is resized. Record takes the client size,
// the outer size and each child's rectangle, and Apply adds the growth since then to those first
// rectangles, so repeated resizing builds up no drift. Record empties the list, so AddWindow has
// to come after it. CResizableDialog feeds Apply from its size messages, except when minimized.
void DialogLayout::Record(CWnd& dlg, std::initializer_list<std::pair<UINT, unsigned>> controls) {
  dlg_ = dlg.m_hWnd;
  CRect client, outer;
  dlg.GetClientRect(&client);
  dlg.GetWindowRect(&outer);
  client_ = CSize(client.Width(), client.Height());
  minimum_ = CSize(outer.Width(), outer.Height());
  items_.clear();
  for (auto [id, anchor] : controls)
    if (CWnd* w = dlg.GetDlgItem(static_cast<int>(id))) add(w->m_hWnd, anchor);
}

void DialogLayout::AddWindow(HWND hwnd, unsigned anchor) {
  if (hwnd) add(hwnd, anchor);
}

void DialogLayout::add(HWND hwnd, unsigned anchor) {
  RECT r;
  ::GetWindowRect(hwnd, &r);
  POINT o{0, 0};
  ::ClientToScreen(dlg_, &o);
  OffsetRect(&r, -o.x, -o.y);
  items_.push_back({hwnd, anchor, CRect(r)});
}

void DialogLayout::Apply(int cx, int cy) const {
  if (!Recorded()) return;
  int dx = cx - client_.cx, dy = cy - client_.cy;
  for (const Item& it : items_) {
    if (!::IsWindow(it.hwnd)) continue;
    CRect r = it.place;
    // A recorded span of 10 to 110 with dx = -50 ends at 60; with dx = -150 it stops at 11, one
    // pixel wide.
    if (it.anchor & kWidth) r.right = std::max(r.left + 1, r.right + dx);
    if (it.anchor & kHeight) r.bottom = std::max(r.top + 1, r.bottom + dy);
    if (it.anchor & kBottom) r.OffsetRect(0, dy);
    ::MoveWindow(it.hwnd, r.left, r.top, r.Width(), r.Height(), TRUE);
  }
}

void DialogLayout::MinMax(MINMAXINFO* mm) const {
  if (!mm || !Recorded()) return;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // On a screen smaller than the recorded window the system's own minimum stays in force.
  if (minimum_.cx <= sw && minimum_.cy <= sh) mm->ptMinTrackSize = POINT{minimum_.cx, minimum_.cy};
}

BEGIN_MESSAGE_MAP(CResizableDialog, CDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

void CResizableDialog::OnSize(UINT type, int cx, int cy) {
  if (type != SIZE_MINIMIZED) layout_.Apply(cx, cy);
}

}  // namespace dict
