/*
 * Keeps the process's windows and classes in one registry and gives each thread a queue of posted
 * messages, tasks, paint requests and timers. GetMessage and its relatives take from the queue in
 * a fixed order, and DispatchMessage calls the window's procedure. A message sent to another
 * thread travels as a task that runs there while the sender waits and serves its own tasks; one
 * for another process goes through the ipc endpoint. Top-level windows also leave a small file
 * that FindWindow searches. The registry's lock and a queue's lock are released before any window
 * procedure or task runs.
 */
#include "platform/ui/window.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/hex.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/regmsg.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "wnd_internal.h"

namespace {

// A handle is the process's slot shifted up by kLocalBits, with the window's local id in the low
// bits; this masks out the local id.
constexpr std::uint32_t kLocalMask = (1u << ipc::kLocalBits) - 1;
// Used on both sides: by the process that sends and by the one that serves the message.
constexpr int kRemoteSendTimeoutMs = 10000;

// The test clock, when it runs, stands in for the monotonic one.
std::atomic<bool> g_testClock{false};
// Only meaningful while g_testClock is true.
std::atomic<long long> g_testNow{0};

// All timer and wait deadlines in this file use this clock, so the test clock governs them too.
long long nowMs() {
  if (g_testClock.load()) return g_testNow.load();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Message times are cut to 32 bits and so wrap after about 49.7 days.
std::uint32_t tick() { return static_cast<std::uint32_t>(nowMs()); }

// Only ASCII letters change; other bytes are kept as they are. Null folds to the empty string.
std::string fold(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

struct Task {
  std::function<void()> fn;
  bool isCall = false;   // an automation call: never nested inside another
};

struct Timer {
  HWND hwnd;
  std::uintptr_t id;
  unsigned elapse;
  TIMERPROC proc;
  // A time on the nowMs clock, not a duration.
  long long due;
};

// m guards everything here except efd, which stays fixed, and callDepth. Windows share ownership
// of the queue through their records, so it can outlive its thread.
struct ThreadQueue {
  ThreadQueue() : efd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~ThreadQueue() {
    if (efd >= 0) ::close(efd);
  }
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;
  // Needed because poll cannot wait on a condition variable.
  int efd;   // signalled with each task, for waits that are not on the condition
  std::mutex m;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<Task> tasks;
  std::vector<Timer> timers;
  std::vector<HWND> paint;   // windows with an update region, in the order they got it
  // A flag and not a posted message, so that WM_QUIT can be held back until the posted messages
  // are gone.
  bool quit = false;
  int quitCode = 0;
  // Above 0 while a task marked isCall is running.
  int callDepth = 0;   // owner thread only
};

// Empty until myQueue is first called; code that only wants to know whether it is on the owner
// thread compares with this and creates nothing.
thread_local std::shared_ptr<ThreadQueue> t_queue;
thread_local std::uint32_t t_msgTime = 0;   // GetMessageTime

int waitServing(int fd, short events, int timeoutMs);
void rememberQueue(const std::shared_ptr<ThreadQueue>& q);

// A thread with a queue serves messages sent to it even while it waits in a
// blocking call (a call on an automation object, a SendMessage to another
// process), so two threads sending to each other do not wait for ever.
std::shared_ptr<ThreadQueue> myQueue() {
  if (!t_queue) {
    t_queue = std::make_shared<ThreadQueue>();
    ipc::setThreadWaitHook(waitServing);
    rememberQueue(t_queue);
  }
  return t_queue;
}

// Copied into each window at creation, so windows outlive the unregistering of their class.
struct ClassRec {
  WNDPROC proc = nullptr;
  unsigned style = 0;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
};

// Guarded by the registry's lock. It is kept in a map that may change as soon as the lock is
// released, so callers copy out what they need.
struct WindowRec {
  std::string className;
  std::string title;
  WNDPROC proc = nullptr;
  std::shared_ptr<ui::detail::Wnd> wnd;
  std::shared_ptr<ThreadQueue> owner;
  HWND parent = 0;
  std::intptr_t userData = 0;
  std::string entryPath;   // find-window entry, for top-level windows
};

// The mutex is not recursive and guards every member.
struct Registry {
  std::mutex m;
  std::map<std::string, ClassRec> classes;   // folded name
  std::map<std::uint32_t, WindowRec> windows;   // by local id
  std::uint32_t nextLocal = 0;
  // Counts up to give each timer without a window its own id.
  std::uintptr_t nextThreadTimer = 0x7FFF0000u;
  bool handlersSet = false;
  std::set<std::string> entries;
  std::vector<std::weak_ptr<ThreadQueue>> queues;   // woken when the test clock moves
};

// Never deleted, so removeEntries can still use it at process exit.
Registry& reg() {
  static Registry* r = new Registry;
  return *r;
}

void rememberQueue(const std::shared_ptr<ThreadQueue>& q) {
  Registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  // Queues of ended threads are cleared out here, so the list doesn't grow for ever.
  std::erase_if(r.queues, [](const std::weak_ptr<ThreadQueue>& w) { return w.expired(); });
  r.queues.push_back(q);
}

// Slot 0 belongs to no process, so a handle without a slot is not local, even before this process
// has claimed its own.
bool isLocal(HWND h) {
  unsigned slot = h >> ipc::kLocalBits;
  return slot != 0 && slot == ipc::claimedSlot();
}

// Runs queued tasks; called by the owner thread with the lock held, returns
// with it held. Calls wait while another call runs on this thread.
void runTasks(ThreadQueue& q, std::unique_lock<std::mutex>& lk) {
  for (;;) {
    // Starts from the front each time, because the queue may have changed while the lock was
    // released. With an automation call running, further calls are stepped over but sent messages
    // still run.
    auto it = q.tasks.begin();
    while (it != q.tasks.end() && it->isCall && q.callDepth > 0) ++it;
    if (it == q.tasks.end()) return;
    Task t = std::move(*it);
    q.tasks.erase(it);
    // The task may post or send to this same queue, which would deadlock with the lock held.
    lk.unlock();
    if (t.isCall) ++q.callDepth;
    t.fn();
    if (t.isCall) --q.callDepth;
    lk.lock();
  }
}

// Uses the same rule as runTasks. If the two differed, a waiting thread could spin on a task it
// won't run or sleep on one it should.
bool hasRunnableTask(const ThreadQueue& q) {
  for (const Task& t : q.tasks)
    if (!t.isCall || q.callDepth == 0) return true;
  return false;
}

bool matches(const MSG& m, HWND hwnd, unsigned lo, unsigned hi) {
  if (hwnd && m.hwnd != hwnd) return false;
  // Bounds of 0 and 0 mean no filter. Otherwise both ends are included.
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

void pushPosted(ThreadQueue& q, const MSG& m) {
  std::lock_guard<std::mutex> g(q.m);
  q.posted.push_back(m);
  // Posted messages signal the condition only. They don't wake waitServing, which has no use for
  // them.
  q.cv.notify_all();
}

void pushTask(ThreadQueue& q, Task t) {
  std::lock_guard<std::mutex> g(q.m);
  q.tasks.push_back(std::move(t));
  q.cv.notify_all();
  std::uint64_t one = 1;
  // The result doesn't matter: a write fails for a full counter only when the descriptor is
  // already readable, which is all a waiter needs.
  ssize_t w = ::write(q.efd, &one, sizeof one);
  (void)w;
}

// Sent messages only: automation calls wait until the call this thread
// makes is over, as they wait for any call the thread is serving.
void runSentTasks(ThreadQueue& q) {
  std::unique_lock<std::mutex> lk(q.m);
  for (;;) {
    // Searched afresh after each task, since the one just run may have added or removed others.
    auto it = std::find_if(q.tasks.begin(), q.tasks.end(), [](const Task& t) { return !t.isCall; });
    if (it == q.tasks.end()) return;
    Task t = std::move(*it);
    q.tasks.erase(it);
    lk.unlock();
    t.fn();
    lk.lock();
  }
}

// Waits for fd as poll does, but runs messages sent to this thread in the meantime. Returns 1 when
// fd has an event, 0 on timeout and -1 on error; a negative timeout waits for ever.
int waitServing(int fd, short events, int timeoutMs) {
  // Not myQueue: a thread without a queue has nothing to serve and simply polls.
  std::shared_ptr<ThreadQueue> q = t_queue;
  long long deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  for (;;) {
    if (q) {
      std::uint64_t v;
      // Drained before the tasks run. A task pushed after this read makes the descriptor readable
      // again, so the poll below returns at once; draining afterwards could lose that wake-up.
      ssize_t r = ::read(q->efd, &v, sizeof v);
      (void)r;
      runSentTasks(*q);
    }
    // poll ignores a negative descriptor, which covers a thread without a queue.
    pollfd p[2] = {{fd, events, 0}, {q ? q->efd : -1, POLLIN, 0}};
    int left = -1;
    if (deadline >= 0) {
      // Worked out anew each round, so wake-ups for tasks don't lengthen the total wait. With 500
      // ms allowed and 200 spent, 300 remain.
      long long l = deadline - nowMs();
      left = l <= 0 ? 0 : static_cast<int>(l);
    }
    int r = ::poll(p, 2, left);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Any event counts, errors and hang-ups included; the caller finds out which when it uses fd.
    if (p[0].revents) return 1;
    if (r == 0) return 0;
  }
}

// Runs fn on the record of a window of this process under the registry's
// lock; `none` when there is no such window.
template <typename R, typename F>
R withRecord(HWND h, R none, F fn) {
  // fn must not call withRecord, ownerOf or wndOf, since the lock is already held and is not
  // recursive.
  if (!isLocal(h)) return none;
  Registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  auto it = r.windows.find(h & kLocalMask);
  return it == r.windows.end() ? none : fn(it->second);
}

// Null means that the window is gone or belongs to another process; *proc is then left unchanged.
// The returned pointer keeps the queue alive even if the window goes meanwhile.
std::shared_ptr<ThreadQueue> ownerOf(HWND h, WNDPROC* proc = nullptr) {
  return withRecord(h, std::shared_ptr<ThreadQueue>(), [&](WindowRec& w) {
    if (proc) *proc = w.proc;
    return w.owner;
  });
}

// Every window procedure call goes through here: the layer's own messages
// never reach the procedure.
LRESULT invoke(HWND h, WNDPROC proc, unsigned msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (ui::detail::internalMessage(h, msg, wp, lp, &r)) return r;
  // A null procedure gives 0, as for a window destroyed before its message ran.
  return proc ? proc(h, msg, wp, lp) : 0;
}

// Runs a message on the window's own thread and waits for its result,
// serving what is sent to the waiting thread meanwhile.
LRESULT sendCrossThread(std::shared_ptr<ThreadQueue> target, HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  // The reply is guarded by the waiting thread's own queue lock, so a single wait on its condition
  // covers both the answer and tasks sent to it. That is what lets two threads send to each other:
  // each runs the other's message while it waits for its own.
  auto me = myQueue();
  struct State {
    bool done = false;
    LRESULT result = 0;
  };
  auto st = std::make_shared<State>();
  Task t;
  t.fn = [st, me, h, msg, wp, lp] {
    // Looked up when the task runs, not when it is sent, so a procedure replaced in between is
    // honoured.
    WNDPROC proc = nullptr;
    ownerOf(h, &proc);
    LRESULT r = invoke(h, proc, msg, wp, lp);
    std::lock_guard<std::mutex> g(me->m);
    st->result = r;
    st->done = true;
    me->cv.notify_all();
  };
  // Pushed before the sender takes its own lock, so no thread holds two queue locks at once.
  pushTask(*target, std::move(t));
  std::unique_lock<std::mutex> lk(me->m);
  while (!st->done) {
    if (hasRunnableTask(*me)) {
      runTasks(*me, lk);
      continue;
    }
    // No time limit: the wait lasts until the owner thread serves its queue.
    me->cv.wait(lk);
  }
  return st->result;
}

void onRemotePost(const ipc::RemoteMsg& rm) {
  HWND h = rm.hwnd;
  auto q = ownerOf(h);
  if (!q) return;   // gone: dropped
  MSG m;
  m.hwnd = h;
  m.message = rm.msg;
  m.wParam = static_cast<WPARAM>(rm.wparam);
  m.lParam = static_cast<LPARAM>(rm.lparam);
  // Stamped on arrival, with this process's clock.
  m.time = tick();
  pushPosted(*q, m);
}

std::int64_t onRemoteSend(const ipc::RemoteMsg& rm) {
  HWND h = rm.hwnd;
  auto q = ownerOf(h);
  if (!q) return 0;
  // Has its own lock and condition instead of using the calling thread's queue. Shared ownership
  // matters here: after a timeout the task may still run and write its result when this function
  // has long returned.
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    LRESULT result = 0;
  };
  auto st = std::make_shared<State>();
  Task t;
  unsigned msg = rm.msg;
  WPARAM wp = static_cast<WPARAM>(rm.wparam);
  LPARAM lp = static_cast<LPARAM>(rm.lparam);
  t.fn = [st, h, msg, wp, lp] {
    WNDPROC proc = nullptr;
    ownerOf(h, &proc);
    LRESULT r = invoke(h, proc, msg, wp, lp);
    // The sender may look at the display next.
    ui::detail::flushPresents();
    std::lock_guard<std::mutex> g(st->m);
    st->result = r;
    st->done = true;
    st->cv.notify_all();
  };
  pushTask(*q, std::move(t));
  std::unique_lock<std::mutex> lk(st->m);
  // After 10 seconds the sender gets 0, though the message itself may still be handled later.
  if (!st->cv.wait_for(lk, std::chrono::milliseconds(kRemoteSendTimeoutMs), [&] { return st->done; })) return 0;
  return st->result;
}

void removeEntries() {
  Registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  // Runs at exit, so windows that were not destroyed don't leave entries behind.
  for (const std::string& p : r.entries) ::unlink(p.c_str());
  r.entries.clear();
}

// Claims the process slot and connects the endpoint to the queues; once.
unsigned ensureSlot() {
  unsigned slot = ipc::processSlot();
  if (!slot) return 0;
  Registry& r = reg();
  bool first = false;
  {
    std::lock_guard<std::mutex> g(r.m);
    // Only the first caller sets the handlers and the exit hook. It does so after releasing the
    // lock.
    if (!r.handlersSet) {
      r.handlersSet = true;
      first = true;
      std::random_device rd;
      // The low bit makes the first id nonzero. The random start makes it unlikely that a process
      // reusing a slot hands out the same handles as the one before it.
      r.nextLocal = (rd() & kLocalMask) | 1;
    }
  }
  if (first) {
    ipc::setEndpointHandlers(onRemotePost, onRemoteSend);
    std::atexit(removeEntries);
  }
  return slot;
}

std::string entryDir() { return ipc::runtimeSub("wnd"); }

// "<class in hex>.<handle in hex>" holding "<pid>\n<title in hex>\n".
std::string writeEntry(const std::string& cls, const std::string& title, HWND h) {
  // Class "Ab" with handle 0x00010003 gets the file name "4162.00010003". Hex keeps any byte of a
  // class name legal there, and line breaks in a title from upsetting the body.
  std::string dir = entryDir();
  if (dir.empty()) return {};
  char hx[16];
  snprintf(hx, sizeof hx, "%08x", h);
  std::string path = dir + "/" + plat::toHex(cls) + "." + hx;
  std::string body = std::to_string(getpid()) + "\n" + plat::toHex(title) + "\n";
  // Written aside and then renamed, so a search in another process sees either the whole entry or
  // none.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return {};
  bool ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return {};
  }
  return path;
}

// With nothing to take, what the thread drew goes to the display (outside
// the queue's lock: that may take a round trip). True when it did, so the
// caller looks at the queue again before waiting.
bool showDrawn(std::unique_lock<std::mutex>& lk) {
  if (!ui::detail::presentsPending()) return false;
  lk.unlock();
  ui::detail::flushPresents();
  lk.lock();
  return true;
}

bool nextMessage(ThreadQueue& q, std::unique_lock<std::mutex>& lk, MSG* out, HWND hwnd, unsigned lo, unsigned hi,
                 bool remove, long long* wakeAt) {
  // Fixed order: tasks, posted messages, quit, paint, timers. A paint or timer message is thus
  // given only when no matching posted message waits. The lock is dropped while tasks run, so the
  // lists are read only after that.
  runTasks(q, lk);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!matches(*it, hwnd, lo, hi)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  // Comes after the posted messages, so what was posted before PostQuitMessage is still delivered
  // first.
  if (q.quit && ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
    *out = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, tick()};
    if (remove) q.quit = false;
    return true;
  }
  for (auto it = q.paint.begin(); it != q.paint.end(); ++it) {
    MSG m{*it, WM_PAINT, 0, 0, tick()};
    if (!matches(m, hwnd, lo, hi)) continue;
    *out = m;
    // Taken once per invalidation: a procedure that does not validate is not
    // asked again until the window is invalidated anew.
    if (remove) q.paint.erase(it);
    return true;
  }
  long long now = nowMs();
  *wakeAt = -1;
  for (Timer& t : q.timers) {
    MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), tick()};
    if (t.due <= now && matches(m, hwnd, lo, hi)) {
      *out = m;
      // Counted from now and not from the old due time, so late ticks are not made up. A 100 ms
      // timer due at 1000 but taken at 1350 is next due at 1450.
      if (remove) t.due = now + t.elapse;
      return true;
    }
    if (*wakeAt < 0 || t.due < *wakeAt) *wakeAt = t.due;
  }
  return false;
}

