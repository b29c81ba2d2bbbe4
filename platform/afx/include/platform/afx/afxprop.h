// Property sheets: a modal dialog of pages behind a tab strip, with OK,
// Cancel and Apply (id 12321) under them. A page's window is made from its
// template the first time the page is shown; OK and Apply exchange the data
// of those pages only, so a page the user never opened keeps its values.
#pragma once
#include <vector>

#include "platform/afx/afxdlgs.h"

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
constexpr UINT ID_APPLY_NOW = 12321;
constexpr UINT AFX_IDC_TAB_CONTROL = 12320;

// A strip of tabs; a click or Ctrl+Tab changes the selection and notifies
// the parent (WM_NOTIFY TCN_SELCHANGING, then TCN_SELCHANGE).
class CTabCtrl : public CControlWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int InsertItem(int index, LPCTSTR text);
  int GetItemCount() const { return m_items.GetSize(); }
  int GetCurSel() const { return m_cur; }
  int SetCurSel(int index);   // the previous selection, -1 for a bad index
  BOOL GetItemRect(int index, RECT* rc) const;
  int HitTest(CPoint pt) const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CStringArray m_items;
  int m_cur = -1;
  static constexpr int kTabHeight = 22;

 private:
  // Asks the parent (TCN_SELCHANGING may refuse with a nonzero answer).
  BOOL notify(UINT code);
};

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  explicit CPropertyPage(UINT idTemplate, UINT idCaption = 0);
  // The page becomes the active one (its window exists); FALSE refuses.
  virtual BOOL OnSetActive() { return TRUE; }
  // The page stops being active: its data is taken from the controls and
  // checked; FALSE keeps it on view.
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  // OK of the sheet, for each page that was shown (after the active page's
  // OnKillActive): the page's values are final.
  void OnOK() override { m_bChanged = FALSE; }
  // Cancel of the sheet, for each page that was shown.
  void OnCancel() override {}
  // Apply of the sheet, for each page that was shown; the base calls OnOK.
  virtual BOOL OnApply() { OnOK(); return TRUE; }
  // Enables the sheet's Apply button (changed) or marks the page unchanged.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_bChanged; }
  // Keys go to the sheet: Return, Escape and Ctrl+Tab are the sheet's.
  BOOL PreTranslateMessage(MSG* msg) override;
  const CString& caption() const { return m_strCaption; }
  CPropertySheet* m_pSheet = nullptr;
  UINT m_nIDCaption = 0;
  BOOL m_bChanged = FALSE;

 private:
  friend class CPropertySheet;
  BOOL createIn(CPropertySheet* sheet, const CRect& place);
  CString m_strCaption;
};

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(UINT idCaption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;
  void AddPage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
  int GetActiveIndex() const { return m_nActive; }
  // Shows the page of index: the active page's OnKillActive must agree.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  CTabCtrl* GetTabControl() { return &m_tab; }
  void SetTitle(LPCTSTR title) { m_strCaption = title ? title : ""; if (m_hWnd) SetWindowText(m_strCaption); }
  // Runs the sheet modally: IDOK or IDCANCEL; -1 when a page template is
  // missing. Unattended the sheet is cancelled at once.
  int DoModal() override;
  BOOL OnInitDialog() override { return TRUE; }
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  void OnApplyNow();
  // Called by the pages' SetModified.
  void pageModified();
  UINT m_nStartPage = 0;

 protected:
  std::vector<CPropertyPage*> m_pages;
  CTabCtrl m_tab;
  CButton m_ok, m_cancel, m_apply;
  CString m_strCaption;
  int m_nActive = -1;
  CRect m_pageRect;

 private:
  BOOL build();
  BOOL showPage(int index);
  BOOL applyShown(bool ok);
  DECLARE_MESSAGE_MAP()
};
