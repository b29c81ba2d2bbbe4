// Tool bar and status bar: their items and the idle update of their states.
#include <algorithm>

#include "platform/afx/afxcmn.h"
#include "platform/afx/afxext.h"
#include "platform/afx/afxresource.h"

// Keeps the items of tool bars and status bars and brings them in line with the state of their
// commands. On WM_IDLEUPDATECMDUI the base class finds the frame to ask and calls the bar's
// OnUpdateCmdUI, which walks the items with a CCmdUI subclass that writes each answer back into
// the item at its current index. A bar and its frame know each other: createBar registers the bar,
// and destroying the window or the object takes it out again. Mouse clicks on a tool bar end as
// WM_COMMAND messages posted to the frame.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// Works on the button at m_nIndex, which OnUpdateCmdUI moves along. It repaints only when a state
// really differs, so an idle pass without changes causes no painting.
class CToolCmdUI : public CCmdUI {
 public:
  CToolBar* bar = nullptr;
  void Enable(BOOL on) override {
    // Set even when the state stays the same: it records that a handler has answered, so the
    // default disabling doesn't apply.
    m_bEnableChanged = TRUE;
    AfxToolButton* b = bar->button(static_cast<int>(m_nIndex));
    if (b && b->enabled != on) {
      b->enabled = on;
      bar->Invalidate();
    }
  }
  void SetCheck(int check) override {
    AfxToolButton* b = bar->button(static_cast<int>(m_nIndex));
    if (b && b->check != check) {
      b->check = check;
      bar->Invalidate();
    }
  }
  void SetText(LPCTSTR) override {}
};

