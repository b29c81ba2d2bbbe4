// The morphology over the evaluation corpus: lattice, best path and phrase
// chain of every sentence, in sentences per second; and, in the same run,
// MeCab over the same file for comparison (skipped when mecab is missing).
// The corpus: $WELM_EVAL_CORPUS, else shared/eval/ja-corpus.txt beside the
// source tree. The words: the system dictionaries of $WELM_INSTALL (else
// build/install of the source tree); with $WELM_MORPH_WORDS, that word list
// instead (see engine/mor_wordlist.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "engine/dic.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/mor_wordlist.h"
#include "platform/sjis.h"

namespace {


const std::vector<std::string>& corpus() {
  static std::vector<std::string> lines = [] {
    std::vector<std::string> v = benchdata::readCorpus(0, 4000);
    if (const char* w = std::getenv("WELM_MORPH_WORDS")) {
      morWordListLoadFile(w);
      morSetDicHooks(morWordListHooks());
      return v;
    }
    std::string install = benchdata::installFolder();
    if (dicOpenSystem(install.c_str()) < 0 || dicApplySpec("S") < 0) {
      std::fprintf(stderr, "no system dictionaries in %s/sys\n", install.c_str());
      v.clear();
    }
    morSetDicHooks(morDictionaryHooks());
    return v;
  }();
  return lines;
}

void BM_MorphCorpus(benchmark::State& state) {
  const auto& lines = corpus();
  if (lines.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  long phrases = 0;
  for (auto _ : state) {
    for (const std::string& s : lines) {
      morSetText(s.c_str(), static_cast<int>(s.size()));
      if (start(0, static_cast<int>(s.size()), 0) != 0) continue;
      MorphEndInfo end{};
      for (PhraseNode* p = morBuildTree(&end); p; p = p->right) ++phrases;
    }
  }
  benchmark::DoNotOptimize(phrases);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_MorphCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MecabCorpus(benchmark::State& state) {
  const auto& lines = corpus();
  if (std::system("command -v mecab >/dev/null 2>&1") != 0) {
    state.SkipWithError("mecab not installed");
    return;
  }
  const std::string cmd = "mecab < '" + benchdata::corpusPath() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("mecab failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_MecabCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
