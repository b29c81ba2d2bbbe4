// Sentences per second through the translation server with 1, 8 and 128
// clients taking turns, next to the same service layer called in-process,
// in the same run. With more than one client every call switches the
// engine: the server saves the last client's English and information block
// and re-applies the caller's dictionary list, mode and translation, so the
// difference to the single client is the cost of a switch.
//
// Two sets of runs:
// - BM_Fake*: the server built over the service-layer test double
//   (vexa1je3_fake.srv beside this program), so the numbers are the server's
//   own overhead: transport, gate, slots and switches.
// - BM_Real*: vexa1je3.srv over the real engine with the installed
//   dictionaries ($WELM_INSTALL, else build/install of the source tree) on
//   the first 600 lines of the evaluation corpus ($WELM_EVAL_CORPUS, else
//   shared/eval/ja-corpus.txt beside the source tree), next to the same
//   sentences through engTranslateSimple in this process (what engcli
//   translate does). BM_RealServerSwitch measures one re-application of a
//   client's state: GetTrnTxt by one client (Arg 1) against two clients
//   taking turns (Arg 2, every call a switch); the difference per call is
//   the cost of a switch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench_corpus.h"
#include "common/dispid.h"
#include "common/names.h"
#include "platform/ipc/automation.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "server/qs.h"
#include "server/service.h"
#include "platform/sjis.h"
// The in-process comparison needs the engine service layer linked in.
#if __has_include("server_service/eng.h")
#include "server_service/eng.h"
#define WELM_BENCH_IN_PROCESS 1
#endif
#include "../server/tests/fake_service.h"