// Enable also sets the text, to the indicator's string or to nothing. A handler that shows its own
// text must therefore call SetText after Enable, or Enable overwrites it.
class CStatusCmdUI : public CCmdUI {
 public:
  CStatusBar* bar = nullptr;
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    AfxStatusPane* p = bar->pane(static_cast<int>(m_nIndex));
    if (!p) return;
    if (on) p->style &= ~SBPS_DISABLED;
    else p->style |= SBPS_DISABLED;
    // A disabled indicator shows nothing.
    if (p->id != ID_SEPARATOR) bar->SetPaneText(static_cast<int>(m_nIndex), on ? p->indicator.c_str() : "");
  }
  void SetCheck(int) override {}
  void SetText(LPCTSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

// The item at index of a bar's items, or null.
template <class T>
T* itemAt(std::vector<T>& items, int index) {
  // A negative index or one past the end gives null. The pointer holds only until the vector is
  // changed.
  return index >= 0 && index < static_cast<int>(items.size()) ? &items[static_cast<size_t>(index)] : nullptr;
}

// The index of the first item with the command id, or -1.
template <class T>
int indexOf(const std::vector<T>& items, UINT id) {
  // Tool-bar separators have id 0, so looking up 0 finds the first separator.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].id == id) return static_cast<int>(i);
  return -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::~CControlBar() {
  // Covers an object deleted while its window still exists; after OnDestroy m_pFrame is null and
  // nothing is removed twice.
  if (m_pFrame && m_hWnd) m_pFrame->removeControlBar(this);
}

BOOL CControlBar::createBar(CWnd* parent, DWORD style, UINT id, const char* className) {
  // The bar's own style bits are kept here and taken out of the window style, so that window
  // creation doesn't see them.
  m_dwBarStyle = style & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  DWORD ws = (style & ~(CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC)) | WS_CHILD;
  // Created with an empty rectangle; its place comes from the frame's layout below.
  if (!CWnd::CreateEx(0, className, nullptr, ws, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  m_pFrame = GetParentFrame();
  // Fallback for when no parent frame was found: the given parent is used if it is a frame itself.
  if (!m_pFrame && parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) m_pFrame = static_cast<CFrameWnd*>(parent);
  if (m_pFrame) {
    // Added before the layout is recalculated, so that the new bar is given its place.
    m_pFrame->addControlBar(this);
    m_pFrame->RecalcLayout();
  }
  return TRUE;
}

void CControlBar::OnDestroy() {
  if (m_pFrame) m_pFrame->removeControlBar(this);
  m_pFrame = nullptr;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // A hidden bar is not updated; its items keep their last state until it is shown and the next
  // idle update comes.
  if (!(m_style & WS_VISIBLE)) return 0;
  CWnd* owner = GetOwner();
  // An owner that is a frame comes before the parent frame, so a bar can sit in one window and
  // take its command states from another.
  CFrameWnd* target = owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

// ---- tool bar ---------------------------------------------------------------------

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return createBar(parent, style, id, "ToolbarWindow32"); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) { return Create(parent, style, id); }

CToolBar::~CToolBar() { delete m_pToolTip; }

void CToolBar::relayToTips(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!(m_dwBarStyle & CBRS_TOOLTIPS) || !m_hWnd) return;
  if (!m_pToolTip) {
    // The tip window and one tool a button, made when the mouse first comes.
    m_pToolTip = new CToolTipCtrl;
    if (!m_pToolTip->Create(this)) return;
    for (int i = 0; i < GetCount(); ++i) {
      CString tip = GetButtonTip(i);
      // Separators and buttons without a tip text get no tool.
      if (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR || tip.IsEmpty()) continue;
      CRect r;
      GetItemRect(i, &r);
      m_pToolTip->AddTool(this, tip, &r, m_buttons[static_cast<size_t>(i)].id);
    }
  }
  // The window procedure has only the separate parts, while RelayEvent takes a whole message, so
  // one is put together here.
  MSG msg{};
  msg.hwnd = m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  m_pToolTip->RelayEvent(&msg);
}

BOOL CToolBar::LoadToolBar(UINT id) {
  const afx::ToolBarRes* r = afx::findToolBar(id);
  if (!r) {
    AfxLog("tool bar %u is not in the resources", id);
    return FALSE;
  }
  m_nImageId = r->imageId;
  // A button is 7 pixels larger than its image each way: a 16 by 15 image gives 23 by 22. The
  // sizes come before SetButtons, whose layout call depends on the button height.
  SetSizes(CSize(r->buttonWidth + 7, r->buttonHeight + 7), CSize(r->buttonWidth, r->buttonHeight));
  return SetButtons(r->buttons, r->count);
}

BOOL CToolBar::LoadBitmap(UINT id) {
  // Checked before anything changes, so a failed load leaves the old image in place.
  if (!afx::findImage(id)) {
    AfxLog("tool-bar bitmap %u is not in the resources", id);
    return FALSE;
  }
  m_nImageId = id;
  Invalidate();
  return TRUE;
}

// Id 0 makes a separator, which uses up no image: ids 10, 0, 11 get image 0, none, and image 1. A
// null array gives count separators.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < count; ++i) {
    AfxToolButton b;
    b.id = ids ? ids[i] : 0;
    if (b.id == 0) b.style = TBBS_SEPARATOR;
    else b.image = image++;
    m_buttons.push_back(b);
  }
  if (m_pFrame) m_pFrame->RecalcLayout();
  return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  m_sizeButton = button;
  m_sizeImage = image;
}

// The cast lets one itemAt serve both overloads; the result is const again, so callers can't
// change the button through it.
const AfxToolButton* CToolBar::button(int index) const { return itemAt(const_cast<std::vector<AfxToolButton>&>(m_buttons), index); }
AfxToolButton* CToolBar::button(int index) { return itemAt(m_buttons, index); }

UINT CToolBar::GetItemID(int index) const { return button(index) ? button(index)->id : 0; }

int CToolBar::CommandToIndex(UINT id) const { return indexOf(m_buttons, id); }

UINT CToolBar::GetButtonStyle(int index) const {
  const AfxToolButton* b = button(index);
  if (!b) return 0;
  // The enabled and checked states are stored apart from the style and merged only here;
  // SetButtonStyle splits them again.
  return b->style | (b->enabled ? 0 : TBBS_DISABLED) | (b->check ? TBBS_CHECKED : 0);
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  AfxToolButton* b = button(index);
  if (!b) return;
  b->style = style & (TBBS_SEPARATOR | TBBS_CHECKBOX);
  b->enabled = !(style & TBBS_DISABLED);
  b->check = (style & TBBS_CHECKED) ? 1 : 0;
}

// Adds up widths from the left edge at 4, a separator taking 8. With buttons 23 wide, the item
// after a button and a separator runs from 35 to 58. An index past the end gives the last item's
// rectangle.
void CToolBar::GetItemRect(int index, RECT* rect) const {
  CRect r;
  int x = 4;
  for (int i = 0; i < GetCount() && i <= index; ++i) {
    int w = m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR ? 8 : m_sizeButton.cx;
    r.SetRect(x, 2, x + w, 2 + m_sizeButton.cy);
    x += w;
  }
  if (rect) *rect = r;
}

// The tip is what follows the first line break: "Saves the file\nSave" gives "Save". Without a
// line break it is empty, and relayToTips adds no tool.
CString CToolBar::GetButtonTip(int index) const {
  CString s = AfxLoadString(GetItemID(index));
  int nl = s.Find('\n');
  return nl < 0 ? CString() : s.Mid(nl + 1);
}

// Items start 2 pixels down, so the 6 extra pixels leave 2 above and 4 below: buttons 22 high make
// a bar 28 high.
CSize CToolBar::CalcFixedLayout(BOOL, BOOL) { return CSize(0, m_sizeButton.cy + 6); }

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL disableIfNoHandler) {
  CToolCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  // The count is taken once before the loop, so an update handler must not shorten the button
  // list.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    const AfxToolButton& b = m_buttons[state.m_nIndex];
    if (b.style & TBBS_SEPARATOR) continue;
    state.m_nID = b.id;
    state.DoUpdate(pTarget, disableIfNoHandler);
  }
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP && message != WM_MOUSEMOVE)
    return CControlBar::WindowProc(message, wParam, lParam);
  relayToTips(message, wParam, lParam);
  CPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // Stays -1 between items, on a separator and outside the bar.
  int hit = -1;
  for (int i = 0; i < GetCount(); ++i) {
    CRect r;
    GetItemRect(i, &r);
    if (r.PtInRect(at) && !(m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR)) hit = i;
  }
  CWnd* owner = GetOwner();
  CFrameWnd* frame = owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
  if (message == WM_MOUSEMOVE) {
    // The frame's message changes only when the mouse reaches another button; off the buttons the
    // idle text comes back.
    if (hit != m_nHover && (m_dwBarStyle & CBRS_FLYBY) && frame)
      frame->SetMessageText(hit >= 0 ? m_buttons[static_cast<size_t>(hit)].id : static_cast<UINT>(AFX_IDS_IDLEMESSAGE));
    m_nHover = hit;
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    if (hit < 0 || !m_buttons[static_cast<size_t>(hit)].enabled) return 0;
    m_nPressed = hit;
    // With the capture the release arrives here even when the mouse has left the bar; without it
    // the button would stay pressed.
    SetCapture(m_hWnd);
    Invalidate();
    return 0;
  }
  int was = m_nPressed;
  m_nPressed = -1;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  Invalidate();
  // The command needs press and release on the same button. The enabled state is checked again
  // because an idle update may have changed it in between.
  if (was < 0 || hit != was || !m_buttons[static_cast<size_t>(hit)].enabled) return 0;
  // Posted, not sent, so the command runs after this handler has returned, even if it destroys the
  // bar.
  if (frame) frame->PostMessage(WM_COMMAND, m_buttons[static_cast<size_t>(hit)].id, 0);
  return 0;
}

