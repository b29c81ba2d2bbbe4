// The tree control: items kept by the control, the rows shown (the children
// of expanded items), keys and clicks, notices to the parent and painting.
#include <algorithm>
#include <cstring>

#include "platform/afx/afxcmn.h"
#include "src/afximpl.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CControlWnd)

struct AfxTreeNode {
  CString text;
  // Null only in the hidden root. Top items have the root as parent, so walks upward stop at
  // m_root.
  AfxTreeNode* parent = nullptr;
  // In display order and not owning; m_nodes owns the items.
  std::vector<AfxTreeNode*> children;
  // Stays set when the last child is deleted, so code that needs open children tests the list too.
  bool expanded = false;
  DWORD_PTR data = 0;
};

namespace {

// Odd, so the box has a middle pixel with 4 on either side.
constexpr int kButton = 9;   // the +/- box

// The column (in indents) where an item's text begins.
int levelOf(DWORD style, int depth) {
  // The extra column exists only if lines or buttons would use it. Without it a top item has level
  // 0 and gets neither a line nor a button.
  bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
  return depth + (rootColumn ? 1 : 0);
}

void dottedV(HDC dc, int x, int y0, int y1, COLORREF c) {
  // Dots fall on even coordinates whatever the start: from 5 they go to 6, 8, 10. Pieces drawn row
  // by row therefore join into one even pattern.
  for (int y = y0 + ((y0 & 1) ? 1 : 0); y < y1; y += 2) SetPixel(dc, x, y, c);
}

void dottedH(HDC dc, int x0, int x1, int y, COLORREF c) {
  for (int x = x0 + ((x0 & 1) ? 1 : 0); x < x1; x += 2) SetPixel(dc, x, y, c);
}

// These are marker values, not addresses of nodes, and must not be dereferenced.
bool isPlace(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST; }

}  // namespace

// The root counts as expanded so its children are shown. It is in neither m_nodes nor m_live, so
// owns() refuses it as an item.
CTreeCtrl::CTreeCtrl() : m_root(std::make_unique<AfxTreeNode>()) { m_root->expanded = true; }

CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysTreeView32", nullptr, style, rect, parent, id);
}

// from must really be a tree control, as the cast is not checked. The root has to move together
// with the nodes, because the top items point to it as their parent. The selection is cleared in
// the other control, which no longer holds that item.
void CTreeCtrl::takeState(CControlWnd& from) {
  CTreeCtrl& t = static_cast<CTreeCtrl&>(from);
  std::swap(m_nodes, t.m_nodes);
  std::swap(m_root, t.m_root);
  std::swap(m_live, t.m_live);
  m_selected = t.m_selected;
  m_nTop = t.m_nTop;
  t.m_selected = nullptr;
}

// Looks the handle up by address without following it, so one left over from a deleted item can be
// tested.
bool CTreeCtrl::owns(HTREEITEM item) const { return item && !isPlace(item) && m_live.count(item) != 0; }

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM insertAfter) {
  AfxTreeNode* p = parent == TVI_ROOT || parent == nullptr ? m_root.get() : parent;
  // The parent is checked before any use, because the lines below write into its child list.
  if (p != m_root.get() && !owns(p)) {
    AfxLog("tree %u: InsertItem under an item it does not hold", m_nID);
    return nullptr;
  }
  auto at = p->children.end();
  if (insertAfter == TVI_FIRST) {
    at = p->children.begin();
  } else if (insertAfter != TVI_LAST && insertAfter != nullptr) {
    at = std::find(p->children.begin(), p->children.end(), insertAfter);
    if (at == p->children.end()) {
      AfxLog("tree %u: InsertItem after an item that is not a child of its parent", m_nID);
      return nullptr;
    }
    // insert() puts the new item before the position, so step past the one named: after A in A, B
    // the new item lands at index 1.
    ++at;
  }
  auto node = std::make_unique<AfxTreeNode>();
  node->text = CString(text ? text : "");
  node->parent = p;
  AfxTreeNode* n = node.get();
  p->children.insert(at, n);
  // The node is a heap object of its own, so the handle stays the same when m_nodes grows.
  m_nodes.push_back(std::move(node));
  m_live.insert(n);
  updateScroll();
  Invalidate();
  return n;
}

