// Dialogs from templates driven by keys and clicks, dialog data exchange,
// the modal loop, unattended boxes and the bounds of edits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "afx_test_support.h"
#include "form_dialog.h"
#include "platform/afx/afxdlgs.h"

namespace {

using namespace afxtest;

void key(WPARAM vk) {
  PostMessage(0, WM_KEYDOWN, vk, 0);
  PostMessage(0, WM_KEYUP, vk, 0);
}
void text(const char* s) {
  for (; *s; ++s) PostMessage(0, WM_CHAR, static_cast<unsigned char>(*s), 0);
}
// Backspace arrives as a character, as the key translation gives it.
void backspace() { PostMessage(0, WM_CHAR, VK_BACK, 0); }
void click(CWnd* w) {
  PostMessage(w->m_hWnd, WM_LBUTTONDOWN, 1, MAKELPARAM(2, 2));
  PostMessage(w->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

class Dialogs : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    owner.DestroyWindow();
    afxtest::pump();
    AfxTest::TearDown();
  }
  // A frame that does not delete itself.
  class COwner : public CFrameWnd {
   public:
    void PostNcDestroy() override {}
  } owner;
};

TEST_F(Dialogs, KeysAndClicksFillTheFormAndARangeErrorKeepsItOpen) {
  CFormDlg dlg;
  dlg.m_pParentWnd = &owner;
  dlg.script = [](CFormDlg* d) {
    text("ab");
    PostMessage(0, WM_IME_CHAR, 0x93FA, 0);   // 日
    PostMessage(0, WM_IME_CHAR, 0x967B, 0);   // 本
    key(VK_TAB);
    backspace();
    backspace();
    text("150");
    key(VK_TAB);
    key(VK_DOWN);                 // radio B
    click(d->GetDlgItem(kRadioC));
    key(VK_TAB);
    text(" ");                    // the check box
    key(VK_TAB);
    key(VK_DOWN);
    key(VK_DOWN);                 // combo: 受身
    key(VK_TAB);
    key(VK_DOWN);                 // list: 一
    key(VK_RETURN);               // OK: 150 is out of range
    key(VK_RETURN);               // answers the box
    text("42");                   // replaces the selected number
    key(VK_RETURN);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  expectFilledForm(dlg, afxtest::boxes);
  ASSERT_EQ(afxtest::boxes.size(), 1u);
  EXPECT_STREQ(afxtest::boxes[0].text, "1 から 100 までの整数を入力してください。");
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// Counts the name edit's notices that it lost the focus.
class CFocusDlg : public CFormDlg {
 public:
  int left = 0;
  void OnNameLeft() { ++left; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFocusDlg, CFormDlg)
  ON_EN_KILLFOCUS(kName, OnNameLeft)
END_MESSAGE_MAP()

TEST_F(Dialogs, AnEditTellsItsDialogWhenItLosesTheFocus) {
  CFocusDlg dlg;
  dlg.m_pParentWnd = &owner;
  dlg.script = [](CFormDlg* d) {
    d->GetDlgItem(kName)->SetFocus();
    d->GetDlgItem(kNumber)->SetFocus();
    key(VK_ESCAPE);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.left, 1);
}

// Alt and a caption's "&" letter presses that button; a disabled one and a
// letter no caption has do nothing.
TEST_F(Dialogs, AltAndACaptionsLetterPressesItsButton) {
  CFormDlg dlg;
  dlg.m_pParentWnd = &owner;
  dlg.script = [](CFormDlg* d) {
    d->GetDlgItem(kCheck)->SetWindowText("学習する(&L)");
    d->GetDlgItem(IDOK)->SetWindowText("設定(&S)");
    d->GetDlgItem(IDCANCEL)->SetWindowText("ｷｬﾝｾﾙ(&C)");
    d->GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    for (WPARAM letter : {'L', 'C', 'Z', 'S'}) {
      PostMessage(0, WM_SYSKEYDOWN, letter, 0);
      PostMessage(0, WM_SYSKEYUP, letter, 0);
    }
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.check, 1);
}

TEST_F(Dialogs, EscapeCancelsAndKeepsTheValues) {
  CFormDlg dlg;
  dlg.m_pParentWnd = &owner;
  dlg.name = "元";
  dlg.script = [](CFormDlg*) {
    text("xyz");
    key(VK_ESCAPE);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_STREQ(dlg.name, "元");
}

// A child window of the UI core's own (no CWnd) with the focus: Escape
// still reaches its dialog.
class CRawChildDlg : public CFormDlg {
 public:
  HWND raw = 0;
  BOOL OnInitDialog() override {
    CFormDlg::OnInitDialog();
    raw = CreateWindowExA(0, "AfxTestRawChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, m_hWnd, nullptr, nullptr,
                          nullptr);
    ::SetFocus(raw);
    key(VK_ESCAPE);
    PostMessage(WM_COMMAND, IDOK);   // reached only when Escape was lost
    return FALSE;   // the focus stays where it was put
  }
};

TEST_F(Dialogs, EscapeInAChildWithoutACWndCancelsItsDialog) {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "AfxTestRawChild";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  CRawChildDlg dlg;
  dlg.m_pParentWnd = &owner;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NE(dlg.raw, 0u);
}

class CTimerDlg : public CDialog {
 public:
  CTimerDlg() : CDialog(kEmpty) {}
  int ticks = 0;
  int posted = 0;
  BOOL ownerDisabledInside = FALSE;
  CWnd* owner = nullptr;
  BOOL OnInitDialog() override {
    SetTimer(1, 5);
    PostMessage(WM_USER + 5, 0, 0);
    return TRUE;
  }
  void OnTimer(UINT_PTR) {
    ownerDisabledInside = !owner->IsWindowEnabled();
    if (++ticks == 3) EndDialog(42);
  }
  LRESULT OnPosted(WPARAM, LPARAM) { ++posted; return 0; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTimerDlg, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_USER + 5, OnPosted)
END_MESSAGE_MAP()

class CCountingOwner : public CFrameWnd {
 public:
  int keys = 0;
  void OnKeyDown(UINT, UINT, UINT) { ++keys; }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountingOwner, CFrameWnd)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(Dialogs, ModalLoopRunsTimersAndPostsWhileTheOwnerTakesNoInput) {
  CCountingOwner frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  CTimerDlg dlg;
  dlg.m_pParentWnd = &frame;
  dlg.owner = &frame;
  frame.PostMessage(WM_KEYDOWN, 'A', 0);   // arrives while the dialog is up
  EXPECT_EQ(dlg.DoModal(), 42);
  EXPECT_EQ(dlg.ticks, 3);
  EXPECT_EQ(dlg.posted, 1);
  EXPECT_TRUE(dlg.ownerDisabledInside);
  EXPECT_EQ(frame.keys, 0);
  EXPECT_TRUE(frame.IsWindowEnabled());
  frame.PostMessage(WM_KEYDOWN, 'A', 0);
  afxtest::pump();
  EXPECT_EQ(frame.keys, 1);
  frame.DestroyWindow();
}

TEST_F(Dialogs, UnattendedBoxesAndDialogsAnswerWithoutOverwriting) {
  AfxSetDriven(FALSE);
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  struct Case { UINT type; int answer; };
  for (Case c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDCANCEL}, Case{MB_YESNO, IDNO}, Case{MB_YESNOCANCEL, IDCANCEL},
                 Case{MB_RETRYCANCEL, IDCANCEL}, Case{MB_ABORTRETRYIGNORE, IDABORT}})
    EXPECT_EQ(AfxMessageBox("上書きしますか?", c.type), c.answer) << c.type;
  CFormDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(afxtest::boxes.size(), 6u);
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

class CBadDlg : public CDialog {
 public:
  CBadDlg() : CDialog(kEmpty) {}
  CString value;
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 4444, value); }
};

TEST_F(Dialogs, MissingTemplatesAndControlsFailWithoutACrash) {
  CDialog missing(999, &owner);
  EXPECT_EQ(missing.DoModal(), -1);
  CBadDlg bad;
  PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(bad.DoModal(), IDCANCEL);
  EXPECT_EQ(owner.GetDlgItem(4444), nullptr);
  owner.SetDlgItemText(4444, "x");
  CString t;
  EXPECT_EQ(owner.GetDlgItemText(4444, t), 0);
}

TEST_F(Dialogs, EditsKeepTheirLimitAndRefuseBrokenShiftJis) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &owner, 77));
  edit.SetLimitText(5);
  edit.SetFocus();
  text("abc");
  PostMessage(0, WM_IME_CHAR, 0x93FA, 0);   // 日: fits (5 bytes)
  PostMessage(0, WM_IME_CHAR, 0x967B, 0);   // 本: over the limit
  afxtest::pump();
  CString s;
  edit.GetWindowText(s);
  EXPECT_STREQ(s, "abc日");
  edit.SetWindowText("");
  edit.SetLimitText(0);
  PostMessage(0, WM_CHAR, 0x93, 0);         // lead byte, then a byte that is no trail
  PostMessage(0, WM_CHAR, 0x0A, 0);
  PostMessage(0, WM_IME_CHAR, 0x8120, 0);   // no trail either
  PostMessage(0, WM_CHAR, 0x95, 0);
  PostMessage(0, WM_CHAR, 0x5C, 0);         // 表 typed as two bytes
  afxtest::pump();
  edit.GetWindowText(s);
  EXPECT_STREQ(s, "表");
  char small[2] = {'x', 'x'};
  EXPECT_EQ(edit.GetWindowText(small, 2), 1);
  EXPECT_EQ(small[1], '\0');
  backspace();
  afxtest::pump();
  EXPECT_EQ(edit.GetWindowTextLength(), 0);   // the whole character goes
}

