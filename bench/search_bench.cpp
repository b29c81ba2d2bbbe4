// The structure search over the first 600 lines of the evaluation corpus
// ($WELM_SEARCH_LINES lines, 0 for all):
// morphology, phrase preparation and the search of every sentence through
// the translate-range driver, in sentences per second, with the evaluations
// each sentence used (median and 95th percentile) and the number of searches
// that spent the evaluation budget as counters, with the share of the
// analysis time those searches took, and every attempt's builds (retries
// included).
// $WELM_SEARCH_MERGE=0 keeps every choice of the search (search_merge.h).
// The corpus: $WELM_EVAL_CORPUS, else shared/eval/ja-corpus.txt beside the
// source tree. The dictionaries: $WELM_INSTALL, else build/install of the
// source tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "search_merge.h"
#include "engine/cf_particle.h"
#include "engine/dic.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/out.h"
#include "engine/prs_search.h"
#include "engine/trn.h"
#include "platform/sjis.h"

namespace {

constexpr int kLines = 600;


const std::vector<std::string>& corpus() {
  static std::vector<std::string> lines = [] {
    const char* n = std::getenv("WELM_SEARCH_LINES");
    std::vector<std::string> v = benchdata::readCorpus(n ? std::atoi(n) : kLines, 2000);
    std::string install = benchdata::installFolder();
    if (dicOpenSystem(install.c_str()) < 0 || dicApplySpec("S") < 0) {
      std::fprintf(stderr, "no system dictionaries in %s/sys\n", install.c_str());
      v.clear();
    }
    morSetDicHooks(morDictionaryHooks());
    cfInitParticleTables();
    return v;
  }();
  return lines;
}

std::vector<int> gUsed;
double gAnalysisSeconds = 0, gBudgetSeconds = 0;
// Every attempt of the main searches: attempts, searches that retried, and
// the builds of all attempts and of the failed ones.
long gAttempts = 0, gRetried = 0, gBuilds = 0, gFailedBuilds = 0;

PrsNode* countingStage(PhraseNode* chain, int mode, int parts, int tmpl, TrnMarks* marks) {
  double start = benchdata::threadSeconds();
  PrsNode* root = prsAnalyze(chain, mode, parts, tmpl, marks);
  double spent = benchdata::threadSeconds() - start;
  gAnalysisSeconds += spent;
  if (gSearch.spentSearches > 0) gBudgetSeconds += spent;
  gUsed.push_back(gSearch.spentSearches > 0 ? gPrsParams.evalBudget : gSearch.evaluations);
  gAttempts += gSearch.attempts;
  if (gSearch.attempts > 1) ++gRetried;
  gBuilds += gSearch.attemptBuilds;
  gFailedBuilds += gSearch.failedAttemptBuilds;
  return root;
}

void BM_SearchCorpus(benchmark::State& state) {
  const auto& lines = corpus();
  benchdata::applySearchMerge();
  if (lines.empty()) {
    state.SkipWithError("no corpus or no dictionaries");
    return;
  }
  TrnStages stages{};
  stages.analyze = countingStage;
  TrnStages previous = trnSetStages(stages);
  long sentences = 0;
  gUsed.clear();
  gAnalysisSeconds = gBudgetSeconds = 0;
  gAttempts = gRetried = gBuilds = gFailedBuilds = 0;
  for (auto _ : state) {
    for (const std::string& s : lines) {
      std::vector<char> buffer(s.begin(), s.end());
      buffer.push_back(0);
      if (trnPrepareInput(buffer.data(), static_cast<int>(s.size()), nullptr) < 0) continue;
      TrnResult* result = nullptr;
      trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, 0,
                        &result);
      if (result) outFreeResult(result);
      ++sentences;
    }
    trnFreeWork();
  }
  trnSetStages(previous);
  std::vector<int> used = gUsed;
  std::sort(used.begin(), used.end());
  double median = used.empty() ? 0 : used[used.size() / 2];
  double p95 = used.empty() ? 0 : used[std::min(used.size() - 1, used.size() * 95 / 100)];
  // Texts with a search that ran into the evaluation budget (a text's
  // sentences are searched one by one): they spend most of the time.
  double spent = static_cast<double>(std::count_if(used.begin(), used.end(), [](int e) { return e >= gPrsParams.evalBudget; }));
  state.counters["sentences_per_s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.counters["evals_median"] = median;
  state.counters["evals_p95"] = p95;
  state.counters["budget_spent"] = spent;
  // The share of the analysis (CPU) time that went to those searches.
  state.counters["budget_time_share"] = gAnalysisSeconds > 0 ? gBudgetSeconds / gAnalysisSeconds : 0;
  state.counters["sentences"] = static_cast<double>(lines.size());
  state.counters["attempts"] = static_cast<double>(gAttempts);
  state.counters["retried"] = static_cast<double>(gRetried);
  state.counters["builds_all_attempts"] = static_cast<double>(gBuilds);
  state.counters["builds_failed_attempts"] = static_cast<double>(gFailedBuilds);
}
BENCHMARK(BM_SearchCorpus)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
