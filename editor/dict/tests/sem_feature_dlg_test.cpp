// The semantic feature list: its fixed tree and codes, opened from the edit
// dialog's button, inserting codes into the entry text by button and double
// click, showing a code while Shift is held, closing, resizing, and its
// picture headless and on a private Xvfb.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dict_entry/entry_layout.h"
#include "dict_ui/dic_edit_dlg.h"
#include "dict_ui/entry_edit.h"
#include "dict_ui/sem_feature_dlg.h"
#include "dict_ui_test_util.h"
#include "editor_app/messages.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using dict::CSemFeatureDlg;
using dict::kSemFeatureTree;

// Checks the table as data, without a window. A row may be at most one level deeper than the row
// before it, since a jump of two would leave it without a parent; going back up may skip levels.
TEST(SemFeatureTree, RowsNestOneLevelAtATimeAndEveryLabelHasACode) {
  EXPECT_STREQ(kSemFeatureTree[0].label, "物・事");
  std::vector<std::string> roots;
  for (int i = 0; i < dict::kSemFeatureRows; ++i) {
    const auto& row = kSemFeatureTree[i];
    if (i > 0) {
      EXPECT_LE(row.depth, kSemFeatureTree[i - 1].depth + 1) << row.label;
    }
    if (row.depth == 0) roots.push_back(row.label);
    std::string code = dict::FeatureCodeForInsert(row.label);
    EXPECT_FALSE(code.empty()) << row.label;
    // Four letters are the longest code: the X of an "other" member before a three-letter class,
    // as in XANI.
    EXPECT_LE(code.size(), 4u) << row.label;
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"物・事", "時", "場所"}));
  // The "other" member keeps its X; a class loses it.
  EXPECT_EQ(dict::FeatureCodeForInsert("その他の動物"), "XANI");
  EXPECT_EQ(dict::FeatureCodeForInsert("動物"), "ANI");
  EXPECT_EQ(dict::FeatureCodeForInsert("その他の時間"), "XTIM");
  EXPECT_EQ(dict::FeatureCodeForInsert("人間"), "HUM");
}


// The parameter picks the backend: false is headless, true a private Xvfb. Each test calls
// UITEST_USE_BACKEND before it creates a window, so SetUp must not create one.
class FeatureList : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    AfxSetDriven(TRUE);
    editor::SetMessagePresenter(&boxes_);
  }
  // The list is shared and not owned by the edit dialog, so it is destroyed separately, and first.
  // edit_ is still null if a test ended before creating it, and its window may already be gone
  // after a close. The presenter is reset last because boxes_ dies with the fixture.
  void TearDown() override {
    CSemFeatureDlg::DestroyShared();
    if (edit_ && edit_->m_hWnd) edit_->DestroyWindow();
    edit_.reset();
    owner_.DestroyWindow();
    uitest::pump();
    editor::SetMessagePresenter(nullptr);
    AfxSetDriven(FALSE);
  }
  // The edit dialog on the backend of the test, its feature button checked.
  CSemFeatureDlg* open() {
    EXPECT_TRUE(owner_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    edit_ = std::make_unique<dict::CDicEditDlg>(&owner_, "食べる", "*\"食べる\"/V/UL/\r\n+ 1//が\r\n", &server_);
    EXPECT_TRUE(edit_->Create(dict::CDicEditDlg::kTemplate, &owner_));
    // SetCheck changes the state without notifying the parent, so the click is sent by hand. The
    // check has to come first: the same message with the button unchecked hides the list.
    button()->SetCheck(1);
    edit_->SendMessage(WM_COMMAND, MAKEWPARAM(1123, BN_CLICKED), static_cast<LPARAM>(button()->m_hWnd));
    uitest::pump();
    return CSemFeatureDlg::Existing();
  }
  CButton* button() { return static_cast<CButton*>(edit_->GetDlgItem(1123)); }
  CEdit* text() { return static_cast<CEdit*>(edit_->GetDlgItem(1115)); }
  // Compares the text shown at the moment, so an item displaying its code is not found by its
  // label. The walk covers only visible items and reaches the whole tree because every branch is
  // expanded.
  HTREEITEM find(CTreeCtrl& t, const char* label) {
    for (HTREEITEM i = t.GetRootItem(); i; i = t.GetNextVisibleItem(i))
      if (t.GetItemText(i) == CString(label)) return i;
    return nullptr;
  }
  // Returns void because ASSERT_TRUE needs that. The point lies 3 pixels inside the label and
  // halfway down the row, in the tree's client coordinates.
  void dblClick(CTreeCtrl& t, HTREEITEM item) {
    RECT r;
    ASSERT_TRUE(t.GetItemRect(item, &r, TRUE));
    t.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.left + 3, (r.top + r.bottom) / 2));
    t.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 3, (r.top + r.bottom) / 2));
  }
  testenv::PrivateFolders folders_;
  dictuitest::EmptyServer server_;
  dictuitest::Boxes boxes_;
  dictuitest::COwner owner_;
  std::unique_ptr<dict::CDicEditDlg> edit_;
  uitest::Xvfb x_;
};

