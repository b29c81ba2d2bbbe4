// The standard controls and the edit view.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/afx/afxcmn.h"
#include "platform/afx/afxdlgs.h"
#include "platform/ui/clipboard.h"
#include "platform/sjis.h"
#include "src/afximpl.h"

// Implements the standard controls, the list that drops from a combo box, and a view filled by an
// edit control. Messages arrive in each WindowProc, which changes the control's members,
// invalidates the window and reports user actions to the parent through notifyParent.
// AfxMakeControl creates a control object by window class name, and SubclassDlgItem can later move
// its state into a derived object. Text is handled as Shift-JIS bytes, so the editing code moves
// by whole characters and keeps double-byte pairs together.
IMPLEMENT_DYNAMIC(CControlWnd, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CControlWnd)
IMPLEMENT_DYNAMIC(CButton, CControlWnd)
IMPLEMENT_DYNAMIC(CEdit, CControlWnd)
IMPLEMENT_DYNAMIC(CListControl, CControlWnd)
IMPLEMENT_DYNAMIC(CComboBox, CListControl)
IMPLEMENT_DYNAMIC(CListBox, CListControl)
IMPLEMENT_DYNAMIC(CProgressCtrl, CControlWnd)
IMPLEMENT_DYNCREATE(CEditView, CView)

namespace {

// The clipboard's text (CF_TEXT), shared with the user's other programs.
bool putClipboardText(HWND owner, const CString& text) {
  // One byte more than the text for the terminator, and movable memory because the clipboard
  // requires it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(text.GetLength()) + 1);
  if (!block) return false;
  char* p = static_cast<char*>(GlobalLock(block));
  std::memcpy(p, text.c_str(), static_cast<size_t>(text.GetLength()) + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) {
    // The block has not been handed over yet, so it is still ours to free. Once SetClipboardData
    // accepts it, it belongs to the clipboard.
    GlobalFree(block);
    AfxLog("the clipboard is held by another program: nothing copied");
    return false;
  }
  // Emptying removes the previous contents in other formats as well, and must come before new data
  // is set.
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  return ok;
}

CString clipboardText(HWND owner) {
  CString out;
  if (!OpenClipboard(owner)) return out;
  if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(block));
    size_t n = GlobalSize(block);
    // The search for the terminator stops at the size of the block, as another program's text may
    // lack one. The text is copied before the block is unlocked.
    if (p) out = CString(std::string_view(p, strnlen(p, n)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return out;
}

// The second byte of a Shift-JIS pair; 0x7F lies between the two ranges and is not allowed.
bool validTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The start of the character before byte i.
int prevCharStart(const CString& s, int i) {
  // Walks from the beginning, because a byte seen alone does not tell whether it is the second
  // half of a pair. With one single-byte character and then one double-byte one, both i = 2 and i
  // = 3 give 1. For i = 0 the result is 0.
  int start = 0;
  for (int p = 0; p < i; p += AfxCharLength(s.view(), static_cast<size_t>(p))) start = p;
  return start;
}

}  // namespace

// The class name is compared without regard to case. An unknown name gives null, which the caller
// must expect; otherwise the caller owns the new object.
std::unique_ptr<CControlWnd> AfxMakeControl(const char* className) {
  CString c(className);
  if (c.CompareNoCase("BUTTON") == 0) return std::make_unique<CButton>();
  if (c.CompareNoCase("EDIT") == 0) return std::make_unique<CEdit>();
  if (c.CompareNoCase("STATIC") == 0) return std::make_unique<CStatic>();
  if (c.CompareNoCase("COMBOBOX") == 0) return std::make_unique<CComboBox>();
  if (c.CompareNoCase("LISTBOX") == 0) return std::make_unique<CListBox>();
  if (c.CompareNoCase("msctls_progress32") == 0) return std::make_unique<CProgressCtrl>();
  if (c.CompareNoCase("SysTreeView32") == 0) return std::make_unique<CTreeCtrl>();
  return nullptr;
}

BOOL CControlWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* w = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
  if (!w || !w->IsKindOf(RUNTIME_CLASS(CControlWnd))) {
    AfxLog("control %u not found in %s", id, parent ? parent->m_text.c_str() : "(no window)");
    return FALSE;
  }
  // Already attached, so a second call changes nothing and succeeds.
  if (w == this) return TRUE;
  // The class check that follows is what allows the plain casts in the takeState overrides.
  CControlWnd* from = static_cast<CControlWnd*>(w);
  // This object is of the template control's class or derived from it.
  if (!IsKindOf(from->GetRuntimeClass())) {
    AfxLog("control %u is a %s, not a %s", id, from->GetRuntimeClass()->m_lpszClassName, GetRuntimeClass()->m_lpszClassName);
    return FALSE;
  }
  // This object takes the window over; the template's object keeps nothing.
  takeState(*from);
  // Comes after takeState, which reads the template object's members while that object is still
  // intact.
  takeOver(*from);
  return TRUE;
}

LRESULT CControlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These messages alter how a control looks, so it is repainted before the normal handling.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_ENABLE) Invalidate();
  return CWnd::WindowProc(message, wParam, lParam);
}

void CControlWnd::notifyParent(UINT code) {
  // The id goes in the low word and the code in the high word. The parent's handler has finished
  // when SendMessage returns, and it may have changed this control, so callers update their state
  // before they notify.
  if (CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, code), static_cast<LPARAM>(m_hWnd));
}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("STATIC", text, style, rect, parent, id);
}

HICON CStatic::SetIcon(HICON icon) {
  // The previous icon is handed back and not destroyed; this control does not free icons.
  HICON old = m_hIcon;
  m_hIcon = icon;
  Invalidate();
  return old;
}

HICON CStatic::GetIcon() {
  // An icon control can name its picture by a text such as "#128", which loads icon 128. The
  // result is stored, so once an icon has loaded it is not loaded again. A lone "#" is ignored.
  if (!m_hIcon && (m_style & 0x1F) == SS_ICON && m_text.GetLength() > 1 && m_text[0] == '#')
    m_hIcon = AfxLoadIcon(static_cast<UINT>(std::strtoul(m_text.c_str() + 1, nullptr, 10)));
  return m_hIcon;
}

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == STM_SETICON) return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(wParam)));
  if (message == STM_GETICON) return reinterpret_cast<LRESULT>(GetIcon());
  return CControlWnd::WindowProc(message, wParam, lParam);
}

// ---- button ---------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("BUTTON", text, style, rect, parent, id);
}

void CButton::takeState(CControlWnd& from) { m_check = static_cast<CButton&>(from).m_check; }

void CButton::SetCheck(int check) {
  // Changes the mark without telling the parent; only Click sends BN_CLICKED.
  if (check != m_check) Invalidate();
  m_check = check;
}

