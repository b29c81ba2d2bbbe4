// The settings commands of the view: the settings sheet, from the menu
// (32771) or on its spelling page (32772), then the automation client told
// that it closed.
#include "editor_app/setup_sheet.h"
#include "vexa1je3.h"

namespace vexa {

namespace {
const UINT g_setupClose = RegisterWindowMessage("WM_TRNSSETUPCLOSE");

void tellClient(CBrindoView* view) {
  CBrindoDoc* doc = dynamic_cast<CBrindoDoc*>(view->GetDocument());
  if (doc && doc->ClientWindow()) ::PostMessage(static_cast<HWND>(doc->ClientWindow()), g_setupClose, 0, 0);
}
}  // namespace

int RunSettingsSheet(int spellFirst) {
  editor::CSetupSheet sheet(AfxGetMainWnd());
  return sheet.Run(spellFirst);
}

void CBrindoView::OnSettings() {
  RunSettingsSheet(0);
  tellClient(this);
}

void CBrindoView::OnSettingsSpell() {
  RunSettingsSheet(1);
  tellClient(this);
}

}  // namespace vexa
