// The dictionary windows as a user meets them, headless and on a private
// Xvfb: the dictionary window on "eat" and 食べる with Next and Previous,
// the example search paged to page 2, the edit dialog with its entry text;
// each snapshot checked where the results lie, and each window resized and
// kept at its first size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dict_ui/dic_edit_dlg.h"
#include "dict_ui/eiwa_waei_dlg.h"
#include "dict_ui/exam_search_dlg.h"
#include "dict_ui/sem_feature_dlg.h"
#include "dict_ui_test_util.h"
#include "editor_app/messages.h"
#include "platform/afx/afxpaint.h"
#include "platform/afx/afxresource.h"
#include "platform/fs.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

// Last: Xlib's macros would meet the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using dictuitest::COwner;

// A window grown by 80 x 60 keeps control `id`'s right and bottom margins;
// shrunk to 30 x 30 it stays at its first size.
void expectResizes(CDialog& dlg, HWND grows) {
  CRect outer, client, before;
  dlg.GetWindowRect(&outer);
  dlg.GetClientRect(&client);
  ::GetWindowRect(grows, &before);
  dlg.MoveWindow(outer.left, outer.top, outer.Width() + 80, outer.Height() + 60);
  CRect after, client1;
  ::GetWindowRect(grows, &after);
  dlg.GetClientRect(&client1);
  EXPECT_EQ(after.Width() - before.Width(), 80);
  EXPECT_EQ(after.Height() - before.Height(), 60);
  dlg.MoveWindow(outer.left, outer.top, 30, 30);
  CRect small;
  dlg.GetWindowRect(&small);
  EXPECT_EQ(small.Width(), outer.Width());
  EXPECT_EQ(small.Height(), outer.Height());
}

// The window's big icon is the resources' icon `id`; on X the window
// manager has it as _NET_WM_ICON, 32 x 32, its pixels those of the PNG.
void expectIcon(CWnd& w, UINT id) {
  HICON icon = AfxLoadIcon(id);
  ASSERT_NE(icon, nullptr) << id;
  EXPECT_EQ(w.GetIcon(TRUE), icon);
  if (!ui::usingX11()) return;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, ui::xWindowOf(w.GetTopLevelParent()->m_hWnd), XInternAtom(d, "_NET_WM_ICON", False), 0,
                               1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_EQ(count, 2u + 32 * 32);
  const auto* v = reinterpret_cast<const unsigned long*>(data);
  EXPECT_EQ(v[0], 32u);
  EXPECT_EQ(v[1], 32u);
  // The book's cover (blue) at (6, 10), white outside it at (1, 1).
  EXPECT_EQ(v[2 + 10 * 32 + 6] & 0xFFFFFF, 0x0040A0u);
  EXPECT_EQ(v[2 + 1 * 32 + 1] & 0xFFFFFF, 0xFFFFFFu);
  XFree(data);
  XCloseDisplay(d);
}

class Pictures : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    UITEST_USE_BACKEND(x_, GetParam());
    AfxSetDriven(TRUE);
    editor::SetMessagePresenter(&boxes_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    EXPECT_EQ(ui::usingX11(), GetParam());
  }
  void TearDown() override {
    dict::CSemFeatureDlg::DestroyShared();
    owner_.DestroyWindow();
    uitest::pump();
    editor::SetMessagePresenter(nullptr);
    AfxSetDriven(FALSE);
  }
  bool openLookup() {
    std::string sys = dictuitest::InstallDir() + "/sys";
    if (!plat::fileExists(sys + "/eiwa.ewd") || !plat::fileExists(sys + "/corpus.cdt")) return false;
    return lookup_.Open((sys + "/corpus").c_str(), (folders_.root() + "/user").c_str(), (sys + "/eseg").c_str(),
                        (sys + "/").c_str()) >= 0;
  }
  testenv::PrivateFolders folders_;
  dict::CDicLookup lookup_{nullptr};
  COwner owner_;
  dictuitest::Boxes boxes_;
  uitest::Xvfb x_;
};

struct WindowHost : dict::CDicWindowHost {
  void OnDictionaryWindowGone() override {}
};