void CButton::Click() {
  DWORD type = m_style & BS_TYPEMASK;
  // Either nonzero state goes to 0 and 0 goes to 1, so a third state set through SetCheck is
  // cleared by a click.
  if (type == BS_AUTOCHECKBOX) m_check = m_check ? 0 : 1;
  if (type == BS_AUTORADIOBUTTON) {
    // Checking a radio unchecks the others of its group.
    if (CWnd* p = GetParent()) {
      // The group is walked as a ring: the search ends when it comes back to this button or finds
      // no further item. Only automatic radio buttons are cleared, so other controls in the group
      // are left alone.
      for (CWnd* c = p->GetNextDlgGroupItem(this); c && c != this; c = p->GetNextDlgGroupItem(c))
        if (c->IsKindOf(RUNTIME_CLASS(CButton)) && (c->m_style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          static_cast<CButton*>(c)->SetCheck(0);
    }
    m_check = 1;
  }
  Invalidate();
  // Sent after m_check is updated, so the parent's handler reads the new state.
  notifyParent(BN_CLICKED);
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK: return m_check;
    case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
    case BM_CLICK: Click(); return 0;
    case WM_CHAR:
      if (wParam == ' ') Click();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Held down while the mouse is; clicked when it is let go over it.
      SetFocus();
      // With the capture, the release of the mouse arrives here even when it happens outside the
      // button.
      SetCapture(m_hWnd);
      afx::setPressed(m_hWnd);
      return 0;
    case WM_LBUTTONUP: {
      // Read before the pressed state is cleared. Clearing comes before Click, so the parent's
      // handler runs with the button already up.
      bool held = afx::pressed() == m_hWnd;
      if (GetCapture() == m_hWnd) ReleaseCapture();
      afx::setPressed(0);
      CRect client;
      GetClientRect(&client);
      // The coordinates are taken as signed, since a release left of or above the button gives
      // negative ones. Such a release cancels the click.
      if (held && client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) Click();
      return 0;
    }
    default: return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- edit ------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

void CEdit::takeState(CControlWnd& from) {
  // Takes the selection, its anchor and the length limit. The undo record is not carried over.
  CEdit& e = static_cast<CEdit&>(from);
  m_selStart = e.m_selStart;
  m_selEnd = e.m_selEnd;
  m_nAnchor = e.m_nAnchor;
  m_limit = e.m_limit;
}

void CEdit::SetSel(int start, int end, BOOL) {
  int n = m_text.GetLength();
  // A negative start puts the caret at the end of the text, while a negative end alone means up to
  // the end, so SetSel(0, -1) selects everything.
  if (start < 0) { start = end = n; }
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, n);
  if (start > end) std::swap(start, end);
  // Never inside a double-byte character.
  if (prevCharStart(m_text, start + 1) != start && start < n) start = prevCharStart(m_text, start + 1);
  // A start inside a pair moves back to its first byte and an end inside one moves past its
  // second. For a text of one double-byte character, SetSel(1, 1) becomes 0 to 2 and selects the
  // whole character.
  if (end < n && prevCharStart(m_text, end + 1) != end) end = prevCharStart(m_text, end + 1) + 2;
  m_selStart = start;
  m_selEnd = std::min(end, n);
  // No fixed end remains from earlier Shift or mouse selection, and the next typed character
  // starts a new undo step.
  m_nAnchor = -1;
  m_bTyping = false;
  shown();
}

void CEdit::keepForUndo(bool typing) {
  // Must be called before the text changes, as it stores the whole text and selection. Within a
  // typed run the first record is kept, so typing "abc" and undoing once removes all three
  // characters.
  if (!(typing && m_bTyping && m_bCanUndo)) {
    m_undoText = m_text;
    m_undoStart = m_selStart;
    m_undoEnd = m_selEnd;
    m_bCanUndo = TRUE;
  }
  m_bTyping = typing;
}

BOOL CEdit::Undo() {
  if (!m_bCanUndo) return FALSE;
  // The text before the change and the text after it change places.
  CString now = m_text;
  int start = m_selStart, end = m_selEnd;
  // As old and new are exchanged, a second Undo brings the change back. The positions are limited
  // to the length of the restored text.
  m_text = m_undoText;
  m_selStart = std::min(m_undoStart, m_text.GetLength());
  m_selEnd = std::min(m_undoEnd, m_text.GetLength());
  m_undoText = now;
  m_undoStart = start;
  m_undoEnd = end;
  m_bTyping = false;
  m_nAnchor = -1;
  shown();
  changed();
  return TRUE;
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
  if (canUndo) keepForUndo(false);
  // Copied at once, before m_text changes, so text that points into this control's own contents
  // remains valid.
  CString in(text);
  CString before = m_text.Left(m_selStart);
  CString after = m_text.Mid(m_selEnd);
  // What does not fit the limit is cut at a character boundary.
  long room = static_cast<long>(m_limit) - before.GetLength() - after.GetLength();
  // With a limit of 10, 4 bytes before and 3 after the selection, 3 bytes fit. One single-byte
  // character followed by two double-byte ones then keeps the first two characters, 1 + 2 bytes.
  // If there is no room at all, nothing is inserted.
  if (room < in.GetLength()) {
    int keep = 0;
    while (keep < in.GetLength() && keep + AfxCharLength(in.view(), static_cast<size_t>(keep)) <= room)
      keep += AfxCharLength(in.view(), static_cast<size_t>(keep));
    in = in.Left(keep);
  }
  m_text = before + in + after;
  // The caret ends up after the inserted text with nothing selected.
  m_selStart = m_selEnd = before.GetLength() + in.GetLength();
  m_nAnchor = -1;
  shown();
  changed();
}

void CEdit::Copy() {
  // Without a selection the clipboard keeps what it has.
  if (m_selEnd > m_selStart) putClipboardText(m_hWnd, m_text.Mid(m_selStart, m_selEnd - m_selStart));
}

void CEdit::Paste() {
  if (m_style & ES_READONLY) return;
  CString text = clipboardText(m_hWnd);
  // A single-line edit takes the first line.
  if (!(m_style & ES_MULTILINE)) {
    // The scan by bytes finds real line ends only, since neither code can be the second half of a
    // double-byte character.
    int end = 0;
    while (end < text.GetLength() && text[end] != '\r' && text[end] != '\n') ++end;
    text = text.Left(end);
  }
  ReplaceSel(text, TRUE);
}

// Sent for each change of the text, also one made by the program. A parent handler that sets the
// text of this same control is therefore called again.
void CEdit::changed() { notifyParent(EN_CHANGE); }

void CEdit::shown() {
  // Selection and text may be set before the window exists; there is nothing to repaint then.
  if (!m_hWnd) return;
  Invalidate();
  afx::placeEditCaret(this);
}

int CEdit::posAt(int x, int y) {
  HDC dc = GetDC(m_hWnd);
  // Without a DC nothing can be measured, and the end of the selection stands in for the position.
  if (!dc) return m_selEnd;
  HGDIOBJ old = SelectObject(dc, afx::dialogFont());
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  int lineH = std::max<int>(1, tm.tmHeight);
  // The line under y (the view keeps the caret's line in sight), then the
  // boundary nearest x on it.
  int firstLine = 0;
  {
    int caretLine = 0;
    for (int i = 0; i < m_selEnd && i < m_text.GetLength(); ++i)
      if (m_text[i] == '\n') ++caretLine;
    CRect client;
    GetClientRect(&client);
    int rows = std::max(1, (client.Height() - 2) / lineH);
    firstLine = std::max(0, caretLine - rows + 1);
  }
  int want = (m_style & ES_MULTILINE) ? firstLine + std::max(0, (y - 1) / lineH) : 0;
  int from = 0, line = 0;
  // When there are fewer lines than wanted, the scan stops at the last one.
  for (int i = 0; i < m_text.GetLength() && line < want; ++i)
    if (m_text[i] == '\n') {
      ++line;
      from = i + 1;
    }
  int to = from;
  while (to < m_text.GetLength() && m_text[to] != '\r' && m_text[to] != '\n') to += AfxCharLength(m_text.view(), static_cast<size_t>(to));
  to = std::min(to, m_text.GetLength());
  int best = from, bestDist = 1 << 30;
  // Tries each character boundary of the line, measured from the line's start plus a margin of 2.
  // With characters 8 wide and x = 13 the boundaries are at 2, 10 and 18; the distances 11, 3 and
  // 5 choose the one after the first character. On a tie the earlier boundary stays. The end of
  // the line is tested too before the loop stops.
  for (int p = from;;) {
    SIZE sz{0, 0};
    if (p > from) GetTextExtentPoint32A(dc, m_text.c_str() + from, p - from, &sz);
    int d = std::abs(2 + static_cast<int>(sz.cx) - x);
    if (d < bestDist) {
      bestDist = d;
      best = p;
    }
    if (p >= to) break;
    p += AfxCharLength(m_text.view(), static_cast<size_t>(p));
  }
  // The font is put back before the DC is released, since the selected object does not belong to
  // this DC.
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  return best;
}

void CEdit::insertChar(unsigned code) {
  // Recorded as typing, so that characters entered one after another share one undo step.
  keepForUndo(true);
  // Room for two bytes and a terminator. A code above 0xFF carries the first byte in its high
  // half.
  char buf[3] = {0, 0, 0};
  if (code > 0xFF) {
    buf[0] = static_cast<char>(code >> 8);
    buf[1] = static_cast<char>(code & 0xFF);
  } else {
    buf[0] = static_cast<char>(code);
  }
  ReplaceSel(buf);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      std::string_view v = t ? t : "";
      m_text = CString(v.substr(0, std::min<size_t>(v.size(), m_limit)));
      m_selStart = m_selEnd = 0;
      // The old record belongs to the replaced text, so it is dropped and this change cannot be
      // undone.
      EmptyUndoBuffer();
      shown();
      changed();
      return TRUE;
    }
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(m_selStart);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(m_selEnd);
      // The return value holds 16 bits for each position; beyond 65535 only the values written
      // through the pointers are exact.
      return MAKELPARAM(static_cast<unsigned>(m_selStart), static_cast<unsigned>(m_selEnd));
    case EM_SETSEL: SetSel(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case EM_REPLACESEL: ReplaceSel(reinterpret_cast<const char*>(lParam), static_cast<BOOL>(wParam)); return 0;
    case EM_CANUNDO: return m_bCanUndo;
    case EM_UNDO:
    case WM_UNDO: return Undo();
    case EM_EMPTYUNDOBUFFER: EmptyUndoBuffer(); return 0;
    case EM_LIMITTEXT: SetLimitText(static_cast<UINT>(wParam)); return 0;
    case WM_IME_CHAR: {
      unsigned code = static_cast<unsigned>(wParam) & 0xFFFF;
      // A two-byte code is accepted only if both halves are valid for Shift-JIS, so that broken
      // pairs do not enter the text.
      if (code > 0xFF && !(plat::isSjisLead(static_cast<unsigned char>(code >> 8)) && validTrail(code & 0xFF))) return 0;
      if (!(m_style & ES_READONLY)) insertChar(code);
      return 0;
    }
    case WM_CHAR: {
      unsigned char c = static_cast<unsigned char>(wParam);
      if (m_style & ES_READONLY) return 0;
      // A double-byte character arrives as two WM_CHAR messages: 0x82 is kept as pending and 0xA0
      // then completes 0x82A0. This test comes first so that a second byte is not read as a first
      // byte or a shortcut. If the second byte is invalid, both are dropped.
      if (m_pendingLead) {
        unsigned lead = m_pendingLead;
        m_pendingLead = 0;
        if (validTrail(c)) insertChar(lead << 8 | c);
        return 0;
      }
      if (plat::isSjisLead(c)) { m_pendingLead = c; return 0; }
      // Ctrl+A, C, V and X as the key translation gives them.
      if (c == 0x01) { SetSel(0, -1); return 0; }
      if (c == 0x03) { Copy(); return 0; }
      if (c == 0x16) { Paste(); return 0; }
      if (c == 0x18) { Cut(); return 0; }
      if (c == 0x1A) { Undo(); return 0; }
      if (c == VK_BACK) {
        // At the start of the text there is nothing to delete, and the undo record is left as it
        // is.
        if (m_selStart == m_selEnd && m_selStart == 0) return 0;
        // Recorded before the selection is widened, so that Undo restores the caret and not the
        // widened selection.
        keepForUndo(false);
        // With nothing selected, the selection is stretched back over one whole character, and
        // ReplaceSel handles both cases alike.
        if (m_selStart == m_selEnd && m_selStart > 0) m_selStart = prevCharStart(m_text, m_selStart);
        ReplaceSel("");
      } else if (c == '\r') {
        // Enter adds a line only with both styles set; otherwise the key is ignored here.
        if ((m_style & ES_MULTILINE) && (m_style & ES_WANTRETURN)) ReplaceSel("\r\n", TRUE);
      } else if (c >= 0x20 && c != 0x7F) {
        insertChar(c);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      m_bTyping = false;   // a key that moves or deletes ends a typed run
      int n = m_text.GetLength();
      bool moveKey = wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_HOME || wParam == VK_END;
      if (moveKey && (GetKeyState(VK_SHIFT) & 0x8000)) {
        // Shift moves the caret end and keeps the other.
        int caret = caretPos();
        // The end without the caret stays fixed. With 2 to 5 selected and the caret at 5,
        // Shift+Left over a single-byte character gives 2 to 4. m_nAnchor remembers the 2, so that
        // later keys can carry the caret past it to the other side.
        int anchor = caret == m_selEnd ? m_selStart : m_selEnd;
        if (wParam == VK_LEFT) caret = prevCharStart(m_text, caret);
        else if (wParam == VK_RIGHT && caret < n) caret += AfxCharLength(m_text.view(), static_cast<size_t>(caret));
        else if (wParam == VK_HOME) caret = 0;
        else if (wParam == VK_END) caret = n;
        m_selStart = std::min(anchor, caret);
        m_selEnd = std::max(anchor, caret);
        m_nAnchor = anchor;
        shown();
        return 0;
      }
      // A key without Shift forgets the fixed end, and the movements below collapse the selection
      // to one position.
      m_nAnchor = -1;
      switch (wParam) {
        case VK_LEFT: m_selStart = m_selEnd = prevCharStart(m_text, m_selStart); break;
        case VK_RIGHT:
          if (m_selEnd < n) m_selEnd += AfxCharLength(m_text.view(), static_cast<size_t>(m_selEnd));
          m_selStart = m_selEnd;
          break;
        case VK_HOME: m_selStart = m_selEnd = 0; break;
        case VK_END: m_selStart = m_selEnd = n; break;
        case VK_DELETE:
          // At the end of the text with nothing selected there is nothing to delete, so no undo
          // record is made either.
          if ((m_style & ES_READONLY) || (m_selStart == m_selEnd && m_selEnd >= n)) break;
          keepForUndo(false);
          // As with Backspace, an empty selection is first widened, here forward over one whole
          // character.
          if (m_selStart == m_selEnd && m_selEnd < n) m_selEnd += AfxCharLength(m_text.view(), static_cast<size_t>(m_selEnd));
          ReplaceSel("");
          break;
        default: break;
      }
      shown();
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // Shift+click extends the selection from its fixed end; a drag selects.
      SetFocus();
      int at = posAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // Order matters: the fixed end comes from the selection as it was before this click, so it
      // is found before m_selStart and m_selEnd change. A remembered anchor has priority over the
      // end opposite the caret.
      if (wParam & MK_SHIFT) m_nDragAnchor = m_nAnchor >= 0 ? m_nAnchor : (caretPos() == m_selEnd ? m_selStart : m_selEnd);
      else m_nDragAnchor = at;
      m_bDragging = true;
      m_bTyping = false;
      // Keeps mouse moves and the release coming here when the pointer leaves the control during a
      // drag.
      SetCapture(m_hWnd);
      m_selStart = std::min(m_nDragAnchor, at);
      m_selEnd = std::max(m_nDragAnchor, at);
      // An empty selection has no fixed end, which is what -1 stands for.
      m_nAnchor = m_selStart == m_selEnd ? -1 : m_nDragAnchor;
      shown();
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!m_bDragging) return CControlWnd::WindowProc(message, wParam, lParam);
      int at = posAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      m_selStart = std::min(m_nDragAnchor, at);
      m_selEnd = std::max(m_nDragAnchor, at);
      m_nAnchor = m_selStart == m_selEnd ? -1 : m_nDragAnchor;
      shown();
      return 0;
    }
    case WM_LBUTTONUP:
      if (m_bDragging) {
        m_bDragging = false;
        // Checked first, because another window may have taken the capture during the drag.
        if (GetCapture() == m_hWnd) ReleaseCapture();
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      afx::editFocus(this, message == WM_SETFOCUS);
      // The parent hears about the lost focus after editFocus has run and before the base class
      // handles the message.
      if (message == WM_KILLFOCUS) notifyParent(EN_KILLFOCUS);
      return CControlWnd::WindowProc(message, wParam, lParam);
    default: return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- combo and list ------------------------------------------------------------------

int CListControl::SetCurSel(int index) {
  Invalidate();
  // -1 is a valid way to clear the selection. Any other index outside the list clears it too and
  // returns -1. The parent is not notified here; that is left to the code handling user input.
  if (index < -1 || index >= GetCount()) {
    m_cur = -1;
    return -1;
  }
  m_cur = index;
  return index;
}

int CListControl::itemText(int index, CString& text) const {
  // A bad index empties the text and returns -1, which differs from the length 0 of an empty item.
  if (index < 0 || index >= GetCount()) {
    text.Empty();
    return -1;
  }
  text = m_items.GetAt(index);
  return text.GetLength();
}

int CListControl::findItem(const CString& text) const {
  // Compares the whole text exactly; among duplicates the first index is returned, and -1 if there
  // is none.
  for (int i = 0; i < GetCount(); ++i)
    if (m_items.GetAt(i) == text) return i;
  return -1;
}

void CListControl::takeState(CControlWnd& from) {
  CListControl& c = static_cast<CListControl&>(from);
  // The items are copied, so this list does not depend on the template's object afterwards.
  m_items.Copy(c.m_items);
  m_cur = c.m_cur;
}

bool CListControl::listMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool combo, UINT selChange, LRESULT* result) {
  // The messages of combo and list boxes differ only in their numbers, and the combo flag picks
  // the set. True means the message was handled and *result holds the answer; on false the caller
  // continues with its own handling.
  if (msg == (combo ? CB_ADDSTRING : LB_ADDSTRING)) {
    *result = AddString(reinterpret_cast<const char*>(lParam));
    Invalidate();
    return true;
  }
  if (msg == (combo ? CB_GETCOUNT : LB_GETCOUNT)) *result = GetCount();
  else if (msg == (combo ? CB_GETCURSEL : LB_GETCURSEL)) *result = m_cur;
  else if (msg == (combo ? CB_SETCURSEL : LB_SETCURSEL)) *result = SetCurSel(static_cast<int>(wParam));
  else if (msg == (combo ? CB_RESETCONTENT : LB_RESETCONTENT)) { ResetContent(); *result = 0; }
  else if (msg == (combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN)) {
    int i = static_cast<int>(wParam);
    *result = i >= 0 && i < GetCount() ? m_items[i].GetLength() : -1;
  } else if (msg == WM_KEYDOWN && (wParam == VK_DOWN || wParam == VK_UP)) {
    if (GetCount() > 0) {
      // With nothing selected, m_cur is -1: Down gives 0, and Up gives -2, which is also limited
      // to 0. At either end the index does not change and the parent is not told.
      int next = std::clamp(m_cur + (wParam == VK_DOWN ? 1 : -1), 0, GetCount() - 1);
      if (next != m_cur) {
        SetCurSel(next);
        notifyParent(selChange);
      }
    }
    *result = 0;
  } else if (msg == WM_LBUTTONDOWN) {
    SetFocus();
    // A click on an item of a list box selects it.
    if (!combo) {
      // The cast holds because only CListBox passes false for combo.
      int i = afx::listItemAt(static_cast<CListBox*>(this), GET_Y_LPARAM(lParam));
      if (i >= 0 && i != m_cur) {
        SetCurSel(i);
        notifyParent(selChange);
      }
    }
    *result = 0;
  } else {
    return false;
  }
  return true;
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

BOOL CComboBox::PreCreateWindow(CREATESTRUCT& cs) {
  // The window is the edit field; the height a template gives includes the
  // list, which opens below the field.
  m_nDroppedHeight = cs.cy;
  // The full height has just been saved for ShowDropDown; the window itself is made no taller than
  // the field.
  cs.cy = std::min(cs.cy, afx::comboFieldHeight());
  return CListControl::PreCreateWindow(cs);
}

int CComboBox::SetCurSel(int index) {
  int r = CListControl::SetCurSel(index);
  // The field's text follows the selection, so clearing the selection also clears text that was
  // typed.
  m_text = r >= 0 ? m_items[r] : CString();
  return r;
}

namespace {

constexpr unsigned kKeyF4 = VK_F1 + 3;

// The list of an open combo: a top window below the field.
class CComboListWnd : public CWnd {
 public:
  // Not owned. It must be set before the window is created, since painting and itemAt read the
  // items through it.
  CComboBox* combo = nullptr;
  // The highlighted row, which is not yet a choice; -1 when there is none.
  int hot = -1;
  // Stays -1 unless Enter or a mouse release picks a row, so closing the list in other ways leaves
  // the combo as it was.
  int chosen = -1;
  // Tells the loop in ShowDropDown to stop after a mouse choice.
  bool done = false;
  int itemAt(int y) {
    afx::MeasureDc m;
    int i = y / afx::listItemHeight(m.dc);
    // The sign of y is tested by itself, because the division rounds towards zero and would turn a
    // small negative y into row 0.
    return y >= 0 && i < combo->GetCount() ? i : -1;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        if (dc) {
          HGDIOBJ old = SelectObject(dc, afx::dialogFont());
          RECT rc;
          ::GetClientRect(m_hWnd, &rc);
          afx::paintItems(dc, rc, combo->m_items, 0, hot, false, true);
          SelectObject(dc, old);
        }
        EndPaint(m_hWnd, &ps);
        return 0;
      }
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        int i = itemAt(GET_Y_LPARAM(lParam));
        // Moving outside the rows keeps the last highlight, and a release there chooses nothing.
        if (i >= 0 && i != hot) {
          hot = i;
          Invalidate();
        }
        if (i >= 0 && message == WM_LBUTTONUP) {
          chosen = i;
          done = true;
        }
        return 0;
      }
      case WM_LBUTTONDOWN: return 0;
      default: return CWnd::WindowProc(message, wParam, lParam);
    }
  }
  // True when the key closed the list.
  bool key(const MSG& msg) {
    // Called before a message is dispatched. False means only that the list stays open, not that
    // the key was unused: the arrows move the highlight and return false.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    int n = combo->GetCount();
    switch (msg.wParam) {
      case VK_DOWN:
      case VK_UP:
        if (msg.message == WM_SYSKEYDOWN) return true;   // Alt+arrow closes it again
        if (n > 0) hot = std::clamp(hot + (msg.wParam == VK_DOWN ? 1 : -1), 0, n - 1);
        Invalidate();
        return false;
      case VK_RETURN: chosen = hot; return true;
      case VK_ESCAPE:
      case kKeyF4: return true;
      default: return false;
    }
  }
};

}  // namespace

void CComboBox::takeState(CControlWnd& from) {
  CListControl::takeState(from);
  m_nDroppedHeight = static_cast<CComboBox&>(from).m_nDroppedHeight;
}

void CComboBox::ShowDropDown(BOOL show) {
  // An empty list is not opened, which also keeps the range of the row count below valid.
  if (!show || !m_hWnd || GetCount() == 0) return;
  if (AfxIsUnattended()) {
    AfxLog("combo %u: its list is not opened (unattended)", m_nID);
    return;
  }
  afx::MeasureDc m;
  int itemH = afx::listItemHeight(m.dc);
  // The rows that fit in the height left below the field, at least 1 and at most the number of
  // items. With a total height of 120, a field of 20 and rows of 16 that is 100 / 16 = 6, or 4 if
  // there are only 4 items.
  int rows = std::clamp((m_nDroppedHeight - m_rect.Height()) / itemH, 1, GetCount());
  RECT field;
  ::GetWindowRect(m_hWnd, &field);
  CComboListWnd list;
  list.combo = this;
  list.hot = m_cur;
  if (!list.CreateEx(WS_EX_TOPMOST, "ComboLBox", nullptr, WS_POPUP | WS_BORDER | WS_VISIBLE,
                     CRect(field.left, field.bottom, field.right, field.bottom + rows * itemH + 2), GetParent(), 0))
    return;
  // A message loop of its own: ShowDropDown returns only after the list is closed. The list object
  // lives on this stack frame, so its window is destroyed before the function ends.
  for (;;) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      // The quit message was consumed here, so it is posted again for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (list.key(msg)) break;
    // Remaining key messages are dropped, or they would reach the control that has the focus while
    // the list is open.
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR || msg.message == WM_SYSKEYDOWN) continue;
    if (msg.message == WM_LBUTTONDOWN && msg.hwnd != list.m_hWnd) break;   // a click elsewhere closes it
    afx::dispatchTaken(msg, msg.hwnd);
    // A dispatched message may have destroyed the combo's own window.
    if (list.done || !::IsWindow(m_hWnd)) break;
  }
  list.DestroyWindow();
  if (list.chosen >= 0 && list.chosen != m_cur && ::IsWindow(m_hWnd)) {
    // The selection is set before the parent is told, so its handler reads the new item. Choosing
    // the current item again sends nothing.
    SetCurSel(list.chosen);
    notifyParent(CBN_SELCHANGE);
  }
}

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A click on the field of a drop-down list, or on the arrow, opens the
  // list; so do F4 and Alt+Down.
  if (message == WM_LBUTTONDOWN) {
    SetFocus();
    CRect client;
    GetClientRect(&client);
    bool onArrow = GET_X_LPARAM(lParam) >= client.right - GetSystemMetrics(SM_CXVSCROLL) - 2;
    // In a drop-down list the whole field opens the list; in a combo with an edit part only the
    // arrow area does.
    if ((m_style & 0x3) == CBS_DROPDOWNLIST || onArrow) ShowDropDown();
    return 0;
  }
  if ((message == WM_KEYDOWN && wParam == kKeyF4) || (message == WM_SYSKEYDOWN && wParam == VK_DOWN)) {
    ShowDropDown();
    return 0;
  }
  LRESULT r = 0;
  // The shared list messages come after the click and key cases above, because listMessage also
  // handles WM_LBUTTONDOWN and would otherwise take the click.
  if (listMessage(message, wParam, lParam, true, CBN_SELCHANGE, &r)) return r;
  if (message == WM_CHAR || message == WM_IME_CHAR) {
    // The edit part of a drop-down combo takes typed text.
    if ((m_style & 0x3) != CBS_DROPDOWN) return 0;
    unsigned code = static_cast<unsigned>(wParam) & 0xFFFF;
    if (code == VK_BACK) {
      // Removes the last character whole, be it one byte or two.
      if (!m_text.IsEmpty()) m_text = m_text.Left(prevCharStart(m_text, m_text.GetLength()));
    } else if (code > 0xFF) {
      if (plat::isSjisLead(static_cast<unsigned char>(code >> 8)) && validTrail(code & 0xFF)) {
        m_text += static_cast<char>(code >> 8);
        m_text += static_cast<char>(code & 0xFF);
      }
    } else if (code >= 0x20 && !plat::isSjisLead(static_cast<unsigned char>(code))) {
      m_text += static_cast<char>(code);
    }
    // The selection follows the typed text: "12" selects an equal item, and 13 in a list without
    // it gives -1. m_cur is set directly because SetCurSel would overwrite the text being typed.
    m_cur = findItem(m_text);
    Invalidate();
    return 0;
  }
  return CListControl::WindowProc(message, wParam, lParam);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (listMessage(message, wParam, lParam, false, LBN_SELCHANGE, &r)) return r;
  return CListControl::WindowProc(message, wParam, lParam);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("msctls_progress32", nullptr, style, rect, parent, id);
}

