// The control on a private X server: the picture the X server holds is the
// layer's picture, and XTest clicks and keys reach the control.
#include "textlib/control/wedit.h"

#include <gtest/gtest.h>

#include <string>

#include "edit_fixture.h"
#include "xvfb.h"

namespace textlib {
namespace {

using edittest::Recorder;
using edittest::RowTop;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 640, kH = 6 + 24 * 16;

class EditOnX : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    UITEST_REQUIRE_XVFB(x_);
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, nullptr, kW, kH));
    ASSERT_TRUE(bridge::UsingX11());
  }
  void TearDown() override {
    if (edit.m_hWnd) edit.DestroyWindow();
    if (owner.m_hWnd) owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  // 30 sentences: a locked one over three rows, phrases of both levels and
  // kinds, a selection.
  void Scene() {
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "あ";
    edit.SetText(1, longText.c_str(), 0);
    edit.SetText(1, "A long sentence.", 1);
    for (int i = 1; i < 30; ++i) edit.InsertSentence(static_cast<std::uint32_t>(i), "犬が走る。", "The dog runs.");
    edit.ToggleLock(1);
    SentenceStore& st = edit.Store();
    st.SetCharAttr(2, 1, kDefaultAttr | 0x400, 0);
    st.SetCharAttr(2, 3, kDefaultAttr | 0x800 | 0x3000, 0);
    st.SetCharAttr(3, 1, kDefaultAttr | 0x400 | 0xC000, 0);
    st.SetCharAttr(3, 2, kDefaultAttr | 0x800 | 0x100, 0);
    edit.MoveCaret(4, 2, 1);
    edit.Layout()->SetSelection({4, 2, 1}, {4, 5, 1}, 0);
    edit.Redraw(1);
    bridge::Pump();
  }
  uitest::Xvfb x_;
  CWnd owner;
  WEdit edit;
};

TEST_F(EditOnX, TheXServersPictureIsTheLayersPicture) {
  Scene();
  const std::string layer = folders_.root() + "/layer.png", xs = folders_.root() + "/x.png";
  ASSERT_TRUE(bridge::Snapshot(owner.m_hWnd, layer));
  ASSERT_TRUE(bridge::XImagePng(owner.m_hWnd, xs));
  EXPECT_TRUE(bridge::SamePixels(layer, xs));
  // The padlock on the first row, the selection on sentence 4's translation.
  EXPECT_EQ(bridge::Pixel(layer, 7, 3 + 10), 0u);
  EXPECT_EQ(bridge::Pixel(layer, edit.TextLeft(1) + 8 + 4, 3 + 8 * 16 + 8), bridge::SysColour(bridge::kColourHighlight));
}

TEST_F(EditOnX, XTestClicksAndKeysEditAtTheCaret) {
  Scene();
  // Click before the third character of sentence 2's source, then type.
  ASSERT_TRUE(bridge::XClick(edit.m_hWnd, edit.TextLeft(0) + 2 * 16 + 2, 3 + 4 * 16 + 8));
  struct Wait {
    WEdit* e;
    static bool CaretAt3(void* p) {
      std::uint32_t s;
      int pos, side;
      static_cast<Wait*>(p)->e->GetCaret(&s, &pos, &side);
      return s == 2 && pos == 3;
    }
    static bool Typed(void* p) {
      char buf[1100];
      static_cast<Wait*>(p)->e->GetText(2, buf, 0);
      return std::string(buf) == "犬がab走る。";
    }
  } wait{&edit};
  ASSERT_TRUE(bridge::PumpUntil(&Wait::CaretAt3, &wait));
  ASSERT_TRUE(bridge::XType("a b"));
  EXPECT_TRUE(bridge::PumpUntil(&Wait::Typed, &wait));
  if (std::getenv("WELM_KEEP_PNG")) bridge::Snapshot(owner.m_hWnd, "/tmp/wedit_x11.png");
}

}  // namespace
}  // namespace textlib