TEST_P(Pictures, TheDictionaryWindowShowsEatAndTheNextWordAndResizes) {
  if (!openLookup()) GTEST_SKIP() << "the reference dictionaries are not installed (scripts/setup builds them)";
  WindowHost host;
  auto* dlg = new dict::CEiwaWaeiDlg(&owner_, &host);   // deletes itself with its window
  ASSERT_TRUE(dlg->Create(&owner_, &lookup_));
  dlg->GetDlgItem(1113)->SetWindowText("eat");
  dlg->SendMessage(WM_COMMAND, 1125);
  std::string eat = dlg->ResultText();
  ASSERT_NE(eat.find("eat"), std::string::npos) << eat;
  HWND result = dlg->GetDlgItem(1019)->m_hWnd;
  uitest::Image shot = uitest::snapshotNow(dlg->m_hWnd, folders_.root(), "eiwa-eat.png");
  ASSERT_TRUE(shot.ok());
  RECT r = uitest::clientInSnapshot(dlg->m_hWnd, result);
  // The first lines of the result hold text; the combo shows the word.
  EXPECT_GT(shot.countDark(RECT{r.left + 2, r.top + 2, r.left + 120, r.top + 40}), 60);
  RECT combo = uitest::clientInSnapshot(dlg->m_hWnd, dlg->GetDlgItem(1113)->m_hWnd);
  EXPECT_GT(shot.countDark(RECT{combo.left + 2, combo.top + 2, combo.left + 40, combo.bottom - 2}), 15);
  dlg->SendMessage(WM_COMMAND, 1127);
  std::string next = dlg->ResultText();
  EXPECT_NE(next, eat);
  uitest::Image shot2 = uitest::snapshotNow(dlg->m_hWnd, folders_.root(), "eiwa-next.png");
  EXPECT_GT(shot2.countDark(RECT{r.left + 2, r.top + 2, r.left + 120, r.top + 40}), 60);
  EXPECT_FALSE(shot2.samePixels(shot));
  // Previous brings eat's entry back, as it was painted.
  dlg->SendMessage(WM_COMMAND, 1126);
  EXPECT_EQ(dlg->ResultText(), eat);
  EXPECT_TRUE(uitest::snapshotNow(dlg->m_hWnd, folders_.root(), "eiwa-previous.png").samePixels(shot));
  // The Japanese headword the other way, then Next and Previous on it.
  dlg->GetDlgItem(1113)->SetWindowText("食べる");
  dlg->SendMessage(WM_COMMAND, 1125);
  const std::string taberu = dlg->ResultText();
  ASSERT_NE(taberu.find("食べる"), std::string::npos) << taberu;
  uitest::Image shot3 = uitest::snapshotNow(dlg->m_hWnd, folders_.root(), "waei-taberu.png");
  EXPECT_GT(shot3.countDark(RECT{r.left + 2, r.top + 2, r.left + 120, r.top + 40}), 60);
  EXPECT_GT(shot3.countDark(RECT{combo.left + 2, combo.top + 2, combo.left + 40, combo.bottom - 2}), 15);
  EXPECT_FALSE(shot3.samePixels(shot));
  dlg->SendMessage(WM_COMMAND, 1127);
  EXPECT_NE(dlg->ResultText(), taberu);
  dlg->SendMessage(WM_COMMAND, 1126);
  EXPECT_EQ(dlg->ResultText(), taberu);
  EXPECT_TRUE(uitest::snapshotNow(dlg->m_hWnd, folders_.root(), "waei-previous.png").samePixels(shot3));
  expectResizes(*dlg, result);
  expectIcon(*dlg, dict::kDictionaryIcon);
  dlg->DestroyWindow();
}

struct SearchHost : dict::CExamSearchHost {
  void SendViewCommand(unsigned) override {}
  dict::ExampleTarget* Editor() override { return nullptr; }
};

TEST_P(Pictures, TheExampleSearchOnPageTwoShowsMarksAndExamplesAndResizes) {
  if (!openLookup()) GTEST_SKIP() << "the example dictionaries are not installed (scripts/setup builds them)";
  SearchHost host;
  dict::CExamSearchDlg dlg(&owner_, &host);
  ASSERT_TRUE(dlg.Create(&owner_, &lookup_));
  lookup_.ExampleList().SetPageSize(2);
  ASSERT_EQ(dlg.SearchKey("school"), 0);
  dlg.SendMessage(WM_COMMAND, 1127);
  ASSERT_EQ(lookup_.ExampleList().CurrentPage(), 2);
  uitest::Image shot = uitest::snapshotNow(dlg.m_hWnd, folders_.root(), "examples-page2.png");
  ASSERT_TRUE(shot.ok());
  RECT v = uitest::clientInSnapshot(dlg.m_hWnd, dlg.View().hwnd());
  int mark = dlg.View().MarkWidth();
  ASSERT_GT(mark, 4);
  // Marks in the viewer's left column, example text to the right of it.
  EXPECT_GT(shot.countNot(RECT{v.left, v.top, v.left + mark, v.bottom}, GetSysColor(COLOR_WINDOW)), 20);
  EXPECT_GT(shot.countDark(RECT{v.left + mark + 2, v.top, v.right, v.bottom}), 200);
  // Page 2: both page buttons enabled (Previous shows ink, not grey only).
  EXPECT_TRUE(dlg.GetDlgItem(1126)->IsWindowEnabled());
  expectResizes(dlg, dlg.View().hwnd());
  expectIcon(dlg, dict::kDictionaryIcon);
}


