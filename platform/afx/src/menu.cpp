// Menus, popup menus and accelerator tables.
#include <map>
#include <memory>

#include "platform/afx/afxresource.h"
#include "platform/afx/afxwin.h"
#include "src/afximpl.h"

namespace {

// One CMenu object per menu handed out by FromHandle and GetSubMenu.
std::map<AfxMenuData*, std::unique_ptr<CMenu>>& wrappers() {
  // The map is allocated once and never deleted, so wrappers handed out stay usable even while
  // other static objects are being destroyed at exit.
  static auto* m = new std::map<AfxMenuData*, std::unique_ptr<CMenu>>;
  return *m;
}

// Gives the same CMenu for the same menu data on each call. The wrapper holds a share of the data,
// so the address used as its key cannot be freed and taken by another menu meanwhile. The map owns
// the wrapper, so callers must not delete it.
CMenu* wrap(const std::shared_ptr<AfxMenuData>& d) {
  if (!d) return nullptr;
  auto& w = wrappers()[d.get()];
  if (!w) {
    w = std::make_unique<CMenu>();
    w->data_ = d;
  }
  return w.get();
}

// With MF_POPUP, idOrPopup has to be the address of a CMenu, not a menu handle. The item takes a
// share of that menu's data, so the CMenu object itself may go away afterwards.
AfxMenuItem makeItem(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  AfxMenuItem it;
  // MF_BYPOSITION only tells how the caller addressed the item, so it is not kept as a property of
  // the item.
  it.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    CMenu* sub = reinterpret_cast<CMenu*>(idOrPopup);
    if (sub) it.popup = sub->data_;
    it.id = static_cast<UINT>(-1);
  } else {
    it.id = static_cast<UINT>(idOrPopup);
  }
  if (text) it.text = text;
  return it;
}

}  // namespace

// The "&" letter of an item text, folded to upper case; 0 when none.
char afx::mnemonic(const CString& text) {
  // The index advances by AfxCharLength, so a character of several bytes is tested at its first
  // byte only. The bound leaves room for the letter after "&"; a lone "&" at the end marks
  // nothing. "E&xit" gives 'X'.
  for (int i = 0; i + 1 < text.GetLength(); i += AfxCharLength(text.view(), static_cast<size_t>(i)))
    if (text[i] == '&' && text[i + 1] != '&') {
      char c = text[i + 1];
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  return 0;
}

namespace {

using afx::mnemonic;

// Popup items pass this test too, so callers that want a plain command check popup as well.
bool selectable(const AfxMenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

}  // namespace

// Starts an empty menu. The former data is let go here, but it lives on if a popup item or another
// CMenu still shares it.
BOOL CMenu::CreateMenu() {
  data_ = std::make_shared<AfxMenuData>();
  return TRUE;
}

// A menu bar and a popup have the same data; only their use differs.
BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::LoadMenu(UINT id) {
  const afx::MenuRes* r = afx::findMenu(id);
  // A missing resource leaves data_ as it was, so a menu loaded earlier survives the failure.
  if (!r) {
    AfxLog("menu %u is not in the resources", id);
    return FALSE;
  }
  data_ = std::make_shared<AfxMenuData>();
  // The resource is a flat list with depths. stack[d] is the menu that receives items of depth d.
  // The raw pointers stay valid while the item vectors grow, because each popup's data is held by
  // a shared_ptr in its parent's item and does not move.
  std::vector<AfxMenuData*> stack{data_.get()};
  for (int i = 0; i < r->count; ++i) {
    const afx::MenuItemRes& src = r->items[i];
    size_t depth = src.depth < 0 ? 0 : static_cast<size_t>(src.depth);
    // An item can lie at most one level below the last open popup. A depth 1 item right after a
    // depth 0 command finds a stack of one entry, 1 + 1 > 1, and is left out.
    if (depth + 1 > stack.size()) {
      AfxLog("menu %u: item %d lies deeper than its popup", id, i);
      continue;
    }
    // Closes the popups deeper than this item: going from depth 2 back to depth 0 leaves just the
    // root on the stack.
    stack.resize(depth + 1);
    AfxMenuItem it;
    it.flags = src.flags;
    it.id = src.id;
    it.text = src.text ? src.text : "";
    if (src.flags & MF_POPUP) {
      it.popup = std::make_shared<AfxMenuData>();
      it.id = static_cast<UINT>(-1);
    }
    // The item is copied into its menu, but the copy shares the popup data, so the pointer pushed
    // next is the menu that the stored item refers to.
    stack.back()->items.push_back(it);
    if (it.popup) stack.push_back(it.popup.get());
  }
  return TRUE;
}

// Looks up and creates nothing: a menu is found once GetSubMenu has wrapped it. The handle is
// compared as an address and not dereferenced, so a stale one does no harm here.
CMenu* CMenu::FromHandle(HMENU h) {
  auto it = wrappers().find(static_cast<AfxMenuData*>(h));
  return it == wrappers().end() ? nullptr : it->second.get();
}

// By position only this menu is searched, by command its popups too. The result points into the
// owner's item vector and is good until that vector changes. owner is written only when an item is
// found, which InsertMenu relies on.
AfxMenuItem* CMenu::findItem(UINT item, UINT flags, AfxMenuData** owner) const {
  if (!data_) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= data_->items.size()) return nullptr;
    if (owner) *owner = data_.get();
    return &data_->items[item];
  }
  // By command: this menu and its popups, depth first.
  std::vector<AfxMenuData*> todo{data_.get()};
  // A whole menu is scanned before its popups are opened, so a command in this menu wins over the
  // same id inside a popup. The stack takes the last popup first.
  while (!todo.empty()) {
    AfxMenuData* m = todo.back();
    todo.pop_back();
    for (AfxMenuItem& it : m->items) {
      // Popups and separators are no commands, so their ids must not match a search.
      if (!it.popup && it.id == item && !(it.flags & MF_SEPARATOR)) {
        if (owner) *owner = m;
        return &it;
      }
      if (it.popup) todo.push_back(it.popup.get());
    }
  }
  return nullptr;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  if (!data_) return FALSE;
  data_->items.push_back(makeItem(flags, idOrPopup, text));
  return TRUE;
}

