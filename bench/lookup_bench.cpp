// The dictionary tools' look-up service over the dictionaries scripts/setup
// builds (build/install/sys): reference look-ups, exact and missing (landing
// on the next headword), in one and in all dictionaries of a direction, warm
// and cold (a new service opened for the first look-up); example searches for
// a rare key, the commonest key and three keys; the service's memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "dict/lookup.h"

namespace {

std::string install() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("build/bin/x");
  return dir.substr(0, dir.rfind('/')) + "/../install";
}

class NoServer : public dict::CDicServices {
 public:
  int GetSegKeys(int, const char*, std::int32_t* count, std::int32_t* length, char*) override {
    *count = *length = 0;
    return 0;
  }
  void MessageBoxInfo(const std::string&) override {}
};

NoServer gNoServer;

dict::CDicLookup& service() {
  static dict::CDicLookup* l = [] {
    auto* s = new dict::CDicLookup(&gNoServer);
    std::string sys = install() + "/sys/corpus", user = "/tmp/lookup_bench_user", key = install() + "/sys/eseg",
                ref = install() + "/sys";
    s->Open(sys.c_str(), user.c_str(), key.c_str(), ref.c_str());
    return s;
  }();
  return *l;
}

void BM_Reference(benchmark::State& st, int kind, const char* text) {
  dict::CDicLookup& l = service();
  for (auto _ : st) {
    int r = l.Query(kind, text);
    benchmark::DoNotOptimize(r);
  }
  st.counters["lines"] = l.GetLineCount();
}
BENCHMARK_CAPTURE(BM_Reference, ej_exact_one, dict::kQueryEJ, "bank:0");
BENCHMARK_CAPTURE(BM_Reference, ej_exact_all, dict::kQueryEJ, "bank");
BENCHMARK_CAPTURE(BM_Reference, ej_next_headword_one, dict::kQueryEJ, "bankx:0");
BENCHMARK_CAPTURE(BM_Reference, ej_next_headword_all, dict::kQueryEJ, "bankx");
BENCHMARK_CAPTURE(BM_Reference, je_exact_all, dict::kQueryJE, "食べる");
BENCHMARK_CAPTURE(BM_Reference, je_reading_all, dict::kQueryJE, "たべる");
BENCHMARK_CAPTURE(BM_Reference, je_next_headword_all, dict::kQueryJE, "たべるん");

// A new service: every dictionary opened, then the first look-up.
void BM_ReferenceCold(benchmark::State& st) {
  std::string ref = install() + "/sys";
  for (auto _ : st) {
    dict::CDicLookup l(&gNoServer);
    l.Open("", "", "", ref.c_str());
    int r = l.Query(dict::kQueryEJ, "eat");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReferenceCold)->Unit(benchmark::kMillisecond);

// Keys of the system examples: the one with the most records, one with a
// single record, and the keys of a record that has three.
struct Keys {
  std::string rare, common, three;
};
const Keys& keys() {
  static Keys k = [] {
    Keys out;
    dict::CExamDic d;
    d.OpenRead(install() + "/sys/corpus", false);
    std::map<std::string, int> counts;
    char buf[512];
    for (int r = d.First(); r == 1; r = d.Next()) {
      int n = sizeof buf;
      if (d.GetKey(&n, buf) == 1) ++counts[buf];
    }
    int best = 0;
    for (const auto& [key, n] : counts) {
      if (n > best) {
        best = n;
        out.common = "/" + key + "/";
      }
      if (n == 1 && out.rare.empty()) out.rare = "/" + key + "/";
    }
    for (const dict::ExamHit& h : d.ListAll()) {
      auto e = d.ReadRecordAt(h);
      if (e && e->keys.size() >= 3) {
        out.three = std::string("/") + e->keys[0] + "/" + e->keys[1] + "/" + e->keys[2] + "/";
        break;
      }
    }
    return out;
  }();
  return k;
}

void BM_Examples(benchmark::State& st, int which) {
  dict::CDicLookup& l = service();
  const Keys& k = keys();
  const std::string& q = which == 0 ? k.rare : which == 1 ? k.common : k.three;
  for (auto _ : st) {
    int r = l.Query(dict::kQueryExamples, q.c_str());
    benchmark::DoNotOptimize(r);
  }
  st.counters["hits"] = l.Examples().Total();
}
BENCHMARK_CAPTURE(BM_Examples, rare_key, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Examples, common_key, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Examples, three_keys, 2)->Unit(benchmark::kMicrosecond);

// What the service holds with every dictionary open, after a look-up and a
// search have grown its lists.
void BM_ServiceMemory(benchmark::State& st) {
  dict::CDicLookup& l = service();
  l.Query(dict::kQueryEJ, "bank");
  l.Query(dict::kQueryExamples, keys().common.c_str());
  for (auto _ : st) benchmark::DoNotOptimize(l.MemoryBytes());
  st.counters["bytes"] = static_cast<double>(l.MemoryBytes());
}
BENCHMARK(BM_ServiceMemory);

}  // namespace

BENCHMARK_MAIN();
