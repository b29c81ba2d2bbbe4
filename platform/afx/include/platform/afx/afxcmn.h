// The common controls beyond the standard ones: the tree control and tool tips.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/afx/afxdlgs.h"

// A tool tip: a small window of the info colours showing a text near the
// pointer. Tools are windows (or rectangles of them); RelayEvent hands it
// the mouse messages they get: resting on a tool for the initial delay
// shows its text below the pointer, leaving the tool or pressing a button
// hides it.
class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  ~CToolTipCtrl() override;
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect = nullptr, UINT id = 0);
  void DelTool(CWnd* wnd, UINT id = 0);
  void UpdateTipText(LPCTSTR text, CWnd* wnd, UINT id = 0);
  void RelayEvent(MSG* msg);
  void Activate(BOOL active);
  void SetDelayTime(UINT ms) { m_nDelay = ms; }
  // Shows text with its top-left corner at the screen point; Pop hides it.
  void ShowText(const CString& text, CPoint screen);
  void Pop();
  BOOL IsShown() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint(HDC dc, const RECT& rc);
  UINT m_nDelay = 500;

 private:
  struct Tool { HWND wnd; UINT id; CRect rect; bool whole; CString text; };
  const Tool* toolAt(HWND wnd, CPoint client) const;
  std::vector<Tool> m_tools;
  const Tool* m_pending = nullptr;   // the tool under the pointer, its delay running
  const Tool* m_shown = nullptr;
  BOOL m_bActive = TRUE;
};

struct AfxTreeNode;
typedef AfxTreeNode* HTREEITEM;

// Places of InsertItem.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));

// Styles (a template's TVS_ names).
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

// Expand's actions.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

// GetNextItem's relations.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_CARET = 0x0009;

// Item states.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;

// What HitTest found.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMLABEL;

// Notices to the parent (WM_NOTIFY with an NMTREEVIEW); NM_CLICK,
// NM_DBLCLK and NM_RETURN come with a plain NMHDR.
constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-401);
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402);
constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-405);
constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-406);
// How a selection changed (NMTREEVIEW::action).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  LPTSTR pszText = nullptr;
  int cchTextMax = 0;
  LPARAM lParam = 0;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;   // TVC_ for a selection, TVE_ for an expansion
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag{0, 0};
};

// A tree of labelled items, drawn with lines and +/- buttons: the arrows,
// Home and End move the selection over the shown items, Left and Right (and
// the keypad's - and +) collapse and expand, a click selects, a click on a
// button expands or collapses, a double click tells the parent (NM_DBLCLK)
// and, when the parent does not answer it, expands or collapses the item.
// TVN_SELCHANGING may refuse a change with a nonzero answer.
class CTreeCtrl : public CControlWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  CTreeCtrl();
  ~CTreeCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // A new item under parent (TVI_ROOT for the top level) after insertAfter
  // (TVI_FIRST, TVI_LAST or one of parent's children); null when parent or
  // insertAfter is not an item of this tree.
  HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
  // Removes the item and everything under it (the selection moves to the
  // item shown before it); TVI_ROOT removes all.
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  UINT GetCount() const { return static_cast<UINT>(m_nodes.size()); }

  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCTSTR text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetItemState(HTREEITEM item, UINT stateMask) const;
  BOOL ItemHasChildren(HTREEITEM item) const;

  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
  HTREEITEM GetSelectedItem() const { return m_selected; }

  // Expands or collapses an item with children (TVN_ITEMEXPANDING may refuse).
  BOOL Expand(HTREEITEM item, UINT code);
  // Selects an item (null: none), after the parent's TVN_SELCHANGING agreed;
  // its ancestors are expanded and it is scrolled into view.
  BOOL SelectItem(HTREEITEM item) { return select(item, TVC_UNKNOWN); }
  BOOL EnsureVisible(HTREEITEM item);
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
  HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
  UINT GetIndent() const { return static_cast<UINT>(m_nIndent); }
  UINT GetVisibleCount() const;   // whole rows the client area holds
  int itemHeight() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void takeState(CControlWnd& from) override;
  // Draws the shown rows into rc (the window's client area).
  void paint(HDC dc, const RECT& rc);

 private:
  bool owns(HTREEITEM item) const;
  std::vector<HTREEITEM> shownRows() const;
  int rowOf(HTREEITEM item) const;   // -1 when it is not shown
  int depthOf(HTREEITEM item) const;
  BOOL select(HTREEITEM item, UINT action);
  LRESULT notify(UINT code, UINT action = 0, HTREEITEM oldItem = nullptr, HTREEITEM newItem = nullptr);
  void scrollTo(int top);
  void updateScroll();
  void removeSubtree(HTREEITEM item);
  bool key(UINT vk);

  std::vector<std::unique_ptr<AfxTreeNode>> m_nodes;
  std::unordered_set<const AfxTreeNode*> m_live;   // the items of this tree, for checking handles
  std::unique_ptr<AfxTreeNode> m_root;   // holds the top-level items
  HTREEITEM m_selected = nullptr;
  int m_nTop = 0;        // the first row shown
  int m_nIndent = 19;
};
