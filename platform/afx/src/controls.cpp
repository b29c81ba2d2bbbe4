// The standard controls and the edit view.
#include <algorithm>
#include <cstring>

#include "platform/afx/afxdlgs.h"
#include "platform/sjis.h"
#include "src/afximpl.h"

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

// Text cut or copied inside this process, until the UI core's clipboard
// takes its place.
CString& localClipboard() {
  static CString* s = new CString;
  return *s;
}

bool validTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The start of the character before byte i.
int prevCharStart(const CString& s, int i) {
  int start = 0;
  for (int p = 0; p < i; p += AfxCharLength(s.view(), static_cast<size_t>(p))) start = p;
  return start;
}

}  // namespace

std::unique_ptr<CControlWnd> AfxMakeControl(const char* className) {
  CString c(className);
  if (c.CompareNoCase("BUTTON") == 0) return std::make_unique<CButton>();
  if (c.CompareNoCase("EDIT") == 0) return std::make_unique<CEdit>();
  if (c.CompareNoCase("STATIC") == 0) return std::make_unique<CStatic>();
  if (c.CompareNoCase("COMBOBOX") == 0) return std::make_unique<CComboBox>();
  if (c.CompareNoCase("LISTBOX") == 0) return std::make_unique<CListBox>();
  if (c.CompareNoCase("msctls_progress32") == 0) return std::make_unique<CProgressCtrl>();
  return nullptr;
}

BOOL CControlWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* w = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
  if (!w || !w->IsKindOf(RUNTIME_CLASS(CControlWnd))) {
    AfxLog("control %u not found in %s", id, parent ? parent->m_text.c_str() : "(no window)");
    return FALSE;
  }
  if (w == this) return TRUE;
  CControlWnd* from = static_cast<CControlWnd*>(w);
  if (from->GetRuntimeClass() != GetRuntimeClass()) {
    AfxLog("control %u is a %s, not a %s", id, from->GetRuntimeClass()->m_lpszClassName, GetRuntimeClass()->m_lpszClassName);
    return FALSE;
  }
  // This object takes the window over; the template's object keeps nothing.
  takeState(*from);
  takeOver(*from);
  return TRUE;
}

void CControlWnd::notifyParent(UINT code) {
  if (CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, code), static_cast<LPARAM>(m_hWnd));
}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("STATIC", text, style, rect, parent, id);
}

// ---- button ---------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("BUTTON", text, style, rect, parent, id);
}

void CButton::takeState(CControlWnd& from) { m_check = static_cast<CButton&>(from).m_check; }

void CButton::SetCheck(int check) { m_check = check; }

