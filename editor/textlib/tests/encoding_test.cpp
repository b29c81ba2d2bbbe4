/*
 * Pins down the encoding routines byte by byte: guessing the encoding of a buffer or file,
 * converting between Shift-JIS, EUC-JP and JIS, recognising and converting UTF-8, telling text
 * from binary data or HTML, and measuring leading markup. Small tables fix the edge cases, while a
 * whole sample text is compared with what iconv makes of it. The Japanese converter works in place
 * and returns the new length, so callers shrink the buffer afterwards. Its kanji flag belongs to
 * the caller and carries the JIS mode from one call to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "test_util.h"
#include "textlib/encoding.h"

using namespace textlib;
using textlib_test::Iconv;

namespace {
// A sample text in UTF-8: kanji, kana, full-width signs, ASCII and line ends.
const char* const kSampleUtf8 =
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82"
    " ASCII text 123\n"
    "\xe3\x82\xab\xe3\x82\xbf\xe3\x82\xab\xe3\x83\x8a\xe3\x81\xa8\xef\xbc\xa1\xef\xbc\xa2\xe2\x97\x8b\xe2\x96\xa0"
    "\xe8\x87\xaa\xe7\x84\xb6\xe8\xa8\x80\xe8\xaa\x9e\xe5\x87\xa6\xe7\x90\x86\n"
    "end\n";

// Source and destination are the same buffer, which works as long as the output does not overtake
// the input. The converter gets no length, so it depends on the terminator that std::string keeps
// behind the text. The flag starts at 0 in each call, so no JIS mode leaks from one case into
// another.
std::string Convert(const std::string& in, int from) {
  std::string buf = in;
  std::uint8_t kanji = 0;
  int n = ConvertJapaneseEncoding(kanji, buf.data(), from, buf.data(), kEncSjis);
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}
}  // namespace

TEST(EncodingDetect, Cases) {
  struct Case { std::string bytes; int want; };
  // Bytes of an EUC-JP pair both lie in A1 to FE. B1 B2 B3 is an odd run that leaves B3 without a
  // partner, and 40 in E0 40 is below the range, so both must be Shift-JIS.
  const Case cases[] = {
      {"plain ascii text", kEncUndecided},
      {"\x88\x9f", kEncSjis},          // 亜 in Shift-JIS
      {"\xb0\xa1", kEncEuc},           // 亜 in EUC-JP
      {"\xb1\xb2\xb3", kEncSjis},      // half-width kana
      {"\xe0\x40", kEncSjis},          // trail below the EUC range
      {"\xf0\xa1", kEncEuc},
      {"", kEncUndecided},
      {"\x1b$B0!\x1b(B", kEncUndecided},  // JIS is 7-bit
  };
  for (const auto& c : cases)
    EXPECT_EQ(DetectJapaneseEncoding(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), c.want) << c.bytes;
}

TEST(EncodingDetect, RealTextInEachEncoding) {
  const std::string sjis = Iconv(kSampleUtf8, "UTF-8", "SHIFT_JIS");
  const std::string euc = Iconv(kSampleUtf8, "UTF-8", "EUC-JP");
  EXPECT_EQ(DetectJapaneseEncoding(sjis.data(), static_cast<std::uint32_t>(sjis.size())), kEncSjis);
  EXPECT_EQ(DetectJapaneseEncoding(euc.data(), static_cast<std::uint32_t>(euc.size())), kEncEuc);
}

TEST(EncodingDetect, NoReadPastTheLength) {
  // A lead byte as the last counted byte: the byte after it is not looked at.
  const char buf[] = {'a', static_cast<char>(0x88), static_cast<char>(0x9F)};
  // With the third byte in view, 88 9F would be a Shift-JIS pair, as in the table above, so an
  // undecided answer shows that the length was respected.
  EXPECT_EQ(DetectJapaneseEncoding(buf, 2), kEncUndecided);
}

TEST(EncodingDetect, FileIsRewound) {
  textlib_test::TempDir dir;
  std::string p = dir.File("e.txt", Iconv(kSampleUtf8, "UTF-8", "EUC-JP"));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  EXPECT_EQ(DetectFileEncoding(f), kEncEuc);
  // The position must be back at 0 because the caller goes on to read the same handle from its
  // start.
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

TEST(EncodingConvert, EdgeCases) {
  // JIS input is passed as kEncUndecided, since its escapes announce the mode themselves. The
  // bytes 30 21 between them become 88 9F, and both escapes disappear.
  EXPECT_EQ(Convert("\x1b$B0!\x1b(B", kEncUndecided), "\x88\x9f");
  // Each CR LF pair shrinks to one LF, so six bytes become four and the empty line survives.
  EXPECT_EQ(Convert("a\r\n\r\nb", kEncSjis), "a\n\nb");
  // A lone CR becomes LF, and LF followed by CR counts as one line end, not two.
  EXPECT_EQ(Convert("a\rb\n\rc", kEncSjis), "a\nb\nc");
  EXPECT_EQ(Convert("\x1b$x", kEncSjis), "$x");       // ESC $ other: only the ESC goes
  EXPECT_EQ(Convert("\x1b[1m", kEncSjis), "\x1b[1m");  // other escapes stay
  EXPECT_EQ(Convert("\xb0\xa1", kEncEuc), "\x88\x9f");
  EXPECT_EQ(Convert("\x8e\xb1", kEncEuc), "\xb1");     // EUC half-width kana
  EXPECT_EQ(Convert("\x88", kEncSjis), "\x88");        // a lone lead byte at the end
  EXPECT_EQ(Convert("\x1b$B0", kEncUndecided), "0");   // half a JIS pair at the end
}

TEST(EncodingConvert, JisKanjiModeCarriesAcrossChunks) {
  const std::string jis = Iconv(kSampleUtf8, "UTF-8", "ISO-2022-JP");
  const std::string want = Iconv(kSampleUtf8, "UTF-8", "SHIFT_JIS");
  // Cut between the escape and the kanji pairs.
  std::size_t cut = jis.find("\x1b$B") + 3;
  std::string a = jis.substr(0, cut), b = jis.substr(cut);
  std::uint8_t kanji = 0;
  int n = ConvertJapaneseEncoding(kanji, a.data(), kEncUndecided, a.data(), kEncSjis);
  a.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(kanji, 1);
  // The same flag is handed on. A fresh zero here would make the second chunk's 7-bit pairs pass
  // as ASCII.
  n = ConvertJapaneseEncoding(kanji, b.data(), kEncUndecided, b.data(), kEncSjis);
  b.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(a + b, want);
}

// The whole sample, in every encoding, against iconv.
TEST(EncodingConvert, RoundTripsAgainstIconv) {
  const std::string want = Iconv(kSampleUtf8, "UTF-8", "SHIFT_JIS");
  struct Case { const char* iconvName; int enc; };
  for (const Case& c : {Case{"EUC-JP", kEncEuc}, Case{"ISO-2022-JP", kEncUndecided}, Case{"SHIFT_JIS", kEncSjis}}) {
    EXPECT_EQ(Convert(Iconv(kSampleUtf8, "UTF-8", c.iconvName), c.enc), want) << c.iconvName;
  }
  // Shift-JIS to EUC-JP.
  std::string buf = want;
  std::uint8_t kanji = 0;
  // In place is possible here because the sample has no half-width kana: those take one byte in
  // Shift-JIS but two in EUC-JP and would outgrow the buffer.
  int n = ConvertJapaneseEncoding(kanji, buf.data(), kEncSjis, buf.data(), kEncEuc);
  buf.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(buf, Iconv(kSampleUtf8, "UTF-8", "EUC-JP"));
}

// Every JIS X 0208 character: the pair arithmetic against iconv both ways.
TEST(EncodingConvert, EveryJisX0208PairMatchesIconv) {
  int checked = 0;
  for (int lead = 0x81; lead <= 0xEF; ++lead) {
    // A0 to DF are not lead bytes in Shift-JIS; A1 to DF are single-byte half-width kana.
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string s{static_cast<char>(lead), static_cast<char>(trail)};
      bool ok = false;
      std::string e = Iconv(s, "SHIFT_JIS", "EUC-JP", &ok);
      // iconv decides which pairs are assigned. Pairs it rejects, or turns into something other
      // than two bytes, are outside the arithmetic under test.
      if (!ok || e.size() != 2) continue;
      unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      // Both helpers rewrite the pair in place, so the second call starts from the first one's
      // result: 88 9F goes to B0 A1 and must come back.
      SjisToEucPair(pair);
      ASSERT_EQ(std::string(reinterpret_cast<char*>(pair), 2), e) << std::hex << lead << " " << trail;
      EucToSjisPair(pair);
      ASSERT_EQ(std::string(reinterpret_cast<char*>(pair), 2), s);
      ++checked;
    }
  }
  // JIS X 0208 has 6,879 characters. The floor keeps the test from passing emptily when iconv
  // refuses most pairs.
  EXPECT_GT(checked, 6800);
}

TEST(EncodingUtf8, WhichStartsAreUtf8) {
  const std::string utf8 = kSampleUtf8;
  const std::string sjis = Iconv(kSampleUtf8, "UTF-8", "SHIFT_JIS");
  const std::string euc = Iconv(kSampleUtf8, "UTF-8", "EUC-JP");
  // The sample's kanji are 3 bytes each: 5 bytes are one and a cut one.
  struct Case { const char* what; std::string bytes; bool cut; bool want; };
  // A true answer needs at least one whole multi-byte character, so ASCII alone or only a cut
  // character gives false. An unfinished end is accepted only when the caller says that more
  // follows. The 41 Shift-JIS bytes are 18 for the nine opening characters, 16 for the ASCII part
  // and 7 more, which end on the first half of a kana.
  const Case cases[] = {
      {"UTF-8", utf8, false, true},
      {"UTF-8 cut inside a character, more to come", utf8.substr(0, 5), true, true},
      {"UTF-8 cut inside a character, nothing more", utf8.substr(0, 5), false, false},
      {"only a cut character", utf8.substr(0, 2), true, false},
      {"the byte-order mark alone", "\xEF\xBB\xBF", false, true},
      {"the mark before ASCII", "\xEF\xBB\xBF" "abc", false, true},
      {"ASCII only", "plain ascii text\n", false, false},
      {"Shift-JIS", sjis, false, false},
      {"Shift-JIS, cut", sjis.substr(0, 41), true, false},
      {"EUC-JP", euc, false, false},
      {"JIS", Iconv(kSampleUtf8, "UTF-8", "ISO-2022-JP"), false, false},
      {"empty", "", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8Start(c.bytes.data(), c.bytes.size(), c.cut), c.want) << c.what;
}

TEST(EncodingUtf8, PiecesOfAnySizeGiveTheWholeTextsShiftJis) {
  // The expected text has no byte-order mark, so the reader must drop it even when pieces of one
  // or two bytes split it.
  const std::string text = std::string("\xEF\xBB\xBF") + kSampleUtf8;
  const std::string want = Iconv(kSampleUtf8, "UTF-8", "CP932");
  for (std::size_t piece = 1; piece <= 8; ++piece) {
    // The reader holds the bytes of an unfinished character between calls, so each piece size
    // needs a new one.
    Utf8ToSjis reader;
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += piece)
      reader.Convert(text.data() + at, std::min(piece, text.size() - at), false, &out);
    // The empty last call says that nothing more follows and flushes what is still held.
    reader.Convert(nullptr, 0, true, &out);
    EXPECT_EQ(out, want) << "pieces of " << piece;
  }
}

TEST(EncodingUtf8, WhatShiftJisCannotHoldBecomesAQuestionMark) {
  struct Case { const char* what; std::string bytes; std::string want; };
  // A whole character without a Shift-JIS form gives one mark, but broken input gives one per
  // byte: E6 97 becomes two. The literals are split before b because b is a hex digit and would be
  // taken into the escape.
  const Case cases[] = {
      {"an emoji", "a\xF0\x9F\x98\x80" "b", "a?b"},
      {"a stray continuation byte", "a\x80" "b", "a?b"},
      {"a character the file cut short: a mark a byte", "a\xE6\x97", "a??"},
      {"a byte-order mark cut short", "\xEF\xBB", "??"},
  };
  for (const Case& c : cases) {
    Utf8ToSjis reader;
    std::string out;
    reader.Convert(c.bytes.data(), c.bytes.size(), false, &out);
    reader.Convert(nullptr, 0, true, &out);
    EXPECT_EQ(out, c.want) << c.what;
  }
}

TEST(EncodingText, BinaryShare) {
  std::string t200(200, 'a'), t100(100, 'a');
  t200[50] = 0;
  t100[50] = 0;
  // One zero byte in 200 is half a percent and passes; one in 100 is a full percent and is
  // refused.
  EXPECT_EQ(IsTextBuffer(t200.data(), 200), 1);
  EXPECT_EQ(IsTextBuffer(t100.data(), 100), 0);
  EXPECT_EQ(IsTextBuffer("", 0), 0);
  // Tab, line ends, ESC, vertical tab and form feed must not count as binary: a single one counted
  // among these 11 bytes would already be about nine percent.
  std::string ctl = "a\tb\nc\x1b$B\r\x0b\x0c";
  EXPECT_EQ(IsTextBuffer(ctl.data(), static_cast<std::uint32_t>(ctl.size())), 1);
  std::string del(99, 'a');
  del += '\x7f';
  EXPECT_EQ(IsTextBuffer(del.data(), 100), 0);
}

TEST(EncodingText, HtmlDetection) {
  EXPECT_EQ(IsHtmlText("<HTML><body>x</body>"), 1);
  EXPECT_EQ(IsHtmlText("a <p> b"), 1);
  EXPECT_EQ(IsHtmlText("if a < b and <div> then"), 0);  // div is not a known tag
  EXPECT_EQ(IsHtmlText("x <verylongnameofatagthatisnotthereatallreally> y"), 0);
  EXPECT_EQ(IsHtmlText("no tags"), 0);
  EXPECT_EQ(IsHtmlText("<"), 0);
}

TEST(EncodingMarkup, LeadingMarkupLength) {
  struct Case { const char* line; int result; int length; };
  // The result is 1 when an image stands before text, -1 when nothing but the line end follows it,
  // and 0 otherwise. The length covers leading blanks and the markers: 2 + 11 + 2 = 15 in the
  // first case. In the fourth it stops at 11, before the space and the anchor.
  const Case cases[] = {
      {"\\[<IMG src=x>\\]word\n", 1, 15},
      {"\\[<a href=x>\\]word\n", 0, 0},
      {"\\[<IMG src=x>\\]\n", -1, 0},
      {"  \\[<img>\\] \\[<a>\\]link\\[</a>\\]rest", 1, 11},
      {"\\[<a>\\]link\\[</a>\\]rest", 0, 0},
      {"\\[<a><img>\\]x", 0, 0},  // an image inside an open anchor does not qualify
      {"\\[<b>\\]x", 0, 0},       // any other tag ends the scan
      {"\\[<IMG src=x\\]x", 0, 0},  // a tag without '>'
      {"word", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    // No case expects -5, so a call that forgets to store a length fails even where 0 is wanted.
    std::int16_t len = -5;
    EXPECT_EQ(LeadingMarkupLength(c.line, &len), c.result) << c.line;
    EXPECT_EQ(len, c.length) << c.line;
  }
}

TEST(EncodingMarkup, ProtectedTagLength) {
  // The text starts after the opening bracket. A closing bracket is counted, giving 10, while a
  // closing marker or a line end stops the count before it.
  EXPECT_EQ(ProtectedTagLength("img src=x>rest"), 10);
  EXPECT_EQ(ProtectedTagLength("img src=x\\]rest"), 9);
  EXPECT_EQ(ProtectedTagLength("img\nx>"), 3);
  EXPECT_EQ(ProtectedTagLength("img alt=表]>"), 12);  // 表 ends in 0x5C: no "\\]" there
  EXPECT_EQ(ProtectedTagLength("open"), 4);
}
