#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_util.h"
#include "textlib/sjis.h"

using namespace textlib;
using textlib_test::Iconv;

namespace {
std::string Bytes(CharCode c) { return std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)}; }
}  // namespace

TEST(SjisClasses, ByteRanges) {
  struct Case { int b; bool lead, trail, kana; };
  const Case cases[] = {
      {0x40, false, true, false}, {0x7E, false, true, false}, {0x7F, false, false, false},
      {0x80, false, true, false}, {0x81, true, true, false},  {0x9F, true, true, false},
      {0xA0, false, true, true},  {0xDF, false, true, true},  {0xE0, true, true, false},
      {0xFC, true, true, false},  {0xFD, false, false, false}, {0xFE, false, false, false},
      {0xFF, false, false, false}, {0x20, false, false, false},
  };
  for (const auto& c : cases) {
    auto b = static_cast<unsigned char>(c.b);
    EXPECT_EQ(IsSjisLeadByte(b), c.lead) << std::hex << c.b;
    EXPECT_EQ(IsSjisTrailByte(b), c.trail) << std::hex << c.b;
    EXPECT_EQ(IsHalfWidthKana(b), c.kana) << std::hex << c.b;
  }
}

// Every half-width katakana byte widens to what iconv gives for the JIS X
// 0201 character's full-width JIS X 0208 form.
TEST(SjisKanaTable, MatchesIconvForEveryByte) {
  for (int b = 0xA1; b <= 0xDF; ++b) {
    std::string half(1, static_cast<char>(b));
    bool ok = false;
    std::string u = Iconv(half, "CP932", "UTF-8", &ok);
    ASSERT_TRUE(ok) << b;
    // Half-width forms U+FF61..U+FF9F map to their compatibility characters.
    char32_t cp = 0;
    cp = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
    static const char32_t kFull[] = {
        0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3,
        0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,
        0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,
        0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
        0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF,
        0x30F3, 0x309B, 0x309C};
    ASSERT_EQ(cp, 0xFF61u + static_cast<char32_t>(b - 0xA1));
    char32_t want = kFull[b - 0xA1];
    std::string wantUtf8{static_cast<char>(0xE0 | (want >> 12)), static_cast<char>(0x80 | ((want >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (want & 0x3F))};
    std::string wantSjis = Iconv(wantUtf8, "UTF-8", "CP932", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Bytes(HalfKanaFullCode(static_cast<unsigned char>(b))), wantSjis) << std::hex << b;
  }
  EXPECT_EQ(HalfKanaFullCode(0xA0), 0x8140);
}

// The merged voiced and semi-voiced forms agree with iconv's composition.
TEST(SjisKanaTable, MergedFormsMatchIconv) {
  int merged = 0;
  for (int b = 0xA1; b <= 0xDF; ++b) {
    for (int mark : {0xDE, 0xDF}) {
      CharCode m = HalfKanaMergedCode(static_cast<unsigned char>(b), static_cast<unsigned char>(mark));
      if (!m) continue;
      ++merged;
      // The full-width base + the full-width mark, composed (NFC) by hand:
      // the merged character is one code above (voiced) or two (semi-voiced)
      // in Unicode as well, except vu.
      bool ok = false;
      std::string baseU = Iconv(Bytes(HalfKanaFullCode(static_cast<unsigned char>(b))), "CP932", "UTF-16BE", &ok);
      std::string mU = Iconv(Bytes(m), "CP932", "UTF-16BE", &ok);
      ASSERT_TRUE(ok);
      int base = (static_cast<unsigned char>(baseU[0]) << 8) | static_cast<unsigned char>(baseU[1]);
      int got = (static_cast<unsigned char>(mU[0]) << 8) | static_cast<unsigned char>(mU[1]);
      int want = b == 0xB3 ? 0x30F4 : base + (mark == 0xDE ? 1 : 2);
      EXPECT_EQ(got, want) << std::hex << b << " " << mark;
    }
  }
  EXPECT_EQ(merged, 26);  // vu, 20 voiced ka-to and ha rows, 5 semi-voiced
}

TEST(SjisKana, WidenWithMerging) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"ｶﾞ", "ガ"}, {"ﾊﾟ", "パ"}, {"ｶﾟ", "カ゜"}, {"ｳﾞ", "ヴ"}, {"ｱｲｳ", "アイウ"},
      {"aｱ漢b", "aア漢b"}, {"ｰ", "ー"}, {"ﾞ", "゛"}, {"｡｢｣､･", "。「」、・"},
  };
  for (const auto& c : cases) {
    char out[64];
    auto n = HalfToFullWidthKana(out, c.in, static_cast<std::uint16_t>(std::strlen(c.in)));
    EXPECT_STREQ(out, c.out) << c.in;
    EXPECT_EQ(n, std::strlen(c.out));
  }
  EXPECT_EQ(HalfToFullWidthKana(nullptr, "ｱ", 1), 0);
}

