/*
 * Checks the textlib HTML functions from the tag table up to whole-file rewriting. The table and
 * lookup tests work on strings in memory, while the others write a small file into a temporary
 * directory and pass its path on. Token tests follow the order new, open, next token until
 * kTokEof, free. The collecting and rewriting tests hand a selection mask to one call that does
 * the whole pass over the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_util.h"
#include "textlib/htmltags.h"

using namespace textlib;
using textlib_test::TempDir;

TEST(HtmlTagTable, SortedAndComplete) {
  // Strictly less, so a duplicate name fails as well as one out of order.
  for (int i = 1; i < kHtmlTagCount; ++i) EXPECT_LT(std::strcmp(HtmlTagName(i - 1), HtmlTagName(i)), 0) << i;
  // Slots 1 to 9 are compared below and add up to 66. Adding a tag to the table means raising the
  // count of its kind here.
  int perKind[10] = {};
  for (int i = 0; i < kHtmlTagCount; ++i) perKind[HtmlTagKind(i)]++;
  EXPECT_EQ(perKind[1], 2);
  EXPECT_EQ(perKind[2], 6);
  EXPECT_EQ(perKind[3], 21);
  EXPECT_EQ(perKind[4], 1);
  EXPECT_EQ(perKind[5], 1);
  EXPECT_EQ(perKind[6], 6);
  EXPECT_EQ(perKind[7], 1);
  EXPECT_EQ(perKind[8], 1);
  EXPECT_EQ(perKind[9], 27);
}

TEST(HtmlTagTable, Lookup) {
  struct Case { const char* text; int kind; int closing; bool found; };
  const Case cases[] = {
      {"</td", 3, 1, true},  {"<TD", 3, 0, true},    {"<a", 4, 0, true},     {"IMG", 5, 0, true},
      {"<h3", 6, 0, true},   {"<Title", 2, 0, true}, {"<div", 3, 0, false},  {"<", 3, 0, false},
      {"</", 3, 1, false},   {"<strong", 9, 0, true}, {"<Meta", 7, 0, true}, {"<font", 8, 0, true},
  };
  // The index is checked apart from the kind because kind 3 is ambiguous: "<TD" is found with kind
  // 3, while "<div" is not found and index -1 also maps to kind 3. The closing flag is set even
  // when the name is missing, as "</" shows.
  for (const auto& c : cases) {
    int closing = 0;
    int idx = LookupHtmlTagName(c.text, static_cast<int>(std::strlen(c.text)), &closing);
    EXPECT_EQ(idx >= 0, c.found) << c.text;
    EXPECT_EQ(HtmlTagKind(idx), c.kind) << c.text;
    EXPECT_EQ(closing, c.closing) << c.text;
  }
  std::string forty(40, 'a'), fortyOne(41, 'a');
  int closing = 0;
  EXPECT_EQ(LookupHtmlTagName(fortyOne.c_str(), 41, &closing), -1);
  EXPECT_EQ(LookupHtmlTagName(forty.c_str(), 40, &closing), -1);
  EXPECT_EQ(HtmlTagKind(-1), 3);
  // The name comes back in lower case without its "</", although the lookup was given all four
  // characters.
  EXPECT_EQ(std::string(HtmlTagName(LookupHtmlTagName("</td", 4, &closing))), "td");
}

TEST(HtmlTokens, Sequence) {
  TempDir dir;
  std::string p = dir.File("t.html", "<!-- c --><A HREF=\"x\">漢 12</a>\n<!x>&\n");
  TagReader* r = TagReaderNew();
  ASSERT_EQ(TagReaderOpen(r, p.c_str()), 1);
  char tok[kTokenBufSize];
  std::vector<std::pair<int, std::string>> got;
  // The end code stops the loop before it is stored. The same buffer is refilled by each call, so
  // the text is copied into a std::string before the next token.
  for (int code; (code = HtmlNextToken(r, tok)) != kTokEof;) got.emplace_back(code, tok);
  TagReaderFree(r);
  // Quoted values keep their quotes, "<!" shares the code of "<", and '=' and '&' come back as
  // their own character codes. A line break counts as space.
  const std::vector<std::pair<int, std::string>> want = {
      {kTokCommentOpen, "<!--"}, {kTokSpace, " "}, {kTokName, "c"}, {kTokSpace, " "}, {kTokCommentClose, "-->"},
      {kTokTagOpen, "<"}, {kTokName, "A"}, {kTokSpace, " "}, {kTokName, "HREF"}, {'=', "="},
      {kTokQuoted, "\"x\""}, {kTokTagClose, ">"}, {kTokDouble, "漢"}, {kTokSpace, " "}, {kTokDigits, "12"},
      {kTokEndTagOpen, "</"}, {kTokName, "a"}, {kTokTagClose, ">"}, {kTokSpace, "\n"}, {kTokTagOpen, "<!"},
      {kTokName, "x"}, {kTokTagClose, ">"}, {'&', "&"}, {kTokSpace, "\n"},
  };
  EXPECT_EQ(got, want);
}

namespace {
// Runs the collector on html and unpacks its list. The values lie one after another, each with its
// NUL, and an empty string ends them.
std::vector<std::string> Collect(const std::string& html, int selection, int* count) {
  TempDir dir;
  std::string p = dir.File("c.html", html);
  char* list = nullptr;
  *count = CollectTagAttributeValues(p.c_str(), selection, &list);
  std::vector<std::string> out;
  // The step is the length plus the NUL: from "two.html" it moves 9 bytes on to "one.html". A null
  // list gives an empty vector.
  for (const char* q = list; q && *q; q += std::strlen(q) + 1) out.emplace_back(q);
  // The list belongs to the caller and is released with free, which accepts null.
  std::free(list);
  return out;
}
}  // namespace

TEST(HtmlTagAttributes, Collect) {
  struct Case { std::string html; int selection; std::vector<std::string> want; };
  // Values found later come first in the list. A repeated value is dropped, and so is "sa" once
  // "same" is listed. Tags inside comments and values without quotes give nothing.
  const Case cases[] = {
      {"<a name=\"n\" href=\"one.html\">x</a><A HREF=\"two.html\">", 0x40 | 1, {"two.html", "one.html"}},
      {"<address href=\"addr\">", 0x40 | 1, {"addr"}},  // matched by its first letter
      {"<!-- <a href=\"c.html\"> -->", 0x40 | 1, {}},
      {"<a href=\"same\"><a href=\"same\"><a href=\"sa\">", 0x40 | 1, {"same"}},
      {"<img src=\"p.gif\"><a href=\"l\">", 0x10 | 2, {"p.gif"}},
      {"<img src=\"p.gif\"><a href=\"l\">", 0x40 | 1, {"l"}},
      {"<body background=\"bg.gif\"><frame src=\"f.html\">", 0x100 | 0x80 | 1 | 2, {"f.html", "bg.gif"}},
      {"<a href=\"split\nvalue\">", 0x40 | 1, {}},  // split over two lines: never passed
      {"<a href=unquoted>", 0x40 | 1, {}},
  };
  for (const auto& c : cases) {
    int count = 0;
    EXPECT_EQ(Collect(c.html, c.selection, &count), c.want) << c.html;
    EXPECT_EQ(count, static_cast<int>(c.want.size()));
  }
  // Starts from a non-null pointer, so the null check below proves that the failing call cleared
  // it.
  char* list = reinterpret_cast<char*>(1);
  EXPECT_EQ(CollectTagAttributeValues("/nonexistent.html", 0x41, &list), 0);
  EXPECT_EQ(list, nullptr);
}

namespace {
void Prefix(const char* value, char* result, std::size_t size) { std::snprintf(result, size, "cache/%s", value); }
// Fills the whole result buffer, NUL included, leaving no room for anything the rewriter has to
// put around the value.
void Huge(const char*, char* result, std::size_t size) {
  std::memset(result, 'x', size - 1);
  result[size - 1] = 0;
}
}  // namespace

TEST(HtmlTagAttributes, Rewrite) {
  TempDir dir;
  std::string in = dir.File("in.html", "<p>text <a href=\"a.html\">x</a> <img src=\"i.gif\"></p>\n");
  std::string out = dir.Path("out.html");
  // The mask selects the link but not the image, so the src value must come through unchanged
  // along with the text between the tags.
  ASSERT_EQ(WriteTagAttributeValues(in.c_str(), 0x40 | 1, out.c_str(), Prefix), 1);
  EXPECT_EQ(textlib_test::ReadFile(out), "<p>text <a href=\"cache/a.html\">x</a> <img src=\"i.gif\"></p>\n");
  // A result too long for the token buffer keeps the old value.
  ASSERT_EQ(WriteTagAttributeValues(in.c_str(), 0x40 | 1, out.c_str(), Huge), 1);
  EXPECT_EQ(textlib_test::ReadFile(out), textlib_test::ReadFile(in));
  EXPECT_EQ(WriteTagAttributeValues("/nonexistent", 0x41, out.c_str(), Prefix), 0);
  // Here the input can be read and it is the output file that cannot be created.
  EXPECT_EQ(WriteTagAttributeValues(in.c_str(), 0x41, "/nonexistent/dir/out", Prefix), 0);
}

TEST(HtmlTokens, LongLineIsReadInPieces) {
  TempDir dir;
  std::string line(10000, 'a');
  std::string p = dir.File("long.html", "<a href=\"" + line + "\">\n");
  TagReader* r = TagReaderNew();
  ASSERT_EQ(TagReaderOpen(r, p.c_str()), 1);
  char tok[kTokenBufSize];
  std::size_t total = 0;
  for (int code; (code = HtmlNextToken(r, tok)) != kTokEof;) {
    // Every piece must leave room for its NUL in the buffer.
    ASSERT_LT(std::strlen(tok), kTokenBufSize);
    total += std::strlen(tok);
  }
  TagReaderFree(r);
  // The 12 is the text around the long value: 9 characters up to and including the opening quote,
  // 2 for the closing quote and '>', and 1 for the line break. A total of 10012 means no character
  // was lost or doubled between pieces.
  EXPECT_EQ(total, line.size() + 12);
}
