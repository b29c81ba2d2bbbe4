// Frames, views and documents, and the single-document template.
#include <algorithm>
#include <fstream>

#include "platform/afx/afxext.h"
#include "platform/afx/afxwin.h"
#include "platform/afx/afxresource.h"
#include "src/afximpl.h"

// Implements the frame, view, document and document-template classes, which create, link, route
// commands through and tear down the windows of a single-document program. OpenDocumentFile makes
// or reuses the one document, and a new frame gets a CCreateContext from which it builds its view,
// which then attaches itself to the document. Commands travel the other way, from the frame to its
// active view, the document and the template, then back to the frame's own handlers and the
// application. Documents and views hold plain pointers to each other, and each side clears the
// link when it is destroyed, so either may go first.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace {

// Runs a command's update handlers only to learn whether it is enabled.
class CTestCmdUI : public CCmdUI {
 public:
  // Starts as TRUE, so a command with no update handler counts as enabled.
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL on) override { m_bEnabled = on; m_bEnableChanged = TRUE; }
  void SetCheck(int) override {}
  void SetText(LPCTSTR) override {}
};

// A new object of cls, which must be a kind of `kind`; null (logged) else.
CObject* createKind(const CRuntimeClass* cls, const CRuntimeClass* kind, const char* what) {
  // A null class is accepted and ends in the logged failure; an object of the wrong kind is
  // deleted here, so callers may static_cast a non-null result.
  CObject* o = cls ? cls->CreateObject() : nullptr;
  if (o && o->IsKindOf(kind)) return o;
  AfxLog("%s class %s cannot be created", what, cls ? cls->m_lpszClassName : "(none)");
  delete o;
  return nullptr;
}

CString fileTitle(const CString& path) {
  // ReverseFind gives -1 when the separator is absent, so a bare name comes back whole. For
  // "/a/b.txt" the last slash is at 2 and Mid(3) gives "b.txt".
  int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  return path.Mid(slash + 1);
}

}  // namespace

// ---- frame ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_KANA, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
  return TRUE;
}

// Takes the title, menu and accelerators from one resource id. The title is the string up to its
// first newline, and is kept in m_strTitle for InitialUpdateFrame to combine with the document's
// name. The context reaches OnCreate as lpCreateParams.
BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
  CString title = AfxLoadString(idResource);
  int nl = title.Find('\n');
  if (nl >= 0) title = title.Left(nl);
  if (afx::findMenu(idResource)) {
    m_menu.LoadMenu(idResource);
    m_pMenu = &m_menu;
  }
  m_hAccelTable = AfxLoadAccelerators(idResource);
  m_strTitle = title;
  // WS_CHILD is stripped so that the frame is a top-level window even when a parent is given.
  return CreateEx(0, nullptr, title, style & ~WS_CHILD, CRect(0, 0, 640, 480), parent, 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  CCreateContext* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) {
    AfxLog("frame %s: its view could not be created", m_text.c_str());
    // Returning -1 from WM_CREATE makes the creation of the whole frame fail, which LoadFrame
    // reports to its caller.
    return -1;
  }
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return TRUE;
}

// Passes the context on to the view, whose own OnCreate uses it to join the document. The empty
// rectangle is enough, since RecalcLayout sizes the pane; it finds it by AFX_IDW_PANE_FIRST, so a
// view made with another id is not sized there.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CWnd* view = static_cast<CWnd*>(createKind(context->m_pNewViewClass, RUNTIME_CLASS(CWnd), "view"));
  if (!view) return nullptr;
  // A view that fails deletes itself (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context)) return nullptr;
  return view;
}

// The new pointer is stored before either view is told, so a handler that asks the frame already
// sees the new active view. The old view is told first. With notify FALSE the calls are skipped
// but the focus still moves; a null view just clears the pointer.
void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (old == view) return;
  m_pViewActive = view;
  if (notify && old) old->OnActivateView(FALSE, view, old);
  if (notify && view) view->OnActivateView(TRUE, view, old);
  if (view && IsWindowEnabled()) view->SetFocus();
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

// Runs after the frame and its view exist, and again each time the frame is reused for another
// file. The first pane becomes active before the views get OnInitialUpdate, so they can rely on
// it. A document titled "a.txt" in a frame titled "Pad" gives "a.txt - Pad".
void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  if (!m_pViewActive) {
    CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(pane), FALSE);
  }
  if (doc) {
    POSITION pos = doc->GetFirstViewPosition();
    while (pos) doc->GetNextView(pos)->OnInitialUpdate();
  }
  // The document's name goes before the program's in the title.
  if (doc && !doc->GetTitle().IsEmpty() && !m_strTitle.IsEmpty()) SetWindowText(doc->GetTitle() + " - " + m_strTitle);
  RecalcLayout();
  if (makeVisible) {
    CWinApp* app = AfxGetApp();
    // The main window honours the show state the program was started with, other frames are simply
    // shown. This needs m_pMainWnd to be set beforehand, as OpenDocumentFile does.
    ShowWindow(app && this == app->m_pMainWnd ? app->m_nCmdShow : SW_SHOW);
    if (m_pViewActive) m_pViewActive->SetFocus();
  }
}

// The list only borrows the bars, and its order is the layout order: of two top bars the first
// added sits higher, of two bottom bars the first added sits lower.
void CFrameWnd::addControlBar(CControlBar* bar) { m_bars.push_back(bar); }
void CFrameWnd::removeControlBar(CControlBar* bar) { std::erase(m_bars, bar); }

void CFrameWnd::RecalcLayout(BOOL) {
  // Bars stay docked: tool bars at the top, status bars at the bottom, the
  // view in what is left.
  m_bDelayedLayout = FALSE;
  // The rectangle shrinks as each band is taken. In a client area 480 high with a menu of 20, a
  // tool bar of 28 and a status bar of 22, the tool bar goes at 20, the status bar at 458, and the
  // view gets 48 to 458.
  CRect client;
  GetClientRect(&client);
  // The menu bar is a band at the top of the client area.
  if (m_pMenu && m_pMenu->GetSafeHmenu()) {
    client.top += afx::menuBarHeight();
    Invalidate();
  }
  for (CControlBar* bar : m_bars) {
    // The bar's own style bit is tested, so bars get their place even while the frame itself is
    // still hidden, as in InitialUpdateFrame. A hidden bar takes no room.
    if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
    CSize size = bar->CalcFixedLayout(TRUE, TRUE);
    if (bar->GetBarStyle() & CBRS_BOTTOM) {
      bar->MoveWindow(client.left, client.bottom - size.cy, client.Width(), size.cy);
      client.bottom -= size.cy;
    } else {
      bar->MoveWindow(client.left, client.top, client.Width(), size.cy);
      client.top += size.cy;
    }
  }
  if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) pane->MoveWindow(client);
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (!bar || !bar->m_hWnd) return;
  bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (delay) DelayRecalcLayout();
  else RecalcLayout();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active view (and through it the document) first, then the frame,
  // then the application.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A zero lParam marks a menu or accelerator command; a control's notification carries its window
  // handle and skips the check.
  if (lParam == 0 && id != 0) {
    // A menu or accelerator command whose item is disabled does nothing.
    CTestCmdUI state;
    state.m_nID = id;
    // The query takes the same route as the command itself, so the view or document that would
    // handle the command can also disable it.
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE reports the command as handled, which ends its routing here.
    if (!state.m_bEnabled) return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // Only keyboard messages matter here, and a disabled frame, such as one behind a modal dialog,
  // translates none.
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !IsWindowEnabled()) return FALSE;
  if (m_hAccelTable && TranslateAccelerator(m_hWnd, m_hAccelTable, msg)) return TRUE;
  // Alt and a title's "&" letter, or F10, open a menu of the menu bar.
  bool f10 = (msg->message == WM_SYSKEYDOWN || msg->message == WM_KEYDOWN) && msg->wParam == VK_F1 + 9;
  if ((msg->message == WM_SYSKEYDOWN || f10) && m_pMenu && m_pMenu->GetSafeHmenu()) {
    // F10 picks the first menu at once and the loop is skipped; -1 makes the loop look for the
    // title whose mnemonic equals the pressed key. A title with no mnemonic yields zero and
    // matches nothing.
    int open = f10 ? 0 : -1;
    for (int i = 0; open < 0 && i < m_pMenu->GetMenuItemCount(); ++i) {
      CString text;
      m_pMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
      if (afx::mnemonic(text) && static_cast<WPARAM>(afx::mnemonic(text)) == msg->wParam) open = i;
    }
    if (open >= 0) {
      afx::openMenuBarItem(this, open);
      return TRUE;
    }
  }
  return FALSE;
}

