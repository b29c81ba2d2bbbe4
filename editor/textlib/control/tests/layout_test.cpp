#include "textlib/control/layout.h"

#include <gtest/gtest.h>

#include <string>

namespace textlib {
namespace {

// The fixed metrics of the layer's test font: a single byte 8 wide, a
// double-byte character 16.
class FixedMeasurer : public TextMeasurer {
 public:
  int CharWidth(CharCode c) override { return IsDoubleByteCode(c) ? 16 : 8; }
};

struct Doc {
  explicit Doc(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    int n = 0;
    for (auto [s, t] : pairs) {
      LineString src(s), trn(t);
      EXPECT_EQ(store.InsertPair(n++, &src, &trn, nullptr, 0, 0), 0);
    }
  }
  SentenceStore store{kEditorStyle};
  FixedMeasurer measurer;
};

LayoutMetrics Metrics(int w, int h, int lineHeight = 16, int spacing = 0) {
  LayoutMetrics m;
  m.charWidth = 8;
  m.lineHeight = lineHeight;
  m.spacing = spacing;
  m.clientWidth = w;
  m.clientHeight = h;
  return m;
}

TEST(DisplayLayoutGeometry, RowsFitTheInnerHeightWithoutTheLastSpacing) {
  struct Case { int innerHeight, lineHeight, spacing, rows; };
  for (Case c : {Case{100, 16, 0, 6}, Case{100, 20, 0, 5}, Case{100, 16, 4, 5}, Case{98, 16, 4, 5}, Case{0, 16, 0, 0}}) {
    Doc doc({{"a", "b"}});
    DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(600, c.innerHeight + 6, c.lineHeight, c.spacing));
    EXPECT_EQ(l.VisibleRows(), c.rows) << c.innerHeight << " " << c.lineHeight << " " << c.spacing;
  }
}

TEST(DisplayLayoutGeometry, ColumnsSplitTheRestBetweenTheSides) {
  Doc doc({{"a", "b"}});
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(600, 200));
  EXPECT_EQ(l.LockWidth(), 11);
  EXPECT_EQ(l.NumberWidth(), 38);
  EXPECT_EQ(l.SourceWidth(), 275);
  EXPECT_EQ(l.TranslationWidth(), 276);
  // Too narrow for two text columns: the number column takes the rest.
  DisplayLayout narrow(&doc.store, &doc.measurer, kEditorStyle, Metrics(70, 200));
  EXPECT_EQ(narrow.SourceWidth(), 0);
  EXPECT_EQ(narrow.NumberWidth(), 70 - 11);
}

// Client width 249: source column 100, 94 pixels of text (11 ASCII or 5
// Japanese characters); translation column 100 as well.
constexpr int kNarrow = 249;

TEST(DisplayLayoutWrap, ASentenceTakesItsLongerSidesRowsAndTheBlankRow) {
  Doc doc({{"あいうえおかきくけこさし", "dog"}, {"", ""}});
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(kNarrow, 200));
  EXPECT_EQ(l.CountSentenceRows(1), 4);
  std::int16_t s, t;
  std::vector<std::pair<int, int>> got;
  for (int k = 1; k <= l.WrapCount(); ++k) {
    ASSERT_TRUE(l.GetWrapEntry(k, &s, &t));
    got.emplace_back(s, t);
  }
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{5, 3}, {10, -1}, {12, -1}, {-1, -1}}));
  // An empty sentence: (0, 0) and the blank row.
  EXPECT_EQ(l.CountSentenceRows(2), 2);
  ASSERT_TRUE(l.GetWrapEntry(1, &s, &t));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
}

TEST(DisplayLayoutWrap, BreaksAtDelimitersAndScriptChangesNotInsideWords) {
  Doc doc({{"x", "y"}});
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(kNarrow, 200));
  auto fit = [&](const char* text) {
    LineString line(text);
    return l.FitLine(94, line.Codes() + 1, line.Length());
  };
  EXPECT_EQ(fit("abcdefghijklmnop"), 11);   // one run: before the letter that reaches the width
  EXPECT_EQ(fit("abc defghijklmn"), 4);     // after the blank
  EXPECT_EQ(fit("あいうえおか"), 5);          // after the last character that fits
  EXPECT_EQ(fit("あいabcdefgh"), 2);         // at the change of script
  EXPECT_EQ(fit("short"), 5);
  EXPECT_EQ(l.FitLine(4, nullptr, 0), 0);
  LineString one("あ");
  EXPECT_EQ(l.FitLine(10, one.Codes() + 1, 1), 0);   // the first character does not fit
}

