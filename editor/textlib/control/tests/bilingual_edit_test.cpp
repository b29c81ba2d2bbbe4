// The view's control: input refused while a translation runs, commands to
// the view through a recording owner, the phrase under a click, the context
// menu's matrix.
#include "textlib/control/bilingual_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/range_marks.h"
#include "view_fixture.h"

namespace textlib {
namespace {

using edittest::Recorder;
using edittest::RowTop;

// Drives the bilingual control with real window messages and injected input, then checks the
// commands that reached the recording view, the messages in the recorder's log and the state of
// the document. The fixture gives every test a shown window with two sentence pairs. Injected
// input takes effect when the message queue is pumped, while a sent message has been handled by
// the time the call returns. A nonzero view.state makes the control behave as busy, and the log
// and command list grow until a test clears them.
class CTestApp : public CWinApp {};
// MFC expects one global application object, constructed before any window is created.
CTestApp theTestApp;

using edittest::RecordingView;

constexpr int kW = 600, kH = 6 + 10 * 16;

class ViewControl : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    edittest::UseWorkFolder(folders_.root());
    // A fatal failure inside a helper ends only that helper; the macro ends the set-up too, before
    // edit is used without its window.
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, &messages, kW, kH));
    edit.SetText(1, "犬が走る。", 0);
    edit.SetText(1, "The dog runs.", 1);
    // Goes in after sentence 1 and so becomes sentence 2.
    edit.InsertSentence(1, "猫", "cat");
    // Handles what the set-up left in the queue, so that it does not mix with a test's own input.
    bridge::Pump();
  }
  void TearDown() override {
    // The control goes before the window that owns it, and the base class is torn down last.
    edit.DestroyWindow();
    owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  std::string Text(std::uint32_t s, int side = 0) { return edittest::TextOf(edit, s, side); }
  static int Top(int r) { return RowTop(r); }
  // An id missing from the menu state fails the test, so that it cannot pass for a disabled item.
  bool Enabled(unsigned id) {
    for (const ContextMenuItem& i : edit.ContextMenuState())
      if (i.id == id) return i.enabled;
    ADD_FAILURE() << id;
    return false;
  }

  CWnd owner;
  RecordingView view;
  // Takes the address of view, which is therefore declared first and destroyed later.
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
  // The whole list is compared, so this also shows that the typed character sent no command.
  EXPECT_EQ(view.commands, std::vector<unsigned>{kCmdStopTranslation});
  const std::uint32_t top = edit.Layout()->GetRowSentence(1);
  edit.SendMessage(0x0115, 1, 0);   // line down: ignored
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), top);
  // Cleared so that the count below belongs to this click alone.
  messages.log.clear();
  bridge::InjectClick(edit.m_hWnd, 30, Top(1) + 8);   // the number: beeps, no translation
  bridge::Pump();
  EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "beep"), 1);
  // Still the one command from Escape: the click on the number added none.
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
  // The count stays at 1 because the list still holds the command of the first double click.
  EXPECT_EQ(view.commands.size(), 1u);
}

