// Key look-ups per second through jdcFindKey on a 100,000-record user
// dictionary (write-through, as the engine opens every dictionary); and
// prefix scans of the installed system dictionaries at every character of
// the corpus, through their prefix indexes and without them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "engine/jdc.h"
#include "engine/rec.h"
#include "engine/val.h"

namespace {

// Measures two kinds of dictionary search on data prepared before the timed loops. The exact-key
// benchmarks share one generated dictionary, written, closed and reopened for reading; the prefix
// scan uses installed dictionaries and text windows cut from the corpus. Both fixtures are
// function statics, so each is built at its first use and then kept for the rest of the process. A
// search is repeated with the same state variable until it returns null, which is how one key or
// text can yield several records.
constexpr int kRecords = 100000;

// Gives a different key for each i in scattered order, since 1000003 is prime: 1 gives w7919, and
// 127 gives 1005713 less 1000003, so w5710. The product stays below 800 million for 100,000
// records and fits an int.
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
    // The error_code form reports failure without throwing, which a destructor must not do.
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
    // 7 shares no factor with 100,000, so the walk reaches every key before it repeats one, and
    // never asks for neighbours in the order they were appended.
    i = (i + 7) % f.keys.size();
    recResetAll();
    // Starts at 0 for each key and is handed back to jdcFindKey until no record is left.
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
    // Stored keys all begin with w, so none of these can match, and a single call is enough.
    std::string k = "absent" + std::to_string(i++ % 100000);
    recResetAll();
    int counter = 0;
    benchmark::DoNotOptimize(jdcFindKey(&f.ctx, reinterpret_cast<const unsigned char*>(k.data()),
                                        static_cast<int>(k.size()), &counter));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_JdcFindMissingKey);

// The system dictionaries of $WELM_INSTALL, opened twice: with their prefix
// indexes (when they have them) and without; and the corpus's texts at every
// character, as long as the lattice's look-up window (16 characters).
struct SystemFixture {
  DicContext indexed[2], plain[2];
  std::vector<std::string> texts;
  bool ok = true;
  SystemFixture() {
    const std::string sys = benchdata::installFolder() + "/sys/";
    const char* names[2] = {"viruz2", "jesys"};
    for (int i = 0; i < 2; ++i) {
      const std::string base = sys + names[i];
      ok = ok && jdcOpen(&indexed[i], base.c_str(), "r", 18 + i, 0, 1);
      // The switch is global and matters while a dictionary is being opened, so it is off for the
      // plain copy only and back on before the next indexed one. After a failed open, ok skips the
      // remaining opens.
      jdcUsePrefixIndexes(false);
      ok = ok && jdcOpen(&plain[i], base.c_str(), "r", 18 + i, 0, 1);
      jdcUsePrefixIndexes(true);
    }
    for (const std::string& line : benchdata::readCorpus(0, 4000)) {
      for (size_t at = 0; at < line.size();) {
        size_t end = at;
        // Takes up to 16 characters of one or two bytes: a line of 20 double-byte characters gives
        // 20 texts, the first 32 bytes long and the last 2. A lead byte at the very end of the
        // line carries end one past it, and substr then cuts to what is there.
        for (int n = 0; n < 16 && end < line.size(); ++n) end += plat::isSjisKeyLead(static_cast<unsigned char>(line[end])) ? 2 : 1;
        texts.push_back(line.substr(at, end - at));
        at += plat::isSjisKeyLead(static_cast<unsigned char>(line[at])) ? 2 : 1;
      }
    }
  }
};

SystemFixture& systemFixture() {
  static SystemFixture f;
  return f;
}

// Every record of every scan of the corpus's positions; arg 1: through the
// prefix indexes.
void BM_PrefixScanCorpus(benchmark::State& state) {
  SystemFixture& f = systemFixture();
  if (!f.ok || f.texts.empty()) {
    state.SkipWithError("no system dictionaries or no corpus");
    return;
  }
  DicContext* dics = state.range(0) ? f.indexed : f.plain;
  // Without this check, a dictionary lacking the index would be timed the plain way and reported
  // as indexed.
  if (state.range(0) && !jdcHasPrefixIndex(&dics[1])) {
    state.SkipWithError("jesys has no prefix index");
    return;
  }
  long found = 0;
  for (auto _ : state) {
    for (const std::string& t : f.texts) {
      for (int i = 0; i < 2; ++i) {
        JdcPrefixScan scan{};
        while (RecHandle* h = jdcLookupLongest(&dics[i], reinterpret_cast<const unsigned char*>(t.data()),
                                               static_cast<int>(t.size()), &scan)) {
          ++found;
          // Uses the record's bytes, so it has to come before the handle is freed.
          recSetCursor(h->bytes);
          recFree(h);
        }
      }
    }
  }
  // An item is one text position, looked up in both dictionaries, however many records it yields.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.texts.size()));
  state.counters["records"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PrefixScanCorpus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
