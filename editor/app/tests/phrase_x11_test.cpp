// The editor on a private X server after the phrase and lock commands: a
// level-1 phrase, a level-2 phrase nested in another and a locked sentence,
// in the F1 and F2 colours and with the padlock, in the picture the X server
// holds.
#include <gtest/gtest.h>

#include <string>

#include "editor_app/phrase_commands.h"
#include "view_fixture.h"
#include "xvfb.h"

namespace {

using namespace editor;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

// F1 and F2 as the settings would give them (0xBBGGRR).
constexpr std::uint32_t kF1 = 0x80FFFF;   // light yellow
constexpr std::uint32_t kF2 = 0xFFC080;   // light blue

class PhrasesOnX : public viewtest::ViewEdit {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    UITEST_REQUIRE_XVFB(x_);
    x11_ = true;
    w_ = 640;
    h_ = 6 + 8 * 16;
    viewtest::ViewEdit::SetUp();
    ASSERT_TRUE(bridge::UsingX11());
  }
  // A point inside source character pos of sentence s, near its left edge,
  // and the middle of the sentence's row (a blank row follows each sentence).
  int X(std::uint32_t s, int pos) {
    int x = 0, y = 0;
    edit.PlaceToPoint(s, 2 * pos, 0, &x, &y);
    return x + 2;
  }
  static int Y(int s) { return textlib::edittest::RowTop(2 * s - 1) + 8; }
  uitest::Xvfb x_;
};

TEST_F(PhrasesOnX, PhraseColoursAndTheLockMark) {
  edit.SetMarkColors(kF1, kF2, 0x0000FF, 0xFF0000);
  edit.SetText(1, "あいうえおかきくけこ", 0);
  edit.SetText(1, "Level one.", 1);
  edit.InsertSentence(1, "さしすせそたちつてと", "Nested.");
  edit.InsertSentence(2, "なにぬねの", "Locked.");
  // Sentence 1: characters 1-3 one phrase.
  Select(1, 3, 1);
  ASSERT_EQ(PhraseSpecify(edit), 0);
  // Sentence 2: characters 1-6 a phrase, 3-4 a phrase inside it.
  Select(1, 6, 2);
  ASSERT_EQ(PhraseSpecify(edit), 0);
  Select(3, 4, 2);
  ASSERT_EQ(PhraseSpecify(edit), 0);
  ASSERT_EQ(Marks(2), "11_2211....");
  // Sentence 3 locked from the caret.
  Caret(1, 3);
  SetTranslationLock(edit, true);
  edit.MoveCaret(3, 5, 1);
  bridge::Pump();

  const std::string layer = folders_.root() + "/layer.png", xs = folders_.root() + "/phrases.png";
  ASSERT_TRUE(bridge::Snapshot(owner.m_hWnd, layer));
  ASSERT_TRUE(bridge::XImagePng(owner.m_hWnd, xs));
  EXPECT_TRUE(bridge::SamePixels(layer, xs));
  const std::uint32_t window = bridge::SysColour(bridge::kColourWindow);
  // Sentence 1: F1 behind characters 1-3, not behind 4.
  for (int pos : {1, 2, 3}) EXPECT_EQ(bridge::Pixel(xs, X(1, pos), Y(1) - 6), kF1) << pos;
  EXPECT_EQ(bridge::Pixel(xs, X(1, 4), Y(1) - 6), window);
  // Sentence 2: F1 on the outer phrase and its inner separator (3), F2 on
  // the nested phrase.
  for (int pos : {1, 2, 3, 6, 7}) EXPECT_EQ(bridge::Pixel(xs, X(2, pos), Y(2) - 6), kF1) << pos;
  for (int pos : {4, 5}) EXPECT_EQ(bridge::Pixel(xs, X(2, pos), Y(2) - 6), kF2) << pos;
  EXPECT_EQ(bridge::Pixel(xs, X(2, 8), Y(2) - 6), window);
  // The characters are drawn on their colours.
  EXPECT_GT(bridge::CountNot(xs, X(2, 4) - 2, Y(2) - 8, X(2, 4) + 14, Y(2) + 8, kF2), 10);
  // The padlock on sentence 3's row only.
  EXPECT_EQ(bridge::Pixel(xs, 7, Y(3) + 2), 0u);
  EXPECT_NE(bridge::Pixel(xs, 7, Y(1) + 2), 0u);
  EXPECT_NE(bridge::Pixel(xs, 7, Y(2) + 2), 0u);
}

}  // namespace
