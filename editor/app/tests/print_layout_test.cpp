// The print layout with the fixed-metric test font (16 high: a single byte
// 8 wide, a double-byte character 16): the range dialog's numbers, line
// breaking and the page table of the three layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor_app/print_layout.h"
#include "platform/ui/winuser.h"

using namespace editor;

namespace {

// A document of sentence pairs and paragraphs (first sentence, last, flags).
class FakeText : public PrintText {
 public:
  struct Para { int first, last, flags; };
  std::vector<std::pair<std::string, std::string>> sentences;
  std::vector<Para> paragraphs;

  int SentenceCount() const override { return static_cast<int>(sentences.size()); }
  std::string Sentence(int n, int side) const override {
    const auto& s = sentences.at(static_cast<std::size_t>(n - 1));
    return side ? s.second : s.first;
  }
  int Paragraph(int side, int* sentence, int last, std::string* text) const override {
    for (const Para& p : paragraphs) {
      if (p.first != *sentence) continue;
      int end = p.last < last ? p.last : last;
      for (int n = p.first; n <= end; ++n) *text += Sentence(n, side);
      *sentence = end + 1;
      return p.flags;
    }
    *text += Sentence(*sentence, side);
    ++*sentence;
    return 0;
  }
  std::string Title() const override { return "doc.jdp"; }
};

class TestFontDc {
 public:
  TestFontDc() : dc(CreateCompatibleDC(nullptr)), font(CreateFontA(-16, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0,
                                                                   0, 0, 0, ui::kTestFontFace)) {
    old_ = SelectObject(dc, font);
  }
  ~TestFontDc() {
    SelectObject(dc, old_);
    DeleteObject(font);
    DeleteDC(dc);
  }
  HDC dc;
  HFONT font;

 private:
  HGDIOBJ old_;
};

// "@sentence/source/translation: line line ..." per page, each line
// "sentence:source:translation" and "i" when indented.
std::string describe(const std::vector<PrintPage>& pages) {
  std::string out;
  for (const PrintPage& p : pages) {
    if (!out.empty()) out += " | ";
    out += "@" + std::to_string(p.sentence) + "/" + std::to_string(p.sourceDone) + "/" +
           std::to_string(p.translationDone) + ":";
    for (const PrintLine& l : p.lines) {
      out += " " + std::to_string(l.sentence) + ":" + std::to_string(l.sourceBytes) + ":" +
             std::to_string(l.translationBytes);
      if (l.indented) out += "i";
    }
  }
  return out;
}

}  // namespace

TEST(PrintRangeDialog, InitialValuesFromTheSelection) {
  struct Case { unsigned state, first, last; int content, range; unsigned wantFirst, wantLast; };
  const Case cases[] = {
      {0, 0, 0, kPrintBoth, 0, 1, 300},            // nothing selected: everything, both sides
      {0x20, 4, 4, kPrintBoth, 0, 1, 300},         // a correspondence highlight is no selection
      {0x11, 5, 9, kPrintSource, 1, 5, 9},         // sentences 5 to 9 on the source side
      {0x1, 7, 7, kPrintSource, 1, 7, 7},
      {0x12, 2, 3, kPrintTranslation, 1, 2, 3},
      {0x2, 2, 2, kPrintTranslation, 1, 2, 2},
      {0x13, 1, 4, kPrintBoth, 1, 1, 4},           // ends on different sides
      {0x4, 10, 12, kPrintBoth, 1, 10, 12},        // whole sentences in the number column
  };
  for (const Case& c : cases) {
    PrintRange r = InitPrintRange(c.state, c.first, c.last, 300);
    EXPECT_EQ(r.content, c.content) << std::hex << c.state;
    EXPECT_EQ(r.range, c.range) << std::hex << c.state;
    EXPECT_EQ(r.first, c.wantFirst) << std::hex << c.state;
    EXPECT_EQ(r.last, c.wantLast) << std::hex << c.state;
  }
}

