// An example dropped from the example window into the view's editor
// control, as a user does it: the example search opened from the editor on
// the real server and the installed example dictionaries, an English mark
// clicked in the viewer, the pair read back from the control and seen in
// its picture, on a private X server and headless; the control's undo takes
// the insertion back in one step.
#include <gtest/gtest.h>

#include "dict/lines.h"
#include "platform/ui/winuser.h"
#include "ui_test_util.h"
#include "view_tools_util.h"
#include "xvfb.h"

namespace {

struct Pair {
  std::string japanese, english;
};

class ViewExamples : public viewtest::ViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    UITEST_USE_BACKEND(x_, GetParam());
    ASSERT_NO_FATAL_FAILURE(SetUpView(GetParam(), 900, 240));
    if (!dict_->SystemExamplesAvailable()) GTEST_SKIP() << "no system examples installed";
    edit_.SetFont(uitest::logfont("ＭＳ ゴシック", 16), 0);
    ui::useTestClock(true);   // clicks on one mark a clock second apart never pair
  }
  void TearDown() override {
    ui::useTestClock(false);
    ViewFixture::TearDown();
  }
  // The example window on the caret sentence's source, as the command opens it.
  dict::CExamView& Search() {
    dict_->OnExampleSearch();
    EXPECT_NE(dict_->ExampleWindow(), nullptr);
    uitest::pump();
    return dict_->ExampleWindow()->View();
  }
  // Clicks the mark of the first English example in view; its pair.
  Pair ClickFirstEnglish(dict::CExamView& v) {
    const dict::ExamLineTable& t = v.Lines();
    for (int n = v.TopLine(); n <= t.Count() && n < v.TopLine() + v.VisibleLines(); ++n) {
      const dict::ExamLineItem& it = t.Item(n);
      if (it.kind != dict::kLineExamEnglish || it.piece != 1) continue;
      Pair p{"", v.List()->GetLine(it.line).text};
      for (int k = it.line - 1; k >= 1 && p.japanese.empty(); --k)
        if (v.List()->GetLine(k).kind == dict::kLineExamJapanese) p.japanese = v.List()->GetLine(k).text;
      const int y = (n - v.TopLine()) * v.LineHeight() + 2 + v.LineHeight() / 2;
      ui::advanceTestClock(1000);
      ui::injectMouse(v.hwnd(), WM_LBUTTONDOWN, v.MarkWidth() / 2, y);
      ui::injectMouse(v.hwnd(), WM_LBUTTONUP, v.MarkWidth() / 2, y);
      uitest::pump();
      return p;
    }
    ADD_FAILURE() << "no English example in view for " << dict_->ExampleWindow()->LastKeys();
    return {};
  }
  // Dark pixels of the row that holds sentence s, in each text column.
  std::pair<int, int> RowInk(std::uint32_t s, const char* name) {
    edit_.Redraw(1);
    uitest::pump();
    const std::string path = folders_.root() + "/" + name + ".png";
    if (!ui::snapshotPng(edit_.m_hWnd, path)) return {-1, -1};
    if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS"))
      ui::snapshotPng(edit_.m_hWnd, std::string(keep) + "/examples-" + name + (GetParam() ? "-x11" : "-headless") + ".png");
    uitest::Image img(path);
    textlib::DisplayLayout* l = edit_.Layout();
    int ink[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      int x = 0, y = 0;
      if (edit_.PlaceToPoint(s, 2, side, &x, &y) < 0) return {-1, -1};
      const int w = side == 0 ? l->SourceWidth() : l->TranslationWidth();
      ink[side] = img.countDark(RECT{edit_.TextLeft(side), y, edit_.TextLeft(side) + w - 4, y + l->Metrics().lineHeight});
    }
    return {ink[0], ink[1]};
  }
  void ExpectPair(std::uint32_t s, const Pair& p) {
    EXPECT_EQ(Side(s, 0), p.japanese);
    EXPECT_EQ(Side(s, 1), p.english);
    EXPECT_EQ(edit_.GetSentenceStatus(s) & textlib::kStatusLocked, textlib::kStatusLocked);
  }
  void ExpectCaret(std::uint32_t s, int side) {
    std::uint32_t cs = 0;
    int cp = 0, cd = 0;
    edit_.GetCaret(&cs, &cp, &cd);
    EXPECT_EQ(cs, s);
    EXPECT_EQ(cd, side);
    EXPECT_EQ(cp, 1);
  }
  uitest::Xvfb x_;
};

