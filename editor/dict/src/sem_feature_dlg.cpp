// The semantic feature list: the fixed tree, the Shift display of codes,
// insertion into the edit dialog and the resize layout.
#include "dict_ui/sem_feature_dlg.h"

#include <new>

#include "dict_entry/entry_layout.h"
#include "dict_ui/dic_edit_dlg.h"
#include "dict_ui/entry_edit.h"

namespace dict {

// Shows a fixed tree of semantic features in one shared modeless window and passes the chosen
// feature's code to the edit dialog. ShowFor creates the window on first use and attaches it to
// the calling dialog, and OnInitDialog builds the tree from the rows' depths. Selecting an item
// stores its label in label_, which OnOK later turns into a code. With Shift held, the item
// displays its code until the selection moves on. The row order is part of the data: a row belongs
// under the nearest earlier row one level higher.
const SemFeatureRow kSemFeatureTree[kSemFeatureRows] = {
    {0, "物・事"},
    {1, "具体物"},
    {2, "自然物"},
    {3, "生物"},
    {4, "動物"},
    {5, "人間"},
    {5, "四足獣"},
    {5, "鳥"},
    {5, "昆虫"},
    {5, "魚"},
    {5, "その他の動物"},
    {4, "植物"},
    {5, "樹木"},
    {5, "草花"},
    {5, "その他の植物"},
    {4, "その他の生物"},
    {3, "無生物"},
    {4, "地勢"},
    {4, "物質"},
    {5, "固体"},
    {5, "液体"},
    {5, "気体"},
    {5, "その他の物質"},
    {4, "その他の無生物"},
    {3, "その他の自然物"},
    {2, "人工物"},
    {3, "自動物"},
    {4, "乗り物"},
    {5, "バス・電車"},
    {5, "乗用車・タクシー"},
    {5, "二輪車・馬"},
    {5, "船・飛行機"},
    {5, "公共の乗物等"},
    {5, "その他の乗り物"},
    {4, "その他の自動物"},
    {3, "道具"},
    {3, "非物理的生産物"},
    {3, "その他の人工物"},
    {2, "組織"},
    {3, "国家"},
    {3, "会社・企業"},
    {3, "その他の組織"},
    {2, "その他の具体物"},
    {1, "抽象事"},
    {2, "動き"},
    {3, "物理的動作"},
    {3, "情報伝達"},
    {4, "言語活動"},
    {4, "その他の情報伝達"},
    {3, "精神活動"},
    {4, "理性"},
    {4, "感情"},
    {4, "感覚"},
    {4, "その他の精神活動"},
    {3, "現象"},
    {4, "一般事象"},
    {4, "自然現象"},
    {5, "生理現象"},
    {5, "その他の自然現象"},
    {4, "社会現象"},
    {4, "その他の現象"},
    {3, "その他の動き"},
    {2, "関係"},
    {3, "存在"},
    {3, "その他の関係"},
    {2, "抽象物"},
    {3, "知的生産物"},
    {3, "方法・手段"},
    {3, "制度・習慣"},
    {3, "その他の抽象物"},
    {2, "属性"},
    {3, "様態"},
    {4, "色"},
    {4, "形"},
    {4, "動作の様態"},
    {4, "その他の様態"},
    {3, "性質"},
    {3, "程度"},
    {4, "頻度"},
    {4, "その他の程度"},
    {3, "数量"},
    {4, "数"},
    {4, "単位"},
    {5, "距離"},
    {5, "重量"},
    {5, "容積"},
    {5, "面積"},
    {5, "貨幣"},
    {5, "年齢"},
    {5, "角度"},
    {5, "比率"},
    {5, "その他の単位"},
    {4, "その他の数量"},
    {3, "その他の属性"},
    {2, "その他の抽象事"},
    {1, "その他の物・事"},
    {0, "時"},
    {1, "時点"},
    {2, "時刻"},
    {2, "日にち"},
    {2, "年月"},
    {2, "その他の時点"},
    {1, "期間"},
    {1, "その他の時間"},
    {0, "場所"},
    {1, "点"},
    {1, "範囲"},
    {1, "方向"},
    {1, "組織"},
    {2, "国家"},
    {2, "会社・企業"},
    {2, "その他の組織"},
    {1, "地勢"},
    {1, "その他の場所"},
};

namespace {

// Returns a reference to the pointer itself, so ShowFor and DestroyShared can set it as well as
// read it.
CSemFeatureDlg*& shared() {
  static CSemFeatureDlg* dlg = nullptr;
  return dlg;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSemFeatureDlg, CResizableDialog)
  ON_NOTIFY(TVN_SELCHANGING, CSemFeatureDlg::kTree, OnSelChanging)
  ON_NOTIFY(TVN_SELCHANGED, CSemFeatureDlg::kTree, OnSelChanged)
  ON_NOTIFY(NM_DBLCLK, CSemFeatureDlg::kTree, OnDblClk)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CSemFeatureDlg* CSemFeatureDlg::ShowFor(CDicEditDlg* edit, int* error) {
  *error = 0;
  CSemFeatureDlg*& dlg = shared();
  if (!dlg) {
    dlg = new (std::nothrow) CSemFeatureDlg(edit);
    if (!dlg) {
      *error = -1000;
      return nullptr;
    }
    if (!dlg->Create(kTemplate, nullptr)) {
      // The pointer is cleared along with the object, so a later call tries to create the window
      // again instead of using a deleted one.
      delete dlg;
      dlg = nullptr;
      *error = -4900;
      return nullptr;
    }
  }
  // Done on every call, not just after creation, because the window may still be attached to a
  // different edit dialog.
  dlg->Attach(edit);
  dlg->ShowWindow(SW_SHOW);
  return dlg;
}

// Null until ShowFor has succeeded and again after DestroyShared; unlike ShowFor it creates
// nothing.
CSemFeatureDlg* CSemFeatureDlg::Existing() { return shared(); }

void CSemFeatureDlg::DestroyShared() {
  CSemFeatureDlg*& dlg = shared();
  if (!dlg) return;
  // The window has to go while its C++ object still exists, so this comes before the delete.
  if (dlg->m_hWnd) dlg->DestroyWindow();
  delete dlg;
  dlg = nullptr;
}

BOOL CSemFeatureDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Each row goes last under the latest row one level up; every item is expanded.
  CTreeCtrl& tree = Tree();
  // Indexed by depth. 固体 at depth 5 goes under parents[4], which 物質 has just set. A depth may rise
  // by only one from row to row, or the parent would be stale or null, and must stay below 16.
  HTREEITEM parents[16] = {};
  for (const SemFeatureRow& row : kSemFeatureTree) {
    HTREEITEM under = row.depth == 0 ? TVI_ROOT : parents[row.depth - 1];
    parents[row.depth] = tree.InsertItem(row.label, under, TVI_LAST);
  }
  for (HTREEITEM i = tree.GetRootItem(); i;) {
    tree.Expand(i, TVE_EXPAND);
    HTREEITEM next = tree.GetChildItem(i);
    // Visits children first, then the next sibling, and otherwise climbs until an ancestor has
    // one. Climbing past a root item makes i null, which ends both loops.
    while (!next && i) {
      next = tree.GetNextSiblingItem(i);
      if (!next) i = tree.GetParentItem(i);
    }
    i = next;
  }
  // The tree fills the width and the height above the buttons, which keep
  // their distance from the bottom.
  layout_.Record(*this, {{kTree, DialogLayout::kWidth | DialogLayout::kHeight},
                         {IDOK, DialogLayout::kBottom},
                         {IDCANCEL, DialogLayout::kBottom}});
  return TRUE;
}

void CSemFeatureDlg::OnSelChanging(NMHDR*, LRESULT* result) {
  // The item that showed its code shows its label again.
  if (coded_) Tree().SetItemText(coded_, codedLabel_);
  // Cleared so that a later selection change doesn't write the label a second time.
  coded_ = nullptr;
  *result = 0;
}

void CSemFeatureDlg::OnSelChanged(NMHDR* nm, LRESULT*) {
  HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(nm)->itemNew.hItem;
  // Read before the code can replace the item's text, so label_ holds the label and OnOK works the
  // same whether or not Shift was held.
  label_ = item ? Tree().GetItemText(item) : CString();
  if (item && (GetKeyState(VK_SHIFT) & 0x8000)) {
    std::string code;
    // A label without a code keeps its text, and coded_ stays null, so there is nothing to
    // restore.
    if (LookupSemFeatureCode(label_.c_str(), &code) >= 0) {
      coded_ = item;
      codedLabel_ = label_;
      Tree().SetItemText(item, code.c_str());
    }
  }
}

void CSemFeatureDlg::OnDblClk(NMHDR*, LRESULT* result) {
  OnOK();
  *result = 1;   // the item stays open
}

// Inserts without closing the window, so several features can be added in turn. With nothing
// selected or no edit dialog attached it does nothing.
void CSemFeatureDlg::OnOK() {
  if (label_.IsEmpty() || !edit_) return;
  std::string code = FeatureCodeForInsert(label_.c_str());
  if (!code.empty()) edit_->InsertFeatureCode(code);
}

void CSemFeatureDlg::OnCancel() {
  // Hidden rather than destroyed, so the next ShowFor finds the window with its tree already
  // built.
  ShowWindow(SW_HIDE);
  if (edit_) edit_->FeatureListClosed();
}

}  // namespace dict
