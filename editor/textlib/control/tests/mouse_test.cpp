// The control under the mouse, headless on the test clock: lock presses
// that count only when released on their cell, number drags that select
// whole sentences and ask for their translation, text drags that scroll a
// row every 100 ms while the pointer is outside, the cursor shapes; tabs at
// the platform's width and horizontal scrolling without word wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "textlib/control/bilingual_edit.h"
#include "textlib/control/wedit.h"

namespace textlib {
namespace {

using edittest::Recorder;
using edittest::RowTop;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 600, kH = 6 + 10 * 16;
constexpr int kLockX = 5, kNumberX = 30, kTextX = 52;   // in the test font: lock 11, number 38 wide

class Mouse : public edittest::EditTest<edittest::NumberedEdit> {
 protected:
  Mouse() : EditTest(kW, kH) {}
  void SetUp() override {
    EditTest::SetUp();
    bridge::UseTestClock(true);
  }
  void TearDown() override {
    EditTest::TearDown();
    bridge::UseTestClock(false);
  }
  // Sentences "s1" to "sN" (each one row and its blank row).
  void Sentences(int n) {
    edit.SetText(1, "s1", 0);
    for (int i = 2; i <= n; ++i)
      edit.InsertSentence(static_cast<std::uint32_t>(i - 1), ("s" + std::to_string(i)).c_str(), "t");
    edit.ScrollToSentence(1);
    bridge::Pump();
  }
  // The middle of the row that shows sentence s (rows of two).
  static int Y(std::uint32_t s) { return RowTop(2 * static_cast<int>(s) - 1) + 8; }
  // Each press a second after the last, so that none is a double click.
  void Press(int x, int y) { bridge::AdvanceClock(1000), bridge::InjectPress(edit.m_hWnd, x, y), bridge::Pump(); }
  void Move(int x, int y) { bridge::InjectMove(edit.m_hWnd, x, y), bridge::Pump(); }
  void Release(int x, int y) { bridge::InjectRelease(edit.m_hWnd, x, y), bridge::Pump(); }
  void Tick(unsigned ms) { bridge::AdvanceClock(ms), bridge::Pump(); }
  std::pair<std::uint32_t, int> FirstRow() {
    return {edit.Layout()->GetRowSentence(1), edit.Layout()->GetRowSubline(1)};
  }
};

TEST_F(Mouse, ALockPressCountsOnlyWhenReleasedOnItsOwnCell) {
  Sentences(5);
  Press(kLockX, Y(4)), Release(kLockX, Y(4));
  EXPECT_EQ(edit.GetSentenceStatus(4) & 1, 1);
  // Away to sentence 2 and back before the release: still its toggle.
  Press(kLockX, Y(4)), Move(kLockX, Y(2)), Move(kLockX, Y(4)), Release(kLockX, Y(4));
  EXPECT_EQ(edit.GetSentenceStatus(4) & 1, 0);
  // Released on another row, or dragged out of the column: nothing.
  Press(kLockX, Y(4)), Move(kLockX, Y(2)), Release(kLockX, Y(2));
  Press(kLockX, Y(4)), Move(200, Y(4)), Release(200, Y(4));
  EXPECT_EQ(edit.GetSentenceStatus(4) & 1, 0);
  EXPECT_EQ(edit.GetSentenceStatus(2) & 1, 0);
}

TEST_F(Mouse, ANumberDragSelectsWholeSentencesAndAsksOnRelease) {
  Sentences(5);
  Press(kNumberX, Y(3));
  Move(kNumberX, Y(4));
  Move(kNumberX, Y(5));
  Release(kNumberX, Y(5));
  EXPECT_EQ(edit.clicked, std::vector<std::uint32_t>{0});
  const SelectionRecord& sel = edit.Layout()->Selection();
  EXPECT_EQ(sel.state, kSelWholeSentences);
  EXPECT_EQ(sel.start.sentence, 3u);
  EXPECT_EQ(sel.end.sentence, 5u);
  // Upward from 5 to 2.
  Press(kNumberX, Y(5)), Move(kNumberX, Y(2)), Release(kNumberX, Y(2));
  EXPECT_EQ(edit.Layout()->Selection().start.sentence, 2u);
  EXPECT_EQ(edit.Layout()->Selection().end.sentence, 5u);
  // Out of the column to the right: the selection goes, nothing is asked.
  edit.clicked.clear();
  Press(kNumberX, Y(3)), Move(200, Y(3)), Release(200, Y(3));
  EXPECT_TRUE(edit.clicked.empty());
  EXPECT_EQ(edit.Layout()->Selection().state, 0);
}

TEST_F(Mouse, ATextDragOutsideScrollsOneRowEvery100Ms) {
  Sentences(30);
  Press(kTextX + 1, Y(1));
  Move(kTextX + 8, kH + 20);   // below the window: the timer starts, nothing scrolls yet
  EXPECT_EQ(FirstRow(), std::make_pair(1u, 1));
  Tick(100);
  EXPECT_EQ(FirstRow(), std::make_pair(1u, 2));   // one row: sentence 1's blank row
  Tick(100), Tick(100), Tick(100);
  EXPECT_EQ(FirstRow(), std::make_pair(3u, 1));
  Tick(50);
  EXPECT_EQ(FirstRow(), std::make_pair(3u, 1));   // not yet the next 100 ms
  // The selection reaches from the press into the rows brought in.
  const SelectionRecord& sel = edit.Layout()->Selection();
  EXPECT_EQ(sel.start.sentence, 1u);
  EXPECT_GE(sel.end.sentence, 7u);
  // Back inside: the timer stops.
  Move(kTextX + 8, Y(2));
  Tick(500);
  EXPECT_EQ(FirstRow(), std::make_pair(3u, 1));
  // Above the window the rows come back one by one.
  Move(kTextX + 8, -10);
  Tick(100), Tick(100);
  EXPECT_EQ(FirstRow(), std::make_pair(2u, 1));
  Release(kTextX + 8, -10);   // its last drag step still scrolls
  EXPECT_EQ(FirstRow(), std::make_pair(1u, 2));
  Tick(500);
  EXPECT_EQ(FirstRow(), std::make_pair(1u, 2));   // released: no timer
}

TEST_F(Mouse, ShiftClickOnTheCaretClearsTheSelectionAndElsewhereExtendsIt) {
  Sentences(2);
  edit.SetText(1, "abcdef", 0);
  bridge::Pump();
  bridge::InjectClick(edit.m_hWnd, kTextX + 1, Y(1));   // caret before a
  Tick(1000);
  bridge::InjectClick(edit.m_hWnd, kTextX + 3 * 8 + 1, Y(1), true);
  bridge::Pump();
  EXPECT_EQ(edit.Layout()->Selection().state, kSelSource);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 3);
  Tick(1000);
  bridge::InjectClick(edit.m_hWnd, kTextX + 3 * 8 + 1, Y(1), true);   // on the caret itself
  bridge::Pump();
  EXPECT_EQ(edit.Layout()->Selection().state, 0);
}

TEST_F(Mouse, TheCursorFollowsTheRegionUnderThePointer) {
  Sentences(3);
  struct Case { int x, y; const char* cursor; } cases[] = {
      {kTextX + 4, Y(1), "ibeam"}, {edit.TextLeft(1) + 4, Y(2), "ibeam"}, {kNumberX, Y(2), "trancursor"},
      {kLockX, Y(3), "lockcursor"}, {kTextX + 4, Y(3) + 4 * 16, "ibeam"},   // below: the last sentence's row
  };
  for (const Case& c : cases) {
    Move(c.x, c.y);
    EXPECT_EQ(bridge::CursorName(), c.cursor) << c.x << "," << c.y;
  }
}

TEST_F(Mouse, TabsReachThePlatformsTabStopInHitTestsCaretAndPaint) {
  edit.SetText(1, "a\tbc", 0);
  bridge::Pump();
  // 'b' starts at the first tab stop, 8 average widths from the text's start.
  int x = 0, y = 0;
  ASSERT_GT(edit.PlaceToPoint(1, 2 * 3, 0, &x, &y), 0);
  EXPECT_EQ(x, kTextX + 64);
  std::uint32_t s = 0;
  int place = 0;
  EXPECT_EQ(edit.HitTest(kTextX + 64 + 2, Y(1), &s, &place), 0);
  EXPECT_EQ(place, 2 * 3);   // before b
  EXPECT_EQ(edit.HitTest(kTextX + 50, Y(1), &s, &place), 0);
  EXPECT_EQ(place, 2 * 2 + 1);   // the tab's right half: after it
  const std::string png = folders_.root() + "/tab.png";
  ASSERT_TRUE(bridge::Snapshot(edit.m_hWnd, png));
  const std::uint32_t window = bridge::SysColour(bridge::kColourWindow);
  EXPECT_EQ(bridge::CountNot(png, kTextX + 9, RowTop(1), kTextX + 63, RowTop(2), window), 0);   // the gap
  EXPECT_GT(bridge::CountNot(png, kTextX + 64, RowTop(1), kTextX + 80, RowTop(2), window), 0);   // b and c
}

// Without word wrap the text scrolls sideways by the scroll bar.
class Sideways : public Mouse {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, &messages, kW, kH, kEditorStyle & ~kStyleWordWrap));
    std::string line;
    for (int i = 0; i < 60; ++i) line += static_cast<char>('a' + i % 26);
    edit.SetText(1, line.c_str(), 0);
    bridge::Pump();
  }
};

