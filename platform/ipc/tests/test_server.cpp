// A small automation server for the platform tests, built like the suite's
// servers: a plain start registers its ProgID, "/Automation" serves the
// object on the UI thread's message loop until the last client goes.
//
// Methods (dispatch id: parameters -> status):
//   1 Add(long a, long b) -> a + b
//   2 Echo(string s, buffer out, long* length): s and a NUL into out,
//     *length := s length + 1; -1002 (nothing written) when out is too small
//   3 Reverse(buffer io, long n): reverses the first n bytes -> byte sum
//   4 Refs(long* a, short* b): *a *= 2, *b += 1 -> 7
//   5 Sleep(long ms) -> ms
//   6 PostLater(long window, long command, long delay): a worker thread posts
//     WM_COMMAND(command, 0) to window after delay ms -> 0
//   7 Stats(long* connects, long* releases) -> live connections
//   8 Pid() -> process id
//   9 OnUiThread() -> 1 when the call runs on the message-loop thread
//  10 Overlap() -> how many calls so far found another call running
//  12 Released(long connection) -> 1 when that connection has been released
//  13 Whoami(long* connection) -> 0
//  14 SendTo(long window, long message, long wParam) -> SendMessage's result,
//     sent from the UI thread while the caller waits for this call
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/paths.h"
#include "platform/ui/window.h"

namespace {

constexpr const char* kProgId = "Welm.TestServer";

std::thread::id g_uiThread;
int g_connects = 0, g_releases = 0;
std::set<int> g_released;
int g_inside = 0, g_overlaps = 0;

struct Worker {
  struct Job {
    HWND hwnd;
    long cmd;
    long delay;
  };
  std::mutex m;
  std::condition_variable cv;
  std::deque<Job> jobs;
  std::thread t{[this] { run(); }};
  void run() {
    for (;;) {
      Job j;
      {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return !jobs.empty(); });
        j = jobs.front();
        jobs.pop_front();
      }
      if (j.delay > 0) usleep(static_cast<useconds_t>(j.delay) * 1000);
      PostMessage(j.hwnd, WM_COMMAND, static_cast<WPARAM>(j.cmd), 0);
    }
  }
  void add(Job j) {
    std::lock_guard<std::mutex> g(m);
    jobs.push_back(j);
    cv.notify_one();
  }
};

Worker* g_worker = nullptr;

std::int32_t handle(const ipc::CallContext& ctx, ipc::DispParams& p) {
  switch (ctx.dispid) {
    case 1:
      p.expect(2);
      return p.Long(0) + p.Long(1);
    case 2: {
      p.expect(3);
      std::string_view s = p.String(0);
      std::int32_t& len = p.LongRef(2);
      std::uint32_t cap = p.BufferCapacity(1);
      if (cap < s.size() + 1) {
        len = static_cast<std::int32_t>(s.size() + 1);
        return -1002;
      }
      char* out = p.Buffer(1);
      std::memcpy(out, s.data(), s.size());
      out[s.size()] = 0;
      len = static_cast<std::int32_t>(s.size() + 1);
      return 0;
    }
    case 3: {
      p.expect(2);
      std::int32_t n = p.Long(1);
      if (n < 0 || static_cast<std::uint32_t>(n) > p.BufferCapacity(0)) return -1001;
      char* b = p.Buffer(0);
      std::reverse(b, b + n);
      std::uint32_t sum = 0;
      for (std::int32_t i = 0; i < n; ++i) sum += static_cast<unsigned char>(b[i]);
      return static_cast<std::int32_t>(sum & 0x7FFFFFFF);
    }
    case 4:
      p.expect(2);
      p.LongRef(0) *= 2;
      p.ShortRef(1) = static_cast<std::int16_t>(p.ShortRef(1) + 1);
      return 7;
    case 5:
      p.expect(1);
      usleep(static_cast<useconds_t>(p.Long(0)) * 1000);
      return p.Long(0);
    case 6:
      p.expect(3);
      g_worker->add({static_cast<HWND>(p.Long(0)), p.Long(1), p.Long(2)});
      return 0;
    case 7:
      p.expect(2);
      p.LongRef(0) = g_connects;
      p.LongRef(1) = g_releases;
      return g_connects - g_releases;
    case 8:
      return static_cast<std::int32_t>(getpid());
    case 9:
      return std::this_thread::get_id() == g_uiThread ? 1 : 0;
    case 10: {
      if (g_inside++ > 0) ++g_overlaps;
      usleep(200);
      --g_inside;
      return g_overlaps;
    }
    case 12:
      p.expect(1);
      return g_released.count(p.Long(0)) ? 1 : 0;
    case 13:
      p.expect(1);
      p.LongRef(0) = static_cast<std::int32_t>(ctx.connection);
      return 0;
    case 14:
      p.expect(3);
      return static_cast<std::int32_t>(
          SendMessage(static_cast<HWND>(p.Long(0)), static_cast<unsigned>(p.Long(1)), static_cast<WPARAM>(p.Long(2)), 0));
    case 15:
      // A string (BSTR) result: the argument and "です".
      p.expect(1);
      p.SetStringResult(std::string(p.String(0)) + "です");
      return static_cast<std::int32_t>(p.String(0).size());
    default:
      throw ipc::DispatchFault(ipc::DISP_E_MEMBERNOTFOUND);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!ipc::startedForAutomation(argc, argv)) {
    // A plain start registers the class; started hidden, that is all it does.
    if (!ipc::registerServer(kProgId, plat::selfExePath())) {
      std::fprintf(stderr, "ipc_test_server: cannot write the registration\n");
      return 1;
    }
    return 0;
  }
  g_uiThread = std::this_thread::get_id();
  g_worker = new Worker;
  g_worker->t.detach();
  ipc::ObjectServer server;
  server.setHandler(handle);
  server.setInvoker(ui::currentThreadInvoker());
  server.onConnect = [](std::uint32_t) { ++g_connects; };
  server.onRelease = [](std::uint32_t c) {
    ++g_releases;
    g_released.insert(static_cast<int>(c));
  };
  server.onLastRelease = [] { PostQuitMessage(0); };
  const char* wait = std::getenv("WELM_TEST_FIRST_CLIENT_MS");
  server.setFirstClientWait(wait ? std::atoi(wait) : 30000);
  if (!server.registerActive(kProgId)) {
    std::fprintf(stderr, "ipc_test_server: another object is running\n");
    return 1;
  }
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
  server.revoke();
  std::_Exit(0);   // the worker thread may still sleep in a job
}
