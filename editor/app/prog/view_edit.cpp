// The view's editing, find and jump commands over its editor control.
#include "editor_app/edit_commands.h"
#include "vexa1je3.h"

namespace vexa {

// Each handler tests m_pEdit first, so a command that arrives while the view has no control does
// nothing.
void CBrindoView::OnEditUndo() {
  if (m_pEdit) m_pEdit->Undo();
}

void CBrindoView::OnEditCut() {
  if (m_pEdit) m_pEdit->Cut();
}

void CBrindoView::OnEditCopy() {
  if (m_pEdit) m_pEdit->Copy();
}

void CBrindoView::OnEditPaste() {
  if (m_pEdit) m_pEdit->Paste(0, 0);
}

void CBrindoView::OnSelectAll() {
  if (m_pEdit) editor::SelectAllCommand(*m_pEdit);
}

void CBrindoView::OnFind() {
  if (m_pEdit) m_pEdit->ShowFindReplaceDialog(1);
}

void CBrindoView::OnReplace() {
  if (m_pEdit) m_pEdit->ShowFindReplaceDialog(0);
}

void CBrindoView::OnFindNext() {
  if (m_pEdit) m_pEdit->FindNext(-1, nullptr, nullptr);
}

void CBrindoView::OnJump() {
  // The control is tested before the dialog is built; dlg lives on the stack and has to last until
  // JumpCommand returns.
  if (!m_pEdit) return;
  editor::CJumpDlg dlg(this);
  editor::JumpCommand(*m_pEdit, dlg);
}

}  // namespace vexa