TEST(PrintRangeDialog, NumbersAreClampedWhenAnEditLosesTheFocus) {
  struct Case { const char* text; unsigned other; unsigned wantFirst, wantLast; };
  // 300 sentences; `other` is the last number for the first edit and the
  // first number for the last edit.
  const Case cases[] = {
      {"0", 300, 1, 300},    {"9999", 300, 300, 300}, {"12", 300, 12, 300}, {"50", 20, 20, 50},
      {"abc", 300, 1, 300},  {"", 1, 1, 1},           {"12x", 300, 12, 300}, {"301", 1, 1, 300},
      {"99999", 300, 300, 300},   // the edit holds four characters: 9999
  };
  for (const Case& c : cases) {
    unsigned v = ParsePrintNumber(c.text);
    EXPECT_EQ(ClampFirstNumber(v, 300, c.other), c.wantFirst) << c.text;
    EXPECT_EQ(ClampLastNumber(v, 300, c.other), c.wantLast) << c.text;
  }
  EXPECT_EQ(ParsePrintNumber("99999"), 9999u);
}

TEST(PrintLines, BreaksWithTheTestFont) {
  TestFontDc t;
  struct Case { const char* text; int width; int want; };
  // Width 80: nine single bytes (72); the tenth would reach 80.
  const Case cases[] = {
      {"", 80, 0},
      {"short", 80, 5},
      {"abcdefghijklmn", 80, 9},             // a word longer than a line is cut at the edge
      {"abc defghij", 80, 4},                 // the cut word moves whole to the next line
      {"ab cdefghijk", 80, 3},                // nine letters still fit a line by themselves
      {"ab cdefghijkl", 80, 9},               // ten do not: cut
      {"abc\r\ndef", 80, 5},                  // CR LF ends the line after it
      {"ab\ndef", 80, 3},
      {"ab\rcd", 80, 3},
      {"\r\nabc", 80, 2},
      {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8", 80, 8},   // four of five characters
      {"abcdefgh\x82\xA0", 80, 8},            // the character that reaches the edge goes
      {"\x82\xA0\x82\xA2\x82\xA4" "abcdef", 80, 6},   // a word after Japanese text moves
      {"\x82\xA0", 10, 2},                    // a line holds at least one character
      {"a b c d e f g", 80, 9},
      {"abcdefgh ijk", 80, 9},                // the blank ends the line, the word follows
  };
  for (const Case& c : cases) EXPECT_EQ(PrintLineBytes(t.dc, c.text, c.width), c.want) << '"' << c.text << '"';
}

TEST(PrintPages, TwoColumns) {
  TestFontDc t;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> sentences;
    int first, last, lines;
    const char* want;
  };
  const std::string c20(20, 'c'), c18(18, 'c');
  const Case cases[] = {
      {"one page", {{"aaaa", "bbbb"}, {"cc", "dd"}}, 1, 2, 3, "@1/0/0: 1:4:4 2:2:2"},
      {"a page starting mid-sentence", {{"aaaa", "bbbb"}, {c20, "dd"}}, 1, 2, 3,
       "@1/0/0: 1:4:4 2:9:2 -1:9:0 | @2/18/2: -1:2:0"},
      {"a sentence ending exactly at the page end", {{"aaaa", "bbbb"}, {c18, "dd"}, {"e", "f"}}, 1, 3, 3,
       "@1/0/0: 1:4:4 2:9:2 -1:9:0 | @3/0/0: 3:1:1"},
      {"the longer side sets the rows", {{"x", c20}}, 1, 1, 5, "@1/0/0: 1:1:9 -1:0:9 -1:0:2"},
      {"a range", {{"a", "b"}, {"c", "d"}, {"e", "f"}}, 2, 3, 5, "@2/0/0: 2:1:1 3:1:1"},
      {"an empty sentence still has its row", {{"", ""}, {"a", ""}}, 1, 2, 5, "@1/0/0: 1:0:0 2:1:0"},
      {"a range past the document", {{"a", "b"}}, 1, 9999, 5, "@1/0/0: 1:1:1"},
      {"line breaks on both sides", {{"ab\r\ncd", "e\nf"}}, 1, 1, 5, "@1/0/0: 1:4:2 -1:2:1"},
  };
  for (const Case& c : cases) {
    FakeText text;
    text.sentences = c.sentences;
    std::vector<PrintPage> pages;
    ASSERT_EQ(Paginate(t.dc, text, PrintGeometry{kPrintBoth, c.first, c.last, 160, c.lines}, &pages), 0);
    EXPECT_EQ(describe(pages), c.want) << c.name;
  }
}