TEST_P(FeatureList, TheButtonShowsTheWholeTreeAndInsertsCodesIntoTheText) {
  UITEST_USE_BACKEND(x_, GetParam());
  CSemFeatureDlg* list = open();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsWindowVisible());
  CTreeCtrl& t = list->Tree();
  EXPECT_EQ(t.GetCount(), 114u);
  // Every item is expanded: all 114 are shown rows, in the table's order.
  int rows = 0;
  for (HTREEITEM i = t.GetRootItem(); i; i = t.GetNextVisibleItem(i), ++rows)
    EXPECT_STREQ(t.GetItemText(i), kSemFeatureTree[rows].label);
  EXPECT_EQ(rows, 114);

  // Insert replaces the text's selection with the code; the text takes the focus.
  text()->SetSel(0, 0);
  // The text's selection is empty at position 0, so the code is put in front of the entry and
  // replaces nothing.
  ASSERT_TRUE(t.SelectItem(find(t, "その他の動物")));
  EXPECT_STREQ(list->Label(), "その他の動物");
  list->SendMessage(WM_COMMAND, IDOK);
  // rfind with start position 0 can match only at the very beginning, so this tests a prefix.
  EXPECT_EQ(edit_->Text().rfind("XANI*\"食べる\"", 0), 0u) << edit_->Text();
  EXPECT_EQ(CWnd::GetFocus(), text());
  // A double click inserts too; the item stays open.
  text()->SetSel(0, 4);
  // The selection from 0 to 4 covers the XANI inserted before, so ANI must take its place and not
  // stand beside it.
  HTREEITEM animal = find(t, "動物");
  dblClick(t, animal);
  EXPECT_EQ(edit_->Text().rfind("ANI*\"食べる\"", 0), 0u) << edit_->Text();
  // A tree control normally folds or unfolds an item on a double click. 動物 has children, so it
  // would collapse if that default were let through.
  EXPECT_EQ(t.GetItemState(animal, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_TRUE(list->IsWindowVisible());   // the list stays open

  // "閉じる" hides the list and unchecks the button; checking shows the same list.
  list->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_EQ(button()->GetCheck(), 0);
  button()->SetCheck(1);
  edit_->SendMessage(WM_COMMAND, MAKEWPARAM(1123, BN_CLICKED), static_cast<LPARAM>(button()->m_hWnd));
  // The same pointer as before: closing only hid the list, so its tree and selection are kept for
  // the next time.
  EXPECT_EQ(CSemFeatureDlg::Existing(), list);
  EXPECT_TRUE(list->IsWindowVisible());
  // Unchecking hides it; so does closing the edit dialog.
  button()->SetCheck(0);
  edit_->SendMessage(WM_COMMAND, MAKEWPARAM(1123, BN_CLICKED), static_cast<LPARAM>(button()->m_hWnd));
  EXPECT_FALSE(list->IsWindowVisible());
  button()->SetCheck(1);
  edit_->SendMessage(WM_COMMAND, MAKEWPARAM(1123, BN_CLICKED), static_cast<LPARAM>(button()->m_hWnd));
  // The button is still checked here, so it is the closing itself that hides the list. The list
  // object must outlive this, as it is queried on the next line.
  edit_->SendMessage(WM_CLOSE);
  EXPECT_FALSE(list->IsWindowVisible());
}

// Creates the dialogs directly instead of through open(), as the feature list plays no part. The
// owner starts visible, otherwise its being hidden would prove nothing.
TEST_P(FeatureList, TheEditDialogHidesItsParentWhileShownAndShowsItAgainOnClosing) {
  UITEST_USE_BACKEND(x_, GetParam());
  ASSERT_TRUE(owner_.CreateEx(0, nullptr, "regist", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  edit_ = std::make_unique<dict::CDicEditDlg>(&owner_, "食べる", "*\"食べる\"/V/UL/\r\n", &server_);
  ASSERT_TRUE(edit_->Create(dict::CDicEditDlg::kTemplate, &owner_));
  uitest::pump();
  EXPECT_FALSE(owner_.IsWindowVisible());
  EXPECT_EQ(CWnd::GetFocus(), text());
  edit_->SendMessage(WM_CLOSE);
  EXPECT_TRUE(owner_.IsWindowVisible());
}

TEST_P(FeatureList, ShiftShowsTheChosenItemsCodeUntilTheSelectionMoves) {
  UITEST_USE_BACKEND(x_, GetParam());
  CSemFeatureDlg* list = open();
  ASSERT_NE(list, nullptr);
  CTreeCtrl& t = list->Tree();
  // Both items are looked up before Shift is pressed, while they still show their labels.
  HTREEITEM bird = find(t, "鳥"), fish = find(t, "魚");
  ui::setKeyState(VK_SHIFT, true, false);
  t.SelectItem(bird);
  ui::setKeyState(VK_SHIFT, false, false);
  // Shift is already up again, yet the code stays: the key counts at the moment of selecting, and
  // only the next selection puts the label back.
  EXPECT_STREQ(t.GetItemText(bird), "BIR");
  EXPECT_STREQ(list->Label(), "鳥");   // the label is what is inserted from
  t.SelectItem(fish);
  EXPECT_STREQ(t.GetItemText(bird), "鳥");
  EXPECT_STREQ(t.GetItemText(fish), "魚");
  // Inserts from the item now selected. The text's selection is left as the dialog opened it, and
  // FIS must still come first.
  list->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(edit_->Text().rfind("FIS", 0), 0u);
}

TEST_P(FeatureList, ResizingKeepsTheTreeFillingAndTheButtonsAtTheBottomAndThePictureShowsTheTree) {
  UITEST_USE_BACKEND(x_, GetParam());
  CSemFeatureDlg* list = open();
  ASSERT_NE(list, nullptr);
  CTreeCtrl& t = list->Tree();
  CRect client, tree0, ok0;
  list->GetClientRect(&client);
  t.GetWindowRect(&tree0);
  list->GetDlgItem(IDOK)->GetWindowRect(&ok0);
  CRect outer;
  list->GetWindowRect(&outer);
  // The size at creation is also the minimum, which the shrinking below relies on.
  EXPECT_EQ(list->Layout().Minimum(), CSize(outer.Width(), outer.Height()));
  list->MoveWindow(outer.left, outer.top, outer.Width() + 60, outer.Height() + 100);
  uitest::pump();
  CRect client1, tree1, ok1;
  list->GetClientRect(&client1);
  t.GetWindowRect(&tree1);
  list->GetDlgItem(IDOK)->GetWindowRect(&ok1);
  // The top left corner of the window stays put, so these differences change only if a control
  // fails to follow. With the window 60 wider, the tree's right edge must also move by 60; with it
  // 100 taller, the tree's bottom and the button's top must move by 100. The button's left edge
  // must not move.
  EXPECT_EQ(client1.right - tree1.right, client.right - tree0.right);
  EXPECT_EQ(client1.bottom - tree1.bottom, client.bottom - tree0.bottom);
  EXPECT_EQ(client1.bottom - ok1.top, client.bottom - ok0.top);
  EXPECT_EQ(ok1.left, ok0.left);
  // Not smaller than it was made.
  list->MoveWindow(outer.left, outer.top, 40, 40);
  CRect small;
  list->GetWindowRect(&small);
  // The request for 40 by 40 is raised to the original size, not refused or followed.
  EXPECT_EQ(small.Size(), CSize(outer.Width(), outer.Height()));

  // A tree control without the focus paints its selection in another colour, and the highlight
  // count below would fail.
  t.SetFocus();
  ASSERT_TRUE(t.SelectItem(find(t, "人間")));
  // Selecting may have scrolled the tree. The first five rows are measured in the picture, so it
  // has to start at the top, with 人間 still inside the visible part.
  t.SendMessage(WM_VSCROLL, SB_TOP, 0);
  uitest::Image img = uitest::snapshotNow(list->m_hWnd, folders_.root(), "features.png");
  ASSERT_TRUE(img.ok());
  RECT wr;
  ::GetWindowRect(list->m_hWnd, &wr);
  // Converts an item's rectangle from the tree's client area to the picture, whose origin is the
  // window's outer corner. With the tree's client origin at 110 on the screen and the window's
  // left at 100, an item at 5 lands at 15.
  auto inShot = [&](HTREEITEM item) {
    RECT r;
    t.GetItemRect(item, &r, TRUE);
    POINT o{0, 0};
    ::ClientToScreen(t.m_hWnd, &o);
    OffsetRect(&r, o.x - wr.left, o.y - wr.top);
    return r;
  };
  // The first rows' labels, each one indent further in, and the selection.
  HTREEITEM row = t.GetRootItem();
  // Below any valid position, so the first row passes. The first five rows each go one level
  // deeper, so every left edge must exceed the one before.
  int lastLeft = -1;
  for (int i = 0; i < 5; ++i, row = t.GetNextVisibleItem(row)) {
    RECT r = inShot(row);
    EXPECT_GT(img.countDark(r), 15) << kSemFeatureTree[i].label;
    EXPECT_GT(r.left, lastLeft);
    lastLeft = r.left;
  }
  RECT human = inShot(find(t, "人間"));
  // A third of the area is enough, because the label's own pixels cover part of the highlight.
  EXPECT_GT(img.countIs(human, GetSysColor(COLOR_HIGHLIGHT)), (human.right - human.left) * (human.bottom - human.top) / 3);
  // The buttons' texts under the tree.
  CRect okShot;
  list->GetDlgItem(IDOK)->GetWindowRect(&okShot);
  POINT o{0, 0};
  ::ClientToScreen(list->m_hWnd, &o);
  okShot.OffsetRect(o.x - wr.left, o.y - wr.top);
  EXPECT_GT(img.countDark(RECT{okShot.left + 4, okShot.top + 3, okShot.right - 4, okShot.bottom - 3}), 10);
}

// Runs every test of the fixture twice and names the runs after their backend, so a failure shows
// which one it came from.
INSTANTIATE_TEST_SUITE_P(Backends, FeatureList, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace
