// Dialogs from templates, their keyboard, dialog data exchange and message boxes.
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxresource.h"
#include "src/afximpl.h"

// Builds dialogs from templates in the resources and runs them modally or modeless, turning Tab,
// Enter, Escape, arrows and Alt letters into focus moves and WM_COMMAND messages. Members and
// controls exchange values through UpdateData, which calls DoDataExchange with a CDataExchange.
// The DDX_ functions copy in the direction given by m_bSaveAndValidate, the DDV_ functions check
// what was copied, and Fail leaves by an exception that UpdateData turns into FALSE. The last
// control id is shared state, so a DDV_ call must directly follow the DDX_ call of its control.
// Message boxes reuse CDialog's keyboard but measure and lay themselves out, and both kinds answer
// by themselves when the program runs unattended.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

namespace {

// Turns template units into pixels: a quarter of units.cx across and an eighth of units.cy down.
// The far edges are scaled as positions, not as sizes, so controls that touch in the template also
// touch in pixels. With units.cx 6, x 1 and cx 1 give left 6/4 = 1 and right 12/4 = 3, just where
// a control at x 2 starts; a separately scaled width would end at 2.
CRect dialogRect(int x, int y, int cx, int cy, SIZE units) {
  return CRect(x * units.cx / 4, y * units.cy / 8, (x + cx) * units.cx / 4, (y + cy) * units.cy / 8);
}

// Accepts null, so callers can pass the focus window unchecked. The kind of button is a value in
// the low style bits, not a flag, hence the mask before the compare.
bool isButton(CWnd* w, DWORD type) {
  return w && w->IsKindOf(RUNTIME_CLASS(CButton)) && (w->m_style & BS_TYPEMASK) == type;
}

// The first visible, enabled button or label under w (pages included,
// hidden ones not) whose caption's "&" letter is c.
CWnd* controlWithMnemonic(const CWnd* w, char c) {
  for (HWND h : w->children()) {
    CWnd* child = CWnd::FromHandlePermanent(h);
    // Skipping a hidden or disabled child also skips everything inside it, so the letters of a
    // hidden page cannot be hit.
    if (!child || !(child->m_style & WS_VISIBLE) || (child->m_style & WS_DISABLED)) continue;
    if (child->IsKindOf(RUNTIME_CLASS(CButton)) || child->IsKindOf(RUNTIME_CLASS(CStatic))) {
      CString caption;
      child->GetWindowText(caption);
      if (afx::mnemonic(caption) == c) return child;
    }
    if (CWnd* inner = controlWithMnemonic(child, c)) return inner;
  }
  return nullptr;
}

}  // namespace

// The window goes first, while the m_ownedControls objects behind its children still exist.
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

// Builds the window and its controls, still hidden, and leaves showing it to the caller. Returns
// FALSE when the template is missing or the window cannot be made; a control that fails is left
// out and the dialog goes on without it.
BOOL CDialog::createFromTemplate(CWnd* owner, const CRect* childPlace) {
  const afx::DialogRes* t = afx::findDialog(m_nIDTemplate);
  if (!t) {
    AfxLog("dialog %u is not in the resources", m_nIDTemplate);
    return FALSE;
  }
  const SIZE units = afx::templateUnits(t);
  // A page of a sheet is made as a child at the place its sheet gives.
  BOOL made = childPlace
                  ? CreateEx(0, "#32770", t->caption, (t->style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE)) | WS_CHILD,
                             *childPlace, owner, 0)
                  : CreateEx(0, "#32770", t->caption, (t->style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP,
                             dialogRect(t->x, t->y, t->cx, t->cy, units), owner, 0);
  if (!made) return FALSE;
  // A template placed at 0, 0 is centred over its owner.
  if (!childPlace && t->x == 0 && t->y == 0) CenterWindow();
  for (int i = 0; i < t->count; ++i) {
    const afx::DialogItemRes& it = t->items[i];
    std::unique_ptr<CControlWnd> c = AfxMakeControl(it.className);
    if (!c) {
      AfxLog("dialog %u: control %d has the unknown class %s", m_nIDTemplate, it.id, it.className ? it.className : "");
      continue;
    }
    // The qualified name picks CWnd's own Create, whatever Create the control class declares. On
    // failure c still owns the object and frees it at the end of this pass.
    if (!c->CWnd::Create(it.className, it.text, it.style | WS_CHILD, dialogRect(it.x, it.y, it.cx, it.cy, units), this,
                         static_cast<UINT>(it.id)))
      continue;
    m_ownedControls.push_back(std::move(c));
  }
  // All controls exist by now, so the initial data exchange in OnInitDialog can find them. An
  // OnInitDialog that returns FALSE has placed the focus itself, and it is then left alone.
  SendMessage(WM_INITDIALOG, 0, 0);
  if (OnInitDialog()) {
    // The first tab stop gets the keyboard, else the dialog itself.
    if (CWnd* first = GetNextDlgTabItem(nullptr)) first->SetFocus();
    else SetFocus();
  }
  return TRUE;
}

