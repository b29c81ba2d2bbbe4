// Record decode throughput: value streams read with recNextValue from
// records in the record buffer.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/jdc.h"
#include "engine/rec.h"
#include "engine/val.h"

namespace {

// A record like a dictionary word's: a head word, then part-of-speech
// values, English forms and their attributes.
struct Sample {
  std::unique_ptr<DicContext> ctx = std::make_unique<DicContext>();
  std::vector<unsigned char> rec = std::vector<unsigned char>(4096);
  int used = 0;
  int items = 0;
  explicit Sample(int groups) {
    if (recInitPools() < 0) std::abort();
    ctx->localCount = 1;
    RecSpec spec;
    spec.head = "sample";
    // Each group adds five items, so the largest run, 32 groups, decodes 160 items.
    for (int g = 0; g < groups; ++g) {
      spec.items.push_back({VAL_TAG_VALUE, 1137, ""});
      spec.items.push_back({VAL_TAG_STRING, 0, "translation"});
      // The modulo keeps this value between 1139 and 1148, repeating after ten groups.
      spec.items.push_back({VAL_TAG_VALUE, 1139u + static_cast<unsigned>(g % 10), ""});
      // Steps of 13 wrapped at 110 keep the value between 61 and 170: group 9 gives 117 % 110 = 7,
      // so 68.
      spec.items.push_back({VAL_TAG_VALUE, 61u + static_cast<unsigned>(g * 13 % 110), ""});
      spec.items.push_back({VAL_TAG_NUMBER, static_cast<unsigned>(g * 1000), ""});
    }
    items = static_cast<int>(spec.items.size());
    // The byte count returned here feeds the throughput figure of the benchmark; a negative result
    // means the build failed, and the run stops.
    used = recBuild(ctx.get(), spec, rec.data(), static_cast<int>(rec.size()));
    if (used < 0) std::abort();
  }
};

void BM_RecordDecode(benchmark::State& state) {
  Sample s(static_cast<int>(state.range(0)));
  char text[256];
  recResetAll();
  for (auto _ : state) {
    // The handle is made and freed in every iteration, so its cost is part of the measured time.
    RecHandle* h = recMakeHandle(s.ctx.get(), 0, s.rec.data());
    int out = 0, sum = 0;
    while (recNextValue(h, &out, text) != REC_END) sum += out;
    benchmark::DoNotOptimize(sum);
    recFree(h);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.used);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * s.items);
}
BENCHMARK(BM_RecordDecode)->Arg(2)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
