// One client connection of the server tests: the automation driver, the id
// its Init gave, and the calls the tests make most.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/dispid.h"
#include "common/error_codes.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/ui/window.h"

namespace servertest {

// A WM_COMMAND that reached a notify window.
struct Command {
  HWND wnd;
  WPARAM w;
  LPARAM l;
};
inline std::vector<Command> gCommands;

inline LRESULT notifyProc(HWND h, unsigned msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND) gCommands.push_back({h, w, l});
  return 0;
}

// A window that records the WM_COMMANDs posted to it.
inline HWND makeNotifyWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = notifyProc;
    wc.lpszClassName = "SrvTestNotify";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindow("SrvTestNotify", "notify");
}

// Pumps messages until a WM_COMMAND arrives for wnd (true) or timeoutMs.
inline bool waitForCommand(HWND wnd, Command* got, int timeoutMs) {
  long long end = ipc::monoMs() + timeoutMs;
  while (ipc::monoMs() < end) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    for (std::size_t i = 0; i < gCommands.size(); ++i)
      if (gCommands[i].wnd == wnd) {
        if (got) *got = gCommands[i];
        gCommands.erase(gCommands.begin() + static_cast<long>(i));
        return true;
      }
    usleep(1000);
  }
  return false;
}

struct ClientBase {
  ipc::CDispatchDriver d;
  int id = 0;

  template <class... A>
  int call(common::ServerDispid m, A&&... a) {
    return d.InvokeHelper(common::dispid(m), std::forward<A>(a)...);
  }
  // TranslateSimple with a 1024-byte buffer of which *length = room.
  int translateText(const std::string& text, std::string* english, int notify, int mode, int room) {
    std::vector<char> buf(1024, 0), marks(200, 0);
    std::int32_t len = room;
    int r = call(common::ServerDispid::TranslateSimple, id, mode, text, &len, ipc::DispBuffer{buf.data(), 1024},
                 ipc::DispBuffer{marks.data(), 200}, notify);
    if (english) english->assign(buf.data(), strnlen(buf.data(), buf.size()));
    return r;
  }
  int trnTxt(std::string* english) {
    std::vector<char> buf(1024, 0);
    std::int32_t len = 1024;
    int r = call(common::ServerDispid::GetTrnTxt, id, &len, ipc::DispBuffer{buf.data(), 1024});
    english->assign(buf.data(), strnlen(buf.data(), buf.size()));
    return r;
  }
  // room: the *length passed; cap: the buffer's size (room when 0).
  int fetchTranData(std::string* english, std::int32_t room, std::int32_t* lenOut, std::uint32_t cap) {
    if (cap == 0) cap = static_cast<std::uint32_t>(room);
    std::vector<char> buf(cap + 1, 0);
    std::int32_t len = room;
    int r = call(common::ServerDispid::GetTranData, id, &len, ipc::DispBuffer{buf.data(), cap});
    if (english) english->assign(buf.data(), strnlen(buf.data(), cap));
    if (lenOut) *lenOut = len;
    return r;
  }
  int info(std::vector<std::uint8_t>* block, std::int32_t room = 10240) {
    block->assign(static_cast<std::size_t>(room), 0);
    std::vector<char> marks(200, 0);
    std::int32_t len = room;
    int r = call(common::ServerDispid::GetInfo, id, &len,
                 ipc::DispBuffer{reinterpret_cast<char*>(block->data()), static_cast<std::uint32_t>(room)},
                 ipc::DispBuffer{marks.data(), 200});
    if (r >= 0) block->resize(static_cast<std::size_t>(len));
    return r;
  }
  // Retries a call that the gate refuses with -104 while a stuck translation ends.
  template <class F>
  static int waitWhileBusy(F f, int timeoutMs) {
    long long end = ipc::monoMs() + timeoutMs;
    int r;
    while ((r = f()) == common::kErrBusy && ipc::monoMs() < end) usleep(5000);
    return r;
  }
};

// A client in a process of its own: autocall on the server's object, reading
// its calls from a pipe, so that a test can kill it mid-call.
struct ClientProcess {
  pid_t pid = -1;
  int input = -1;  // the write end of autocall's standard input

  // Starts `exe` (autocall) on progId with its output discarded.
  bool start(const std::string& exe, const std::string& progId) {
    int in[2];
    if (pipe(in) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::string program = exe, object = progId;
    char* argv[] = {program.data(), object.data(), nullptr};
    bool started = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    input = in[1];
    return started;
  }
  // Writes calls, a line each, to its input.
  bool send(const std::string& calls) {
    return write(input, calls.data(), calls.size()) == static_cast<ssize_t>(calls.size());
  }
  void kill() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (input >= 0) close(input);
    pid = input = -1;
  }
  ~ClientProcess() { kill(); }
};

}  // namespace servertest
