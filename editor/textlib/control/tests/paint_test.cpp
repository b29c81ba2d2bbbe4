// The painter on a memory device context with the layer's fixed-metric test
// font (single byte 8 x 16, double-byte 16 x 16, each character the outline
// of its cell), checked pixel by pixel in the PNG it writes.
#include "textlib/control/painter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/gdi.h"
#include "ui_test_util.h"

namespace textlib {
namespace {

constexpr int kWidth = 600, kHeight = 6 + 10 * 16;

class Painted : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::headless();
    LOGFONTA lf = uitest::logfont(ui::kTestFontFace, 16);
    font = CreateFontIndirectA(&lf);
    measurer.SetFont(font);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "あ";
    Add(longText.c_str(), "locked");   // three rows of source
    Add("あいう", "xyz");
    Add("かきく", "abc");
    store.SetSentenceStatus(1, 0x1);
    // Sentence 2: a Stay character in a level-2 phrase, then the same swapped.
    store.SetCharAttr(2, 2, kDefaultAttr | 0x800 | 0x3000, 0);
    store.SetCharAttr(2, 3, kDefaultAttr | 0x800 | 0x3000 | 0x100, 0);
    LayoutMetrics m;
    m.charWidth = measurer.AverageWidth();
    m.lineHeight = measurer.LineHeight();
    m.clientWidth = kWidth;
    m.clientHeight = kHeight;
    layout = std::make_unique<DisplayLayout>(&store, &measurer, kEditorStyle, m);
    painter = std::make_unique<EditPainter>(&store, layout.get(), &measurer, kEditorStyle);
    painter->SetFont(font);
  }
  void TearDown() override { DeleteObject(font); }
  void Add(const char* s, const char* t) {
    LineString src(s), trn(t);
    ASSERT_EQ(store.InsertPair(store.GetCount(), &src, &trn, nullptr, 0, 0), 0);
  }
  uitest::Image Paint(const std::string& name) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bmp);
    painter->Redraw(dc, 1);
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir ? dir : "/tmp") + "/" + name + "." + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(ui::writePng(dc, path));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    uitest::Image img(path);
    if (!std::getenv("WELM_KEEP_PNG")) std::remove(path.c_str());
    return img;
  }
  // Row r's top: margin 3, pitch 16.
  static int Top(int r) { return 3 + (r - 1) * 16; }
  static constexpr int kTextLeft = 11 + 38 + 3;   // lock 11, number 38, margin 3

  SentenceStore store{kEditorStyle};
  FontMeasurer measurer;
  HFONT font = nullptr;
  std::unique_ptr<DisplayLayout> layout;
  std::unique_ptr<EditPainter> painter;
};

const COLORREF kLightGrey = RGB(192, 192, 192), kGrey = RGB(128, 128, 128), kBlue = RGB(0, 0, 255);

TEST_F(Painted, APadlockAndANumberOnTheFirstRowOfALockedSentenceOnly) {
  ASSERT_EQ(layout->GetRowSentence(3), 1u);
  uitest::Image img = Paint("lock");
  ASSERT_TRUE(img.ok());
  // The padlock body: x 3..11, from a third of the row to an eighth above its end.
  EXPECT_EQ(img.at(7, Top(1) + 10), RGB(0, 0, 0));
  for (int r : {2, 3}) {
    EXPECT_EQ(img.countNot(RECT{0, Top(r), 11, Top(r) + 16}, kLightGrey), 0) << "row " << r;
    // No number either: the number cell is all grey.
    EXPECT_EQ(img.countNot(RECT{11, Top(r), 48, Top(r) + 16}, kLightGrey), 0) << "row " << r;
  }
  // "   1" right-aligned at 46: the digit's cell outline at x 38 in the text colour.
  EXPECT_EQ(img.at(38, Top(1) + 8), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_GT(img.countNot(RECT{11, Top(5), 48, Top(5) + 16}, kLightGrey), 0);   // sentence 2's number
  // The unlocked sentence 2 has no padlock.
  EXPECT_EQ(img.countNot(RECT{0, Top(5), 11, Top(5) + 16}, kLightGrey), 0);
}

TEST_F(Painted, PhraseColoursAndTheirSwappedForm) {
  ASSERT_EQ(layout->GetRowSentence(5), 2u);
  uitest::Image img = Paint("colours");
  const int y = Top(5) + 8;
  const int second = kTextLeft + 16, third = kTextLeft + 32;
  // Stay text on the level-2 background.
  EXPECT_EQ(img.at(second + 8, y), kGrey);
  EXPECT_EQ(img.at(second, y), kBlue);
  // With 0x100: window colour on window-text colour, phrase colours ignored.
  EXPECT_EQ(img.at(third + 8, y), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(img.at(third, y), GetSysColor(COLOR_WINDOW));
  // A plain character: window text on window.
  EXPECT_EQ(img.at(kTextLeft + 8, y), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(img.at(kTextLeft, y), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(Painted, SelectionAndCorrespondenceSpans) {
  layout->SetSelection({3, 1, 0}, {3, 2, 0}, 0);
  uitest::Image sel = Paint("selection");
  const int y = Top(7) + 8;
  EXPECT_EQ(sel.at(kTextLeft + 8, y), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(sel.at(kTextLeft + 24, y), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(sel.at(kTextLeft + 40, y), GetSysColor(COLOR_WINDOW));
  // Spans: source character 3 and translation "bc" of sentence 3; the caret
  // side's first span is selected, the others are drawn swapped.
  const std::int16_t spans[] = {1, 1, 4, 2, 1, 2};
  layout->SetCorrespondence(3, spans);
  uitest::Image corr = Paint("correspondence");
  EXPECT_EQ(corr.at(kTextLeft + 40, y), GetSysColor(COLOR_HIGHLIGHT));
  const int trnLeft = 11 + 38 + 275 + 3;
  EXPECT_EQ(corr.at(trnLeft + 4, y), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(corr.at(trnLeft + 8 + 4, y), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(corr.at(trnLeft + 16 + 4, y), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(Painted, WholeSentenceSelectionHighlightsTheNumbers) {
  layout->SetSelection({2, 0, 0}, {3, 0, 0}, kSelWholeSentences);
  uitest::Image img = Paint("whole");
  EXPECT_EQ(img.at(20, Top(5) + 8), kGrey);   // left of the number: the highlighted cell
  EXPECT_EQ(img.at(20, Top(1) + 8), kLightGrey);
}

TEST_F(Painted, SetColourChangesTheMarkColours) {
  painter->SetColour(kColPhrase2, RGB(0, 128, 0));
  painter->SetColour(kColStay, RGB(128, 0, 0));
  uitest::Image img = Paint("marks");
  const int y = Top(5) + 8, second = kTextLeft + 16;
  EXPECT_EQ(img.at(second + 8, y), RGB(0, 128, 0));
  EXPECT_EQ(img.at(second, y), RGB(128, 0, 0));
}

}  // namespace
}  // namespace textlib