// ---- status bar -------------------------------------------------------------------

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return createBar(parent, style, id, "msctls_statusbar32"); }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  m_panes.clear();
  BOOL ok = TRUE;
  for (int i = 0; i < count; ++i) {
    AfxStatusPane p;
    p.id = ids ? ids[i] : 0;
    if (p.id == ID_SEPARATOR) {
      // A separator pane takes the free width instead of a width of its own.
      p.style = SBPS_NOBORDERS | SBPS_STRETCH;
    } else if (!p.indicator.LoadString(p.id)) {
      // The pane is still added, empty, so that pane indexes keep matching the positions in ids.
      AfxLog("status bar: indicator %u has no string", p.id);
      ok = FALSE;
    } else {
      p.text = p.indicator;
      // An estimate of 7 pixels a character plus 8: "CAP" gives 29.
      p.width = p.indicator.GetLength() * 7 + 8;
    }
    m_panes.push_back(p);
  }
  if (!m_panes.empty() && m_panes[0].id == ID_SEPARATOR) m_panes[0].text = AfxLoadString(AFX_IDS_IDLEMESSAGE);
  return ok;
}

const AfxStatusPane* CStatusBar::pane(int index) const { return itemAt(const_cast<std::vector<AfxStatusPane>&>(m_panes), index); }
AfxStatusPane* CStatusBar::pane(int index) { return itemAt(m_panes, index); }

UINT CStatusBar::GetItemID(int index) const { return pane(index) ? pane(index)->id : 0; }

int CStatusBar::CommandToIndex(UINT id) const { return indexOf(m_panes, id); }

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL) {
  AfxStatusPane* p = pane(index);
  if (!p) return FALSE;
  CString now(text ? text : "");
  // Repaints only for a different text, since update handlers may set the same one at every idle
  // pass.
  if (now != p->text) {
    p->text = now;
    Invalidate();
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const { return pane(index) ? pane(index)->text : CString(); }

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (AfxStatusPane* p = pane(index)) {
    p->id = id;
    p->style = style;
    p->width = width;
  }
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  const AfxStatusPane* p = pane(index);
  // All three outputs are set even for an index without a pane; they are then 0.
  id = p ? p->id : 0;
  style = p ? p->style : 0;
  width = p ? p->width : 0;
}

LRESULT CStatusBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The window text of a status bar is its first pane.
  if (message == WM_SETTEXT) {
    // The text is not passed on to the base class, so the first pane alone holds it.
    SetPaneText(0, reinterpret_cast<const char*>(lParam));
    return TRUE;
  }
  return CControlBar::DefWindowProc(message, wParam, lParam);
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(0, 20); }

// The pane's id is routed to the frame as a command. With disableIfNoHandler set, a pane that
// nobody answers for is disabled, and CStatusCmdUI then blanks it.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL disableIfNoHandler) {
  CStatusCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = m_panes[state.m_nIndex].id;
    // The message pane is the frame's; it has no update handler.
    if (state.m_nID == ID_SEPARATOR) continue;
    state.DoUpdate(pTarget, disableIfNoHandler);
  }
}