void waitQueue(ThreadQueue& q, std::unique_lock<std::mutex>& lk, long long wakeAt) {
  // Checked again under the lock. A return without a message is allowed, because the callers look
  // again or promise nothing more.
  if (!q.posted.empty() || q.quit || hasRunnableTask(q)) return;
  // Under the test clock a real-time wait would mean nothing, so the thread sleeps until something
  // is queued or advanceTestClock wakes it.
  if (wakeAt < 0 || g_testClock.load()) {
    q.cv.wait(lk);
  } else {
    long long left = wakeAt - nowMs();
    if (left > 0) q.cv.wait_for(lk, std::chrono::milliseconds(left));
  }
}

}  // namespace

unsigned RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
  Registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  // emplace leaves an existing class alone, so registering the same name again, in any letter
  // case, fails with 0.
  auto [it, added] = r.classes.emplace(fold(wc->lpszClassName), ClassRec{wc->lpfnWndProc, wc->style, wc->hbrBackground, wc->hCursor});
  if (!added) return 0;
  // The number of classes, at least 1; it only signals success and can't be used to look a class
  // up.
  return static_cast<unsigned>(r.classes.size());
}

bool UnregisterClass(const char* className) {
  Registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  // Existing windows go on working, as each holds its own copy of the procedure.
  return r.classes.erase(fold(className)) > 0;
}