TEST_F(Dialogs, OneChangeIsUndoneATypedRunIsOneChangeAndUndoingTwiceRedoes) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 200, 20), &owner, 78));
  edit.SetWindowText("start");
  EXPECT_FALSE(edit.CanUndo());   // setting the text leaves nothing to undo
  edit.SetFocus();
  edit.SetSel(-1, -1);
  auto shown = [&] {
    CString s;
    edit.GetWindowText(s);
    return std::string(s.c_str());
  };
  struct Step { const char* before; std::function<void()> act; const char* after; };
  Step steps[] = {
      // Typed characters, double-byte ones among them, are one change.
      {"start", [] { text(" ab"); PostMessage(0, WM_IME_CHAR, 0x93FA, 0); }, "start ab日"},
      // Backspace takes the whole character.
      {"start ab日", [] { backspace(); }, "start ab"},
      // Delete after Home.
      {"start", [] { key(VK_HOME); key(VK_DELETE); }, "tart"},
      // Ctrl+X of a selection.
      {"start", [&] { edit.SetSel(0, 3); PostMessage(0, WM_CHAR, 0x18, 0); }, "rt"},
  };
  for (const Step& st : steps) {
    edit.SetWindowText(st.before);
    edit.SetSel(-1, -1);
    st.act();
    afxtest::pump();
    EXPECT_EQ(shown(), st.after);
    EXPECT_TRUE(edit.CanUndo());
    PostMessage(0, WM_CHAR, 0x1A, 0);   // Ctrl+Z
    afxtest::pump();
    EXPECT_EQ(shown(), st.before) << st.after;
    EXPECT_EQ(edit.SendMessage(EM_UNDO), TRUE);   // undoing the undo redoes
    EXPECT_EQ(shown(), st.after);
  }
  // A typed run ends at a move: the characters after it are a new change.
  edit.SetWindowText("x");
  edit.SetSel(-1, -1);
  text("ab");
  key(VK_LEFT);
  text("c");
  afxtest::pump();
  EXPECT_EQ(shown(), "xacb");
  edit.Undo();
  EXPECT_EQ(shown(), "xab");
  edit.EmptyUndoBuffer();
  EXPECT_FALSE(edit.Undo());
  EXPECT_EQ(shown(), "xab");
}

