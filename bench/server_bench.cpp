// Sentences per second through the translation server with 1, 8 and 128
// clients taking turns, next to the same service layer called in-process,
// in the same run. With more than one client every call switches the
// engine: the server saves the last client's English and information block
// and re-applies the caller's dictionary list, mode and translation, so the
// difference to the single client is the cost of a switch.
//
// The server is the build over the service-layer test double
// (vexa1je3_fake.srv beside this program), so the numbers are the server's
// own overhead: transport, gate, slots and switches.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/dispid.h"
#include "common/names.h"
#include "platform/ipc/automation.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "server/qs.h"
#include "server/service.h"
#include "../server/tests/fake_service.h"

namespace {

using common::ServerDispid;
using common::dispid;

const char* const kSentences[] = {"犬が走る。", "猫が寝る。", "私は学生です。", "今日は雨です。", "彼は本を読んだ。"};

// A private user and runtime folder, and the registration of the server.
struct Env {
  Env() {
    char tmpl[] = "/tmp/wq-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    std::string home = root + "/home", run = root + "/run";
    mkdir(home.c_str(), 0700);
    mkdir(run.c_str(), 0700);
    setenv("WELM_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    pid_t pid = plat::processStart(plat::selfDir() + "/vexa1je3_fake.srv", {});
    int st = -1;
    if (pid <= 0 || plat::processWait(pid, 10000, &st) != 1 || st != 0) std::abort();
    // One reference held for the whole run keeps the one server process.
    if (!anchor.CreateDispatch(common::kProgIdServerJE)) std::abort();
  }
  ~Env() {
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  std::string root;
  ipc::CDispatchDriver anchor;
};

Env& env() {
  static Env* e = new Env;
  return *e;
}

struct Client {
  ipc::CDispatchDriver d;
  std::int32_t id = 0;
};

void BM_ServerTranslateSimple(benchmark::State& state) {
  env();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < n; ++i) {
    auto c = std::make_unique<Client>();
    if (!c->d.CreateDispatch(common::kProgIdServerJE)) std::abort();
    std::int32_t w = 0;
    if (c->d.InvokeHelper(dispid(ServerDispid::Init), "/tmp/welm-inst", 10000, &w) != 0) std::abort();
    c->id = w;
    c->d.InvokeHelper(dispid(ServerDispid::SetDictName), c->id, "S", 0);
    c->d.InvokeHelper(dispid(ServerDispid::SetMode), c->id, i % 2 ? "0100" : "0000");
    clients.push_back(std::move(c));
  }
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
BENCHMARK(BM_ServerTranslateSimple)->Arg(1)->Arg(8)->Arg(128)->UseRealTime();

// The same sentences through the QS_ layer and the service layer in-process.
void BM_InProcessTranslateSimple(benchmark::State& state) {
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
BENCHMARK(BM_InProcessTranslateSimple);

}  // namespace

BENCHMARK_MAIN();
