// The keyboard on a private X server: keys pressed by XTest reach the
// control through the X server (Enter out of view, splits and joins, arrows
// over wrapped rows, Shift selection, Ctrl+Right spreading a marking), and
// Japanese arrives on the input method's path with its composition window
// at the caret (there is no XIM server: the composition and its result are
// injected where an input method's would arrive); the mouse by XTest clicks
// and drags, one below the window scrolling the rows while the button is
// held. A screenshot is checked at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <time.h>

#include "edit_fixture.h"
#include "textlib/control/wedit.h"
#include "xvfb.h"

namespace textlib {
namespace {

using edittest::RowTop;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 640, kH = 6 + 12 * 16;

class KeysOnX : public edittest::EditTest<edittest::NumberedEdit> {
 protected:
  KeysOnX() : EditTest(kW, kH, true) {}
  // Keys by X key symbols, then the events pumped until cond holds.
  bool Type(const char* keys, const std::function<bool()>& cond) {
    if (!bridge::XType(keys)) return false;
    Until u{cond};
    return bridge::PumpUntil(&Until::Call, &u);
  }
  static long long NowMs() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
  }
  struct Until {
    std::function<bool()> f;
    static bool Call(void* p) { return static_cast<Until*>(p)->f(); }
  };
  void Click(int x, int y) {
    ASSERT_TRUE(bridge::XClick(edit.m_hWnd, x, y));
    for (int i = 0; i < 10; ++i) bridge::Pump();
  }
};

TEST_F(KeysOnX, EnterSplitsBackspaceJoinsAndTheEdgesChangeNothing) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.MoveCaret(1, 4, 0);
  ASSERT_TRUE(Type("Return", [&] { return edit.GetSentenceCount() == 2; }));
  EXPECT_EQ(Text(1), "abc");
  EXPECT_EQ(Text(2), "def");
  EXPECT_TRUE(CaretIs(2, 1));
  ASSERT_TRUE(Type("BackSpace", [&] { return edit.GetSentenceCount() == 1; }));
  EXPECT_EQ(Text(1), "abc def");   // the join puts a blank between single-byte words
  EXPECT_TRUE(CaretIs(1, 4));
  // Backspace at the very start and Delete at the very end change nothing.
  // (End and Home after them show when the keys were taken.)
  edit.MoveCaret(1, 1, 0);
  ASSERT_TRUE(Type("BackSpace End", [&] { return CaretIs(1, 8); }));
  ASSERT_TRUE(Type("Delete Home", [&] { return CaretIs(1, 1); }));
  EXPECT_EQ(edit.GetSentenceCount(), 1);
  EXPECT_EQ(Text(1), "abc def");
  // Delete at a line's end joins the next sentence to it.
  edit.InsertSentence(1, "gh", "");
  edit.MoveCaret(1, 8, 0);
  ASSERT_TRUE(Type("Delete", [&] { return edit.GetSentenceCount() == 1; }));
  EXPECT_EQ(Text(1), "abc def gh");
}

TEST_F(KeysOnX, EnterOutOfViewOnlyBringsTheCaretBackThenSplits) {
  edit.SetText(1, "first", 0);
  for (std::uint32_t i = 1; i < 20; ++i) edit.InsertSentence(i, "more", "");
  edit.MoveCaret(1, 3, 0);
  edit.ScrollToSentence(10);
  ASSERT_TRUE(Type("Return", [&] { return edit.Layout()->GetRowSentence(1) == 1; }));
  EXPECT_EQ(edit.GetSentenceCount(), 20);
  ASSERT_TRUE(Type("Return", [&] { return edit.GetSentenceCount() == 21; }));
  EXPECT_EQ(Text(1), "fi");
  EXPECT_EQ(Text(2), "rst");
}