void CFrameWnd::UpdateMenuCmdUI(CMenu* popup) {
  if (!popup) return;
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
    // Separators have the id 0 and items that open a submenu have -1; neither is a command to
    // update.
    if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
    state.DoUpdate(this, TRUE);
    // An update handler may have added or removed items (recent files).
    state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
  }
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  // The system menu's items are not commands of this frame, so they are left alone.
  if (!sysMenu) UpdateMenuCmdUI(popup);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // Carries out a layout that ShowControlBar was asked to delay; RecalcLayout clears the flag.
  if (m_bDelayedLayout) RecalcLayout();
  return 0;
}

// A non-zero lParam is a pointer to the text and is shown whole. Otherwise wParam is a string id,
// and only the part before the first newline is shown. Every status bar of the frame gets the text
// in pane 0.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  for (CControlBar* bar : m_bars) {
    if (!bar->IsKindOf(RUNTIME_CLASS(CStatusBar))) continue;
    CString text = lParam ? CString(reinterpret_cast<const char*>(lParam)) : AfxLoadString(static_cast<UINT>(wParam));
    if (!lParam) {
      int nl = text.Find('\n');
      if (nl >= 0) text = text.Left(nl);
    }
    static_cast<CStatusBar*>(bar)->SetPaneText(0, text);
  }
  return 0;
}

// Null becomes an empty string, because a zero lParam would make the handler load string 0 instead
// of clearing the pane. SendMessage returns only after the handler has run, so the caller's buffer
// need not outlive the call.
void CFrameWnd::SetMessageText(LPCTSTR text) { SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text ? text : "")); }
void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, id, 0); }

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* ui) {
  int vk = ui->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
           : ui->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
           : ui->m_nID == ID_INDICATOR_SCRL ? VK_SCROLL : VK_KANA;
  // The low bit of GetKeyState is the toggle state, so the indicator follows the lock and not
  // whether the key is held down.
  ui->Enable(GetKeyState(vk) & 1);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
  CWnd* bar = GetDlgItem(static_cast<int>(ui->m_nID));
  // A bar's window id equals its menu command id. If the frame has no such bar, the update passes
  // on to other handlers.
  if (!bar) { ui->ContinueRouting(); return; }
  ui->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
  CWnd* bar = GetDlgItem(static_cast<int>(id));
  // FALSE leaves the command unhandled, so routing goes on.
  if (!bar) return FALSE;
  bar->ShowWindow((bar->GetStyle() & WS_VISIBLE) ? SW_HIDE : SW_SHOW);
  RecalcLayout();
  return TRUE;
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  // A refusal, by Cancel or by a failed save, leaves the window open.
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // Closing the main window ends the program: every document is asked.
    for (CDocTemplate* t : app->m_templates) {
      POSITION pos = t->GetFirstDocPosition();
      while (pos) {
        CDocument* d = t->GetNextDoc(pos);
        // The active document was already asked above, so it is skipped to avoid a second prompt.
        // Nothing has been destroyed yet, so one refusal keeps the whole program as it was.
        if (d && d != doc && !d->SaveModified()) return;
      }
    }
  }
  if (doc) {
    // This destroys the frames of all the document's views, this one included, so no member may be
    // touched afterwards.
    doc->OnCloseDocument();
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // Both the view and the bars are borrowed pointers: they are dropped here, not deleted.
  m_pViewActive = nullptr;
  m_bars.clear();
}

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       void* context) {
  return CreateEx(0, className, windowName, style, rect, parent, id, context);
}

