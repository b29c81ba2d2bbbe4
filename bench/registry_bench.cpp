// The registry read path: one DWORD out of a store of about 200 values, and
// a profile string that falls back from the user store to the machine store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/registry.h"

namespace {

using namespace plat;

// A private user and installation folder with a filled store, made once.
struct Stores {
  std::string dir;
  Stores() {
    // A writable array, because mkdtemp overwrites the X's in place; tmpl then holds the folder's
    // real name.
    char tmpl[] = "/tmp/welm-bench.XXXXXX";
    dir = ::mkdtemp(tmpl) ? tmpl : "/tmp";
    ::setenv("WELM_HOME", (dir + "/home").c_str(), 1);
    ::setenv("WELM_INSTALL", (dir + "/install").c_str(), 1);
    const char* sections[] = {"MAINWNDPLACE", "CORDINATE", "DISPLAY", "FONT", "COLOR", "MODE", "SPELL",
                              "DICT", "SYSTEM", "BROWSER"};
    for (const char* s : sections) {
      std::vector<std::pair<std::string, RegValue>> values;
      // Odd indexes become DWORDs holding their own index and even ones strings, so Value13 is the
      // DWORD 13 and Value12 is "text 12".
      for (int i = 0; i < 20; ++i)
        values.push_back({"Value" + std::to_string(i), i % 2 ? RegValue{RegType::Dword, "", static_cast<std::uint32_t>(i)}
                                                             : RegValue{RegType::String, "text " + std::to_string(i), 0}});
      regSetValues(RegRoot::CurrentUser, std::string("Software\\Welm\\VexaJE\\") + s, values);
    }
    // DIR is not among the sections above, so Root is written to the machine store alone and the
    // profile lookup has to fall back.
    regSetString(RegRoot::LocalMachine, "Software\\Welm\\VexaJE\\DIR", "Root", "/opt/welm");
  }
  ~Stores() {
    // rmdir removes only empty folders, so the files go first, then the folders from the innermost
    // outwards.
    for (const char* f : {"/home/user.reg", "/home/user.reg.lock", "/install/etc/machine.reg",
                          "/install/etc/machine.reg.lock"})
      ::unlink((dir + f).c_str());
    ::rmdir((dir + "/install/etc").c_str());
    ::rmdir((dir + "/install").c_str());
    ::rmdir((dir + "/home").c_str());
    ::rmdir(dir.c_str());
  }
};

Stores& stores() {
  // Built on the first call and shared by the three benchmarks; each calls stores() ahead of its
  // timing loop, which keeps the setup out of the measurement.
  static Stores s;
  return s;
}

void BM_RegGetDword(benchmark::State& state) {
  stores();
  for (auto _ : state) {
    auto v = regGetDword(RegRoot::CurrentUser, "Software\\Welm\\VexaJE\\SYSTEM", "Value13");
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_RegGetDword);

void BM_ProfileStringFallback(benchmark::State& state) {
  stores();
  for (auto _ : state) {
    std::string v = profileString("Software\\Welm\\VexaJE\\DIR", "Root", "");
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ProfileStringFallback);

void BM_ProfileDwordDefault(benchmark::State& state) {
  stores();
  for (auto _ : state) {
    // The SYSTEM section is filled with Value0 to Value19 only, so this lookup finds nothing and
    // ends at the default, 60000.
    std::uint32_t v = profileDword("Software\\Welm\\VexaJE\\SYSTEM", "Missing", 60000);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ProfileDwordDefault);

}  // namespace

BENCHMARK_MAIN();
