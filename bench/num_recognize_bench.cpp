// Speed of the expression recogniser: one run at every character of a
// sentence, as the morphology calls it, and the listing of a paragraph.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "engine/num.h"
#include "platform/sjis.h"

namespace {

const char kSentence[] =
    "2024年3月15日の午後3時に東京都千代田区1-2-3で山田太郎さんと会い、約20%の値上げについて5～6人で話した。";

void BM_NumRecognizeEveryCell(benchmark::State& state) {
    numSetLookup(nullptr);
    size_t total = strlen(kSentence);
    for (auto _ : state) {
        int found = 0;
        for (size_t off = 0; off < total;) {
            int n = numRecognize(kSentence + off);
            if (n > 0) found += n;
            unsigned char b = (unsigned char)kSentence[off];
            off += plat::isSjisLead(b) ? 2 : 1;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NumRecognizeEveryCell);

void BM_NumListParagraph(benchmark::State& state) {
    std::string paragraph;
    for (int i = 0; i < 10; i++) paragraph += kSentence;
    static char out[65536];
    for (auto _ : state) {
        int n = numListExpressions(paragraph.c_str(), out, sizeof out, false);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)paragraph.size());
}
BENCHMARK(BM_NumListParagraph);

}  // namespace

BENCHMARK_MAIN();
