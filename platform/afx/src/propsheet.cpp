// Property sheets: the tab strip, pages made on first view, and OK, Cancel
// and Apply over the pages that were shown.
#include <algorithm>

#include "platform/afx/afxpaint.h"
#include "platform/afx/afxprop.h"
#include "platform/afx/afxresource.h"
#include "src/afximpl.h"

// A sheet keeps plain pointers to pages that the caller owns and creates a page's window the first
// time it is shown. Page changes go through showPage, which asks the old page through OnKillActive
// and the new one through OnSetActive before it moves m_nActive. A click on the tab strip reaches
// it by way of two WM_NOTIFY messages, the first of which can veto the change. Having a window is
// what marks a page as visited, and OK, Apply and Cancel skip pages without one. The tab strip's
// selection and m_nActive must be kept equal.
IMPLEMENT_DYNAMIC(CTabCtrl, CControlWnd)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
  ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
END_MESSAGE_MAP()

namespace {

constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kTabPadding = 12;

}  // namespace

// ---- tab strip -------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysTabControl32", "", style, rect, parent, id);
}

int CTabCtrl::InsertItem(int index, LPCTSTR text) {
  index = std::clamp(index, 0, m_items.GetSize());
  m_items.InsertAt(index, CString(text ? text : ""));
  Invalidate();
  if (m_cur < 0) m_cur = 0;
  else if (index <= m_cur && m_items.GetSize() > 1) ++m_cur;
  return index;
}

// Returns the previous index, or -1 if the index is out of range. It sends no notification, so the
// sheet can call it from its own handlers without recursion.
int CTabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= m_items.GetSize()) return -1;
  int old = m_cur;
  m_cur = index;
  if (old != index) Invalidate();
  return old;
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rc) const {
  if (index < 0 || index >= m_items.GetSize() || !rc) return FALSE;
  int x = 2;
  // Tabs lie end to end from x = 2, each as wide as its text plus 12. Texts 40 and 60 wide give 2
  // to 54 and 54 to 126.
  for (int i = 0; i < index; ++i) x += AfxDialogTextWidth(m_items[i]) + kTabPadding;
  *rc = CRect(x, 2, x + AfxDialogTextWidth(m_items[index]) + kTabPadding, kTabHeight);
  return TRUE;
}

int CTabCtrl::HitTest(CPoint pt) const {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CRect r;
    GetItemRect(i, &r);
    // PtInRect leaves out the right edge, so a point on the border between two tabs belongs to the
    // right one.
    if (r.PtInRect(pt)) return i;
  }
  return -1;
}

// Returns TRUE if the parent answered with a nonzero value, which for TCN_SELCHANGING means the
// change is refused. Without a parent nothing is refused.
BOOL CTabCtrl::notify(UINT code) {
  CWnd* parent = GetParent();
  if (!parent) return FALSE;
  NMHDR nm;
  nm.hwndFrom = m_hWnd;
  nm.idFrom = m_nID;
  nm.code = code;
  return parent->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(&nm)) != 0;
}

LRESULT CTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    int hit = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    if (hit >= 0 && hit != m_cur && !notify(TCN_SELCHANGING)) {
      // The selection moves before TCN_SELCHANGE is sent, because the sheet reads the new index
      // back with GetCurSel.
      m_cur = hit;
      Invalidate();
      notify(TCN_SELCHANGE);
    }
    return 0;
  }
  return CControlWnd::WindowProc(message, wParam, lParam);
}

// ---- pages -------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT idTemplate, UINT idCaption) : CDialog(idTemplate), m_nIDCaption(idCaption) {
  // A caption ID wins; without one, the caption in the dialog template is used, if there is one.
  if (idCaption) m_strCaption = AfxLoadString(idCaption);
  else if (const afx::DialogRes* t = afx::findDialog(idTemplate); t && t->caption) m_strCaption = t->caption;
}

void CPropertyPage::SetModified(BOOL changed) {
  m_bChanged = changed;
  // Only setting the flag reaches the sheet. Clearing it leaves the Apply button as it is, since
  // other pages may still have changes.
  if (changed && m_pSheet) m_pSheet->pageModified();
}

BOOL CPropertyPage::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE ||
       ((msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR) && (GetKeyState(VK_CONTROL) & 0x8000))))
    return FALSE;
  return IsDialogMessage(msg);
}

BOOL CPropertyPage::createIn(CPropertySheet* sheet, const CRect& place) {
  // Set before the window exists, so a page that calls SetModified while being created already
  // finds its sheet.
  m_pSheet = sheet;
  return createFromTemplate(sheet, &place);
}

