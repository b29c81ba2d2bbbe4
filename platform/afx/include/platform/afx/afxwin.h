// The class library the applications are written in: run-time classes,
// command targets with message maps and command routing, windows, frames,
// views and documents, the single-document template, the application
// object, menus, accelerators and the tool and status bars.
//
// A CWnd wraps a window of platform/ui. Windows made by the class library
// (Create, CreateEx, the template's frames and views, dialogs) are owned by
// their CWnd: the window is destroyed with it. Frames and views made by a
// template delete themselves when their window goes (PostNcDestroy).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxcoll.h"
#include "platform/afx/afxres.h"
#include "platform/afx/afxstr.h"
#include "platform/afx/winapi.h"

class CObject;
class CCmdTarget;
class CCmdUI;
class CWnd;
class CFrameWnd;
class CView;
class CDocument;
class CDocTemplate;
class CWinApp;
class CMenu;
class CDC;
class CPrintInfo;
class CPreviewWnd;

// ---- run-time classes --------------------------------------------------------

struct CRuntimeClass {
  const char* m_lpszClassName;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(c) (&c::class##c)
#define DECLARE_DYNAMIC(c) \
 public:                   \
  static const CRuntimeClass class##c; \
  const CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(c) \
  DECLARE_DYNAMIC(c)         \
  static CObject* CreateObject();
#define IMPLEMENT_DYNAMIC(c, base) \
  const CRuntimeClass c::class##c = {#c, nullptr, RUNTIME_CLASS(base)}; \
  const CRuntimeClass* c::GetRuntimeClass() const { return &class##c; }
#define IMPLEMENT_DYNCREATE(c, base) \
  CObject* c::CreateObject() { return new c; } \
  const CRuntimeClass c::class##c = {#c, &c::CreateObject, RUNTIME_CLASS(base)}; \
  const CRuntimeClass* c::GetRuntimeClass() const { return &class##c; }

class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
  BOOL IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
};

// ---- message maps ------------------------------------------------------------

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// One dispatch through a message map: the message and what the handler gets.
struct AfxCall {
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT nID = 0;
  void* pExtra = nullptr;   // CCmdUI* for update handlers
};

typedef LRESULT (*AfxThunk)(CCmdTarget* target, const AfxCall& call);

// nMessage: a window message, WM_COMMAND for commands and control
// notifications, kAfxRegistered for a registered message (pRegMsg names the
// variable holding its number). A null pfn ends a map.
struct AFX_MSGMAP_ENTRY {
  unsigned nMessage;
  int nCode;
  UINT nID;
  UINT nLastID;
  const UINT* pRegMsg;
  AfxThunk pfn;
  int kind;   // how a command entry's result counts (AfxEntryKind)
};
constexpr unsigned kAfxRegistered = 0xC000;
enum AfxEntryKind { AFX_KIND_PLAIN = 0, AFX_KIND_EX = 1, AFX_KIND_NOTIFY = 2 };

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget = nullptr;
};

// Calls a handler with the arguments its signature asks for.
namespace afx_detail {
struct CREATESTRUCT_fwd;
template <class T, class C> LRESULT invoke(T* t, void (C::*f)(), const AfxCall&) { (t->*f)(); return 1; }
template <class T, class C> LRESULT invoke(T* t, void (C::*f)(UINT), const AfxCall& c) { (t->*f)(c.nID); return 1; }
template <class T, class C> LRESULT invoke(T* t, BOOL (C::*f)(UINT), const AfxCall& c) { return (t->*f)(c.nID); }
template <class T, class C> LRESULT invoke(T* t, void (C::*f)(CCmdUI*), const AfxCall& c) {
  (t->*f)(static_cast<CCmdUI*>(c.pExtra));
  return 1;
}
template <class T, class C> LRESULT invoke(T* t, LRESULT (C::*f)(WPARAM, LPARAM), const AfxCall& c) {
  return (t->*f)(c.wParam, c.lParam);
}
// A WM_NOTIFY handler: the notice, and the answer it may set.
template <class T, class C> LRESULT invoke(T* t, void (C::*f)(NMHDR*, LRESULT*), const AfxCall& c) {
  LRESULT r = 0;
  (t->*f)(reinterpret_cast<NMHDR*>(c.lParam), &r);
  return r;
}
}  // namespace afx_detail

#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const AFX_MSGMAP* GetThisMessageMap();      \
  const AFX_MSGMAP* GetMessageMap() const override;  \
                                                     \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    typedef theClass ThisClass;                                                 \
    typedef baseClass TheBaseClass;                                             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                        \
      {0, 0, 0, 0, nullptr, nullptr, 0}};                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                          \
  }

