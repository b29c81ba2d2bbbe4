// The tree control: its items and their relations, refused handles, the
// selection and expansion by keys and clicks with the parent's notices,
// scrolling, and its picture headless and on a private Xvfb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_support.h"
#include "platform/afx/afxcmn.h"
#include "platform/afx/afxdlgs.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

constexpr UINT kTreeDlg = 202, kTree = 1010;

// Dialog 202, keeping the notices its tree sends.
class CTreeDlg : public CDialog {
 public:
  CTreeDlg() : CDialog(kTreeDlg) {}
  CTreeCtrl& tree() { return *static_cast<CTreeCtrl*>(GetDlgItem(kTree)); }
  struct Notice { UINT code; UINT action; HTREEITEM oldItem, newItem; };
  std::vector<Notice> notices;
  bool refuseChange = false;
  bool answerDblClk = false;
  void OnSelChanging(NMHDR* nm, LRESULT* result) {
    keep(nm);
    *result = refuseChange;
  }
  void OnSelChanged(NMHDR* nm, LRESULT*) { keep(nm); }
  void OnExpanded(NMHDR* nm, LRESULT*) { keep(nm); }
  void OnDblClk(NMHDR* nm, LRESULT* result) {
    notices.push_back({nm->code, 0, nullptr, nullptr});
    *result = answerDblClk;
  }
  int count(UINT code) const {
    int n = 0;
    for (const Notice& x : notices) n += x.code == code;
    return n;
  }

 private:
  void keep(NMHDR* nm) {
    const NMTREEVIEW* tv = reinterpret_cast<const NMTREEVIEW*>(nm);
    notices.push_back({nm->code, tv->action, tv->itemOld.hItem, tv->itemNew.hItem});
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeDlg, CDialog)
  ON_NOTIFY(TVN_SELCHANGING, kTree, OnSelChanging)
  ON_NOTIFY(TVN_SELCHANGED, kTree, OnSelChanged)
  ON_NOTIFY(TVN_ITEMEXPANDED, kTree, OnExpanded)
  ON_NOTIFY(NM_DBLCLK, kTree, OnDblClk)
END_MESSAGE_MAP()

class TreeCtrlTest : public afxtest::AfxTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    if (dlg_.m_hWnd) dlg_.DestroyWindow();
    afxtest::pump();
    AfxTest::TearDown();
  }
  // The dialog on the backend of the test, its tree holding
  // 動物 (人間, 鳥), 植物 (樹木), 時.
  bool open() {
    if (!dlg_.Create(kTreeDlg)) return false;
    CTreeCtrl& t = dlg_.tree();
    animal_ = t.InsertItem("動物");
    human_ = t.InsertItem("人間", animal_);
    bird_ = t.InsertItem("鳥", animal_);
    plant_ = t.InsertItem("植物");
    tree_ = t.InsertItem("樹木", plant_);
    time_ = t.InsertItem("時");
    afxtest::pump();
    return true;
  }
  void keyDown(unsigned vk) {
    dlg_.tree().SendMessage(WM_KEYDOWN, vk, 0);
  }
  // A click (or double click) on an item's label, or on its +/- button.
  void click(HTREEITEM item, bool onButton, unsigned msg = WM_LBUTTONDOWN) {
    RECT r;
    ASSERT_TRUE(dlg_.tree().GetItemRect(item, &r, TRUE));
    int indent = static_cast<int>(dlg_.tree().GetIndent());
    int x = onButton ? r.left - 1 - indent + indent / 2 : r.left + 3;
    dlg_.tree().SendMessage(msg, 0, MAKELPARAM(x, (r.top + r.bottom) / 2));
    dlg_.tree().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, (r.top + r.bottom) / 2));
  }
  CTreeDlg dlg_;
  HTREEITEM animal_ = nullptr, human_ = nullptr, bird_ = nullptr, plant_ = nullptr, tree_ = nullptr, time_ = nullptr;
  uitest::Xvfb x_;
};

