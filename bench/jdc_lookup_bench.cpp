// Key look-ups per second through jdcFindKey on a 100,000-record user
// dictionary (write-through, as the engine opens every dictionary).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "engine/rec.h"
#include "engine/val.h"

namespace {

constexpr int kRecords = 100000;

std::string keyOf(int i) { return "w" + std::to_string(i * 7919 % 1000003); }

// The dictionary, built once per process in a temporary folder.
struct Fixture {
  std::string dir;
  DicContext ctx;
  std::vector<std::string> keys;
  Fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "jdc-bench-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    dir = buf.data();
    std::string base = dir + "/bench";
    if (!jdcOpen(&ctx, base.c_str(), "w", 0, JDC_KIND_USER, 1)) std::abort();
    std::vector<unsigned char> rec(512);
    for (int i = 0; i < kRecords; ++i) {
      RecSpec spec;
      spec.head = keyOf(i);
      spec.items = {{VAL_TAG_VALUE, 258, ""}, {VAL_TAG_STRING, 0, "equivalent"}, {VAL_TAG_NUMBER, 1, ""}};
      int n = recBuild(&ctx, spec, rec.data(), static_cast<int>(rec.size()));
      if (n < 0 || jdcAppend(&ctx, rec.data(), n) < 0) std::abort();
      keys.push_back(spec.head);
    }
    jdcClose(&ctx);
    if (!jdcOpen(&ctx, base.c_str(), "r", 0, 0, 1)) std::abort();
  }
  ~Fixture() {
    jdcClose(&ctx);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_JdcFindKey(benchmark::State& state) {
  Fixture& f = fixture();
  size_t i = 0;
  long found = 0;
  for (auto _ : state) {
    const std::string& k = f.keys[i];
    i = (i + 7) % f.keys.size();
    recResetAll();
    int counter = 0;
    while (RecHandle* h = jdcFindKey(&f.ctx, reinterpret_cast<const unsigned char*>(k.data()),
                                     static_cast<int>(k.size()), &counter)) {
      benchmark::DoNotOptimize(h);
      ++found;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_JdcFindKey);

void BM_JdcFindMissingKey(benchmark::State& state) {
  Fixture& f = fixture();
  int i = 0;
  for (auto _ : state) {
    std::string k = "absent" + std::to_string(i++ % 100000);
    recResetAll();
    int counter = 0;
    benchmark::DoNotOptimize(jdcFindKey(&f.ctx, reinterpret_cast<const unsigned char*>(k.data()),
                                        static_cast<int>(k.size()), &counter));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_JdcFindMissingKey);

}  // namespace

BENCHMARK_MAIN();