// The new item goes before the one addressed, in whichever popup holds it. A position past the
// end, such as 7 in a menu of three or UINT(-1), appends, and so does a command that is not found.
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  if (!data_) return FALSE;
  AfxMenuData* owner = data_.get();
  size_t at = owner->items.size();
  if (flags & MF_BYPOSITION) {
    if (position < at) at = position;
  } else if (AfxMenuItem* it = findItem(position, MF_BYCOMMAND, &owner)) {
    // findItem has set owner to the menu that holds the item, so the index must be taken from that
    // menu's vector and not from this one's.
    at = static_cast<size_t>(it - owner->items.data());
  }
  owner->items.insert(owner->items.begin() + static_cast<long>(at), makeItem(flags, idOrPopup, text));
  return TRUE;
}

// Erasing a popup item drops only the item's share of the submenu; a CMenu that GetSubMenu
// returned for it keeps working.
BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  AfxMenuData* owner = nullptr;
  AfxMenuItem* it = findItem(position, flags, &owner);
  if (!it) return FALSE;
  owner->items.erase(owner->items.begin() + (it - owner->items.data()));
  return TRUE;
}

// The whole item is replaced, state included: a check mark or grey state that is not in flags is
// lost, and a null text leaves the item without one.
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  AfxMenuItem* it = findItem(position, flags);
  if (!it) return FALSE;
  *it = makeItem(flags, idOrPopup, text);
  return TRUE;
}

// Returns the former grey and disabled bits, or UINT(-1) when there is no such item. Only the
// MF_BYPOSITION bit of enable takes part in the search.
UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  AfxMenuItem* it = findItem(item, enable & MF_BYPOSITION);
  if (!it) return static_cast<UINT>(-1);
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are cleared before the new ones are set, so enable without either of them enables
  // the item while its check mark and other flags stay.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

// Works like EnableMenuItem, for the check mark alone.
UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  AfxMenuItem* it = findItem(item, check & MF_BYPOSITION);
  if (!it) return static_cast<UINT>(-1);
  UINT old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  AfxMenuItem* it = findItem(item, flags);
  if (!it) return static_cast<UINT>(-1);
  UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  // For a popup the number of its items is added from bit 8 up: three items add 0x300 to the
  // flags.
  if (it->popup) state |= static_cast<UINT>(it->popup->items.size()) << 8;
  return state;
}