HWND CreateWindow(const char* className, const char* windowName, HWND parent, void* createParam) {
  return ui::detail::createWindowImpl(className, windowName, parent, createParam, false, nullptr);
}

// With createStruct true, cs must not be null: WM_NCCREATE and WM_CREATE then get a copy of it.
// Otherwise WM_CREATE gets createParam itself.
HWND ui::detail::createWindowImpl(const char* className, const char* windowName, HWND parent, void* createParam,
                                  bool createStruct, const CREATESTRUCTA* cs) {
  unsigned slot = ensureSlot();
  if (!slot) return 0;
  Registry& r = reg();
  HWND h = 0;
  auto owner = myQueue();
  {
    std::lock_guard<std::mutex> g(r.m);
    auto c = r.classes.find(fold(className));
    if (c == r.classes.end()) return 0;
    // Leaves free ids, so the search loop below is sure to end.
    if (r.windows.size() >= kLocalMask - 1) return 0;
    std::uint32_t local;
    // Steps through the local ids, going from the highest back to 1, as 0 would not be a valid id,
    // and skips those in use.
    do {
      local = r.nextLocal;
      r.nextLocal = (r.nextLocal + 1) & kLocalMask;
      if (r.nextLocal == 0) r.nextLocal = 1;
    } while (local == 0 || r.windows.count(local));
    h = (slot << ipc::kLocalBits) | local;
    WindowRec w;
    w.className = className;
    w.title = windowName ? windowName : "";
    w.proc = c->second.proc;
    w.owner = owner;
    w.parent = parent;
    w.wnd = std::make_shared<ui::detail::Wnd>();
    // Stands in when the caller gave no structure: a window with a parent becomes a child, any
    // other a top-level one.
    CREATESTRUCTA plain;
    plain.hwndParent = parent;
    plain.style = parent ? static_cast<LONG>(WS_CHILD) : 0;
    ui::detail::initWnd(*w.wnd, cs ? *cs : plain, c->second.style, c->second.background, c->second.cursor);
    w.wnd->hwnd = (slot << ipc::kLocalBits) | local;
    r.windows.emplace(local, std::move(w));
  }
  // The record must be in the registry by now, and its lock released, so that the handle can be
  // looked up from here and from the procedure.
  ui::detail::afterCreate(h);
  if (!parent) {
    std::string path = writeEntry(className, windowName ? windowName : "", h);
    // The path is noted twice: in the record for DestroyWindow and setTitle, and in the set for
    // removal at exit.
    withRecord(h, 0, [&](WindowRec& w) {
      w.entryPath = path;
      if (!path.empty()) r.entries.insert(path);
      return 0;
    });
  }
  WNDPROC proc = nullptr;
  // Read again, as afterCreate has run since the record was made.
  ownerOf(h, &proc);
  if (createStruct) {
    CREATESTRUCTA c = *cs;
    c.lpCreateParams = createParam;
    LPARAM lp = reinterpret_cast<LPARAM>(&c);
    // Either message can refuse the window: WM_NCCREATE with 0, WM_CREATE with -1. It is then
    // destroyed in the usual way, WM_DESTROY included.
    if (!SendMessage(h, WM_NCCREATE, 0, lp) || SendMessage(h, WM_CREATE, 0, lp) == -1) {
      DestroyWindow(h);
      return 0;
    }
  } else if (proc && invoke(h, proc, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  return h;
}

bool DestroyWindow(HWND hwnd) {
  WNDPROC proc = nullptr;
  auto q = ownerOf(hwnd, &proc);
  // Only the thread that owns the window may destroy it. A thread without a queue owns none.
  if (!q || q != t_queue) return false;
  invoke(hwnd, proc, WM_DESTROY, 0, 0);
  ui::detail::beforeDestroy(hwnd);
  // WM_DESTROY may have replaced the procedure, and WM_NCDESTROY must reach the current one.
  ownerOf(hwnd, &proc);
  invoke(hwnd, proc, WM_NCDESTROY, 0, 0);
  Registry& r = reg();
  {
    std::lock_guard<std::mutex> g(r.m);
    auto it = r.windows.find(hwnd & kLocalMask);
    // A handler above may already have destroyed the window; the inner call did the rest.
    if (it == r.windows.end()) return true;
    if (!it->second.entryPath.empty()) {
      ::unlink(it->second.entryPath.c_str());
      r.entries.erase(it->second.entryPath);
    }
    r.windows.erase(it);
  }
  // Taken only after the registry's lock is released. What was still queued for the window goes
  // now, timers included, so none of it is delivered to a dead handle.
  std::lock_guard<std::mutex> g(q->m);
  std::erase_if(q->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(q->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
  std::erase(q->paint, hwnd);
  return true;
}

bool IsWindow(HWND hwnd) {
  if (!hwnd) return false;
  if (isLocal(hwnd)) return ownerOf(hwnd) != nullptr;
  // For another process only the slot is checked: true means that the process is there, not that
  // this window still exists.
  return ipc::slotOwner(hwnd >> ipc::kLocalBits) != 0;
}

HWND GetParent(HWND hwnd) {
  // Gives 0 for a top-level window and also for a window of another process.
  return withRecord(hwnd, HWND{0}, [](WindowRec& w) { return w.parent; });
}

namespace {

// The slot a window-long index names; null for an unknown index.
std::intptr_t* longSlot(WindowRec& w, int index, std::intptr_t& scratch) {
  // Only the user data is returned in place. The others are copied into scratch, so a write
  // through the pointer would be lost; SetWindowLongPtr therefore stores each one itself.
  switch (index) {
    case GWLP_USERDATA: return &w.userData;
    case GWLP_WNDPROC: scratch = reinterpret_cast<std::intptr_t>(w.proc); return &scratch;
    case GWLP_ID: scratch = w.wnd->id; return &scratch;
    case GWL_STYLE: scratch = static_cast<std::intptr_t>(w.wnd->style); return &scratch;
    case GWL_EXSTYLE: scratch = static_cast<std::intptr_t>(w.wnd->exStyle); return &scratch;
  }
  return nullptr;
}

}  // namespace

std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value) {
  return withRecord(hwnd, std::intptr_t{0}, [&](WindowRec& w) -> std::intptr_t {
    std::intptr_t scratch = 0;
    std::intptr_t* slot = longSlot(w, index, scratch);
    if (!slot) return 0;
    // Copied before the switch, since for the user data the slot is the very field that is about
    // to change.
    std::intptr_t old = *slot;
    switch (index) {
      case GWLP_USERDATA: w.userData = value; break;
      // A null procedure is ignored, but the call still returns the current one.
      case GWLP_WNDPROC: if (value) w.proc = reinterpret_cast<WNDPROC>(value); break;
      case GWLP_ID: w.wnd->id = static_cast<int>(value); break;
      // Visibility changes through ShowWindow, which keeps WS_VISIBLE itself.
      case GWL_STYLE:
        // Takes all bits from the value except WS_VISIBLE, which stays as it is. A visible window
        // (0x10000000) given 0x40000000 ends with 0x50000000.
        w.wnd->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w.wnd->style & WS_VISIBLE);
        break;
      case GWL_EXSTYLE: w.wnd->exStyle = static_cast<DWORD>(value); break;
    }
    return old;
  });
}

std::intptr_t GetWindowLongPtr(HWND hwnd, int index) {
  return withRecord(hwnd, std::intptr_t{0}, [&](WindowRec& w) {
    std::intptr_t scratch = 0;
    std::intptr_t* slot = longSlot(w, index, scratch);
    return slot ? *slot : 0;
  });
}

// The return value is the process id as well, the same as *pid; 0 if there is no such window or
// process.
pid_t GetWindowThreadProcessId(HWND hwnd, pid_t* pid) {
  pid_t p = 0;
  if (isLocal(hwnd)) p = ownerOf(hwnd) ? getpid() : 0;
  else if (hwnd) p = ipc::slotOwner(hwnd >> ipc::kLocalBits);
  if (pid) *pid = p;
  return p;
}

LRESULT SendMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return 0;
  if (isLocal(hwnd)) {
    WNDPROC proc = nullptr;
    auto q = ownerOf(hwnd, &proc);
    if (!q) return 0;
    // On the owner's own thread the procedure runs directly, ahead of anything queued. A thread
    // without a queue never matches and takes the cross-thread way.
    if (q == t_queue) return invoke(hwnd, proc, msg, wParam, lParam);
    return sendCrossThread(q, hwnd, msg, wParam, lParam);
  }
  // Only the numbers travel, so a pointer in either parameter means nothing to the other process.
  ipc::RemoteMsg m{hwnd, msg, static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)};
  std::int64_t r = 0;
  // A failed or timed-out send gives 0, which the caller can't tell from a procedure that returned
  // 0.
  if (!ipc::sendToSlot(hwnd >> ipc::kLocalBits, m, kRemoteSendTimeoutMs, &r)) return 0;
  return static_cast<LRESULT>(r);
}

