// The control as a real child window of the class library, headless: what
// it shows (the window's PNG), typing, keys and clicks along the platform's
// input path.
#include "textlib/control/wedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_support.h"
#include "src/uiglue.h"
#include "ui_bridge.h"

namespace textlib {
namespace {

class CTestApp : public CWinApp {};
CTestApp theTestApp;

// Messages by number, as the application's output would get them.
class Recorder : public EditMessages {
 public:
  void Beep() override { log.push_back("beep"); }
  void Status(unsigned id, std::initializer_list<long> args) override {
    std::string s = std::to_string(id);
    for (long a : args) s += " " + std::to_string(a);
    log.push_back(s);
  }
  std::vector<std::string> log;
};

class NumberedEdit : public WEdit {
 public:
  void OnSentenceNumberClick(std::uint32_t s) override { clicked.push_back(s); }
  std::vector<std::uint32_t> clicked;
};

constexpr int kW = 600, kH = 6 + 10 * 16;
constexpr std::uint32_t kLightGrey = 0xC0C0C0;

class EditWindow : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    RECT rc{0, 0, kW, kH};
    ASSERT_TRUE(owner.CreateEx(0, "WEditTestOwner", "", WS_POPUP, rc, nullptr, 0, nullptr));
    uiglue::ShowWithStyle(owner.m_hWnd, WS_POPUP, 0, 0, kW, kH);
    ASSERT_NE(edit.Create(&owner, kEditorStyle, 0, 0, 0, 0), 0u);
    edit.SetMessages(&messages);
    edit.SetFont(bridge::TestFont(), 0);
    uiglue::Focus(edit.m_hWnd);
    bridge::Pump();
  }
  void TearDown() override {
    edit.DestroyWindow();
    owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  std::string Text(std::uint32_t s, int side = 0) {
    char buf[1100];
    edit.GetText(s, buf, side);
    return buf;
  }
  std::string Snap(const char* name) {
    bridge::Pump();
    std::string path = folders_.root() + "/" + name + ".png";
    EXPECT_TRUE(bridge::Snapshot(edit.m_hWnd, path));
    return path;
  }
  static int Top(int r) { return 3 + (r - 1) * 16; }
  void Caret(std::uint32_t s, int pos, int side = 0) {
    std::uint32_t cs;
    int cp, cd;
    edit.GetCaret(&cs, &cp, &cd);
    EXPECT_EQ(cs, s);
    EXPECT_EQ(cp, pos);
    EXPECT_EQ(cd, side);
  }
  void Key(unsigned vk, bool shift = false, bool ctrl = false) {
    if (shift) bridge::InjectKey(VK_SHIFT, true);
    if (ctrl) bridge::InjectKey(VK_CONTROL, true);
    bridge::InjectKey(vk, true);
    bridge::InjectKey(vk, false);
    if (ctrl) bridge::InjectKey(VK_CONTROL, false);
    if (shift) bridge::InjectKey(VK_SHIFT, false);
    bridge::Pump();
  }

  CWnd owner;
  NumberedEdit edit;
  Recorder messages;
};

TEST_F(EditWindow, AnEmptyControlShowsSentenceOne) {
  std::string png = Snap("empty");
  EXPECT_EQ(edit.GetSentenceCount(), 1);
  // "   1": the digit's cell at 38..46 on row 1; the lock cell plain grey.
  EXPECT_EQ(bridge::Pixel(png, 38, Top(1) + 8), bridge::SysColour(bridge::kColourWindowText));
  EXPECT_EQ(bridge::CountNot(png, 0, 0, 11, kH, kLightGrey), 0);
}

TEST_F(EditWindow, ALockedSentenceOverThreeRowsShowsItsPadlockAndNumberOnce) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "あ";
  ASSERT_EQ(edit.SetText(1, text.c_str(), 0), 0);
  edit.InsertSentence(1, "犬", "dog");
  EXPECT_EQ(edit.ToggleLock(1), 1);
  std::string png = Snap("locked");
  EXPECT_EQ(bridge::Pixel(png, 7, Top(1) + 10), 0u);   // the padlock body
  for (int r : {2, 3}) {
    EXPECT_EQ(bridge::CountNot(png, 0, Top(r), 11, Top(r) + 16, kLightGrey), 0) << r;
    EXPECT_EQ(bridge::CountNot(png, 11, Top(r), 48, Top(r) + 16, kLightGrey), 0) << r;
  }
  EXPECT_GT(bridge::CountNot(png, 11, Top(5), 48, Top(5) + 16, kLightGrey), 0);   // number 2
}

