// The view's editing, find and jump commands: when each is available, which
// range select all takes, and the jump dialog with its remembered number.
// The commands themselves forward to the editor control.
#pragma once
#include "platform/afx/afxdlgs.h"
#include "textlib/control/wedit.h"

namespace editor {

enum EditCommand : unsigned {
  kIdEditCopy = 57634,
  kIdEditCut = 57635,
  kIdEditPaste = 57637,
  kIdEditSelectAll = 57642,
  kIdEditUndo = 57643,
  kIdFind = 32778,
  kIdReplace = 32781,
  kIdFindNext = 32783,
  kIdJump = 32786,
};

// The busy rule (1 to 8, as the view's update handlers apply them) of a
// command of the editing or the phrase family; 0 for other ids.
int CommandRule(unsigned id);
// The editor control's own test that rule 8 adds: something selected for
// cut and copy, the clipboard for paste, a step to undo, and for find next
// a find string and no whole-sentence selection. True for other commands.
bool EditorTest(unsigned id, textlib::WEdit& edit);

// Select all: the caret's side; everything when both sides are selected
// already or when the caret's side is selected whole (the second press).
void SelectAllCommand(textlib::WEdit& edit);

// The jump dialog (template 149): a sentence number from 1 to 9999.
enum JumpDialogIds : int { kJumpTemplate = 149, kIdJumpNumber = 1118 };

class CJumpDlg : public CDialog {
 public:
  explicit CJumpDlg(CWnd* parent = nullptr) : CDialog(kJumpTemplate, parent) {}
  void DoDataExchange(CDataExchange* dx) override;
  int m_number = 1;
};

// The number the next jump dialog offers (1 at start, for the process's life).
int LastJumpNumber();
void SetLastJumpNumber(int number);

// The jump: the dialog opens with the remembered number; on OK the number,
// clamped to the sentence count, is remembered, scrolled to and the caret
// put on its first source character. The sentence jumped to, 0 on cancel.
int JumpCommand(textlib::WEdit& edit, CJumpDlg& dialog);

}  // namespace editor
