// Input preparation: marks kept and trimmed, protected text masked, the
// rewriting passes, and the state a template error leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hdl.h"
#include "engine/tpl.h"
#include "frame_test_support.h"

using namespace frametest;

namespace {

// Runs the input preparation and checks what it leaves in the global gTrnInput: the marks, the
// protected ranges, the template slots and two texts. The working text is masked and rewritten,
// while sourceCopy keeps the bytes from before those passes, so that the original can still be
// quoted. Both use byte offsets, with two bytes to a Japanese character. A preparation that fails
// may replace only part of this state.
class InputTest : public FrameFixture {};

TEST_F(InputTest, NoMarksMeansNoProtection) {
  ASSERT_EQ(prepare("ＡＢＣ"), 0);
  EXPECT_EQ(gTrnInput.marks, nullptr);
  common::RangeMarks none;
  ASSERT_EQ(prepare("ＡＢＣ", &none), 0);
  EXPECT_EQ(gTrnInput.marks, nullptr);
  EXPECT_EQ(gTrnInput.protectedCount, 0);
}

TEST_F(InputTest, OnlyTheFirst32MarksOfABufferAreRead) {
  // A 2-byte count comes first, then 6 bytes a mark: kind, start and end of two bytes each, low
  // byte first. Only low bytes are written; the zero fill supplies the high ones.
  std::vector<uint8_t> buffer(2 + 40 * 6, 0);
  buffer[0] = 40;
  for (int i = 0; i < 40; ++i) {
    buffer[2 + i * 6] = 12;      // kind
    buffer[2 + i * 6 + 2] = 0;   // start 0
    buffer[2 + i * 6 + 4] = 1;   // end 1
  }
  common::RangeMarks m = common::decodeRangeMarks(buffer.data(), buffer.size());
  ASSERT_EQ(prepare("ＡＢＣ", &m), 0);
  ASSERT_NE(gTrnInput.marks, nullptr);
  EXPECT_EQ(gTrnInput.marks->count, 32);
}

TEST_F(InputTest, FullStopTrimming) {
  // The full stop takes bytes 6 and 7, so the inclusive end 7 moves back to 5. In the second mark
  // it is the whole stretch, and trimming would leave nothing; the third ends at 9, past the
  // 8-byte text, and stays as it is.
  common::RangeMarks m = marksOf({{3, 0, 7}});
  ASSERT_EQ(prepare("今日は。", &m), 0);
  EXPECT_EQ(gTrnInput.marks->marks[0].end, 5);
  common::RangeMarks two = marksOf({{3, 6, 7}});
  ASSERT_EQ(prepare("今日は。", &two), 0);
  EXPECT_EQ(gTrnInput.marks->marks[0].end, 7);  // a 2-byte stretch is not trimmed
  common::RangeMarks outside = marksOf({{3, 0, 9}});
  ASSERT_EQ(prepare("今日は。", &outside), 0);
  EXPECT_EQ(gTrnInput.marks->marks[0].end, 9);
}

TEST_F(InputTest, ProtectedStretchIsMaskedAndRecorded) {
  common::RangeMarks m = marksOf({{12, 0, 5}});
  ASSERT_EQ(prepare("ＡＢＣ", &m), 0);
  EXPECT_EQ(working(), "zzzzzz");
  ASSERT_EQ(gTrnInput.protectedCount, 1);
  EXPECT_EQ(gTrnInput.protectedRanges[0].start, 0);
  // stop is exclusive, unlike the mark's end: 5 becomes 6.
  EXPECT_EQ(gTrnInput.protectedRanges[0].stop, 6);
  EXPECT_STREQ(gTrnInput.sourceCopy, "ＡＢＣ");
}

TEST_F(InputTest, AThirteenthProtectedStretchIsTranslatedNormally) {
  std::vector<common::RangeMark> v;
  // Mark i covers the two bytes of letter i. Twelve are masked, giving 24 z; the last letter stays
  // readable and is counted as dropped.
  for (int i = 0; i < 13; ++i) v.push_back({12, static_cast<int16_t>(2 * i), static_cast<int16_t>(2 * i + 1)});
  common::RangeMarks m = marksOf(v);
  std::string text;
  for (int i = 0; i < 13; ++i) text += "Ａ";
  ASSERT_EQ(prepare(text, &m), 0);
  EXPECT_EQ(gTrnInput.protectedCount, 12);
  EXPECT_EQ(gTrnInput.protectedDropped, 1);
  EXPECT_EQ(working(), std::string(24, 'z') + "Ａ");
}

struct RewriteCase {
  const char* from;
  const char* to;
};

TEST_F(InputTest, RewritingPasses) {
  // Several pairs show where a rule stops: a quotation mark without its partner stays, "が、"
  // changes only at the start, and kanji numbers become digits when written place by place (二〇〇一)
  // but not with 十 or 百.
  const RewriteCase cases[] = {
      {"(株)山田", "\x98\x9e株山田"},
      {"「行く。」", "「行く†」"},
      {"「本当？』", "「本当―』"},
      {"「嫌！」", "「嫌‡」"},
      {"水のできる所", "水の出来る所"},
      {"行くんじゃない", "行くのではない"},
      {"それじゃありません", "それではありません"},
      {"が、それは", "だがそれは"},
      {"それが、", "それが、"},
      {"行くの？", "行くのか"},
      {"の？", "の？"},
      {"“今日”", "「今日」"},
      {"“今日", "“今日"},
      {"“a”と“b”", "「a」と「b」"},
      {"二〇〇一年", "２００１年"},
      {"二十一", "二十一"},
      {"百二", "百二"},
      {"一〇〇", "１００"},
      {"一〇〇二", "１００２"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.from);
    ASSERT_EQ(prepare(c.from), 0);
    EXPECT_EQ(working(), c.to);
    EXPECT_STREQ(gTrnInput.sourceCopy, c.from);  // the copy is taken before rewriting
  }
}

TEST_F(InputTest, ReplaceAtOnlyReplacesAMatch) {
  // The replacement is made in place, so the buffer must be writable; both strings are four bytes
  // here. Only the given position is compared, so a match further on is left alone.
  char a[] = "が、x";
  trnReplaceAt(a, "が、", "だが");
  EXPECT_STREQ(a, "だがx");
  char b[] = "xが、";
  trnReplaceAt(b, "が、", "だが");
  EXPECT_STREQ(b, "xが、");
}

TEST_F(InputTest, TemplateSentenceWorksOnTheBlankedCopy) {
  trnSetTemplate("Dear <$name=Sir>.");
  char text[] = "<$name=山田>";
  // The slot text is 12 bytes, 13 with its terminator.
  ASSERT_EQ(trnPrepareInput(text, 13, nullptr), 0);
  EXPECT_EQ(gTrnInput.slotCount, 1);
  EXPECT_NE(gTrnInput.templateChain, nullptr);
  EXPECT_STREQ(gTrnInput.sourceCopy, "       山田 ");
  EXPECT_STREQ(text, "<$name=山田>");  // the caller's buffer is left alone
}

TEST_F(InputTest, TemplateErrorKeepsTheMarksButNotTheText) {
  ASSERT_EQ(prepare("前の文"), 0);
  trnSetTemplate("<$a>");
  common::RangeMarks m = marksOf({{1, 0, 1}});
  // The marks are stored before the template is parsed and the text only after it, so this failure
  // leaves new marks beside the previous sentence.
  EXPECT_EQ(prepare("<$a=x<$b>", &m), -4006);
  ASSERT_NE(gTrnInput.marks, nullptr);
  EXPECT_STREQ(gTrnInput.sourceCopy, "前の文");
  EXPECT_EQ(prepare("<$zz=x>"), -4005);
}

}  // namespace

namespace {

TEST_F(InputTest, SourceTextForTheAnalysis) {
  common::RangeMarks m = marksOf({{12, 0, 3}});
  // Four characters and 100 letters make 108 bytes. A long request is cut to 79 bytes, one from
  // offset 100 to the 8 that remain, and an offset outside the text gives an empty string.
  ASSERT_EQ(prepare("今日は彼" + std::string(100, 'x'), &m), 0);
  EXPECT_STREQ(hdlSourceText(0, 4), "今日");  // the unaltered text, not the mask
  EXPECT_STREQ(hdlSourceText(4, 2), "は");
  EXPECT_STREQ(hdlSourceText(200, 2), "");
  EXPECT_STREQ(hdlSourceText(-1, 2), "");
  EXPECT_EQ(std::strlen(hdlSourceText(0, 500)), 79u);
  EXPECT_EQ(std::strlen(hdlSourceText(100, 500)), 8u);
}

}  // namespace
