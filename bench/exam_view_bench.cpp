// The example viewer's layout and paint, headless: a page of 40 examples
// (goal 16 ms) and a page of 19,998 display lines (goal 200 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dict_ui/exam_view.h"

namespace {

// Fills an example list by hand, without a dictionary search, and times how long a view takes to
// refresh itself from it. Run builds the host window, the list and the view once, outside the
// timed loop, and the two benchmarks differ only in how many examples they ask for and how long
// each is. The view needs an owner to report to, and this one ignores its calls and answers no.
struct NoOwner : dict::CExamViewOwner {
  void InsertExample(const char*, const char*) override {}
  void OnViewCommand(unsigned) override {}
  bool AskYesNoText(const char*) override { return false; }
  void MessageBoxWarningText(const char*) override {}
};

LRESULT HostProc(HWND h, unsigned m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

void Run(benchmark::State& state, int examples, int linesEach) {
  ::unsetenv("DISPLAY");
  WNDCLASS wc;
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "ExamViewBenchHost";
  RegisterClass(&wc);
  HWND top = CreateWindowExA(0, "ExamViewBenchHost", "bench", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480, 0, nullptr,
                             nullptr, nullptr);
  dict::CDicLookup lookup(nullptr);
  lookup.RecordExampleKind(dict::kQueryExamples);
  dict::CDicLineList& list = lookup.ExampleList();
  // Larger than the longest list built here, 9999 examples of 2 lines or 19,998, so that
  // everything fits on one page.
  list.SetPageSize(30000);
  for (int i = 0; i < examples; ++i) {
    list.AddLine(i, dict::kLineExamJapanese, "彼は毎朝学校へ歩いて行きます。それが彼の習慣です。");
    // Counts from 1 because the Japanese line is the first of linesEach: with 4, three English
    // lines follow it.
    for (int k = 1; k < linesEach; ++k)
      list.AddLine(i, dict::kLineExamEnglish, "He walks to school every morning, and that is a habit of his.");
  }
  list.AddPageEnd();
  NoOwner owner;
  dict::CExamView view;
  view.Create(top, RECT{0, 0, 640, 480});
  LOGFONTA lf;
  lf.lfHeight = -14;
  std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
  view.Init(&owner, &lookup, lf);
  for (auto _ : state) {
    view.Refresh();
    benchmark::DoNotOptimize(view.Lines().Count());
  }
  state.counters["display_lines"] = view.Lines().Count();
  DestroyWindow(top);
}

void BM_ExamViewPageOf40Examples(benchmark::State& state) { Run(state, 40, 4); }
void BM_ExamViewPageOf19998Lines(benchmark::State& state) { Run(state, 9999, 2); }

BENCHMARK(BM_ExamViewPageOf40Examples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExamViewPageOf19998Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