TEST_P(TreeCtrlTest, ItemsKeepTheirOrderAndRelationsAndForeignHandlesAreRefused) {
  UITEST_USE_BACKEND(x_, GetParam());
  ASSERT_TRUE(open());
  CTreeCtrl& t = dlg_.tree();
  EXPECT_EQ(t.GetCount(), 6u);
  EXPECT_EQ(t.GetRootItem(), animal_);
  EXPECT_EQ(t.GetNextSiblingItem(animal_), plant_);
  EXPECT_EQ(t.GetNextSiblingItem(plant_), time_);
  EXPECT_EQ(t.GetNextSiblingItem(time_), nullptr);
  EXPECT_EQ(t.GetPrevSiblingItem(plant_), animal_);
  EXPECT_EQ(t.GetChildItem(animal_), human_);
  EXPECT_EQ(t.GetNextSiblingItem(human_), bird_);
  EXPECT_EQ(t.GetParentItem(bird_), animal_);
  EXPECT_EQ(t.GetParentItem(animal_), nullptr);
  EXPECT_STREQ(t.GetItemText(bird_), "鳥");
  EXPECT_TRUE(t.ItemHasChildren(animal_));
  EXPECT_FALSE(t.ItemHasChildren(time_));

  // TVI_FIRST and after a given child.
  HTREEITEM first = t.InsertItem("物", TVI_ROOT, TVI_FIRST);
  HTREEITEM mid = t.InsertItem("四足獣", animal_, human_);
  EXPECT_EQ(t.GetRootItem(), first);
  EXPECT_EQ(t.GetNextSiblingItem(human_), mid);
  EXPECT_EQ(t.GetNextSiblingItem(mid), bird_);

  // Collapsed items hide their children from the shown rows.
  EXPECT_EQ(t.GetNextVisibleItem(animal_), plant_);
  ASSERT_TRUE(t.Expand(animal_, TVE_EXPAND));
  EXPECT_EQ(t.GetNextVisibleItem(animal_), human_);
  EXPECT_EQ(t.GetPrevVisibleItem(plant_), bird_);
  EXPECT_EQ(t.GetItemState(animal_, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_FALSE(t.Expand(time_, TVE_EXPAND));   // nothing to expand

  // Handles from another tree, deleted ones and places are refused.
  CTreeCtrl other;
  HTREEITEM foreign = other.InsertItem("x");
  EXPECT_EQ(t.InsertItem("y", foreign), nullptr);
  EXPECT_EQ(t.InsertItem("y", animal_, tree_), nullptr);   // tree_ is not a child of animal_
  EXPECT_FALSE(t.SelectItem(foreign));
  EXPECT_FALSE(t.SetItemText(foreign, "z"));
  EXPECT_EQ(t.GetNextItem(foreign, TVGN_NEXT), nullptr);
  EXPECT_STREQ(t.GetItemText(TVI_LAST), "");

  // Deleting a branch takes its children; the selection inside it moves to
  // the row shown before it.
  ASSERT_TRUE(t.SelectItem(bird_));
  ASSERT_TRUE(t.DeleteItem(animal_));
  EXPECT_EQ(t.GetCount(), 4u);
  EXPECT_EQ(t.GetSelectedItem(), first);
  EXPECT_FALSE(t.DeleteItem(bird_));
  EXPECT_STREQ(t.GetItemText(human_), "");
  EXPECT_TRUE(t.DeleteAllItems());
  EXPECT_EQ(t.GetCount(), 0u);
  EXPECT_EQ(t.GetSelectedItem(), nullptr);
  EXPECT_EQ(t.GetRootItem(), nullptr);
  dlg_.tree().SendMessage(WM_KEYDOWN, VK_DOWN, 0);   // keys on an empty tree do nothing
}

TEST_P(TreeCtrlTest, KeysAndClicksSelectAndExpandAndTheParentHearsOfItAndMayRefuse) {
  UITEST_USE_BACKEND(x_, GetParam());
  ASSERT_TRUE(open());
  CTreeCtrl& t = dlg_.tree();
  t.SetFocus();
  keyDown(VK_DOWN);   // nothing selected: the first row
  EXPECT_EQ(t.GetSelectedItem(), animal_);
  ASSERT_EQ(dlg_.notices.size(), 2u);
  EXPECT_EQ(dlg_.notices[0].code, TVN_SELCHANGING);
  EXPECT_EQ(dlg_.notices[1].code, TVN_SELCHANGED);
  EXPECT_EQ(dlg_.notices[1].action, TVC_BYKEYBOARD);
  EXPECT_EQ(dlg_.notices[1].oldItem, nullptr);
  EXPECT_EQ(dlg_.notices[1].newItem, animal_);

  keyDown(VK_RIGHT);   // expands
  EXPECT_EQ(t.GetItemState(animal_, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(dlg_.count(TVN_ITEMEXPANDED), 1);
  keyDown(VK_RIGHT);   // to the first child
  EXPECT_EQ(t.GetSelectedItem(), human_);
  keyDown(VK_DOWN);
  keyDown(VK_DOWN);
  EXPECT_EQ(t.GetSelectedItem(), plant_);
  keyDown(VK_UP);
  keyDown(VK_LEFT);   // a leaf: to its parent
  EXPECT_EQ(t.GetSelectedItem(), animal_);
  keyDown(VK_LEFT);   // collapses
  EXPECT_EQ(t.GetItemState(animal_, TVIS_EXPANDED), 0u);
  keyDown(VK_END);
  EXPECT_EQ(t.GetSelectedItem(), time_);
  keyDown(VK_HOME);
  EXPECT_EQ(t.GetSelectedItem(), animal_);

  // A collapse hiding the selection selects the collapsed item.
  t.Expand(plant_, TVE_EXPAND);
  t.SelectItem(tree_);
  t.Expand(plant_, TVE_COLLAPSE);
  EXPECT_EQ(t.GetSelectedItem(), plant_);

  // Clicks: on a label selects (by mouse), on a button toggles only.
  dlg_.notices.clear();
  click(time_, false);
  EXPECT_EQ(t.GetSelectedItem(), time_);
  ASSERT_GE(dlg_.notices.size(), 2u);
  EXPECT_EQ(dlg_.notices[1].action, TVC_BYMOUSE);
  click(plant_, true);
  EXPECT_EQ(t.GetItemState(plant_, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(t.GetSelectedItem(), time_);
  click(plant_, true);
  EXPECT_EQ(t.GetItemState(plant_, TVIS_EXPANDED), 0u);

  // A double click nobody answers opens the item; an answered one does not.
  click(animal_, false, WM_LBUTTONDBLCLK);
  EXPECT_EQ(dlg_.count(NM_DBLCLK), 1);
  EXPECT_EQ(t.GetItemState(animal_, TVIS_EXPANDED), TVIS_EXPANDED);
  dlg_.answerDblClk = true;
  click(animal_, false, WM_LBUTTONDBLCLK);
  EXPECT_EQ(dlg_.count(NM_DBLCLK), 2);
  EXPECT_EQ(t.GetItemState(animal_, TVIS_EXPANDED), TVIS_EXPANDED);

  // A refused change keeps the selection and sends no TVN_SELCHANGED.
  dlg_.refuseChange = true;
  dlg_.notices.clear();
  EXPECT_FALSE(t.SelectItem(bird_));
  keyDown(VK_DOWN);
  click(time_, false);
  EXPECT_EQ(t.GetSelectedItem(), animal_);
  EXPECT_EQ(dlg_.count(TVN_SELCHANGED), 0);
  EXPECT_EQ(dlg_.count(TVN_SELCHANGING), 3);
}

TEST_P(TreeCtrlTest, ARowBelowTheViewScrollsIntoSightAndTheScrollBarMovesTheRows) {
  UITEST_USE_BACKEND(x_, GetParam());
  ASSERT_TRUE(open());
  CTreeCtrl& t = dlg_.tree();
  std::vector<HTREEITEM> many;
  for (int i = 0; i < 60; ++i) many.push_back(t.InsertItem(("項目" + std::to_string(i)).c_str(), time_));
  int shown = static_cast<int>(t.GetVisibleCount());
  ASSERT_GT(shown, 5);
  ASSERT_LT(shown, 60);
  ASSERT_TRUE(t.SelectItem(many[40]));   // expands 時 and scrolls
  EXPECT_EQ(t.GetItemState(time_, TVIS_EXPANDED), TVIS_EXPANDED);
  RECT r, client;
  ASSERT_TRUE(t.GetItemRect(many[40], &r, FALSE));
  ::GetClientRect(t.m_hWnd, &client);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, client.bottom);
  HTREEITEM top = t.GetFirstVisibleItem();
  t.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(t.GetFirstVisibleItem(), t.GetNextVisibleItem(top));
  t.SendMessage(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(t.GetFirstVisibleItem(), animal_);
  t.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(t.GetFirstVisibleItem(), many[static_cast<size_t>(60 - shown)]);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(::GetScrollInfo(t.m_hWnd, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 3 + 60 - 1);
  EXPECT_EQ(si.nPos, 60 - shown + 3);
}

// A row's label in a snapshot of the dialog.
RECT labelInSnapshot(CDialog& dlg, CTreeCtrl& t, HTREEITEM item) {
  RECT r, wr;
  t.GetItemRect(item, &r, TRUE);
  ::GetWindowRect(dlg.m_hWnd, &wr);
  POINT o{0, 0};
  ::ClientToScreen(t.m_hWnd, &o);
  OffsetRect(&r, o.x - wr.left, o.y - wr.top);
  return r;
}

TEST_P(TreeCtrlTest, ThePictureShowsLabelsTheSelectionButtonsAndLines) {
  UITEST_USE_BACKEND(x_, GetParam());
  ASSERT_TRUE(open());
  CTreeCtrl& t = dlg_.tree();
  t.Expand(animal_, TVE_EXPAND);
  t.SetFocus();
  t.SelectItem(bird_);
  uitest::Image img = uitest::snapshotNow(dlg_.m_hWnd, folders_.root(), "tree.png");
  ASSERT_TRUE(img.ok());
  const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
  RECT animal = labelInSnapshot(dlg_, t, animal_), human = labelInSnapshot(dlg_, t, human_),
       bird = labelInSnapshot(dlg_, t, bird_), plant = labelInSnapshot(dlg_, t, plant_),
       timeR = labelInSnapshot(dlg_, t, time_);
  // Every shown label has ink; the children stand one indent further in.
  for (const RECT& r : {animal, human, plant, timeR}) EXPECT_GT(img.countDark(r), 15);
  EXPECT_EQ(human.left - animal.left, static_cast<int>(t.GetIndent()));
  // The selected label is highlighted, the others are not.
  EXPECT_GT(img.countIs(bird, highlight), (bird.right - bird.left) * (bird.bottom - bird.top) / 3);
  EXPECT_EQ(img.countIs(human, highlight), 0);
  // Buttons: 動物 expanded shows "-", 植物 collapsed "+" (a vertical stroke), 時 none.
  int indent = static_cast<int>(t.GetIndent());
  auto button = [&](const RECT& label) {
    int cx = label.left - 1 - indent + indent / 2, cy = (label.top + label.bottom) / 2;
    return RECT{cx - 4, cy - 4, cx + 5, cy + 5};
  };
  auto stroke = [&](const RECT& b) {
    int cx = (b.left + b.right) / 2;
    return img.countDark(RECT{cx, b.top + 2, cx + 1, b.top + 3}) + img.countDark(RECT{cx, b.bottom - 3, cx + 1, b.bottom - 2});
  };
  RECT animalBox = button(animal), plantBox = button(plant), timeBox = button(timeR);
  EXPECT_GT(img.countNot(animalBox, window), 20);
  EXPECT_GT(img.countNot(plantBox, window), 20);
  EXPECT_EQ(stroke(animalBox), 0);
  EXPECT_EQ(stroke(plantBox), 2);
  EXPECT_LT(img.countNot(RECT{timeBox.left, timeBox.top, timeBox.left + 3, timeBox.top + 3}, window), 3);
  // A dotted line runs down from 動物's button past its children to 植物.
  int lineX = (animalBox.left + animalBox.right) / 2;
  EXPECT_GT(img.countNot(RECT{lineX, human.top, lineX + 1, human.bottom}, window), 3);
  // The children's lines hang from 動物's column to their labels.
  int childLineX = (button(human).left + button(human).right) / 2;
  EXPECT_GT(img.countNot(RECT{childLineX, human.top, childLineX + 1, human.bottom}, window), 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, TreeCtrlTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace
