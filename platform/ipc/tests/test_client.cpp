// Client programs for the platform tests, one mode per run:
//   post-wait CMD       create a window, ask the test server to post
//                       WM_COMMAND CMD to it from its worker thread, run the
//                       message loop until it arrives: prints "got CMD"
//   hold                connect, print "conn N", then make 200 ms calls until killed
//   loop N              N calls of Add, checking each answer
//   window CLASS TITLE  a top-level window; prints "hwnd N"; answers the
//                       registered message "WelmTestPing" with wParam + 1,
//                       prints "cmd N" for each WM_COMMAND; WM_CLOSE ends it
//   regmsg NAME         prints the registered message number of NAME
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/ipc/automation.h"
#include "platform/ui/window.h"

namespace {

constexpr const char* kProgId = "Welm.TestServer";
long g_cmd = 0;
unsigned g_ping = 0;
int g_exit = 0;

LRESULT waitProc(HWND h, unsigned msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && static_cast<long>(wp) == g_cmd) {
    std::printf("got %ld\n", g_cmd);
    std::fflush(stdout);
    PostQuitMessage(0);
  } else if (msg == WM_TIMER) {
    KillTimer(h, wp);
    g_exit = 3;
    PostQuitMessage(3);
  }
  return 0;
}

LRESULT windowProc(HWND h, unsigned msg, WPARAM wp, LPARAM) {
  if (msg == g_ping && g_ping) return static_cast<LRESULT>(wp + 1);
  if (msg == WM_COMMAND) {
    std::printf("cmd %lu\n", static_cast<unsigned long>(wp));
    std::fflush(stdout);
  }
  if (msg == WM_CLOSE) DestroyWindow(h);
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return 0;
}

bool connect(ipc::CDispatchDriver& d) {
  std::string err;
  if (!d.CreateDispatch(kProgId, &err)) {
    std::fprintf(stderr, "ipc_test_client: %s\n", err.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  try {
    if (mode == "post-wait" && argc >= 3) {
      g_cmd = std::strtol(argv[2], nullptr, 10);
      WNDCLASS wc;
      wc.lpfnWndProc = waitProc;
      wc.lpszClassName = "WelmTestWaiter";
      RegisterClass(&wc);
      HWND h = CreateWindow("WelmTestWaiter", "waiter");
      if (!h) return 4;
      SetTimer(h, 1, 10000, nullptr);
      ipc::CDispatchDriver d;
      if (!connect(d)) return 1;
      if (d.InvokeHelper(6, static_cast<std::int32_t>(h), static_cast<std::int32_t>(g_cmd), 20) != 0) return 5;
      MSG m;
      while (GetMessage(&m, 0, 0, 0) > 0) DispatchMessage(&m);
      return g_exit;
    }
    if (mode == "hold") {
      ipc::CDispatchDriver d;
      if (!connect(d)) return 1;
      std::int32_t conn = 0;
      d.InvokeHelper(13, &conn);
      std::printf("conn %d\n", conn);
      std::fflush(stdout);
      for (;;) d.InvokeHelper(5, 200);
    }
    if (mode == "loop" && argc >= 3) {
      long n = std::strtol(argv[2], nullptr, 10);
      ipc::CDispatchDriver d;
      if (!connect(d)) return 1;
      for (long i = 0; i < n; ++i)
        if (d.InvokeHelper(1, static_cast<std::int32_t>(i), 5) != i + 5) return 6;
      return 0;
    }
    if (mode == "window" && argc >= 4) {
      g_ping = RegisterWindowMessage("WelmTestPing");
      WNDCLASS wc;
      wc.lpfnWndProc = windowProc;
      wc.lpszClassName = argv[2];
      RegisterClass(&wc);
      HWND h = CreateWindow(argv[2], argv[3]);
      if (!h) return 4;
      std::printf("hwnd %u\n", h);
      std::fflush(stdout);
      MSG m;
      while (GetMessage(&m, 0, 0, 0) > 0) DispatchMessage(&m);
      return 0;
    }
    if (mode == "regmsg" && argc >= 3) {
      std::printf("%u\n", RegisterWindowMessage(argv[2]));
      return 0;
    }
  } catch (const ipc::CDispatchException& e) {
    std::fprintf(stderr, "ipc_test_client: %s\n", e.m_strDescription.c_str());
    return 7;
  }
  return 2;
}