TEST_F(ViewControl, AClickInAPhraseShowsItsLevelAndKind) {
  edit.Store().SetCharAttr(1, 1, kDefaultAttr | 0x400, 0);
  edit.Store().SetCharUserWord(1, 1, 2, 0);   // level 1, kind 2 (noun phrase)
  // Text starts at x = 52 and a full-width character takes 16 pixels, so 54 lies in character 1,
  // which has the phrase.
  bridge::InjectClick(edit.m_hWnd, 52 + 2, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(messages.log.back(), "40049 1 40041");
  // 52 + 48 + 2 = 102 lies in character 4, outside the phrase, and the message is cleared.
  bridge::InjectClick(edit.m_hWnd, 52 + 16 * 3 + 2, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(messages.log.back(), "clear");
}

TEST_F(ViewControl, AClickInATagPhraseNamesTheTag) {
  LineString line, trn("go next");
  // The tags leave the text and become a phrase list; a positive result is its number, which the
  // new sentence must carry.
  const int list = edit.Phrases().ParseTaggedText("<A HREF=\"n.htm\">次へ</A>進む", &line);
  ASSERT_GT(list, 0);
  SentenceItem item;
  // Inserted after sentence 2, so the calls below address sentence 3.
  ASSERT_GE(edit.Store().InsertPair(2, &line, &trn, &item, -1, static_cast<std::int16_t>(list)), 0);
  // The link's phrase carried over to "next" on the translation side.
  common::RangeMarks sent, back;
  ASSERT_EQ(edit.Phrases().BuildPhraseSpec(3, &sent), 0);
  back = sent;
  // Marks count from 0 and include their end: "next" in "go next" is 3 to 6.
  back.marks[0].start = 3, back.marks[0].end = 6;
  std::uint8_t sentWire[200], backWire[200];
  common::encodeRangeMarks(sent, sentWire, sizeof sentWire);
  common::encodeRangeMarks(back, backWire, sizeof backWire);
  // Length 0 with null info stores the marks alone.
  ASSERT_EQ(edit.StoreSentenceInfo(3, 0, nullptr, sentWire, backWire), 0);
  // The rows are filled again before the new sentence's places are turned into points.
  edit.Layout()->RefillFrom(1);
  bridge::Pump();
  int x = 0, y = 0;
  ASSERT_GT(edit.PlaceToPoint(3, 2, 0, &x, &y), 0);
  bridge::InjectClick(edit.m_hWnd, x + 2, y + 8);
  bridge::Pump();
  EXPECT_EQ(messages.log.back(), "40048 1 40047 <A HREF=\"n.htm\">\t</A>");
  // The translation side: the click on "next" names the same tag.
  ASSERT_GT(edit.PlaceToPoint(3, 2 * 4, 1, &x, &y), 0);
  bridge::InjectClick(edit.m_hWnd, x + 2, y + 8);
  bridge::Pump();
  EXPECT_EQ(messages.log.back(), "40048 1 40047 <A HREF=\"n.htm\">\t</A>");
}

TEST_F(ViewControl, ARightClickInsideTheSelectionKeepsIt) {
  edit.Layout()->SetSelection({1, 2, 0}, {1, 3, 0}, 0);
  // x = 72 falls in character 2, inside the selection of 2 to 3; the second click at x = 120 falls
  // in character 5 and clears it.
  edit.SendMessage(0x0204, 0, MAKELPARAM(52 + 16 + 4, Top(1) + 8));
  EXPECT_EQ(edit.Layout()->Selection().state, kSelSource);
  edit.SendMessage(0x0204, 0, MAKELPARAM(52 + 16 * 4 + 4, Top(1) + 8));
  EXPECT_EQ(edit.Layout()->Selection().state, 0);
}

TEST_F(ViewControl, TheContextMenuFollowsTheSelectionAndThePhrase) {
  // The three flags give the expected state without a selection, with one inside a line on a
  // phrase, and with whole sentences selected.
  struct Row { const char* what; unsigned id; bool none, inlineOnPhrase, sentences; };
  // Makes character 2 part of a phrase, so that the in-line selection below starts on one.
  edit.Store().SetCharAttr(1, 2, kDefaultAttr | 0x400, 0);
  const Row rows[] = {
      {"cut", 57635, false, true, true},          {"copy", 57634, false, true, true},
      {"set phrase", 32779, false, true, false},  {"noun phrase", 32957, false, true, true},
      {"release", 32809, false, true, true},      {"correspondence", 32775, true, true, false},
      {"choose", 32776, true, true, false},       {"look-up", 32799, true, true, true},
  };
  for (const Row& r : rows) {
    // The row before ended with whole sentences selected; the first check relies on this move
    // leaving no selection.
    edit.MoveCaret(1, 2, 0);
    EXPECT_EQ(Enabled(r.id), r.none) << r.what << " without a selection";
    edit.Layout()->SetSelection({1, 2, 0}, {1, 3, 0}, 0);
    EXPECT_EQ(Enabled(r.id), r.inlineOnPhrase) << r.what << " in-line";
    edit.Layout()->SetSelection({1, 0, 0}, {2, 0, 0}, kSelWholeSentences);
    EXPECT_EQ(Enabled(r.id), r.sentences) << r.what << " whole sentences";
  }
}

TEST_F(ViewControl, AnOldFormatFileInsertsNothing) {
  // The path does not exist, so the import must fail with -1 and leave the fixture's two sentences
  // as they were.
  EXPECT_EQ(edit.ImportOldFile("/nonexistent/old.qtr", 2), -1);
  EXPECT_EQ(edit.GetSentenceCount(), 2);
  EXPECT_EQ(messages.log.back(), "40225");
}

TEST_F(ViewControl, WhileBusyEachInputHasItsAnswer) {
  // A command of 0 stands for none expected, and beep means exactly one beep.
  struct Row { const char* what; UINT message; WPARAM w; LPARAM l; bool beep; unsigned command; };
  const LPARAM onText = MAKELPARAM(60, Top(1) + 8);
  const Row rows[] = {
      {"double click", WM_LBUTTONDBLCLK, 0, onText, true, 0},
      {"left button down", WM_LBUTTONDOWN, 0, onText, true, 0},
      {"left button up", WM_LBUTTONUP, 0, onText, false, 0},
      {"Escape", WM_KEYDOWN, 0x1B, 0, false, kCmdStopTranslation},
      {"another key", WM_KEYDOWN, 0x27, 0, false, 0},
      {"a character", WM_CHAR, 'a', 0, true, 0},
      {"right button down", WM_RBUTTONDOWN, 0, onText, true, 0},
      {"right button up", WM_RBUTTONUP, 0, onText, true, 0},
      {"vertical scroll", 0x0115, 1, 0, false, 0},
      {"horizontal scroll", 0x0114, 1, 0, true, 0},
  };
  // A different nonzero state from the first busy test, with the same refusals expected.
  view.state = 2;
  edit.MoveCaret(1, 2, 0);
  for (const Row& r : rows) {
    // Log and commands are cleared for each row, so that one row's answer cannot satisfy the next.
    messages.log.clear();
    view.commands.clear();
    edit.SendMessage(r.message, r.w, r.l);
    EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "beep"), r.beep ? 1 : 0) << r.what;
    EXPECT_EQ(view.commands, r.command ? std::vector<unsigned>{r.command} : std::vector<unsigned>{}) << r.what;
    std::uint32_t s = 0;
    int p = 0, d = 0;
    // Whatever the answer, busy input must leave the caret at sentence 1, position 2, and the text
    // unchanged.
    edit.GetCaret(&s, &p, &d);
    EXPECT_EQ(s, 1u) << r.what;
    EXPECT_EQ(p, 2) << r.what;
    EXPECT_EQ(Text(1), "犬が走る。") << r.what;
  }
}

