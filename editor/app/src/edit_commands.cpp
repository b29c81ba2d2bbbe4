// Editing, find and jump commands of the view over the editor control.
#include "editor_app/edit_commands.h"

#include <algorithm>

#include "editor_app/phrase_commands.h"

namespace editor {

namespace {

constexpr int kJumpMax = 9999;
int g_lastJump = 1;

bool sentenceSelection(textlib::WEdit& e) { return (e.GetSelectionState() & textlib::kSelSentences) != 0; }

}  // namespace

int CommandRule(unsigned id) {
  switch (id) {
    case kIdEditSelectAll:
    case kIdJump:
    case kIdTranslationLock:
    case kIdTranslationUnlock: return 1;
    case kIdFind:
    case kIdReplace: return 3;
    case kIdEditUndo:
    case kIdEditCut:
    case kIdEditCopy:
    case kIdEditPaste:
    case kIdFindNext: return 8;
    case kIdPhraseSpecify:
    case kIdSpecifyNoTranslate: return 7;
    // The release command and any id with a phrase kind share rule 6; other ids get 0.
    default: return id == kIdPhraseRelease || PhraseKindOfCommand(id) >= 0 ? 6 : 0;
  }
}

bool EditorTest(unsigned id, textlib::WEdit& e) {
  switch (id) {
    case kIdEditUndo: return e.CanUndo() != 0;
    case kIdEditCut:
    case kIdEditCopy: return e.GetSelectionKind() != 0;
    case kIdEditPaste: return e.CanPaste();
    // Needs a search text from before and a selection without the sentence flag.
    case kIdFindNext: return !sentenceSelection(e) && !e.FindText().empty();
    default: return true;
  }
}

void SelectAllCommand(textlib::WEdit& e) {
  if (!e.Layout() || e.GetSentenceCount() < 1) return;
  const std::uint16_t both = textlib::kSelSentences | textlib::kSelSource | textlib::kSelTranslation;
  // With all three flags set, the whole of both sides is requested directly, without looking at
  // the caret.
  if ((e.GetSelectionState() & both) == both) {
    e.SelectAll(2);
    return;
  }
  std::uint32_t s = 0;
  int p = 0, side = 0;
  e.GetCaret(&s, &p, &side);
  // A second press finds the caret's side selected whole already.
  const textlib::SelectionRecord before = e.Layout()->Selection();
  e.SelectAll(side == 1 ? 1 : 0);
  // The first press selects the caret's side. If that changes nothing and something was selected
  // before, it was the second press, and the selection widens to mode 2.
  if (before.state != 0 && e.Layout()->Selection() == before) e.SelectAll(2);
}

void CJumpDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdJumpNumber, m_number);
  // Checked when the dialog's data is read back on OK; a number outside the range keeps the dialog
  // open.
  DDV_MinMaxInt(dx, m_number, 1, kJumpMax);
}

int LastJumpNumber() { return g_lastJump; }
void SetLastJumpNumber(int number) { g_lastJump = number; }

int JumpCommand(textlib::WEdit& e, CJumpDlg& dialog) {
  dialog.m_number = g_lastJump;
  // Cancelling returns 0 and leaves the remembered number as it was.
  if (dialog.DoModal() != IDOK) return 0;
  g_lastJump = dialog.m_number;
  const int count = e.GetSentenceCount();
  if (count < 1) return 0;
  // The clamped number is also the one remembered: 500 in a text of 120 sentences goes to 120, and
  // the next dialog starts with 120. An empty text returns earlier and keeps the number as typed.
  if (g_lastJump > count) g_lastJump = count;
  const std::uint32_t s = static_cast<std::uint32_t>(g_lastJump);
  e.ScrollToSentence(s);
  e.MoveCaret(s, 1, 0);
  return g_lastJump;
}

}  // namespace editor
