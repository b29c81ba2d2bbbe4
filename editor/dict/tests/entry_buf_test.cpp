// The entry edit buffer: cursors, adding and deleting through text lines,
// the image round trip and the messages it shows.
#include "dict_entry/entry_buf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_codes.h"
#include "dent_fixture.h"

namespace {

using denttest::value;

std::vector<std::string> gShown;
void record(const char* text) { gShown.push_back(text); }

class EntryBufTest : public ::testing::Test {
 protected:
  void SetUp() override {
    denttest::loadEngineSchema();
    SetDicMessageSink(record);
    gShown.clear();
    buf_.ResetToPlaceholder();
  }
  void TearDown() override { SetDicMessageSink(nullptr); }
  // A buffer on headword `head` with one sense group of pos.
  void start(const char* head, const char* pos) {
    buf_.Clear();
    DicEntry* e = buf_.GetEntry();
    e->head = static_cast<int16_t>(udAddString(e, head));
    ASSERT_EQ(buf_.AddGroup(value(pos)), 1);
  }
  CDicEntryBuf buf_;
};

TEST_F(EntryBufTest, PlaceholderAndCursors) {
  EXPECT_STREQ(buf_.GetHeadword(), "見出し語");
  EXPECT_EQ(buf_.GroupCursor(), -1);
  EXPECT_EQ(buf_.HasPatterns(), 0);
  std::string line = "+ 1/HUM/が";
  EXPECT_EQ(buf_.AddPattern(line), 0);  // no group is current
  EXPECT_EQ(buf_.StoreBlock(nullptr), common::kDicEntryImageSize);
  EXPECT_EQ(buf_.SelectGroupByPos(value("V")), 0);
  EXPECT_EQ(buf_.GroupCursor(), -1);
}

TEST_F(EntryBufTest, PatternsAndEquivalentsGoAfterTheirCursors) {
  ASSERT_NO_FATAL_FAILURE(start("食べる", "V"));
  EXPECT_EQ(buf_.GroupCursor(), 0);
  std::string p1 = "+ 1/HUM/が 2/CON/を", p2 = "+ 1/HUM/が 2/CON/を";
  ASSERT_EQ(buf_.AddPattern(p1), 1);
  EXPECT_EQ(p1, "+ 1/HUM/が 2/CON/を ");
  // The same pattern twice: both kept.
  ASSERT_EQ(buf_.AddPattern(p2), 1);
  EXPECT_EQ(buf_.GetPatternCount(), 2);
  EXPECT_EQ(buf_.PatternCursor(), 1);
  EXPECT_EQ(buf_.HasPatterns(), 1);
  // At -1 the new pattern goes first.
  buf_.SetPatternCursor(-1);
  std::string p3 = "+ 1/HUM/が";
  ASSERT_EQ(buf_.AddPattern(p3), 1);
  EXPECT_EQ(buf_.PatternCursor(), 0);
  EXPECT_EQ(dentFormatPattern(buf_.GetEntry(), 0, 0), "+ 1/HUM/が ");
  // Equivalents under the first pattern: at -1 first; the same one twice refused.
  std::string q1 = "= eat", q2 = "= have", q3 = "= eat";
  ASSERT_EQ(buf_.AddEquivalent(q1), 1);
  EXPECT_EQ(q1, "= 1 eat/V/");
  buf_.SetEquivCursor(-1);
  ASSERT_EQ(buf_.AddEquivalent(q2), 1);
  EXPECT_EQ(dentFormatEquivalent(buf_.GetEntry(), 0, 0, 0), "= 1 have/V/");
  EXPECT_EQ(buf_.AddEquivalent(q3), 0);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "すでに同じ訳語が存在します。");
  EXPECT_EQ(buf_.GetEntry()->patterns[dentPatternSlot(buf_.GetEntry(), 0, 0)].translations.count, 2);
  // A bad line shows the model's message and changes nothing.
  std::string bad = "= 1 eat/V/ 3";
  EXPECT_EQ(buf_.AddEquivalent(bad), 0);
  ASSERT_EQ(gShown.size(), 2u);
  EXPECT_EQ(gShown[1], "構文パターンにない格番号を記述しています");
  // Deleting moves the cursor back.
  buf_.SetPatternCursor(0);
  EXPECT_EQ(buf_.DeletePattern(), 1);
  EXPECT_EQ(buf_.PatternCursor(), -1);
  EXPECT_EQ(buf_.DeletePattern(), 0);
  EXPECT_EQ(buf_.GetPatternCount(), 2);
  EXPECT_EQ(common::dicEntryCheck(*buf_.GetEntry()), 0);
}

