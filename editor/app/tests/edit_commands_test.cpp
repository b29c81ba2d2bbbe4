// Editing, find and jump commands over the real editor control, headless:
// availability by run state and by the control's own state, select all
// pressed twice, and the jump dialog's range, clamping and memory.
#include "editor_app/edit_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/winuser.h"
#include "view_fixture.h"

namespace {

using namespace editor;

class EditCommands : public viewtest::ViewEdit {
 protected:
  // A document of n sentences.
  void Sentences(int n) {
    while (edit.GetSentenceCount() > 1) edit.Store().DeleteSentence(edit.GetSentenceCount());
    edit.SetText(1, "一つ目の文です。", 0);
    edit.SetText(1, "The first.", 1);
    for (int i = 1; i < n; ++i) edit.InsertSentence(static_cast<std::uint32_t>(i), "文です。", "A sentence.");
  }
};

const unsigned kAllCommands[] = {kIdEditUndo,       kIdEditCut,      kIdEditCopy,        kIdEditPaste,
                                 kIdEditSelectAll,  kIdFind,         kIdReplace,         kIdFindNext,
                                 kIdJump,           kIdPhraseSpecify, kIdSpecifyNoTranslate, kIdPhraseRelease,
                                 kIdPhraseAuto,     kIdPhraseNoTranslate, kIdPhraseNoun, kIdPhraseVerb,
                                 kIdPhraseAdverb,   kIdPhraseAdjective, kIdPhraseKind6, kIdPhraseKind7,
                                 kIdTranslationLock, kIdTranslationUnlock};

TEST_F(EditCommands, EverythingIsDisabledDuringARun) {
  Sentences(3);
  edit.SetFindStrings("文", "");
  edit.Layout()->SetSelection({1, 1, 0}, {1, 2, 0}, 0);
  for (int run : {1, 2, -1})
    for (unsigned id : kAllCommands) EXPECT_FALSE(Enabled(id, run)) << id << " run " << run;
  // Idle, with a source selection and a find string: each as its own test says.
  for (unsigned id : std::initializer_list<unsigned>{kIdEditCut, kIdEditCopy, kIdEditSelectAll, kIdFind, kIdReplace, kIdFindNext, kIdJump,
                      kIdPhraseSpecify, kIdSpecifyNoTranslate, kIdTranslationLock, kIdTranslationUnlock})
    EXPECT_TRUE(Enabled(id, 0)) << id;
  for (unsigned id : std::initializer_list<unsigned>{kIdPhraseRelease, kIdPhraseNoun}) EXPECT_FALSE(Enabled(id, 0)) << id;
  EXPECT_FALSE(Enabled(32787, 0));  // not this family
}

TEST_F(EditCommands, TheControlsOwnTests) {
  Sentences(3);
  // Nothing selected: no cut or copy; nothing typed: no undo.
  edit.MoveCaret(2, 1, 0);
  EXPECT_FALSE(Enabled(kIdEditCut, 0));
  EXPECT_FALSE(Enabled(kIdEditCopy, 0));
  edit.Store().ClearUndoState(0);
  EXPECT_FALSE(Enabled(kIdEditUndo, 0));
  edit.OnChar('a', 1, 0);
  EXPECT_TRUE(Enabled(kIdEditUndo, 0));
  // A translation selection can be copied but not made a phrase.
  edit.Layout()->SetSelection({2, 1, 1}, {2, 3, 1}, 0);
  EXPECT_TRUE(Enabled(kIdEditCopy, 0));
  EXPECT_FALSE(Enabled(kIdPhraseSpecify, 0));
  // Whole sentences: no find or replace; no paste into them.
  edit.Layout()->SetSelection({1, 0, 4}, {2, 0, 4}, textlib::kSelWholeSentences);
  EXPECT_FALSE(Enabled(kIdEditCopy, 0));
  EXPECT_FALSE(Enabled(kIdEditPaste, 0));
  edit.Layout()->SetSelection({1, 1, 0}, {3, 1, 0}, 0);  // 0x11
  EXPECT_FALSE(Enabled(kIdFind, 0));
  EXPECT_FALSE(Enabled(kIdReplace, 0));
  EXPECT_TRUE(Enabled(kIdEditCut, 0));
  // Paste needs text on the clipboard.
  edit.MoveCaret(1, 1, 0);
  ASSERT_TRUE(bridge::ClipboardRaw("貼る", 0, ""));
  EXPECT_TRUE(Enabled(kIdEditPaste, 0));
  // Select all and jump need no editor test; the others need the editor.
  EXPECT_TRUE(Enabled(kIdEditSelectAll, 0, false));
  EXPECT_TRUE(Enabled(kIdJump, 0, false));
  for (unsigned id : std::initializer_list<unsigned>{kIdEditUndo, kIdEditCut, kIdEditPaste, kIdFindNext, kIdPhraseRelease})
    EXPECT_FALSE(Enabled(id, 0, false)) << id;
}

TEST_F(EditCommands, FindNextWaitsForAFindString) {
  Sentences(3);
  edit.MoveCaret(1, 1, 0);
  EXPECT_FALSE(Enabled(kIdFindNext, 0));
  edit.SetFindStrings("", "");
  EXPECT_FALSE(Enabled(kIdFindNext, 0));
  edit.SetFindStrings("文", "");
  EXPECT_TRUE(Enabled(kIdFindNext, 0));
  // The command itself: the next match of the stored string.
  EXPECT_EQ(edit.FindNext(-1, nullptr, nullptr), 1);
  EXPECT_EQ(edit.GetSelectionState(), textlib::kSelSource);
}

TEST_F(EditCommands, SelectAllTwiceSelectsTheCaretsSideThenEverything) {
  struct Case {
    int sentences, side;
    std::uint16_t first;
  };
  for (const Case& c : {Case{3, 0, 0x11}, Case{3, 1, 0x12}, Case{1, 0, 0x1}, Case{1, 1, 0x2}}) {
    SCOPED_TRACE(std::to_string(c.sentences) + " sentences, side " + std::to_string(c.side));
    Sentences(c.sentences);
    edit.MoveCaret(1, 2, c.side);
    SelectAllCommand(edit);
    const textlib::SelectionRecord& sel = edit.Layout()->Selection();
    EXPECT_EQ(sel.state, c.first);
    EXPECT_EQ(sel.start, (textlib::SelectionPoint{1, 1, static_cast<std::int16_t>(c.side)}));
    EXPECT_EQ(sel.end.sentence, static_cast<std::uint32_t>(c.sentences));
    SelectAllCommand(edit);
    EXPECT_EQ(sel.state, 0x13);
    EXPECT_EQ(sel.start, (textlib::SelectionPoint{1, 1, 0}));
    EXPECT_EQ(sel.end, (textlib::SelectionPoint{static_cast<std::uint32_t>(c.sentences), 1, 1}));
    SelectAllCommand(edit);  // a third press keeps everything
    EXPECT_EQ(sel.state, 0x13);
  }
  // A part of a side selected: the first press takes the whole side.
  Sentences(3);
  edit.MoveCaret(2, 1, 0);
  edit.Layout()->SetSelection({1, 1, 0}, {2, 1, 0}, 0);
  SelectAllCommand(edit);
  EXPECT_EQ(edit.Layout()->Selection().state, 0x11);
  EXPECT_EQ(edit.Layout()->Selection().end.sentence, 3u);
}

class ScriptedJump : public CJumpDlg {
 public:
  std::function<void(ScriptedJump*)> script;
  BOOL OnInitDialog() override {
    CJumpDlg::OnInitDialog();
    if (script) script(this);
    return TRUE;
  }
  std::string text() const {
    CString t;
    GetDlgItemText(kIdJumpNumber, t);
    return std::string(t);
  }
  // The number typed and OK pressed (Enter); false when the range check refused it.
  bool enter(const char* number) {
    SetDlgItemText(kIdJumpNumber, number);
    return UpdateData(TRUE) != FALSE;
  }
};

void pressKey(unsigned vk) {
  PostMessage(0, WM_KEYDOWN, vk, 0);
  PostMessage(0, WM_KEYUP, vk, 0);
}

// The jump command with number typed into its dialog and OK pressed; the
// number the dialog offered goes to offered.
int jumpEntering(textlib::WEdit& edit, const char* number, std::string* offered) {
  ScriptedJump dlg;
  dlg.script = [&](ScriptedJump* d) {
    *offered = d->text();
    d->SetDlgItemText(kIdJumpNumber, number);
    pressKey(VK_RETURN);
  };
  return JumpCommand(edit, dlg);
}

TEST_F(EditCommands, JumpClampsToTheLastSentenceAndRemembersIt) {
  Sentences(120);
  SetLastJumpNumber(1);
  std::string offered;
  EXPECT_EQ(jumpEntering(edit, "500", &offered), 120);
  EXPECT_EQ(offered, "1");
  std::uint32_t s;
  int p, side;
  edit.GetCaret(&s, &p, &side);
  EXPECT_EQ(s, 120u);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), 120u);
  EXPECT_EQ(LastJumpNumber(), 120);
  EXPECT_EQ(jumpEntering(edit, "7", &offered), 7);
  EXPECT_EQ(offered, "120");
  EXPECT_EQ(LastJumpNumber(), 7);
}

TEST_F(EditCommands, TheJumpDialogRefusesNumbersOutsideItsRange) {
  Sentences(20);
  SetLastJumpNumber(4);
  edit.MoveCaret(2, 1, 0);
  std::vector<std::pair<std::string, bool>> results;
  ScriptedJump dlg;
  dlg.script = [&](ScriptedJump* d) {
    for (const char* n : {"0", "10000", "-3", "9999", "1"}) results.emplace_back(n, d->enter(n));
    pressKey(VK_ESCAPE);
  };
  EXPECT_EQ(JumpCommand(edit, dlg), 0);
  const std::vector<std::pair<std::string, bool>> want = {
      {"0", false}, {"10000", false}, {"-3", false}, {"9999", true}, {"1", true}};
  EXPECT_EQ(results, want);
  ASSERT_EQ(afxtest::boxes.size(), 3u);  // the range check said why, each time
  EXPECT_NE(std::string(afxtest::boxes[0].text).find("9999"), std::string::npos);
  // Cancel: no jump and the number is not remembered.
  EXPECT_EQ(LastJumpNumber(), 4);
  std::uint32_t s;
  int p, side;
  edit.GetCaret(&s, &p, &side);
  EXPECT_EQ(s, 2u);
}

}  // namespace