#define AFX_THUNK(fn) \
  (+[](CCmdTarget* p, const AfxCall& c) -> LRESULT { return ::afx_detail::invoke(static_cast<ThisClass*>(p), &ThisClass::fn, c); })
#define AFX_WM_THUNK(sig_call) \
  (+[](CCmdTarget* p, const AfxCall& c) -> LRESULT { ThisClass* t = static_cast<ThisClass*>(p); (void)c; sig_call; })

#define ON_COMMAND(id, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(fn), AFX_KIND_PLAIN},
#define ON_COMMAND_EX(id, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(fn), AFX_KIND_EX},
#define ON_COMMAND_EX_RANGE(id, last, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(last), nullptr, AFX_THUNK(fn), AFX_KIND_EX},
#define ON_COMMAND_RANGE(id, last, fn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(last), nullptr, AFX_THUNK(fn), AFX_KIND_PLAIN},
#define ON_UPDATE_COMMAND_UI(id, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(fn), AFX_KIND_PLAIN},
#define ON_UPDATE_COMMAND_UI_RANGE(id, last, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(last), nullptr, AFX_THUNK(fn), AFX_KIND_PLAIN},
#define ON_CONTROL(code, id, fn) {WM_COMMAND, (int)(code), (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(fn), AFX_KIND_PLAIN},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
// A control's WM_NOTIFY of one code: void fn(NMHDR*, LRESULT* result).
#define ON_NOTIFY(code, id, fn) {WM_NOTIFY, (int)(code), (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(fn), AFX_KIND_NOTIFY},
#define ON_MESSAGE(msg, fn) {(unsigned)(msg), 0, 0, 0, nullptr, AFX_THUNK(fn), AFX_KIND_PLAIN},
#define ON_REGISTERED_MESSAGE(var, fn) {kAfxRegistered, 0, 0, 0, &(var), AFX_THUNK(fn), AFX_KIND_PLAIN},
#define AFX_ON_WM(msg, call) {msg, 0, 0, 0, nullptr, AFX_WM_THUNK(call), AFX_KIND_PLAIN},
#define ON_WM_CREATE() AFX_ON_WM(WM_CREATE, return t->OnCreate(reinterpret_cast<CREATESTRUCT*>(c.lParam)))
#define ON_WM_DESTROY() AFX_ON_WM(WM_DESTROY, t->OnDestroy(); return 0)
#define ON_WM_CLOSE() AFX_ON_WM(WM_CLOSE, t->OnClose(); return 0)
#define ON_WM_PAINT() AFX_ON_WM(WM_PAINT, t->OnPaint(); return 0)
#define ON_WM_SIZE() AFX_ON_WM(WM_SIZE, t->OnSize(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); return 0)
#define ON_WM_SETFOCUS() AFX_ON_WM(WM_SETFOCUS, t->OnSetFocus(CWnd::FromHandle(static_cast<HWND>(c.wParam))); return 0)
#define ON_WM_KILLFOCUS() AFX_ON_WM(WM_KILLFOCUS, t->OnKillFocus(CWnd::FromHandle(static_cast<HWND>(c.wParam))); return 0)
#define ON_WM_TIMER() AFX_ON_WM(WM_TIMER, t->OnTimer(static_cast<UINT_PTR>(c.wParam)); return 0)
#define ON_WM_ENABLE() AFX_ON_WM(WM_ENABLE, t->OnEnable(static_cast<BOOL>(c.wParam)); return 0)
#define ON_WM_SYSCOMMAND() AFX_ON_WM(WM_SYSCOMMAND, t->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam); return 0)
#define ON_WM_KEYDOWN() AFX_ON_WM(WM_KEYDOWN, t->OnKeyDown(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); return 0)
#define ON_WM_CHAR() AFX_ON_WM(WM_CHAR, t->OnChar(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); return 0)
#define ON_WM_LBUTTONDOWN() AFX_ON_WM(WM_LBUTTONDOWN, t->OnLButtonDown(static_cast<UINT>(c.wParam), CPoint(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam)))); return 0)
#define ON_WM_LBUTTONUP() AFX_ON_WM(WM_LBUTTONUP, t->OnLButtonUp(static_cast<UINT>(c.wParam), CPoint(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam)))); return 0)
#define ON_WM_GETMINMAXINFO() AFX_ON_WM(WM_GETMINMAXINFO, t->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)); return 0)
#define ON_WM_SHOWWINDOW() AFX_ON_WM(WM_SHOWWINDOW, t->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)); return 0)
#define ON_WM_INITMENUPOPUP() AFX_ON_WM(WM_INITMENUPOPUP, t->OnInitMenuPopup(reinterpret_cast<CMenu*>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); return 0)

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  DWORD style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