TEST_F(EntryBufTest, LinesOver255BytesAreCutOnACharacter) {
  ASSERT_NO_FATAL_FAILURE(start("本", "N"));
  std::string p = "+";
  ASSERT_EQ(buf_.AddPattern(p), 1);
  // The cut falls inside the last word: what is left is read.
  std::string word(240, 'a');
  std::string q = "= " + word + "/N/ 本本本本本本本本本本";
  ASSERT_GT(q.size(), 255u);
  ASSERT_EQ(buf_.AddEquivalent(q), 0);  // the run is cut, and a double-byte run is no item
  EXPECT_EQ(dentLastError(), 7);
  std::string r = "= " + std::string(260, 'b');
  ASSERT_EQ(buf_.AddEquivalent(r), 1);
  EXPECT_EQ(r, "= " + std::string(253, 'b') + "/N/");
}

TEST_F(EntryBufTest, ImagesRoundTripAndDamagedOnesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(start("食べる", "V"));
  std::string p = "+ 1/HUM/が 2/CON/を", q = "= 1 eat/V/ 2";
  ASSERT_EQ(buf_.AddPattern(p), 1);
  ASSERT_EQ(buf_.AddEquivalent(q), 1);
  std::vector<uint8_t> image(common::kDicEntryImageSize, 0xA5);
  EXPECT_EQ(buf_.StoreBlock(image.data()), common::kDicEntryImageSize);
  EXPECT_EQ(image[0], 0xA5);  // bytes 0-3 left alone
  CDicEntryBuf other;
  ASSERT_EQ(other.LoadBlock(image.data(), static_cast<int>(image.size())), 0);
  EXPECT_STREQ(other.GetHeadword(), "食べる");
  std::vector<uint8_t> again(common::kDicEntryImageSize, 0xA5);
  other.StoreBlock(again.data());
  EXPECT_EQ(again, image);
  // Damaged or short: refused with a code, the entry kept.
  std::vector<uint8_t> bad(image);
  bad[208 + 30 * 1 + 8] = 0x7F;  // a list head far outside its table
  bad[208 + 30 * 1 + 9] = 0x7F;
  EXPECT_EQ(other.LoadBlock(bad.data(), static_cast<int>(bad.size())), common::kErrBadArgument);
  EXPECT_EQ(other.LoadBlock(image.data(), 100), common::kErrBufferTooSmall);
  EXPECT_EQ(other.LoadBlock(nullptr, 0), common::kErrBadArgument);
  EXPECT_STREQ(other.GetHeadword(), "食べる");
  EXPECT_EQ(dentFormatEquivalent(other.GetEntry(), 0, 0, 0), "= 1 eat/V/ 2");
}

TEST_F(EntryBufTest, ThePatternCommittedLastIsForgottenWithItsEntry) {
  ASSERT_NO_FATAL_FAILURE(start("本", "N"));
  std::string p = "+";
  ASSERT_EQ(buf_.AddPattern(p), 1);
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    DicEntry* e = buf_.GetEntry();
    EXPECT_EQ(dentParseLine(e, "= x/IT=xs/", 0), kDentLineEquivalent);
    std::vector<uint8_t> image(common::kDicEntryImageSize);
    buf_.StoreBlock(image.data());
    if (way == 0) buf_.Clear();
    if (way == 1) buf_.ResetToPlaceholder();
    if (way == 2) {
      ASSERT_EQ(buf_.LoadBlock(image.data(), static_cast<int>(image.size())), 0);
    }
    EXPECT_EQ(dentParseLine(e, "= x/IT=xs/", 0), 0);
    EXPECT_EQ(dentLastError(), 8);
    if (way != 2) {
      e->head = static_cast<int16_t>(udAddString(e, "本"));
      ASSERT_EQ(buf_.AddGroup(value("N")), 1);
    }
    buf_.SetPatternCursor(-1);
    std::string again = "+";
    ASSERT_EQ(buf_.AddPattern(again), 1);
  }
}

TEST_F(EntryBufTest, WhatRecordsCannotKeepIsWarnedOf) {
  ASSERT_NO_FATAL_FAILURE(start("食べる", "V"));
  std::string p = "+ 1/HUM/が", q = "= 1 eat/V/";
  ASSERT_EQ(buf_.AddPattern(p), 1);
  ASSERT_EQ(buf_.AddEquivalent(q), 1);
  EXPECT_EQ(buf_.StoreWarning(), "");
  std::string p2 = "+ 1/HUM/が 2/本/を", q2 = "= 1 ^read/V/ 2";
  ASSERT_EQ(buf_.AddPattern(p2), 1);
  ASSERT_EQ(buf_.AddEquivalent(q2), 1);
  EXPECT_EQ(buf_.StoreWarning(), "次の項目は辞書に登録されません: 制限語、^");
}

}  // namespace
