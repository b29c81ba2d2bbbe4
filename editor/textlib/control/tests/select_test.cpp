// The control's selection operations as the view calls them: setting and
// reading the selection, between two points (across sides too), whole
// sentences, everything, the selected text, the correspondence display and
// the active sentence; headless in the test font.
#include <gtest/gtest.h>

#include <string>

#include "edit_fixture.h"
#include "textlib/control/wedit.h"

namespace textlib {
namespace {

using edittest::RowTop;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 600, kH = 6 + 10 * 16;

class Selecting : public edittest::EditTest<> {
 protected:
  Selecting() : EditTest(kW, kH) {}
  void SetUp() override {
    EditTest::SetUp();
    edit.SetText(1, "abcdef", 0), edit.SetText(1, "one", 1);
    edit.InsertSentence(1, "ghij", "two");
    edit.InsertSentence(2, "klmn", "three");
    edit.ScrollToSentence(1);
  }
  SelectionRecord Sel() { return edit.Layout()->Selection(); }
};

TEST_F(Selecting, SetSelectionPlacesTheCaretByModeAndReadsBack) {
  EXPECT_EQ(edit.SetSelection(1, 2, 0, 1, 4, 0, 1), 0);
  std::uint32_t s, s2;
  int p, d, p2, d2;
  edit.GetCaret(&s, &p, &d);
  EXPECT_EQ(p, 2);   // mode 1: before the start
  EXPECT_EQ(edit.GetSelection(&s, &p, &d, &s2, &p2, &d2), kSelSource);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(s2, 1u);
  EXPECT_EQ(p2, 4);
  edit.SetSelection(1, 2, 0, 1, 4, 0, 2);
  edit.GetCaret(&s, &p, &d);
  EXPECT_EQ(p, 5);   // mode 2: after the end
  std::string text;
  EXPECT_EQ(edit.GetSelectedText(&text, -1), 3);
  EXPECT_EQ(text, "bcd");
  EXPECT_EQ(edit.GetSelectedText(&text, 1), -1);   // not on that side
  EXPECT_EQ(edit.ClearSelection(), 0);
  EXPECT_EQ(edit.GetSelection(&s, &p, &d, &s2, &p2, &d2), 0);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(edit.GetSelectedText(&text, -1), -1);
  EXPECT_TRUE(text.empty());
}

TEST_F(Selecting, BetweenTwoPointsInOneLineAcrossSentencesAndAcrossSides) {
  // In one line: the characters between the positions; equal ones clear.
  edit.MoveCaret(1, 5, 0);
  edit.SelectToCaret(1, 2 * 2, 0, 3);
  EXPECT_EQ(Sel().state, kSelSource);
  EXPECT_EQ(Sel().start.pos, 2);
  EXPECT_EQ(Sel().end.pos, 4);
  edit.SelectToCaret(1, 2 * 5, 0, 3);
  EXPECT_EQ(Sel().state, 0);
  // Across sentences on one side: each end keeps its own position.
  edit.SelectToCaret(3, 2 * 3, 0, 3);
  EXPECT_EQ(Sel().state, 0x11);
  EXPECT_EQ(Sel().start.sentence, 1u);
  EXPECT_EQ(Sel().start.pos, 5);
  EXPECT_EQ(Sel().end.sentence, 3u);
  EXPECT_EQ(Sel().end.pos, 3);
  // Backward across sides: the pointer in an earlier source, the caret in a
  // later translation: the start takes the translation side, the end the source.
  edit.MoveCaret(3, 2, 1);
  edit.SelectToCaret(1, 2 * 3, 0, 3);
  EXPECT_EQ(Sel().state, 0x13);
  EXPECT_EQ(Sel().start.sentence, 1u);
  EXPECT_EQ(Sel().start.side, 1);
  EXPECT_EQ(Sel().end.sentence, 3u);
  EXPECT_EQ(Sel().end.side, 0);
}

TEST_F(Selecting, KindsTextOfSentenceSelectionsAndSelectAll) {
  struct Case { SelectionPoint a, b; int kind; } cases[] = {
      {{1, 2, 0}, {1, 3, 0}, 3}, {{1, 1, 1}, {1, 2, 1}, 1}, {{1, 2, 0}, {2, 2, 0}, 2}, {{1, 2, 1}, {3, 1, 0}, 2}};
  for (const Case& c : cases) {
    edit.Layout()->SetSelection(c.a, c.b, 0);
    EXPECT_EQ(edit.GetSelectionKind(), c.kind);
  }
  edit.SelectSentences(1, 2, kSelWholeSentences);
  EXPECT_EQ(edit.GetSelectionKind(), 0);
  EXPECT_EQ(edit.SelectSentences(1, 2, 0), -1);
  std::uint32_t first, last;
  EXPECT_EQ(edit.GetSelectedSentences(&first, &last), kSelWholeSentences);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(last, 2u);
  // Text across sentences: from the start point to the end point.
  edit.Layout()->SetSelection({1, 5, 0}, {3, 2, 0}, 0);
  std::string text;
  EXPECT_EQ(edit.GetSelectedText(&text, -1), 12);
  EXPECT_EQ(text, "ef\r\nghij\r\nkl");
  // Everything: both sides of every row highlighted.
  EXPECT_EQ(edit.SelectAll(2), 0);
  EXPECT_EQ(edit.GetSelectionState(), 0x13);
  const std::string png = folders_.root() + "/all.png";
  bridge::Pump();
  ASSERT_TRUE(bridge::Snapshot(edit.m_hWnd, png));
  for (int r : {1, 3, 5})
    for (int side : {0, 1})
      EXPECT_EQ(bridge::Pixel(png, edit.TextLeft(side) + 4, RowTop(r) + 8), bridge::SysColour(bridge::kColourHighlight))
          << "row " << r << " side " << side;
  edit.SelectAll(1);
  EXPECT_EQ(edit.GetSelectionState(), 0x12);
  EXPECT_EQ(Sel().end.pos, 5);   // "three"
}

TEST_F(Selecting, ALongSelectionsTextIsCutAtACharacter) {
  std::string line;
  for (int i = 0; i < 500; ++i) line += "あ";   // 1,000 bytes a line
  for (std::uint32_t s = 1; s <= 3; ++s) edit.SetText(s, line.c_str(), 0);
  edit.Layout()->SetSelection({1, 1, 0}, {3, 500, 0}, 0);
  std::string text;
  EXPECT_EQ(edit.GetSelectedText(&text, 0), 2046);   // 2047 would end inside a character
  EXPECT_EQ(text.substr(2000, 6), "あ\r\nあ");
}

TEST_F(Selecting, CorrespondenceAndTheActiveSentence) {
  const std::int16_t spans[] = {1, 1, 2, 2, 0, 3};
  edit.SetCorrespondence(1, spans);
  std::int16_t back[22] = {};
  EXPECT_EQ(edit.GetCorrespondence(back), 1u);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 1);
  EXPECT_NE(edit.GetSelectionState() & kSelCorrespondence, 0);
  edit.HideCorrespondence();
  EXPECT_EQ(edit.GetCorrespondence(nullptr), 0u);
  edit.SetActiveSentence(2);
  EXPECT_EQ(edit.GetActiveSentence(), 2u);
  edit.SetActiveSentence(3);
  EXPECT_EQ(edit.GetActiveSentence(), 3u);
  edit.ClearActiveSentence(0);
  EXPECT_EQ(edit.GetActiveSentence(), 0u);
}

}  // namespace
}  // namespace textlib
