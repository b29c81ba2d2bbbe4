// The editor's server client against raw automation calls of the same
// methods, in the same run: sync TranslateSimple and GetInfo through
// Quillsrv and through the dispatch driver with the buffers Quillsrv sends.
// The goal is Quillsrv within 5% of the raw calls.
//
// Two servers: the one on the service-layer double (vexa1je3_fake.srv, so
// the transport dominates and Quillsrv's own work shows) and the real one
// over the installed dictionaries ($WELM_INSTALL, else build/install).
// Counter wire_bytes: bytes of one call and its reply on the connection
// (the same for both ways of calling: Quillsrv sizes its buffers by the
// caller's len, as the raw calls here do).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "quiet_messages.h"
#include "common/dispid.h"
#include "common/names.h"
#include "editor_app/messages.h"
#include "editor_app/quillsrv.h"
#include "platform/ipc/automation.h"
#include "platform/paths.h"

namespace {

using common::ServerDispid;
using common::dispid;
using editor::LONG;

constexpr const char kSentence[] = "犬が走る。";

// A private user and runtime folder whose server is started by Quillsrv
// from this program's folder; raw is a second client of the same server.
struct Env {
  explicit Env(const char* program, const std::string& folder) {
    char tmpl[] = "/tmp/wq-qbench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    activate();
    editor::QuillsrvOptions o;
    o.serverProgram = program;
    q = std::make_unique<editor::Quillsrv>(o);
    ok = q->IsConnected() && q->Init(folder.c_str(), 600000) == 0 && raw.CreateDispatch(common::kProgIdServerJE) &&
         raw.InvokeHelper(dispid(ServerDispid::Init), folder, 600000, &rawId) == 0;
  }
  ~Env() {
    q.reset();
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) {}
  }
  void activate() { benchdata::useFolders(root); }
  std::string root;
  bool ok = false;
  std::unique_ptr<editor::Quillsrv> q;
  ipc::CDispatchDriver raw;
  std::int32_t rawId = 0;
};

Env& env(bool real) {
  static Env* fake = nullptr;
  static Env* eng = nullptr;
  Env*& e = real ? eng : fake;
  if (!e) {
    e = real ? new Env(common::kServerProgramJE, benchdata::installFolder()) : new Env("vexa1je3_fake.srv", "/tmp");
    if (!e->ok) {
      std::fprintf(stderr, "quillsrv_bench: the %s server does not start\n", real ? "real" : "fake");
      std::abort();
    }
  }
  e->activate();
  return *e;
}

// Bytes of a call and its reply as the connection carries them.
double wireBytes(int id, std::vector<ipc::ClientArg> args, const std::string& result) {
  std::string call = ipc::encodeCall(1, id, args);
  ipc::DispParams p;
  for (const ipc::ClientArg& a : args) {
    ipc::CallArg c;
    c.type = a.type;
    if (a.type == ipc::ArgType::Buffer) c.bytes = std::string(a.cap, '\0');
    p.args.push_back(c);
  }
  for (ipc::CallArg& c : p.args)
    if (c.type == ipc::ArgType::Buffer && !result.empty()) {
      c.bytes.replace(0, std::min(result.size(), c.bytes.size()), result.substr(0, c.bytes.size()));
      break;
    }
  return static_cast<double>(call.size() + ipc::encodeReply(1, 0, 0, p).size());
}

// A frame header per message (type and length).
constexpr double kFrameBytes = 2 * 8;

void translateCounters(benchmark::State& state, const std::string& english) {
  std::vector<char> buf(1024), marks(200);
  LONG len = 1024;
  state.counters["wire_bytes"] =
      kFrameBytes + wireBytes(6, {ipc::dispArg(1), ipc::dispArg(0), ipc::dispArg(kSentence), ipc::dispArg(&len),
                                   ipc::dispArg(ipc::DispBuffer{buf.data(), 1024}),
                                   ipc::dispArg(ipc::DispBuffer{marks.data(), 200}), ipc::dispArg(0)},
                              english + '\0');
}

void BM_QuillsrvTranslateSimple(benchmark::State& state) {
  Env& e = env(state.range(0) != 0);
  char out[1024];
  for (auto _ : state) {
    LONG len = sizeof out;
    if (e.q->TranslateSimple(0, kSentence, &len, out, nullptr, 0) != 0) state.SkipWithError("TranslateSimple");
    benchmark::DoNotOptimize(out);
  }
  translateCounters(state, out);
}

void BM_RawTranslateSimple(benchmark::State& state) {
  Env& e = env(state.range(0) != 0);
  std::vector<char> buf(1024), marks(200);
  for (auto _ : state) {
    std::int32_t len = 1024;
    std::fill(buf.begin(), buf.end(), 0);
    if (e.raw.InvokeHelper(dispid(ServerDispid::TranslateSimple), e.rawId, 0, kSentence, &len,
                           ipc::DispBuffer{buf.data(), 1024}, ipc::DispBuffer{marks.data(), 200}, 0) != 0)
      state.SkipWithError("TranslateSimple");
    benchmark::DoNotOptimize(buf.data());
  }
  translateCounters(state, buf.data());
}

