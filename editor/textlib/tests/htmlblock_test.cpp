/*
 * Checks how the HTML reader splits a page into blocks, each holding the markup in front of a
 * piece of text and the text itself. A segmenter is fed the page in chunks, then given an empty
 * feed for the end, and HtmlReadBlock fills one paragraph object again and again until it returns
 * 0. Most tests go through the Read helper, which turns this into a list that can be compared. The
 * rest cover the fallback for plain text, entity lengths and the choice of tags that end a block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textlib/htmlblock.h"
#include "textlib/htmltags.h"

using namespace textlib;

namespace {
struct Block {
  std::string markup, text;
  bool operator==(const Block&) const = default;
};
// Lets GoogleTest print a failed comparison as readable markup and text.
std::ostream& operator<<(std::ostream& o, const Block& b) { return o << "{" << b.markup << "|" << b.text << "}"; }

// Reads a page in chunks of the given size and returns its blocks; the
// markup left after the last block comes back as a block without text.
std::vector<Block> Read(const std::string& html, int options, std::size_t chunk = 100000) {
  SegmentOptions opt;
  SegmentOptionsInit(&opt);
  opt.detect = 1;
  Segmenter* s = SegmenterNew(&opt);
  Paragraph* p = ParagraphNew(s);
  HtmlReaderSetOptions(s, options, nullptr);
  std::vector<Block> out;
  // The strings are copied at once because the next read reuses the same paragraph. An empty
  // buffer may have a null pointer, hence the fallback to an empty string.
  auto drain = [&] {
    while (HtmlReadBlock(s, p)) out.push_back({p->markup.data ? p->markup.data : "", p->text.data ? p->text.data : ""});
  };
  for (std::size_t i = 0; i < html.size(); i += chunk) {
    // A nonzero result from the feed means there is something to read; otherwise the next chunk is
    // added first.
    if (SegmentFeed(s, html.data() + i, static_cast<std::uint32_t>(std::min(chunk, html.size() - i)))) drain();
  }
  SegmentFeed(s, nullptr, 0);
  drain();
  // Closing tags after the last text belong to no block, so they are still in the paragraph when
  // reading stops.
  if (p->markup.length) out.push_back({p->markup.data, ""});
  ParagraphFree(p);
  SegmenterFree(s);
  return out;
}
constexpr int k12 = kHtmlOutsideText | kHtmlProtectEach;
}  // namespace

TEST(HtmlBlocks, PageCases) {
  struct Case { std::string html; int options; std::vector<Block> want; };
  // Text begins with an indent digit, here 0. Entities and kept tags are wrapped in markers,
  // dropped inline tags leave no trace, and a comment inside a sentence moves to the markup before
  // it. A charset attribute is renamed so that it no longer takes effect. Heading text is read
  // even with no options, while paragraph text then stays in the markup.
  const Case cases[] = {
      {"<p>Hello <b>world</b></p>", k12, {{"<p>\n", "0Hello world"}, {"</p>\n", ""}}},
      {"<html><head><title>Page title</title></head></html>", k12,
       {{"<html>\n<head>\n<title>\nPage title</title></head>\n</html>\n", ""}}},
      {"<p>Tom &amp; Jerry</p>", k12, {{"<p>\n", "0Tom \\[&amp;\\] Jerry"}, {"</p>\n", ""}}},
      {"<p><a href=\"x\">link</a></p>", k12,
       {{"<p>\n", "0\\[<a href=\"x\">\\]link\\[</a>\\]"}, {"</p>\n", ""}}},
      {"<p><meta charset=\"x\"></p>", k12, {{"<p>\n<meta xcharsetx=\"x\">\n</p>\n", ""}}},
      {"<html><div>Some text</div></html>", k12, {{"<html>\n<div>\n", "0Some text"}, {"</div>\n</html>\n", ""}}},
      {"<p>a\n\n  b\tc</p>", k12, {{"<p>\n", "0a b c"}, {"</p>\n", ""}}},
      {"<p>x<!-- <p>not a block</p> -->y</p>", k12, {{"<p>\n<!-- <p>not a block</p> -->", "0xy"}, {"</p>\n", ""}}},
      {"<p>a<script>if (a<b) x=\"<p>\";</script>b</p>", k12,
       {{"<p>\n", "0a"}, {"<script>\nif (a<b) x=\"<p>\";</script>", "0b"}, {"</p>\n", ""}}},
      {"<h1>Head</h1>", 0, {{"<h1>\n", "0Head"}, {"</h1>\n", ""}}},
      {"<p>outside</p>", 0, {{"<p>\noutside</p>\n", ""}}},  // without option 1 the text is markup
      {"<p>A <b>bold</b> word</p>", k12 | kHtmlKeepInline,
       {{"<p>\n", "0A \\[<b>\\]bold\\[</b>\\] word"}, {"</p>\n", ""}}},
      {"<p>x <img src=\"a.gif\"> y</p>", kHtmlOutsideText, {{"<p>\n", "0x \\[<img src=\"a.gif\">\\] y"}, {"</p>\n", ""}}},
      {"<p><font face=\"A\" size=2>t</font></p>", k12, {{"<p>\n", "0t"}, {"</p>\n", ""}}},
      {"<style>p { x }</style><p>t</p>", k12, {{"", "0p { x }"}, {"<p>\n", "0t"}, {"</p>\n", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.html, c.options), c.want) << c.html;
}

TEST(HtmlBlocks, ChunkedReadGivesTheSameBlocks) {
  std::string page = "<html><body>\n";
  for (int i = 0; i < 200; ++i)
    page += "<p>段落 " + std::to_string(i) + " の <a href=\"l" + std::to_string(i) + "\">リンク</a> と &amp; 記号。</p>\n";
  page += "</body></html>\n";
  const auto want = Read(page, k12);
  EXPECT_EQ(want.size(), 201u);  // 200 blocks and the tail
  // Chunks of 50 bytes are shorter than one paragraph line, so they cut through tags and
  // double-byte characters, and the blocks must still be equal.
  for (std::size_t chunk : {4000u, 997u, 50u}) EXPECT_TRUE(Read(page, k12, chunk) == want) << chunk;
}

TEST(HtmlBlocks, TagThatNeverCloses) {
  std::string page = "<p>text <a href=\"" + std::string(200000, 'x');
  auto blocks = Read(page, k12);
  ASSERT_FALSE(blocks.empty());
  std::size_t total = 0;
  for (const auto& b : blocks) total += b.markup.size() + b.text.size();
  // The attribute value alone is 200,000 bytes, so the sum shows that an unfinished tag is passed
  // on and not dropped.
  EXPECT_GE(total, 200000u);
}

TEST(HtmlBlocks, LongTextIsCutIntoBlocks) {
  std::string words;
  while (words.size() < 200000) words += "word ";
  auto blocks = Read("<p>" + words + "</p>", k12, 4000);
  // At no more than 47,001 bytes a block, 200,000 bytes of text need at least five blocks.
  ASSERT_GT(blocks.size(), 4u);
  std::size_t total = 0;
  for (const auto& b : blocks) {
    EXPECT_LE(b.text.size(), 47001u);
    // Each word has one w, so the count, 200,000 / 5 = 40,000, finds lost or doubled words even if
    // spaces at the cuts disappear.
    for (char c : b.text) total += c == 'w';
  }
  EXPECT_EQ(total, words.size() / 5);
}

TEST(HtmlBlocks, PlainTextFallsBackToParagraphs) {
  SegmentOptions opt;
  SegmentOptionsInit(&opt);
  Segmenter* s = SegmenterNew(&opt);
  Paragraph* p = ParagraphNew(s);
  // Detection is not switched on here, so the input is read as plain paragraphs, yet the base
  // address must still be kept in the reader's state.
  HtmlReaderSetOptions(s, k12, "http://base/");
  SegmentFeed(s, "plain\n\ntext\n", 12);
  SegmentFeed(s, nullptr, 0);
  ASSERT_EQ(HtmlReadBlock(s, p), 1);
  EXPECT_STREQ(p->text.data, "0plain\n");
  ASSERT_EQ(HtmlReadBlock(s, p), 1);
  EXPECT_STREQ(p->text.data, "0text\n");
  EXPECT_EQ(HtmlReadBlock(s, p), 0);
  EXPECT_STREQ(s->html.baseRef, "http://base/");
  ParagraphFree(p);
  SegmenterFree(s);
}

TEST(HtmlEntity, Length) {
  struct Case { const char* text; int want; };
  // The semicolon is counted when present but not required, and a bare number sign still gives 2.
  // An ampersand followed by a space or directly by a semicolon is no entity and gives 0.
  const Case cases[] = {{"&amp;x", 5}, {"&#123;", 6}, {"&#12 ", 4}, {"&lt", 3}, {"& b", 0}, {"&;", 0}, {"&#", 2}};
  for (const auto& c : cases) EXPECT_EQ(HtmlEntityLength(c.text), c.want) << c.text;
  EXPECT_EQ(CodeSpanLength("<code>"), 0);
}

TEST(HtmlBlockBreak, ByKindAndOptions) {
  // One state is changed step by step, so the order of the checks matters. The anchor breaks a
  // block only while protectEach is set without outsideText. Once p is the held tag, it no longer
  // breaks, though it did at the start.
  HtmlReaderState st;
  int closing = 0;
  const int a = LookupHtmlTagName("a", 1, &closing), b = LookupHtmlTagName("b", 1, &closing);
  const int p = LookupHtmlTagName("p", 1, &closing);
  EXPECT_EQ(HtmlIsBlockBreak(&st, p), 1);
  EXPECT_EQ(HtmlIsBlockBreak(&st, -1), 1);
  EXPECT_EQ(HtmlIsBlockBreak(&st, b), 0);
  EXPECT_EQ(HtmlIsBlockBreak(&st, a), 0);
  st.protectEach = 1;
  EXPECT_EQ(HtmlIsBlockBreak(&st, a), 1);
  st.outsideText = 1;
  EXPECT_EQ(HtmlIsBlockBreak(&st, a), 0);
  st.heldTag = static_cast<std::int16_t>(p);
  EXPECT_EQ(HtmlIsBlockBreak(&st, p), 0);
}