TEST_F(EditWindow, TypedBytesAndKanaBecomeCharactersAtTheCaret) {
  bridge::InjectText("にほんご");
  bridge::Pump();
  EXPECT_EQ(Text(1), "にほんご");
  Caret(1, 5);
  // Half-width KA, then the voiced mark: one full-width GA.
  bridge::InjectText("\xB6\xDE");
  bridge::Pump();
  EXPECT_EQ(Text(1), "にほんごガ");
  EXPECT_TRUE(edit.IsDocumentModified());
}

TEST_F(EditWindow, ALeadByteWithoutItsTrailIsDropped) {
  edit.SendMessage(WM_CHAR, 0x82, 0);
  edit.SendMessage(WM_CHAR, 0x08, 0);   // Backspace's character: no trail byte
  edit.SendMessage(WM_CHAR, 'a', 0);
  EXPECT_EQ(Text(1), "a");
  // The pending byte belongs to its control: nothing carries to the next byte pair.
  edit.SendMessage(WM_CHAR, 0x82, 0);
  edit.SendMessage(WM_CHAR, 0xA0, 0);
  EXPECT_EQ(Text(1), "a\x82\xA0");
}

TEST_F(EditWindow, EnterSplitsBackspaceJoinsAndTheEdgesChangeNothing) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.MoveCaret(1, 4, 0);
  Key(VK_RETURN);
  ASSERT_EQ(edit.GetSentenceCount(), 2);
  EXPECT_EQ(Text(1), "abc");
  EXPECT_EQ(Text(2), "def");
  Caret(2, 1);
  Key(VK_BACK);
  EXPECT_EQ(edit.GetSentenceCount(), 1);
  EXPECT_EQ(Text(1), "abc def");   // the store puts a space between words
  Caret(1, 4);
  edit.MoveCaret(1, 1, 0);
  Key(VK_BACK);   // nothing before sentence 1
  EXPECT_EQ(Text(1), "abc def");
  edit.MoveCaret(1, 8, 0);
  Key(VK_DELETE);   // the end of the last sentence
  EXPECT_EQ(Text(1), "abc def");
  Key(VK_RIGHT);
  EXPECT_EQ(messages.log.back(), "beep");
}

TEST_F(EditWindow, ShiftArrowsSelectAndTypingReplacesTheSelection) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.MoveCaret(1, 2, 0);
  Key(VK_RIGHT, true);
  Key(VK_RIGHT, true);
  EXPECT_EQ(edit.Layout()->Selection().state, kSelSource);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 2);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 3);
  std::string png = Snap("selected");
  EXPECT_EQ(bridge::Pixel(png, 52 + 8 + 4, Top(1) + 8), bridge::SysColour(bridge::kColourHighlight));
  bridge::InjectText("X");
  bridge::Pump();
  EXPECT_EQ(Text(1), "aXdef");
}

TEST_F(EditWindow, CtrlRightSpreadsAMarkingAndSaysSo) {
  ASSERT_EQ(edit.SetText(1, "abcd", 0), 0);
  edit.Store().SetCharAttr(1, 1, kDefaultAttr | 0x400, 0);
  edit.MoveCaret(1, 2, 0);
  for (int i = 0; i < 3; ++i) Key(VK_RIGHT, false, true);
  for (int p = 2; p <= 4; ++p) EXPECT_EQ(edit.Store().GetCharAttr(1, p, 0), kDefaultAttr | 0x400) << p;
  EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "40033"), 3);
}