int CProgressCtrl::SetPos(int pos) {
  int old = m_pos;
  // The lower limit must not exceed the upper one, as std::clamp requires. A position outside is
  // moved to the nearer limit.
  m_pos = std::clamp(pos, m_lower, m_upper);
  // Painted at once: a busy loop keeps the queue from ever being empty,
  // and a queued paint would wait for that.
  if (m_pos != old && m_hWnd) {
    Invalidate();
    UpdateWindow();
  }
  // The previous position is returned, not the one just set.
  return old;
}

void CProgressCtrl::takeState(CControlWnd& from) {
  CProgressCtrl& p = static_cast<CProgressCtrl&>(from);
  m_lower = p.m_lower;
  m_upper = p.m_upper;
  m_pos = p.m_pos;
}

// ---- edit view ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedSel)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedSel)
  ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateNeedText)
END_MESSAGE_MAP()

CEditView::CEditView()
    : m_editStyle(WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE | ES_NOHIDESEL | ES_WANTRETURN) {}

// The view owns the edit object; when OnCreate has not run, the pointer is expected to be null and
// delete does nothing.
CEditView::~CEditView() { delete edit_; }

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CView::PreCreateWindow(cs)) return FALSE;
  // Added after the base class has had its turn, so these bits are in the style that OnCreate
  // receives.
  cs.style |= m_editStyle;
  return TRUE;
}