// Returns the value given to EndDialog, or -1 when the dialog could not be made. Unattended, the
// dialog is still created and OnInitDialog still runs before it is cancelled, so its side effects
// happen in both cases.
int CDialog::DoModal() {
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  if (!createFromTemplate(owner)) return -1;
  if (AfxIsUnattended()) {
    AfxLog("dialog \"%s\" cancelled: nobody can answer it (unattended)", m_text.c_str());
    DestroyWindow();
    return IDCANCEL;
  }
  int result = runModalWindow(owner);
  // A handler may already have destroyed the window during the loop.
  if (m_hWnd) DestroyWindow();
  return result;
}

int CDialog::runModalWindow(CWnd* owner) {
  ShowWindow(SW_SHOW);
  // EnableWindow returns nonzero when the window was already disabled. That is remembered so that
  // a dialog opened over a disabled owner does not enable it on the way out.
  BOOL ownerWasDisabled = owner ? owner->EnableWindow(FALSE) : FALSE;
  m_bModalRunning = TRUE;
  int result = RunModalLoop();
  m_bModalRunning = FALSE;
  // The owner may have been destroyed during the loop, hence the handle test. It is enabled before
  // DoModal destroys the dialog, since Windows would otherwise activate some other window in place
  // of the disabled owner.
  if (owner && owner->m_hWnd && !ownerWasDisabled) owner->EnableWindow(TRUE);
  return result;
}

