// The chooser on a private X server: shown as an X window under the view's
// popup point, chosen with real key presses, its picture checked.
#include <gtest/gtest.h>

#include "chooser_test_util.h"
#include "dict/chooser.h"
#include "platform/ui/winuser.h"
#include "test_env.h"
#include "xvfb.h"

namespace {

TEST(ChooserX11, ShownUnderTheWordAndChosenWithKeys) {
  uitest::Xvfb x;
  UITEST_REQUIRE_XVFB(x);
  testenv::PrivateFolders folders;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(200, 150, 800, 550),
                              nullptr, 0));
  std::vector<std::string> words;
  for (int i = 0; i < 12; ++i) words.push_back("equivalent" + std::to_string(i));
  choosertest::Items items(words);
  choosertest::ScriptedDlg d(&parent, &folders);
  items.fill(d);
  d.m_pFont = d.testFont();
  d.m_ptPopup = POINT{30, 40};
  std::string png;
  bool onX = false;
  d.script = [&](choosertest::ScriptedDlg& dlg) {
    onX = ui::usingX11() && ui::xWindowOf(dlg.faceWindow()) != 0;
    // Eleven rows down with key presses: the list scrolls by two rows.
    auto press = [](unsigned vk) {
      ui::injectKey(vk, true);
      ui::injectKey(vk, false);
    };
    for (int i = 0; i < 11; ++i) press(VK_DOWN);
    press(VK_RETURN);
  };
  d.onOk = [&](choosertest::ScriptedDlg& dlg) { png = dlg.snapshot("x11"); };
  ASSERT_EQ(d.DoModal(), IDOK);
  EXPECT_TRUE(onX);
  EXPECT_EQ(d.m_nIndex, 11);
  EXPECT_EQ(d.topRow(), 2);
  ASSERT_FALSE(png.empty());
  choosertest::expectPicture(png, d, words, 11);
  EXPECT_EQ(d.placed().left, 230);
  EXPECT_EQ(d.placed().top, 192);
  parent.DestroyWindow();
}

}  // namespace