// Only takes the items out of m_live. The nodes must still exist during this walk, and DeleteItem
// frees them afterwards.
void CTreeCtrl::removeSubtree(HTREEITEM item) {
  for (AfxTreeNode* c : item->children) removeSubtree(c);
  m_live.erase(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  // Emptying the whole tree sends the parent no selection notice.
  if (item == TVI_ROOT || item == nullptr) {
    m_nodes.clear();
    m_live.clear();
    m_root->children.clear();
    m_selected = nullptr;
    m_nTop = 0;
    updateScroll();
    Invalidate();
    return TRUE;
  }
  if (!owns(item)) return FALSE;
  // A selection inside the removed items moves to the row shown before them.
  for (HTREEITEM s = m_selected; s && s != m_root.get(); s = s->parent)
    if (s == item) {
      // Asked while the item is still in the rows, since after removal it has no row before it.
      HTREEITEM before = GetPrevVisibleItem(item);
      // Cleared before select(), so the notices name no old item and a refusal by the parent
      // leaves nothing selected instead of an item about to be freed.
      m_selected = nullptr;
      if (before) select(before, TVC_UNKNOWN);
      break;
    }
  auto& siblings = item->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), item));
  removeSubtree(item);
  // Frees every node that removeSubtree took out of m_live, in one pass. This has to come after
  // the unlinking, which still reads item->parent.
  std::erase_if(m_nodes, [this](const std::unique_ptr<AfxTreeNode>& n) { return m_live.count(n.get()) == 0; });
  updateScroll();
  Invalidate();
  return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const { return owns(item) ? item->text : CString(); }

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
  if (!owns(item)) return FALSE;
  item->text = CString(text ? text : "");
  Invalidate();
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const { return owns(item) ? item->data : 0; }

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  if (!owns(item)) return FALSE;
  item->data = data;
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const {
  if (!owns(item)) return 0;
  UINT s = (item == m_selected ? TVIS_SELECTED : 0) | (item->expanded ? TVIS_EXPANDED : 0);
  return s & stateMask;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const { return owns(item) && !item->children.empty(); }

// Built anew at each call, so nothing has to be kept in step with the tree. Each stack entry holds
// a node and the index of its next child. With A open over A1, and B after it, the rows are A, A1,
// B.
std::vector<HTREEITEM> CTreeCtrl::shownRows() const {
  std::vector<HTREEITEM> rows;
  rows.reserve(m_nodes.size());
  // Depth first; the children of an expanded item follow it.
  std::vector<std::pair<const AfxTreeNode*, size_t>> stack{{m_root.get(), 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->children.size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before the push below, because emplace_back can move the stack and
    // invalidate both references.
    AfxTreeNode* c = node->children[next++];
    rows.push_back(c);
    if (c->expanded && !c->children.empty()) stack.emplace_back(c, 0);
  }
  return rows;
}

// Gives -1 for an item under a collapsed one. Rows count from the top of the tree, not from the
// scrolled view.
int CTreeCtrl::rowOf(HTREEITEM item) const {
  std::vector<HTREEITEM> rows = shownRows();
  auto it = std::find(rows.begin(), rows.end(), item);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// 0 for a top item. The item has to be one the tree holds, as it is followed unchecked.
int CTreeCtrl::depthOf(HTREEITEM item) const {
  int d = 0;
  for (const AfxTreeNode* p = item->parent; p && p != m_root.get(); p = p->parent) ++d;
  return d;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  // These codes do not look at item, so they are answered before it is checked.
  switch (code) {
    case TVGN_ROOT: return m_root->children.empty() ? nullptr : m_root->children.front();
    case TVGN_CARET: return m_selected;
    case TVGN_FIRSTVISIBLE: {
      std::vector<HTREEITEM> rows = shownRows();
      return m_nTop < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(m_nTop)] : nullptr;
    }
    default: break;
  }
  // A null or root handle stands for the hidden root here, and owns() would refuse it below.
  if (code == TVGN_CHILD && (item == nullptr || item == TVI_ROOT)) return GetRootItem();
  if (!owns(item)) return nullptr;
  const auto& siblings = item->parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), item);
  switch (code) {
    case TVGN_NEXT: return at + 1 < siblings.end() ? *(at + 1) : nullptr;
    case TVGN_PREVIOUS: return at != siblings.begin() ? *(at - 1) : nullptr;
    case TVGN_PARENT: return item->parent == m_root.get() ? nullptr : item->parent;
    case TVGN_CHILD: return item->children.empty() ? nullptr : item->children.front();
    // Visible means having a row, even one scrolled out of view. An item under a collapsed one has
    // no neighbours of this kind.
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      std::vector<HTREEITEM> rows = shownRows();
      auto r = std::find(rows.begin(), rows.end(), item);
      if (r == rows.end()) return nullptr;
      if (code == TVGN_NEXTVISIBLE) return r + 1 < rows.end() ? *(r + 1) : nullptr;
      return r != rows.begin() ? *(r - 1) : nullptr;
    }
    default: return nullptr;
  }
}