TEST_F(Sideways, TheScrollBarMovesTheTextAndTheHitTestsWithIt) {
  const int inner = edit.Layout()->Metrics().clientWidth - 6;
  EXPECT_EQ(edit.Layout()->CountSentenceRows(1), 1);   // one row, however long
  edit.OnHScroll(1, 0);   // a line right: an eighth of the inner width
  EXPECT_EQ(edit.Layout()->HorzPosition(), inner / 8);
  edit.OnHScroll(0, 0), edit.OnHScroll(0, 0);   // left twice: held at 0
  EXPECT_EQ(edit.Layout()->HorzPosition(), 0);
  edit.OnHScroll(4, 80);   // the thumb
  EXPECT_EQ(edit.Layout()->HorzPosition(), 80);
  // Character 11 ('k') is now where character 1 was.
  std::uint32_t s = 0;
  int place = 0;
  EXPECT_EQ(edit.HitTest(kTextX + 2, RowTop(1) + 8, &s, &place), 0);
  EXPECT_EQ(place, 2 * 11);
  int x = 0, y = 0;
  ASSERT_GT(edit.PlaceToPoint(1, 2 * 11, 0, &x, &y), 0);
  EXPECT_EQ(x, kTextX);
  const std::string png = folders_.root() + "/side.png";
  ASSERT_TRUE(bridge::Snapshot(edit.m_hWnd, png));
  // The text is cut at its column: the margin left of it stays clear.
  const std::uint32_t window = bridge::SysColour(bridge::kColourWindow);
  EXPECT_EQ(bridge::CountNot(png, kTextX - 2, RowTop(1), kTextX, RowTop(2), window), 0);
  EXPECT_GT(bridge::CountNot(png, kTextX, RowTop(1), kTextX + 8, RowTop(2), window), 0);
  edit.OnHScroll(4, 30000);
  EXPECT_EQ(edit.Layout()->HorzPosition(), DisplayLayout::kHorzRange);
  edit.OnHScroll(3, 0), edit.OnHScroll(2, 0);   // page right (held at the range), page left
  EXPECT_EQ(edit.Layout()->HorzPosition(), DisplayLayout::kHorzRange - inner / 2);
}