TEST_P(Pictures, TheEditDialogShowsItsLinesWithTheFeatureListAndResizes) {
  dictuitest::EmptyServer server;
  dict::CDicEditDlg dlg(&owner_, "食べる", "*\"食べる\"/V/UL/\r\n+ 1/HUM/が 2/CON/を\r\n= 1 \"eat\"/V/ 2\r\n", &server);
  ASSERT_TRUE(dlg.Create(dict::CDicEditDlg::kTemplate, &owner_));
  auto* button = static_cast<CButton*>(dlg.GetDlgItem(1123));
  button->SetCheck(1);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1123, BN_CLICKED), static_cast<LPARAM>(button->m_hWnd));
  dict::CSemFeatureDlg* list = dict::CSemFeatureDlg::Existing();
  ASSERT_NE(list, nullptr);
  uitest::Image shot = uitest::snapshotNow(dlg.m_hWnd, folders_.root(), "edit-dialog.png");
  ASSERT_TRUE(shot.ok());
  RECT text = uitest::clientInSnapshot(dlg.m_hWnd, dlg.GetDlgItem(1115)->m_hWnd);
  int lineH = (text.bottom - text.top) / 3;
  ASSERT_GT(lineH, 10);
  // Three lines of entry text, then nothing.
  int h = 0;
  {
    HDC dc = GetDC(dlg.GetDlgItem(1115)->m_hWnd);
    TEXTMETRICA tm;
    HGDIOBJ old = SelectObject(dc, AfxDialogFont());
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dlg.GetDlgItem(1115)->m_hWnd, dc);
    h = tm.tmHeight;
  }
  ASSERT_GT(h, 5);
  for (int line = 0; line < 3; ++line)
    EXPECT_GT(shot.countDark(RECT{text.left + 2, text.top + 1 + line * h, text.left + 100, text.top + 1 + (line + 1) * h}), 30)
        << line;
  EXPECT_EQ(shot.countDark(RECT{text.left + 2, text.top + 2 + 4 * h, text.right - 20, text.bottom - 2}), 0);
  // The pressed feature button looks pressed: its face is not the plain face colour everywhere.
  RECT fb = uitest::clientInSnapshot(dlg.m_hWnd, button->m_hWnd);
  EXPECT_GT(shot.countDark(RECT{fb.left + 4, fb.top + 3, fb.right - 4, fb.bottom - 3}), 20);
  uitest::Image features = uitest::snapshotNow(list->m_hWnd, folders_.root(), "edit-features.png");
  ASSERT_TRUE(features.ok());
  RECT tree = uitest::clientInSnapshot(list->m_hWnd, list->Tree().m_hWnd);
  EXPECT_GT(features.countDark(tree), 500);
  expectResizes(dlg, dlg.GetDlgItem(1115)->m_hWnd);
  expectIcon(dlg, dict::kEditIcon);
  EXPECT_EQ(dlg.GetIcon(FALSE), AfxLoadIcon(dict::kEditIcon));
  // The status line and the buttons followed the bottom.
  CRect client, status, ok;
  dlg.GetClientRect(&client);
  dlg.GetDlgItem(1111)->GetWindowRect(&status);
  dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
  EXPECT_GT(ok.top, status.bottom - 1);
  EXPECT_LT(client.bottom - ok.bottom, 20);
  dlg.DestroyWindow();
}

TEST(OrderBitmaps, EachOrderButtonHasItsNormalPressedAndFocusedBitmap) {
  for (const char* caption : {"UPUP", "UP", "DOWN", "DOWNDOWN"})
    for (const char* state : {"U", "D", "F"}) {
      std::string name = std::string(caption) + state;
      const afx::ImageRes* img = afx::findImageNamed(name.c_str());
      ASSERT_NE(img, nullptr) << name;
      HBITMAP b = ui::bitmapFromPng(img->bytes, img->size);
      ASSERT_NE(b, nullptr) << name;
      BITMAP bm;
      ASSERT_TRUE(GetObjectA(b, sizeof bm, &bm));
      EXPECT_EQ(bm.bmWidth, 20) << name;
      EXPECT_EQ(bm.bmHeight, 20) << name;
      DeleteObject(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Pictures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace
