// Arbitrary texts, marks and templates through input preparation, the
// template reader and the driver: no read or write outside a buffer, and
// every status is one of the documented codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/tpl.h"
#include "frame_test_support.h"

using namespace frametest;

namespace {

// Bytes that make the interesting cases likely: template markup, brackets,
// blanks, full stops, kanji digits and two-byte lead bytes.
std::string randomText(std::mt19937& g, int maxLength) {
  static const char* const pieces[] = {"<$", "a", "=", ">", "/pl", " ", "　", "(", ")", "（", "）", "。", "「",
                                       "」", "“", "”", "〇", "二", "が、", "の？", "本", "彼", "\x81", "\xff", "z"};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof pieces / sizeof *pieces) - 1);
  std::uniform_int_distribution<int> len(0, maxLength);
  std::string s;
  int n = len(g);
  while (static_cast<int>(s.size()) < n) s += pieces[pick(g)];
  // The loop stops only once the chosen length is reached, so the last piece can overshoot it. At
  // a limit of 120, 119 bytes plus a two-byte character make 121, and the cut leaves half a
  // character at the end.
  if (static_cast<int>(s.size()) > maxLength) s.resize(static_cast<size_t>(maxLength));
  return s;
}

class FrameFuzz : public FrameFixture {};

TEST_F(FrameFuzz, TemplatesOfArbitraryBytes) {
  // The fixed seed gives the same pairs on each run with one standard library, so a failure can be
  // repeated.
  std::mt19937 g(7);
  for (int i = 0; i < 3000; ++i) {
    std::string sentence = randomText(g, 120);
    std::string templ = randomText(g, 60);
    const char* text = sentence.c_str();
    short ends[kTplSlotMax];
    int rc = tplParse(sentence.c_str(), templ.c_str(), &text, ends);
    ASSERT_TRUE(rc >= 0 || rc == -4005 || rc == -4006 || rc == -4008) << rc;
    ASSERT_LE(rc, kTplSlotMax);
    if (rc > 0) {
      // A result above zero is the number of slots filled in gTpl. Each value must lie inside the
      // sentence, and each template part must end inside the template.
      for (int k = 0; k < rc; ++k) {
        ASSERT_GE(gTpl.slots[k].valueOffset, 0);
        ASSERT_LE(gTpl.slots[k].valueOffset + gTpl.slots[k].valueLength, static_cast<int>(sentence.size()));
        ASSERT_LE(gTpl.slots[k].templateOffset + gTpl.slots[k].templateLength, static_cast<int>(templ.size()));
      }
      ASSERT_NE(tplBuildSlots(templ.c_str()), nullptr);
    }
  }
}

TEST_F(FrameFuzz, TextsAndMarksThroughTheDriver) {
  std::mt19937 g(11);
  std::uniform_int_distribution<int> markCount(-2, 40);
  std::uniform_int_distribution<int> position(-5, 130);
  std::uniform_int_distribution<int> kind(0, 15);
  for (int i = 0; i < 400; ++i) {
    // The template outlives a round, so rounds without one must clear it explicitly.
    trnSetTemplate(i % 3 == 0 ? "Dear <$a=Sir> and <$b/pl>." : nullptr);
    std::string text = randomText(g, 120);
    std::vector<uint8_t> buffer(common::kRangeMarksBytes, 0);
    int count = markCount(g);
    // Low byte first: a count of -2 is stored as 0xFE 0xFF. The 33 marks below are written
    // whatever the count says, up to byte 199, so count and content may disagree.
    buffer[0] = static_cast<uint8_t>(count & 0xFF);
    buffer[1] = static_cast<uint8_t>((count >> 8) & 0xFF);
    for (int k = 0; k < 33; ++k) {
      // The second draw can be 0 again, so kind 0 stays possible while 12 comes up more often.
      int values[3] = {kind(g) == 0 ? 12 : kind(g), position(g), position(g)};
      for (int v = 0; v < 3; ++v) {
        // Two count bytes, then six per mark: value 2 of mark 1 sits at 2 + 6 + 4 = 12.
        size_t at = 2 + static_cast<size_t>(k) * 6 + static_cast<size_t>(v) * 2;
        buffer[at] = static_cast<uint8_t>(values[v] & 0xFF);
        buffer[at + 1] = static_cast<uint8_t>((values[v] >> 8) & 0xFF);
      }
    }
    common::RangeMarks m = common::decodeRangeMarks(buffer.data(), buffer.size());
    int rc = prepare(text, &m);
    ASSERT_TRUE(rc == 0 || rc == -4005 || rc == -4006 || rc == -4008) << rc;
    if (rc != 0) continue;
    ASSERT_LE(gTrnInput.protectedCount, kTrnProtectedMax);
    TrnResult* r = nullptr;
    rc = translate(&r);
    ASSERT_TRUE(rc == 0 || rc == -1003 || rc == -4001) << rc;
    if (rc == 0) {
      ASSERT_LE(r->wordCount, kTrnWordMax);
      for (int w = 0; w < r->wordCount; ++w) ASSERT_NE(r->words[w].text, nullptr);
    }
  }
}

TEST_F(FrameFuzz, RangesOutsideThePreparedText) {
  // The text is six bytes long: {0, 500} runs past its end, {2, 0} is empty and {3, 2} starts on
  // the second byte of a character.
  const int ranges[][2] = {{0, 500}, {100, 4}, {2, 0}, {3, 2}, {-1, 4}, {0, -3}, {32767, 1}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << r[0] << "+" << r[1]);
    ASSERT_EQ(prepare("彼の本"), 0);
    TrnResult* result = nullptr;
    int rc = translate(&result, r[0], r[1]);
    ASSERT_TRUE(rc == 0 || rc == -1003) << rc;
    ASSERT_EQ(rc == 0, result != nullptr);
  }
}

}  // namespace