BOOL CDialog::Create(UINT idTemplate, CWnd* parent) {
  m_nIDTemplate = idTemplate;
  m_pParentWnd = parent;
  if (!createFromTemplate(parent ? parent : AfxGetMainWnd())) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

// A modal dialog only leaves its loop here, and DoModal destroys the window afterwards. A modeless
// one is destroyed at once and its result is dropped.
void CDialog::EndDialog(int result) {
  if (m_bModalRunning) EndModalLoop(result);
  else DestroyWindow();
}

// Loads the controls from the members, so an override must set its members before calling this
// one. A failed load is ignored and the dialog still opens.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// When a value is refused the dialog stays open, with the focus on the bad control.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// TRUE copies from controls to members, FALSE from members to controls. A failure stops the
// exchange midway: members handled before it keep their new values and later ones are untouched.
// Exceptions other than CUserException pass through.
BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::moveFocus(BOOL previous) {
  CWnd* f = CWnd::GetFocus();
  // Focus outside this dialog is no starting point, so the search then begins without one.
  if (f && !IsChild(f)) f = nullptr;
  if (CWnd* next = GetNextDlgTabItem(f, previous)) {
    next->SetFocus();
    // An edit reached with Tab has its whole text selected.
    if (next->IsKindOf(RUNTIME_CLASS(CEdit))) static_cast<CEdit*>(next)->SetSel(0, -1);
  }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) { return IsDialogMessage(msg); }

// Returns TRUE when the message was used up here, and FALSE when it should go on to the focused
// control.
BOOL CDialog::IsDialogMessage(MSG* msg) {
  // The limit keeps the key code within ASCII, so the cast to char below does not change it.
  if (msg->message == WM_SYSKEYDOWN && msg->wParam < 0x80) {
    // Alt and a control's "&" letter: a button is pressed, a label gives
    // the focus to the control after it.
    CWnd* c = controlWithMnemonic(this, static_cast<char>(msg->wParam));
    if (!c) return FALSE;
    if (c->IsKindOf(RUNTIME_CLASS(CButton))) {
      c->SetFocus();
      static_cast<CButton*>(c)->Click();
    } else if (CWnd* parent = c->GetParent()) {
      // The search runs in the label's own parent, which can be a page inside this dialog, so the
      // focus lands beside the label.
      if (CWnd* next = parent->GetNextDlgTabItem(c)) next->SetFocus();
    }
    return TRUE;
  }
  if (msg->message != WM_KEYDOWN) return FALSE;
  CWnd* f = CWnd::GetFocus();
  // Keys for a window outside the dialog are not its business. With no focus at all the dialog
  // still takes them.
  if (f && f != this && !IsChild(f)) return FALSE;
  bool multiline = f && f->IsKindOf(RUNTIME_CLASS(CEdit)) && (f->m_style & ES_MULTILINE);
  switch (msg->wParam) {
    case VK_TAB:
      moveFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0);
      return TRUE;
    case VK_ESCAPE:
      // Sent even when no Cancel button exists, so Escape works in dialogs without one.
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return TRUE;
    case VK_RETURN: {
      // Such an edit needs Enter for its own line breaks.
      if (multiline && (f->m_style & ES_WANTRETURN)) return FALSE;
      // A focused push button answers for itself, else the default button.
      int id = isButton(f, BS_PUSHBUTTON) || isButton(f, BS_DEFPUSHBUTTON) ? f->GetDlgCtrlID() : IDOK;
      CWnd* b = GetDlgItem(id);
      // Enter on a disabled button is swallowed. A missing button does not stop the command: it is
      // sent with a zero handle, so OnOK can run without an OK button.
      if (b && !b->IsWindowEnabled()) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), b ? static_cast<LPARAM>(b->m_hWnd) : 0);
      return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      // Arrows move within a group of buttons; edits, combos and lists keep them.
      if (!f || !f->IsKindOf(RUNTIME_CLASS(CButton))) return FALSE;
      CWnd* next = GetNextDlgGroupItem(f, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      // A group with nowhere else to go still uses up the arrow key.
      if (!next || next == f) return TRUE;
      next->SetFocus();
      // The choice follows the focus for automatic radio buttons, while other buttons only get the
      // focus.
      if (isButton(next, BS_AUTORADIOBUTTON)) static_cast<CButton*>(next)->Click();
      return TRUE;
    }
    case VK_SPACE:
      return FALSE;   // the button's WM_CHAR clicks it
    default:
      return FALSE;
  }
}

// Both ends of the range are included and ids without a control are skipped. A check value outside
// the range clears the whole group.
void CDialog::CheckRadioButton(int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED);
}

// Returns 0 when nothing in the range is checked.
int CDialog::GetCheckedRadioButton(int first, int last) {
  for (int id = first; id <= last; ++id)
    if (CWnd* w = GetDlgItem(id); w && w->SendMessage(BM_GETCHECK) == BST_CHECKED) return id;
  return 0;
}

void CDialog::CheckDlgButton(int id, UINT check) {
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, check);
  else AfxLog("control %d not found in dialog %s", id, m_text.c_str());
}

// A missing control reads as unchecked, and unlike CheckDlgButton this logs nothing.
UINT CDialog::IsDlgButtonChecked(int id) const {
  CWnd* w = GetDlgItem(id);
  return w ? static_cast<UINT>(w->SendMessage(BM_GETCHECK)) : 0;
}

