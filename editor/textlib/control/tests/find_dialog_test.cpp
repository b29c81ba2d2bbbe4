// The control's modeless find and find-and-replace dialog: prefill from the
// selection, its buttons through the registered notification, the stored
// strings and flags, replace-all under one repaint; headless by commands to
// the dialog and on a private X server by XTest clicks and keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "edit_fixture.h"
#include "textlib/control/wedit.h"
#include "xvfb.h"

namespace textlib {
namespace {

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 600, kH = 6 + 12 * 16;

class FindDialog : public edittest::EditTest<> {
 protected:
  explicit FindDialog(bool onX = false) : EditTest(kW, kH, onX) {}
  // Sources of six sentences, their translations "abc".
  void Sentences(std::initializer_list<const char*> sources) {
    std::uint32_t n = 0;
    for (const char* s : sources) {
      if (n == 0) edit.SetText(1, s, 0), edit.SetText(1, "abc", 1);
      else edit.InsertSentence(n, s, "abc");
      ++n;
    }
  }
  CFindReplaceDialog* Open(int findOnly) {
    edit.ShowFindReplaceDialog(findOnly);
    bridge::Pump();
    return edit.FindDialog();
  }
  static CString Field(CFindReplaceDialog* d, int id) {
    CString s;
    d->GetDlgItemText(id, s);
    return s;
  }
  // A button as the user's click gives it, handled before this returns.
  static void Press(CFindReplaceDialog* d, int id) {
    d->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    bridge::Pump();
  }
  long Beeps() const { return std::count(messages.log.begin(), messages.log.end(), "beep"); }
};

TEST_F(FindDialog, AnInLineSelectionPrefillsTheFindStringAndOneAcrossSentencesIsDropped) {
  Sentences({"abcdefgh", "second"});
  edit.Layout()->SetSelection({1, 3, 0}, {1, 6, 0}, 0);   // characters 3 to 6
  CFindReplaceDialog* d = Open(0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(Field(d, kFrFindEdit), "cdef");
  EXPECT_EQ(edit.FindText(), "cdef");
  EXPECT_NE(d->GetDlgItem(kFrReplaceEdit), nullptr);
  EXPECT_FALSE(d->GetDlgItem(kFrWholeWord)->IsWindowVisible());
  // A second dialog replaces the first; a selection across sentences is
  // cleared and leaves the stored string.
  edit.Layout()->SetSelection({1, 2, 0}, {2, 2, 0}, 0);
  CFindReplaceDialog* find = Open(1);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->GetDlgItem(kFrReplaceEdit), nullptr);   // find only
  EXPECT_STREQ(Field(find, kFrFindEdit), "cdef");
  EXPECT_EQ(edit.Layout()->Selection().state, 0);
  EXPECT_TRUE(find->SearchDown());   // the stored flags: downward, any case
  EXPECT_FALSE(find->IsDlgButtonChecked(kFrMatchCase));
}

TEST_F(FindDialog, FindNextRunsInTheDialogsDirectionAndBeepsAtTheEnd) {
  Sentences({"first", "an abc here", "third", "fourth", "fifth xx", "sixth"});
  edit.MoveCaret(5, 1, 0);
  CFindReplaceDialog* d = Open(1);
  ASSERT_NE(d, nullptr);
  d->SetDlgItemText(kFrFindEdit, "abc");
  Press(d, IDOK);   // downward: only sentence 2 has it, above
  ExpectCaret(6, 6);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_NE(std::find(messages.log.begin(), messages.log.end(), "40032"), messages.log.end());
  EXPECT_EQ(edit.SearchFlags(), kFindForward);   // a failed search keeps the flags
  d->CheckRadioButton(kFrUp, kFrDown, kFrUp);
  Press(d, IDOK);
  ExpectCaret(2, 4);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 4);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 6);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(edit.SearchFlags(), 0);   // upward now stored
  // Match case: ABC is found without it and not with it.
  edit.MoveCaret(1, 1, 0);
  d->SetDlgItemText(kFrFindEdit, "ABC");
  d->CheckRadioButton(kFrUp, kFrDown, kFrDown);
  Press(d, IDOK);
  ExpectCaret(2, 7);
  edit.MoveCaret(1, 1, 0);
  d->CheckDlgButton(kFrMatchCase, 1);
  Press(d, IDOK);
  EXPECT_EQ(Beeps(), 2);
  // An empty find string finds nothing and beeps.
  d->SetDlgItemText(kFrFindEdit, "");
  Press(d, IDOK);
  EXPECT_EQ(Beeps(), 3);
}

