// Automation between real processes: the test server (ipc_test_server) and
// clients in this process or in ipc_test_client, each test in its own user
// and runtime folder.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/process.h"
#include "platform/ui/window.h"
#include "test_env.h"

namespace {

constexpr const char* kProgId = "Welm.TestServer";

bool waitFor(const std::function<bool()>& cond, int ms) {
  long long end = ipc::monoMs() + ms;
  while (!cond()) {
    if (ipc::monoMs() >= end) return false;
    usleep(2000);
  }
  return true;
}

bool alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

class Automation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ipc::registerServer(kProgId, testenv::program("ipc_test_server"))); }
  void TearDown() override {
    // A server left by a failing test must not outlive it.
    for (pid_t p : servers_)
      if (alive(p)) ::kill(p, SIGKILL);
  }
  // Connects a driver and remembers the server's pid for the clean-up.
  void connect(ipc::CDispatchDriver& d) {
    std::string err;
    ASSERT_TRUE(d.CreateDispatch(kProgId, &err)) << err;
    servers_.push_back(d.InvokeHelper(8));
  }
  testenv::PrivateFolders folders_;
  std::vector<pid_t> servers_;
};

TEST_F(Automation, CreateStartsTheRegisteredServerAndASecondClientAttaches) {
  EXPECT_EQ(ipc::GetActiveObject(kProgId), nullptr);
  ipc::CDispatchDriver a;
  connect(a);
  EXPECT_EQ(a.InvokeHelper(1, 2, 3), 5);
  pid_t pid = a.InvokeHelper(8);

  auto active = ipc::GetActiveObject(kProgId);
  ASSERT_NE(active, nullptr);
  ipc::CDispatchDriver b;
  b.AttachDispatch(std::move(active));
  EXPECT_EQ(b.InvokeHelper(8), pid);   // the same server process
  ipc::CDispatchDriver c;
  connect(c);
  EXPECT_EQ(c.InvokeHelper(8), pid);

  std::int32_t connects = 0, releases = 0;
  EXPECT_EQ(a.InvokeHelper(7, &connects, &releases), 3);
  // The server lives while a reference is held and ends after the last.
  a.ReleaseDispatch();
  b.ReleaseDispatch();
  EXPECT_TRUE(alive(pid));
  c.ReleaseDispatch();
  EXPECT_TRUE(waitFor([&] { return !alive(pid); }, 5000));
}

TEST_F(Automation, ClientsRacingToCreateAllMeetOneServer) {
  constexpr int kRacers = 8;
  std::vector<std::int32_t> pids(kRacers, 0);
  std::vector<std::unique_ptr<ipc::CDispatchDriver>> drivers;
  for (int i = 0; i < kRacers; ++i) drivers.push_back(std::make_unique<ipc::CDispatchDriver>());
  std::vector<std::thread> ts;
  for (int i = 0; i < kRacers; ++i)
    ts.emplace_back([&, i] {
      if (drivers[i]->CreateDispatch(kProgId)) pids[i] = drivers[i]->InvokeHelper(8);
    });
  for (auto& t : ts) t.join();
  servers_.insert(servers_.end(), pids.begin(), pids.end());
  for (int i = 0; i < kRacers; ++i) {
    EXPECT_GT(pids[i], 0) << i;
    EXPECT_EQ(pids[i], pids[0]) << i;
  }
  // The servers that lost the race did not take the winner down with them.
  usleep(200000);
  EXPECT_EQ(drivers[0]->InvokeHelper(1, 1, 1), 2);
}