TEST(SjisKana, MarkOutsideTheCountedRangeIsNotRead) {
  // The mark after the last counted byte stays unread.
  char out[8];
  HalfToFullWidthKana(out, "ｶﾞ", 1);
  EXPECT_STREQ(out, "カ");
}

TEST(SjisKana, HalfKanaToFullWidthResults) {
  char out[2];
  EXPECT_EQ(HalfKanaToFullWidth(0xB6, 0xDE, out), 2);
  EXPECT_EQ(Bytes(static_cast<CharCode>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]))), "ガ");
  EXPECT_EQ(HalfKanaToFullWidth(0xB6, 'a', out), 1);
  EXPECT_EQ(HalfKanaToFullWidth(0xA0, 0, out), 0);
  EXPECT_EQ(HalfKanaToFullWidth('a', 0, out), 0);
}

TEST(SjisKana, CountDropsHalfWidth) {
  char out[32];
  EXPECT_EQ(CountHalfWidthKana(out, "aｱ漢ｲb", 7), 2);
  EXPECT_STREQ(out, "a漢b");
  EXPECT_EQ(CountHalfWidthKana(nullptr, "ｱｲ", 2), 2);
}

TEST(SjisAscii, FullWidthTableBothWays) {
  for (int b = 0x21; b <= 0x7E; ++b) {
    char out[2];
    ASSERT_EQ(AsciiToFullWidth(static_cast<unsigned char>(b), out), 2);
    EXPECT_EQ(FullWidthToAscii(static_cast<unsigned char>(out[0]), static_cast<unsigned char>(out[1])), b);
  }
  char out[2];
  EXPECT_EQ(AsciiToFullWidth(' ', out), 0);
  EXPECT_EQ(FullWidthToAscii(0x81, 0x40), 0x20);
  EXPECT_EQ(FullWidthToAscii(0x88, 0x9F), 0);
  struct Case { char ascii; const char* full; };
  for (const Case& c : {Case{'"', "”"}, Case{'\'', "’"}, Case{'\\', "￥"}, Case{'-', "－"}, Case{'A', "Ａ"}}) {
    AsciiToFullWidth(static_cast<unsigned char>(c.ascii), out);
    EXPECT_EQ(std::string(out, 2), c.full) << c.ascii;
  }
}

TEST(SjisCompare, CaseBlindForSingleBytesOnly) {
  EXPECT_EQ(SjisMatchPrefixNoCase("CONTENT-type: x", "content-TYPE"), 1);
  EXPECT_EQ(SjisMatchPrefixNoCase("ab", "abc"), 0);
  EXPECT_EQ(SjisMatchPrefixNoCase("ａb", "Ａb"), 0);  // full-width letters compare exactly
  EXPECT_EQ(SjisCompareNoCase("漢字ABC", "漢字abc", 7), 1);
  EXPECT_EQ(SjisCompareNoCase("漢字", "漢子", 4), 0);
  EXPECT_EQ(SjisCompareNoCase("ab", "ab", 10), 1);
}

TEST(SjisFind, TrailBytesNeverMatch) {
  // ソ is 0x83 0x5C: its trail byte looks like a backslash.
  EXPECT_EQ(SjisFindByte("ソ表\\x", '\\'), 4);
  EXPECT_EQ(SjisFindByte("ソ表", '\\'), 4);
  EXPECT_EQ(SjisFindByte("abc", 'c'), 2);
  EXPECT_EQ(SjisFindByte("", 'c'), 0);
  const char lone[] = {static_cast<char>(0x83), 0};
  EXPECT_EQ(SjisFindByte(lone, '\\'), 1);
}

