// CWnd over the windows of platform/ui: the handle map, the window procedure
// that runs message maps, the window state the class library keeps, focus,
// the key state and the modal loop.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <strings.h>
#include <string>
#include <unordered_map>

#include "platform/afx/afxwin.h"
#include "src/afximpl.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

std::unordered_map<HWND, CWnd*>& handleMap() {
  static auto* m = new std::unordered_map<HWND, CWnd*>;
  return *m;
}

// The CWnd whose window CreateWindowExA is making: it takes the window at
// the window's first message; WM_NCCREATE and WM_CREATE get its
// CREATESTRUCT (whose lpCreateParams is the caller's).
thread_local CWnd* t_wndInit = nullptr;
thread_local CWnd* t_wndCreating = nullptr;
thread_local CREATESTRUCT* t_csCreating = nullptr;

// The background the default WM_ERASEBKGND fills for the library's classes:
// dialogs, boxes, bars and buttons in the face colour, the rest in the
// window colour.
HBRUSH classBackground(const std::string& name) {
  static const char* const face[] = {"#32770", "BUTTON", "STATIC", "ToolbarWindow32", "msctls_statusbar32",
                                     "msctls_progress32", "AfxControlBar", "AfxMenuBar", "SysTabControl32"};
  for (const char* f : face)
    if (strcasecmp(f, name.c_str()) == 0) return GetSysColorBrush(COLOR_BTNFACE);
  return GetSysColorBrush(COLOR_WINDOW);
}

// The window rectangle of h in its parent's client coordinates (the screen
// for a top window), as the class library keeps it in m_rect.
CRect placementOf(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  HWND parent = ::GetParent(h);
  if (parent && (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) {
    POINT o{0, 0};
    ::ClientToScreen(parent, &o);
    OffsetRect(&r, -o.x, -o.y);
  }
  return CRect(r);
}

}  // namespace

// ---- window classes and the window procedure -----------------------------------

const char* AfxRegisterWndClass(const char* name) {
  static std::mutex m;
  static std::set<std::string> done;
  std::lock_guard<std::mutex> g(m);
  if (done.insert(name).second) {
    WNDCLASS wc;
    wc.lpfnWndProc = AfxWndProc;
    wc.lpszClassName = name;
    wc.style = CS_DBLCLKS;
    wc.hbrBackground = classBackground(name);
    wc.hCursor = LoadCursorA(nullptr, strcasecmp(name, "EDIT") == 0 ? IDC_IBEAM : IDC_ARROW);
    RegisterClass(&wc);
  }
  return name;
}

LRESULT AfxWndProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  if (!w && t_wndInit) {
    w = t_wndInit;
    t_wndInit = nullptr;
    w->attach(hwnd);
  }
  // A window of a library class made without a CWnd behaves as a plain one.
  if (!w) return DefWindowProcA(hwnd, message, wParam, lParam);
  if ((message == WM_NCCREATE || message == WM_CREATE) && w == t_wndCreating && t_csCreating)
    lParam = reinterpret_cast<LPARAM>(t_csCreating);
  // The placement the library keeps follows the window's (moves, sizes,
  // maximising, the window manager's resizes).
  if (message == WM_SIZE || message == WM_MOVE || message == WM_WINDOWPOSCHANGED) w->m_rect = placementOf(hwnd);
  LRESULT r = w->WindowProc(message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Children go after their parent's WM_DESTROY, then the window leaves
    // the map; PostNcDestroy may delete w, so nothing touches it after.
    std::vector<HWND> kids = w->m_children;
    for (HWND k : kids)
      if (CWnd* c = CWnd::FromHandlePermanent(k)) c->DestroyWindow();
    CWinApp* app = AfxGetApp();
    bool wasMain = app && app->m_pMainWnd == w;
    if (wasMain) app->m_pMainWnd = nullptr;
    w->detach();
    w->PostNcDestroy();
    if (wasMain) PostQuitMessage(0);
  }
  return r;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND h) {
  if (!h) return nullptr;
  auto it = handleMap().find(h);
  return it == handleMap().end() ? nullptr : it->second;
}

