// Clipboard text cut into pieces the server takes whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipsplit.h"

namespace {

using vexa::SplitClipboardSentences;

// The pieces joined in order give the text back, marks included. A text that ends right after a
// mark, line feed or tab gets an empty last piece, so "犬が走る。猫は？" gives three pieces, and empty
// text gives one empty piece.
TEST(ClipSplit, PiecesEndAfterMarksLineFeedsAndTabs) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", {""}},
      {"犬が走る。猫は？", {"犬が走る。", "猫は？", ""}},
      {"一行目\n二行目\n", {"一行目\n", "二行目\n", ""}},
      {"左\t右", {"左\t", "右"}},
      {"ａ！ｂ．", {"ａ！", "ｂ．", ""}},
      // "ア" (0x83 0x41) then "B": the trail byte 0x81 of "ア。" is no mark start.
      {"\x83\x81\x42", {"\x83\x81\x42"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitClipboardSentences(c.text), c.pieces) << c.text;
}

TEST(ClipSplit, LongTextIsCutAtCharacterBoundariesWithinTheServerLimit) {
  // With no mark in the run, only the byte limit cuts it. The remainder expected below, 3000 - 2 *
  // kClipPieceBytes, makes sense only for limits up to 1500, so this length must grow with the
  // limit.
  std::string ascii(3000, 'a');
  auto pieces = SplitClipboardSentences(ascii);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), vexa::kClipPieceBytes);
  EXPECT_EQ(pieces[1].size(), vexa::kClipPieceBytes);
  EXPECT_EQ(pieces[2].size(), 3000 - 2 * vexa::kClipPieceBytes);

  std::string kanji;
  // Two bytes each in Shift-JIS, so an odd piece size below would mean a character cut in half.
  for (int i = 0; i < 1500; ++i) kanji += "漢";
  pieces = SplitClipboardSentences(kanji);
  std::size_t total = 0;
  for (const std::string& p : pieces) {
    EXPECT_LE(p.size(), vexa::kClipPieceBytes);
    EXPECT_EQ(p.size() % 2, 0u);  // never inside a character
    total += p.size();
  }
  EXPECT_EQ(total, kanji.size());
}

TEST(ClipSplit, SeparatorsFollowThePieceEnd) {
  EXPECT_STREQ(vexa::PieceSeparator("a\n"), "\r\n");
  EXPECT_STREQ(vexa::PieceSeparator("a\t"), "\t");
  EXPECT_STREQ(vexa::PieceSeparator("犬。"), "  ");
  EXPECT_EQ(vexa::PieceText("犬\r\n"), "犬");
}

}  // namespace