TEST(DisplayLayoutWrap, ATabReachesTheNextStopOfTheTabWidth) {
  Doc doc({{"x", "y"}});
  LayoutMetrics m = Metrics(kNarrow, 200);
  m.tabWidth = 8;   // stops every 64 pixels in the 8-pixel test metric
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, m);
  struct Case { int x, after; } cases[] = {{0, 64}, {8, 64}, {63, 64}, {64, 128}, {100, 128}};
  for (Case c : cases) EXPECT_EQ(l.Advance(c.x, kTabCode), c.after) << c.x;
  EXPECT_EQ(l.Advance(5, 'a' << 8), 13);
  auto fit = [&](const char* text, int width) {
    LineString line(text);
    return l.FitLine(width, line.Codes() + 1, line.Length());
  };
  EXPECT_EQ(fit("a\tbc", 90), 4);   // a, the tab to 64, b to 72, c to 80
  EXPECT_EQ(fit("a\tbc", 70), 2);   // b would reach 72: the row ends after the tab
  EXPECT_EQ(fit("ab\t", 60), 2);    // the tab itself does not fit
}

TEST(DisplayLayoutWrap, AFullLineKeepsEverySubline) {
  // 1024 bytes of Japanese in a column of one character: 512 sub-lines.
  std::string text;
  for (int i = 0; i < 512; ++i) text += "あ";
  Doc doc({{text.c_str(), ""}});
  LayoutMetrics m = Metrics(11 + 38 + 2 * 24, 200);
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, m);
  ASSERT_EQ(l.SourceWidth(), 24);
  EXPECT_EQ(l.CountSentenceRows(1), 513);
  std::int16_t s, t;
  ASSERT_TRUE(l.GetWrapEntry(512, &s, &t));
  EXPECT_EQ(s, 512);   // the sentence's end is still there
}

TEST(DisplayLayoutScroll, RowsFollowSublinesAcrossSentences) {
  Doc doc({{"あいうえおかきくけこさし", "dog"}, {"b", "c"}, {"d", "e"}});
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(kNarrow, 6 + 5 * 16));
  ASSERT_EQ(l.VisibleRows(), 5);
  auto rows = [&] {
    std::string out;
    for (int r = 0; r <= l.VisibleRows() + 1; ++r) out += std::to_string(l.GetRowSentence(r)) + "." + std::to_string(l.GetRowSubline(r)) + " ";
    return out;
  };
  EXPECT_EQ(rows(), "0.-1 1.1 1.2 1.3 1.4 2.1 2.2 ");
  EXPECT_EQ(l.ScrollRows(-1), 0);   // already at the top
  EXPECT_EQ(l.ScrollRows(2), 1);
  EXPECT_EQ(rows(), "1.2 1.3 1.4 2.1 2.2 3.1 3.2 ");
  EXPECT_EQ(l.ScrollRows(-1), 1);
  EXPECT_EQ(rows(), "1.1 1.2 1.3 1.4 2.1 2.2 3.1 ");
  EXPECT_EQ(l.ShowAtBottom(3, 2), 1);
  EXPECT_EQ(rows(), "1.3 1.4 2.1 2.2 3.1 3.2 0.-1 ");
  EXPECT_EQ(l.ScrollRows(10), 1);   // down to the last row of text only
  EXPECT_EQ(l.GetRowSentence(1), 3u);
  EXPECT_EQ(l.GetRowSubline(1), 2);
  EXPECT_EQ(l.ScrollPage(-1), 1);
  EXPECT_EQ(rows(), "1.3 1.4 2.1 2.2 3.1 3.2 0.-1 ");
  EXPECT_EQ(l.FillRows(1, 1), 1);
  EXPECT_EQ(l.ScrollPage(1), 1);   // the last row with text becomes row 1
  EXPECT_EQ(rows(), "1.4 2.1 2.2 3.1 3.2 0.-1 0.-1 ");
}