LRESULT CTreeCtrl::notify(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem) {
  CWnd* parent = GetParent();
  // Without a parent or a window the answer is 0, which callers take as consent.
  if (!parent || !m_hWnd) return 0;
  NMTREEVIEW nm;
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = m_nID;
  nm.hdr.code = code;
  nm.action = action;
  nm.itemOld.hItem = oldItem;
  // Each item travels with the data value set for it, or 0 when there is no item.
  nm.itemOld.lParam = static_cast<LPARAM>(owns(oldItem) ? oldItem->data : 0);
  nm.itemNew.hItem = newItem;
  nm.itemNew.lParam = static_cast<LPARAM>(owns(newItem) ? newItem->data : 0);
  nm.itemNew.state = newItem ? GetItemState(newItem, TVIS_SELECTED | TVIS_EXPANDED) : 0;
  // Sent, not posted, so nm can live on the stack. The parent must not keep its address.
  return parent->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(&nm));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!owns(item) || item->children.empty()) return FALSE;
  // Codes other than toggle and expand collapse the item.
  bool want = code == TVE_TOGGLE ? !item->expanded : code == TVE_EXPAND;
  // Already in the wanted state: success, with no notices sent.
  if (want == item->expanded) return TRUE;
  UINT action = want ? TVE_EXPAND : TVE_COLLAPSE;
  // A nonzero answer forbids the change, so this must be asked before anything is altered.
  if (notify(TVN_ITEMEXPANDING, action, nullptr, item)) return FALSE;
  item->expanded = want;
  // A selection hidden by the collapse moves to the collapsed item.
  if (!want)
    for (HTREEITEM s = m_selected ? m_selected->parent : nullptr; s && s != m_root.get(); s = s->parent)
      if (s == item) {
        select(item, TVC_UNKNOWN);
        break;
      }
  notify(TVN_ITEMEXPANDED, action, nullptr, item);
  updateScroll();
  Invalidate();
  return TRUE;
}