// ---- data exchange ---------------------------------------------------------------

CWnd* CDataExchange::PrepareCtrl(int id) {
  // Stored before the lookup, because Fail and DDV_MaxChars find their control through it.
  m_idLastControl = id;
  CWnd* c = m_pDlgWnd->GetDlgItem(id);
  if (!c) {
    AfxLog("dialog data: control %d not found in %s", id, m_pDlgWnd->m_text.c_str());
    Fail();
  }
  // Never null: Fail throws, so callers use the result without a test.
  return c;
}

// Always throws, so nothing after a call to it runs. Any message must therefore be shown first,
// which also lets the focus be set after the box has closed.
void CDataExchange::Fail() {
  // The control with the bad value gets the focus; the dialog stays open.
  if (m_bSaveAndValidate)
    if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
      c->SetFocus();
      if (c->IsKindOf(RUNTIME_CLASS(CEdit))) static_cast<CEdit*>(c)->SetSel(0, -1);
    }
  throw CUserException();
}

namespace {

// Writes the value as decimal text, or parses the text back. On bad input the member keeps its old
// value, since the assignment is reached only after every test has passed.
template <class T>
void exchangeNumber(CDataExchange* dx, int id, T& value, bool isSigned) {
  CWnd* c = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    CString s;
    if (isSigned) s.Format("%ld", static_cast<long>(value));
    else s.Format("%lu", static_cast<unsigned long>(value));
    c->SetWindowText(s);
    return;
  }
  CString s;
  c->GetWindowText(s);
  s.Trim();
  char* end = nullptr;
  // The conversion functions set errno on overflow but never clear it, so an old error would make
  // a good number look bad.
  errno = 0;
  long long v = isSigned ? std::strtoll(s.c_str(), &end, 10) : static_cast<long long>(std::strtoull(s.c_str(), &end, 10));
  // Each test covers its own case: empty text, overflow of the 64-bit conversion, trailing
  // characters as in "12a", and a minus sign, which strtoull would accept and wrap. The range test
  // then catches what T cannot hold: 3000000000 parses but exceeds an int's 2147483647. Unsigned
  // input from 2^63 up turns negative in the cast to long long and fails the lower bound of 0.
  bool bad = s.IsEmpty() || errno != 0 || (end && *end) || (!isSigned && s[0] == '-') ||
             v < static_cast<long long>(std::numeric_limits<T>::min()) || v > static_cast<long long>(std::numeric_limits<T>::max());
  if (bad) {
    AfxMessageBox(AFX_IDP_PARSE_INT, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
  }
  value = static_cast<T>(v);
}

// The bounds are long long so that both int and UINT limits arrive unchanged.
void rangeFail(CDataExchange* dx, long long lo, long long hi) {
  CString text = AfxLoadString(AFX_IDP_PARSE_INT_RANGE);
  CString a, b;
  a.Format("%lld", lo);
  b.Format("%lld", hi);
  text.Replace("%1", a);
  text.Replace("%2", b);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT_RANGE);
  dx->Fail();
}

// The combo or list box of id, failing the exchange when it is another kind.
CListControl* listControl(CDataExchange* dx, int id, const CRuntimeClass* kind) {
  CWnd* c = dx->PrepareCtrl(id);
  // This test is what makes the static_cast below valid, so kind must be a class derived from
  // CListControl.
  if (!c->IsKindOf(kind)) {
    AfxLog("dialog data: control %d is not a %s", id, kind->m_lpszClassName);
    dx->Fail();
  }
  return static_cast<CListControl*>(c);
}

