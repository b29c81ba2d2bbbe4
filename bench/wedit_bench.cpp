// The editor control as a window, headless, 1280x1024 with IPA Gothic 16 px
// over 9999 sentences: FindNext of a word that is nowhere (through the
// control, from sentence 1 to the end), replace-all of 1,000 occurrences
// under the update lock, and the memory the control takes beside its store
// and its window's surface, and a bare store's growth beside its count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "textlib/control/wedit.h"

namespace {

using namespace textlib;

constexpr int kW = 1280, kH = 1024, kSentences = 9999, kOccurrences = 1000;

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("WEditBench") {}
};
CBenchApp theApp;

class Quiet : public EditMessages {
 public:
  void Beep() override {}
};

long RssKb() {
  long kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
  }
  return kb;
}

// The resident size before a measure, with what the heap holds free given
// back first: what ran before must not leave room the measure then fills
// unseen. (Only before: what the fill leaves free in the heap is its cost.)
long RssBeforeKb() {
  malloc_trim(0);
  return RssKb();
}

std::string g_root;   // the bench's own home and runtime folder, removed at exit

bool SetUpOnce() {
  static bool ok = [] {
    char tmpl[] = "/tmp/wedit-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    const std::string root = tmpl;
    g_root = root;
    std::atexit([] { std::filesystem::remove_all(g_root); });
    setenv("WELM_HOME", (root + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    unsetenv("DISPLAY");
    return true;
  }();
  return ok;
}

// The control in a top-level owner, with n sentences; every ninth source
// holds "公園" until kOccurrences of them do.
struct Control {
  explicit Control(int n) {
    owner.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kW, kH), nullptr, 0);
    edit.Create(&owner, kEditorStyle, 0, 0, 0, 0);
    edit.SetMessages(&quiet);
    LOGFONTA lf{};
    lf.lfHeight = -16;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
    edit.SetFont(lf, 0);
    Fill(n);
  }
  void Fill(int n) {
    edit.BeginUpdate();
    const char* plain = "今日は良い天気なので、川沿いを歩いて行きました。そこで古い友人に会いました。";
    const char* park = "今日は良い天気なので、公園まで歩いて行きました。そこで古い友人に会いました。";
    const char* english = "The weather was good today, so I walked to the park, where I met an old friend.";
    int parks = 0;
    for (int i = 0; i < n; ++i) {
      const bool p = i % 9 == 0 && parks < kOccurrences;
      parks += p ? 1 : 0;
      if (i == 0) edit.SetText(1, p ? park : plain, 0), edit.SetText(1, english, 1);
      else edit.InsertSentence(static_cast<std::uint32_t>(i), p ? park : plain, english);
    }
    edit.EndUpdate();
  }
  ~Control() {
    edit.DestroyWindow();
    owner.DestroyWindow();
  }
  Quiet quiet;
  CWnd owner;
  WEdit edit;
};

void BM_WEditFindAbsentWord(benchmark::State& state) {
  if (!SetUpOnce()) return state.SkipWithError("no home");
  Control c(kSentences);
  for (auto _ : state) {
    c.edit.MoveCaret(1, 1, 0);
    benchmark::DoNotOptimize(c.edit.FindNext(kFindForward, "存在しない"));
  }
}
BENCHMARK(BM_WEditFindAbsentWord)->Unit(benchmark::kMillisecond);

// Each pass replaces the 1,000 and the next puts them back.
void BM_WEditReplaceAll1000(benchmark::State& state) {
  if (!SetUpOnce()) return state.SkipWithError("no home");
  Control c(kSentences);
  bool forth = true;
  int replaced = 0;
  for (auto _ : state) {
    c.edit.SetFindStrings(forth ? "公園" : "庭園", forth ? "庭園" : "公園");
    c.edit.MoveCaret(1, 1, 0);
    replaced = c.edit.ReplaceAll(kFindForward);
    forth = !forth;
  }
  if (replaced != kOccurrences) state.SkipWithError("not every occurrence was replaced");
  state.counters["replaced"] = replaced;
}
BENCHMARK(BM_WEditReplaceAll1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// What the process grows by for a control of 9999 sentences, beside the
// store's own bytes and the 1280x1024 surface; the goal is that the growth
// stays within both and 2 MB.
void BM_WEditMemory(benchmark::State& state) {
  if (!SetUpOnce()) return state.SkipWithError("no home");
  long growth = 0, storeBytes = 0;
  // The fonts, the renderer and the window system start with a first,
  // small control: what they take is the process's, not the document's.
  { Control warm(1); warm.edit.Redraw(1); }
  for (auto _ : state) {
    const long before = RssBeforeKb();
    auto c = std::make_unique<Control>(static_cast<int>(state.range(0)));
    c->edit.Redraw(1);
    growth = RssKb() - before;
    storeBytes = static_cast<long>(c->edit.Store().MemoryBytes());
  }
  const double surfaceMb = kW * kH * 4 / 1048576.0;
  state.counters["growth_MB"] = growth / 1024.0;
  state.counters["store_MB"] = storeBytes / 1048576.0;
  state.counters["surface_MB"] = surfaceMb;
  state.counters["over_MB"] = growth / 1024.0 - storeBytes / 1048576.0 - surfaceMb;
}
BENCHMARK(BM_WEditMemory)->Arg(10)->Arg(kSentences)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same sentences in a bare store: what the process grows by beside
// what the store counts, to tell the store's own overhead from the control's.
void BM_StoreMemory(benchmark::State& state) {
  long growth = 0, counted = 0;
  for (auto _ : state) {
    const long before = RssBeforeKb();
    auto store = std::make_unique<SentenceStore>(kEditorStyle);
    LineString src("今日は良い天気なので、川沿いを歩いて行きました。そこで古い友人に会いました。");
    LineString trn("The weather was good today, so I walked to the park, where I met an old friend.");
    for (int i = 0; i < kSentences; ++i) store->InsertPair(i, &src, &trn, nullptr, 0, 0);
    growth = RssKb() - before;
    counted = static_cast<long>(store->MemoryBytes());
  }
  state.counters["growth_MB"] = growth / 1024.0;
  state.counters["counted_MB"] = counted / 1048576.0;
}
BENCHMARK(BM_StoreMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