TEST_F(KeysOnX, ArrowsCrossWrappedRowsAndShiftSelects) {
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "あ";
  edit.SetText(1, longText.c_str(), 0);
  edit.InsertSentence(1, "abc", "");
  edit.MoveCaret(1, 2, 0);
  const int perRow = edit.Layout()->GetRowSourceEnd(1);
  ASSERT_GT(perRow, 2);
  ASSERT_TRUE(Type("Down", [&] { return CaretIs(1, 2 + perRow); }));   // the next row of the same sentence
  ASSERT_TRUE(Type("Up", [&] { return CaretIs(1, 2); }));
  ASSERT_TRUE(Type("Shift_L+Right Shift_L+Right Shift_L+Right", [&] { return CaretIs(1, 5); }));
  const SelectionRecord& sel = edit.Layout()->Selection();
  EXPECT_EQ(sel.state, kSelSource);
  EXPECT_EQ(sel.start.pos, 2);
  EXPECT_EQ(sel.end.pos, 4);
  ASSERT_TRUE(Type("Right", [&] { return edit.Layout()->Selection().state == 0; }));
}

TEST_F(KeysOnX, CtrlRightSpreadsAMarkingAndSaysSoEachTime) {
  ASSERT_EQ(edit.SetText(1, "abcd", 0), 0);
  edit.Store().SetCharAttr(1, 1, kDefaultAttr | 0x400, 0);
  edit.MoveCaret(1, 2, 0);
  ASSERT_TRUE(Type("Control_L+Right Control_L+Right Control_L+Right", [&] { return CaretIs(1, 5); }));
  for (int p = 2; p <= 4; ++p) EXPECT_EQ(edit.Store().GetCharAttr(1, p, 0), kDefaultAttr | 0x400) << p;
  EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "40033"), 3);
}

TEST_F(KeysOnX, JapaneseComesThroughTheInputMethodAtTheCaret) {
  ASSERT_EQ(edit.SetText(1, "犬が走る。", 0), 0);
  edit.MoveCaret(1, 3, 0);
  bridge::Pump();
  // The composition window sits at the caret's point.
  int cx = 0, cy = 0, px = 0, py = 0;
  ASSERT_GT(edit.PlaceToPoint(1, 2 * 3, 0, &px, &py), 0);
  ASSERT_TRUE(bridge::CompositionPoint(edit.m_hWnd, &cx, &cy));
  EXPECT_EQ(cx, px);
  EXPECT_EQ(cy, py);
  // "nihongo" composed and committed as にほんご.
  bridge::ImeCompose("にほんご");
  bridge::Pump();
  bridge::ImeResult("にほんご");
  Until typed{[&] { return Text(1) == "犬がにほんご走る。"; }};
  ASSERT_TRUE(bridge::PumpUntil(&Until::Call, &typed));
  EXPECT_TRUE(CaretIs(1, 7));
  // After it moved with the caret.
  ASSERT_GT(edit.PlaceToPoint(1, 2 * 7, 0, &px, &py), 0);
  ASSERT_TRUE(bridge::CompositionPoint(edit.m_hWnd, &cx, &cy));
  EXPECT_EQ(cx, px);
  // Half-width KA and the voiced mark: one full-width GA.
  bridge::InjectText("\xB6\xDE");
  Until ga{[&] { return Text(1) == "犬がにほんごガ走る。"; }};
  ASSERT_TRUE(bridge::PumpUntil(&Until::Call, &ga));
  // What the user sees: the X server's picture is the layer's, with text
  // where the new characters are.
  const std::string layer = folders_.root() + "/ime.png", xs = folders_.root() + "/ime.x.png";
  ASSERT_TRUE(bridge::Snapshot(owner.m_hWnd, layer));
  ASSERT_TRUE(bridge::XImagePng(owner.m_hWnd, xs));
  EXPECT_TRUE(bridge::SamePixels(layer, xs));
  if (std::getenv("WELM_KEEP_PNG")) bridge::Snapshot(owner.m_hWnd, "/tmp/wedit_ime.png");
  const std::uint32_t window = bridge::SysColour(bridge::kColourWindow);
  EXPECT_GT(bridge::CountNot(layer, edit.TextLeft(0) + 32, RowTop(1), edit.TextLeft(0) + 32 + 5 * 16, RowTop(2), window), 0);
}

TEST_F(KeysOnX, ClicksAndDragsByXTest) {
  edit.SetText(1, "abcdef", 0);
  for (std::uint32_t i = 1; i < 6; ++i) edit.InsertSentence(i, "s", "t");
  ASSERT_TRUE(bridge::XViewable(owner.m_hWnd));
  // A lock cell click toggles the lock; a number click asks for the translation.
  Click(5, RowTop(3) + 8);
  Until locked{[&] { return (edit.GetSentenceStatus(2) & 1) == 1; }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &locked));
  Click(30, RowTop(5) + 8);
  Until asked{[&] { return !edit.clicked.empty(); }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &asked));
  EXPECT_EQ(edit.Layout()->Selection().start.sentence, 3u);
  // A click in the text places the caret.
  Click(edit.TextLeft(0) + 2 * 8 + 2, RowTop(1) + 8);
  Until caret{[&] { return CaretIs(1, 3); }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &caret));
}

TEST_F(KeysOnX, AnXTestDragSelectsTheCharactersItCrosses) {
  edit.SetText(1, "abcdefgh", 0);
  ASSERT_TRUE(bridge::XViewable(owner.m_hWnd));
  const int y = RowTop(1) + 8, left = edit.TextLeft(0);
  ASSERT_TRUE(bridge::XPress(edit.m_hWnd, left + 8 + 1, y));   // before b
  ASSERT_TRUE(bridge::XMove(edit.m_hWnd, left + 3 * 8, y));
  ASSERT_TRUE(bridge::XMove(edit.m_hWnd, left + 5 * 8 + 1, y));   // before f
  ASSERT_TRUE(bridge::XRelease(edit.m_hWnd, left + 5 * 8 + 1, y));
  Until selected{[&] { return edit.Layout()->Selection().end.pos == 5 && CaretIs(1, 6); }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &selected));
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 2);
}

// X reports the held button's moves outside the window; the control has
// the capture and scrolls a row every 100 ms while the pointer stays below,
// and stops when it comes back.
TEST_F(KeysOnX, AnXTestDragBelowTheWindowScrollsTheRows) {
  edit.SetText(1, "s1", 0);
  for (std::uint32_t i = 1; i < 30; ++i) edit.InsertSentence(i, ("s" + std::to_string(i + 1)).c_str(), "t");
  edit.ScrollToSentence(1);
  ASSERT_TRUE(bridge::XViewable(owner.m_hWnd));
  const int x = edit.TextLeft(0) + 1;
  ASSERT_TRUE(bridge::XPress(edit.m_hWnd, x, RowTop(1) + 8));
  ASSERT_TRUE(bridge::XMove(edit.m_hWnd, x + 8, kH + 40));
  Until scrolled{[&] { return edit.Layout()->GetRowSentence(1) >= 4; }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &scrolled));
  // Back inside: the rows stay where they are.
  ASSERT_TRUE(bridge::XMove(edit.m_hWnd, x + 8, RowTop(3) + 8));
  Until inside{[&] { return edit.Layout()->Selection().end.sentence == edit.Layout()->GetRowSentence(3); }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &inside));
  const std::uint32_t top = edit.Layout()->GetRowSentence(1);
  const long long until = NowMs() + 350;
  Until later{[&] { return NowMs() >= until; }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &later));
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), top);
  ASSERT_TRUE(bridge::XRelease(edit.m_hWnd, x + 8, RowTop(3) + 8));
  Until released{[&] { return !bridge::HasCapture(edit.m_hWnd); }};
  EXPECT_TRUE(bridge::PumpUntil(&Until::Call, &released));
  EXPECT_EQ(edit.Layout()->Selection().start.sentence, 1u);
  // What X shows is the layer's picture: the first row is a later sentence,
  // highlighted as part of the selection from the press.
  const std::string layer = folders_.root() + "/drag.png", xs = folders_.root() + "/drag.x.png";
  ASSERT_TRUE(bridge::Snapshot(owner.m_hWnd, layer));
  ASSERT_TRUE(bridge::XImagePng(owner.m_hWnd, xs));
  EXPECT_TRUE(bridge::SamePixels(layer, xs));
  const std::uint32_t highlight = bridge::SysColour(bridge::kColourHighlight);
  EXPECT_GT(bridge::CountNot(layer, x, RowTop(1), x + 16, RowTop(2), bridge::SysColour(bridge::kColourWindow)), 0);
  EXPECT_EQ(bridge::Pixel(layer, x + 1, RowTop(1) + 1), highlight);
}

}  // namespace
}  // namespace textlib
