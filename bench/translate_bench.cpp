// Whole translations through the engine service layer (preparation, the
// translate-range driver, word output and the output text assembly, as the
// server runs them) over the first 600 lines of the evaluation corpus with
// the installed dictionaries, in sentences per second, with the peak resident
// memory of the process as a counter.
// $WELM_SEARCH_MERGE=0 keeps every choice of the search in the whole-corpus
// run (search_merge.h).
// The corpus: $WELM_EVAL_CORPUS, else shared/eval/ja-corpus.txt beside the
// source tree. The dictionaries: $WELM_INSTALL, else build/install of the
// source tree.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "search_merge.h"
#include "engine/prs_search.h"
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

// Whether a search of the text was cut short: one of its sentences spent
// the evaluation budget or stalled, or the last search's evaluations reached
// the limit in force or its builds the hard budget.
bool searchSpentBudget() {
  return gSearch.spentSearches > 0 || gSearch.evaluations >= gSearch.limit || gSearch.builds >= gPrsParams.hardBudget;
}

// The whole corpus, once: sentences per second, the share of sentences whose
// search was cut short (budget or stall) and their share of the time, and the 50th, 90th and
// 99th percentile and the maximum time of a sentence (ms) by its length in
// characters (up to 20, 40, 80, longer).
void BM_TranslateWholeCorpus(benchmark::State& state) {
  static const std::vector<std::string> lines = benchdata::readCorpus(0);
  benchdata::applySearchMerge();
  if (lines.empty() || !startEngine()) {
    state.SkipWithError("no corpus or no dictionaries");
    return;
  }
  char english[kEngEnglishSize];
  constexpr int kBuckets = 4;
  const int limits[kBuckets] = {20, 40, 80, 1 << 30};
  const char* names[kBuckets] = {"le20", "le40", "le80", "gt80"};
  std::vector<double> times[kBuckets];
  double total = 0, budgetTime = 0;
  long budgetHits = 0;
  for (auto _ : state) {
    for (auto& t : times) t.clear();
    total = budgetTime = 0;
    budgetHits = 0;
    for (const std::string& s : lines) {
      gSearch.evaluations = gSearch.builds = gSearch.spentSearches = 0;
      gSearch.limit = gPrsParams.hardBudget;
      double start = benchdata::threadSeconds();
      int r = engTranslateSimple(0, s.c_str(), sizeof english, english, nullptr);
      double spent = benchdata::threadSeconds() - start;
      benchmark::DoNotOptimize(r);
      total += spent;
      if (searchSpentBudget()) {
        ++budgetHits;
        budgetTime += spent;
      }
      int chars = 0;
      for (size_t i = 0; i < s.size(); i += plat::isSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1) ++chars;
      int b = 0;
      while (chars > limits[b]) ++b;
      times[b].push_back(spent * 1000);
    }
  }
  state.counters["sentences_per_s"] = total > 0 ? static_cast<double>(lines.size()) / total : 0;
  state.counters["budget_share_pct"] = 100.0 * static_cast<double>(budgetHits) / static_cast<double>(lines.size());
  state.counters["budget_time_pct"] = total > 0 ? 100.0 * budgetTime / total : 0;
  for (int b = 0; b < kBuckets; ++b) {
    std::vector<double>& t = times[b];
    if (t.empty()) continue;
    std::sort(t.begin(), t.end());
    auto at = [&](double q) { return t[static_cast<size_t>(q * static_cast<double>(t.size() - 1))]; };
    std::string n = names[b];
    state.counters[n + "_n"] = static_cast<double>(t.size());
    state.counters[n + "_p50_ms"] = at(0.5);
    state.counters[n + "_p90_ms"] = at(0.9);
    state.counters[n + "_p99_ms"] = at(0.99);
    state.counters[n + "_max_ms"] = t.back();
  }
}
BENCHMARK(BM_TranslateWholeCorpus)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
