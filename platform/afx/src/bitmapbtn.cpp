// Owner-drawn buttons: WM_DRAWITEM reaches the button's DrawItem when the
// parent leaves it alone; the bitmap button draws its bitmap by state.
#include <algorithm>

#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxresource.h"
#include "src/afximpl.h"

// Supplies the pictures of an owner-drawn button and the request that makes it draw them.
// LoadBitmaps or AutoLoad fills four bitmap handles, which the button owns and freeBitmaps
// releases. drawOwnerButton packs the button's state into a DRAWITEMSTRUCT and sends it to the
// parent, or straight to DrawItem when there is no parent. DrawItem then picks one of the four
// handles by that state and copies it to the given DC.
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

namespace {

// The named PNG image of the resources as a bitmap (null when missing).
HBITMAP loadNamed(LPCTSTR name) {
  // A null or empty name gives null without a log line, so callers of LoadBitmaps can leave out
  // optional pictures.
  if (!name || !*name) return nullptr;
  const afx::ImageRes* img = afx::findImageNamed(name);
  if (!img) {
    AfxLog("no bitmap named %s", name);
    return nullptr;
  }
  return ui::bitmapFromPng(img->bytes, img->size);
}

SIZE bitmapSize(HBITMAP b) {
  BITMAP bm;
  if (!b || !GetObjectA(b, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

}  // namespace

namespace afx {

void drawOwnerButton(CButton* b, HDC dc, const RECT& rc) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = b->m_nID;
  dis.itemAction = ODA_DRAWENTIRE;
  if (pressed() == b->m_hWnd) dis.itemState |= ODS_SELECTED;
  if (::GetFocus() == b->m_hWnd) dis.itemState |= ODS_FOCUS;
  if (!b->IsWindowEnabled()) dis.itemState |= ODS_DISABLED;
  dis.hwndItem = b->m_hWnd;
  dis.hDC = dc;
  dis.rcItem = rc;
  if (CWnd* parent = b->GetParent()) parent->SendMessage(WM_DRAWITEM, b->m_nID, reinterpret_cast<LPARAM>(&dis));
  else b->DrawItem(&dis);
}

}  // namespace afx

CBitmapButton::~CBitmapButton() { freeBitmaps(); }

void CBitmapButton::freeBitmaps() {
  for (HBITMAP* b : {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled}) {
    if (*b) DeleteObject(*b);
    *b = nullptr;
  }
}

BOOL CBitmapButton::LoadBitmaps(LPCTSTR normal, LPCTSTR selected, LPCTSTR focus, LPCTSTR disabled) {
  // The old handles go first: the assignments below would overwrite them and leak the bitmaps.
  freeBitmaps();
  m_bitmap = loadNamed(normal);
  m_bitmapSel = loadNamed(selected);
  m_bitmapFocus = loadNamed(focus);
  m_bitmapDisabled = loadNamed(disabled);
  if (m_hWnd) Invalidate();
  return m_bitmap != nullptr;
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  CString caption = m_text;
  if (caption.IsEmpty()) {
    AfxLog("bitmap button %u has no caption to name its bitmaps", id);
    return FALSE;
  }
  // Only the normal bitmap must be there; the disabled one is rarely given.
  freeBitmaps();
  m_bitmap = loadNamed(caption + "U");
  m_bitmapSel = loadNamed(caption + "D");
  m_bitmapFocus = loadNamed(caption + "F");
  // Looked up before loading so that a missing disabled picture is not logged. The other names go
  // to loadNamed directly, which logs a miss.
  if (afx::findImageNamed(caption + "X")) m_bitmapDisabled = loadNamed(caption + "X");
  if (!m_bitmap) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  SIZE s = bitmapSize(m_bitmap);
  // A size of 0 means there is no readable bitmap; the button then keeps the size it has.
  if (!m_hWnd || s.cx <= 0) return;
  CRect r;
  GetWindowRect(&r);
  MoveWindow(r.left, r.top, s.cx, s.cy);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  HBITMAP b = m_bitmap;
  // Pressed wins over focus, and focus over disabled. A state without its own picture falls
  // through to the next test: a pressed, focused button with no selected bitmap shows the focus
  // one, and with neither it shows the normal one.
  if ((dis->itemState & ODS_SELECTED) && m_bitmapSel) b = m_bitmapSel;
  else if ((dis->itemState & ODS_FOCUS) && m_bitmapFocus) b = m_bitmapFocus;
  else if ((dis->itemState & ODS_DISABLED) && m_bitmapDisabled) b = m_bitmapDisabled;
  if (!b) return;
  SIZE s = bitmapSize(b);
  HDC mem = CreateCompatibleDC(dis->hDC);
  HGDIOBJ old = SelectObject(mem, b);
  const RECT& r = dis->rcItem;
  // Copied unscaled and cut to the item: a bitmap 40 wide in a button 30 wide loses its right 10
  // columns.
  BitBlt(dis->hDC, r.left, r.top, std::min<int>(s.cx, r.right - r.left), std::min<int>(s.cy, r.bottom - r.top), mem, 0, 0,
         SRCCOPY);
  // The bitmap must leave the DC before the DC goes, since freeBitmaps cannot delete a bitmap that
  // is still selected.
  SelectObject(mem, old);
  DeleteDC(mem);
}