TEST(PrintPages, OneSideByParagraphs) {
  TestFontDc t;
  // Column 120: fourteen single bytes a line; a list item is indented by four
  // blanks (32) and gets ten.
  FakeText text;
  text.sentences = {{"aaaa. ", "AAAA. "}, {"bbbb.", "BB\r\nCC"}, {"Head", "HEAD"},
                    {std::string(20, 'x'), std::string(12, 'X')}, {"tail", "TAIL"}};
  text.paragraphs = {{1, 2, 0}, {3, 3, kParagraphHeading1}, {4, 4, kParagraphListItem}, {5, 5, kParagraphHeading2}};
  struct Case { const char* name; int layout, lines, width; const char* want; };
  const Case cases[] = {
      {"source", kPrintSource, 10, 120, "@1/0/0: 1:11:0 0:0:0 3:4:0 4:10:0i -1:10:0i 0:0:0 5:4:0"},
      {"translation with CR LF", kPrintTranslation, 10, 120,
       "@1/0/0: 1:0:10 -1:0:2 0:0:0 3:0:4 4:0:10i -1:0:2i 0:0:0 5:0:4"},
      {"no blank line at a page's top or as its last line", kPrintSource, 2, 120,
       "@1/0/0: 1:11:0 3:4:0 | @4/0/0: 4:10:0i -1:10:0i | @5/0/0: 5:4:0"},
      {"a page starting in a paragraph", kPrintSource, 4, 120,
       "@1/0/0: 1:11:0 0:0:0 3:4:0 4:10:0i | @4/10/0: -1:10:0i 0:0:0 5:4:0"},
      {"a narrow column does not indent", kPrintSource, 10, 88,
       "@1/0/0: 1:6:0 -1:5:0 0:0:0 3:4:0 4:10:0 -1:10:0 0:0:0 5:4:0"},
  };
  for (const Case& c : cases) {
    std::vector<PrintPage> pages;
    ASSERT_EQ(Paginate(t.dc, text, PrintGeometry{c.layout, 1, 5, c.width, c.lines}, &pages), 0);
    EXPECT_EQ(describe(pages), c.want) << c.name;
  }
}

TEST(PrintPages, AnEmptyRangeIsOneEmptyPage) {
  TestFontDc t;
  FakeText text;
  std::vector<PrintPage> pages;
  ASSERT_EQ(Paginate(t.dc, text, PrintGeometry{kPrintBoth, 1, 0, 160, 3}, &pages), 0);
  EXPECT_EQ(describe(pages), "@1/0/0:");
}

TEST(PrintJobLayout, AnAreaBelowFortyUnitsIsABadPrinter) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 600, 600);
  HGDIOBJ old = SelectObject(dc, bmp);
  FakeText text;
  text.sentences = {{"a", "b"}};
  PrintSettings s;
  s.first = 1;
  s.last = 1;
  std::snprintf(s.bodyFont.lfFaceName, sizeof s.bodyFont.lfFaceName, "%s", ui::kTestFontFace);
  s.bodyFont.lfHeight = -16;
  s.systemFace = ui::kTestFontFace;
  // Margins that leave 60 units across or down: less than 40 once the
  // header lines and the number column are taken off.
  int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  struct Case { int left, top, right, bottom; int want; };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {w / 2 - 30, 0, w - (w / 2 - 30) - 60, 0, kPrintBadPrinter},
      {0, h / 2 - 30, 0, h - (h / 2 - 30) - 60, kPrintBadPrinter},
      {10, 10, 10, 10, 0},
  };
  for (const Case& c : cases) {
    s.margins[0] = c.left;
    s.margins[1] = c.top;
    s.margins[2] = c.right;
    s.margins[3] = c.bottom;
    PrintJob job;
    EXPECT_EQ(job.Begin(dc, text, s), c.want) << c.left << "," << c.top;
    EXPECT_EQ(job.ready(), c.want == 0);
    EXPECT_EQ(job.PageCount(), c.want == 0 ? 1 : 0);
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(PrintJobLayout, DefaultMarginsArePercentOfThePageWidth) {
  EXPECT_EQ(DefaultPrintMargin(5, 4961), 5 * 49);
  EXPECT_EQ(DefaultPrintMargin(0, 4961), 0);
  EXPECT_EQ(DefaultPrintMargin(5, 99), 0);   // the division first
}
