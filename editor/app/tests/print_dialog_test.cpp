// The print range dialog driven as a user would: its first values, typing
// that picks the numbered range, numbers corrected when an edit loses the
// focus, letters and five digits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor_app/print_dialog.h"
#include "platform/ui/winuser.h"
#include "test_env.h"

using namespace editor;

namespace {

// Runs the modal dialog with a script in place of a user and checks the values it shows and the
// range it leaves in m_range. OnInitDialog lets the base class fill the controls, then runs the
// script, which can read them, type into them and post a closing key. The key is only queued, so
// the dialog handles it in its message loop, after the script has finished. The last test goes
// through ChoosePrintRange instead, with the keys posted before the call.
class ScriptedDlg : public CPrintRangeDlg {
 public:
  using CPrintRangeDlg::CPrintRangeDlg;
  std::function<void(ScriptedDlg*)> script;
  BOOL OnInitDialog() override {
    CPrintRangeDlg::OnInitDialog();
    if (script) script(this);
    return TRUE;
  }
  std::string text(int id) const {
    CString t;
    GetDlgItemText(id, t);
    return std::string(t);
  }
  // Types into an edit: focus, everything selected, the characters.
  void type(int id, const char* s) {
    GetDlgItem(id)->SetFocus();
    // Selecting everything first makes the typed characters replace the old number instead of
    // joining it.
    GetDlgItem(id)->SendMessage(EM_SETSEL, 0, -1);
    // The cast keeps bytes above 0x7F from turning into negative, and so huge, character codes.
    for (; *s; ++s) GetDlgItem(id)->SendMessage(WM_CHAR, static_cast<unsigned char>(*s), 0);
  }
  // Sends the message straight to the edit, so the correction runs without the focus moving to
  // another control.
  void leave(int id) { GetDlgItem(id)->SendMessage(WM_KILLFOCUS, 0); }
};

// Window 0 puts the keys in the thread's own queue, so this works before a dialog exists as well
// as from inside a script.
void pressEnter() {
  PostMessage(0, WM_KEYDOWN, VK_RETURN, 0);
  PostMessage(0, WM_KEYUP, VK_RETURN, 0);
}

class PrintRangeDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetDriven(TRUE); }
  void TearDown() override { AfxSetDriven(FALSE); }
  testenv::PrivateFolders folders_;
};

}  // namespace

