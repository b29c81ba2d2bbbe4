// The print loop over a view's printing virtuals, the preview window, and
// the date and time formats of page headers.
#include <cstdio>
#include <ctime>

#include "platform/afx/afxprint.h"
#include "src/afximpl.h"

// The print commands build a CPrintInfo and hand it to OnPreparePrinting, where the view can set
// its page range and, unless a preview is wanted, a printer DC is obtained. AfxPrintView takes
// over that DC and drives OnBeginPrinting, OnPrepareDC, OnPrint and OnEndPrinting. The preview
// calls the same virtuals on a memory bitmap, one page at a time, and CPreviewPage scales that
// bitmap to the screen. A last page of 0xFFFF means the length is unknown, and both paths then
// default to a single page.
IMPLEMENT_DYNAMIC(CPreviewWnd, CWnd)

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
  ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNext)
  ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrev)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPrintButton)
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnClosePreview)
END_MESSAGE_MAP()

namespace {

// The one open preview. Create sets it; OnClosePreview and the destructor clear it, but only if it
// still points at the window being closed.
CPreviewWnd* g_preview = nullptr;

constexpr const char* kStartFailed = "印刷を開始できませんでした。出力先を確認してください。";
constexpr const char* kPrintFailed = "印刷に失敗しました。出力ファイルは作られていません。";

}  // namespace

CString AfxFormatDate(const struct tm& t) {
  CString s;
  // tm_year counts from 1900 and tm_mon from 0, so 124, 0, 5 gives "2024/01/05".
  s.Format("%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return s;
}

CString AfxFormatTime(const struct tm& t) {
  CString s;
  // The hour is not padded: 9, 5, 3 gives "9:05:03".
  s.Format("%d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return s;
}

CSize CDC::GetTextExtent(const char* s, int len) const {
  SIZE sz{};
  GetTextExtentPoint32A(m_hDC, s, len, &sz);
  return CSize(sz.cx, sz.cy);
}

void CDC::FillSolidRect(const RECT& rc, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(m_hDC, &rc, b);
  // The brush belongs to this call, and showPage comes through here for every page, so keeping it
  // would leak a GDI handle each time.
  DeleteObject(b);
}

// ---- the print job ----------------------------------------------------------------

CPrintInfo::CPrintInfo() : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_NOSELECTION)) {
  // The range starts as 1 to 0xFFFF. A view that knows its length must lower the maximum, because
  // the dialog, OnPrepareDC and the preview all test for 0xFFFF.
  m_pPD->m_pd.nMinPage = 1;
  m_pPD->m_pd.nMaxPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() = default;

// The numbers typed in the dialog count only if the user chose a page range; otherwise the view's
// own limits apply.
UINT CPrintInfo::GetFromPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nFromPage : GetMinPage(); }
UINT CPrintInfo::GetToPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : GetMaxPage(); }

// Direct printing takes the default printer without asking, a preview needs no printer DC at all,
// and the normal case shows the dialog. A view must set its page limits before calling this, since
// they are read here.
BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  CPrintDialog* pd = info->m_pPD.get();
  pd->m_pd.Flags |= PD_RETURNDC;
  if (info->m_bDirect || info->m_bPreview) {
    if (!info->m_bPreview) return pd->GetDefaults() && pd->GetPrinterDC();
    return TRUE;
  }
  if (pd->m_pd.nMaxPage != 0xFFFF) pd->m_pd.Flags &= ~PD_NOPAGENUMS;
  if (pd->DoModal() != IDOK) return FALSE;
  return pd->GetPrinterDC() != nullptr;
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  if (!info || !dc || !dc->IsPrinting() || info->m_bPreview) return;
  // With an unknown length, page 1 prints and page 2 stops the job. The print loop sets
  // m_bContinuePrinting back to TRUE before each call, so an override can decide page by page.
  if (info->GetMaxPage() == 0xFFFF && info->m_nCurPage != 1) info->m_bContinuePrinting = FALSE;
}