// ---- command targets ------------------------------------------------------------

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  // Offers a command (nCode CN_COMMAND or a control notification) or a
  // command-UI update (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) to this
  // target's map. With pHandlerInfo only the presence of a handler is tested.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // The dispatch map of an automation object (platform/afx/afxdisp.h).
  virtual const struct AFX_DISPMAP* GetDispatchMap() const { return nullptr; }

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  friend class CWnd;
};

// The state of one command's user-interface item (menu item, tool-bar button,
// status-bar pane) as its update handler sets it.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
  virtual void SetText(LPCTSTR text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Runs the update handler for m_nID through pTarget's routing; with
  // disableIfNoHandler an item whose command nobody handles is disabled.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL disableIfNoHandler);
};

// ---- menus and accelerators --------------------------------------------------------

struct AfxMenuItem {
  UINT flags = 0;      // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR ...
  UINT id = 0;
  CString text;
  std::shared_ptr<struct AfxMenuData> popup;
};
struct AfxMenuData {
  std::vector<AfxMenuItem> items;
};

// A menu bar or popup menu: a list of items the class library keeps. A
// CMenu object refers to its menu; the menu lives while a CMenu or a parent
// menu holds it.
class CMenu : public CObject {
 public:
  CMenu() = default;
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL LoadMenu(UINT id);
  BOOL DestroyMenu() { data_.reset(); return TRUE; }
  HMENU GetSafeHmenu() const { return data_.get(); }
  static CMenu* FromHandle(HMENU h);

  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL DeleteMenu(UINT position, UINT flags);
  BOOL RemoveMenu(UINT position, UINT flags) { return DeleteMenu(position, flags); }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  UINT EnableMenuItem(UINT item, UINT enable);   // previous state, or (UINT)-1
  UINT CheckMenuItem(UINT item, UINT check);
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int pos) const;   // (UINT)-1 for a popup, 0 for a separator
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  CMenu* GetSubMenu(int pos) const;
  // Shows the popup menu and runs it modally: the arrow keys move, Enter or
  // the item's "&" letter chooses, Escape cancels. The chosen command is sent
  // to pWnd (or returned, with TPM_RETURNCMD). Unattended it cancels.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* pWnd, const RECT* rect = nullptr);

  AfxMenuItem* findItem(UINT item, UINT flags, AfxMenuData** owner = nullptr) const;
  std::shared_ptr<AfxMenuData> data_;
};

struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};
// An accelerator table of the resources (null when there is none).
HACCEL AfxLoadAccelerators(UINT id);
// WM_COMMAND (HIWORD 1) to hwnd when msg is a key of the table.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