bool PostMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) {
    // Without a window the message goes to the caller's own queue, and DispatchMessage will pass
    // it to no procedure.
    pushPosted(*myQueue(), MSG{0, msg, wParam, lParam, tick()});
    return true;
  }
  if (isLocal(hwnd)) {
    auto q = ownerOf(hwnd);
    if (!q) return false;   // gone: nothing happens
    pushPosted(*q, MSG{hwnd, msg, wParam, lParam, tick()});
    return true;
  }
  ipc::RemoteMsg m{hwnd, msg, static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)};
  return ipc::postToSlot(hwnd >> ipc::kLocalBits, m);
}

void PostQuitMessage(int exitCode) {
  auto q = myQueue();
  std::lock_guard<std::mutex> g(q->m);
  // Calling this twice before the quit is taken leaves one WM_QUIT, with the later code.
  q->quit = true;
  q->quitCode = exitCode;
  q->cv.notify_all();
}

int GetMessage(MSG* msg, HWND hwnd, unsigned filterMin, unsigned filterMax) {
  if (!msg) return -1;
  auto q = myQueue();
  std::unique_lock<std::mutex> lk(q->m);
  for (;;) {
    long long wakeAt = -1;
    if (nextMessage(*q, lk, msg, hwnd, filterMin, filterMax, true, &wakeAt)) {
      t_msgTime = msg->time;
      // Still under the queue's lock. It brings the key states up to this message, so GetKeyState
      // is right when the message is handled.
      ui::detail::messageTaken(*msg);
      return msg->message == WM_QUIT ? 0 : 1;
    }
    // Flushing released the lock, so something may have arrived: look again before sleeping.
    if (showDrawn(lk)) continue;
    waitQueue(*q, lk, wakeAt);
  }
}

