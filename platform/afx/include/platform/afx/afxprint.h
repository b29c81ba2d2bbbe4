// Printing and print preview of views: a device context object, the print
// job's state, the print loop over the view's printing virtuals, and the
// preview window (next, previous, print, close) showing the pages the view
// draws. Printing writes the PDF file the print dialog names, under a
// temporary name renamed when the job ends; a failed job leaves no file.
// Dates and times in headers use the formats below.
#pragma once
#include <memory>

#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxpaint.h"
#include "platform/ui/print.h"

constexpr UINT AFX_ID_PREVIEW_CLOSE = 58112;
constexpr UINT AFX_ID_PREVIEW_NEXT = 58114;
constexpr UINT AFX_ID_PREVIEW_PREV = 58115;
constexpr UINT AFX_ID_PREVIEW_PRINT = 58116;

// The date and time of the system's formats: "yyyy/MM/dd" and "H:mm:ss".
CString AfxFormatDate(const struct tm& t);
CString AfxFormatTime(const struct tm& t);

// A device context: a screen, memory, printer or preview DC.
class CDC {
 public:
  CDC() = default;
  explicit CDC(HDC h) : m_hDC(h) {}
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  HDC m_hDC = nullptr;
  BOOL m_bPrinting = FALSE;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL IsPrinting() const { return m_bPrinting; }
  void Attach(HDC h) { m_hDC = h; }
  HDC Detach() { HDC h = m_hDC; m_hDC = nullptr; return h; }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
  HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
  BOOL TextOut(int x, int y, const char* s, int len) { return TextOutA(m_hDC, x, y, s, len); }
  BOOL TextOut(int x, int y, const CString& s) { return TextOutA(m_hDC, x, y, s.c_str(), s.GetLength()); }
  int DrawText(const CString& s, RECT* rc, UINT format) { return DrawTextA(m_hDC, s.c_str(), s.GetLength(), rc, format); }
  CSize GetTextExtent(const char* s, int len) const;
  BOOL GetTextMetrics(TEXTMETRICA* tm) const { return GetTextMetricsA(m_hDC, tm); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  BOOL MoveTo(int x, int y) { return MoveToEx(m_hDC, x, y, nullptr); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  void FillSolidRect(const RECT& rc, COLORREF c);
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
};

class CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  std::unique_ptr<CPrintDialog> m_pPD;
  BOOL m_bDirect = FALSE;     // no dialog
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  CRect m_rectDraw;           // the page in device units
  void* m_lpUserData = nullptr;
  CString m_strPageDesc;
  void SetMinPage(UINT n) { m_pPD->m_pd.nMinPage = static_cast<WORD>(n); }
  void SetMaxPage(UINT n) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(n); }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetFromPage() const;
  UINT GetToPage() const;
};

// Runs a view's print job on a printer DC: StartDoc, OnBeginPrinting, each
// page (OnPrepareDC, StartPage, OnPrint, EndPage), OnEndPrinting, EndDoc.
// A failure aborts the job (no file is left) and is reported in a box.
BOOL AfxPrintView(CView* view, CPrintInfo* info);

class CPreviewPage;

// The preview: a window over the main window with its buttons and the page
// the view draws, at 96 dots per inch of an A4 sheet.
class CPreviewWnd : public CWnd {
  DECLARE_DYNAMIC(CPreviewWnd)
 public:
  CPreviewWnd(CView* view, std::unique_ptr<CPrintInfo> info);
  ~CPreviewWnd() override;
  BOOL Create(CWnd* owner);
  // Draws the current page again (after OnBeginPrinting).
  void showPage(UINT page);
  UINT currentPage() const { return m_info->m_nCurPage; }
  void OnNext();
  void OnPrev();
  void OnPrintButton();
  void OnClosePreview();
  void PostNcDestroy() override { delete this; }
  BOOL PreTranslateMessage(MSG* msg) override;
  CView* m_pView;
  std::unique_ptr<CPrintInfo> m_info;
  CDC m_dc;   // the page's memory DC
  static constexpr int kPageWidth = 794, kPageHeight = 1123;   // A4 at 96 dpi

 private:
  std::unique_ptr<CPreviewPage> page_;
  CButton print_, next_, prev_, close_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  void updateButtons();
  DECLARE_MESSAGE_MAP()
};
// The preview on view of this process (null when none).
CPreviewWnd* AfxGetPreview();
