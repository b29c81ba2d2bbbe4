// The view's settings commands: the settings sheet, from the menu or on its
// spelling page; an automation client hears when it has closed.
#include "editor_app/setup_sheet.h"
#include "vexa1je3.h"

namespace vexa {

namespace {
const UINT g_trnsSetupClose = RegisterWindowMessage("WM_TRNSSETUPCLOSE");

void runSheet(CBrindoView* view, int spellFirst) {
  {
    editor::CSetupSheet sheet(view);
    sheet.Run(spellFirst);
  }
  auto* doc = static_cast<CBrindoDoc*>(view->GetDocument());
  if (doc && doc->ClientWindow()) PostMessage(static_cast<HWND>(doc->ClientWindow()), g_trnsSetupClose, 0, 0);
}
}  // namespace

void CBrindoView::OnSettings() { runSheet(this, 0); }
void CBrindoView::OnSettingsSpell() { runSheet(this, 1); }

}  // namespace vexa