// ---- sheets ------------------------------------------------------------------------

CPropertySheet::CPropertySheet(UINT idCaption, CWnd* parent, UINT selectPage)
    : m_nStartPage(selectPage), m_strCaption(AfxLoadString(idCaption)) {
  m_pParentWnd = parent;
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_nStartPage(selectPage), m_strCaption(caption ? caption : "") {
  m_pParentWnd = parent;
}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  page->m_pSheet = this;
  m_pages.push_back(page);
  if (m_hWnd) m_tab.InsertItem(GetPageCount() - 1, page->caption());
}

void CPropertySheet::RemovePage(int index) {
  // An open sheet keeps at least one page, as there would be nothing left to show.
  if (index < 0 || index >= GetPageCount() || (m_hWnd && GetPageCount() == 1)) return;
  CPropertyPage* page = m_pages[static_cast<size_t>(index)];
  // A neighbour takes over before the page goes. Removing active page 0 shows page 1, which the
  // decrement below turns back into index 0 once the list has closed up.
  if (m_hWnd && index == m_nActive) showPage(index == 0 ? 1 : index - 1);
  if (page->m_hWnd) page->DestroyWindow();
  m_pages.erase(m_pages.begin() + index);
  if (m_hWnd) {
    m_tab.m_items.RemoveAt(index);
    if (m_nActive > index) --m_nActive;
    m_tab.m_cur = m_nActive;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

// Creates the frame, tabs, buttons and first page. On failure the sheet's window may already
// exist, and DoModal destroys it.
BOOL CPropertySheet::build() {
  // The page area is as large as the largest page template.
  int cx = 0, cy = 0;
  for (CPropertyPage* p : m_pages) {
    const afx::DialogRes* t = afx::findDialog(p->m_nIDTemplate);
    if (!t) {
      AfxLog("property page %u is not in the resources", p->m_nIDTemplate);
      return FALSE;
    }
    // In the units the page itself is laid out in.
    const SIZE units = afx::templateUnits(t);
    // Template sizes are in dialog units, a quarter of the base width and an eighth of the base
    // height: 200 units at a base width of 6 make 300 pixels.
    cx = std::max(cx, static_cast<int>(t->cx * units.cx / 4));
    cy = std::max(cy, static_cast<int>(t->cy * units.cy / 8));
  }
  // The sheet is never narrower than its three buttons need: 3 * 75 + 2 * 6 + 2 * 7 = 251.
  int width = std::max(cx + 2 * kMargin + 4, 3 * kButtonWidth + 2 * kButtonGap + 2 * kMargin);
  int tabBottom = kMargin + CTabCtrl::kTabHeight + cy + 4;
  int height = tabBottom + kMargin + kButtonHeight + kMargin;
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  if (!CreateEx(0, "#32770", m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, width, height), owner, 0))
    return FALSE;
  m_tab.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(kMargin, kMargin, width - kMargin, tabBottom), this,
               AFX_IDC_TAB_CONTROL);
  for (int i = 0; i < GetPageCount(); ++i) m_tab.InsertItem(i, m_pages[static_cast<size_t>(i)]->caption());
  m_pageRect = CRect(kMargin + 2, kMargin + CTabCtrl::kTabHeight + 2, kMargin + 2 + cx, kMargin + CTabCtrl::kTabHeight + 2 + cy);
  int y = tabBottom + kMargin;
  // The buttons are aligned to the right; at the minimum width of 251 the first one starts at 7,
  // exactly the left margin.
  int x = width - kMargin - 3 * kButtonWidth - 2 * kButtonGap;
  m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(x, y, x + kButtonWidth, y + kButtonHeight),
              this, IDOK);
  x += kButtonWidth + kButtonGap;
  m_cancel.Create("キャンセル", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, y, x + kButtonWidth, y + kButtonHeight), this,
                  IDCANCEL);
  x += kButtonWidth + kButtonGap;
  m_apply.Create("適用(&A)", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, CRect(x, y, x + kButtonWidth, y + kButtonHeight),
                 this, ID_APPLY_NOW);
  // A start page past the end falls back to the first page.
  int start = static_cast<int>(m_nStartPage) < GetPageCount() ? static_cast<int>(m_nStartPage) : 0;
  if (!showPage(start)) return FALSE;
  SendMessage(WM_INITDIALOG, 0, 0);
  OnInitDialog();
  return TRUE;
}

