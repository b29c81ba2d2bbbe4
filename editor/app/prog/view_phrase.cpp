// The view's phrase and lock commands: each forwards to the phrase
// operations on its editor control, which refuse with a beep and a status
// message of their own.
#include "editor_app/edit_commands.h"
#include "editor_app/phrase_commands.h"
#include "vexa1je3.h"

namespace vexa {

void CBrindoView::OnPhraseSpecify() {
  if (m_pEdit) editor::PhraseSpecify(*m_pEdit);
}

void CBrindoView::OnSpecifyNoTranslate() {
  if (m_pEdit) editor::SpecifyNoTranslate(*m_pEdit);
}

void CBrindoView::OnPhraseRelease() {
  if (m_pEdit) editor::PhraseRelease(*m_pEdit);
}

void CBrindoView::SetPhraseKind(int kind) {
  if (m_pEdit) editor::SetPhraseKind(*m_pEdit, kind);
}

void CBrindoView::OnTranslationLock() {
  if (m_pEdit) editor::SetTranslationLock(*m_pEdit, true);
}

void CBrindoView::OnTranslationUnlock() {
  if (m_pEdit) editor::SetTranslationLock(*m_pEdit, false);
}

void CBrindoView::OnUpdateViewCommand(CCmdUI* ui) {
  const unsigned id = ui->m_nID;
  EnableByRule(ui, editor::CommandRule(id), m_pEdit && editor::EditorTest(id, *m_pEdit));
}

}  // namespace vexa