bool PeekMessage(MSG* msg, HWND hwnd, unsigned filterMin, unsigned filterMax, unsigned removeFlag) {
  MSG dummy;
  auto q = myQueue();
  std::unique_lock<std::mutex> lk(q->m);
  long long wakeAt = -1;
  MSG* out = msg ? msg : &dummy;
  // Sent messages and tasks run here even when nothing is taken.
  bool got = nextMessage(*q, lk, out, hwnd, filterMin, filterMax, (removeFlag & PM_REMOVE) != 0, &wakeAt);
  if (!got) showDrawn(lk);
  if (got) t_msgTime = out->time;
  // A message that stays in the queue has not been taken, so the key states must not move yet.
  if (got && (removeFlag & PM_REMOVE)) ui::detail::messageTaken(*out);
  return got;
}

bool WaitMessage() {
  auto q = myQueue();
  std::unique_lock<std::mutex> lk(q->m);
  MSG m;
  long long wakeAt = -1;
  // Looks without removing, so the message is still there for the GetMessage that follows.
  if (nextMessage(*q, lk, &m, 0, 0, 0, false, &wakeAt)) return true;
  if (showDrawn(lk) && nextMessage(*q, lk, &m, 0, 0, 0, false, &wakeAt)) return true;
  waitQueue(*q, lk, wakeAt);
  runTasks(*q, lk);
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with its own callback skips the window procedure, and needs no window at all.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, tick());
    return 0;
  }
  if (!msg->hwnd) return 0;
  WNDPROC proc = nullptr;
  auto q = ownerOf(msg->hwnd, &proc);
  if (!q) return 0;
  return invoke(msg->hwnd, proc, msg->message, msg->wParam, msg->lParam);
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, unsigned elapse, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    q = ownerOf(hwnd);
    if (!q) return 0;
  } else {
    q = myQueue();
    std::lock_guard<std::mutex> g(reg().m);
    // The given id is ignored when there is no window: each call makes a new timer, and only the
    // returned id can stop it.
    id = ++reg().nextThreadTimer;
  }
  // A period of 0 would leave the timer due at every look.
  if (elapse == 0) elapse = 1;
  std::lock_guard<std::mutex> g(q->m);
  // Setting a timer that exists restarts it with the new period and callback instead of adding a
  // second.
  for (Timer& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = nowMs() + elapse;
      // A sleeping owner may have planned its wait without this due time and must work it out
      // again.
      q->cv.notify_all();
      // 0 means failure, so a window's timer with id 0 reports 1, though it is still stored and
      // killed as 0.
      return id ? id : 1;
    }
  }
  q->timers.push_back(Timer{hwnd, id, elapse, proc, nowMs() + elapse});
  q->cv.notify_all();
  return id ? id : 1;
}

