// The display layer's hot paths: measuring one character at a time (the
// editor control's wrapping and hit tests do) and repainting a 1280x1024
// window of 50 rows of mixed Japanese and ASCII text in coloured runs.
// ui_bench runs headless; ui_x11_bench (the same file) on a private Xvfb,
// where each repaint also reaches the X server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/winuser.h"
#ifdef WELM_BENCH_X11
#include "xvfb.h"
#endif

namespace {

LOGFONTA gothic() {
  LOGFONTA lf;
  lf.lfHeight = -16;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
  return lf;
}

#ifndef WELM_BENCH_X11
// One character at a time, kanji, kana, half-width kana and ASCII in turn.
void BM_MeasureOneCharacter(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTA lf = gothic();
  HFONT f = CreateFontIndirectA(&lf);
  SelectObject(dc, f);
  static const char text[] = "日本語の文章とASCII textとﾊﾝｶｸｶﾅ混じり";
  const int len = static_cast<int>(sizeof text - 1);
  long long sum = 0;
  int i = 0;
  for (auto _ : state) {
    int n = static_cast<unsigned char>(text[i]) >= 0x81 && (static_cast<unsigned char>(text[i]) <= 0x9F ||
                                                             static_cast<unsigned char>(text[i]) >= 0xE0) ? 2 : 1;
    SIZE sz;
    GetTextExtentPoint32A(dc, text + i, n, &sz);
    sum += sz.cx;
    i += n;
    if (i >= len) i = 0;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  DeleteDC(dc);
  DeleteObject(f);
}
BENCHMARK(BM_MeasureOneCharacter);
#endif

HFONT g_font = nullptr;
const char* const kRow[] = {"第1文: 翻訳エンジンは", "The engine translates ", "ﾊﾝｶｸｶﾅ とかな漢字 ", "mixed text 混在"};
const COLORREF kColors[] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 128, 0)};

LRESULT paintProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ old = SelectObject(dc, g_font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  for (int row = 0; row < 50; ++row) {
    int x = 4, y = 4 + row * (tm.tmHeight + 2);
    // Each row: runs of equal attributes, each in one call, as the editor paints.
    for (int k = 0; k < 8; ++k) {
      const char* run = kRow[(row + k) % 4];
      int n = static_cast<int>(std::strlen(run));
      SetTextColor(dc, kColors[(row + k) % 4]);
      SetBkColor(dc, k % 2 ? RGB(192, 192, 192) : RGB(255, 255, 255));
      TextOutA(dc, x, y, run, n);
      SIZE sz;
      GetTextExtentPoint32A(dc, run, n, &sz);
      x += sz.cx;
    }
  }
  SelectObject(dc, old);
  EndPaint(h, &ps);
  return 0;
}

void BM_Repaint1280x1024(benchmark::State& state) {
#ifdef WELM_BENCH_X11
  // One server for every run: the display is chosen once per process.
  static uitest::Xvfb x;   // ended at exit
  static std::string why;
  static bool up = x.start(&why);
  if (!up) {
    state.SkipWithError(why.c_str());
    return;
  }
#else
  ::unsetenv("DISPLAY");
#endif
  LOGFONTA lf = gothic();
  g_font = CreateFontIndirectA(&lf);
  WNDCLASS wc;
  wc.lpfnWndProc = paintProc;
  wc.lpszClassName = "UiBenchPaint";
  RegisterClass(&wc);
  HWND h = CreateWindowExA(0, "UiBenchPaint", "bench", WS_VISIBLE, 0, 0, 1280, 1024, 0, nullptr, nullptr, nullptr);
  UpdateWindow(h);
  for (auto _ : state) {
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
  }
  state.counters["x11"] = ui::usingX11() ? 1 : 0;
  DestroyWindow(h);
  DeleteObject(g_font);
}

}  // namespace

BENCHMARK(BM_Repaint1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