void exchangeIndex(CDataExchange* dx, int id, const CRuntimeClass* kind, int& index) {
  CListControl* c = listControl(dx, id, kind);
  if (dx->m_bSaveAndValidate) index = c->GetCurSel();
  else c->SetCurSel(index);
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  CWnd* c = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) c->GetWindowText(value);
  else c->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) { exchangeNumber(dx, id, value, true); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { exchangeNumber(dx, id, value, false); }
void DDX_Text(CDataExchange* dx, int id, long& value) { exchangeNumber(dx, id, value, true); }

// The check state travels as a number, so a three-state box can also give BST_INDETERMINATE, which
// is 2.
void DDX_Check(CDataExchange* dx, int id, int& value) {
  CWnd* c = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(c->SendMessage(BM_GETCHECK));
  else c->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
}

// The index counts only the radio buttons of the group, from 0; other controls among them are
// passed over. On saving, -1 means none is checked, and on loading -1 clears them all. For three
// radios in a row, index 1 checks the second.
void DDX_Radio(CDataExchange* dx, int firstId, int& index) {
  CWnd* first = dx->PrepareCtrl(firstId);
  CWnd* dlg = dx->m_pDlgWnd;
  if (dx->m_bSaveAndValidate) index = -1;
  // The group starts at the first radio and runs to the next WS_GROUP.
  int i = 0;
  CWnd* c = first;
  do {
    if (isButton(c, BS_AUTORADIOBUTTON) || isButton(c, BS_RADIOBUTTON)) {
      if (dx->m_bSaveAndValidate) {
        if (c->SendMessage(BM_GETCHECK)) index = i;
      } else {
        c->SendMessage(BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED);
      }
      ++i;
    }
    CWnd* next = dlg->GetNextDlgGroupItem(c);
    // Group navigation wraps around, so coming back to the first control ends the walk as surely
    // as the next WS_GROUP does.
    if (!next || next == first || (next->m_style & WS_GROUP)) break;
    c = next;
  } while (true);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) { exchangeIndex(dx, id, RUNTIME_CLASS(CComboBox), index); }
void DDX_LBIndex(CDataExchange* dx, int id, int& index) { exchangeIndex(dx, id, RUNTIME_CLASS(CListBox), index); }

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  CListControl* c = listControl(dx, id, RUNTIME_CLASS(CComboBox));
  if (dx->m_bSaveAndValidate) {
    c->GetWindowText(value);
    return;
  }
  // Text that is no item stands in the edit part.
  int found = c->findItem(value);
  if (found >= 0) c->SetCurSel(found);
  else c->SetWindowText(value);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value) {
  CListControl* c = listControl(dx, id, RUNTIME_CLASS(CListBox));
  if (dx->m_bSaveAndValidate) c->itemText(c->GetCurSel(), value);
  else c->SetCurSel(c->findItem(value));
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // Only the first exchange attaches the object. Later UpdateData calls find the handle set and
  // leave it alone.
  if (control.m_hWnd) return;
  CWnd* c = dx->PrepareCtrl(id);
  if (!control.IsKindOf(RUNTIME_CLASS(CControlWnd)) || !static_cast<CControlWnd&>(control).SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) {
    AfxLog("dialog data: control %d (%s) cannot be taken over", id, c->m_className.c_str());
    dx->Fail();
  }
}

// Both bounds are allowed values. The check runs only on saving, so a member that is out of range
// can still be displayed.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal) {
  if (dx->m_bSaveAndValidate && (value < minVal || value > maxVal)) rangeFail(dx, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal) {
  if (dx->m_bSaveAndValidate && (value < minVal || value > maxVal)) rangeFail(dx, minVal, maxVal);
}

// On loading, this limits how much can be typed into the edit; on saving, it checks the length,
// which also covers controls that are not edits.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  if (!dx->m_bSaveAndValidate) {
    if (CWnd* c = dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl); c && c->IsKindOf(RUNTIME_CLASS(CEdit)))
      static_cast<CEdit*>(c)->SetLimitText(static_cast<UINT>(count));
    return;
  }
  if (value.GetLength() > count) {
    CString text = AfxLoadString(AFX_IDP_PARSE_STRING_SIZE);
    CString n;
    n.Format("%d", count);
    text.Replace("%1", n);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
    dx->Fail();
  }
}

// ---- message boxes ------------------------------------------------------------------

namespace afx {

// Chooses the declining button wherever there is one, and OK otherwise. The mask drops icon and
// default-button bits, so MB_YESNO | MB_ICONQUESTION still gives IDNO. It also serves as the
// fallback when a box cannot be created or ends without an answer.
int unattendedAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

namespace {

struct BoxButton { int id; const char* text; };

// The order is the one on screen from left to right, and MB_DEFBUTTON2 and MB_DEFBUTTON3 count
// along it.
std::vector<BoxButton> boxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "中止(&A)"}, {IDRETRY, "再試行(&R)"}, {IDIGNORE, "無視(&I)"}};
    case MB_YESNOCANCEL: return {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}, {IDCANCEL, "キャンセル"}};
    case MB_YESNO: return {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "再試行(&R)"}, {IDCANCEL, "キャンセル"}};
    default: return {{IDOK, "OK"}};
  }
}

constexpr int kBoxMargin = 12, kBoxButtonW = 88, kBoxButtonH = 23, kBoxGap = 8;

// A box: its text, its buttons; any button (or Escape when it has Cancel)
// ends it with that button's id.
class CMessageBoxWnd : public CDialog {
 public:
  std::vector<BoxButton> buttons;
  HICON icon = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT || !icon) return CDialog::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint must run even if nothing is drawn, as they mark the window as
    // painted; otherwise WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc) DrawIcon(dc, kBoxMargin, kBoxMargin, icon);
    EndPaint(m_hWnd, &ps);
    return 0;
  }
  // Ends the loop directly and does not pass commands on to CDialog, whose EndDialog relies on
  // m_bModalRunning, which runMessageBox does not set. Escape arrives as IDCANCEL: with a lone OK
  // button it answers IDOK, and in a Yes/No box it matches nothing and the box stays.
  BOOL OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO* info) override {
    if (nCode != CN_COMMAND) return FALSE;
    for (const BoxButton& b : buttons)
      if (static_cast<int>(nID) == b.id || (nID == IDCANCEL && b.id == IDCANCEL) ||
          (nID == IDCANCEL && buttons.size() == 1)) {
        // A non-null info only asks whether the command has a handler, so the box must not close
        // for it.
        if (!info) EndModalLoop(nID == IDCANCEL && buttons.size() == 1 ? b.id : static_cast<int>(nID));
        return TRUE;
      }
    return FALSE;
  }
};

}  // namespace

// Returns the id of the chosen button. A null caption falls back to the application name, and a
// null text is shown as empty. Unattended, no window is made and the answer is only logged.
int runMessageBox(CWnd* owner, LPCTSTR text, LPCTSTR caption, UINT type) {
  CString title = caption ? caption : (AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "");
  if (AfxIsUnattended()) {
    int answer = unattendedAnswer(type);
    AfxLog("box \"%s\": %s -> %d (unattended)", title.c_str(), text ? text : "", answer);
    return answer;
  }
  AfxLog("box \"%s\": %s", title.c_str(), text ? text : "");
  CMessageBoxWnd box;
  box.buttons = boxButtons(type);
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.icon = LoadIconA(nullptr, IDI_HAND); break;
    case MB_ICONQUESTION: box.icon = LoadIconA(nullptr, IDI_QUESTION); break;
    case MB_ICONEXCLAMATION: box.icon = LoadIconA(nullptr, IDI_EXCLAMATION); break;
    case MB_ICONASTERISK: box.icon = LoadIconA(nullptr, IDI_ASTERISK); break;
    default: break;
  }
  // The box fits its text (wrapped at 480 pixels) and its row of buttons.
  CString body = text ? text : "";
  RECT textRect{0, 0, 480, 0};
  {
    MeasureDc measure;
    HDC dc = measure.dc;
    // The widest line when nothing is wrapped, then wrapped within 480.
    int widest = 0;
    // GetTextExtentPoint32A does not break lines, so each line is measured alone. For "ab\ncd" the
    // passes cover 0 to 2 and 3 to 5, then from becomes 6 and the loop ends. Empty text makes one
    // pass with width 0.
    for (int from = 0; from <= body.GetLength();) {
      int nl = body.Find('\n', from);
      int to = nl < 0 ? body.GetLength() : nl;
      SIZE sz{0, 0};
      if (to > from) GetTextExtentPoint32A(dc, body.c_str() + from, to - from, &sz);
      widest = std::max<int>(widest, sz.cx);
      from = to + 1;
    }
    // The extra pixel keeps the longest line from wrapping at its own measured width.
    textRect.right = std::min(480, widest + 1);
    DrawTextA(dc, body.c_str(), body.GetLength(), &textRect, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    textRect.right = std::min<LONG>(textRect.right, textRect.left + widest + 1);
  }
  int iconW = box.icon ? 32 + kBoxMargin : 0;
  int textW = std::max<int>(textRect.right - textRect.left, 1), textH = std::max<int>(textRect.bottom - textRect.top, box.icon ? 32 : 16);
  int n = static_cast<int>(box.buttons.size());
  // Three buttons need 3 * 88 + 2 * 8 = 280 pixels. With shorter text the box is then 280 + 24 + 2
  // = 306 wide, and x0 below comes to (306 - 2 - 280) / 2 = 12, the margin.
  int rowW = n * kBoxButtonW + (n - 1) * kBoxGap;
  int w = std::max(iconW + textW, rowW) + 2 * kBoxMargin + 2;
  int buttonTop = kBoxMargin + textH + kBoxMargin + 4;
  int h = buttonTop + kBoxButtonH + kBoxMargin + 2;
  if (!box.CreateEx(0, "#32770", title, WS_POPUP | WS_CAPTION, CRect(0, 0, w, h), owner, 0))
    return unattendedAnswer(type);
  box.CenterWindow();
  CStatic label;
  int textTop = kBoxMargin + (box.icon && textH < 32 ? (32 - textH) / 2 : 0);
  // Prefixes are off here just as in the measuring call above, so an "&" in the text is shown as
  // it is and takes the width that was measured.
  label.Create(body, WS_CHILD | WS_VISIBLE | 0x80 /* no prefix */,
               CRect(kBoxMargin + iconW, textTop, kBoxMargin + iconW + textW + 2, textTop + textH), &box, 0xFFFF);
  // These objects and the label are declared after box, so they are destroyed before it.
  std::vector<std::unique_ptr<CButton>> buttons;
  int defIndex = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
  int x0 = (w - 2 - rowW) / 2;
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    auto b = std::make_unique<CButton>();
    int x = x0 + static_cast<int>(i) * (kBoxButtonW + kBoxGap);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (static_cast<int>(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    b->Create(box.buttons[i].text, style, CRect(x, buttonTop, x + kBoxButtonW, buttonTop + kBoxButtonH), &box,
              static_cast<UINT>(box.buttons[i].id));
    buttons.push_back(std::move(b));
  }
  box.ShowWindow(SW_SHOW);
  // Enter answers with the focused push button, so this focus is what makes the default button
  // work; without it Enter would send IDOK, which a Yes/No box does not accept. A default index
  // beyond the last button leaves the focus unset.
  if (defIndex < static_cast<int>(buttons.size())) buttons[static_cast<size_t>(defIndex)]->SetFocus();
  BOOL ownerWasDisabled = owner ? owner->EnableWindow(FALSE) : FALSE;
  int result = box.RunModalLoop();
  if (owner && owner->m_hWnd && !ownerWasDisabled) owner->EnableWindow(TRUE);
  // Button ids are all positive, so zero or less means the loop ended without a button.
  if (result <= 0) result = unattendedAnswer(type);
  AfxLog("box \"%s\" answered %d", title.c_str(), result);
  return result;
}

}  // namespace afx
