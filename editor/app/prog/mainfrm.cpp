// The main frame: the window class other programs find the editor by, its
// bars, the close that stops a run instead, and the suite's show and hide
// messages.
#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "vexa1je3.h"

namespace vexa {

namespace {
constexpr unsigned kMsgSuperTitle = 40480;   // " (特許用)"
const UINT g_qlnShow = RegisterWindowMessage("WM_QLN_SHOW");
const UINT g_qlnHide = RegisterWindowMessage("WM_QLN_HIDE");
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_REGISTERED_MESSAGE(g_qlnShow, OnQlnShow)
  ON_REGISTERED_MESSAGE(g_qlnHide, OnQlnHide)
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  BOOL ok = CFrameWnd::PreCreateWindow(cs);
  cs.lpszClass = AfxRegisterWndClass(kMainWindowClass);
  return ok;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                    ID_INDICATOR_SCRL};
  // The command line's "Super" marks the title.
  if (editor::CEditorSettings::s_super)
    if (const char* mark = editor::LoadEditorString(kMsgSuperTitle)) m_strTitle += mark;
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(kIdrMainFrame)) return -1;
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 5)) return -1;
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  return 0;
}

void CMainFrame::OnClose() {
  if (!IsWindowEnabled()) return;
  CBrindoView* view = dynamic_cast<CBrindoView*>(GetActiveView());
  if (view && view->GetTranslateState() != 0) {
    view->OnTranslateStop();
    if (view->GetTranslateState() != 0) return;  // the user closes again once the run has stopped
  }
  editor::theSettings.SaveMainWindowPlacement(1);
  CFrameWnd::OnClose();
}

LRESULT CMainFrame::OnQlnShow(WPARAM, LPARAM) {
  ShowWindow(SW_SHOW);
  return 0;
}

LRESULT CMainFrame::OnQlnHide(WPARAM, LPARAM) {
  ShowWindow(SW_HIDE);
  return 0;
}

}  // namespace vexa