bool KillTimer(HWND hwnd, std::uintptr_t id) {
  // A timer without a window lives in its thread's queue, so only the thread that set it can stop
  // it.
  std::shared_ptr<ThreadQueue> q = hwnd ? ownerOf(hwnd) : myQueue();
  if (!q) return false;
  std::lock_guard<std::mutex> g(q->m);
  auto n = std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // A WM_TIMER already taken from the queue is not recalled, as elsewhere.
  return n > 0;
}

unsigned RegisterWindowMessage(const char* name) { return ipc::registeredMessage(name ? name : ""); }

HWND FindWindow(const char* className, const char* windowName) {
  if (!className || !*className) return 0;
  std::string dir = entryDir();
  if (dir.empty()) return 0;
  std::string prefix = plat::toHex(fold(className));
  std::string wantTitle = windowName ? plat::toHex(windowName) : std::string();
  // Entry names carry the class as registered; compare folded.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
  }
  HWND best = 0;
  for (const std::string& n : names) {
    std::size_t dot = n.rfind('.');
    // Nine characters are the dot and eight hex digits, which also skips the temporary files of
    // writeEntry, whose last part is ".tmp".
    if (dot == std::string::npos || n.size() - dot != 9) continue;
    // fold the hex-coded class: decode, fold, re-encode
    std::string cls;
    if (!plat::fromHex(std::string_view(n).substr(0, dot), cls) || plat::toHex(fold(cls.c_str())) != prefix) continue;
    HWND h = static_cast<HWND>(std::strtoul(n.c_str() + dot + 1, nullptr, 16));
    std::string path = dir + "/" + n;
    std::string body;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      char buf[1024];
      std::size_t got = std::fread(buf, 1, sizeof buf, f);
      body.assign(buf, got);
      std::fclose(f);
    } else {
      continue;
    }
    std::size_t nl = body.find('\n');
    pid_t pid = static_cast<pid_t>(std::strtol(body.c_str(), nullptr, 10));
    // In this process the window itself must exist. For another, the slot must still belong to the
    // pid in the file, so an entry doesn't count once a new process has taken the slot.
    bool alive = pid > 0 && (pid == getpid() ? ownerOf(h) != nullptr : ipc::slotOwner(h >> ipc::kLocalBits) == pid);
    if (!alive) {
      ::unlink(path.c_str());   // left by a dead process
      continue;
    }
    if (windowName) {
      std::string title = nl == std::string::npos ? "" : body.substr(nl + 1);
      while (!title.empty() && title.back() == '\n') title.pop_back();
      // Titles are compared in their hex form and must match exactly, letter case included; only
      // the class ignores case.
      if (title != wantTitle) continue;
    }
    // Takes the highest handle, so the answer doesn't depend on the order in which the directory
    // lists its files.
    if (!best || h > best) best = h;
  }
  return best;
}