TEST_F(Automation, HiddenPlainStartOnlyRegistersAndTheRetriedCreateStartsIt) {
  ASSERT_TRUE(ipc::unregisterServer(kProgId));
  ipc::CDispatchDriver d;
  std::string err;
  std::int32_t sc = 0;
  EXPECT_FALSE(d.CreateDispatch(kProgId, &err, &sc));
  EXPECT_EQ(sc, ipc::REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(d.IsAttached());

  // What the editors do next: start the server program hidden, no switch.
  plat::ProcessOptions opt;
  opt.hidden = true;
  pid_t pid = plat::processStart(testenv::program("ipc_test_server"), {}, opt);
  ASSERT_GT(pid, 0);
  int status = -1;
  ASSERT_EQ(plat::processWait(pid, 5000, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ipc::GetActiveObject(kProgId), nullptr);   // nothing serves yet
  EXPECT_EQ(ipc::registeredServer(kProgId).value_or(""), testenv::program("ipc_test_server"));

  connect(d);
  EXPECT_EQ(d.InvokeHelper(1, 40, 2), 42);
}

TEST_F(Automation, AProgramThatCannotServeFailsClearlyAndSoon) {
  // Missing, and one that ends at once without offering the object.
  for (const std::string& exe : {folders_.root() + "/no-such-program", std::string("/bin/true")}) {
    ASSERT_TRUE(ipc::registerServer(kProgId, exe));
    ipc::CDispatchDriver d;
    std::string err;
    std::int32_t sc = 0;
    long long t0 = ipc::monoMs();
    EXPECT_FALSE(d.CreateDispatch(kProgId, &err, &sc)) << exe;
    EXPECT_LT(ipc::monoMs() - t0, 5000) << exe;
    EXPECT_EQ(sc, ipc::CO_E_SERVER_EXEC_FAILURE) << exe;
    EXPECT_NE(err.find(exe), std::string::npos) << err;
  }
}

TEST_F(Automation, TheStartWaitIsBounded) {
  // A program that lives (a little while) but never offers the object.
  std::string exe = folders_.root() + "/lingers";
  FILE* f = std::fopen(exe.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("#!/bin/sh\nexec sleep 3\n", f);
  std::fclose(f);
  ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
  ASSERT_TRUE(ipc::registerServer(kProgId, exe));
  ipc::CDispatchDriver d;
  d.SetStartTimeout(300);
  long long t0 = ipc::monoMs();
  EXPECT_FALSE(d.CreateDispatch(kProgId));
  long long took = ipc::monoMs() - t0;
  EXPECT_GE(took, 300);
  EXPECT_LT(took, 3000);
}

TEST_F(Automation, AServerNoClientReachesEndsByItself) {
  setenv("WELM_TEST_FIRST_CLIENT_MS", "100", 1);
  testenv::Child server;
  ASSERT_TRUE(server.start(testenv::program("ipc_test_server"), {"/Automation"}));
  EXPECT_EQ(server.wait(5000), 0);
  unsetenv("WELM_TEST_FIRST_CLIENT_MS");
}

TEST_F(Automation, ByReferenceValuesAndShiftJisStringsComeBack) {
  ipc::CDispatchDriver d;
  connect(d);
  std::int32_t l = 21;
  std::int16_t s = -7;
  EXPECT_EQ(d.InvokeHelper(4, &l, &s), 7);
  EXPECT_EQ(l, 42);
  EXPECT_EQ(s, -6);

  const char text[] = "翻訳エンジン";   // Shift-JIS bytes
  char out[64];
  std::memset(out, 'x', sizeof out);
  std::int32_t len = 0;
  EXPECT_EQ(d.InvokeHelper(2, text, ipc::DispBuffer{out, sizeof out}, &len), 0);
  EXPECT_EQ(len, static_cast<std::int32_t>(std::strlen(text) + 1));
  EXPECT_STREQ(out, text);
  EXPECT_EQ(out[63], 'x');   // the whole buffer came back: the rest as the server left it
}

TEST_F(Automation, A64KBufferTravelsBothWays) {
  ipc::CDispatchDriver d;
  connect(d);
  std::vector<char> buf(65536);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    buf[i] = static_cast<char>(1 + i % 251);
    sum += static_cast<unsigned char>(buf[i]);
  }
  std::vector<char> want(buf.rbegin(), buf.rend());
  EXPECT_EQ(d.InvokeHelper(3, ipc::DispBuffer{buf.data(), 65536}, 65536), static_cast<std::int32_t>(sum));
  EXPECT_EQ(buf, want);
}

TEST_F(Automation, ABufferSmallerThanTheAnswerGetsTheStatusAndNoOverflow) {
  ipc::CDispatchDriver d;
  connect(d);
  char area[16];
  std::memset(area, '#', sizeof area);
  std::int32_t len = 0;
  EXPECT_EQ(d.InvokeHelper(2, "a longer answer", ipc::DispBuffer{area, 4}, &len), -1002);
  EXPECT_EQ(len, 16);
  for (int i = 4; i < 16; ++i) EXPECT_EQ(area[i], '#') << i;
}

TEST_F(Automation, DispatchFaultsRaiseAndTheConnectionStaysUsable) {
  ipc::CDispatchDriver d;
  connect(d);
  struct Case {
    std::function<void()> call;
    std::int32_t sc;
  };
  const Case cases[] = {
      {[&] { d.InvokeHelper(999); }, ipc::DISP_E_MEMBERNOTFOUND},
      {[&] { d.InvokeHelper(1, 1); }, ipc::DISP_E_BADPARAMCOUNT},
      {[&] { d.InvokeHelper(1, "x", 2); }, ipc::DISP_E_TYPEMISMATCH},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const ipc::CDispatchException& e) {
      EXPECT_EQ(e.m_scError, c.sc);
    }
    EXPECT_EQ(d.InvokeHelper(1, 1, 1), 2);
  }
}

TEST_F(Automation, CallsRunOneAtATimeOnTheUiThread) {
  ipc::CDispatchDriver first;
  connect(first);
  EXPECT_EQ(first.InvokeHelper(9), 1);
  std::vector<std::thread> ts;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    ts.emplace_back([&] {
      ipc::CDispatchDriver d;
      if (!d.CreateDispatch(kProgId)) {
        ++failures;
        return;
      }
      for (int i = 0; i < 40; ++i) d.InvokeHelper(10);
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(first.InvokeHelper(10), 0);   // no call ever found another running
}

TEST_F(Automation, WorkerThreadPostsACommandToAClientWindow) {
  testenv::Child client;
  ASSERT_TRUE(client.start(testenv::program("ipc_test_client"), {"post-wait", "32788"}));
  std::string line;
  ASSERT_TRUE(client.readLine(line, 15000));
  EXPECT_EQ(line, "got 32788");
  EXPECT_EQ(client.wait(5000), 0);
}

TEST_F(Automation, ManyClientsAtOnceAndOneKilledMidCall) {
  ipc::CDispatchDriver watch;
  connect(watch);
  testenv::Child victim;
  ASSERT_TRUE(victim.start(testenv::program("ipc_test_client"), {"hold"}));
  std::string line;
  ASSERT_TRUE(victim.readLine(line, 10000));
  ASSERT_EQ(line.rfind("conn ", 0), 0u) << line;
  std::int32_t victimConn = std::stoi(line.substr(5));

  constexpr int kClients = 128;
  std::atomic<int> ready{0}, bad{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> ts;
  for (int t = 0; t < kClients; ++t) {
    ts.emplace_back([&, t] {
      ipc::CDispatchDriver d;
      if (!d.CreateDispatch(kProgId)) {
        ++bad;
        ++ready;
        return;
      }
      ++ready;
      while (!go) usleep(500);
      try {
        for (int i = 0; i < 20; ++i)
          if (d.InvokeHelper(1, t, i) != t + i) ++bad;
      } catch (const ipc::CDispatchException&) {
        ++bad;
      }
    });
  }
  ASSERT_TRUE(waitFor([&] { return ready == kClients; }, 20000));
  std::int32_t connects = 0, releases = 0;
  // All held at once; the server hears of a connection on its UI thread a
  // little after the client's CreateDispatch returned.
  EXPECT_TRUE(waitFor([&] { return watch.InvokeHelper(7, &connects, &releases) == kClients + 2; }, 20000));
  go = true;
  // The victim is (almost surely) inside one of its 200 ms calls.
  usleep(50000);
  victim.kill(SIGKILL);
  EXPECT_EQ(victim.wait(5000), 128 + SIGKILL);
  for (auto& t : ts) t.join();
  EXPECT_EQ(bad, 0);
  // The server learns which connection went, and goes on.
  EXPECT_TRUE(waitFor([&] { return watch.InvokeHelper(12, victimConn) == 1; }, 20000));
  std::int32_t rel = 0;
  EXPECT_EQ(watch.InvokeHelper(7, &connects, &rel), 1);
  EXPECT_EQ(rel, kClients + 1);
  EXPECT_EQ(watch.InvokeHelper(1, 1, 2), 3);
}

TEST_F(Automation, AKilledServerGivesTheTransportExceptionNotAHang) {
  ipc::CDispatchDriver idle, busy;
  connect(idle);
  connect(busy);
  pid_t pid = idle.InvokeHelper(8);
  std::atomic<std::int32_t> sc{0};
  std::thread inCall([&] {
    try {
      busy.InvokeHelper(5, 60000);
    } catch (const ipc::CDispatchException& e) {
      sc = e.m_scError;
    }
  });
  usleep(100000);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  long long t0 = ipc::monoMs();
  inCall.join();
  EXPECT_LT(ipc::monoMs() - t0, 5000);
  EXPECT_EQ(sc, ipc::RPC_E_DISCONNECTED);
  try {
    idle.InvokeHelper(1, 1, 1);
    ADD_FAILURE() << "no exception";
  } catch (const ipc::CDispatchException& e) {
    EXPECT_EQ(e.m_scError, ipc::RPC_E_DISCONNECTED);
  }
  // The dead server's socket file does not stand in the way of a new one.
  // (Until the killed process is gone its listening socket may still take a
  // connection, so wait for it to go first.)
  EXPECT_TRUE(waitFor([&] { return !alive(pid); }, 5000));
  ipc::CDispatchDriver again;
  connect(again);
  EXPECT_NE(again.InvokeHelper(8), pid);
}

TEST_F(Automation, TheCallTimeOutIsTheClientsSetting) {
  ipc::CDispatchDriver d;
  connect(d);
  d.SetCallTimeout(200);
  long long t0 = ipc::monoMs();
  try {
    d.InvokeHelper(5, 3000);
    ADD_FAILURE() << "no exception";
  } catch (const ipc::CDispatchException& e) {
    EXPECT_EQ(e.m_scError, ipc::RPC_E_TIMEOUT);
  }
  EXPECT_LT(ipc::monoMs() - t0, 2000);
  EXPECT_THROW(d.InvokeHelper(1, 1, 1), ipc::CDispatchException);   // that connection is finished
  ipc::CDispatchDriver e;
  connect(e);
  e.SetCallTimeout(10000);
  EXPECT_EQ(e.InvokeHelper(5, 50), 50);   // a long call within the setting is fine
}

ipc::CDispatchDriver* g_nested = nullptr;

LRESULT callBackProc(HWND, unsigned msg, WPARAM wp, LPARAM) {
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp * 2);
  if (msg == WM_USER + 2) {
    // A call out from inside a message sent during a call on the same
    // connection: refused at once.
    try {
      g_nested->InvokeHelper(1, 1, 1);
      return 1;
    } catch (const ipc::CDispatchException& e) {
      return e.m_scError == ipc::RPC_E_CANTCALLOUT ? 2 : 3;
    }
  }
  return 0;
}

TEST_F(Automation, AMessageSentBackDuringACallIsServed) {
  WNDCLASS wc;
  wc.lpfnWndProc = callBackProc;
  wc.lpszClassName = "WelmCallBack";
  RegisterClass(&wc);
  HWND h = CreateWindow("WelmCallBack", "cb");
  ASSERT_NE(h, 0u);
  ipc::CDispatchDriver d;
  connect(d);
  g_nested = &d;
  long long t0 = ipc::monoMs();
  EXPECT_EQ(d.InvokeHelper(14, static_cast<std::int32_t>(h), static_cast<std::int32_t>(WM_USER + 1), 21), 42);
  EXPECT_EQ(d.InvokeHelper(14, static_cast<std::int32_t>(h), static_cast<std::int32_t>(WM_USER + 2), 0), 2);
  EXPECT_LT(ipc::monoMs() - t0, 5000);   // served, not left to the send time-out
  EXPECT_EQ(d.InvokeHelper(1, 2, 2), 4);
  g_nested = nullptr;
  DestroyWindow(h);
}

TEST(ObjectServer, ServesInProcessAndRefusesASecondOfTheSameProgId) {
  testenv::PrivateFolders folders;
  std::mutex mu;
  std::vector<std::uint32_t> released;
  ipc::ObjectServer obj;   // no invoker given: its own thread serves it
  obj.setHandler([](const ipc::CallContext& c, ipc::DispParams& p) -> std::int32_t {
    p.expect(0);
    return static_cast<std::int32_t>(c.connection);
  });
  obj.onRelease = [&](std::uint32_t c) {
    std::lock_guard<std::mutex> g(mu);
    released.push_back(c);
  };
  ASSERT_TRUE(obj.registerActive("Welm.InProc"));
  ipc::ObjectServer twin;
  EXPECT_FALSE(twin.registerActive("Welm.InProc"));
  ipc::ObjectServer bad;
  EXPECT_FALSE(bad.registerActive("../escape"));
  EXPECT_FALSE(bad.registerActive(""));

  ipc::CDispatchDriver a, b;
  a.AttachDispatch(ipc::GetActiveObject("Welm.InProc"));
  b.AttachDispatch(ipc::GetActiveObject("Welm.InProc"));
  ASSERT_TRUE(a.IsAttached() && b.IsAttached());
  std::int32_t ida = a.InvokeHelper(1), idb = b.InvokeHelper(1);
  EXPECT_NE(ida, idb);
  EXPECT_TRUE(waitFor([&] { return obj.connectionCount() == 2; }, 2000));
  a.ReleaseDispatch();
  EXPECT_TRUE(waitFor(
      [&] {
        std::lock_guard<std::mutex> g(mu);
        return released.size() == 1;
      },
      2000));
  {
    std::lock_guard<std::mutex> g(mu);
    EXPECT_EQ(released[0], static_cast<std::uint32_t>(ida));
  }
  obj.revoke();
  EXPECT_THROW(b.InvokeHelper(1), ipc::CDispatchException);
  EXPECT_EQ(ipc::GetActiveObject("Welm.InProc"), nullptr);
}

TEST(ObjectServer, AStringResultComesBackWithTheStatusAndOtherCallsKeepTheirForm) {
  testenv::PrivateFolders folders;
  ipc::ObjectServer obj;
  obj.setHandler([](const ipc::CallContext& c, ipc::DispParams& p) -> std::int32_t {
    if (c.dispid == 7) {   // GetText (index): a BSTR
      std::string text = "訳文 " + std::to_string(p.Long(0));
      if (p.Long(0) == 2) text.assign(ipc::kMaxStringBytes + 10, 'x');   // capped
      p.SetStringResult(text);
      return 0;
    }
    return 41;
  });
  ASSERT_TRUE(obj.registerActive("Welm.Bstr"));
  ipc::CDispatchDriver d;
  d.AttachDispatch(ipc::GetActiveObject("Welm.Bstr"));
  EXPECT_EQ(d.InvokeString(7, 1), "訳文 1");
  EXPECT_EQ(d.InvokeString(7, 2).size(), ipc::kMaxStringBytes);
  EXPECT_EQ(d.InvokeString(8), "");      // a method without one: empty
  EXPECT_EQ(d.InvokeHelper(8), 41);      // the long status as before
  std::int32_t ref = 0;
  EXPECT_EQ(d.InvokeHelper(8, &ref), 41);
}

TEST_F(Automation, APerCreatorClassRunsOneProcessForEachCreator) {
  const char* perCreator = "Welm.PerCreator";
  ASSERT_TRUE(ipc::registerServer(perCreator, testenv::program("ipc_test_server"), true));
  EXPECT_TRUE(ipc::registeredPerCreator(perCreator));
  EXPECT_FALSE(ipc::registeredPerCreator(kProgId));
  ipc::CDispatchDriver a, b, shared1, shared2;
  std::string err;
  ASSERT_TRUE(a.CreateDispatch(perCreator, &err)) << err;
  ASSERT_TRUE(b.CreateDispatch(perCreator, &err)) << err;
  std::int32_t pa = a.InvokeHelper(8), pb = b.InvokeHelper(8);
  EXPECT_NE(pa, pb);
  EXPECT_NE(pa, static_cast<std::int32_t>(getpid()));
  EXPECT_EQ(ipc::GetActiveObject(perCreator), nullptr);   // nobody else reaches them
  // Each process sees one client; the shared class still has one process for all.
  std::int32_t connects = 0, releases = 0;
  a.InvokeHelper(7, &connects, &releases);
  EXPECT_EQ(connects, 1);
  ASSERT_TRUE(shared1.CreateDispatch(kProgId, &err)) << err;
  ASSERT_TRUE(shared2.CreateDispatch(kProgId, &err)) << err;
  EXPECT_EQ(shared1.InvokeHelper(8), shared2.InvokeHelper(8));
  // A creator that lets go ends its process alone.
  a.ReleaseDispatch();
  EXPECT_TRUE(waitFor([&] { return !plat::processAlive(pa); }, 5000));
  EXPECT_EQ(b.InvokeHelper(8), pb);
  // Registered again as shared, the class shares again.
  ASSERT_TRUE(ipc::registerServer(perCreator, testenv::program("ipc_test_server")));
  EXPECT_FALSE(ipc::registeredPerCreator(perCreator));
  ASSERT_TRUE(ipc::unregisterServer(perCreator));
}

TEST_F(Automation, AutocallRunsASequenceOnOneConnection) {
  testenv::Child tool;
  // The tool speaks UTF-8 on the terminal and Shift-JIS to the object.
  const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac", go = "\xe8\xaa\x9e";
  ASSERT_TRUE(tool.start(testenv::program("autocall"), {kProgId},
                         "1 2 3\n# comment\n\n4 r:5 h:-1\n2 s:" + nihon + "\\s" + go +
                             " b:16 r:0\n13 r:0\n13 r:0\n2 s:toolong b:2 r:0\n15 s:" + nihon + "\n"));
  std::string out = tool.readAll(15000);
  EXPECT_EQ(tool.wait(5000), 0);
  std::vector<std::string> lines;
  for (std::size_t p = 0, n; (n = out.find('\n', p)) != std::string::npos; p = n + 1)
    lines.push_back(out.substr(p, n - p));
  ASSERT_EQ(lines.size(), 7u) << out;
  EXPECT_EQ(lines[0], "5");
  EXPECT_EQ(lines[1], "7 r:10 h:0");
  EXPECT_EQ(lines[2], "0 b:7:" + nihon + "\\s" + go + " r:8");
  EXPECT_EQ(lines[3], lines[4]);   // the same connection for every line
  EXPECT_EQ(lines[5], "-1002 b:0: r:8");
  EXPECT_EQ(lines[6], "4 s:" + nihon + "\xe3\x81\xa7\xe3\x81\x99");   // the string result

  testenv::Child bad;
  ASSERT_TRUE(bad.start(testenv::program("autocall"), {kProgId, "1", "q:1"}));
  EXPECT_EQ(bad.wait(10000), 1);
  testenv::Child none;
  ASSERT_TRUE(none.start(testenv::program("autocall"), {"--attach", "Welm.Nothing", "1"}));
  EXPECT_EQ(none.wait(10000), 2);
  // Reap the server the first run started.
  ipc::CDispatchDriver d;
  connect(d);
}

}  // namespace