TEST_F(EditWindow, ClicksPlaceTheCaretToggleLocksAndReportNumbers) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.InsertSentence(1, "xyz", "uvw");
  bridge::Pump();
  // Right half of the third character: after it.
  bridge::InjectClick(edit.m_hWnd, 52 + 16 + 6, Top(1) + 8);
  bridge::Pump();
  Caret(1, 4);
  // Right of the text: the end of the row.
  bridge::InjectClick(edit.m_hWnd, 200, Top(1) + 8);
  bridge::Pump();
  Caret(1, 7);
  // The translation side of sentence 2 (it starts at row 3; the scroll bar
  // takes its part of the width).
  bridge::InjectClick(edit.m_hWnd, edit.TextLeft(1) + 1, Top(3) + 8);
  bridge::Pump();
  Caret(2, 1, 1);
  edit.ClearDocumentModified();
  bridge::InjectClick(edit.m_hWnd, 5, Top(3) + 8);
  bridge::Pump();
  EXPECT_EQ(edit.GetSentenceStatus(2) & 1, 1);
  EXPECT_TRUE(edit.IsDocumentModified());   // a lock change is not lost unasked
  EXPECT_TRUE(edit.Store().IsModified());
  bridge::InjectClick(edit.m_hWnd, 30, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(edit.clicked, std::vector<std::uint32_t>{1});
}

TEST_F(EditWindow, DraggingSelectsAcrossCharacters) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  bridge::Pump();
  bridge::InjectDrag(edit.m_hWnd, 52 + 1, Top(1) + 8, 52 + 8 * 3 + 1, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(edit.Layout()->Selection().state, kSelSource);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 1);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 3);
}

TEST_F(EditWindow, EnterOutOfViewOnlyBringsTheCaretBack) {
  for (int i = 1; i < 30; ++i) edit.InsertSentence(static_cast<std::uint32_t>(i), "s", "t");
  edit.MoveCaret(1, 1, 0);
  edit.ScrollToSentence(20);
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), 20u);
  Key(VK_RETURN);
  EXPECT_EQ(edit.GetSentenceCount(), 30);
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), 1u);
  Key(VK_RETURN);
  EXPECT_EQ(edit.GetSentenceCount(), 31);
}

TEST_F(EditWindow, FindRunsDownOrUpOneSideWithoutWrapping) {
  const char* lines[] = {"first", "an abc here", "third", "fourth", "fifth xx", "sixth"};
  edit.SetText(1, lines[0], 0);
  for (int i = 1; i < 6; ++i) edit.InsertSentence(static_cast<std::uint32_t>(i), lines[i], "abc");
  edit.MoveCaret(5, 1, 0);
  EXPECT_EQ(edit.FindNext(kFindForward, "abc"), 0);   // only sentence 2 has it, above
  Caret(6, 6);
  EXPECT_EQ(messages.log.back(), "40032");
  EXPECT_EQ(edit.Layout()->Selection().state, 0);
  EXPECT_EQ(edit.FindNext(0, "abc"), 1);   // upward
  Caret(2, 4);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 4);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 6);
  // Case: folded by default, exact with 0x4.
  edit.MoveCaret(1, 1, 0);
  EXPECT_EQ(edit.FindNext(kFindForward, "ABC"), 1);
  Caret(2, 7);
  edit.MoveCaret(1, 1, 0);
  EXPECT_EQ(edit.FindNext(kFindForward | kFindExact, "ABC"), 0);
  EXPECT_EQ(edit.FindNext(kFindForward, ""), -1);
}

TEST_F(EditWindow, ReplaceChecksTheSelectionAndReplaceAllEndsWithABeep) {
  edit.SetText(1, "one cat two cat", 0);
  edit.InsertSentence(1, "no match", "cat");
  edit.InsertSentence(2, "cat", "");
  edit.MoveCaret(1, 1, 0);
  LineString cat("cat"), dog("dog");
  EXPECT_EQ(edit.ReplaceSelection(cat, dog, kFindForward), -1);   // no selection
  edit.Layout()->SetSelection({1, 1, 0}, {1, 3, 0}, 0);
  EXPECT_EQ(edit.ReplaceSelection(cat, dog, kFindForward), -2);   // "one" is not "cat"
  edit.Layout()->SetSelection({1, 1, 0}, {2, 3, 0}, 0);
  EXPECT_EQ(edit.ReplaceSelection(cat, dog, kFindForward), -3);
  edit.MoveCaret(1, 1, 0);
  edit.SetFindStrings("cat", "dog");
  messages.log.clear();
  EXPECT_EQ(edit.ReplaceAll(kFindForward), 3);
  EXPECT_EQ(Text(1), "one dog two dog");
  EXPECT_EQ(Text(3), "dog");
  EXPECT_EQ(Text(2, 1), "cat");   // the other side is not searched
  EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "beep"), 1);
  EXPECT_TRUE(edit.IsDocumentModified());
}

}  // namespace
}  // namespace textlib
