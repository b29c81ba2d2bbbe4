/*
 * Checks the conversions between Shift-JIS and UTF-8 and the tests for lead bytes. Tables of cases
 * are run through the converters, first valid text in both directions, then broken input. A
 * conversion either stops at the first bad byte and keeps what it has done so far, or, when asked
 * to replace, goes on to the end; in both cases the result is not ok and holds that first offset.
 * Plain literals here are Shift-JIS, and u8s() supplies the UTF-8 side.
 */
#include <gtest/gtest.h>

#include "platform/sjis.h"
#include "test_util.h"

namespace plat {
namespace {

using test::u8s;

struct Case {
  const char* what;
  std::string sjis;
  std::string utf8;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }


// Valid text in both encodings: every case converts both ways exactly.
class SjisRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(SjisRoundTrip, BothDirections) {
  const Case& c = GetParam();
  std::string out;
  ConvResult r = sjisToUtf8(c.sjis, out);
  EXPECT_TRUE(r.ok) << c.what;
  EXPECT_EQ(out, c.utf8) << c.what;
  // The same string is used again on purpose: a converter must replace its old contents, not add
  // to them.
  r = utf8ToSjis(c.utf8, out);
  EXPECT_TRUE(r.ok) << c.what;
  EXPECT_EQ(out, c.sjis) << c.what;
}

// The literal in the mixed case is split before its last letter, since b is a hex digit and would
// be read as part of the \x7B escape. The NUL case needs explicit lengths, or both strings would
// end after "a".
INSTANTIATE_TEST_SUITE_P(
    Table, SjisRoundTrip,
    ::testing::Values(Case{"empty", "", ""}, Case{"ascii", "abc 123\\~", "abc 123\\~"},
                      Case{"hiragana", "\x82\xA0\x82\xA2", u8s(u8"あい")},
                      Case{"katakana with 0x5C trail", "\x83\x5C", u8s(u8"ソ")},
                      Case{"kanji with 0x5C trail", "\x95\x5C", u8s(u8"表")},
                      Case{"literal is Shift-JIS", "表示ソフト", u8s(u8"表示ソフト")},
                      Case{"half-width kana", "\xB1\xB2\xDE", u8s(u8"ｱｲﾞ")},
                      Case{"mixed", "A\x93\xFA\x96\x7B" "b", u8s(u8"A日本b")},
                      Case{"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return test::caseName(info.param.what); });

struct BadCase {
  const char* what;
  std::string in;
  // Counted in input bytes. For a broken pair it is the place of the lead byte, not of the trail
  // byte.
  size_t badOffset;
  std::string convertedBefore;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }


class SjisInvalid : public ::testing::TestWithParam<BadCase> {};

TEST_P(SjisInvalid, ReportsOffsetAndKeepsPrefix) {
  const BadCase& c = GetParam();
  std::string out;
  ConvResult r = sjisToUtf8(c.in, out);
  EXPECT_FALSE(r.ok) << c.what;
  EXPECT_EQ(r.badOffset, c.badOffset) << c.what;
  EXPECT_EQ(out, c.convertedBefore) << c.what;
}

// In the last case 0x81 is a good lead but 0x7F can't follow it, so the offset is 1, where the
// pair begins.
INSTANTIATE_TEST_SUITE_P(Table, SjisInvalid,
                         ::testing::Values(BadCase{"invalid lead 0x80", "ab\x80" "c", 2, "ab"},
                                           BadCase{"invalid lead 0xFF", "\xFF", 0, ""},
                                           BadCase{"lone lead at the end", "a\x82", 1, "a"},
                                           BadCase{"bad trail byte", "x\x81\x7F", 1, "x"}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(Sjis, ReplaceGoesOnAfterBadBytes) {
  std::string out;
  ConvResult r = sjisToUtf8("a\x80" "b\x82", out, true);
  // Replacing does not turn the result into a success, and the offset stays at the first bad byte
  // although a second one follows at 3.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.badOffset, 1u);
  // Each bad byte becomes one U+FFFD, which is EF BF BD in UTF-8. The lone lead byte at the end
  // counts as one too.
  EXPECT_EQ(out, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(toUtf8("\xFF" "\x82\xA0"), u8s(u8"\uFFFDあ"));
}

TEST(Sjis, Utf8InvalidAndUnmappable) {
  std::string out;
  // A broken UTF-8 sequence.
  ConvResult r = utf8ToSjis("ab\xC3", out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.badOffset, 2u);
  EXPECT_EQ(out, "ab");
  // A character code page 932 lacks (an emoji) is one '?' when replacing.
  r = utf8ToSjis(u8s(u8"x😀y"), out, true);
  EXPECT_FALSE(r.ok);
  // The offset points at the first of the emoji's four bytes, right after "x".
  EXPECT_EQ(r.badOffset, 1u);
  EXPECT_EQ(out, "x?y");
  EXPECT_EQ(toSjis("a\xFF" "b"), "a?b");
}

// Tests both ends of the two ranges, 0x81 to 0x9F and 0xE0 to 0xFC, and the bytes just outside
// them.
TEST(Sjis, LeadByteRanges) {
  EXPECT_TRUE(isSjisLead(0x81));
  EXPECT_TRUE(isSjisLead(0x9F));
  EXPECT_TRUE(isSjisLead(0xE0));
  EXPECT_TRUE(isSjisLead(0xFC));
  EXPECT_FALSE(isSjisLead(0x80));
  EXPECT_FALSE(isSjisLead(0xA0));
  EXPECT_FALSE(isSjisLead(0xB1));   // half-width kana is single-byte
  EXPECT_FALSE(isSjisLead(0xFD));
}

// Well-formed UTF-8, also with characters Shift-JIS cannot hold; Shift-JIS
// kanji, cut sequences, overlongs and surrogates are not.
TEST(Sjis, IsUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xE7\x8C\xAB\xF0\x9F\x90\xB6", true},  // 猫 and an emoji
      {"\x94\x4C", false},                       // 猫 in Shift-JIS
      {"\xE7\x8C", false},                       // cut
      {"\xC0\xAF", false},                       // overlong
      {"\xED\xA0\x80", false},                  // surrogate
      {"\xF4\x90\x80\x80", false},             // above U+10FFFF
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(isUtf8(text), want) << text;
}

// The one test and the named variants, at the bytes where they part.
TEST(Sjis, LeadByteVariants) {
  // Against the plain test, orHigh also takes 0xFD to 0xFF. key takes 0x80 but stops after 0xEF.
  // wide takes 0x80 and the whole top end up to 0xFF. All four refuse 0xA0 and 0xDF, the ends of
  // the gap between the ranges.
  struct Case {
    // An int, so that a failure prints it as a hex number; an unsigned char would be printed as a
    // character.
    int b;
    bool lead, orHigh, key, wide;
  } cases[] = {
      {0x7F, false, false, false, false}, {0x80, false, false, true, true},  {0x81, true, true, true, true},
      {0x9F, true, true, true, true},     {0xA0, false, false, false, false}, {0xDF, false, false, false, false},
      {0xE0, true, true, true, true},     {0xEF, true, true, true, true},    {0xF0, true, true, false, true},
      {0xFC, true, true, false, true},    {0xFD, false, true, false, true},  {0xFE, false, true, false, true},
      {0xFF, false, true, false, true},
  };
  for (const Case& c : cases) {
    auto b = static_cast<unsigned char>(c.b);
    EXPECT_EQ(isSjisLead(b), c.lead) << std::hex << c.b;
    EXPECT_EQ(isSjisLeadOrHigh(b), c.orHigh) << std::hex << c.b;
    EXPECT_EQ(isSjisKeyLead(b), c.key) << std::hex << c.b;
    EXPECT_EQ(isSjisLeadWide(b), c.wide) << std::hex << c.b;
  }
}

}  // namespace
}  // namespace plat