void CWnd::attach(HWND h) {
  m_hWnd = h;
  handleMap()[h] = this;
  if (CWnd* p = FromHandlePermanent(m_hParent)) p->m_children.push_back(h);
}

void CWnd::detach() {
  if (!m_hWnd) return;
  if (CWnd* p = FromHandlePermanent(m_hParent)) std::erase(p->m_children, m_hWnd);
  handleMap().erase(m_hWnd);
  m_hWnd = 0;
}

void CWnd::takeOver(CWnd& from) {
  HWND h = from.m_hWnd;
  m_style = from.m_style;
  m_nID = from.m_nID;
  m_rect = from.m_rect;
  m_text = from.m_text;
  m_className = from.m_className;
  m_hParent = from.m_hParent;
  m_children = std::move(from.m_children);
  m_hWnd = h;
  handleMap()[h] = this;
  from.m_hWnd = 0;
  from.m_hParent = 0;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxWnd";
  return TRUE;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param) {
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = style;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.hwndParent = parent ? parent->m_hWnd : 0;
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  m_style = cs.style;
  m_nID = id;
  m_rect.SetRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
  m_text = cs.lpszName ? cs.lpszName : "";
  m_className = cs.lpszClass ? cs.lpszClass : "AfxWnd";
  // Only a child has a parent window; an owned top window keeps an owner.
  if (m_style & WS_CHILD) m_hParent = cs.hwndParent;
  else if (parent) m_pOwner = parent;
  if ((m_style & WS_CHILD) && !m_hParent) {
    AfxLog("child window of class %s has no parent", m_className.c_str());
    return FALSE;
  }
  AfxRegisterWndClass(m_className);
  CWnd* savedWnd = t_wndCreating;
  CREATESTRUCT* savedCs = t_csCreating;
  t_wndInit = this;
  t_wndCreating = this;
  t_csCreating = &cs;
  // The UI core sends WM_SIZE and WM_MOVE after WM_CREATE and shows a
  // WS_VISIBLE window.
  HWND h = ::CreateWindowExA(cs.dwExStyle, m_className, m_text, m_style, cs.x, cs.y, cs.cx, cs.cy, m_hParent,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, cs.lpCreateParams);
  t_wndInit = nullptr;
  t_wndCreating = savedWnd;
  t_csCreating = savedCs;
  if (!h) {
    AfxLog("window of class %s could not be created", m_className.c_str());
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr, 0}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

const AFX_MSGMAP_ENTRY* CWnd::findMessageEntry(UINT message) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage == WM_COMMAND || e->kind == AFX_KIND_NOTIFY) continue;
      if (e->nMessage == message || (e->nMessage == kAfxRegistered && e->pRegMsg && *e->pRegMsg == message && message))
        return e;
    }
  return nullptr;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY && lParam) {
    // A control's notice goes to the entry of its code and id.
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
      for (const AFX_MSGMAP_ENTRY* n = map->lpEntries; n->pfn; ++n)
        if (n->kind == AFX_KIND_NOTIFY && static_cast<UINT>(n->nCode) == nm->code && n->nID == nm->idFrom) {
          AfxCall call;
          call.message = message;
          call.wParam = wParam;
          call.lParam = lParam;
          call.nID = n->nID;
          *result = n->pfn(this, call);
          return TRUE;
        }
  }
  const AFX_MSGMAP_ENTRY* e = findMessageEntry(message);
  if (!e) return FALSE;
  AfxCall call;
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  *result = e->pfn(this, call);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // Menus and accelerators carry no control; a control's notification code
  // is in the high word.
  int code = lParam ? static_cast<int>(HIWORD(wParam)) : CN_COMMAND;
  return OnCmdMsg(id, code, nullptr, nullptr);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_DRAWITEM: {
      // An owner-drawn control draws itself when its parent does not.
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      CWnd* item = dis ? CWnd::FromHandlePermanent(dis->hwndItem) : nullptr;
      if (!item || !item->IsKindOf(RUNTIME_CLASS(CButton))) return FALSE;
      static_cast<CButton*>(item)->DrawItem(dis);
      return TRUE;
    }
    case WM_SETTEXT:
      m_text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // The UI core's title (the X window's name, FindWindow) follows.
      ::DefWindowProcA(m_hWnd, message, wParam, lParam);
      if (m_style & WS_CHILD) Invalidate();
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      size_t n = std::min(static_cast<size_t>(wParam) - 1, static_cast<size_t>(m_text.GetLength()));
      std::memcpy(reinterpret_cast<char*>(lParam), m_text.c_str(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return m_text.GetLength();
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(WM_CLOSE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      if (dc) afx::paintWindow(this, dc);
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // A click on a frame's menu bar opens that menu.
      if (IsKindOf(RUNTIME_CLASS(CFrameWnd)) && afx::menuBarClick(static_cast<CFrameWnd*>(this), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
        return 0;
      return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
    default:
      return m_hWnd ? ::DefWindowProcA(m_hWnd, message, wParam, lParam) : 0;
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }

void CWnd::OnClose() { DefWindowProc(WM_CLOSE, 0, 0); }

void CWnd::OnSysCommand(UINT id, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, id, lParam); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  std::vector<HWND> kids = m_children;
  for (HWND k : kids) {
    CWnd* c = FromHandlePermanent(k);
    if (!c) continue;
    c->SendMessage(message, wParam, lParam);
    if (deep && FromHandlePermanent(k) == c) c->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

void CWnd::SetWindowText(LPCTSTR text) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")); }

void CWnd::GetWindowText(CString& text) const {
  int n = GetWindowTextLength();
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  int got = static_cast<int>(SendMessage(WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
  text = CString(buf.data(), std::max(0, std::min(got, n)));
}

int CWnd::GetWindowText(LPTSTR buf, int size) const {
  if (!buf || size <= 0) return 0;
  return static_cast<int>(SendMessage(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int CWnd::GetWindowTextLength() const { return static_cast<int>(SendMessage(WM_GETTEXTLENGTH)); }

BOOL CWnd::ShowWindow(int cmd) {
  BOOL was = (m_style & WS_VISIBLE) != 0;
  bool show = cmd != SW_HIDE;
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) m_style |= WS_MINIMIZE;
  else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) m_style &= ~WS_MINIMIZE;
  if (show) m_style |= WS_VISIBLE;
  else m_style &= ~WS_VISIBLE;
  if (m_hWnd) ::ShowWindow(m_hWnd, cmd);
  return was;
}

BOOL CWnd::IsWindowVisible() const {
  for (const CWnd* w = this; w; w = w->GetParent())
    if (!(w->m_style & WS_VISIBLE)) return FALSE;
  return m_hWnd != 0;
}

BOOL CWnd::EnableWindow(BOOL enable) {
  BOOL wasDisabled = (m_style & WS_DISABLED) != 0;
  if (enable) m_style &= ~WS_DISABLED;
  else m_style |= WS_DISABLED;
  if (wasDisabled == static_cast<BOOL>(!enable)) return wasDisabled;
  // A disabled window and its children lose the keyboard.
  HWND focus = ::GetFocus();
  if (!enable && focus && focus != m_hWnd && ::IsChild(m_hWnd, focus)) ::SetFocus(0);
  ::EnableWindow(m_hWnd, enable);
  if (m_style & WS_CHILD) Invalidate();
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && !(m_style & WS_DISABLED); }

void CWnd::MoveWindow(int x, int y, int w, int h, BOOL repaint) {
  m_rect.SetRect(x, y, x + std::max(0, w), y + std::max(0, h));
  if (m_hWnd) ::MoveWindow(m_hWnd, x, y, std::max(0, w), std::max(0, h), repaint);
}

void CWnd::GetWindowRect(RECT* r) const { if (r) *r = m_rect; }

void CWnd::GetClientRect(RECT* r) const {
  if (!r) return;
  if (!m_hWnd || !::GetClientRect(m_hWnd, r)) *r = CRect(0, 0, m_rect.Width(), m_rect.Height());
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  DWORD old = m_style;
  m_style = (m_style & ~remove) | add;
  if (old == m_style) return FALSE;
  if (m_hWnd) {
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<std::intptr_t>(m_style));
    if ((old ^ m_style) & WS_VISIBLE) ::ShowWindow(m_hWnd, (m_style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    Invalidate();
  }
  return TRUE;
}

CWnd* CWnd::GetDlgItem(int id) const {
  for (HWND k : m_children) {
    CWnd* c = FromHandlePermanent(k);
    if (c && static_cast<int>(c->m_nID) == id) return c;
  }
  return nullptr;
}

CWnd* CWnd::GetParent() const { return FromHandlePermanent(m_hParent); }

CWnd* CWnd::GetTopLevelParent() const {
  const CWnd* w = this;
  while (w->GetParent()) w = w->GetParent();
  return const_cast<CWnd*>(w);
}

BOOL CWnd::IsChild(const CWnd* w) const {
  for (const CWnd* p = w ? w->GetParent() : nullptr; p; p = p->GetParent())
    if (p == this) return TRUE;
  return FALSE;
}

CWnd* CWnd::SetFocus() { return FromHandlePermanent(::SetFocus(m_hWnd)); }

CWnd* CWnd::GetFocus() { return FromHandlePermanent(::GetFocus()); }

void CWnd::SetDlgItemText(int id, LPCTSTR text) {
  if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
  else AfxLog("control %d not found in window %s", id, m_text.c_str());
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  CWnd* c = GetDlgItem(id);
  if (!c) {
    AfxLog("control %d not found in window %s", id, m_text.c_str());
    text.Empty();
    return 0;
  }
  c->GetWindowText(text);
  return text.GetLength();
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) { return afx::runMessageBox(this, text, caption, type); }

// ---- modal loop ----------------------------------------------------------------

namespace afx {

bool inputMessage(unsigned m) {
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_IME_CHAR;
}

bool acceptsInput(HWND h) {
  for (CWnd* w = CWnd::FromHandlePermanent(h); w; w = w->GetParent())
    if (w->m_style & WS_DISABLED) return false;
  return true;
}

BOOL walkPreTranslateTree(HWND stop, MSG* msg) {
  // A window without a CWnd of its own (a control of the UI core's) starts
  // the walk at its nearest ancestor that has one, so that its dialog still
  // sees Escape, Return and Tab.
  HWND h = msg->hwnd;
  while (h && h != stop && !CWnd::FromHandlePermanent(h)) h = ::GetParent(h);
  for (CWnd* w = h ? CWnd::FromHandlePermanent(h) : nullptr; w; w = w->GetParent()) {
    if (w->PreTranslateMessage(msg)) return TRUE;
    if (w->m_hWnd == stop) break;
  }
  return FALSE;
}

void routeInput(MSG& msg) {
  // Keys and characters posted to no window go where the keyboard focus is.
  bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
  if (!msg.hwnd && inputMessage(msg.message) && !mouse) msg.hwnd = ::GetFocus();
}

void dispatchTaken(MSG& msg, HWND preTranslateRoot) {
  routeInput(msg);
  // A disabled window (an owner under a modal dialog) takes no input.
  if (inputMessage(msg.message) && msg.hwnd && !acceptsInput(msg.hwnd)) return;
  if (msg.hwnd && walkPreTranslateTree(preTranslateRoot, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

}  // namespace afx

int CWnd::RunModalLoop(DWORD) {
  m_bModal = true;
  HWND self = m_hWnd;
  bool kicked = false;
  while (m_bModal && FromHandlePermanent(self) == this) {
    MSG msg;
    if (!kicked && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
      SendMessage(WM_KICKIDLE, 0, 0);
      kicked = true;
      continue;
    }
    if (!GetMessage(&msg, 0, 0, 0)) {
      // WM_QUIT ends the modal loop and stays for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      m_bModal = false;
      return -1;
    }
    kicked = false;
    afx::dispatchTaken(msg, self);
  }
  return m_nModalResult;
}

void CWnd::EndModalLoop(int result) {
  m_nModalResult = result;
  if (m_bModal) {
    m_bModal = false;
    ::PostMessage(0, WM_NULL, 0, 0);
  }
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* ctl, BOOL previous) const {
  // The next tab stop after ctl in the children's order, round the end.
  std::vector<CWnd*> all;
  for (HWND k : m_children)
    if (CWnd* c = FromHandlePermanent(k)) all.push_back(c);
  if (all.empty()) return nullptr;
  auto it = std::find(all.begin(), all.end(), ctl);
  size_t n = all.size();
  size_t at = it == all.end() ? (previous ? 0 : n - 1) : static_cast<size_t>(it - all.begin());
  for (size_t step = 1; step <= n; ++step) {
    CWnd* c = all[previous ? (at + n * 2 - step) % n : (at + step) % n];
    if ((c->m_style & WS_TABSTOP) && (c->m_style & WS_VISIBLE) && !(c->m_style & WS_DISABLED)) return c;
  }
  return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* ctl, BOOL previous) const {
  // The group of ctl: from the nearest WS_GROUP control at or before it to
  // the control before the next WS_GROUP.
  std::vector<CWnd*> all;
  for (HWND k : m_children)
    if (CWnd* c = FromHandlePermanent(k)) all.push_back(c);
  auto it = std::find(all.begin(), all.end(), ctl);
  if (it == all.end()) return nullptr;
  size_t at = static_cast<size_t>(it - all.begin());
  size_t first = at;
  while (first > 0 && !(all[first]->m_style & WS_GROUP)) --first;
  size_t last = at;
  while (last + 1 < all.size() && !(all[last + 1]->m_style & WS_GROUP)) ++last;
  size_t n = last - first + 1;
  for (size_t step = 1; step < n; ++step) {
    size_t i = previous ? first + (at - first + n - step) % n : first + (at - first + step) % n;
    CWnd* c = all[i];
    if ((c->m_style & WS_VISIBLE) && !(c->m_style & WS_DISABLED)) return c;
  }
  return ctl;
}

// ---- painting and placement helpers --------------------------------------------

void CWnd::UpdateWindow() {
  if (m_hWnd) ::UpdateWindow(m_hWnd);
}

void CWnd::Invalidate(BOOL erase) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::DrawMenuBar() {
  // The menu bar is the frame's own band at the top of its client area.
  Invalidate();
}

void CWnd::CenterWindow(CWnd* alternate) {
  if (!m_hWnd || (m_style & WS_CHILD)) return;
  // Over the owner (or the alternate) when it is shown, else on the screen.
  CWnd* over = alternate ? alternate : m_pOwner;
  if (over && over->m_hWnd && !over->IsWindowVisible()) over = nullptr;
  CRect area;
  if (over && over->m_hWnd) {
    RECT r;
    ::GetWindowRect(over->m_hWnd, &r);
    area = CRect(r);
  } else {
    area.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  int w = m_rect.Width(), h = m_rect.Height();
  int x = std::max(0, area.left + (area.Width() - w) / 2);
  int y = std::max(0, area.top + (area.Height() - h) / 2);
  MoveWindow(x, y, w, h);
}