TEST(DisplayLayoutScroll, RefillAfterAnEditPushesTheRowsBelow) {
  Doc doc({{"a", "b"}, {"c", "d"}, {"e", "f"}});
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(kNarrow, 6 + 5 * 16));
  LineString longer("あいうえおかきく");
  ASSERT_GE(doc.store.ReplaceLine(2, longer, 0, 0), 0);
  EXPECT_EQ(l.RefillFrom(2), 1);
  EXPECT_EQ(l.GetRowSentence(3), 2u);
  EXPECT_EQ(l.GetRowSubline(4), 2);
  EXPECT_EQ(l.GetRowSentence(5), 2u);   // the blank row of sentence 2
  EXPECT_EQ(l.RefillFrom(9), -1);
}

TEST(DisplayLayoutMarks, SelectionStatesAndDisplayBits) {
  Doc doc({{"abcdef", "xyz"}, {"g", "h"}});
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(600, 200));
  EXPECT_EQ(l.SetSelection({1, 3, 0}, {1, 5, 0}, 0), 1);
  EXPECT_EQ(l.Selection().state, kSelSource);
  EXPECT_EQ(l.SetSelection({1, 5, 0}, {1, 3, 0}, 0), 0);   // the same range
  EXPECT_EQ(l.GetDisplayAttr(kDefaultAttr, 1, 4, 0), kDefaultAttr | kAttrSelected);
  EXPECT_EQ(l.GetDisplayAttr(kDefaultAttr, 1, 6, 0), kDefaultAttr);
  EXPECT_EQ(l.GetDisplayAttr(kDefaultAttr, 1, 4, 1), kDefaultAttr);
  EXPECT_EQ(l.SetSelection({1, 3, 0}, {2, 1, 0}, 0), 2);
  EXPECT_EQ(l.Selection().state, 0x11);
  EXPECT_EQ(l.GetDisplayAttr(kDefaultAttr, 1, 4, 0), kDefaultAttr);   // whole rows are painted instead
  EXPECT_EQ(l.SetSelection({1, 3, 0}, {1, 2, 1}, 0), 2);
  EXPECT_EQ(l.Selection().state, 0x13);
  EXPECT_EQ(l.SetSelection({2, 0, 0}, {1, 0, 0}, kSelWholeSentences), 2);
  EXPECT_EQ(l.Selection().start.sentence, 1u);
  EXPECT_EQ(l.Selection().end.sentence, 2u);
  EXPECT_EQ(l.SetSelection({0, 0, 0}, {1, 1, 0}, 0), -1);
  EXPECT_EQ(l.ClearSelection(), 0);
}

TEST(DisplayLayoutMarks, CorrespondenceSpansBecomeWholeCharacters) {
  Doc doc({{"犬が走る", "The dog runs"}});
  DisplayLayout l(&doc.store, &doc.measurer, kEditorStyle, Metrics(600, 200));
  // Source bytes 0-1 (犬) and 3-4 (inside が to inside 走); translation "dog".
  const std::int16_t spans[] = {2, 1, 0, 2, 3, 2, 4, 3};
  l.SetCorrespondence(1, spans);
  EXPECT_EQ(l.CorrespondenceCount(0), 2);
  EXPECT_EQ(l.CorrespondenceSpan(0, 1).start, 3);
  EXPECT_EQ(l.CorrespondenceSpan(0, 1).extent, 0);
  EXPECT_EQ(l.CorrespondenceSpan(1, 0).start, 5);
  EXPECT_EQ(l.CorrespondenceSpan(1, 0).extent, 2);
  EXPECT_EQ(l.Selection().state, kSelSource | kSelCorrespondence);
  EXPECT_EQ(l.Caret().place, 2);
  EXPECT_EQ(l.GetDisplayAttr(kDefaultAttr, 1, 6, 1) & kAttrSwapColours, kAttrSwapColours);
  EXPECT_EQ(l.GetDisplayAttr(kDefaultAttr, 1, 1, 1), kDefaultAttr);
  // Too many spans: nothing changes.
  const std::int16_t tooMany[] = {11, 0};
  l.SetCorrespondence(1, tooMany);
  EXPECT_EQ(l.CorrespondenceCount(0), 2);
  l.ClearCorrespondence();
  EXPECT_EQ(l.Selection().state, kSelSource);
}

}  // namespace
}  // namespace textlib