// ---- windows -------------------------------------------------------------------------

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd();
  ~CWnd() override;
  HWND m_hWnd = 0;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The CWnd of a window made by this process's class library (else null).
  static CWnd* FromHandlePermanent(HWND h);
  static CWnd* FromHandle(HWND h) { return FromHandlePermanent(h); }

  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, void* context = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, void* param = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy() {}
  virtual void CalcWindowRect(RECT* /*rect*/) {}

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

  // Window state: the class library keeps a copy of the UI core's for the
  // windows it makes.
  // The window's big (the window manager's) or small icon; the previous one.
  HICON SetIcon(HICON icon, BOOL big) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon))); }
  HICON GetIcon(BOOL big) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0)); }
  void SetWindowText(LPCTSTR text);
  void GetWindowText(CString& text) const;
  int GetWindowText(LPTSTR buf, int size) const;
  int GetWindowTextLength() const;
  BOOL ShowWindow(int cmd);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);   // previous disabled state
  BOOL IsWindowEnabled() const;
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE);
  void MoveWindow(const RECT& r, BOOL repaint = TRUE) { MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint); }
  void GetWindowRect(RECT* r) const;   // in the parent's coordinates (screen for a top window)
  void GetClientRect(RECT* r) const;
  DWORD GetStyle() const { return m_style; }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
  void SetDlgCtrlID(int id) { m_nID = static_cast<UINT>(id); }
  CWnd* GetDlgItem(int id) const;
  CWnd* GetParent() const;
  CWnd* GetTopLevelParent() const;
  CFrameWnd* GetParentFrame() const;
  CWnd* GetOwner() const { return m_pOwner ? m_pOwner : GetParent(); }
  void SetOwner(CWnd* owner) { m_pOwner = owner; }
  const std::vector<HWND>& children() const { return m_children; }
  CWnd* SetFocus();
  static CWnd* GetFocus();
  BOOL IsChild(const CWnd* w) const;
  CMenu* GetMenu() const { return m_pMenu; }
  BOOL SetMenu(CMenu* menu) { m_pMenu = menu; return TRUE; }
  void DrawMenuBar();
  void SetDlgItemText(int id, LPCTSTR text);
  int GetDlgItemText(int id, CString& text) const;
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void UpdateWindow();
  void Invalidate(BOOL erase = TRUE);
  void CenterWindow(CWnd* alternate = nullptr);
  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);
  CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* ctl, BOOL previous = FALSE) const;

  // Modal loop: runs messages until EndModalLoop; returns its code.
  int RunModalLoop(DWORD flags = 0);
  void EndModalLoop(int result);
  BOOL ContinueModal() const { return m_bModal; }

  // Default handlers the message-map macros call.
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy() {}
  void OnClose();
  void OnSize(UINT, int, int) {}
  void OnSetFocus(CWnd*) {}
  void OnKillFocus(CWnd*) {}
  void OnTimer(UINT_PTR) {}
  void OnEnable(BOOL) {}
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnPaint() {}
  void OnKeyDown(UINT, UINT, UINT) {}
  void OnChar(UINT, UINT, UINT) {}
  void OnLButtonDown(UINT, CPoint) {}
  void OnLButtonUp(UINT, CPoint) {}
  void OnInitMenuPopup(CMenu*, UINT, BOOL) {}

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
  const AFX_MSGMAP_ENTRY* findMessageEntry(UINT message) const;

 public:
  // Window state (kept by the class library for its windows).
  DWORD m_style = 0;
  UINT m_nID = 0;
  CRect m_rect;
  CString m_text;
  CString m_className;
  CMenu* m_pMenu = nullptr;
  CWnd* m_pOwner = nullptr;
  std::vector<HWND> m_children;
  HWND m_hParent = 0;
  bool m_bModal = false;
  int m_nModalResult = 0;

  friend LRESULT AfxWndProc(HWND, unsigned, WPARAM, LPARAM);
  void attach(HWND h);
  void detach();
  // This object becomes the window of `from` (same place among its siblings).
  void takeOver(CWnd& from);
};

LRESULT AfxWndProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam);
// Registers a window class of the class library (its windows run AfxWndProc);
// the name is returned. Registering a name twice is harmless.
const char* AfxRegisterWndClass(const char* name);

// ---- document/view -----------------------------------------------------------------------

struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument() = default;
  ~CDocument() override;
  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCTSTR path, BOOL addToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& pos) const;
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR path);
  virtual BOOL OnSaveDocument(LPCTSTR path);
  virtual void OnCloseDocument();
  // Asks whether to save a modified document: TRUE to go on (saved or
  // discarded), FALSE when the user cancelled or the save failed.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  virtual BOOL DoSave(LPCTSTR path, BOOL replace = TRUE);
  virtual BOOL DoFileSave();
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  void OnFileSave() { DoFileSave(); }
  void OnFileSaveAs() { DoSave(nullptr); }
  void OnFileClose();

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  CList<CView*, CView*> m_viewList;
  BOOL m_bModified = FALSE;
  BOOL m_bAutoDelete = TRUE;
  DECLARE_MESSAGE_MAP()
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  virtual void OnUpdate(CView* /*sender*/, LPARAM /*hint*/, CObject* /*hintObject*/) {}
  virtual void OnDraw(void* /*dc*/) {}
  virtual void OnActivateView(BOOL /*activate*/, CView* /*activateView*/, CView* /*deactiveView*/) {}
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override { delete this; }
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();

  // Printing and preview (platform/afx/afxprint.h). OnPreparePrinting
  // returns DoPreparePrinting's answer: the print dialog (none for a direct
  // print or a preview) and the printer DC.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* /*dc*/, CPrintInfo* /*info*/) {}
  // For printing: a page past a known last page ends the job; with no last
  // page set only page 1 prints.
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* /*info*/) { OnDraw(dc); }
  virtual void OnEndPrinting(CDC* /*dc*/, CPrintInfo* /*info*/) {}
  // The preview's print button: the preview closes and the main window gets
  // the print command (57607).
  virtual void OnPreviewPrint();
  BOOL DoPreparePrinting(CPrintInfo* info);
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();

  CDocument* m_pDocument = nullptr;
  DECLARE_MESSAGE_MAP()
};