void BM_QuillsrvGetInfo(benchmark::State& state) {
  Env& e = env(state.range(0) != 0);
  char out[1024];
  LONG len = sizeof out;
  e.q->TranslateSimple(0, kSentence, &len, out, nullptr, 0);
  std::vector<std::uint8_t> info(10240);
  std::uint8_t marks[200] = {};
  for (auto _ : state) {
    len = 10240;
    if (e.q->GetInfo(&len, info.data(), marks) < 0) state.SkipWithError("GetInfo");
    benchmark::DoNotOptimize(info.data());
  }
  state.counters["block_bytes"] = len;
}

void BM_RawGetInfo(benchmark::State& state) {
  Env& e = env(state.range(0) != 0);
  std::vector<char> buf(1024), marks(200);
  std::int32_t len = 1024;
  e.raw.InvokeHelper(dispid(ServerDispid::TranslateSimple), e.rawId, 0, kSentence, &len,
                     ipc::DispBuffer{buf.data(), 1024}, ipc::DispBuffer{marks.data(), 200}, 0);
  for (auto _ : state) {
    len = 10240;
    std::fill(buf.begin(), buf.end(), 0);
    if (e.raw.InvokeHelper(dispid(ServerDispid::GetInfo), e.rawId, &len, ipc::DispBuffer{buf.data(), 1024},
                           ipc::DispBuffer{marks.data(), 200}) < 0)
      state.SkipWithError("GetInfo");
    benchmark::DoNotOptimize(buf.data());
  }
  state.counters["block_bytes"] = len;
}

// Microseconds of the monotonic clock.
double nowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Both ways in alternating blocks of 100 calls, so that the load of a shared
// machine falls on both alike: counters quillsrv_us and raw_us per call and
// their ratio. Arg 0: fake or real server; Arg 1: 0 TranslateSimple, 1 GetInfo.
void BM_Interleaved(benchmark::State& state) {
  Env& e = env(state.range(0) != 0);
  const bool info = state.range(1) != 0;
  constexpr int kBlock = 100;
  char out[1024];
  std::vector<std::uint8_t> block(10240);
  std::uint8_t qmarks[200] = {};
  std::vector<char> buf(1024), marks(200);
  auto viaQuillsrv = [&] {
    LONG len = info ? 10240 : 1024;
    return info ? e.q->GetInfo(&len, block.data(), qmarks) : e.q->TranslateSimple(0, kSentence, &len, out, nullptr, 0);
  };
  auto viaRaw = [&] {
    std::int32_t len = info ? 10240 : 1024;
    std::fill(buf.begin(), buf.end(), 0);
    if (info)
      return e.raw.InvokeHelper(dispid(ServerDispid::GetInfo), e.rawId, &len, ipc::DispBuffer{buf.data(), 1024},
                                ipc::DispBuffer{marks.data(), 200});
    return e.raw.InvokeHelper(dispid(ServerDispid::TranslateSimple), e.rawId, 0, kSentence, &len,
                              ipc::DispBuffer{buf.data(), 1024}, ipc::DispBuffer{marks.data(), 200}, 0);
  };
  // Each client translates once, so that GetInfo has a translation.
  LONG len = 1024;
  e.q->TranslateSimple(0, kSentence, &len, out, nullptr, 0);
  std::int32_t rlen = 1024;
  e.raw.InvokeHelper(dispid(ServerDispid::TranslateSimple), e.rawId, 0, kSentence, &rlen,
                     ipc::DispBuffer{buf.data(), 1024}, ipc::DispBuffer{marks.data(), 200}, 0);
  double q = 0, r = 0;
  long calls = 0;
  for (auto _ : state) {
    // Which way goes first alternates too.
    bool quillsrvFirst = calls % (2 * kBlock) == 0;
    for (int way = 0; way < 2; ++way) {
      bool viaQ = (way == 0) == quillsrvFirst;
      double t0 = nowUs();
      for (int i = 0; i < kBlock; ++i)
        if ((viaQ ? viaQuillsrv() : viaRaw()) < 0) state.SkipWithError(viaQ ? "Quillsrv" : "raw");
      (viaQ ? q : r) += nowUs() - t0;
    }
    calls += kBlock;
  }
  state.counters["quillsrv_us"] = q / static_cast<double>(calls);
  state.counters["raw_us"] = r / static_cast<double>(calls);
  state.counters["ratio"] = r > 0 ? q / r : 0;
}

// Arg 0: the fake server; Arg 1: the real engine.
BENCHMARK(BM_QuillsrvTranslateSimple)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_RawTranslateSimple)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_QuillsrvGetInfo)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_RawGetInfo)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_Interleaved)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Iterations(30)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
