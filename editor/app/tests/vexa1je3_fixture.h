// What the tests of the program vexa1je3 share: an installation folder of
// the test's own, the editor's status lines read from its standard output,
// its main window found by class, and a sample text.
#pragma once
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/window.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

constexpr const char kSystemKey[] = "Software\\Welm\\VexaJE\\SYSTEM";

class Vexa1je3 : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.root() + "/inst/";
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    // As the installation step lays it out: the user's dictionaries (the
    // learning store and the write dictionary the default list names) are
    // made in "dic" at the first start.
    ASSERT_TRUE(plat::makeDirs(install_ + "dic"));
    ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, kSystemKey, "SYSTEM", install_), 0);
  }
  // Reads status lines until one equals `want` or timeoutMs have passed;
  // the lines seen go to `seen`.
  bool waitStatus(testenv::Child& c, const std::string& want, int timeoutMs, std::vector<std::string>* seen = nullptr) {
    const long end = nowMs() + timeoutMs;
    std::string line;
    for (long left = timeoutMs; left > 0; left = end - nowMs()) {
      if (!c.readLine(line, static_cast<int>(std::min(left, 500L)))) continue;
      if (seen) seen->push_back(line);
      if (line == "status: " + want) return true;
    }
    return false;
  }
  static long nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
  }
  static HWND waitWindow(int timeoutMs) {
    for (int i = 0; i < timeoutMs / 50; ++i) {
      if (HWND h = FindWindow("Vexa1JeV3Class", nullptr)) return h;
      usleep(50000);
    }
    return 0;
  }
  std::string writeSample(const std::vector<std::string>& sentences) {
    std::string text;
    for (const std::string& s : sentences) text += s + "\n";
    const std::string path = folders_.root() + "/sample.txt";
    EXPECT_TRUE(plat::writeFileAtomic(path, text, 0644));
    return path;
  }
  testenv::PrivateFolders folders_;
  std::string install_;
};

// A window of the test that keeps the messages it is sent or posted.
std::vector<unsigned> g_got;
inline LRESULT clientProc(HWND, unsigned msg, WPARAM, LPARAM) {
  g_got.push_back(msg);
  return 0;
}

inline HWND clientWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = clientProc;
    wc.lpszClassName = "EditorAutomationClient";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindow("EditorAutomationClient", "client");
}

// Pumps until `msg` reached the client window or timeoutMs passed.
inline bool waitMessage(unsigned msg, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; ++waited) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    for (unsigned got : g_got)
      if (got == msg) return true;
    usleep(1000);
  }
  return false;
}

inline void setClipboard(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  if (!text.empty()) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
  }
  CloseClipboard();
}

inline std::string clipboard() {
  std::string text;
  if (!OpenClipboard(0)) return "(not opened)";
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

// The editor registered as "Vexa1JE.Document", so that a client starts it.
class EditorAutomation : public Vexa1je3 {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Vexa1je3::SetUp());
    testenv::Child reg;
    ASSERT_TRUE(reg.start(testenv::program("vexa1je3"), {"/Register"}));
    ASSERT_EQ(reg.wait(20000), 0);
    g_got.clear();
  }
  // An editor a client started is ended by its id when a test leaves it.
  void TearDown() override {
    if (HWND main = FindWindow("Vexa1JeV3Class", nullptr)) {
      pid_t pid = 0;
      GetWindowThreadProcessId(main, &pid);
      if (pid > 0) ::kill(pid, SIGKILL);
    }
  }
};

}  // namespace
