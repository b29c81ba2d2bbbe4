// Whole translations through the engine service layer (preparation, the
// translate-range driver, word output and the output text assembly, as the
// server runs them) over the first 600 lines of the evaluation corpus with
// the installed dictionaries, in sentences per second, with the peak resident
// memory of the process as a counter.
// The corpus: $WELM_EVAL_CORPUS, else shared/eval/ja-corpus.txt beside the
// source tree. The dictionaries: $WELM_INSTALL, else build/install of the
// source tree.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "platform/sjis.h"
#include "server_service/eng.h"

namespace {

constexpr int kLines = 600;

// The corpus lines as Shift-JIS (lines that do not convert are skipped; a
// line over the 1003 bytes a sentence may hold is kept: it is refused fast,
// as the server refuses it).
const std::vector<std::string>& sentences() {
  static std::vector<std::string> lines = [] {
    return benchdata::readCorpus(kLines);
  }();
  return lines;
}

bool startEngine() {
  static int started = [] {
    std::string install = benchdata::installFolder();
    if (engInit(install.c_str()) != 1 || engSetDictName({{common::DictKind::System, ""}}) != 1) {
      std::fprintf(stderr, "translate_bench: the engine cannot start from %s\n", install.c_str());
      return 0;
    }
    return 1;
  }();
  return started == 1;
}

long peakResidentKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_TranslateCorpus(benchmark::State& state) {
  const auto& lines = sentences();
  if (lines.empty() || !startEngine()) {
    state.SkipWithError("no corpus or no dictionaries");
    return;
  }
  char english[kEngEnglishSize];
  long translated = 0, failed = 0;
  for (auto _ : state) {
    for (const std::string& s : lines) {
      int r = engTranslateSimple(0, s.c_str(), sizeof english, english, nullptr);
      if (r == 1) ++translated;
      else ++failed;
      benchmark::DoNotOptimize(english[0]);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines.size()));
  state.counters["sentences"] = static_cast<double>(lines.size());
  state.counters["failed_per_pass"] =
      state.iterations() ? static_cast<double>(failed) / static_cast<double>(state.iterations()) : 0;
  state.counters["peak_rss_kb"] = static_cast<double>(peakResidentKb());
  (void)translated;
}
BENCHMARK(BM_TranslateCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
