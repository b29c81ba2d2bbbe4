// Dialogs from the resources' templates, dialog data exchange, message
// boxes and the standard controls. Every dialog and box is a window of class
// "#32770". A dialog owns the controls its template makes.
#pragma once
#include <memory>
#include <vector>

#include "platform/afx/afxwin.h"

class CDataExchange;

// Dialog units of the templates in pixels: x * baseX / 4, y * baseY / 8,
// the base units measured from the template's font as the platform shows it;
// these are used when it cannot be measured.
constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 13;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT idTemplate, CWnd* parent = nullptr) : m_nIDTemplate(idTemplate), m_pParentWnd(parent) {}
  ~CDialog() override;
  // Runs the dialog modally: the owner is disabled, messages, timers and
  // posted commands run, EndDialog's code comes back. -1 when the template
  // is missing. Unattended the dialog is cancelled at once (IDCANCEL).
  virtual int DoModal();
  // A modeless dialog.
  BOOL Create(UINT idTemplate, CWnd* parent = nullptr);
  void EndDialog(int result);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange*) {}
  BOOL UpdateData(BOOL save = TRUE);
  BOOL PreTranslateMessage(MSG* msg) override;
  // The keyboard of a dialog: Tab and Shift+Tab between tab stops, arrows
  // within a group, Enter for the default button, Escape for Cancel, Alt
  // and a control's "&" letter for that control.
  BOOL IsDialogMessage(MSG* msg);
  void NextDlgCtrl() { moveFocus(FALSE); }
  void PrevDlgCtrl() { moveFocus(TRUE); }
  void GotoDlgCtrl(CWnd* ctl) { if (ctl) ctl->SetFocus(); }
  void CheckRadioButton(int first, int last, int check);
  int GetCheckedRadioButton(int first, int last);
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
  LRESULT OnKickIdle(WPARAM, LPARAM) { return 0; }

 protected:
  // With childPlace the dialog is a child window of owner at that place
  // (a property page), without caption or frame.
  BOOL createFromTemplate(CWnd* owner, const CRect* childPlace = nullptr);
  void moveFocus(BOOL previous);
  // Shows the made dialog and runs it modally with its owner disabled.
  int runModalWindow(CWnd* owner);
  std::vector<std::unique_ptr<CWnd>> m_ownedControls;
  BOOL m_bModalRunning = FALSE;
  DECLARE_MESSAGE_MAP()
};

class CUserException {};

class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  int m_idLastControl = 0;
  // The control of id (logged and failing when the dialog has none).
  CWnd* PrepareCtrl(int id);
  CWnd* PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  [[noreturn]] void Fail();
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int firstId, int& index);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

// ---- controls ---------------------------------------------------------------------

// A control made by a template hands its window to a member object with
// DDX_Control or SubclassDlgItem; the state goes with it.
class CControlWnd : public CWnd {
  DECLARE_DYNAMIC(CControlWnd)
 public:
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  virtual void takeState(CControlWnd&) {}
  // Focus and enabling change how a control looks: it is drawn again.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void notifyParent(UINT code);
};

// With SS_ICON a static shows an icon: the one SetIcon gave, else the
// resources' ICON its text names ("#128", as a template's ICON control gives).
class CStatic : public CControlWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HICON SetIcon(HICON icon);   // the previous one
  HICON GetIcon();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void takeState(CControlWnd& from) override { m_hIcon = static_cast<CStatic&>(from).m_hIcon; }
  HICON m_hIcon = nullptr;
};

class CButton : public CControlWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const { return m_check; }
  void SetCheck(int check);
  UINT GetButtonStyle() const { return m_style & BS_TYPEMASK; }
  void Click();
  // Draws an owner-drawn (BS_OWNERDRAW) button whose parent left WM_DRAWITEM alone.
  virtual void DrawItem(LPDRAWITEMSTRUCT /*dis*/) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void takeState(CControlWnd& from) override;
  int m_check = 0;
};

// An owner-drawn button showing one of its bitmaps by state: normal,
// pressed, focused, disabled (the bitmaps are PNG images of the resources,
// by name).
class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)
 public:
  CBitmapButton() = default;
  ~CBitmapButton() override;
  CBitmapButton(const CBitmapButton&) = delete;
  CBitmapButton& operator=(const CBitmapButton&) = delete;
  // FALSE when the normal bitmap is missing (the others are optional).
  BOOL LoadBitmaps(LPCTSTR normal, LPCTSTR selected = nullptr, LPCTSTR focus = nullptr, LPCTSTR disabled = nullptr);
  // Takes the dialog's button id, loads the bitmaps named after its caption
  // with "U", "D", "F" and "X" appended, and sizes it to them.
  BOOL AutoLoad(UINT id, CWnd* parent);
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  HBITMAP m_bitmap = nullptr, m_bitmapSel = nullptr, m_bitmapFocus = nullptr, m_bitmapDisabled = nullptr;

 private:
  void freeBitmaps();
};