// A view that is a multi-line edit control: its text is the document's.
class CEdit;
class CEditView : public CView {
  DECLARE_DYNCREATE(CEditView)
 public:
  CEditView();
  ~CEditView() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CEdit& GetEditCtrl() const;
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  void OnEditSelectAll();
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnUpdateNeedSel(CCmdUI* ui);
  void OnUpdateNeedText(CCmdUI* ui);
  // Style bits of the inner edit control (PreCreateWindow may change them).
  DWORD m_editStyle;

 private:
  CEdit* edit_ = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CControlBar;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;
  virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  // A frame is a top-level window: unlike CWnd::Create it never adds WS_CHILD.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent = nullptr,
              UINT id = 0, void* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override { delete this; }
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  virtual void RecalcLayout(BOOL notify = TRUE);
  // Shows or hides a bar of the frame; with delay the layout is redone at
  // the next idle update (or the next resize), else at once.
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  void DelayRecalcLayout() { m_bDelayedLayout = TRUE; }
  void SetMessageText(LPCTSTR text);
  void SetMessageText(UINT id);
  void EnableDocking(DWORD /*dockStyle*/) {}
  void DockControlBar(CControlBar* /*bar*/) {}
  void addControlBar(CControlBar* bar);
  void removeControlBar(CControlBar* bar);
  // Runs the update handlers of a popup's items through the frame's routing.
  void UpdateMenuCmdUI(CMenu* popup);
  HACCEL m_hAccelTable = nullptr;
  CString m_strTitle;   // the program's part of the title

  int OnCreate(LPCREATESTRUCT cs);
  void OnClose();
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  void OnUpdateKeyIndicator(CCmdUI* ui);
  void OnUpdateControlBarMenu(CCmdUI* ui);
  BOOL OnBarCheck(UINT id);
  // Opens each dropped file (platform/afx/afxole.h; a frame maps it with ON_WM_DROPFILES).
  void OnDropFiles(struct HDROP__* drop);

 protected:
  CView* m_pViewActive = nullptr;
  CCreateContext* m_pCreateContext = nullptr;
  std::vector<CControlBar*> m_bars;
  CMenu m_menu;
  BOOL m_bDelayedLayout = FALSE;
  DECLARE_MESSAGE_MAP()
};

// A small floating frame with a thin caption (tool windows).
class CMiniFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMiniFrameWnd)
 public:
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent = nullptr,
              UINT id = 0, void* context = nullptr) override;
};

// ---- document templates ---------------------------------------------------------------

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  CDocTemplate(UINT idResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  BOOL GetDocString(CString& out, DocStringIndex index) const;
  virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) = 0;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  virtual void RemoveDocument(CDocument* doc) { if (doc) doc->m_pDocTemplate = nullptr; }
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
  virtual void SetDefaultTitle(CDocument* doc);
  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  // A multi-instance class factory: each client's creation starts a process
  // of its own (registered so by RegisterServers).
  BOOL m_bMultiInstance = FALSE;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  using CDocTemplate::CDocTemplate;
  ~CSingleDocTemplate() override;
  CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) override;
  void RemoveDocument(CDocument* doc) override;
  POSITION GetFirstDocPosition() const override { return m_pOnlyDoc ? reinterpret_cast<POSITION>(1) : nullptr; }
  CDocument* GetNextDoc(POSITION& pos) const override { pos = nullptr; return m_pOnlyDoc; }
  CDocument* m_pOnlyDoc = nullptr;
};

// ---- application ------------------------------------------------------------------------

class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
  virtual ~CCommandLineInfo() = default;
  // One parameter: param without its leading '/' or '-' when it is a switch.
  virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast);
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;

 protected:
  void ParseParamFlag(const char* param);
  void ParseParamNotFlag(const char* param);
  void ParseLast(BOOL isLast);
};