TEST_F(Dialogs, DraggingSelectsAndShiftClickExtendsTheSelection) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 300, 24), &owner, 79));
  edit.SetWindowText("abcdefghij日本語");
  // The boundaries' places, from the edit's own hit test on clicks.
  auto downAt = [&](int x, WPARAM keys = MK_LBUTTON) { edit.SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(x, 10)); };
  downAt(1);
  edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 10));
  int s = -1, e = -1;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
  // Drag from the start to far right: all of it; back left: less, the start fixed.
  downAt(1);
  EXPECT_EQ(GetCapture(), edit.m_hWnd);
  edit.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(290, 10));
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, edit.GetWindowTextLength());
  edit.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 10));
  edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
  EXPECT_NE(GetCapture(), edit.m_hWnd);
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_GT(e, 0);
  EXPECT_LT(e, 10);
  int dragEnd = e;
  // Moves after the button is let go select nothing more.
  edit.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(290, 10));
  edit.GetSel(s, e);
  EXPECT_EQ(e, dragEnd);
  // Shift+click far right extends from the fixed start; the selection never
  // splits a double-byte character.
  downAt(280, MK_LBUTTON | MK_SHIFT);
  edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(280, 10));
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_GT(e, 10);
  EXPECT_EQ((e - 10) % 2, 0);
}

}  // namespace