BOOL CMiniFrameWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                           UINT id, void* context) {
  // A mini frame is a popup and never a child, whatever style the caller passes.
  return CreateEx(0, className ? className : "AfxMiniFrame", windowName, (style & ~WS_CHILD) | WS_POPUP, rect,
                  parent, id, context);
}

// ---- view --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::~CView() {
  // Takes the view out of the document's list, so that UpdateAllViews cannot reach a deleted view.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  CCreateContext* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  // This is where view and document are linked. A derived OnCreate that does not call this one
  // leaves the view without its document.
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* frame = GetParentFrame();
  // Stops the frame from routing commands to a view that is going away. FALSE spares the dying
  // view a call to OnActivateView.
  if (frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CFrameWnd* CWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame never finds itself, and it passes over windows in
  // between until it meets a frame.
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  return nullptr;
}

// ---- document ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views that outlive the document lose their pointer to it, otherwise their destructors would
  // call RemoveView on a deleted object.
  POSITION pos = m_viewList.GetHeadPosition();
  while (pos) m_viewList.GetNext(pos)->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR title) { m_strTitle = title; }

void CDocument::SetPathName(LPCTSTR path, BOOL addToMRU) {
  m_strPathName = path;
  SetTitle(fileTitle(m_strPathName));
  if (addToMRU && AfxGetApp()) AfxGetApp()->AddToRecentFileList(path);
}

