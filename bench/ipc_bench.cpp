// One synchronous automation call's round trip next to a bare Unix-socket
// ping-pong of the same size, in the same run. The object is served on a
// message-loop thread, as the suite's servers are.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/ipc/automation.h"
#include "platform/ipc/sock.h"
#include "platform/ui/window.h"

namespace {

constexpr const char* kProgId = "Welm.BenchServer";

// The object: Add(a, b) and Echo into a buffer, served by a thread running
// GetMessage/DispatchMessage.
struct Server {
  std::thread loop;
  std::atomic<bool> ready{false};
  ipc::ObjectServer* obj = nullptr;

  Server() {
    loop = std::thread([this] {
      ipc::ObjectServer server;
      server.setHandler([](const ipc::CallContext& c, ipc::DispParams& p) -> std::int32_t {
        if (c.dispid == 1) return p.Long(0) + p.Long(1);
        if (c.dispid == 2) {
          p.Buffer(1)[0] = 1;
          p.LongRef(2) = 1;
          return 0;
        }
        return -1;
      });
      server.setInvoker(ui::currentThreadInvoker());
      if (!server.registerActive(kProgId)) std::abort();
      obj = &server;
      ready = true;
      MSG m;
      while (GetMessage(&m, 0, 0, 0) > 0) DispatchMessage(&m);
      server.revoke();
    });
    while (!ready) usleep(1000);
  }
};

Server& server() {
  static Server* s = new Server;
  return *s;
}

void BM_BareUnixPingPong(benchmark::State& state) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::thread echo([fd = sv[1], n] {
    std::string b(n, '\0');
    while (ipc::readAll(fd, b.data(), n)) {
      if (!ipc::writeAll(fd, b.data(), n)) break;
    }
  });
  std::string msg(n, 'p');
  for (auto _ : state) {
    ipc::writeAll(sv[0], msg.data(), n);
    ipc::readAll(sv[0], msg.data(), n);
  }
  ::shutdown(sv[0], SHUT_RDWR);
  echo.join();
  ::close(sv[0]);
  ::close(sv[1]);
}
// 30 bytes: the frame of Add(long, long); 44 its answer.
BENCHMARK(BM_BareUnixPingPong)->Arg(30)->UseRealTime();

void BM_AutomationCall(benchmark::State& state) {
  server();
  ipc::CDispatchDriver d;
  if (!d.CreateDispatch(kProgId)) std::abort();
  std::int32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(d.InvokeHelper(1, i++, 1));
}
BENCHMARK(BM_AutomationCall)->UseRealTime();

void BM_AutomationCallWith64KBuffer(benchmark::State& state) {
  server();
  ipc::CDispatchDriver d;
  if (!d.CreateDispatch(kProgId)) std::abort();
  std::string buf(65536, '\0');
  std::int32_t len = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(d.InvokeHelper(2, "text", ipc::DispBuffer{buf.data(), 65536}, &len));
}
BENCHMARK(BM_AutomationCallWith64KBuffer)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A private runtime folder, so the run meets no other.
  char tmpl[] = "/tmp/wq-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  setenv("XDG_RUNTIME_DIR", tmpl, 1);
  setenv("WELM_HOME", tmpl, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::string rm = std::string("rm -rf '") + tmpl + "'";
  int r = std::system(rm.c_str());
  (void)r;
  std::_Exit(0);
}