TEST_F(ViewControl, TheContextMenuIsTheResourcesMenuWithItsItemsEnabledByTheMatrix) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(CBilingualEdit::kContextMenuId));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  // Every command of the matrix has its item, and the menu has no others.
  std::vector<unsigned> inMenu;
  // GetMenuItemID gives -1 for an item that opens a submenu, which is walked in turn, and 0 for a
  // separator, which is left out.
  std::function<void(CMenu*)> collect = [&](CMenu* m) {
    for (int i = 0; i < m->GetMenuItemCount(); ++i) {
      const UINT id = m->GetMenuItemID(i);
      if (id == static_cast<UINT>(-1)) collect(m->GetSubMenu(i));
      else if (id != 0) inMenu.push_back(id);
    }
  };
  collect(popup);
  std::vector<unsigned> matrix;
  for (const ContextMenuItem& i : edit.ContextMenuState()) matrix.push_back(i.id);
  // The two sources may differ in order, so both are sorted; comparing the full lists also catches
  // an id that occurs twice on one side.
  std::sort(inMenu.begin(), inMenu.end());
  std::sort(matrix.begin(), matrix.end());
  EXPECT_EQ(inMenu, matrix);
  CString caption;
  popup->GetMenuString(57634, caption, MF_BYCOMMAND);
  EXPECT_EQ(std::string(caption), "コピー(&C)");
  // Prepared for each selection, the items are grey exactly where the matrix says.
  edit.Store().SetCharAttr(1, 2, kDefaultAttr | 0x400, 0);
  // Pass 0 has no selection, pass 1 one inside a line, and pass 2 whole sentences. The same popup
  // is prepared again each time, so items must be enabled again as well as greyed.
  for (int selection = 0; selection < 3; ++selection) {
    edit.MoveCaret(1, 2, 0);
    if (selection == 1) edit.Layout()->SetSelection({1, 2, 0}, {1, 3, 0}, 0);
    if (selection == 2) edit.Layout()->SetSelection({1, 0, 0}, {2, 0, 0}, kSelWholeSentences);
    edit.PrepareContextMenu(popup);
    for (const ContextMenuItem& i : edit.ContextMenuState())
      EXPECT_EQ((popup->GetMenuState(i.id, MF_BYCOMMAND) & MF_GRAYED) == 0, i.enabled) << i.id << " " << selection;
  }
  // Opened by the right button on text: a key chooses, the view gets the command.
  edit.Layout()->ClearSelection();
  edit.Layout()->SetSelection({1, 2, 0}, {1, 3, 0}, 0);
  view.commands.clear();
  // Posted before the button message, because the menu runs inside that call and takes its keys
  // from the queue.
  PostMessage(0, WM_CHAR, 'c', 0);
  edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(60, Top(1) + 8));
  bridge::Pump();
  EXPECT_EQ(view.commands, std::vector<unsigned>{57634});
  // Escape closes it with nothing chosen; a grey item cannot be chosen.
  view.commands.clear();
  PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);
  edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(60, Top(1) + 8));
  edit.Layout()->ClearSelection();
  PostMessage(0, WM_CHAR, 't', 0);   // cut: grey without a selection
  // The grey item leaves the menu open, so Escape has to follow or the call below would not
  // return.
  PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);
  edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(60, Top(1) + 8));
  bridge::Pump();
  // The list was cleared before the first Escape, so this covers both menus.
  EXPECT_TRUE(view.commands.empty());
}

TEST_F(ViewControl, TheMenusCommandsGoToTheView) {
  // The ids share the unsigned suffix because a braced list in a range loop needs a single element
  // type.
  for (unsigned id : {57634u, 57635u, 57637u, 32779u, 32867u, 32956u, 32957u, 32958u, 32959u, 32809u, 32775u, 32776u,
                      32799u, 32801u}) {
    view.commands.clear();
    edit.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(view.commands, std::vector<unsigned>{id}) << id;
  }
  view.commands.clear();
  edit.SendMessage(WM_COMMAND, 57600, 0);   // not the control's to forward
  EXPECT_TRUE(view.commands.empty());
}

}  // namespace
}  // namespace textlib
