/*
 * Feeds raw bytes to the segmenter and checks the paragraphs, and then the sentences, that come
 * out. Bytes go in by chunks, are converted to Shift_JIS when detection is on, and leave as
 * paragraphs split at blank lines, where each line starts with one character that tells its
 * indentation. An empty feed ends the input and releases what is still held back. The sentence
 * tests start later in the chain, from shaped text whose lines begin with a two-character header.
 * The Japanese literals must be compiled as Shift_JIS, since offsets and lengths here count two
 * bytes for a kanji.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_util.h"
#include "textlib/segment.h"

using namespace textlib;

namespace {

// A segmenter over its own options; feeds chunks and collects paragraphs.
class Seg {
 public:
  // The segmenter works from this opt object through the pointer it is given: tests change opt
  // after construction, before the first feed, and expect the change to count. So opt has to
  // outlive s, and the defaults must be set before the overrides.
  explicit Seg(bool detect = false, int tab = 8) {
    SegmentOptionsInit(&opt);
    opt.detect = detect ? 1 : 0;
    opt.tabWidth = static_cast<std::uint16_t>(tab);
    s = SegmenterNew(&opt);
    p = ParagraphNew(s);
  }
  ~Seg() {
    ParagraphFree(p);
    SegmenterFree(s);
  }
  // The one paragraph object is filled again on each call, so its text is copied out before the
  // next.
  void Drain() {
    while (SegmentNextParagraph(s, p)) paragraphs.emplace_back(p->text.data);
  }
  void Feed(const std::string& chunk) {
    SegmentFeed(s, chunk.data(), static_cast<std::uint32_t>(chunk.size()));
    Drain();
  }
  // A null chunk of length 0 marks the end of the input; without it a last paragraph with no blank
  // line after it would not come out.
  void End() {
    SegmentFeed(s, nullptr, 0);
    Drain();
  }
  std::vector<std::string> Run(const std::string& text, std::size_t chunk = 4000) {
    for (std::size_t i = 0; i < text.size(); i += chunk) Feed(text.substr(i, chunk));
    End();
    return paragraphs;
  }
  SegmentOptions opt;
  Segmenter* s;
  Paragraph* p;
  std::vector<std::string> paragraphs;
};

}  // namespace

TEST(SegmentDefaults, Options) {
  SegmentOptions o;
  SegmentOptionsInit(&o);
  EXPECT_STREQ(o.sentenceEnds, "。！？．；：");
  EXPECT_STREQ(o.bullets, "＊＠＃＋－＝・☆★○●◎◇◆□■※");
  EXPECT_EQ(o.tabWidth, 8);
  EXPECT_EQ(o.secondWidth, 40);
  EXPECT_EQ(o.widenAscii, 0);
  EXPECT_EQ(o.widenKana, 1);
  EXPECT_EQ(o.level, 3);
  EXPECT_EQ(o.detect, 0);
  EXPECT_EQ(o.inputLimit, kSegInputLimit);
}

// An import past its bound ends where the bound is: what came before reads
// as usual, the chunk that would pass it is refused and so is all after it.
TEST(SegmentLimit, ChunkPastTheBoundIsRefusedAndTheInputEnds) {
  Seg g;
  g.opt.inputLimit = 20;
  EXPECT_EQ(SegmentFeed(g.s, "first line\n\n", 12), 1);
  // Twelve bytes are in and eleven more would make 23, past the bound of 20. The single byte after
  // that would fit, but the refusal has already closed the input, so the first paragraph can be
  // drained without End.
  EXPECT_EQ(SegmentFeed(g.s, "second one\n", 11), -1);
  EXPECT_EQ(SegmentFeed(g.s, "x", 1), -1);
  g.Drain();
  ASSERT_EQ(g.paragraphs.size(), 1u);
  EXPECT_NE(g.paragraphs[0].find("first line"), std::string::npos) << g.paragraphs[0];
  EXPECT_EQ(g.s->fed, 12u);
}

TEST(SegmentClean, LineEndsAndControls) {
  struct Case { std::string in, out; };
  // CR LF and LF CR each count as one line end, and vertical tab and form feed become line ends
  // too. Other controls are dropped except tab and ESC, the byte that starts the ISO-2022-JP shift
  // sequences.
  const Case cases[] = {
      {"a\r\nb\rc\n", "a\nb\nc\n"},
      {"a\n\rb", "a\nb"},
      {"a\x0b" "b\x0c" "c", "a\nb\nc"},
      {std::string("a\x01\x7f\tb\x1b", 6), "a\tb\x1b"},
      {"a\r\n\r\nb", "a\n\nb"},
  };
  for (const auto& c : cases) {
    TextBuf out;
    SegmentCleanControls(c.in.data(), static_cast<std::uint32_t>(c.in.size()), &out);
    EXPECT_EQ(std::string(out.data ? out.data : ""), c.out);
    TextBufFree(&out);
  }
}

TEST(SegmentIndent, Measure) {
  struct Case { const char* line; int tab; int want; };
  // A tab moves to the next stop, so a blank and a tab with width 4 give 4 and not 5. A full-width
  // blank counts as two columns, a line of blanks gives -1, and a tab width of 0 acts as 8.
  const Case cases[] = {
      {"\t  word", 8, 10}, {"word", 8, 0}, {"  　word", 8, 4}, {" \tword", 4, 4},
      {"   ", 8, -1},      {"", 8, -1},    {"　　", 8, -1},     {"\t\tx", 0, 16},
  };
  for (const auto& c : cases) {
    const char* start = nullptr;
    const char* last = nullptr;
    EXPECT_EQ(MeasureIndent(c.line, c.tab, false, &start, &last), c.want) << c.line;
  }
  const char* start = nullptr;
  const char* last = nullptr;
  const char line[] = "  漢字 b  　 ";
  MeasureIndent(line, 8, false, &start, &last);
  EXPECT_EQ(start, line + 2);
  EXPECT_EQ(last, line + 7);  // the b
  EXPECT_EQ(MeasureIndent("  x", 8, true, &start, &last), -2);
}

TEST(SegmentParagraphs, BlankLinesSplit) {
  Seg seg;
  auto ps = seg.Run("\n\nfirst line\n\tsecond\n  　\nnext para\n");
  ASSERT_EQ(ps.size(), 2u);
  // The first character of each line is '0' plus the indentation in columns, so the tab before
  // "second" gives '8'. A line holding nothing but blanks, full-width ones included, splits
  // paragraphs as an empty line does.
  EXPECT_EQ(ps[0], "0first line\n8second\n");
  EXPECT_EQ(ps[1], "0next para\n");
}

TEST(SegmentParagraphs, IndentCharacterIsCapped) {
  Seg seg(false, 8);
  auto ps = seg.Run("\t  word\n" + std::string(100, ' ') + "deep\n");
  ASSERT_EQ(ps.size(), 1u);
  // Ten columns give '0' + 10, which is ':'. The hundred blanks stop at 'v', or '0' + 70.
  EXPECT_EQ(ps[0], ":word\nvdeep\n");
}

TEST(SegmentParagraphs, LastLineWithoutNewline) {
  Seg seg;
  auto ps = seg.Run("para one\n\nlast words");
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[1], "0last words\n");
}

// Chunks cut inside words, inside CR LF and inside double-byte characters
// give the same paragraphs as one chunk.
TEST(SegmentParagraphs, ChunkingDoesNotChangeTheResult) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "漢字とかな word" + std::to_string(i) + " 続き\r\n";
    if (i % 7 == 6) text += "\r\n";
  }
  Seg whole;
  auto want = whole.Run(text, text.size());
  for (std::size_t chunk : {1u, 3u, 7u, 100u, 4000u}) {
    Seg s;
    EXPECT_TRUE(s.Run(text, chunk) == want) << chunk;
  }
  // Every seventh line is followed by a blank one: 42 full groups take 294 lines and the last 6
  // make paragraph 43.
  EXPECT_EQ(want.size(), 43u);
}

TEST(SegmentParagraphs, LongLineIsKeptWhole) {
  // A 5 MB line without white space arrives in 999-byte pieces joined into
  // paragraphs below 47000 bytes; nothing is lost.
  std::string line(5 * 1024 * 1024, 'x');
  Seg seg;
  auto ps = seg.Run(line + "\n", 1 << 20);
  std::size_t total = 0;
  for (const auto& p : ps) {
    EXPECT_LE(p.size(), 48000u);
    EXPECT_EQ(p.front(), '0');
    EXPECT_EQ(p.back(), '\n');
    // The indentation character and the line end are added by the segmenter and do not count as
    // input.
    total += p.size() - 2;
  }
  EXPECT_EQ(total, line.size());
}

TEST(SegmentParagraphs, WidenKanaAndAscii) {
  Seg seg;
  seg.opt.widenAscii = 1;
  // The separate voiced mark after a half-width kana is folded into it, so two input characters
  // become one. The blank stays single-byte even when ASCII is widened.
  auto ps = seg.Run("ｶﾞｲﾄﾞ ab1!\n");
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0], "0ガイド ａｂ１！\n");
  Seg plain;
  plain.opt.widenKana = 0;
  EXPECT_EQ(plain.Run("ｱｲ\n")[0], "0ｱｲ\n");
}

TEST(SegmentParagraphs, BrokenShiftJisDoesNotSwallowLines) {
  Seg seg;
  // 0x88 opens a double-byte character, but a line end or the end of input follows. The broken
  // byte is kept and the line end still counts.
  std::string text = "ab\x88\nnext\x88";
  auto ps = seg.Run(text);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0], "0ab\x88\n0next\x88\n");
}

// The line reader takes 0x80 and 0xFD-0xFF, as all of 0x80-0x9F and
// 0xE0-0xFF, with the byte after them, yet swallows no line end.
TEST(SegmentParagraphs, LeadBytesOfTheLineReader) {
  for (const char* b : {"\x80", "\xFD", "\xFE", "\xFF"}) {
    Seg seg;
    auto ps = seg.Run(std::string("a") + b + "\nb" + b + "A\n");
    ASSERT_EQ(ps.size(), 1u) << std::hex << (static_cast<unsigned char>(b[0]) + 0);
    EXPECT_EQ(ps[0], std::string("0a") + b + "\n0b" + b + "A\n") << std::hex << (static_cast<unsigned char>(b[0]) + 0);
  }
}

TEST(SegmentDetect, WaitsForEnoughBytesThenConverts) {
  // Spelled as UTF-8 bytes, because a plain literal would already be Shift_JIS.
  const std::string utf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe3\x80\x82\n";
  std::string body;
  for (int i = 0; i < 300; ++i) body += utf8;
  const std::string sjis = textlib_test::Iconv(body, "UTF-8", "SHIFT_JIS");
  for (const char* name : {"EUC-JP", "ISO-2022-JP", "SHIFT_JIS"}) {
    Seg seg(true);
    const std::string in = textlib_test::Iconv(body, "UTF-8", name);
    EXPECT_EQ(SegmentFeed(seg.s, in.data(), 100), 0) << name;  // too little to decide
    SegmentFeed(seg.s, in.data() + 100, static_cast<std::uint32_t>(in.size() - 100));
    seg.Drain();
    seg.End();
    std::string joined;
    for (auto& p : seg.paragraphs)
      for (std::size_t i = 0; i < p.size();) {
        std::size_t nl = p.find('\n', i);
        // Takes each line without its indentation character but with its line end, so the joined
        // text can match the input wherever the paragraphs were divided.
        joined += p.substr(i + 1, nl - i);
        i = nl + 1;
      }
    EXPECT_EQ(joined, sjis) << name;
    EXPECT_EQ(SegmentIsHtml(seg.s), 0);
  }
}

TEST(SegmentDetect, Html) {
  Seg seg(true);
  seg.Run("<html><body><p>x</p></body></html>\n");
  EXPECT_EQ(SegmentIsHtml(seg.s), 1);
}

// A 40-line text in every encoding segments alike. In ISO-2022-JP the two
// bytes of 実 are "<B", which reads as a tag outside the conversion.
TEST(SegmentDetect, JisTextIsNotHtml) {
  std::string body;
  for (int i = 0; i < 40; ++i) {
    // Each fifth line is blank, so 40 lines make 8 paragraphs of four lines.
    body += i % 5 == 4 ? "\n" : "実は、この行を実行します。\n";
  }
  std::vector<std::string> expected;
  for (const char* name : {"SHIFT_JIS", "EUC-JP", "ISO-2022-JP"}) {
    Seg seg(true);
    std::vector<std::string> got = seg.Run(textlib_test::Iconv(body, "SHIFT_JIS", name));
    EXPECT_EQ(SegmentIsHtml(seg.s), 0) << name;
    EXPECT_EQ(got.size(), 8u) << name;
    if (expected.empty()) expected = got;
    EXPECT_EQ(got, expected) << name;
  }
}

// A real HTML file stays HTML in every encoding.
TEST(SegmentDetect, HtmlInEveryEncoding) {
  const std::string page = "<html><body><p>実は、この行を実行します。</p></body></html>\n";
  for (const char* name : {"SHIFT_JIS", "EUC-JP", "ISO-2022-JP"}) {
    Seg seg(true);
    seg.Run(textlib_test::Iconv(page, "SHIFT_JIS", name));
    EXPECT_EQ(SegmentIsHtml(seg.s), 1) << name;
  }
}

TEST(SegmentQuotes, Strip) {
  struct Case { const char* in; const char* quotes; const char* out; };
  // The indentation character at the front is kept and does not take part in the match. A word
  // directly before the quote character, such as a sender's initials, goes with it; a blank
  // between them means the line is no quote.
  const Case cases[] = {
      {"0> word\n", ">", "0 word\n"},
      {"0>> word\n", ">", "0 word\n"},
      {"0ab> word\n", ">", "0 word\n"},
      {"0ab > word\n", ">", "0ab > word\n"},
      {"0> a\n2| b\n", ">|", "0 a\n2 b\n"},
      {"0漢> x\n", ">", "0 x\n"},
  };
  for (const auto& c : cases) {
    char out[64];
    int n = StripQuoteChars(c.in, out, c.quotes);
    EXPECT_STREQ(out, c.out) << c.in;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.out)));
  }
  char out[8] = "keep";
  // Without quote characters the function returns 0 and leaves the output buffer alone.
  EXPECT_EQ(StripQuoteChars("0> x\n", out, ""), 0);
  EXPECT_STREQ(out, "keep");
}

namespace {
struct Sent {
  std::string text;
  int kind, status;
  bool operator==(const Sent&) const = default;
};
std::vector<Sent> Sentences(const std::string& shaped) {
  Paragraph p;
  TextBufAppend(&p.text, shaped.data(), static_cast<std::uint32_t>(shaped.size()));
  std::vector<Sent> out;
  char buf[kSentenceBuf];
  SentenceInfo info;
  while (SegmentNextSentence(&p, buf, kSentenceBuf, &info)) out.push_back({buf, info.kind, info.status});
  TextBufFree(&p.text);
  TextBufFree(&p.markup);
  return out;
}
}  // namespace

TEST(SegmentSentences, HeadersGiveKindAndFlags) {
  struct Case { std::string shaped; std::vector<Sent> want; };
  // The first header character sets the kind: a small letter gives 0xF, a capital or a blank 0.
  // The status adds 0x40 for L, 0x20 for T, 0x10 for P and 0x80 for S, so "lP" gives 0x50 and "TP"
  // 0x30, while C and X add nothing. Protected markup at the start of a line becomes a sentence of
  // its own with kind 0xF.
  const Case cases[] = {
      {"lPword\n", {{"word\n", 0xF, 0x50}}},
      {" Pone\n Stwo\n", {{"one\n", 0, 0x10}, {"two\n", 0, 0x80}}},
      {"TPTitle\nL 1.\nCPclaim\n", {{"Title\n", 0, 0x30}, {"1.\n", 0, 0x40}, {"claim\n", 0, 0x10}}},
      {"tXx\niPy", {{"x\n", 0xF, 0x20}, {"y", 0xF, 0x10}}},
      {"  \\[<IMG src=x>\\]word\n", {{"\\[<IMG src=x>\\]", 0xF, 0}, {"word\n", 0, 0}}},
      {"i \\[<IMG src=x>\\]word\n", {{"\\[<IMG src=x>\\]", 0xF, 0}, {"word\n", 0xF, 0}}},
      {"  \\[<IMG src=x>\\]\n", {{"\\[<IMG src=x>\\]\n", 0xF, 0}}},
      {"    lead blanks\n", {{"lead blanks\n", 0, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sentences(c.shaped), c.want) << c.shaped;
}

TEST(SegmentSentences, LongLineIsCutAt1023) {
  std::string line = " P" + std::string(1500, 'a') + "\n";
  auto s = Sentences(line);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].text.size(), 1023u);
  EXPECT_EQ(s[1].text.size(), 478u);  // 477 letters and the line end
  EXPECT_EQ(s[0].kind, s[1].kind);
  // A cut never splits a double-byte character.
  std::string kanji = "iP";
  for (int i = 0; i < 700; ++i) kanji += "漢";
  auto k = Sentences(kanji + "\n");
  ASSERT_EQ(k.size(), 2u);
  // 1023 is odd and would halve a kanji, so the cut falls at 1022. The remainder has no header of
  // its own and takes over the kind of the first part.
  EXPECT_EQ(k[0].text.size(), 1022u);
  EXPECT_EQ(k[1].kind, 0xF);
}