// A null item clears the selection. The parent is asked while the old item is still selected and
// told once the new one is. Choosing the selected item again sends neither notice but still
// scrolls to it.
BOOL CTreeCtrl::select(HTREEITEM item, UINT action) {
  if (item && !owns(item)) return FALSE;
  if (item == m_selected) {
    if (item) EnsureVisible(item);
    return TRUE;
  }
  HTREEITEM old = m_selected;
  if (notify(TVN_SELCHANGING, action, old, item)) return FALSE;
  m_selected = item;
  if (item) EnsureVisible(item);
  Invalidate();
  notify(TVN_SELCHANGED, action, old, item);
  return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  if (!owns(item)) return FALSE;
  // Opening an ancestor goes through Expand, so the parent gets its notices. This comes before
  // rowOf, as a hidden item has no row.
  for (AfxTreeNode* p = item->parent; p && p != m_root.get(); p = p->parent)
    if (!p->expanded) Expand(p, TVE_EXPAND);
  int row = rowOf(item);
  int rows = std::max(1, static_cast<int>(GetVisibleCount()));
  // Scrolls no further than needed: with 10 rows in view from row 0, row 12 gives 12 - 10 + 1 = 3
  // and becomes the last one shown.
  if (row < m_nTop) scrollTo(row);
  else if (row >= m_nTop + rows) scrollTo(row - rows + 1);
  return TRUE;
}

int CTreeCtrl::itemHeight() const {
  afx::MeasureDc m;
  return afx::lineHeight(m.dc) + 2;
}

// Counts whole rows only: 105 pixels at 20 each give 5. The result can be 0, so callers raise it
// to at least 1.
UINT CTreeCtrl::GetVisibleCount() const {
  if (!m_hWnd) return 0;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  return static_cast<UINT>(std::max(0, static_cast<int>(rc.bottom - rc.top) / itemHeight()));
}

void CTreeCtrl::scrollTo(int top) {
  int count = static_cast<int>(shownRows().size());
  int rows = std::max(1, static_cast<int>(GetVisibleCount()));
  // The last page stays full: 30 rows with 10 in view allow a top row of at most 20. Callers can
  // pass any number.
  top = std::clamp(top, 0, std::max(0, count - rows));
  if (top == m_nTop) return;
  m_nTop = top;
  updateScroll();
  Invalidate();
}

