// The editor control's display paths over 10 and 9999 sentences, headless,
// 1280x1024 with IPA Gothic 16 px: a full repaint, a keystroke in sentence
// 5000 (insert, relayout from it, repaint), row and page scrolling, a thumb
// jump, a resize, and searching one side for a word that is not there.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/ui/gdi.h"
#include "textlib/control/painter.h"

namespace {

using namespace textlib;

// Times the way from a change in the document or the view to finished pixels. A Fixture holds a
// store of identical sentence pairs, a layout built over it and a painter that draws the layout
// into a bitmap in memory. A timed step changes the store or the layout first and calls Redraw
// last, so it covers both parts; BM_Repaint has only the painting, and BM_FindAbsentWord reads the
// store directly and never paints.
constexpr int kW = 1280, kH = 1024;

struct Fixture {
  explicit Fixture(int sentences) {
    LOGFONTA lf;
    lf.lfHeight = -16;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
    font = CreateFontIndirectA(&lf);
    measurer.SetFont(font);
    LineString src("今日は良い天気なので、公園まで歩いて行きました。そこで古い友人に会いました。");
    LineString trn("The weather was good today, so I walked to the park, where I met an old friend.");
    for (int i = 0; i < sentences; ++i) store.InsertPair(i, &src, &trn, nullptr, 0, 0);
    LayoutMetrics m;
    m.charWidth = measurer.AverageWidth();
    m.lineHeight = measurer.LineHeight();
    m.clientWidth = kW;
    m.clientHeight = kH;
    layout = std::make_unique<DisplayLayout>(&store, &measurer, kEditorStyle, m);
    painter = std::make_unique<EditPainter>(&store, layout.get(), &measurer, kEditorStyle);
    painter->SetFont(font);
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(dc, kW, kH);
    SelectObject(dc, bmp);
  }
  ~Fixture() {
    // The DC goes first, so that the bitmap is no longer selected into it when it is deleted.
    DeleteDC(dc);
    DeleteObject(bmp);
    DeleteObject(font);
  }
  // Stands before layout and painter, which are given its address: members are destroyed in
  // reverse order, so both are gone before the store and the measurer.
  SentenceStore store{kEditorStyle};
  FontMeasurer measurer;
  HFONT font;
  std::unique_ptr<DisplayLayout> layout;
  std::unique_ptr<EditPainter> painter;
  HDC dc;
  HBITMAP bmp;
};

void BM_Repaint(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) f.painter->Redraw(f.dc, 1);
}
BENCHMARK(BM_Repaint)->Arg(10)->Arg(9999)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInSentence5000(benchmark::State& state) {
  Fixture f(9999);
  f.layout->FillRows(5000, 1);
  // The letter sits in the high byte of the code: 'a' is 0x61, which gives 0x6100.
  CharCell cell{0, static_cast<CharCode>('a' << 8), 0, 0};
  int n = 0;
  for (auto _ : state) {
    // Type, and take it back now and then so the line never fills.
    if (++n % 50 == 0) f.store.DeleteRange(5000, 1, 49, 0);
    f.store.InsertCharCell(5000, 1, cell, 0);
    f.layout->RefillFrom(5000);
    f.painter->Redraw(f.dc, 1);
  }
}
BENCHMARK(BM_KeystrokeInSentence5000)->Unit(benchmark::kMillisecond);

void BM_ScrollRow(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  // Starts in mid-document, at sentence 6 of 10 or 5000 of 9999, to leave rows on both sides.
  f.layout->FillRows(static_cast<std::uint32_t>(state.range(0) / 2 + 1), 1);
  int dir = 1;
  for (auto _ : state) {
    if (f.layout->ScrollRows(dir) == 0) dir = -dir;
    f.painter->Redraw(f.dc, 1);
  }
}
BENCHMARK(BM_ScrollRow)->Arg(10)->Arg(9999)->Unit(benchmark::kMillisecond);

void BM_ScrollPage(benchmark::State& state) {
  Fixture f(9999);
  f.layout->FillRows(5000, 1);
  int dir = 1, n = 0;
  for (auto _ : state) {
    // Goes 19 pages one way, then 20 back, 20 forth and so on, so the view stays around its
    // starting place.
    if (++n % 20 == 0) dir = -dir;
    f.layout->ScrollPage(dir);
    f.painter->Redraw(f.dc, 1);
  }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

void BM_ThumbJump(benchmark::State& state) {
  Fixture f(9999);
  std::uint32_t s = 1;
  for (auto _ : state) {
    // Scatters the jumps yet repeats them in each run: 1 leads to 7933, then 7723. The remainder
    // is 0 to 9998, so adding 1 gives a valid sentence number, and the largest product, about 79
    // million, fits 32 bits.
    s = (s * 7919 + 13) % 9999 + 1;
    f.layout->FillRows(s, 1);
    f.painter->Redraw(f.dc, 1);
  }
}
BENCHMARK(BM_ThumbJump)->Unit(benchmark::kMillisecond);

void BM_Resize(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    f.layout->SetClientSize(wide ? kW : kW - 200, kH);
    f.painter->Redraw(f.dc, 1);
  }
}
BENCHMARK(BM_Resize)->Arg(10)->Arg(9999)->Unit(benchmark::kMillisecond);

// What FindNext does for a word that is nowhere: every line of one side.
void BM_FindAbsentWord(benchmark::State& state) {
  Fixture f(9999);
  LineString pattern("存在しない"), line(kScratchCapacity);
  for (auto _ : state) {
    int found = 0;
    for (int s = 1; s <= f.store.GetCount(); ++s) {
      f.store.GetLine(s, &line, 0);
      if (line.FindFrom(pattern, 1, kFindForward) > 0) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindAbsentWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
