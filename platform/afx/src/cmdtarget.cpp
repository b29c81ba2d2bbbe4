// Run-time classes, message maps and command routing.
#include "platform/afx/afxwin.h"

// Finds out at run time what class an object has and which handler takes a command. Classes form a
// chain of base pointers that ends at this entry, and message maps form a similar chain through
// their base map functions. OnCmdMsg walks the maps from the object's own class towards the base
// and either calls the first match or just reports that it exists. CCmdUI::DoUpdate builds on both
// uses to set the state of a menu item or control.
const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // Compares addresses, not names, and starts with the class itself, so a class counts as derived
  // from itself.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The entry with a null pfn ends the loop over entries in OnCmdMsg, and the null base function
  // ends its loop over maps.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr, 0}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      // An entry covers the ids from nID to nLastID, both included.
      if (e->nMessage != WM_COMMAND || e->nCode != nCode || nID < e->nID || nID > e->nLastID) continue;
      // With pHandlerInfo given the call is a question only: it names the target and runs no
      // handler.
      if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
      }
      AfxCall call;
      call.message = WM_COMMAND;
      call.nID = nID;
      call.pExtra = pExtra;
      if (nCode == CN_UPDATE_COMMAND_UI) {
        // The handler may pass the item on to the next target.
        CCmdUI* ui = static_cast<CCmdUI*>(pExtra);
        ui->m_bContinueRouting = FALSE;
        e->pfn(this, call);
        return !ui->m_bContinueRouting;
      }
      LRESULT r = e->pfn(this, call);
      // An extended handler that returns 0 leaves the command unhandled, so the caller can try
      // another target.
      return e->kind == AFX_KIND_EX ? r != 0 : TRUE;
    }
  }
  return FALSE;
}

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  else if (m_pOther) m_pOther->EnableWindow(on);
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  else if (m_pOther) m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::SetText(LPCTSTR text) {
  if (m_pMenu) {
    // ModifyMenu sets the item's flags anew, so the grayed and checked bits are read first and
    // passed back in.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), m_nID, text);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL disableIfNoHandler) {
  if (!pTarget) return FALSE;
  // Cleared before routing, so that afterwards it tells whether a handler called Enable.
  m_bEnableChanged = FALSE;
  BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // System commands (0xF000 and up) are the window system's; others without
  // an update handler are enabled exactly when somebody handles them.
  if (disableIfNoHandler && !m_bEnableChanged && m_nID < 0xF000) {
    AFX_CMDHANDLERINFO info;
    // Passing info makes this a query: the item is enabled if a command handler exists, and the
    // command itself does not run.
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