void CTreeCtrl::updateScroll() {
  if (!m_hWnd || !(m_style & WS_VSCROLL)) return;
  int count = static_cast<int>(shownRows().size());
  int rows = std::max(1, static_cast<int>(GetVisibleCount()));
  // Rows may have gone since the last call, so the top row is pulled back into range first.
  m_nTop = std::clamp(m_nTop, 0, std::max(0, count - rows));
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // With a page set, a scroll bar ends at nMax - nPage + 1. For 30 rows and a page of 10 that is
  // 29 - 10 + 1 = 20, the same limit as in scrollTo.
  si.nMax = std::max(0, count - 1);
  si.nPage = static_cast<UINT>(rows);
  si.nPos = m_nTop;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

// Fails for an item hidden by a collapsed ancestor. One that is merely scrolled away gets a
// rectangle outside the client area, with a negative y when it lies above.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  if (!rect || !owns(item)) return FALSE;
  int row = rowOf(item);
  if (row < 0) return FALSE;
  int h = itemHeight();
  RECT client{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  int y = (row - m_nTop) * h;
  if (!textOnly) {
    *rect = RECT{client.left, y, client.right, y + h};
    return TRUE;
  }
  // Label position and width follow the same sums as paint(), so clicks land on what is drawn.
  // Change both together.
  int x = levelOf(m_style, depthOf(item)) * m_nIndent + 1;
  afx::MeasureDc m;
  int w = afx::widthOf(m.dc, item->text.c_str(), item->text.GetLength());
  *rect = RECT{x, y, x + w + 4, y + h};
  return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
  if (flags) *flags = TVHT_NOWHERE;
  int h = itemHeight();
  // Without this a y of -5 would divide to 0 and hit the top row.
  if (pt.y < 0) return nullptr;
  std::vector<HTREEITEM> rows = shownRows();
  int row = m_nTop + pt.y / h;
  if (row >= static_cast<int>(rows.size())) return nullptr;
  HTREEITEM item = rows[static_cast<size_t>(row)];
  RECT label;
  GetItemRect(item, &label, TRUE);
  int level = levelOf(m_style, depthOf(item));
  UINT f = TVHT_ONITEMINDENT;
  if (pt.x >= label.left && pt.x < label.right) {
    f = TVHT_ONITEMLABEL;
  } else if (pt.x >= label.right) {
    f = TVHT_ONITEMRIGHT;
  } else if (level > 0 && (m_style & TVS_HASBUTTONS) && !item->children.empty()) {
    int cx = (level - 1) * m_nIndent + m_nIndent / 2;
    // Reaches one pixel beyond the box, 9 / 2 + 1 = 5 on either side of its middle.
    if (std::abs(pt.x - cx) <= kButton / 2 + 1) f = TVHT_ONITEMBUTTON;
  }
  if (flags) *flags = f;
  return item;
}

// True means the key was used up, even if nothing changed. An empty tree uses none.
bool CTreeCtrl::key(UINT vk) {
  std::vector<HTREEITEM> rows = shownRows();
  if (rows.empty()) return false;
  // -1 also stands for no selection, and Down then goes to row 0.
  int row = m_selected ? rowOf(m_selected) : -1;
  // One less than a page, so a row of the old view stays in sight.
  int page = std::max(1, static_cast<int>(GetVisibleCount()) - 1);
  int last = static_cast<int>(rows.size()) - 1;
  auto go = [&](int r) { select(rows[static_cast<size_t>(std::clamp(r, 0, last))], TVC_BYKEYBOARD); };
  switch (vk) {
    case VK_UP: go(row < 0 ? 0 : row - 1); return true;
    case VK_DOWN: go(row + 1); return true;
    case VK_PRIOR: go(row < 0 ? 0 : row - page); return true;
    case VK_NEXT: go(row + page); return true;
    case VK_HOME: go(0); return true;
    case VK_END: go(last); return true;
    // Left closes an open item, and on any other goes to its parent. Right opens a closed item,
    // and on an open one goes to its first child.
    case VK_LEFT:
      if (!m_selected) return true;
      if (m_selected->expanded && !m_selected->children.empty()) Expand(m_selected, TVE_COLLAPSE);
      else if (m_selected->parent != m_root.get()) select(m_selected->parent, TVC_BYKEYBOARD);
      return true;
    case VK_RIGHT:
      if (!m_selected || m_selected->children.empty()) return true;
      if (!m_selected->expanded) Expand(m_selected, TVE_EXPAND);
      else select(m_selected->children.front(), TVC_BYKEYBOARD);
      return true;
    case VK_ADD:
    case VK_SUBTRACT:
      if (m_selected) Expand(m_selected, vk == VK_ADD ? TVE_EXPAND : TVE_COLLAPSE);
      return true;
    case VK_RETURN: notify(NM_RETURN); return true;
    default: return false;
  }
}

LRESULT CTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (key(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus();
      UINT flags = 0;
      HTREEITEM hit = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), &flags);
      // The button opens or closes without selecting and without a click notice. Both halves of a
      // double click come through here, so two quick clicks toggle twice.
      if (hit && flags == TVHT_ONITEMBUTTON) {
        Expand(hit, TVE_TOGGLE);
        return 0;
      }
      // Selection comes before the click notice, so the parent already sees the new item selected.
      if (hit && flags == TVHT_ONITEMLABEL) select(hit, TVC_BYMOUSE);
      if (message == WM_LBUTTONDOWN) {
        notify(NM_CLICK);
      } else if (!notify(NM_DBLCLK) && hit && flags == TVHT_ONITEMLABEL) {
        // A double click the parent leaves alone opens or closes the item.
        Expand(hit, TVE_TOGGLE);
      }
      return 0;
    }
    case WM_VSCROLL: {
      int rows = std::max(1, static_cast<int>(GetVisibleCount()));
      switch (LOWORD(wParam)) {
        case SB_LINEUP: scrollTo(m_nTop - 1); break;
        case SB_LINEDOWN: scrollTo(m_nTop + 1); break;
        case SB_PAGEUP: scrollTo(m_nTop - rows); break;
        case SB_PAGEDOWN: scrollTo(m_nTop + rows); break;
        case SB_TOP: scrollTo(0); break;
        // Any number past the end will do, as scrollTo clamps it to the last page.
        case SB_BOTTOM: scrollTo(1 << 30); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: scrollTo(static_cast<short>(HIWORD(wParam))); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // A wheel value of 240 is 2 steps and moves the view 6 rows up; a negative one moves it
      // down.
      scrollTo(m_nTop - 3 * (static_cast<short>(HIWORD(wParam)) / 120));
      return 0;
    case WM_SIZE:
      // A new height changes how many rows fit, and with that the page and the furthest top row.
      updateScroll();
      Invalidate();
      break;
    default: break;
  }
  return CControlWnd::WindowProc(message, wParam, lParam);
}