namespace ui {

ipc::UiInvoker currentThreadInvoker() {
  // A weak reference, so a kept invoker doesn't hold the queue of an ended thread.
  std::weak_ptr<ThreadQueue> wq = myQueue();
  return [wq](std::function<void()> fn) {
    auto q = wq.lock();
    if (!q) return;   // the thread has ended: nothing can serve the task
    Task t;
    t.fn = std::move(fn);
    // Marks it as an automation call, which runTasks won't start inside another one.
    t.isCall = true;
    pushTask(*q, std::move(t));
  };
}

}  // namespace ui

namespace ui::detail {

// The shared pointer keeps the object valid for the caller even if the window is destroyed
// meanwhile.
std::shared_ptr<Wnd> wndOf(HWND h) {
  return withRecord(h, std::shared_ptr<Wnd>(), [](WindowRec& w) { return w.wnd; });
}

void queuePaint(HWND h, bool on) {
  auto q = ownerOf(h);
  if (!q) return;
  std::lock_guard<std::mutex> g(q->m);
  // A window is listed at most once, and invalidating it again keeps its place in the order.
  auto it = std::find(q->paint.begin(), q->paint.end(), h);
  if (on && it == q->paint.end()) {
    q->paint.push_back(h);
    q->cv.notify_all();
  } else if (!on && it != q->paint.end()) {
    q->paint.erase(it);
  }
}

long long clockMs() { return nowMs(); }

bool postNext(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!isLocal(hwnd)) return PostMessage(hwnd, msg, wParam, lParam);
  auto q = ownerOf(hwnd);
  if (!q) return false;
  // Only the owner thread may put a message in front; from elsewhere it is posted in the usual
  // way.
  if (q != t_queue) return PostMessage(hwnd, msg, wParam, lParam);
  std::lock_guard<std::mutex> g(q->m);
  // Goes before all posted messages, so of two calls the later message is taken first.
  q->posted.push_front(MSG{hwnd, msg, wParam, lParam, tick()});
  q->cv.notify_all();
  return true;
}

// A snapshot in order of local id; windows may come and go once the lock is released.
std::vector<HWND> topLevelWindows() {
  Registry& r = reg();
  std::vector<HWND> out;
  unsigned slot = ipc::claimedSlot();
  std::lock_guard<std::mutex> g(r.m);
  for (auto& [local, w] : r.windows)
    if (w.wnd && !w.wnd->child()) out.push_back((slot << ipc::kLocalBits) | local);
  return out;
}

void setTitle(HWND h, const std::string& title) {
  std::string cls, entry;
  // The values are copied out so that the file is written without holding the registry's lock.
  withRecord(h, 0, [&](WindowRec& w) {
    w.title = title;
    cls = w.className;
    entry = w.entryPath;
    return 0;
  });
  // FindWindow by title sees the new one.
  if (!entry.empty()) writeEntry(cls, title, h);
}

std::string titleOf(HWND h) {
  return withRecord(h, std::string(), [](WindowRec& w) { return w.title; });
}

}  // namespace ui::detail

int GetClassNameA(HWND hwnd, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  std::string c = withRecord(hwnd, std::string(), [](WindowRec& w) { return w.className; });
  // Room is kept for the ending zero: a buffer of 4 turns "Button" into "But" and gives 3.
  int n = std::min(static_cast<int>(c.size()), size - 1);
  std::memcpy(buf, c.data(), n);
  buf[n] = 0;
  return n;
}

LONG GetMessageTime() { return static_cast<LONG>(t_msgTime); }

namespace ui {

void useTestClock(bool on) {
  if (on && !g_testClock.load()) {
    // Set before the flag, so the test clock carries on from the real time and running timers see
    // no jump. Turning it on twice leaves it as it is.
    g_testNow.store(nowMs());
    g_testClock.store(true);
  } else if (!on) {
    g_testClock.store(false);
  }
}

void advanceTestClock(unsigned ms) {
  g_testNow.fetch_add(ms);
  Registry& r = reg();
  // Strong references are collected first and the registry's lock released, so it is never held
  // together with a queue's.
  std::vector<std::shared_ptr<ThreadQueue>> qs;
  {
    std::lock_guard<std::mutex> g(r.m);
    for (auto& w : r.queues)
      if (auto q = w.lock()) qs.push_back(q);
  }
  for (auto& q : qs) {
    // Taking each lock makes sure that a thread between its check and its wait doesn't miss the
    // wake-up; it then finds the timers that have become due.
    std::lock_guard<std::mutex> g(q->m);
    q->cv.notify_all();
  }
}

}  // namespace ui
