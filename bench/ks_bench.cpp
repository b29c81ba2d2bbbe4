// The keyed record store as the learning dictionary uses it: look-ups per
// second in a 100,000-key store opened read-only, and learning sessions
// (open read-write, one insert, close with its two syncs) per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ks.h"

namespace {

// Compares cheap reads with costly durable writes on one store file. The fixture fills the file
// once and closes it; after that each benchmark opens it for itself through openStore, which keeps
// the settings the same for both modes. BM_KvsFind holds one read-only handle for the whole loop,
// while BM_KvsLearnSession opens and closes the store in every iteration.
constexpr int kKeys = 100000;

// Counts the closing null, as the inserts do when they pass size() + 1: "ab" has length 3.
int keyLength(const char* key) { return static_cast<int>(std::strlen(key)) + 1; }
int compare(const char* a, const char* b) { return std::strcmp(a, b); }

std::string keyOf(int i) { return "word" + std::to_string(i * 7919 % 1000003) + "(33,1)/1,H,257/"; }

int openStore(const std::string& path, bool readOnly) {
  return kvsOpen(readOnly ? KVS_UNIQUE | KVS_READONLY : KVS_UNIQUE, path.c_str(), nullptr, 4096, keyLength,
                 compare, 12 * 16384, 1 << 20, 0);
}

struct Fixture {
  std::string dir;
  std::string path;
  Fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ks-bench-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    dir = buf.data();
    path = dir + "/learn.dat";
    int s = openStore(path, false);
    if (s < 0) std::abort();
    std::string value = std::string("user\b0\b0\b") + std::string(80, 'e');
    for (int i = 0; i < kKeys; ++i) {
      std::string key = keyOf(i);
      if (kvsInsert(s, key.c_str(), static_cast<int>(key.size()) + 1, value.c_str(),
                    static_cast<int>(value.size()) + 1) < 0)
        std::abort();
    }
    if (kvsClose(s) != 0) std::abort();
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_KvsFind(benchmark::State& state) {
  Fixture& f = fixture();
  int s = openStore(f.path, true);
  if (s < 0) std::abort();
  std::vector<std::string> keys;
  // Built ahead so that making strings is not timed. The 4096 indexes all differ, as 104729 and
  // 100,000 share no factor.
  for (int i = 0; i < 4096; ++i) keys.push_back(keyOf((i * 104729) % kKeys));
  char value[2048];
  size_t n = 0;
  for (auto _ : state) {
    // Set again for each look-up, because kvsFind gets its address and may change it.
    int capacity = sizeof value;
    // The mask wraps n at 4096, the number of keys, and works only while that is a power of two.
    benchmark::DoNotOptimize(kvsFind(s, keys[n++ & 4095].c_str(), value, &capacity, nullptr));
  }
  state.SetItemsProcessed(state.iterations());
  kvsClose(s);
}
BENCHMARK(BM_KvsFind);

void BM_KvsLearnSession(benchmark::State& state) {
  Fixture& f = fixture();
  int i = 0;
  for (auto _ : state) {
    int s = openStore(f.path, false);
    std::string key = keyOf(i++ % kKeys);
    // The 8 is the seven letters of the value and its closing null.
    kvsInsert(s, key.c_str(), static_cast<int>(key.size()) + 1, "learned", 8);
    if (kvsClose(s) != 0) std::abort();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KvsLearnSession)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