// A translated caret sentence: the pair comes in after it, locked, with the
// caret at its English; the picture shows the new row inked in both
// columns; undo takes it out and leaves the first sentence as it was.
TEST_P(ViewExamples, AClickedEnglishMarkAddsALockedPairAfterTheCaretSentence) {
  edit_.SetText(1, "雨が降る。", 0);
  edit_.SetText(1, "It rains.", 1);
  edit_.ClearUndoState();
  edit_.MoveCaret(1, 2, 0);
  const Pair p = ClickFirstEnglish(Search());
  ASSERT_FALSE(p.english.empty());
  ASSERT_FALSE(p.japanese.empty());
  ASSERT_EQ(edit_.GetSentenceCount(), 2);
  ExpectPair(2, p);
  EXPECT_EQ(Side(1, 1), "It rains.");
  EXPECT_EQ(edit_.GetSentenceStatus(1) & textlib::kStatusLocked, 0);
  ExpectCaret(2, 1);
  EXPECT_GT(host_.modified, 0);
  const auto [ja, en] = RowInk(2, "inserted");
  EXPECT_GT(ja, 20);
  EXPECT_GT(en, 20);

  ASSERT_GT(edit_.CanUndo(), 0);
  ASSERT_EQ(edit_.Undo(), 0);
  EXPECT_EQ(edit_.GetSentenceCount(), 1);
  EXPECT_EQ(Side(1, 0), "雨が降る。");
  EXPECT_EQ(Side(1, 1), "It rains.");
  EXPECT_EQ(edit_.CanUndo(), 0) << "one step took it all back";
}

// An empty document: its one sentence takes the pair; undo empties it again.
TEST_P(ViewExamples, AnEmptyDocumentTakesThePairInItsOnlySentence) {
  ASSERT_EQ(edit_.GetSentenceCount(), 1);
  dict_->ShowExampleSearch("猫", 1);
  const Pair p = ClickFirstEnglish(dict_->ExampleWindow()->View());
  ASSERT_FALSE(p.english.empty());
  ASSERT_EQ(edit_.GetSentenceCount(), 1);
  ExpectPair(1, p);
  ExpectCaret(1, 1);
  const auto [ja, en] = RowInk(1, "empty-document");
  EXPECT_GT(ja, 20);
  EXPECT_GT(en, 20);
  ASSERT_EQ(edit_.Undo(), 0);
  EXPECT_EQ(edit_.GetSentenceCount(), 1);
  EXPECT_EQ(Side(1, 0), "");
  EXPECT_EQ(Side(1, 1), "");
  EXPECT_EQ(edit_.GetSentenceStatus(1) & textlib::kStatusLocked, 0);
}

// A source without English keeps its source and takes the English; after
// the last sentence and between two, the pair goes right after the caret's.
TEST_P(ViewExamples, ThePairGoesIntoTheCaretSentenceOrRightAfterIt) {
  edit_.SetText(1, "雨が降る。", 0);
  edit_.InsertSentence(1, "犬が走る。", "A dog runs.");
  edit_.InsertSentence(2, "猫が寝る。", "A cat sleeps.");
  edit_.MoveCaret(1, 1, 0);
  dict::CExamView& v = Search();
  Pair p = ClickFirstEnglish(v);
  ASSERT_EQ(edit_.GetSentenceCount(), 3);
  EXPECT_EQ(Side(1, 0), "雨が降る。");
  EXPECT_EQ(Side(1, 1), p.english);
  ASSERT_EQ(edit_.Undo(), 0);
  EXPECT_EQ(Side(1, 1), "");
  EXPECT_EQ(Side(1, 0), "雨が降る。");

  edit_.MoveCaret(2, 1, 0);
  p = ClickFirstEnglish(v);
  ASSERT_EQ(edit_.GetSentenceCount(), 4);
  ExpectPair(3, p);
  EXPECT_EQ(Side(4, 0), "猫が寝る。");
  edit_.MoveCaret(4, 1, 1);
  p = ClickFirstEnglish(v);
  ASSERT_EQ(edit_.GetSentenceCount(), 5);
  ExpectPair(5, p);
  ExpectCaret(5, 1);
  ASSERT_EQ(edit_.Undo(), 0);
  EXPECT_EQ(edit_.GetSentenceCount(), 4);
  EXPECT_EQ(Side(4, 0), "猫が寝る。");
}

// At 9,999 sentences the warning is shown and the document stays as it was.
TEST_P(ViewExamples, AtTheSentenceLimitTheWarningIsShownAndNothingChanges) {
  edit_.SetText(1, "雨が降る。", 0);
  edit_.SetText(1, "It rains.", 1);
  edit_.BeginUpdate();
  while (edit_.GetSentenceCount() < textlib::kMaxSentences)
    ASSERT_GE(edit_.InsertSentence(edit_.GetSentenceCount(), "文。", "A sentence."), 0);
  edit_.EndUpdate();
  edit_.MoveCaret(1, 1, 0);
  dict::CExamView& v = Search();
  boxes_.boxes.clear();
  ClickFirstEnglish(v);
  EXPECT_EQ(edit_.GetSentenceCount(), textlib::kMaxSentences);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"新規に文が挿入できません。"});
  EXPECT_EQ(Side(2, 0), "文。");
  EXPECT_EQ(edit_.GetSentenceStatus(2) & textlib::kStatusLocked, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ViewExamples, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

// A control without a window has no layout: the insertion is refused.
TEST(ExampleTarget, AControlWithoutALayoutRefusesTheInsertion) {
  textlib::WEdit edit;
  viewtest::Host host;
  host.edit = &edit;
  editor::EditorExampleTarget target(&host);
  EXPECT_EQ(dict::InsertExampleInto(&target, "I eat.", "食べる。"), 0);
  EXPECT_EQ(edit.GetSentenceCount(), 0);
  host.edit = nullptr;
  editor::ViewDictCommands commands(&host);
  EXPECT_EQ(commands.Editor(), nullptr);
}

}  // namespace