// Runs the whole job and consumes the printer DC: once there is one, every return path deletes it
// and clears the handle in the dialog data. OnEndPrinting is called whenever OnBeginPrinting was,
// even if a page fails.
BOOL AfxPrintView(CView* view, CPrintInfo* info) {
  HDC hdc = info->m_pPD->GetPrinterDC();
  if (!hdc) return FALSE;
  CDC dc(hdc);
  dc.m_bPrinting = TRUE;
  CString title = view->GetDocument() ? view->GetDocument()->GetTitle() : CString();
  DOCINFOA di;
  di.lpszDocName = title.c_str();
  if (StartDocA(hdc, &di) <= 0) {
    AfxMessageBox(kStartFailed, MB_OK | MB_ICONEXCLAMATION);
    DeleteDC(hdc);
    info->m_pPD->m_pd.hDC = nullptr;
    return FALSE;
  }
  view->OnBeginPrinting(&dc, info);
  bool ok = true;
  // GetToPage is read again on each pass, so a view may change its last page while printing.
  for (UINT page = info->GetFromPage(); page <= info->GetToPage() && ok; ++page) {
    info->m_nCurPage = page;
    info->m_bContinuePrinting = TRUE;
    view->OnPrepareDC(&dc, info);
    // Stopping here comes before StartPage, so no blank sheet is ejected, and ok stays true so the
    // finished pages still go out through EndDoc.
    if (!info->m_bContinuePrinting) break;
    if (StartPage(hdc) <= 0) {
      ok = false;
      break;
    }
    // Set afresh for each page, as the view may have trimmed the rectangle for a header on the
    // page before.
    info->m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    view->OnPrint(&dc, info);
    ok = EndPage(hdc) > 0;
    if (page == 0xFFFF) break;
  }
  view->OnEndPrinting(&dc, info);
  if (ok) ok = EndDoc(hdc) > 0;
  else AbortDoc(hdc);
  if (!ok) AfxMessageBox(kPrintFailed, MB_OK | MB_ICONEXCLAMATION);
  DeleteDC(hdc);
  info->m_pPD->m_pd.hDC = nullptr;
  return ok ? TRUE : FALSE;
}

void CView::OnFilePrint() {
  CPrintInfo info;
  if (OnPreparePrinting(&info)) AfxPrintView(this, &info);
  else if (HDC h = info.m_pPD->GetPrinterDC()) DeleteDC(h);
}

void CView::OnFilePrintDirect() {
  CPrintInfo info;
  info.m_bDirect = TRUE;
  if (OnPreparePrinting(&info)) AfxPrintView(this, &info);
  else if (HDC h = info.m_pPD->GetPrinterDC()) DeleteDC(h);
}

void CView::OnFilePrintPreview() {
  auto info = std::make_unique<CPrintInfo>();
  info->m_bPreview = TRUE;
  if (!OnPreparePrinting(info.get())) return;
  // The old preview closes only after the new job is accepted, so a refusal leaves it open.
  if (g_preview) g_preview->OnClosePreview();
  auto* wnd = new CPreviewWnd(this, std::move(info));
  // The object is deleted here only when no window was made; otherwise it goes with its window.
  if (!wnd->Create(GetParentFrame() ? static_cast<CWnd*>(GetParentFrame()) : AfxGetMainWnd())) delete wnd;
}

