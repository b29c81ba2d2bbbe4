// The real editor control in an owner window (headless unless the test
// starts an X server), the editor's message output recorded, and a compact
// picture of a source line's phrase marks.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "busy_rules.h"
#include "edit_fixture.h"
#include "editor_app/edit_commands.h"
#include "editor_app/phrase_commands.h"
#include "message_double.h"

namespace viewtest {

class ViewEdit : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    if (!x11_) bridge::Headless();
    ASSERT_NO_FATAL_FAILURE(textlib::edittest::ShowInOwner(owner, edit, nullptr, w_, h_));
    bridge::Pump();
  }
  void TearDown() override {
    if (edit.m_hWnd) edit.DestroyWindow();
    if (owner.m_hWnd) owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  // Sentence 1's source; sentence 1 has the translation "A B C." with a
  // correspondence mark on its first character.
  void Source(const std::string& text) {
    edit.SetText(1, text.c_str(), 0);
    edit.SetText(1, "A B C.", 1);
    edit.Store().SetCharAttr(1, 1, textlib::kDefaultAttr | 0x400, 1);
    edit.Store().CommitLine();
    edit.SetSentenceStatus(1, 0);
  }
  void Select(int a, int b, std::uint32_t s = 1) { edit.Layout()->SetSelection({s, static_cast<std::uint16_t>(a), 0}, {s, static_cast<std::uint16_t>(b), 0}, 0); }
  void Caret(int pos, std::uint32_t s = 1) { edit.MoveCaret(s, pos, 0); }
  // One letter a character: '.' plain, '1' level 1, '2' level 2 (inside
  // level 1), '_' a separator; upper case 'N' for a no-translation level.
  std::string Marks(std::uint32_t s = 1) {
    std::string out;
    textlib::SentenceStore& st = edit.Store();
    for (int i = 1; i <= edit.GetLineLength(s, 0); ++i) {
      textlib::CharCell c;
      st.GetCharCell(static_cast<int>(s), i, &c, 0);
      const std::uint16_t a = st.GetCharAttr(static_cast<int>(s), i, 0);
      if (c.code == editor::kSeparatorCode) out += '_';
      else if (a & 0x800) out += (a & 0x2000) ? 'M' : '2';
      else if (a & 0x400) out += (a & 0x1000) ? 'N' : '1';
      else out += a == textlib::kDefaultAttr ? '.' : '?';
    }
    return out;
  }
  std::uint16_t User(int pos, std::uint32_t s = 1) { return edit.Store().GetCharUserWord(static_cast<int>(s), pos, 0); }
  int CaretPos() {
    std::uint32_t s;
    int p, side;
    edit.GetCaret(&s, &p, &side);
    return p;
  }
  // Whether the view enables the command in that run state: its rule over
  // the control's state, as the view's update handler reads it.
  bool Enabled(unsigned id, int runState, bool hasEdit = true) {
    vexa::BusyState b;
    b.runState = runState;
    if (hasEdit) {
      b.hasEdit = true;
      b.selection = edit.GetSelectionState();
      std::uint32_t s = 0;
      int pos = 0, side = 0;
      edit.GetCaret(&s, &pos, &side);
      b.caretSide = side;
      b.caretInPhrase = side == 0 && (edit.Store().GetCharAttr(static_cast<int>(s), pos, 0) & 0x400);
      b.editorTest = editor::EditorTest(id, edit);
    }
    return vexa::BusyRuleHolds(editor::CommandRule(id), b);
  }
  // The last status text (empty when none).
  std::string LastStatus() const { return presenter.statuses.empty() ? "" : presenter.statuses.back(); }

  bool x11_ = false;
  int w_ = 600, h_ = 6 + 10 * 16;
  CWnd owner;
  textlib::WEdit edit;
  editortest::RecordingPresenter presenter;
};

}  // namespace viewtest
