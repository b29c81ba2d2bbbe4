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

// A repaint paints only the rows that changed (and copies those that only
// moved); the picture it leaves, in the layer and on the X server, is the
// one a whole repaint gives.
TEST_F(EditOnX, RepaintingOnlyTheChangedRowsGivesTheWholeRepaintsPicture) {
  Scene();
  int step = 0;
  auto check = [&](const char* what, int most) {
    SCOPED_TRACE(what);
    const int painted = edit.RowsRepainted();
    bridge::Pump();
    EXPECT_LE(painted, most);
    EXPECT_GT(painted, 0);
    const std::string part = folders_.root() + "/part.png", x = folders_.root() + "/x.png",
                      whole = folders_.root() + "/whole.png";
    ASSERT_TRUE(bridge::Snapshot(owner.m_hWnd, part));
    ASSERT_TRUE(bridge::XImagePng(owner.m_hWnd, x));
    EXPECT_TRUE(bridge::SamePixels(part, x));
    edit.Invalidate();
    bridge::Pump();
    ASSERT_TRUE(bridge::Snapshot(owner.m_hWnd, whole));
    EXPECT_TRUE(bridge::SamePixels(part, whole));
    if (const char* keep = std::getenv("WELM_KEEP_PNG"))
      bridge::Snapshot(owner.m_hWnd, std::string(keep) + "/partial-" + std::to_string(++step) + ".png");
    // Nothing changed: nothing is painted.
    edit.Redraw(1);
    EXPECT_EQ(edit.RowsRepainted(), 0);
  };
  edit.Layout()->ClearSelection();
  edit.Redraw(1);
  check("selection cleared", 24);

  // Edits at the top (the locked sentence over three rows), the middle and
  // the last visible row; one that makes a sentence wrap moves the rows under it.
  edit.SetText(1, "Short now.", 1);
  check("top", 4);
  edit.SetText(10, "犬が公園で走る。", 0);
  check("middle", 2);
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "ねこ";
  edit.SetText(6, wide.c_str(), 0);
  check("middle, now two rows", 24);
  edit.SetText(static_cast<std::uint32_t>(edit.Layout()->GetRowSentence(24)), "The end.", 1);
  check("last row", 2);

  // Scrolling by rows copies the picture and paints the rows coming in.
  edit.ScrollLines(2);
  check("two rows down", 2);
  edit.ScrollLines(-1);
  check("one row up", 1);

  // A run as the view does it: each result under the update lock, the
  // next sentence brought to the bottom row; the rows move up by one.
  int last = 0;
  const std::uint32_t below = edit.Layout()->GetLastRow(&last) + 1;
  ASSERT_LT(below, 27u);
  for (std::uint32_t s = below; s <= below + 3; ++s) {
    edit.ScrollPlaceIntoView(s, 0, 0);
    edit.BeginUpdate();
    edit.SetText(s, "A translated sentence.", 1);
    edit.SetSentenceStatus(s, 0);
    edit.EndUpdate();
    check(("run, sentence " + std::to_string(s)).c_str(), 6);
  }

  // Colours change every row.
  edit.SetMarkColors(RGB(0, 255, 255), RGB(255, 0, 255), RGB(0, 0, 128), RGB(128, 0, 0));
  check("colours", 24);
}

}  // namespace
}  // namespace textlib