// A single-line or multi-line edit of Shift-JIS text. Typed double-byte
// characters come as WM_IME_CHAR (lead * 256 + trail) or as two WM_CHAR;
// a pair that is not Shift-JIS is refused. The byte limit is never passed.
// The mouse selects by dragging (the view follows) and Shift+click extends
// the selection. One change can be undone (Ctrl+Z, EM_UNDO): characters
// typed one after another are one change, and undoing twice redoes.
class CEdit : public CControlWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const { start = m_selStart; end = m_selEnd; }
  // Where the caret is: the end of the selection Shift with an arrow, Home
  // or End moved last (the selection's end otherwise).
  int caretPos() const { return m_nAnchor == m_selEnd && m_selStart != m_selEnd ? m_selStart : m_selEnd; }
  int m_nAnchor = -1;   // the fixed end of a selection made with Shift
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  void SetLimitText(UINT bytes) { m_limit = bytes ? bytes : 0x7FFFFFFE; }
  UINT GetLimitText() const { return m_limit; }
  void Clear() { ReplaceSel("", TRUE); }
  void Copy();
  void Cut() { Copy(); Clear(); }
  void Paste();
  BOOL CanUndo() const { return m_bCanUndo; }
  BOOL Undo();
  void EmptyUndoBuffer() { m_bCanUndo = FALSE; m_bTyping = false; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void takeState(CControlWnd& from) override;
  int m_selStart = 0;
  int m_selEnd = 0;
  UINT m_limit = 0x7FFFFFFE;
  unsigned char m_pendingLead = 0;

 private:
  // The text and selection before the last change (what Undo puts back).
  CString m_undoText;
  int m_undoStart = 0, m_undoEnd = 0;
  BOOL m_bCanUndo = FALSE;
  bool m_bTyping = false;   // the last change was typed: the next character joins it
  bool m_bDragging = false;
  int m_nDragAnchor = 0;
  void keepForUndo(bool typing);
  void insertChar(unsigned code);
  void changed();
  void shown();   // draws the edit again and moves the caret to the selection's end
  int posAt(int x, int y);   // the character boundary nearest a client point
};

// What a combo box and a list box share: their items and the selection.
class CListControl : public CControlWnd {
  DECLARE_DYNAMIC(CListControl)
 public:
  int AddString(LPCTSTR text) { return m_items.Add(CString(text)); }
  int GetCount() const { return m_items.GetSize(); }
  int GetCurSel() const { return m_cur; }
  // The selection, or none (-1) and the error code for a bad index.
  virtual int SetCurSel(int index);
  virtual void ResetContent() { m_items.RemoveAll(); m_cur = -1; }
  // The item's text; "" and -1 for a bad index.
  int itemText(int index, CString& text) const;
  int findItem(const CString& text) const;
  void takeState(CControlWnd& from) override;
  CStringArray m_items;
  int m_cur = -1;

 protected:
  // The messages both answer (their CB_ or LB_ forms: add, count,
  // selection, reset, text length; arrows, clicks); false for others.
  bool listMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool combo, UINT selChange, LRESULT* result);
};

class CComboBox : public CListControl {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int SetCurSel(int index) override;
  int GetLBText(int index, CString& text) const { return itemText(index, text); }
  void ResetContent() override { CListControl::ResetContent(); m_text.Empty(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Opens the list below the field and runs it modally: arrows move, Enter
  // or a click chooses, Escape or a click elsewhere closes it. Unattended it
  // does not open.
  void ShowDropDown(BOOL show = TRUE);
  void takeState(CControlWnd& from) override;
  int m_nDroppedHeight = 0;   // the list's height from the template or Create
};

class CListBox : public CListControl {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetText(int index, CString& text) const { return itemText(index, text); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CProgressCtrl : public CControlWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper) { m_lower = lower; m_upper = upper; Invalidate(); }
  int SetPos(int pos);
  int GetPos() const { return m_pos; }
  void takeState(CControlWnd& from) override;
  int m_lower = 0, m_upper = 100, m_pos = 0;
};

// A control object for a template's class name (BUTTON, EDIT, STATIC,
// COMBOBOX, LISTBOX, msctls_progress32, SysTreeView32); null for an unknown
// class.
std::unique_ptr<CControlWnd> AfxMakeControl(const char* className);
