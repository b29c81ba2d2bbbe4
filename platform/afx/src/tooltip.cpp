// Tool tips: the tip window, its tools and the timers that show and hide it.
#include <algorithm>

#include "platform/afx/afxcmn.h"
#include "src/afximpl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

constexpr UINT_PTR kShowTimer = 1;   // the initial delay
constexpr UINT_PTR kWatchTimer = 2;  // while shown: is the pointer still on the tool?
// The tip goes away about this long, at most, after the pointer has left the tool.
constexpr UINT kWatchMs = 100;

CPoint cursorIn(HWND wnd) {
  POINT p{0, 0};
  ::GetCursorPos(&p);
  ::ScreenToClient(wnd, &p);
  return CPoint(p.x, p.y);
}

}  // namespace

CToolTipCtrl::~CToolTipCtrl() {
  // Destroyed here, while the members are still alive for messages the window gets on its way out.
  if (m_hWnd) DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // A top window of its own, shown without taking the activation.
  return CreateEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "tooltips_class32", nullptr,
                  WS_POPUP | WS_BORDER | (style & ~WS_VISIBLE), CRect(0, 0, 10, 10), parent, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect, UINT id) {
  if (!wnd || !wnd->m_hWnd) return FALSE;
  // m_shown and m_pending point into m_tools, and a change to the list can leave them dangling, so
  // both are dropped first. DelTool does the same.
  Pop();
  m_pending = nullptr;
  // Without a rectangle the tool is the whole window, whose client area is asked for at each test
  // and so follows its size.
  m_tools.push_back({wnd->m_hWnd, id, rect ? CRect(*rect) : CRect(), rect == nullptr, CString(text ? text : "")});
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT id) {
  Pop();
  m_pending = nullptr;
  std::erase_if(m_tools, [&](const Tool& t) { return wnd && t.wnd == wnd->m_hWnd && t.id == id; });
}

// Changes the text in place, so pointers to the tool stay good. A tip already on screen keeps its
// old text.
void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT id) {
  for (Tool& t : m_tools)
    if (wnd && t.wnd == wnd->m_hWnd && t.id == id) t.text = CString(text ? text : "");
}

void CToolTipCtrl::Activate(BOOL active) {
  m_bActive = active;
  if (!active) Pop();
}

const CToolTipCtrl::Tool* CToolTipCtrl::toolAt(HWND wnd, CPoint client) const {
  // Where tools overlap, the one added first wins.
  for (const Tool& t : m_tools) {
    if (t.wnd != wnd) continue;
    CRect r = t.rect;
    if (t.whole) {
      RECT c;
      ::GetClientRect(wnd, &c);
      r = CRect(c);
    }
    if (r.PtInRect(client)) return &t;
  }
  return nullptr;
}

// The owner has to pass its messages in here. A press or key cancels the tip, and a mouse move
// picks the tool whose delay is to start.
void CToolTipCtrl::RelayEvent(MSG* msg) {
  if (!msg || !m_hWnd || !m_bActive) return;
  if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN || msg->message == WM_MBUTTONDOWN ||
      msg->message == WM_KEYDOWN) {
    Pop();
    m_pending = nullptr;
    KillTimer(kShowTimer);
    return;
  }
  if (msg->message != WM_MOUSEMOVE) return;
  const Tool* t = toolAt(msg->hwnd, CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)));
  if (t == m_shown && t) return;
  Pop();
  // Moves within the waiting tool do not restart the delay, so it counts from entering the tool.
  if (t != m_pending) {
    m_pending = t;
    KillTimer(kShowTimer);
    if (t) SetTimer(kShowTimer, m_nDelay, nullptr);
  }
}

void CToolTipCtrl::ShowText(const CString& text, CPoint screen) {
  if (!m_hWnd || text.IsEmpty()) return;
  SetWindowText(text);
  afx::MeasureDc m;
  int w = afx::widthOf(m.dc, text.c_str(), text.GetLength()) + 8;
  int h = afx::lineHeight(m.dc) + 4;
  // Within the screen.
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Keeps the tip on screen: on a width of 1024, a tip 100 wide asked for at 1000 lands at 924.
  // The inner max keeps the upper bound from dropping below 0, which clamp does not allow.
  int x = std::clamp<int>(screen.x, 0, std::max(0, sw - w)), y = std::clamp<int>(screen.y, 0, std::max(0, sh - h));
  MoveWindow(x, y, w, h);
  ShowWindow(SW_SHOWNA);
  Invalidate();
  SetTimer(kWatchTimer, kWatchMs, nullptr);
}

// Hides the tip but leaves m_pending and the show timer alone; callers that mean to cancel those
// do so themselves.
void CToolTipCtrl::Pop() {
  m_shown = nullptr;
  if (!m_hWnd) return;
  KillTimer(kWatchTimer);
  if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

LRESULT CToolTipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kShowTimer) {
    // A timer repeats until killed, and this one should fire once.
    KillTimer(kShowTimer);
    const Tool* t = m_pending;
    m_pending = nullptr;
    // The pointer may have left for a window whose moves are not relayed, so its place is checked
    // again before showing.
    if (t && ::IsWindow(t->wnd) && toolAt(t->wnd, cursorIn(t->wnd)) == t) {
      POINT p{0, 0};
      ::GetCursorPos(&p);
      ShowText(t->text, CPoint(p.x, p.y + 20));
      m_shown = t;
    }
    return 0;
  }
  if (message == WM_TIMER && wParam == kWatchTimer) {
    // Polling is what notices the pointer leaving the window, as no further mouse move arrives
    // from there.
    if (!m_shown || !::IsWindow(m_shown->wnd) || toolAt(m_shown->wnd, cursorIn(m_shown->wnd)) != m_shown) Pop();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CToolTipCtrl::paint(HDC dc, const RECT& rc) {
  afx::fill(dc, rc, COLOR_INFOBK);
  RECT text = rc;
  text.left += 3;
  afx::textIn(dc, m_text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, GetSysColor(COLOR_INFOTEXT));
}
