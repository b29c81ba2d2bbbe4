// Property sheets: pages made on first view, OK and Apply over the pages
// shown, a renamed Apply button, refusals that keep a page on view, and
// pictures of each page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ext_test_app.h"
#include "platform/afx/afxpaint.h"
#include "platform/afx/afxprop.h"
#include "platform/ui/gdi.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using exttest::click;
using exttest::key;
using exttest::post;
using exttest::text;
void ctrlTab() { exttest::ctrlKey(VK_TAB); }

// A page counting its exchanges; `value` is the edit of the example page.
class CCountPage : public CPropertyPage {
 public:
  explicit CCountPage(UINT id) : CPropertyPage(id) {}
  int exchanges = 0, oks = 0, applies = 0, shown = 0;
  int value = 40;
  BOOL OnInitDialog() override {
    shown = 1;
    return CPropertyPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    if (dx->m_bSaveAndValidate) ++exchanges;
    if (m_nIDTemplate == 1546) {
      DDX_Text(dx, 1081, value);
      DDV_MinMaxInt(dx, value, 10, 200);
    }
  }
  void OnOK() override { ++oks; CPropertyPage::OnOK(); }
  BOOL OnApply() override { ++applies; return CPropertyPage::OnApply(); }
};

class CFiveSheet : public CPropertySheet {
 public:
  CCountPage mode{1539}, dic{1540}, spell{1542}, font{1541}, exam{1546};
  int resets = 0;
  std::function<void(CFiveSheet*)> script;
  explicit CFiveSheet(CWnd* owner) : CPropertySheet(300, owner) {
    for (CCountPage* p : {&mode, &dic, &spell, &font, &exam}) AddPage(p);
  }
  BOOL OnInitDialog() override {
    CPropertySheet::OnInitDialog();
    GetDlgItem(IDOK)->SetWindowText("設定(&S)");
    GetDlgItem(ID_APPLY_NOW)->SetWindowText("ﾘｾｯﾄ(&R)");
    GetDlgItem(IDCANCEL)->SetWindowText("ｷｬﾝｾﾙ");
    GetActivePage()->SetModified(TRUE);
    if (script) script(this);
    return TRUE;
  }
  void OnReset() { ++resets; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFiveSheet, CPropertySheet)
  ON_COMMAND(ID_APPLY_NOW, OnReset)
END_MESSAGE_MAP()

class Sheets : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    dir = std::string(std::getenv("WELM_HOME")) + "/shots";
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    owner.DestroyWindow();
    afxtest::pump();
    AfxTest::TearDown();
  }
  class COwner : public CFrameWnd {
   public:
    void PostNcDestroy() override {}
  } owner;
  std::string dir;
};