void CTreeCtrl::paint(HDC dc, const RECT& rc) {
  bool enabled = IsWindowEnabled();
  afx::fill(dc, rc, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  bool focus = m_hWnd && ::GetFocus() == m_hWnd;
  COLORREF lines = GetSysColor(COLOR_GRAYTEXT);
  COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  int h = itemHeight();
  std::vector<HTREEITEM> rows = shownRows();
  // Starts at the scrolled top row and includes a last row that fits only in part.
  for (int r = m_nTop, y = rc.top; r < static_cast<int>(rows.size()) && y < rc.bottom; ++r, y += h) {
    HTREEITEM item = rows[static_cast<size_t>(r)];
    int level = levelOf(m_style, depthOf(item));
    int mid = y + h / 2;
    if (m_style & TVS_HASLINES) {
      // The lines of the ancestors that have more children below this row.
      int col = level - 1;
      // Goes from the item up through its ancestors, one column to the left each time. At depth 2
      // with a root column, level is 3: the item's own line is in column 2, its parent's in 1, the
      // top item's in 0. Without a root column the top item would get -1 and the walk ends first.
      for (const AfxTreeNode* a = item; a->parent && col >= 0; a = a->parent, --col) {
        const auto& sib = a->parent->children;
        bool more = sib.back() != a;
        int x = col * m_nIndent + m_nIndent / 2;
        if (a == item) {
          bool firstRoot = a->parent == m_root.get() && sib.front() == a;
          // The very first item has nothing above, so its line starts at the middle. A last child
          // has nothing below, so its line stops there and makes a corner.
          dottedV(dc, x, firstRoot ? mid : y, more ? y + h : mid + 1, lines);
          dottedH(dc, x, x + m_nIndent / 2 + 1, mid, lines);
        } else if (more) {
          dottedV(dc, x, y, y + h, lines);
        }
        if (a->parent == m_root.get()) break;
      }
    }
    if ((m_style & TVS_HASBUTTONS) && level > 0 && !item->children.empty()) {
      int cx = (level - 1) * m_nIndent + m_nIndent / 2;
      RECT box{cx - kButton / 2, mid - kButton / 2, cx + kButton / 2 + 1, mid + kButton / 2 + 1};
      // Filled after the lines are drawn, so that they do not show through the box.
      afx::fill(dc, box, COLOR_WINDOW);
      FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
      afx::line(dc, cx - 2, mid, cx + 3, mid, ink);
      // The upright stroke turns the minus into a plus.
      if (!item->expanded) afx::line(dc, cx, mid - 2, cx, mid + 3, ink);
    }
    int x = level * m_nIndent + 1;
    RECT label{x, y, x + afx::widthOf(dc, item->text.c_str(), item->text.GetLength()) + 4, y + h};
    COLORREF textInk = ink;
    if (item == m_selected) {
      // Without the focus the selection is marked only if the style asks for it, and then in the
      // button colour with normal ink.
      if (focus) {
        afx::fill(dc, label, COLOR_HIGHLIGHT);
        textInk = GetSysColor(COLOR_HIGHLIGHTTEXT);
        afx::focusFrame(dc, label);
      } else if (m_style & TVS_SHOWSELALWAYS) {
        afx::fill(dc, label, COLOR_BTNFACE);
      }
    }
    RECT text = label;
    text.left += 2;
    afx::textIn(dc, item->text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, textInk);
  }
}
