// The view's control: input refused while a translation runs, commands to
// the view through a recording owner, the phrase under a click, the context
// menu's matrix.
#include "textlib/control/bilingual_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit_fixture.h"

namespace textlib {
namespace {

using edittest::Recorder;
using edittest::RowTop;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

class FakeClient : public EditServer {
 public:
  long GetClientId() override { return 7; }
};

class RecordingView : public BilingualOwner {
 public:
  int RunState() const override { return state; }
  void SendCommand(unsigned id) override { commands.push_back(id); }
  EditServer* Server() override { return &client; }
  int state = 0;
  std::vector<unsigned> commands;
  FakeClient client;
};

constexpr int kW = 600, kH = 6 + 10 * 16;

class ViewControl : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, &messages, kW, kH));
    edit.SetText(1, "犬が走る。", 0);
    edit.SetText(1, "The dog runs.", 1);
    edit.InsertSentence(1, "猫", "cat");
    bridge::Pump();
  }
  void TearDown() override {
    edit.DestroyWindow();
    owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  std::string Text(std::uint32_t s, int side = 0) { return edittest::TextOf(edit, s, side); }
  static int Top(int r) { return RowTop(r); }
  bool Enabled(unsigned id) {
    for (const ContextMenuItem& i : edit.ContextMenuState())
      if (i.id == id) return i.enabled;
    ADD_FAILURE() << id;
    return false;
  }

  CWnd owner;
  RecordingView view;
  CBilingualEdit edit{&view};
  Recorder messages;
};

TEST_F(ViewControl, WhileATranslationRunsInputBeepsAndEscapeStopsIt) {
  view.state = 1;
  bridge::InjectText("a");
  bridge::Pump();
  EXPECT_EQ(Text(1), "犬が走る。");
  EXPECT_EQ(messages.log.back(), "beep");
  edit.SendMessage(WM_KEYDOWN, 0x1B, 0);
  EXPECT_EQ(view.commands, std::vector<unsigned>{kCmdStopTranslation});
  const std::uint32_t top = edit.Layout()->GetRowSentence(1);
  edit.SendMessage(0x0115, 1, 0);   // line down: ignored
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), top);
  messages.log.clear();
  bridge::InjectClick(edit.m_hWnd, 30, Top(1) + 8);   // the number: beeps, no translation
  bridge::Pump();
  EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "beep"), 1);
  EXPECT_EQ(view.commands.size(), 1u);
  view.state = 0;
  // A few pixels aside, so that the second click is not taken as a double click.
  bridge::InjectClick(edit.m_hWnd, 34, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(view.commands.back(), kCmdTranslate);
  EXPECT_EQ(edit.GetServer()->GetClientId(), 7);
}

TEST_F(ViewControl, ADoubleClickOnTextAsksForTheCorrespondence) {
  edit.SendMessage(0x0203, 0, MAKELPARAM(60, Top(1) + 8));
  EXPECT_EQ(view.commands, std::vector<unsigned>{kCmdCorrespondence});
  edit.SendMessage(0x0203, 0, MAKELPARAM(30, Top(1) + 8));   // on the number column: nothing
  EXPECT_EQ(view.commands.size(), 1u);
}

TEST_F(ViewControl, AClickInAPhraseShowsItsLevelAndKind) {
  edit.Store().SetCharAttr(1, 1, kDefaultAttr | 0x400, 0);
  edit.Store().SetCharUserWord(1, 1, 2, 0);   // level 1, kind 2 (noun phrase)
  bridge::InjectClick(edit.m_hWnd, 52 + 2, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(messages.log.back(), "40049 1 40041");
  bridge::InjectClick(edit.m_hWnd, 52 + 16 * 3 + 2, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(messages.log.back(), "clear");
}

TEST_F(ViewControl, AClickInATagPhraseNamesItsTag) {
  ASSERT_NO_FATAL_FAILURE(edittest::InsertTagged(edit, 2, "<A HREF=\"x.htm\">リンク</A>を押す。", ""));
  edit.ScrollToSentence(1);   // the rows again, with the new sentence
  bridge::InjectClick(edit.m_hWnd, 52 + 2, Top(5) + 8);
  bridge::Pump();
  EXPECT_EQ(messages.log.back().rfind("40048 1 ", 0), 0u) << messages.log.back();
  EXPECT_NE(messages.log.back().find("HREF"), std::string::npos) << messages.log.back();
}

TEST_F(ViewControl, ARightClickInsideTheSelectionKeepsIt) {
  edit.Layout()->SetSelection({1, 2, 0}, {1, 3, 0}, 0);
  edit.SendMessage(0x0204, 0, MAKELPARAM(52 + 16 + 4, Top(1) + 8));
  EXPECT_EQ(edit.Layout()->Selection().state, kSelSource);
  edit.SendMessage(0x0204, 0, MAKELPARAM(52 + 16 * 4 + 4, Top(1) + 8));
  EXPECT_EQ(edit.Layout()->Selection().state, 0);
}

TEST_F(ViewControl, TheContextMenuFollowsTheSelectionAndThePhrase) {
  struct Row { const char* what; unsigned id; bool none, inlineOnPhrase, sentences; };
  edit.Store().SetCharAttr(1, 2, kDefaultAttr | 0x400, 0);
  const Row rows[] = {
      {"cut", 57635, false, true, true},          {"copy", 57634, false, true, true},
      {"set phrase", 32779, false, true, false},  {"noun phrase", 32957, false, true, true},
      {"release", 32809, false, true, true},      {"correspondence", 32775, true, true, false},
      {"choose", 32776, true, true, false},       {"look-up", 32799, true, true, true},
  };
  for (const Row& r : rows) {
    edit.MoveCaret(1, 2, 0);
    EXPECT_EQ(Enabled(r.id), r.none) << r.what << " without a selection";
    edit.Layout()->SetSelection({1, 2, 0}, {1, 3, 0}, 0);
    EXPECT_EQ(Enabled(r.id), r.inlineOnPhrase) << r.what << " in-line";
    edit.Layout()->SetSelection({1, 0, 0}, {2, 0, 0}, kSelWholeSentences);
    EXPECT_EQ(Enabled(r.id), r.sentences) << r.what << " whole sentences";
  }
}

TEST_F(ViewControl, AnOldFormatFileInsertsNothing) {
  EXPECT_EQ(edit.ImportOldFile("/nonexistent/old.qtr", 2), -1);
  EXPECT_EQ(edit.GetSentenceCount(), 2);
  EXPECT_EQ(messages.log.back(), "40225");
}

}  // namespace
}  // namespace textlib