namespace {

using common::ServerDispid;
using common::dispid;

const char* const kSentences[] = {"犬が走る。", "猫が寝る。", "私は学生です。", "今日は雨です。", "彼は本を読んだ。"};

constexpr int kCorpusLines = 600;

using benchdata::installFolder;

// The corpus lines as Shift-JIS (lines that do not convert are skipped).
const std::vector<std::string>& corpus() {
  static std::vector<std::string> lines = [] {
    std::vector<std::string> v = benchdata::readCorpus(kCorpusLines);
    if (v.empty()) {
      std::fprintf(stderr, "server_bench: no corpus lines\n");
      std::abort();
    }
    return v;
  }();
  return lines;
}

// A private user and runtime folder with one server program registered in
// it; activate() makes it the one this process's next connections use.
struct Env {
  explicit Env(const char* program) {
    char tmpl[] = "/tmp/wq-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    activate();
    pid_t pid = plat::processStart(plat::selfDir() + "/" + program, {"/Register"});
    int st = -1;
    // One reference held for the whole run keeps the one server process.
    ok = pid > 0 && plat::processWait(pid, 10000, &st) == 1 && st == 0 &&
         anchor.CreateDispatch(common::kProgIdServerJE);
  }
  ~Env() {
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  void activate() { benchdata::useFolders(root); }
  std::string root;
  bool ok = false;
  ipc::CDispatchDriver anchor;
};

Env& fakeEnv() {
  static Env* e = new Env("vexa1je3_fake.srv");
  if (!e->ok) std::abort();
  e->activate();
  return *e;
}

// The real server, warmed up: the corpus once through one client, so that
// no run pays for the first reading of the dictionaries.
Env& realEnv() {
  static Env* e = [] {
    Env* env = new Env("vexa1je3.srv");
    ipc::CDispatchDriver d;
    std::int32_t id = 0;
    if (!env->ok || !d.CreateDispatch(common::kProgIdServerJE) ||
        d.InvokeHelper(dispid(ServerDispid::Init), installFolder(), 600000, &id) != 0) {
      std::fprintf(stderr, "server_bench: vexa1je3.srv does not start with the dictionaries of %s\n",
                   installFolder().c_str());
      env->ok = false;
      return env;
    }
    d.InvokeHelper(dispid(ServerDispid::SetDictName), id, "S", 0);
    std::vector<char> english(1024), marks(200, 0);
    for (const std::string& line : corpus()) {
      std::int32_t len = 1024;
      d.InvokeHelper(dispid(ServerDispid::TranslateSimple), id, 0, line, &len, ipc::DispBuffer{english.data(), 1024},
                     ipc::DispBuffer{marks.data(), 200}, 0);
    }
    d.InvokeHelper(dispid(ServerDispid::End), id);
    return env;
  }();
  e->activate();
  return *e;
}

struct Client {
  ipc::CDispatchDriver d;
  std::int32_t id = 0;
};

// n clients, each on its own connection, registered with folder and given
// the system dictionaries and, alternately, two modes.
std::vector<std::unique_ptr<Client>> attach(int n, const std::string& folder, int timeOut) {
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < n; ++i) {
    auto c = std::make_unique<Client>();
    if (!c->d.CreateDispatch(common::kProgIdServerJE)) std::abort();
    std::int32_t w = 0;
    if (c->d.InvokeHelper(dispid(ServerDispid::Init), folder, timeOut, &w) != 0) std::abort();
    c->id = w;
    c->d.InvokeHelper(dispid(ServerDispid::SetDictName), c->id, "S", 0);
    c->d.InvokeHelper(dispid(ServerDispid::SetMode), c->id, i % 2 ? "0100" : "0000");
    clients.push_back(std::move(c));
  }
  return clients;
}

int translateOne(Client& c, const std::string& text, std::vector<char>& english, std::vector<char>& marks) {
  std::int32_t len = 1024;
  return c.d.InvokeHelper(dispid(ServerDispid::TranslateSimple), c.id, 0, text, &len,
                          ipc::DispBuffer{english.data(), 1024}, ipc::DispBuffer{marks.data(), 200}, 0);
}

void BM_FakeServerTranslateSimple(benchmark::State& state) {
  fakeEnv();
  auto clients = attach(static_cast<int>(state.range(0)), "/tmp/welm-inst", 10000);
  std::vector<char> english(1024), marks(200, 0);
  std::size_t k = 0;
  for (auto _ : state) {
    Client& c = *clients[k % clients.size()];
    std::int32_t len = 1024;
    int r = c.d.InvokeHelper(dispid(ServerDispid::TranslateSimple), c.id, 0, kSentences[k % 5], &len,
                             ipc::DispBuffer{english.data(), 1024}, ipc::DispBuffer{marks.data(), 200}, 0);
    if (r != 0) state.SkipWithError("translation refused");
    ++k;
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsRate);
  for (auto& c : clients) c->d.InvokeHelper(dispid(ServerDispid::End), c->id);
}
BENCHMARK(BM_FakeServerTranslateSimple)->Arg(1)->Arg(8)->Arg(128)->UseRealTime();

// The same sentences through the QS_ layer and the service layer in-process.
void BM_FakeInProcessTranslateSimple(benchmark::State& state) {
  server::setEngineService(fake::service());
  server::QS_init("/tmp/welm-inst");
  server::QS_setclient(1);
  std::vector<char> english(1024);
  std::uint8_t marks[200] = {};
  std::size_t k = 0;
  for (auto _ : state) {
    std::int32_t len = 1024;
    if (server::QS_translatesimple(1, 0, kSentences[k % 5], &len, english.data(), english.size(), marks) != 0)
      state.SkipWithError("translation refused");
    ++k;
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsRate);
  server::QS_end();
}
BENCHMARK(BM_FakeInProcessTranslateSimple);

// The corpus through vexa1je3.srv over the real engine, one sentence per
// call, the clients taking turns; sentences without English are counted.
void BM_RealServerTranslateSimple(benchmark::State& state) {
  if (!realEnv().ok) return state.SkipWithError("no real server");
  const std::vector<std::string>& lines = corpus();
  auto clients = attach(static_cast<int>(state.range(0)), installFolder(), 600000);
  std::vector<char> english(1024), marks(200, 0);
  std::size_t k = 0, failed = 0;
  for (auto _ : state) {
    if (translateOne(*clients[k % clients.size()], lines[k % lines.size()], english, marks) != 0) ++failed;
    ++k;
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsRate);
  state.counters["no English"] = static_cast<double>(failed);
  for (auto& c : clients) c->d.InvokeHelper(dispid(ServerDispid::End), c->id);
}
BENCHMARK(BM_RealServerTranslateSimple)
    ->Arg(1)->Arg(8)->Arg(128)->Iterations(kCorpusLines)->UseRealTime()->Unit(benchmark::kMillisecond);

#if WELM_BENCH_IN_PROCESS
// The same sentences through the engine service layer in this process.
void BM_RealInProcessTranslateSimple(benchmark::State& state) {
  // Started and warmed up like the server: the corpus once.
  static bool started = [] {
    if (engInit(installFolder().c_str()) != 1 || engSetDictName({{common::DictKind::System, ""}}) != 1) return false;
    char english[kEngEnglishSize];
    for (const std::string& line : corpus()) engTranslateSimple(0, line.c_str(), sizeof english, english, nullptr);
    return true;
  }();
  if (!started) {
    state.SkipWithError("the engine cannot start from the installation folder");
    return;
  }
  const std::vector<std::string>& lines = corpus();
  char english[kEngEnglishSize];
  std::size_t k = 0, failed = 0;
  for (auto _ : state) {
    if (engTranslateSimple(0, lines[k % lines.size()].c_str(), sizeof english, english, nullptr) != 1) ++failed;
    ++k;
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsRate);
  state.counters["no English"] = static_cast<double>(failed);
}
BENCHMARK(BM_RealInProcessTranslateSimple)->Iterations(kCorpusLines)->Unit(benchmark::kMillisecond);
#endif

// The cost of a switch, per corpus line: outside the timing, client 1
// translates the line (and, with Arg 2, client 2 the next one); timed is one
// GetTrnTxt of client 1. With one client the engine answers at once; with
// two, the call first saves client 2's English and block and re-applies
// client 1's dictionary list, mode and translation (a re-translation of its
// line under the saved choices). The difference of the two times is the
// cost of a switch.
void BM_RealServerSwitch(benchmark::State& state) {
  if (!realEnv().ok) return state.SkipWithError("no real server");
  const std::vector<std::string>& lines = corpus();
  auto clients = attach(static_cast<int>(state.range(0)), installFolder(), 600000);
  std::vector<char> english(1024), marks(200, 0);
  std::size_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < clients.size(); ++i)
      translateOne(*clients[i], lines[(k + i) % lines.size()], english, marks);
    state.ResumeTiming();
    std::int32_t len = 1024;
    clients[0]->d.InvokeHelper(dispid(ServerDispid::GetTrnTxt), clients[0]->id, &len,
                               ipc::DispBuffer{english.data(), 1024});
    ++k;
  }
  for (auto& c : clients) c->d.InvokeHelper(dispid(ServerDispid::End), c->id);
}
BENCHMARK(BM_RealServerSwitch)
    ->Arg(1)->Arg(2)->Iterations(kCorpusLines)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