int CEditView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  // The edit control fills the view, with the edit bits PreCreateWindow left.
  DWORD style = WS_CHILD | WS_VISIBLE | (cs->style & (0xFFFF | WS_HSCROLL | WS_VSCROLL));
  // Stored before Create is called, so the destructor also frees the object if its window cannot
  // be made. The -1 returned then makes the creation of the view fail.
  edit_ = new CEdit;
  if (!edit_->Create(style, CRect(0, 0, m_rect.Width(), m_rect.Height()), this, AFX_IDW_PANE_FIRST)) return -1;
  // The scroll bars are the edit's; the view around it shows none.
  if (m_style & (WS_HSCROLL | WS_VSCROLL)) {
    // The style bits were needed until here to pass them on to the edit control; now they are
    // removed from the view.
    m_style &= ~(WS_HSCROLL | WS_VSCROLL);
    ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
  }
  return 0;
}

CEdit& CEditView::GetEditCtrl() const { return *edit_; }

void CEditView::OnSize(UINT, int cx, int cy) {
  // Keeps the edit as large as the view. Until OnCreate has made its window there is nothing to
  // move.
  if (edit_ && edit_->m_hWnd) edit_->MoveWindow(0, 0, cx, cy);
}

void CEditView::OnSetFocus(CWnd*) {
  // The focus is passed on so that typed keys reach the edit control and not the view.
  if (edit_ && edit_->m_hWnd) edit_->SetFocus();
}

// This and the three handlers below use edit_ directly and so rely on OnCreate having made it.
void CEditView::OnEditSelectAll() { edit_->SetSel(0, -1); }
void CEditView::OnEditCopy() { edit_->Copy(); }
void CEditView::OnEditCut() { edit_->Cut(); }
void CEditView::OnEditPaste() { edit_->Paste(); }

void CEditView::OnUpdateNeedSel(CCmdUI* ui) {
  int s = 0, e = 0;
  if (edit_) edit_->GetSel(s, e);
  // Copy and Cut are available only while the selection is not empty; without an edit both
  // positions stay 0 and the item is disabled.
  ui->Enable(s != e);
}

void CEditView::OnUpdateNeedText(CCmdUI* ui) { ui->Enable(edit_ && edit_->GetWindowTextLength() > 0); }