void CView::OnPreviewPrint() {
  CWnd* main = AfxGetMainWnd();
  if (CPreviewWnd* p = AfxGetPreview()) p->OnClosePreview();
  // Posted rather than sent, so printing starts after the preview's button handler has returned.
  if (main) main->PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

// ---- the preview --------------------------------------------------------------------

// The page of the preview, drawn from the preview's memory DC.
class CPreviewPage : public CPictureWnd {
 public:
  explicit CPreviewPage(CPreviewWnd* owner) : owner_(owner) {}
  void drawPicture(HDC dc, const CRect& r) override {
    FillRect(dc, &r, GetSysColorBrush(COLOR_APPWORKSPACE));
    // The sheet keeps its proportions inside the area, with a small margin.
    int h = r.Height() - 16, w = h * CPreviewWnd::kPageWidth / CPreviewWnd::kPageHeight;
    if (w > r.Width() - 16) {
      w = r.Width() - 16;
      h = w * CPreviewWnd::kPageHeight / CPreviewWnd::kPageWidth;
    }
    int x = r.left + (r.Width() - w) / 2, y = r.top + 8;
    StretchBlt(dc, x, y, w, h, owner_->m_dc.m_hDC, 0, 0, CPreviewWnd::kPageWidth, CPreviewWnd::kPageHeight, SRCCOPY);
    CRect frame(x - 1, y - 1, x + w + 1, y + h + 1);
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }

 private:
  CPreviewWnd* owner_;
};

CPreviewWnd* AfxGetPreview() { return g_preview; }

CPreviewWnd::CPreviewWnd(CView* view, std::unique_ptr<CPrintInfo> info) : m_pView(view), m_info(std::move(info)) {}

// Calls back into the view, so the view must outlive the preview. If Create failed there is no DC,
// OnBeginPrinting never ran, and OnEndPrinting is skipped too.
CPreviewWnd::~CPreviewWnd() {
  if (g_preview == this) g_preview = nullptr;
  if (m_dc.m_hDC) {
    CPrintInfo* info = m_info.get();
    m_pView->OnEndPrinting(&m_dc, info);
    // A bitmap cannot be deleted properly while selected into a DC, so the old one goes back
    // first.
    SelectObject(m_dc.m_hDC, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(m_dc.Detach());
  }
}

BOOL CPreviewWnd::Create(CWnd* owner) {
  CRect place(0, 0, 640, 720);
  if (!CreateEx(0, "AfxPreviewWnd", "印刷プレビュー", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, place, owner, 0))
    return FALSE;
  g_preview = this;
  int x = 6;
  struct B { CButton* b; const char* text; UINT id; };
  for (B b : {B{&print_, "印刷(&P)...", AFX_ID_PREVIEW_PRINT}, B{&next_, "次ページ(&N)", AFX_ID_PREVIEW_NEXT},
              B{&prev_, "前ページ(&V)", AFX_ID_PREVIEW_PREV}, B{&close_, "閉じる(&C)", AFX_ID_PREVIEW_CLOSE}}) {
    // Buttons are 84 wide on a step of 90, so they start at x = 6, 96, 186 and 276.
    b.b->Create(b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, 4, x + 84, 26), this, b.id);
    x += 90;
  }
  page_ = std::make_unique<CPreviewPage>(this);
  page_->CWnd::Create("AfxPreviewPage", "", WS_CHILD | WS_VISIBLE, CRect(0, 30, place.Width(), place.Height()), this, 0);
  // The page is drawn on a white A4 sheet at 96 dpi; the view lays it out on that DC.
  m_dc.Attach(CreateCompatibleDC(nullptr));
  bitmap_ = CreateCompatibleBitmap(m_dc.m_hDC, kPageWidth, kPageHeight);
  oldBitmap_ = SelectObject(m_dc.m_hDC, bitmap_);
  m_dc.m_bPrinting = TRUE;
  m_info->m_rectDraw.SetRect(0, 0, kPageWidth, kPageHeight);
  m_pView->OnBeginPrinting(&m_dc, m_info.get());
  // The first page is read after OnBeginPrinting, so the view can still set its range there.
  showPage(m_info->GetMinPage());
  return TRUE;
}

void CPreviewWnd::showPage(UINT page) {
  m_info->m_nCurPage = page;
  m_dc.FillSolidRect(CRect(0, 0, kPageWidth, kPageHeight), RGB(255, 255, 255));
  // Saving and restoring the DC keeps mapping modes, origins and fonts set by the view from
  // carrying over to the next page or to the white fill.
  int saved = m_dc.SaveDC();
  m_info->m_bContinuePrinting = TRUE;
  m_pView->OnPrepareDC(&m_dc, m_info.get());
  m_info->m_rectDraw.SetRect(0, 0, kPageWidth, kPageHeight);
  m_pView->OnPrint(&m_dc, m_info.get());
  m_dc.RestoreDC(saved);
  CString title;
  title.Format("印刷プレビュー - %u / %u ページ", page, m_info->GetMaxPage() == 0xFFFF ? 1u : m_info->GetMaxPage());
  SetWindowText(title);
  updateButtons();
  if (page_) page_->Invalidate();
}

void CPreviewWnd::updateButtons() {
  UINT last = m_info->GetMaxPage() == 0xFFFF ? 1 : m_info->GetMaxPage();
  next_.EnableWindow(m_info->m_nCurPage < last);
  prev_.EnableWindow(m_info->m_nCurPage > m_info->GetMinPage());
}

void CPreviewWnd::OnNext() {
  UINT last = m_info->GetMaxPage() == 0xFFFF ? 1 : m_info->GetMaxPage();
  if (m_info->m_nCurPage < last) showPage(m_info->m_nCurPage + 1);
}

void CPreviewWnd::OnPrev() {
  if (m_info->m_nCurPage > m_info->GetMinPage()) showPage(m_info->m_nCurPage - 1);
}

// This call ends by destroying the preview, so no member may be used after it.
void CPreviewWnd::OnPrintButton() { m_pView->OnPreviewPrint(); }

void CPreviewWnd::OnClosePreview() {
  if (g_preview == this) g_preview = nullptr;
  DestroyWindow();   // and the object with it
}

BOOL CPreviewWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return FALSE;
  switch (msg->wParam) {
    case VK_ESCAPE: OnClosePreview(); return TRUE;
    case VK_NEXT: OnNext(); return TRUE;
    case VK_PRIOR: OnPrev(); return TRUE;
    default: return FALSE;
  }
}