void CDocument::AddView(CView* view) {
  // Adding a view twice has no effect, so the list holds it once and a single RemoveView is
  // enough.
  if (!view || m_viewList.Find(view)) return;
  m_viewList.AddTail(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  if (POSITION p = m_viewList.Find(view)) m_viewList.RemoveAt(p);
  if (view && view->m_pDocument == this) view->m_pDocument = nullptr;
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }

CView* CDocument::GetNextView(POSITION& pos) const {
  // GetNext moves pos on and sets it to null after the last view; pos must not be null on entry.
  // The cast is needed because GetNext is called on a const document.
  return const_cast<CList<CView*, CView*>&>(m_viewList).GetNext(pos);
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  POSITION pos = m_viewList.GetHeadPosition();
  while (pos) {
    // The position moves on before OnUpdate runs, so a view may remove itself during the call.
    // With views A, B and C and sender B, A and C are updated; a null sender updates all three.
    CView* v = m_viewList.GetNext(pos);
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
  }
}

BOOL CDocument::OnNewDocument() {
  // The title is left alone, since the template sets the default one just before this call.
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR path) {
  std::ifstream in(path ? path : "", std::ios::binary);
  // The file is tried before anything is discarded, so a failed open keeps the current contents.
  // Only the opening is tested: reading the data is up to a derived class.
  if (!in) {
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR path) {
  AfxLog("document %s has no writer for %s", m_strTitle.c_str(), path ? path : "");
  // The base class cannot write, so the save fails and answering Yes in SaveModified then stops
  // the close. An override must return TRUE on success and clear the modified flag itself, as
  // DoSave does not.
  return FALSE;
}

void CDocument::OnCloseDocument() {
  // Frames of the views go first (they delete themselves and their views).
  std::vector<CFrameWnd*> frames;
  POSITION pos = m_viewList.GetHeadPosition();
  while (pos) {
    CFrameWnd* f = m_viewList.GetNext(pos)->GetParentFrame();
    if (f && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  }
  BOOL autoDelete = m_bAutoDelete;
  // Anything that reads the flag during the teardown sees FALSE; the saved value decides at the
  // end whether the document deletes itself. After that the caller must not use the document.
  m_bAutoDelete = FALSE;
  for (CFrameWnd* f : frames) f->DestroyWindow();
  DeleteContents();
  m_bAutoDelete = autoDelete;
  if (m_bAutoDelete) delete this;
}

// TRUE means the caller may go on: nothing was changed, the save worked, or the user chose No.
// Cancel and a failed save give FALSE.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  if (name.IsEmpty()) name = AfxLoadString(AFX_IDS_UNTITLED);
  CString prompt = AfxLoadString(AFX_IDP_ASK_TO_SAVE);
  prompt.Replace("%1", name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

BOOL CDocument::DoSave(LPCTSTR path, BOOL replace) {
  // A copy is needed: DoFileSave passes the buffer of m_strPathName, which SetPathName overwrites
  // below. A null path means the current name, and if that is empty too the save fails.
  CString target = path ? CString(path) : m_strPathName;
  if (target.IsEmpty()) {
    AfxLog("document %s: no file name to save under", m_strTitle.c_str());
    return FALSE;
  }
  if (!OnSaveDocument(target)) return FALSE;
  // With replace FALSE the file is written as a copy, and the document keeps its name and title.
  if (replace) SetPathName(target);
  return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.c_str()); }

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- templates ---------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT idResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
  // Holds newline-separated fields that GetDocString picks apart; LoadFrame uses the first field
  // of the same string as the frame title.
  m_strDocStrings = AfxLoadString(idResource);
}

// Skips one newline per index, then takes the text up to the next newline or the end. In
// "App\nDoc\nFile" index 1 starts at 4 and ends at 7, giving "Doc". Too few fields gives FALSE and
// an empty result, while a field that is present but empty gives TRUE.
BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
  out.Empty();
  int start = 0;
  for (int i = 0; i < index; ++i) {
    start = m_strDocStrings.Find('\n', start);
    if (start < 0) return FALSE;
    ++start;
  }
  int end = m_strDocStrings.Find('\n', start);
  out = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
  CDocument* doc = static_cast<CDocument*>(createKind(m_pDocClass, RUNTIME_CLASS(CDocument), "document"));
  if (!doc) return nullptr;
  // The back link lets the document pass commands to the template and report its own destruction
  // through RemoveDocument.
  doc->m_pDocTemplate = this;
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*) {
  CFrameWnd* frame = static_cast<CFrameWnd*>(createKind(m_pFrameClass, RUNTIME_CLASS(CFrameWnd), "frame"));
  if (!frame) return nullptr;
  // The context lives on the stack and is valid only while LoadFrame runs, so windows must take
  // what they need from it during creation.
  CCreateContext context;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  // A frame whose creation fails has deleted itself.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = AfxLoadString(AFX_IDS_UNTITLED);
  doc->SetTitle(title);
}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc) {
    CDocument* d = m_pOnlyDoc;
    // Both links are cut before the delete, so the document's destructor does not call back into a
    // template that is being destroyed.
    m_pOnlyDoc = nullptr;
    d->m_pDocTemplate = nullptr;
    delete d;
  }
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
  // Forgetting the document makes the next OpenDocumentFile create a new one.
  if (doc == m_pOnlyDoc) m_pOnlyDoc = nullptr;
  CDocTemplate::RemoveDocument(doc);
}

// A null path starts a new document, otherwise the file is opened. Null is returned if the user
// cancels or any step fails.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool frameCreated = false;
  if (doc) {
    // The one document is reused: it is asked to save first.
    if (!doc->SaveModified()) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    // The window already showing the document is reused. A document left without views gets a new
    // frame below.
    if (pos) frame = doc->GetNextView(pos)->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    m_pOnlyDoc = doc;
  }
  if (!frame) {
    frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
      // Deleting the document also resets m_pOnlyDoc, through its destructor and RemoveDocument.
      // It is kept if a view is still attached to it.
      if (!doc->GetFirstViewPosition()) delete doc;
      return nullptr;
    }
    frameCreated = true;
  }
  if (!path) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      if (frameCreated) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(path)) {
      // Only a frame made by this call is destroyed; one the user already had stays open. The
      // document stays in m_pOnlyDoc and is used again by the next call.
      if (frameCreated) frame->DestroyWindow();
      return nullptr;
    }
    // Set only after a successful open, so a failed one neither renames the document nor enters
    // the recent file list.
    doc->SetPathName(path);
  }
  CWinApp* app = AfxGetApp();
  // The first frame becomes the main window, and must do so before InitialUpdateFrame, which
  // compares against it to choose the show state.
  if (frameCreated && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
