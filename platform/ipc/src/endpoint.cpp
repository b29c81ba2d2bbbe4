/*
 * Lets processes exchange window-style messages by slot number. A process claims a slot by locking
 * its file and listens on the matching socket, where one thread reads posted messages and hands
 * each sent message to a thread of its own for the answer. Outgoing posts are queued for one
 * background thread, while sendToSlot opens its own connection and waits. Locks on the slot files
 * tell which slots have a live owner, so slots of ended processes become free without any
 * clean-up.
 */
#include "platform/ipc/endpoint.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/ipc/wire.h"

namespace ipc {

namespace {

// 4 + 4 + 8 + 8 = 24 bytes. encodeMsg and decodeMsg must change together with it, as decodeMsg
// refuses a payload of any other size.
constexpr std::size_t kMsgPayload = 4 + 4 + 8 + 8;

std::string encodeMsg(const RemoteMsg& m) {
  ByteWriter w;
  w.u32(m.hwnd);
  w.u32(m.msg);
  w.u64(m.wparam);
  w.i64(m.lparam);
  return std::move(w.str());
}

bool decodeMsg(std::string_view p, RemoteMsg& m) {
  if (p.size() != kMsgPayload) return false;
  ByteReader r(p);
  m.hwnd = r.u32();
  m.msg = r.u32();
  m.wparam = r.u64();
  m.lparam = r.i64();
  return !r.fail();
}

std::string slotFile(unsigned slot) {
  std::string dir = runtimeSub("slot");
  return dir.empty() ? std::string() : dir + "/" + std::to_string(slot);
}

std::string procPath(unsigned slot) {
  std::string dir = runtimeSub("proc");
  return dir.empty() ? std::string() : dir + "/" + std::to_string(slot);
}

// The mutex guards the fields. Slot 0 means none is claimed, and the lock descriptors stay open
// because closing them would give the slot away.
struct Endpoint {
  std::mutex m;
  unsigned slot = 0;
  bool tried = false;
  int lockFd = -1;
  int sockLockFd = -1;
  int listenFd = -1;
  PostHandler post;
  SendHandler send;
};

Endpoint& ep() {
  static Endpoint* e = new Endpoint;   // lives until exit; threads use it
  return *e;
}

// Connections an endpoint reads at once, at most.
constexpr std::size_t kMaxEndpointConns = 1024;
// Sent messages waiting for their answer at once, at most.
constexpr int kMaxSendThreads = 64;
std::atomic<int> g_sendThreads{0};

// Owns the descriptor it is given and closes it. Without a handler it answers 0, so the sender
// does not have to wait for its timeout.
void serveSend(int fd, RemoteMsg m) {
  SendHandler h;
  {
    std::lock_guard<std::mutex> g(ep().m);
    // Copied so that the handler runs without the lock: it may take long, and it may itself call
    // functions here that lock the endpoint.
    h = ep().send;
  }
  std::int64_t r = h ? h(m) : 0;
  ByteWriter w;
  w.i64(r);
  writeFrame(fd, FrameType::SendReply, w.str(), monoMs() + 5000);
  ::close(fd);
  --g_sendThreads;
}

// Accepts connections and reads posted messages from them. A connection
// that sends anything malformed is closed; the loop itself never stops.
void listenLoop(int lfd) {
  struct Conn {
    int fd;
    FrameDecoder dec;
    bool dead = false;
  };
  std::vector<Conn> conns;
  std::vector<pollfd> pfds;
  char buf[16384];
  for (;;) {
    pfds.clear();
    pfds.push_back({lfd, POLLIN, 0});
    // Entry i of pfds belongs to conns[i - 1]. New connections are added and dead ones erased only
    // after the loop below, which keeps the two in step.
    for (auto& c : conns) pfds.push_back({c.fd, POLLIN, 0});
    int r = ::poll(pfds.data(), pfds.size(), -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::usleep(1000);
      continue;
    }
    for (std::size_t i = 1; i < pfds.size(); ++i) {
      if (!(pfds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Conn& c = conns[i - 1];
      ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        c.dead = true;
        continue;
      }
      c.dec.feed(buf, static_cast<std::size_t>(n));
      Frame f;
      // Posts may arrive several to a read, so the frames are taken until none is complete.
      while (!c.dead && c.dec.next(f)) {
        RemoteMsg m;
        if (!decodeMsg(f.payload, m) || (f.type != FrameType::Post && f.type != FrameType::Send)) {
          c.dead = true;
          break;
        }
        if (f.type == FrameType::Post) {
          PostHandler h;
          {
            std::lock_guard<std::mutex> g(ep().m);
            h = ep().post;
          }
          if (h) h(m);
        } else if (g_sendThreads.load() >= kMaxSendThreads) {
          c.dead = true;   // too many sent messages waiting: refused
          break;
        } else {
          // A sent message waits for its handler: answer it on a thread of
          // its own so the endpoint goes on reading posts. The connection
          // belongs to that thread from here.
          setNonBlocking(c.fd, false);
          ++g_sendThreads;
          std::thread(serveSend, c.fd, m).detach();
          // The descriptor now belongs to serveSend. Without this the sweep below would close it
          // while the answer is still to be written.
          c.fd = -1;
          c.dead = true;
          break;
        }
      }
      if (c.dec.bad()) c.dead = true;
    }
    for (auto& c : conns)
      if (c.dead) closeFd(c.fd);
    std::erase_if(conns, [](const Conn& c) { return c.dead; });
    // Takes one connection per round; poll returns at once while more are waiting.
    if (pfds[0].revents & POLLIN) {
      int fd = acceptChecked(lfd, true);
      if (fd >= 0 && conns.size() >= kMaxEndpointConns) ::close(fd);
      else if (fd >= 0) conns.push_back({fd, FrameDecoder()});
      else if (errno == EMFILE || errno == ENFILE) ::usleep(10000);   // out of descriptors
    }
  }
}

// Outbound posts: one queue and one connection per destination slot, served
// by one thread, so PostMessage never waits for another process.
struct Poster {
  std::mutex m;
  std::condition_variable cv;
  struct Dest {
    std::deque<std::string> q;
    int fd = -1;
  };
  std::map<unsigned, Dest> dests;
  bool started = false;

  void run() {
    std::unique_lock<std::mutex> lk(m);
    for (;;) {
      cv.wait(lk, [&] {
        for (auto& [s, d] : dests)
          if (!d.q.empty()) return true;
        return false;
      });
      // The lock is released during the I/O below, yet d and the iteration stay valid: inserting
      // into a std::map moves no entry, and entries are not erased.
      for (auto& [slot, d] : dests) {
        while (!d.q.empty()) {
          std::string frame = std::move(d.q.front());
          d.q.pop_front();
          int fd = d.fd;
          lk.unlock();
          bool ok = true;
          if (fd < 0) {
            std::string path = procPath(slot);
            fd = path.empty() ? -1 : connectUnix(path, 500);
            ok = fd >= 0;
          }
          if (ok) ok = writeAll(fd, frame.data(), frame.size(), monoMs() + 2000);
          if (!ok && fd >= 0) closeFd(fd);
          lk.lock();
          d.fd = fd;
          // Dropping the queue means a dead destination is paid for once. Up to 500 ms to connect
          // and 2000 ms to write for each of 10 waiting posts could hold up the other slots for 25
          // seconds.
          if (!ok) {
            // The process is gone or does not read: what waits for it goes too.
            d.q.clear();
          }
        }
      }
    }
  }
};

Poster& poster() {
  static Poster* p = new Poster;
  return *p;
}

}  // namespace

// Claims a slot on the first call and returns the same one later. A failed attempt is not
// repeated: tried stays set and the later calls return 0.
unsigned processSlot() {
  Endpoint& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  if (e.slot || e.tried) return e.slot;
  e.tried = true;
  unsigned start = static_cast<unsigned>(getpid()) % kMaxSlot;
  for (unsigned i = 0; i < kMaxSlot; ++i) {
    // Walks through 1 to kMaxSlot from a place given by the process id, so that processes seldom
    // try the same slot first. From start = kMaxSlot - 1 the first slot is kMaxSlot and the next
    // is 1.
    unsigned slot = (start + i) % kMaxSlot + 1;
    std::string path = slotFile(slot);
    if (path.empty()) return 0;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    // A refused lock means the slot has a live owner, so the next one is tried. The kernel drops
    // the lock when its holder ends, even after a crash.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
      ::close(fd);
      return 0;
    }
    std::string sock = procPath(slot);
    int sockLock = -1;
    int lfd = listenUnix(sock, &sockLock);
    if (lfd < 0) {
      ::close(fd);
      return 0;
    }
    e.lockFd = fd;
    e.sockLockFd = sockLock;
    e.listenFd = lfd;
    e.slot = slot;
    std::thread(listenLoop, lfd).detach();
    return slot;
  }
  return 0;
}

// Only looks, and returns 0 when no slot has been claimed yet; processSlot is the one that claims.
unsigned claimedSlot() {
  std::lock_guard<std::mutex> g(ep().m);
  return ep().slot;
}

// Applies to messages handled from now on. A handler already copied by a reading thread may still
// run after this returns.
void setEndpointHandlers(PostHandler post, SendHandler send) {
  std::lock_guard<std::mutex> g(ep().m);
  ep().post = std::move(post);
  ep().send = std::move(send);
}

// True means the message was queued, not that it arrived. False stands for an invalid slot or a
// destination whose queue is full.
bool postToSlot(unsigned slot, const RemoteMsg& msg) {
  if (slot == 0 || slot > kMaxSlot) return false;
  Poster& p = poster();
  std::lock_guard<std::mutex> g(p.m);
  if (!p.started) {
    p.started = true;
    std::thread([&p] { p.run(); }).detach();
  }
  auto& d = p.dests[slot];
  if (d.q.size() >= kMaxQueuedPosts) return false;
  d.q.push_back(encodeFrame(FrameType::Post, encodeMsg(msg)));
  p.cv.notify_one();
  return true;
}

bool sendToSlot(unsigned slot, const RemoteMsg& msg, int timeoutMs, std::int64_t* result) {
  if (slot == 0 || slot > kMaxSlot) return false;
  std::string path = procPath(slot);
  if (path.empty()) return false;
  // Covers both the write and the wait for the answer; a negative timeout counts as 0 here.
  long long deadline = monoMs() + (timeoutMs < 0 ? 0 : timeoutMs);
  int fd = connectUnix(path, timeoutMs);
  if (fd < 0) return false;
  Frame f;
  bool ok = writeFrame(fd, FrameType::Send, encodeMsg(msg), deadline) && readFrame(fd, f, deadline) &&
            f.type == FrameType::SendReply && f.payload.size() == 8;
  ::close(fd);
  if (!ok) return false;
  ByteReader r(f.payload);
  std::int64_t v = r.i64();
  // Written only on success, so after a false return the caller's variable has its old value.
  if (result) *result = v;
  return true;
}

pid_t slotOwner(unsigned slot) {
  if (slot == 0 || slot > kMaxSlot) return 0;
  std::string path = slotFile(slot);
  if (path.empty()) return 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  pid_t pid = 0;
  // The lock decides, not the text: the number of an ended owner stays in the file. A separate
  // open conflicts even with a lock held by this same process, so asking for one's own slot works
  // too.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    char b[32] = {};
    // One byte less than the zeroed buffer is read, so strtol finds an end. A file still empty
    // because its owner is just writing it gives 0.
    ssize_t n = pread(fd, b, sizeof b - 1, 0);
    if (n > 0) pid = static_cast<pid_t>(std::strtol(b, nullptr, 10));
  }
  ::close(fd);
  return pid;
}

}  // namespace ipc