// The recent-file list: most recent first, at most the size given.
class CRecentFileList {
 public:
  CRecentFileList(const char* section, const char* entryFormat, int size)
      : m_strSection(section), m_strEntryFormat(entryFormat), m_nSize(size) {}
  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_files.GetSize(); }
  CString operator[](int i) const { return m_files.GetAt(i); }
  void Add(LPCTSTR path);
  void Remove(int index);
  void ReadList();
  void WriteList();
  // Runs the update of the recent-file menu items (57616 ...).
  void UpdateMenu(CCmdUI* ui);
  CString m_strSection;
  CString m_strEntryFormat;
  int m_nSize;
  CStringArray m_files;
};

// The icon of the resources' ICON id, loaded once and kept for the
// process; null (logged) when there is none.
HICON AfxLoadIcon(UINT id);

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int Run();
  virtual int ExitInstance();
  virtual BOOL OnIdle(LONG count);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL PumpMessage();
  virtual CDocument* OpenDocumentFile(LPCTSTR path);
  virtual void AddToRecentFileList(LPCTSTR path);
  virtual int DoMessageBox(LPCTSTR text, UINT type, UINT helpId);
  // Writes (register) or removes (unregister) the program's registration;
  // the base registers the ProgIDs of the templates' documents.
  virtual BOOL RegisterServers(BOOL unregister);

  void SetRegistryKey(LPCTSTR key);
  void LoadStdProfileSettings(UINT maxMRU = 4);
  void SaveStdProfileSettings();
  CString GetProfileKey(LPCTSTR section) const;   // "Software\<key>\<profile>\<section>"
  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int def);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
  BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, std::string& out);
  BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const void* data, UINT bytes);

  void AddDocTemplate(CDocTemplate* t) { m_templates.push_back(t); }
  CDocTemplate* firstTemplate() const { return m_templates.empty() ? nullptr : m_templates.front(); }
  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  CWnd* GetMainWnd() const { return m_pMainWnd; }
  void EnableShellOpen() {}
  void RegisterShellFileTypes(BOOL /*compat*/ = FALSE) {}
  void Enable3dControls() {}   // 3-D controls look the same here
  HICON LoadIcon(UINT id) const { return AfxLoadIcon(id); }
  void BeginWaitCursor() { ++m_nWaitCursorCount; }
  void EndWaitCursor() { if (m_nWaitCursorCount > 0) --m_nWaitCursorCount; }

  void OnFileNew();
  void OnFileOpen();
  void OnAppExit();
  BOOL OnOpenRecentFile(UINT id);
  void OnUpdateRecentFileMenu(CCmdUI* ui);

  const char* m_pszAppName = nullptr;
  const char* m_pszRegistryKey = nullptr;
  const char* m_pszProfileName = nullptr;
  const char* m_pszExeName = nullptr;
  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  std::vector<std::string> m_args;   // argv[1..], Shift-JIS
  CRecentFileList* m_pRecentFileList = nullptr;
  std::vector<CDocTemplate*> m_templates;
  int m_nWaitCursorCount = 0;
  // Exit status when InitInstance fails: 1, or 0 after "/Register" and
  // "/Unregister", whose work is the whole start.
  int m_nFailedStartStatus = 1;

 private:
  std::string appName_, registryKey_, profileName_;
  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Runs the application object: InitInstance, then Run. The program's main.
int AfxWinMain(int argc, char** argv);
// The OLE start: the automation layer's runtime folder must be usable.
BOOL AfxOleInit();
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK, UINT helpId = (UINT)-1);
// Text of a string-table id, "" when missing.
CString AfxLoadString(UINT id);

// One line "afx: ..." on the debug log and on stderr.
void AfxLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A modal box or dialog cannot be answered when nobody can see it: no
// display and no test driving the program. Unattended boxes answer at once
// (Cancel, else No, else their first button) and are logged.
BOOL AfxIsUnattended();
void AfxSetDriven(BOOL driven);   // tests that answer boxes themselves

class CWaitCursor {
 public:
  CWaitCursor() { if (AfxGetApp()) AfxGetApp()->BeginWaitCursor(); }
  ~CWaitCursor() { if (AfxGetApp()) AfxGetApp()->EndWaitCursor(); }
  void Restore() {}
};