// Switches pages, or returns FALSE with the old page still active if either page refuses or the
// new window cannot be made. The old page is hidden only after every check has passed, so a
// refusal never leaves the sheet empty.
BOOL CPropertySheet::showPage(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next) return FALSE;
  CPropertyPage* cur = GetActivePage();
  if (cur == next) return TRUE;
  if (cur && cur->m_hWnd && !cur->OnKillActive()) return FALSE;
  if (!next->m_hWnd && !next->createIn(this, m_pageRect)) return FALSE;
  if (!next->OnSetActive()) {
    // The page refuses: the old one stays.
    if (cur) m_tab.SetCurSel(m_nActive);
    return FALSE;
  }
  if (cur && cur->m_hWnd) cur->ShowWindow(SW_HIDE);
  next->ShowWindow(SW_SHOW);
  m_nActive = index;
  m_tab.SetCurSel(index);
  if (CWnd* first = next->GetNextDlgTabItem(nullptr)) first->SetFocus();
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (!m_hWnd) {
    // Before the window exists the choice is only remembered, and build shows that page.
    m_nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  return showPage(index);
}

// Returns -1 if there are no pages or the sheet cannot be built, and otherwise the code given to
// EndDialog. Unattended runs answer IDCANCEL at once, because the modal loop would wait forever.
int CPropertySheet::DoModal() {
  if (m_pages.empty()) return -1;
  if (!build()) {
    if (m_hWnd) DestroyWindow();
    return -1;
  }
  if (AfxIsUnattended()) {
    AfxLog("property sheet \"%s\" cancelled: nobody can answer it (unattended)", m_strCaption.c_str());
    DestroyWindow();
    return IDCANCEL;
  }
  int result = runModalWindow(m_pParentWnd ? m_pParentWnd : AfxGetMainWnd());
  // The pages' windows go before the sheet's, while the pages are alive.
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->DestroyWindow();
  if (m_hWnd) DestroyWindow();
  // showPage returns early when its target is already the active page, so an index left over here
  // could keep a destroyed page from being created again.
  m_nActive = -1;
  return result;
}

// The visible page is asked first and can stop everything. With ok set, the visited pages get OnOK
// and cannot refuse; otherwise OnApply may refuse, and pages earlier in the list have then already
// been applied.
BOOL CPropertySheet::applyShown(bool ok) {
  CPropertyPage* cur = GetActivePage();
  if (cur && !cur->OnKillActive()) return FALSE;
  for (CPropertyPage* p : m_pages) {
    if (!p->m_hWnd) continue;
    if (ok) p->OnOK();
    else if (!p->OnApply()) return FALSE;
  }
  return TRUE;
}

void CPropertySheet::OnOK() {
  if (applyShown(true)) EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow() {
  if (!applyShown(false)) return;
  // Reached only when every visited page accepted, so a refusal keeps the changed flags and the
  // Apply button.
  for (CPropertyPage* p : m_pages) p->m_bChanged = FALSE;
  m_apply.EnableWindow(FALSE);
}

void CPropertySheet::OnCancel() {
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnCancel();
  EndDialog(IDCANCEL);
}

void CPropertySheet::pageModified() {
  // A page may report a change before the button has been created, hence the handle test.
  if (m_apply.m_hWnd) m_apply.EnableWindow(TRUE);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && GetPageCount() > 0 &&
      (msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR)) {
    bool back = msg->wParam == VK_PRIOR || (msg->wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
    int n = GetPageCount();
    // Adding n - 1 steps back without going negative: with 3 pages, back from 0 gives 2 % 3 = 2,
    // and forward from 2 gives 3 % 3 = 0. The key counts as handled even if a page refuses.
    showPage((m_nActive + (back ? n - 1 : 1)) % n);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (nm->hwndFrom == m_tab.m_hWnd) {
      if (nm->code == TCN_SELCHANGING) {
        // The active page must let go before the tab moves.
        CPropertyPage* cur = GetActivePage();
        // TRUE tells the tab strip to stay where it is; notify passes it back to the click
        // handler.
        return cur && cur->m_hWnd && !cur->OnKillActive() ? TRUE : FALSE;
      }
      if (nm->code == TCN_SELCHANGE) {
        int want = m_tab.GetCurSel();
        CPropertyPage* cur = GetActivePage();
        // OnKillActive already ran for TCN_SELCHANGING.
        if (cur) cur->ShowWindow(SW_HIDE);
        // With no active page, showPage does not call OnKillActive a second time. It then also has
        // no old page to go back to, so a refusal is undone here: index, window and tab.
        m_nActive = -1;
        if (!showPage(want)) {
          m_nActive = GetPageIndex(cur);
          if (cur) cur->ShowWindow(SW_SHOW);
          m_tab.SetCurSel(m_nActive);
        }
        return 0;
      }
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