TEST_F(PrintRangeDlgTest, ASourceSelectionOpensWithItsSentences) {
  ScriptedDlg dlg(300, false, InitPrintRange(0x11, 5, 9, 300));
  std::string caption, first, last;
  int content = 0, range = 0;
  // The controls are read while the dialog is open; the captured locals outlive DoModal and are
  // checked after it.
  dlg.script = [&](ScriptedDlg* d) {
    CString c;
    d->GetWindowText(c);
    caption = std::string(c);
    first = d->text(kIdFirstNumber);
    last = d->text(kIdLastNumber);
    for (int id : {kIdSourceOnly, kIdTranslationOnly, kIdBoth})
      if (d->IsDlgButtonChecked(id)) content = id;
    range = d->GetCheckedRadioButton(kIdAllSentences, kIdNumbered);
    pressEnter();
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(caption, "印刷選択");
  EXPECT_EQ(first, "5");
  EXPECT_EQ(last, "9");
  EXPECT_EQ(content, kIdSourceOnly);
  EXPECT_EQ(range, kIdNumbered);
  EXPECT_EQ(dlg.m_range.content, kPrintSource);
  EXPECT_EQ(dlg.m_range.range, 1);
  EXPECT_EQ(dlg.m_range.first, 5u);
  EXPECT_EQ(dlg.m_range.last, 9u);
}

TEST_F(PrintRangeDlgTest, NumbersAreCorrectedAsTheFocusLeaves) {
  struct Case { const char* first; const char* last; const char* wantFirst; const char* wantLast; };
  const Case cases[] = {
      {"0", "9999", "1", "300"},       // 0 -> 1, past the count -> the count
      {"ab", "12", "1", "12"},         // letters read as 0
      {"99999", "99999", "300", "300"},   // the edit takes four characters
      {"50", "20", "50", "50"},        // the last number is not below the first
  };
  for (const Case& c : cases) {
    // Opens with range 0, sentences 1 to 300, so the numbered range seen below comes from the
    // typing.
    ScriptedDlg dlg(300, false, InitPrintRange(0, 0, 0, 300));
    std::string first, last;
    int range = 0;
    dlg.script = [&](ScriptedDlg* d) {
      d->type(kIdFirstNumber, c.first);
      range = d->GetCheckedRadioButton(kIdAllSentences, kIdNumbered);   // typing picks the numbers
      // The first number is corrected against the last one still showing, 300. For 50 and 20 it
      // stays 50, and leaving the last edit then raises 20 to 50.
      d->leave(kIdFirstNumber);
      d->type(kIdLastNumber, c.last);
      d->leave(kIdLastNumber);
      first = d->text(kIdFirstNumber);
      last = d->text(kIdLastNumber);
      pressEnter();
    };
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.first;
    EXPECT_EQ(range, kIdNumbered) << c.first;
    EXPECT_EQ(first, c.wantFirst) << c.first << " " << c.last;
    EXPECT_EQ(last, c.wantLast) << c.first << " " << c.last;
    EXPECT_EQ(dlg.m_range.range, 1);
    EXPECT_EQ(std::to_string(dlg.m_range.first), c.wantFirst);
    EXPECT_EQ(std::to_string(dlg.m_range.last), c.wantLast);
    EXPECT_EQ(dlg.m_range.content, kPrintBoth);
  }
}

TEST_F(PrintRangeDlgTest, ThePreviewCaptionAndCancel) {
  ScriptedDlg dlg(3, true, InitPrintRange(0, 0, 0, 3));
  std::string caption;
  dlg.script = [&](ScriptedDlg* d) {
    CString c;
    d->GetWindowText(c);
    caption = std::string(c);
    PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(caption, "印刷ﾌﾟﾚﾋﾞｭｰ選択");
  EXPECT_EQ(dlg.m_range.content, kPrintBoth);
  EXPECT_EQ(dlg.m_range.range, 0);
  EXPECT_EQ(dlg.m_range.last, 3u);
}

TEST_F(PrintRangeDlgTest, TheContentRadiosFollowTheSelectedSide) {
  struct Case { unsigned state; int want; };
  const Case cases[] = {{0x12, kPrintTranslation}, {0x11, kPrintSource}, {0x13, kPrintBoth}, {0, kPrintBoth}};
  for (const Case& c : cases) {
    ScriptedDlg dlg(10, false, InitPrintRange(c.state, 2, 3, 10));
    // Enter alone accepts the opening choice, so the result shows what InitPrintRange made of the
    // state.
    dlg.script = [](ScriptedDlg*) { pressEnter(); };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_range.content, c.want) << std::hex << c.state;
  }
}

TEST_F(PrintRangeDlgTest, ThePrintCommandAsksUnlessThePreviewAskedAlready) {
  PrintState state;
  // The dialog answered with OK: every sentence of the selection's side.
  pressEnter();
  ASSERT_TRUE(ChoosePrintRange(state, 40, InitPrintRange(0x12, 3, 8, 40), false));
  EXPECT_EQ(state.layout, kPrintTranslation);
  EXPECT_EQ(state.first, 3);
  EXPECT_EQ(state.last, 8);
  // The preview asked and its print button set the flag: no second dialog.
  pressEnter();
  ASSERT_TRUE(ChoosePrintRange(state, 40, InitPrintRange(0, 0, 0, 40), true));
  EXPECT_EQ(state.first, 1);
  EXPECT_EQ(state.last, 40);
  EXPECT_EQ(state.layout, kPrintBoth);
  // With the flag set no key is posted, since no dialog opens to take it. The call clears the
  // flag, so it serves for one print, and the offered 5 to 6 is ignored.
  state.skipDialog = true;
  ASSERT_TRUE(ChoosePrintRange(state, 40, InitPrintRange(0x11, 5, 6, 40), false));
  EXPECT_FALSE(state.skipDialog);
  EXPECT_EQ(state.first, 1);   // the preview's choice stands
  EXPECT_EQ(state.last, 40);
  // Cancel: nothing to print.
  PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);
  // The dialog opens again here because the call above used up the flag.
  EXPECT_FALSE(ChoosePrintRange(state, 40, InitPrintRange(0, 0, 0, 40), false));
}