TEST(SidewaysWrapped, WordWrapKeepsTheTextInPlace) {
  // With word wrap the position stays 0 whatever the scroll bar says.
  SentenceStore store(kEditorStyle);
  store.InsertPair(0, nullptr, nullptr, nullptr, 0, 0);
  DisplayLayout layout(&store, nullptr, kEditorStyle, LayoutMetrics{});
  layout.SetHorzPosition(100);
  EXPECT_EQ(layout.HorzPosition(), 0);
}

// The view's control: a number drag over sentences 3 to 5 asks the view to
// translate them, and beeps instead while a translation runs.
class RecordingView : public BilingualOwner {
 public:
  int RunState() const override { return state; }
  void SendCommand(unsigned id) override { commands.push_back(id); }
  EditServer* Server() override { return nullptr; }
  int state = 0;
  std::vector<unsigned> commands;
};

class ViewMouse : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(window, view, &messages, kW, kH));
    view.SetText(1, "s1", 0);
    for (int i = 2; i <= 6; ++i) view.InsertSentence(static_cast<std::uint32_t>(i - 1), "s", "t");
    bridge::Pump();
  }
  void TearDown() override {
    view.DestroyWindow();
    window.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  void Drag(std::uint32_t from, std::uint32_t to) {
    bridge::InjectPress(view.m_hWnd, kNumberX, RowTop(2 * static_cast<int>(from) - 1) + 8);
    bridge::InjectMove(view.m_hWnd, kNumberX, RowTop(2 * static_cast<int>(to) - 1) + 8);
    bridge::InjectRelease(view.m_hWnd, kNumberX, RowTop(2 * static_cast<int>(to) - 1) + 8);
    bridge::Pump();
  }
  RecordingView owner;
  CWnd window;
  CBilingualEdit view{&owner};
  Recorder messages;
};

TEST_F(ViewMouse, NumbersThreeToFiveAskForTheirTranslationOrBeepWhileBusy) {
  Drag(3, 5);
  EXPECT_EQ(owner.commands, std::vector<unsigned>{32787});
  EXPECT_EQ(view.Layout()->Selection().start.sentence, 3u);
  EXPECT_EQ(view.Layout()->Selection().end.sentence, 5u);
  owner.state = 1;
  messages.log.clear();
  Drag(3, 5);
  EXPECT_EQ(owner.commands.size(), 1u);
  EXPECT_GE(std::count(messages.log.begin(), messages.log.end(), "beep"), 1);
}

}  // namespace
}  // namespace textlib
