/*
 * Checks the window layer's message queues, sends, timers, invoked tasks and registered messages,
 * first within one process and then against child processes. The fixture registers a window class
 * whose procedure logs what it receives into a vector of the running test; tests create windows of
 * that class, pump messages on their own thread and inspect the log. The cross-process tests start
 * ipc_test_client and talk to it through its printed lines. Nothing is dispatched unless the test
 * pumps, so a wait for another thread's send has to be a pumping wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/ipc/endpoint.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/ui/window.h"
#include "test_env.h"

namespace {

struct Seen {
  HWND hwnd;
  unsigned msg;
  WPARAM wp;
  LPARAM lp;
};
// Per thread, so a procedure run on another thread would record nothing in the test's log; that is
// how a test tells where a message was handled.
thread_local std::vector<Seen>* t_seen = nullptr;
std::atomic<int> g_timerProcCalls{0};

// Returns 0 for WM_CREATE, which lets creation go on, and twice wParam for WM_USER + 1, so a
// sender can tell from the answer that the procedure ran.
LRESULT recordProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  if (t_seen) t_seen->push_back({h, msg, wp, lp});
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp * 2);
  return 0;
}

bool dirEmpty(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  // A folder that cannot be opened counts as not empty, so a missing one fails the test that asks.
  if (!d) return false;
  int n = 0;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
  closedir(d);
  return n == 0;
}

void countingTimer(HWND, unsigned, std::uintptr_t, std::uint32_t) { ++g_timerProcCalls; }

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    t_seen = &seen_;
    // Runs before each test, so later tests in the same process register the class again; the
    // refusal (0) is ignored because the first registration still serves.
    WNDCLASS wc;
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = "WelmRecorder";
    RegisterClass(&wc);
  }
  // Cleared before seen_ is destroyed with the fixture, so a late message cannot be logged into a
  // dead vector.
  void TearDown() override { t_seen = nullptr; }
  // Pumps until pred holds, at most ms.
  bool pumpUntil(const std::function<bool()>& pred, int ms) {
    long long end = ipc::monoMs() + ms;
    MSG m;
    // pred is tested before the clock, so a condition met in the last round still counts.
    while (!pred()) {
      if (ipc::monoMs() >= end) return false;
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      usleep(1000);
    }
    return true;
  }
  int count(unsigned msg) const {
    int n = 0;
    for (const Seen& s : seen_) n += s.msg == msg;
    return n;
  }
  testenv::PrivateFolders folders_;
  std::vector<Seen> seen_;
};

TEST_F(Windows, HandlesArePositiveLongsNamingTheProcessSlot) {
  HWND a = CreateWindow("WelmRecorder", "a");
  HWND b = CreateWindow("welmrecorder", "b", a);   // class names are case-blind
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_GT(static_cast<std::int32_t>(a), 0);
  // The bits above kLocalBits hold the process slot, so the handle alone tells which process owns
  // the window.
  EXPECT_EQ(a >> ipc::kLocalBits, ipc::processSlot());
  EXPECT_EQ(GetParent(b), a);
  EXPECT_EQ(count(WM_CREATE), 2);
  EXPECT_EQ(CreateWindow("NoSuchClass", "x"), 0u);
  WNDCLASS dup;
  dup.lpfnWndProc = recordProc;
  dup.lpszClassName = "WELMRECORDER";
  EXPECT_EQ(RegisterClass(&dup), 0u);
  EXPECT_TRUE(DestroyWindow(b));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_TRUE(IsWindow(a));
  pid_t pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(a, &pid), getpid());
  DestroyWindow(a);
}

TEST_F(Windows, PostedMessagesKeepOrderAndFiltersSelect) {
  HWND a = CreateWindow("WelmRecorder", "a");
  HWND b = CreateWindow("WelmRecorder", "b");
  PostMessage(a, WM_USER + 5, 1, 0);
  PostMessage(b, WM_COMMAND, 2, 0);
  PostMessage(a, WM_COMMAND, 3, 0);
  MSG m;
  // Queued are a/1, b/2 and a/3. The window filter finds 2 and leaves it, the WM_COMMAND filter
  // removes that same 2, and the unfiltered calls then return 1 and 3 in posting order.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&m, 0, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_EQ(GetMessage(&m, 0, 0, 0), 1);
  EXPECT_EQ(m.message, WM_USER + 5u);
  DispatchMessage(&m);
  ASSERT_EQ(GetMessage(&m, 0, 0, 0), 1);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  ASSERT_EQ(seen_.size(), 3u);   // two WM_CREATE and the dispatched one
  EXPECT_EQ(seen_.back().msg, WM_USER + 5u);

  PostMessage(a, WM_USER, 0, 0);
  PostQuitMessage(7);
  ASSERT_EQ(GetMessage(&m, 0, 0, 0), 1);   // posted messages come before the quit
  EXPECT_EQ(GetMessage(&m, 0, 0, 0), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Windows, PostingToAGoneWindowIsANoOp) {
  HWND a = CreateWindow("WelmRecorder", "a");
  PostMessage(a, WM_USER, 0, 0);
  DestroyWindow(a);   // drops what waited for it
  EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
  // A live window would answer 8 here, twice 4.
  EXPECT_EQ(SendMessage(a, WM_USER + 1, 4, 0), 0);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  // A window of a slot nobody holds.
  HWND ghost = (ipc::kMaxSlot << ipc::kLocalBits) | 5;
  // Left out when this process itself holds slot kMaxSlot, since the handle would then count as
  // one of its own.
  if ((ghost >> ipc::kLocalBits) != ipc::processSlot()) {
    EXPECT_TRUE(PostMessage(ghost, WM_USER, 0, 0));   // queued, then silently dropped
    EXPECT_FALSE(IsWindow(ghost));
    EXPECT_EQ(SendMessage(ghost, WM_USER, 0, 0), 0);
  }
}

TEST_F(Windows, SendRunsTheProcedureOnTheOwningThread) {
  HWND a = CreateWindow("WelmRecorder", "a");
  EXPECT_EQ(SendMessage(a, WM_USER + 1, 21, 0), 42);   // same thread: direct
  std::atomic<LRESULT> fromOther{0};
  std::atomic<bool> done{false};
  std::thread t([&] {
    fromOther = SendMessage(a, WM_USER + 1, 50, 0);
    done = true;
  });
  // Pumping has to come before the join: the sender waits in SendMessage until this thread runs
  // the procedure, so joining first would hang both.
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 5000));
  t.join();
  EXPECT_EQ(fromOther.load(), 100);
  ASSERT_FALSE(seen_.empty());   // recorded on this thread, so it ran here
  EXPECT_EQ(seen_.back().wp, 50u);
  DestroyWindow(a);
}

TEST_F(Windows, PostingFromManyThreadsLosesNothing) {
  HWND a = CreateWindow("WelmRecorder", "a");
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([a, t] {
      // wParam carries sender and sequence: message 17 of thread 3 is 3017, taken apart below as
      // 3017 / 1000 = 3 and 3017 % 1000 = 17.
      for (int i = 0; i < 500; ++i) PostMessage(a, WM_COMMAND, static_cast<WPARAM>(t * 1000 + i), 0);
    });
  for (auto& t : ts) t.join();
  EXPECT_TRUE(pumpUntil([&] { return count(WM_COMMAND) == 4000; }, 5000));
  // Per sender the order holds.
  std::vector<int> last(8, -1);
  for (const Seen& s : seen_) {
    if (s.msg != WM_COMMAND) continue;
    int t = static_cast<int>(s.wp / 1000), i = static_cast<int>(s.wp % 1000);
    // last starts at -1 so that message 0 passes. With the total of 8 * 500 = 4000 checked above,
    // strictly rising numbers also rule out duplicates.
    EXPECT_GT(i, last[t]);
    last[t] = i;
  }
  DestroyWindow(a);
}

TEST_F(Windows, TimersFireUntilKilled) {
  HWND a = CreateWindow("WelmRecorder", "a");
  EXPECT_EQ(SetTimer(a, 9, 10, nullptr), 9u);
  // With no window to hang it on, the timer gets an id chosen by SetTimer; the returned value is
  // what KillTimer needs later.
  std::uintptr_t th = SetTimer(0, 0, 5, countingTimer);
  ASSERT_NE(th, 0u);
  g_timerProcCalls = 0;
  EXPECT_TRUE(pumpUntil([&] { return count(WM_TIMER) >= 3 && g_timerProcCalls >= 3; }, 5000));
  for (const Seen& s : seen_) {
    if (s.msg == WM_TIMER) {
      EXPECT_EQ(s.wp, 9u);
    }
  }
  EXPECT_TRUE(KillTimer(a, 9));
  EXPECT_TRUE(KillTimer(0, th));
  EXPECT_FALSE(KillTimer(a, 9));
  int before = count(WM_TIMER), procBefore = g_timerProcCalls;
  MSG m;
  // 60 ms spans several periods of both timers (10 ms and 5 ms), so one still alive would show up
  // in the counts.
  long long end = ipc::monoMs() + 60;
  while (ipc::monoMs() < end)
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_EQ(count(WM_TIMER), before);
  EXPECT_EQ(g_timerProcCalls, procBefore);
  // GetMessage waits for a timer when nothing else comes.
  SetTimer(a, 2, 20, nullptr);
  ASSERT_EQ(GetMessage(&m, 0, 0, 0), 1);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 2u);
  DestroyWindow(a);   // its timers go with it
}

TEST_F(Windows, InvokedTasksRunInsideTheLoopOneAtATime) {
  auto inv = ui::currentThreadInvoker();
  std::vector<int> order;
  int depth = 0, maxDepth = 0;
  auto task = [&](int n) {
    // n is copied because the parameter is gone by the time the task runs; the counters and order
    // are held by reference and outlive the pumping below.
    return [&, n] {
      ++depth;
      maxDepth = std::max(maxDepth, depth);
      MSG m;
      PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);   // pumping inside a task starts no other task
      order.push_back(n);
      --depth;
    };
  };
  std::thread t([&] {
    for (int i = 0; i < 5; ++i) inv(task(i));
  });
  // Joined before any pumping, so the invoker must queue a task and return without waiting for it
  // to run.
  t.join();
  EXPECT_TRUE(pumpUntil([&] { return order.size() == 5; }, 5000));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(maxDepth, 1);
}

TEST_F(Windows, RegisteredMessagesAgreeAcrossProcesses) {
  unsigned a = RegisterWindowMessage("WM_QLN_SHOW");
  unsigned b = RegisterWindowMessage("WM_QLN_HIDE");
  EXPECT_GE(a, 0xC000u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessage("wm_qln_show"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  testenv::Child c;
  ASSERT_TRUE(c.start(testenv::program("ipc_test_client"), {"regmsg", "WM_QLN_HIDE"}));
  std::string line;
  ASSERT_TRUE(c.readLine(line, 5000));
  EXPECT_EQ(line, std::to_string(b));
  testenv::Child d;
  // The other direction: the child is the first to register this name, and this process must then
  // get the child's number.
  ASSERT_TRUE(d.start(testenv::program("ipc_test_client"), {"regmsg", "WM_QLN_NEW"}));
  ASSERT_TRUE(d.readLine(line, 5000));
  EXPECT_EQ(RegisterWindowMessage("WM_QLN_NEW"), static_cast<unsigned>(std::stoul(line)));
}

TEST_F(Windows, ATornRegisteredMessageTableStillGivesDistinctNumbers) {
  unsigned a = RegisterWindowMessage("WelmFirst");
  // What a process that died while appending may leave behind.
  std::string table = std::string(getenv("XDG_RUNTIME_DIR")) + "/welm/msgtable";
  FILE* f = std::fopen(table.c_str(), "a");
  ASSERT_NE(f, nullptr);
  // One complete line that is no valid entry, then a fragment without a newline. The next
  // registration has to get past both and still give a number of its own.
  std::fputs("zzzz not-hex\nc0", f);
  std::fclose(f);
  testenv::Child c;
  ASSERT_TRUE(c.start(testenv::program("ipc_test_client"), {"regmsg", "WelmSecond"}));
  std::string line;
  ASSERT_TRUE(c.readLine(line, 5000));
  unsigned b = static_cast<unsigned>(std::stoul(line));
  EXPECT_GE(b, 0xC000u);
  EXPECT_NE(b, a);
  // Another process looks up the first name after the damage: the entry written before it must
  // keep its number.
  testenv::Child d;
  ASSERT_TRUE(d.start(testenv::program("ipc_test_client"), {"regmsg", "WelmFirst"}));
  ASSERT_TRUE(d.readLine(line, 5000));
  EXPECT_EQ(static_cast<unsigned>(std::stoul(line)), a);
}

TEST_F(Windows, FindPostAndSendAcrossProcesses) {
  testenv::Child other;
  ASSERT_TRUE(other.start(testenv::program("ipc_test_client"), {"window", "Vexa1EjV3Class", "EJ"}));
  std::string line;
  ASSERT_TRUE(other.readLine(line, 5000));
  ASSERT_EQ(line.rfind("hwnd ", 0), 0u);
  HWND h = static_cast<HWND>(std::stoul(line.substr(5)));

  EXPECT_EQ(FindWindow("Vexa1EjV3Class", nullptr), h);
  EXPECT_EQ(FindWindow("vexa1ejv3class", "EJ"), h);
  EXPECT_EQ(FindWindow("Vexa1EjV3Class", "JE"), 0u);
  EXPECT_EQ(FindWindow("Vexa1JeV3Class", nullptr), 0u);
  EXPECT_TRUE(IsWindow(h));

  EXPECT_TRUE(PostMessage(h, WM_COMMAND, 32970, 0));
  ASSERT_TRUE(other.readLine(line, 5000));
  EXPECT_EQ(line, "cmd 32970");
  unsigned ping = RegisterWindowMessage("WelmTestPing");
  // A send brings the other process's result back: 41 goes out and 42 is expected.
  EXPECT_EQ(SendMessage(h, ping, 41, 0), 42);

  // Killed: its entry is stale, ignored and removed.
  other.kill(SIGKILL);
  EXPECT_EQ(other.wait(5000), 128 + SIGKILL);
  // The lookup comes before the folder check: the killed process could not remove its own entry,
  // so this process has to.
  EXPECT_EQ(FindWindow("Vexa1EjV3Class", nullptr), 0u);
  EXPECT_TRUE(dirEmpty(ipc::runtimeSub("wnd")));
  EXPECT_FALSE(IsWindow(h));
  // TRUE even though the owner is dead, whereas a destroyed window of the calling process gives
  // FALSE (see PostingToAGoneWindowIsANoOp).
  EXPECT_TRUE(PostMessage(h, WM_COMMAND, 1, 0));   // silently dropped
}

TEST_F(Windows, AClosedWindowLeavesNoEntry) {
  testenv::Child other;
  ASSERT_TRUE(other.start(testenv::program("ipc_test_client"), {"window", "WelmCloser", "t"}));
  std::string line;
  ASSERT_TRUE(other.readLine(line, 5000));
  HWND h = static_cast<HWND>(std::stoul(line.substr(5)));
  EXPECT_EQ(FindWindow("WelmCloser", nullptr), h);
  PostMessage(h, WM_CLOSE, 0, 0);
  // Exit status 0 shows that the child ended by itself after WM_CLOSE, unlike the killed one
  // above, and so had the chance to remove its entry.
  EXPECT_EQ(other.wait(5000), 0);
  EXPECT_EQ(FindWindow("WelmCloser", nullptr), 0u);
}

}  // namespace