TEST_F(FindDialog, ReplaceTakesOnlyTheFindStringAndReplaceAllRepaintsOnce) {
  Sentences({"one cat", "no match", "cat and cat", "cat"});
  edit.MoveCaret(1, 1, 0);
  CFindReplaceDialog* d = Open(0);
  ASSERT_NE(d, nullptr);
  d->SetDlgItemText(kFrFindEdit, "cat");
  d->SetDlgItemText(kFrReplaceEdit, "dog");
  d->CheckDlgButton(kFrMatchCase, 1);
  // Nothing selected: Replace only finds the first one.
  Press(d, kFrReplace);
  EXPECT_EQ(edittest::TextOf(edit, 1), "one cat");
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 5);
  EXPECT_EQ(edit.SearchFlags(), kFindForward | kFindExact);
  // Now the selection is the pattern: replaced, and the next one selected.
  Press(d, kFrReplace);
  EXPECT_EQ(edittest::TextOf(edit, 1), "one dog");
  ExpectCaret(3, 4);
  // The rest at once: three more, one repaint, one beep at the end.
  messages.log.clear();
  const int paints = edit.RepaintCount();
  Press(d, kFrReplaceAll);
  EXPECT_EQ(edittest::TextOf(edit, 3), "dog and dog");
  EXPECT_EQ(edittest::TextOf(edit, 4), "dog");
  EXPECT_EQ(edittest::TextOf(edit, 2), "no match");
  EXPECT_EQ(edittest::TextOf(edit, 3, 1), "abc");   // the other side is not searched
  EXPECT_EQ(edit.RepaintCount() - paints, 1);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_TRUE(edit.IsDocumentModified());
  // With nothing left a replace-all beeps and changes nothing.
  edit.MoveCaret(1, 1, 0);
  Press(d, kFrReplaceAll);
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(edittest::TextOf(edit, 1), "one dog");
}

TEST_F(FindDialog, ClosingKeepsTheStringsForTheNextDialogAndForFindNext) {
  Sentences({"alpha", "beta gamma"});
  CFindReplaceDialog* d = Open(0);
  ASSERT_NE(d, nullptr);
  d->SetDlgItemText(kFrFindEdit, "gamma");
  d->SetDlgItemText(kFrReplaceEdit, "delta");
  Press(d, IDCANCEL);
  EXPECT_EQ(edit.FindDialog(), nullptr);
  EXPECT_EQ(edit.FindText(), "gamma");
  EXPECT_EQ(edit.ReplaceText(), "delta");
  d = Open(0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(Field(d, kFrFindEdit), "gamma");
  EXPECT_STREQ(Field(d, kFrReplaceEdit), "delta");
  edit.CloseFindDialog();
  bridge::Pump();
  EXPECT_EQ(edit.FindDialog(), nullptr);
  // The view's search without a dialog uses the stored string and flags.
  edit.MoveCaret(1, 1, 0);
  EXPECT_EQ(edit.FindNext(-1), 1);
  ExpectCaret(2, 11);
}

TEST_F(FindDialog, TheControlGoingTakesItsDialogWithIt) {
  Sentences({"alpha"});
  ASSERT_NE(Open(1), nullptr);
  edit.DestroyWindow();
  bridge::Pump();
  EXPECT_EQ(edit.FindDialog(), nullptr);
}

// The same dialog on a private X server, driven by real clicks and keys.
class FindDialogOnX : public FindDialog {
 protected:
  FindDialogOnX() : FindDialog(true) {}
  void Click(CFindReplaceDialog* d, int id) {
    CWnd* b = d->GetDlgItem(id);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(bridge::XClick(b->m_hWnd, 4, 4));
    Settle();
  }
  // XTest events come back through the X server: pump for a while, by the
  // clock, so that a loaded machine still delivers them all.
  void Settle() {
    for (int i = 0; i < 40; ++i) {
      bridge::Pump();
      usleep(10000);
    }
  }
};

TEST_F(FindDialogOnX, TypedFindStringAndClickedButtonsFindAndReplace) {
  Sentences({"first", "a cat here", "third", "cat cat"});
  edit.MoveCaret(1, 1, 0);
  CFindReplaceDialog* d = Open(0);
  ASSERT_NE(d, nullptr);
  ASSERT_NO_FATAL_FAILURE(Click(d, kFrFindEdit));
  ASSERT_TRUE(bridge::XType("c a t"));
  Settle();
  ASSERT_NO_FATAL_FAILURE(Click(d, kFrReplaceEdit));
  ASSERT_TRUE(bridge::XType("d o g"));
  Settle();
  EXPECT_STREQ(Field(d, kFrFindEdit), "cat");
  ASSERT_NO_FATAL_FAILURE(Click(d, IDOK));   // Find Next
  ExpectCaret(2, 6);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 3);
  messages.log.clear();
  ASSERT_NO_FATAL_FAILURE(Click(d, kFrReplaceAll));
  EXPECT_EQ(edittest::TextOf(edit, 2), "a dog here");
  EXPECT_EQ(edittest::TextOf(edit, 4), "dog dog");
  EXPECT_EQ(Beeps(), 1);
  // With the dialog gone, the X server shows the replaced text as the layer has it.
  edit.CloseFindDialog();
  Settle();
  const std::string layer = folders_.root() + "/layer.png", xs = folders_.root() + "/x.png";
  ASSERT_TRUE(bridge::Snapshot(owner.m_hWnd, layer));
  ASSERT_TRUE(bridge::XImagePng(owner.m_hWnd, xs));
  EXPECT_TRUE(bridge::SamePixels(layer, xs));
}

}  // namespace
}  // namespace textlib