// -1 without a menu, so loops that count up to it do not run.
int CMenu::GetMenuItemCount() const { return data_ ? static_cast<int>(data_->items.size()) : -1; }

// A bad position and a popup both give UINT(-1), a separator gives 0; openMenuBarItem posts no
// command for 0.
UINT CMenu::GetMenuItemID(int pos) const {
  if (!data_ || pos < 0 || pos >= GetMenuItemCount()) return static_cast<UINT>(-1);
  const AfxMenuItem& it = data_->items[static_cast<size_t>(pos)];
  if (it.popup) return static_cast<UINT>(-1);
  return it.flags & MF_SEPARATOR ? 0 : it.id;
}

// A missing item empties text and returns 0, the same as an item without text.
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  AfxMenuItem* it = findItem(item, flags);
  text = it ? it->text : CString();
  return text.GetLength();
}

// For a plain command the popup is null and wrap passes that on, which is how callers tell a
// command from a submenu.
CMenu* CMenu::GetSubMenu(int pos) const {
  if (!data_ || pos < 0 || pos >= GetMenuItemCount()) return nullptr;
  return wrap(data_->items[static_cast<size_t>(pos)].popup);
}

// ---- popup menus -------------------------------------------------------------------

namespace {

// The window of a popup menu while it runs: it takes every key the thread
// gets until an item is chosen or the menu is cancelled.
class CPopupMenuWnd : public CWnd {
 public:
  // Borrowed from TrackPopupMenu, which sets it before the window is created because painting
  // needs it.
  CMenu* menu = nullptr;
  // Position of the highlighted item, -1 while there is none.
  int hot = -1;
  // The command chosen so far; 0 means none, which is what ends or continues the loop in
  // TrackPopupMenu.
  UINT chosen = 0;
  void move(int dir) {
    int n = menu->GetMenuItemCount();
    for (int step = 1; step <= n; ++step) {
      // Wraps round at both ends; n * 2 keeps the sum from going negative. With five items and
      // nothing hot, down gives (-1 + 1 + 10) % 5 = 0 and up gives (0 - 1 + 10) % 5 = 4. The last
      // step comes back to the hot item itself. An empty menu does not enter the loop, so there is
      // no division by zero.
      int i = ((hot < 0 ? (dir > 0 ? -1 : 0) : hot) + dir * step + n * 2) % n;
      if (selectable(menu->data_->items[static_cast<size_t>(i)]) && !menu->data_->items[static_cast<size_t>(i)].popup) {
        hot = i;
        Invalidate();
        return;
      }
    }
  }
  // True when the key ended the menu.
  bool key(const MSG& msg) {
    if (msg.message == WM_KEYDOWN) {
      switch (msg.wParam) {
        case VK_DOWN: move(1); return false;
        case VK_UP: move(-1); return false;
        case VK_ESCAPE: return true;
        case VK_RETURN:
          // Return with nothing highlighted keeps the menu open.
          if (hot >= 0) chosen = menu->GetMenuItemID(hot);
          return hot >= 0;
        default: return false;
      }
    }
    if (msg.message == WM_CHAR) {
      char c = static_cast<char>(msg.wParam);
      // Folded the way mnemonic() folds, so that both cases of the letter match. The first
      // selectable item with the letter wins.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        const AfxMenuItem& it = menu->data_->items[static_cast<size_t>(i)];
        if (selectable(it) && !it.popup && mnemonic(it.text) == c) {
          chosen = it.id;
          return true;
        }
      }
    }
    return false;
  }
  // The mouse points at items and a click on one chooses it.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        if (dc) afx::paintPopup(menu, hot, dc);
        EndPaint(m_hWnd, &ps);
        return 0;
      }
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        // Only the height counts: popupItemAt gives -1 above, below and between rows, and the test
        // for i >= 0 has to come before the item is looked up.
        int i = afx::popupItemAt(menu, GET_Y_LPARAM(lParam));
        bool ok = i >= 0 && selectable(menu->data_->items[static_cast<size_t>(i)]) && !menu->data_->items[static_cast<size_t>(i)].popup;
        if (ok && i != hot) {
          hot = i;
          Invalidate();
        }
        // The loop in TrackPopupMenu sees the choice after this message has been dispatched.
        if (ok && message == WM_LBUTTONUP) chosen = menu->GetMenuItemID(i);
        return 0;
      }
      // Pressing the button does nothing yet; the release chooses.
      case WM_LBUTTONDOWN: return 0;
      default: return CWnd::WindowProc(message, wParam, lParam);
    }
  }
};

}  // namespace

// Runs its own message loop and returns only when the menu has closed. With TPM_RETURNCMD the
// result is the command itself and nothing is posted; otherwise it tells whether something was
// chosen.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* pWnd, const RECT*) {
  if (!data_) return FALSE;
  // The owner window prepares the menu: a frame through its command
  // routing, any other window in its own WM_INITMENUPOPUP (a control that
  // enabled the items itself keeps them so).
  CFrameWnd* frame = pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pWnd) : nullptr;
  // This comes before popupRows measures the menu, because the handlers may change the items.
  if (frame) frame->UpdateMenuCmdUI(this);
  else if (pWnd) pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), 0);
  if (AfxIsUnattended()) {
    AfxLog("popup menu of %d items cancelled: nobody can choose (unattended)", GetMenuItemCount());
    return FALSE;
  }
  // The popup takes the keys while it is open; the window that had them
  // gets them back when it closes.
  HWND focus = ::GetFocus();
  CPopupMenuWnd popup;
  popup.menu = this;
  SIZE size;
  afx::popupRows(this, &size);
  if (!popup.CreateEx(WS_EX_TOPMOST, "#32768", nullptr, WS_POPUP | WS_VISIBLE, CRect(x, y, x + size.cx, y + size.cy), pWnd, 0))
    return FALSE;
  for (;;) {
    MSG msg;
    // WM_QUIT is put back with its exit code so that the loop outside this one ends as well.
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR) {
      if (popup.key(msg)) break;
      continue;
    }
    if (msg.message == WM_LBUTTONDOWN && msg.hwnd != popup.m_hWnd) break;   // a click elsewhere cancels
    // Messages for other windows are passed on as well, so they go on working while the menu is
    // open.
    afx::dispatchTaken(msg, msg.hwnd);
    if (popup.chosen) break;
  }
  UINT id = popup.chosen;
  popup.DestroyWindow();
  // The window may have been destroyed while the loop ran.
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  // Posted and not sent, so the command runs after the menu is gone and this call has returned.
  if (id && pWnd) pWnd->PostMessage(WM_COMMAND, id, 0);
  return id != 0;
}

// ---- accelerators -----------------------------------------------------------------

HACCEL AfxLoadAccelerators(UINT id) {
  // The handle is the address of the resource table itself, so there is nothing to free. The const
  // is cast away only to fit HACCEL; TranslateAccelerator puts it back.
  return const_cast<afx::AccelRes*>(afx::findAccelerators(id));
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
  const afx::AccelRes* t = static_cast<const afx::AccelRes*>(table);
  if (!t || !msg) return 0;
  // Keys pressed together with Alt arrive as WM_SYSKEYDOWN.
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
  bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  bool alt = GetKeyState(VK_MENU) & 0x8000;
  for (int i = 0; i < t->count; ++i) {
    const afx::AccelEntryRes& e = t->entries[i];
    bool match;
    if (e.fVirt & FVIRTKEY) {
      // The modifiers have to match exactly: Ctrl+Shift+S does not fire an entry for Ctrl+S.
      match = keyDown && msg->wParam == e.key && ctrl == ((e.fVirt & FCONTROL) != 0) &&
              shift == ((e.fVirt & FSHIFT) != 0) && alt == ((e.fVirt & FALT) != 0);
    } else {
      // A character entry ignores the modifiers, since the character already reflects them, and it
      // is case-sensitive.
      match = msg->message == WM_CHAR && msg->wParam == e.key;
    }
    if (match) {
      // The high word 1 marks a command that came from an accelerator. It is sent, so it has been
      // handled by the time 1 tells the caller to drop the key.
      SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
      return 1;
    }
  }
  return 0;
}