TEST(SjisCompose, SoundMarksTyped) {
  struct Case { CharCode prev; int typed; CharCode result; CharCode prevAfter; };
  const Case cases[] = {
      {0x8345, 0xDE, 0, 0x8394},       // ウ + voiced = ヴ
      {0x8341, 0xDE, 0x814A, 0x8341},  // ア + voiced inserts ゛
      {0x834A, 0xDF, 0x814B, 0x834A},  // カ takes only the voiced mark
      {0x834A, 0xDE, 0, 0x834B},       // カ -> ガ
      {0x836E, 0xDF, 0, 0x8370},       // ハ -> パ
      {0x836E, 0xDE, 0, 0x836F},       // ハ -> バ
      {0x8363, 0xDE, 0, 0x8364},       // ツ -> ヅ
      {0x82A9, 0xDE, 0x814A, 0x82A9},  // hiragana is not merged
      {0x4100, 0xDE, 0x814A, 0x4100},  // nor a single byte
      {0x834A, 0xB1, 0x8341, 0x834A},  // ｱ widens
  };
  for (const auto& c : cases) {
    CharCode prev = c.prev;
    EXPECT_EQ(ComposeKana(prev, static_cast<CharCode>(c.typed << 8)), c.result) << std::hex << c.prev << " " << c.typed;
    EXPECT_EQ(prev, c.prevAfter);
  }
  CharCode prev = 0x8341;
  EXPECT_EQ(ComposeKana(prev, 0x889F), 0x889F);  // double-byte typed: unchanged
  EXPECT_EQ(ComposeKana(prev, 0x6100), 0x6100);  // 'a' unchanged
}

TEST(SjisDelimiter, Table) {
  EXPECT_EQ(IsWordDelimiter(0x889F), 1);
  EXPECT_EQ(IsWordDelimiter(0x5F00), 0);
  const char yes[] = "\t\n\r !&()*+,-./:;<=>?[\\]{}";
  for (const char* p = yes; *p; ++p) EXPECT_EQ(IsWordDelimiter(static_cast<CharCode>(static_cast<unsigned char>(*p) << 8)), 1) << *p;
  const char no[] = "aZ09\"#$%'@^_`|~";
  for (const char* p = no; *p; ++p) EXPECT_EQ(IsWordDelimiter(static_cast<CharCode>(static_cast<unsigned char>(*p) << 8)), 0) << *p;
  EXPECT_EQ(IsWordDelimiter(0xB100), 0);
}

TEST(SjisToFullWidthCode, AsciiKanaOther) {
  EXPECT_EQ(ToFullWidthCode('A'), 0x8260);
  EXPECT_EQ(ToFullWidthCode(' '), 0x8140);
  EXPECT_EQ(ToFullWidthCode(0xB1), 0x8341);
  EXPECT_EQ(ToFullWidthCode(0x85), 0x85);
}

TEST(SjisLineBreak, Lengths) {
  struct Case { const char* text; int pos; int want; };
  const Case cases[] = {
      {"a\r\nb", 1, 2}, {"a\rb", 1, 1}, {"a\nb", 1, 1}, {"a\n\rb", 1, 1},
      {"ab", 0, 0},     {"", 0, 0},     {"\r", 0, 1},  {"\r\n", 0, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(LineBreakLength(c.text, c.pos), c.want) << c.text << " @" << c.pos;
}

TEST(SjisEndsWithDbcs, FromTheLastSingleByteOn) {
  struct Case { const char* text; bool want; };
  const Case cases[] = {
      {"", false},
      {"abc", false},
      {"\x82\xA0", true},                 // one character
      {"a\x82\xA0", true},
      {"\x82\x82\xA0", false},            // a character and a stray trail-range byte
      {"\x82\x82\x82\xA0", true},         // two characters
      {"x\x82", false},                   // a lone lead byte at the end
      {"\x82\xA0.", false},               // ends with a byte below 0x40
      {"\x82\xA0 \x82\xA0", true},
      {"\x82\xA0?", false},
      {"\x82@", true},                    // '@' (0x40) is a trail byte: the pair is one character
      {"?\x82@", true},
      {"\x81\x40", true},                 // full-width blank: lead 0x81, trail 0x40
      {"\xB1\x82\xA0", true},             // half-width kana, then a character
      {"\x82\xA0\xB1", false},            // ends with a half-width kana
      {"A\x82", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EndsWithDbcsChar(c.text), c.want) << '"' << c.text << '"';
}
