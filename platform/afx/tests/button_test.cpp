// Owner-drawn and bitmap buttons: the bitmap of each state (normal, held
// down, focused, disabled) in the picture, sized to its bitmap, a click
// still a click, and a parent that draws its own owner-drawn button.
#include <gtest/gtest.h>

#include <algorithm>

#include "afx_test_support.h"
#include "platform/afx/afxdlgs.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

constexpr UINT kButtons = 203, kBitmap = 1020, kDrawn = 1021;

class CButtonsDlg : public CDialog {
 public:
  CButtonsDlg() : CDialog(kButtons) {}
  CBitmapButton bitmap;
  int clicks = 0, drawn = 0;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    return bitmap.AutoLoad(kBitmap, this);
  }
  void OnBitmap() { ++clicks; }
  LRESULT OnDrawItem(WPARAM id, LPARAM lParam) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (id != kDrawn) return DefWindowProc(WM_DRAWITEM, id, lParam);   // the bitmap button draws itself
    ++drawn;
    FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonsDlg, CDialog)
  ON_BN_CLICKED(kBitmap, OnBitmap)
  ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
END_MESSAGE_MAP()

class Buttons : public afxtest::AfxTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    if (dlg_.m_hWnd) dlg_.DestroyWindow();
    afxtest::pump();
    afxtest::AfxTest::TearDown();
  }
  // The colour in the middle of the bitmap button in a fresh picture.
  COLORREF shown() {
    uitest::Image img = uitest::snapshotNow(dlg_.m_hWnd, folders_.root(), "buttons.png");
    RECT wr, br;
    ::GetWindowRect(dlg_.m_hWnd, &wr);
    ::GetWindowRect(dlg_.bitmap.m_hWnd, &br);
    return img.at(br.left - wr.left + 12, br.top - wr.top + 9);
  }
  CButtonsDlg dlg_;
  uitest::Xvfb x_;
};

TEST_P(Buttons, ABitmapButtonShowsTheBitmapOfItsStateAndClicks) {
  UITEST_USE_BACKEND(x_, GetParam());
  ASSERT_TRUE(dlg_.Create(kButtons));
  CRect r;
  dlg_.bitmap.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 24);   // sized to its bitmap
  EXPECT_EQ(r.Height(), 18);
  dlg_.GetDlgItem(IDOK)->SetFocus();
  EXPECT_EQ(shown(), RGB(255, 0, 0));
  dlg_.bitmap.SetFocus();
  EXPECT_EQ(shown(), RGB(0, 0, 255));
  // Held down by the mouse: the pressed bitmap; let go over it: a click.
  dlg_.bitmap.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(shown(), RGB(0, 255, 0));
  dlg_.bitmap.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(dlg_.clicks, 1);
  EXPECT_EQ(shown(), RGB(0, 0, 255));
  dlg_.bitmap.EnableWindow(FALSE);
  EXPECT_EQ(shown(), RGB(100, 100, 100));
  // The parent draws the other owner-drawn button itself.
  EXPECT_GT(dlg_.drawn, 0);
  uitest::Image img = uitest::snapshotNow(dlg_.m_hWnd, folders_.root(), "buttons.png");
  RECT wr, dr;
  ::GetWindowRect(dlg_.m_hWnd, &wr);
  ::GetWindowRect(dlg_.GetDlgItem(kDrawn)->m_hWnd, &dr);
  EXPECT_EQ(img.at(dr.left - wr.left + 5, dr.top - wr.top + 5), RGB(0, 0, 0));
}

TEST_P(Buttons, MissingBitmapsAreRefusedAndAPlainButtonCannotBecomeABitmapButtonOfAnotherKind) {
  UITEST_USE_BACKEND(x_, GetParam());
  ASSERT_TRUE(dlg_.Create(kButtons));
  CBitmapButton other;
  EXPECT_FALSE(other.LoadBitmaps("NOSUCHU"));
  EXPECT_TRUE(other.LoadBitmaps("TBU", "NOSUCHD"));   // only the normal one must be there
  EXPECT_EQ(other.m_bitmapSel, nullptr);
  CBitmapButton noCaption;
  EXPECT_FALSE(noCaption.AutoLoad(4242, &dlg_));   // no such control
  CEdit notAButton;
  EXPECT_FALSE(notAButton.SubclassDlgItem(kDrawn, &dlg_));
}

INSTANTIATE_TEST_SUITE_P(Backends, Buttons, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace

namespace {

TEST_P(Buttons, AnIconStaticShowsTheIconItsTemplateNamesOrTheOneItIsGiven) {
  UITEST_USE_BACKEND(x_, GetParam());
  CDialog dlg(204);
  ASSERT_TRUE(dlg.Create(204));
  auto* fromTemplate = static_cast<CStatic*>(dlg.GetDlgItem(1030));
  auto* given = static_cast<CStatic*>(dlg.GetDlgItem(1031));
  EXPECT_EQ(fromTemplate->GetIcon(), AfxLoadIcon(130));
  EXPECT_EQ(given->GetIcon(), nullptr);
  EXPECT_EQ(given->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(AfxLoadIcon(131))), 0);
  EXPECT_EQ(AfxLoadIcon(999), nullptr);   // no such icon: logged, nothing drawn
  uitest::Image img = uitest::snapshotNow(dlg.m_hWnd, folders_.root(), "icons.png");
  RECT wr, a, b;
  ::GetWindowRect(dlg.m_hWnd, &wr);
  ::GetWindowRect(fromTemplate->m_hWnd, &a);
  ::GetWindowRect(given->m_hWnd, &b);
  // The picture (24 x 18) from the control's corner, as far as the control reaches.
  auto shows = [&](const RECT& r, COLORREF c) {
    int w = std::min<int>(24, r.right - r.left), h = std::min<int>(18, r.bottom - r.top);
    EXPECT_GT(w * h, 200);
    return img.countIs(RECT{r.left - wr.left, r.top - wr.top, r.left - wr.left + w, r.top - wr.top + h}, c) == w * h;
  };
  EXPECT_TRUE(shows(a, RGB(0, 255, 0)));
  EXPECT_TRUE(shows(b, RGB(0, 0, 255)));
  dlg.DestroyWindow();
}

}  // namespace