void CButton::Click() {
  DWORD type = m_style & BS_TYPEMASK;
  if (type == BS_AUTOCHECKBOX) m_check = m_check ? 0 : 1;
  if (type == BS_AUTORADIOBUTTON) {
    // Checking a radio unchecks the others of its group.
    if (CWnd* p = GetParent()) {
      for (CWnd* c = p->GetNextDlgGroupItem(this); c && c != this; c = p->GetNextDlgGroupItem(c))
        if (c->IsKindOf(RUNTIME_CLASS(CButton)) && (c->m_style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          static_cast<CButton*>(c)->m_check = 0;
    }
    m_check = 1;
  }
  notifyParent(BN_CLICKED);
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK: return m_check;
    case BM_SETCHECK: m_check = static_cast<int>(wParam); return 0;
    case BM_CLICK: Click(); return 0;
    case WM_CHAR:
      if (wParam == ' ') Click();
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus();
      return 0;
    case WM_LBUTTONUP:
      Click();
      return 0;
    default: return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- edit ------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

void CEdit::takeState(CControlWnd& from) {
  CEdit& e = static_cast<CEdit&>(from);
  m_selStart = e.m_selStart;
  m_selEnd = e.m_selEnd;
  m_limit = e.m_limit;
}

void CEdit::SetSel(int start, int end, BOOL) {
  int n = m_text.GetLength();
  if (start < 0) { start = end = n; }
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, n);
  if (start > end) std::swap(start, end);
  // Never inside a double-byte character.
  if (prevCharStart(m_text, start + 1) != start && start < n) start = prevCharStart(m_text, start + 1);
  if (end < n && prevCharStart(m_text, end + 1) != end) end = prevCharStart(m_text, end + 1) + 2;
  m_selStart = start;
  m_selEnd = std::min(end, n);
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL) {
  CString in(text);
  CString before = m_text.Left(m_selStart);
  CString after = m_text.Mid(m_selEnd);
  // What does not fit the limit is cut at a character boundary.
  long room = static_cast<long>(m_limit) - before.GetLength() - after.GetLength();
  if (room < in.GetLength()) {
    int keep = 0;
    while (keep < in.GetLength() && keep + AfxCharLength(in.view(), static_cast<size_t>(keep)) <= room)
      keep += AfxCharLength(in.view(), static_cast<size_t>(keep));
    in = in.Left(keep);
  }
  m_text = before + in + after;
  m_selStart = m_selEnd = before.GetLength() + in.GetLength();
  changed();
}

void CEdit::Copy() {
  if (m_selEnd > m_selStart) localClipboard() = m_text.Mid(m_selStart, m_selEnd - m_selStart);
}

void CEdit::Paste() { ReplaceSel(localClipboard()); }

void CEdit::changed() { notifyParent(EN_CHANGE); }

void CEdit::insertChar(unsigned code) {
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
    case WM_KILLFOCUS:
      notifyParent(EN_KILLFOCUS);
      return CControlWnd::WindowProc(message, wParam, lParam);
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      std::string_view v = t ? t : "";
      m_text = CString(v.substr(0, std::min<size_t>(v.size(), m_limit)));
      m_selStart = m_selEnd = 0;
      changed();
      return TRUE;
    }
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(m_selStart);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(m_selEnd);
      return MAKELPARAM(static_cast<unsigned>(m_selStart), static_cast<unsigned>(m_selEnd));
    case EM_SETSEL: SetSel(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case EM_REPLACESEL: ReplaceSel(reinterpret_cast<const char*>(lParam)); return 0;
    case EM_LIMITTEXT: SetLimitText(static_cast<UINT>(wParam)); return 0;
    case WM_IME_CHAR: {
      unsigned code = static_cast<unsigned>(wParam) & 0xFFFF;
      if (code > 0xFF && !(plat::isSjisLead(static_cast<unsigned char>(code >> 8)) && validTrail(code & 0xFF))) return 0;
      if (!(m_style & ES_READONLY)) insertChar(code);
      return 0;
    }
    case WM_CHAR: {
      unsigned char c = static_cast<unsigned char>(wParam);
      if (m_style & ES_READONLY) return 0;
      if (m_pendingLead) {
        unsigned lead = m_pendingLead;
        m_pendingLead = 0;
        if (validTrail(c)) insertChar(lead << 8 | c);
        return 0;
      }
      if (plat::isSjisLead(c)) { m_pendingLead = c; return 0; }
      if (c == VK_BACK) {
        if (m_selStart == m_selEnd && m_selStart > 0) m_selStart = prevCharStart(m_text, m_selStart);
        ReplaceSel("");
      } else if (c == '\r') {
        if ((m_style & ES_MULTILINE) && (m_style & ES_WANTRETURN)) ReplaceSel("\r\n");
      } else if (c >= 0x20 && c != 0x7F) {
        insertChar(c);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      int n = m_text.GetLength();
      switch (wParam) {
        case VK_LEFT: m_selStart = m_selEnd = prevCharStart(m_text, m_selStart); break;
        case VK_RIGHT:
          if (m_selEnd < n) m_selEnd += AfxCharLength(m_text.view(), static_cast<size_t>(m_selEnd));
          m_selStart = m_selEnd;
          break;
        case VK_HOME: m_selStart = m_selEnd = 0; break;
        case VK_END: m_selStart = m_selEnd = n; break;
        case VK_DELETE:
          if (m_style & ES_READONLY) break;
          if (m_selStart == m_selEnd && m_selEnd < n) m_selEnd += AfxCharLength(m_text.view(), static_cast<size_t>(m_selEnd));
          ReplaceSel("");
          break;
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(); return 0;
    default: return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- combo and list ------------------------------------------------------------------

int CListControl::SetCurSel(int index) {
  if (index < -1 || index >= GetCount()) {
    m_cur = -1;
    return -1;
  }
  m_cur = index;
  return index;
}

int CListControl::itemText(int index, CString& text) const {
  if (index < 0 || index >= GetCount()) {
    text.Empty();
    return -1;
  }
  text = m_items.GetAt(index);
  return text.GetLength();
}

int CListControl::findItem(const CString& text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items.GetAt(i) == text) return i;
  return -1;
}

void CListControl::takeState(CControlWnd& from) {
  CListControl& c = static_cast<CListControl&>(from);
  m_items.Copy(c.m_items);
  m_cur = c.m_cur;
}

bool CListControl::listMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool combo, UINT selChange, LRESULT* result) {
  if (msg == (combo ? CB_ADDSTRING : LB_ADDSTRING)) {
    *result = AddString(reinterpret_cast<const char*>(lParam));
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
      int next = std::clamp(m_cur + (wParam == VK_DOWN ? 1 : -1), 0, GetCount() - 1);
      if (next != m_cur) {
        SetCurSel(next);
        notifyParent(selChange);
      }
    }
    *result = 0;
  } else if (msg == WM_LBUTTONDOWN) {
    SetFocus();
    *result = 0;
  } else {
    return false;
  }
  return true;
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

int CComboBox::SetCurSel(int index) {
  int r = CListControl::SetCurSel(index);
  m_text = r >= 0 ? m_items[r] : CString();
  return r;
}

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (listMessage(message, wParam, lParam, true, CBN_SELCHANGE, &r)) return r;
  if (message == WM_CHAR || message == WM_IME_CHAR) {
    // The edit part of a drop-down combo takes typed text.
    if ((m_style & 0x3) != CBS_DROPDOWN) return 0;
    unsigned code = static_cast<unsigned>(wParam) & 0xFFFF;
    if (code == VK_BACK) {
      if (!m_text.IsEmpty()) m_text = m_text.Left(prevCharStart(m_text, m_text.GetLength()));
    } else if (code > 0xFF) {
      if (plat::isSjisLead(static_cast<unsigned char>(code >> 8)) && validTrail(code & 0xFF)) {
        m_text += static_cast<char>(code >> 8);
        m_text += static_cast<char>(code & 0xFF);
      }
    } else if (code >= 0x20 && !plat::isSjisLead(static_cast<unsigned char>(code))) {
      m_text += static_cast<char>(code);
    }
    m_cur = findItem(m_text);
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
  m_pos = std::clamp(pos, m_lower, m_upper);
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

CEditView::~CEditView() { delete edit_; }

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CView::PreCreateWindow(cs)) return FALSE;
  cs.style |= m_editStyle;
  return TRUE;
}

int CEditView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  // The edit control fills the view, with the edit bits PreCreateWindow left.
  DWORD style = WS_CHILD | WS_VISIBLE | (cs->style & (0xFFFF | WS_HSCROLL | WS_VSCROLL));
  edit_ = new CEdit;
  if (!edit_->Create(style, CRect(0, 0, m_rect.Width(), m_rect.Height()), this, AFX_IDW_PANE_FIRST)) return -1;
  return 0;
}

CEdit& CEditView::GetEditCtrl() const { return *edit_; }

void CEditView::OnSize(UINT, int cx, int cy) {
  if (edit_ && edit_->m_hWnd) edit_->MoveWindow(0, 0, cx, cy);
}

void CEditView::OnSetFocus(CWnd*) {
  if (edit_ && edit_->m_hWnd) edit_->SetFocus();
}

void CEditView::OnEditSelectAll() { edit_->SetSel(0, -1); }
void CEditView::OnEditCopy() { edit_->Copy(); }
void CEditView::OnEditCut() { edit_->Cut(); }
void CEditView::OnEditPaste() { edit_->Paste(); }

void CEditView::OnUpdateNeedSel(CCmdUI* ui) {
  int s = 0, e = 0;
  if (edit_) edit_->GetSel(s, e);
  ui->Enable(s != e);
}

void CEditView::OnUpdateNeedText(CCmdUI* ui) { ui->Enable(edit_ && edit_->GetWindowTextLength() > 0); }