TEST_F(Sheets, OkExchangesOnlyTheShownPagesAndTheRenamedApplyIsTheSheets) {
  CFiveSheet sheet(&owner);
  sheet.SetActivePage(2);
  sheet.script = [](CFiveSheet* s) {
    EXPECT_EQ(s->GetActiveIndex(), 2);
    EXPECT_TRUE(s->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());   // marked modified at once
    ctrlTab();                     // to the font page
    post(s, ID_APPLY_NOW);         // the renamed button runs the sheet's own handler
    click(s->GetTabControl(), 8, 8);   // the first tab
    post(s, IDOK);
  };
  ASSERT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(sheet.resets, 1);
  EXPECT_EQ(sheet.spell.shown + sheet.font.shown + sheet.mode.shown, 3);
  EXPECT_EQ(sheet.dic.shown + sheet.exam.shown, 0);
  for (CCountPage* p : {&sheet.spell, &sheet.font, &sheet.mode}) {
    EXPECT_EQ(p->oks, 1) << p->m_nIDTemplate;
    EXPECT_GE(p->exchanges, 1) << p->m_nIDTemplate;
    EXPECT_EQ(p->applies, 0);
  }
  for (CCountPage* p : {&sheet.dic, &sheet.exam}) {
    EXPECT_EQ(p->oks, 0);
    EXPECT_EQ(p->exchanges, 0);
  }
  EXPECT_EQ(sheet.GetSafeHwnd(), 0u);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(Sheets, ABadValueKeepsItsPageAndCancelStoresNothing) {
  CFiveSheet sheet(&owner);
  sheet.SetActivePage(4);
  sheet.script = [](CFiveSheet* s) {
    CEdit* edit = static_cast<CEdit*>(s->exam.GetDlgItem(1081));
    edit->SetFocus();
    edit->SetSel(0, -1);
    text("5");
    ctrlTab();                                 // refused: 5 is out of range
    s->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(sheet.exam.value, 5);   // taken from the control, then refused by the range check
  ASSERT_EQ(afxtest::boxes.size(), 1u);
  EXPECT_EQ(afxtest::boxes[0].helpId, static_cast<UINT>(AFX_IDP_PARSE_INT_RANGE));
  EXPECT_EQ(sheet.exam.oks, 0);
  EXPECT_EQ(sheet.mode.shown, 0);   // the tab did not move
}

// Seven pages with the class library's own Apply.
class CSevenSheet : public CPropertySheet {
 public:
  std::vector<std::unique_ptr<CCountPage>> pages;
  std::function<void(CSevenSheet*)> script;
  CSevenSheet(CWnd* owner) : CPropertySheet("seven", owner) {
    for (UINT id : {1539u, 1540u, 1542u, 1541u, 1546u, 1539u, 1540u}) {
      pages.push_back(std::make_unique<CCountPage>(id));
      AddPage(pages.back().get());
    }
  }
  std::function<void()> step;
  BOOL OnInitDialog() override {
    if (script) script(this);
    return CPropertySheet::OnInitDialog();
  }
  LRESULT OnStep(WPARAM, LPARAM) {
    if (step) step();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSevenSheet, CPropertySheet)
  ON_MESSAGE(WM_USER + 1, OnStep)
END_MESSAGE_MAP()

TEST_F(Sheets, SevenPagesApplyThoseShownAndApplyGreysUntilTheNextChange) {
  CSevenSheet sheet(&owner);
  ASSERT_EQ(sheet.GetPageCount(), 7);
  BOOL applyBefore = TRUE, applyAfterChange = FALSE, applyAfterApply = TRUE;
  sheet.script = [&](CSevenSheet* s) {
    applyBefore = s->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
    exttest::ctrlKey(VK_PRIOR);                 // round the end to page 6
    s->PostMessage(WM_USER + 1);
  };
  // The step after the page change, run from the sheet's queue.
  sheet.step = [&] {
    sheet.GetPage(6)->SetModified(TRUE);
    applyAfterChange = sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
    applyAfterApply = sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
    sheet.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_FALSE(applyBefore);
  EXPECT_TRUE(applyAfterChange);
  EXPECT_FALSE(applyAfterApply);
  EXPECT_EQ(sheet.GetActiveIndex(), -1);
  for (int i = 0; i < 7; ++i) {
    int want = i == 0 || i == 6 ? 1 : 0;
    EXPECT_EQ(sheet.pages[static_cast<size_t>(i)]->applies, want) << i;
    EXPECT_EQ(sheet.pages[static_cast<size_t>(i)]->oks, want) << i;   // OnApply runs OnOK
  }
}

TEST_F(Sheets, EachPageIsDrawnWithItsTabsButtonsAndControls) {
  CFiveSheet sheet(&owner);
  std::vector<uitest::Image> shots;
  std::vector<CRect> firstControl;
  sheet.script = [&](CFiveSheet* s) {
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(s->SetActivePage(i));
      std::string path = dir + "/page" + std::to_string(i) + ".png";
      ASSERT_TRUE(AfxSnapshotWindow(s, path));
      shots.emplace_back(path);
      // The first control of the page, in picture coordinates (border 2, caption 20 + 2).
      CWnd* page = s->GetActivePage();
      CWnd* c = CWnd::FromHandlePermanent(page->m_children.at(i == 0 ? 1 : 0));
      CRect r = c->m_rect;
      r.OffsetRect(page->m_rect.left + 2, page->m_rect.top + 22);
      firstControl.push_back(r);
    }
    s->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  ASSERT_EQ(shots.size(), 5u);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  for (size_t i = 0; i < shots.size(); ++i) {
    ASSERT_TRUE(shots[i].ok());
    // Caption bar, tab captions, the renamed OK and the page's first control carry ink.
    EXPECT_GT(shots[i].countNot(CRect(2, 2, 200, 22), GetSysColor(COLOR_ACTIVECAPTION)), 20) << i;
    EXPECT_GT(shots[i].countIs(CRect(10, 30, 300, 50), ink), 30) << i;
    EXPECT_GT(shots[i].countNot(firstControl[i], face), 20) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(shots[i].samePixels(shots[j])) << i << " " << j;
  }
}

// The sheet as a user meets it: its real windows, headless and on a
// private Xvfb; each tab caption in the strip, the page's controls, and a
// different picture for each page.
class SheetsOnScreen : public Sheets, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    UITEST_USE_BACKEND(x_, GetParam());   // before the first window
    Sheets::SetUp();
  }
  uitest::Xvfb x_;
};

TEST_P(SheetsOnScreen, EachPageShowsTheTabStripItsControlsAndTheButtons) {
  CFiveSheet sheet(&owner);
  std::vector<uitest::Image> shots;
  std::vector<std::vector<CRect>> tabs;
  std::vector<CRect> pageRects;
  sheet.script = [&](CFiveSheet* s) {
    s->ShowWindow(SW_SHOW);   // as the modal loop is about to
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(s->SetActivePage(i));
      shots.push_back(uitest::snapshotNow(s->m_hWnd, dir, ("sheet-page" + std::to_string(i) + ".png").c_str()));
      // The tab rectangles and the page, in the picture's coordinates.
      RECT wr;
      ::GetWindowRect(s->m_hWnd, &wr);
      POINT o{0, 0};
      ::ClientToScreen(s->GetTabControl()->m_hWnd, &o);
      std::vector<CRect> t;
      for (int k = 0; k < s->GetTabControl()->GetItemCount(); ++k) {
        CRect r;
        s->GetTabControl()->GetItemRect(k, &r);
        r.OffsetRect(o.x - wr.left, o.y - wr.top);
        t.push_back(r);
      }
      tabs.push_back(t);
      RECT pr;
      ::GetWindowRect(s->GetActivePage()->m_hWnd, &pr);
      pageRects.push_back(CRect(pr.left - wr.left, pr.top - wr.top, pr.right - wr.left, pr.bottom - wr.top));
    }
    s->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(ui::usingX11(), GetParam());
  ASSERT_EQ(shots.size(), 5u);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (size_t i = 0; i < shots.size(); ++i) {
    ASSERT_TRUE(shots[i].ok());
    ASSERT_EQ(tabs[i].size(), 5u);
    // Every tab shows its caption.
    for (const CRect& t : tabs[i]) EXPECT_GT(shots[i].countDark(CRect(t.left + 3, t.top + 3, t.right - 3, t.bottom - 2)), 15) << i;
    // The chosen tab stands two pixels higher: its frame is drawn above the others'.
    const CRect& cur = tabs[i][i];
    EXPECT_GT(shots[i].countNot(CRect(cur.left + 2, cur.top - 2, cur.right - 2, cur.top - 1), face), 5) << i;
    // The page's controls.
    EXPECT_GT(shots[i].countNot(pageRects[i], face), 100) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(shots[i].samePixels(shots[j])) << i << " " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SheetsOnScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace
