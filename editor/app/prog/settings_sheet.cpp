// The settings command of the view: the settings sheet, then the automation
// client told that it closed.
#include "vexa1je3.h"

namespace vexa {

namespace {
const UINT g_setupClose = RegisterWindowMessage("WM_TRNSSETUPCLOSE");
}  // namespace

// The settings sheet is not part of this program yet: nothing to edit, so
// the command goes straight to the client's notification.
int RunSettingsSheet(int /*spellFirst*/) { return IDCANCEL; }

void CBrindoView::OnSettings() {
  RunSettingsSheet(0);
  CBrindoDoc* doc = dynamic_cast<CBrindoDoc*>(GetDocument());
  if (doc && doc->ClientWindow()) ::PostMessage(static_cast<HWND>(doc->ClientWindow()), g_setupClose, 0, 0);
}

}  // namespace vexa
