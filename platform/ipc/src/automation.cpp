/*
 * Carries method calls from a client process to an object in a server process over a Unix-domain
 * socket. On the client, CDispatchDriver finds or starts a server and invoke writes one Call
 * frame, then blocks for its Reply. On the server, one I/O thread polls the connections and
 * decodes calls, and the invoker runs the handler elsewhere. The answer returns through
 * queueReply, which sends directly and leaves any remainder to the I/O thread. The mutex in Impl
 * guards the state these threads share, and tasks that run after revoke find it stopping and do
 * nothing.
 */
#include "platform/ipc/automation.h"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/ipc/wire.h"
#include "platform/process.h"

namespace ipc {

// ---- wire form -------------------------------------------------------------
//
// Call:  u32 call id, i32 dispid, u16 argc, then per argument u8 type and
//        Long i32 | String blob | Buffer u32 capacity + blob (content, at most
//        capacity) | LongRef i32 | ShortRef i16.
// Reply: u32 call id, i32 dispatch status, i32 method status, u16 count, then
//        per by-reference argument (in argument order) u8 position, u8 type and
//        LongRef i32 | ShortRef i16 | Buffer blob; then, when the method
//        gave a string result, u8 8 and its blob.
// A buffer travels without its trailing zero bytes; the receiver restores
// them, so each side sees the whole buffer.

namespace {

// The mark of a string result in a reply (the BSTR variant type).
constexpr std::uint8_t kStringResultMark = 8;

// Cuts only the zeros at the end; inner ones stay. The four bytes 'a', 0, 'b', 0 give 3, and an
// all-zero buffer gives 0.
std::size_t trimmedLen(const char* p, std::size_t n) {
  while (n > 0 && p[n - 1] == 0) --n;
  return n;
}

// encodeReply and decodeReply both count with this test, so both sides agree on how many values a
// successful reply carries.
bool isByRef(ArgType t) { return t == ArgType::Buffer || t == ArgType::LongRef || t == ArgType::ShortRef; }

}  // namespace

// The caller limits the argument count and sizes first, as invoke does; here the count is simply
// narrowed to 16 bits. A call with a single Long takes 4 + 4 + 2 + 1 + 4 = 15 bytes.
std::string encodeCall(std::uint32_t callId, std::int32_t dispid, const std::vector<ClientArg>& args) {
  ByteWriter w;
  w.u32(callId);
  w.i32(dispid);
  w.u16(static_cast<std::uint16_t>(args.size()));
  for (const ClientArg& a : args) {
    w.u8(static_cast<std::uint8_t>(a.type));
    switch (a.type) {
      case ArgType::Long: w.i32(a.l); break;
      case ArgType::String: w.blob(a.str); break;
      case ArgType::Buffer:
        // The capacity travels apart from the trimmed content, because the receiver needs it to
        // rebuild the full buffer and to know how much the method may write.
        w.u32(a.cap);
        w.blob(std::string_view(a.buf, a.buf ? trimmedLen(a.buf, a.cap) : 0));
        break;
      // A null reference is sent as 0, and decodeReply later skips the write for it, so a caller
      // may pass null for a value it does not want.
      case ArgType::LongRef: w.i32(a.lref ? *a.lref : 0); break;
      case ArgType::ShortRef: w.i16(a.sref ? *a.sref : 0); break;
    }
  }
  return std::move(w.str());
}

// Returns false on an unknown type, a broken limit, missing bytes or bytes left over. The output
// may then be half filled, so the caller must drop it; the server closes the connection in that
// case.
bool decodeCall(std::string_view payload, std::uint32_t& callId, std::int32_t& dispid, DispParams& out) {
  ByteReader r(payload);
  callId = r.u32();
  dispid = r.i32();
  std::uint16_t n = r.u16();
  if (r.fail() || n > kMaxArgs) return false;
  out.args.clear();
  out.args.reserve(n);
  // A buffer of zeros costs few bytes on the wire but its whole capacity in memory here. The
  // running total therefore limits what one small call can make the server allocate, on top of the
  // limit per buffer.
  std::size_t bufferTotal = 0;
  for (unsigned i = 0; i < n; ++i) {
    CallArg a;
    std::uint8_t t = r.u8();
    switch (t) {
      case 1: a.type = ArgType::Long; a.l = r.i32(); break;
      case 2: a.type = ArgType::String; a.bytes.assign(r.blob(kMaxStringBytes)); break;
      case 3: {
        a.type = ArgType::Buffer;
        std::uint32_t cap = r.u32();
        if (r.fail() || cap > kMaxBufferBytes) return false;
        bufferTotal += cap;
        if (bufferTotal > 4 * kMaxBufferBytes) return false;
        std::string_view content = r.blob(cap);
        if (r.fail()) return false;
        a.bytes.assign(content);
        // Puts back the zeros the sender trimmed: capacity 8 with 3 bytes of content becomes 3
        // bytes and 5 zeros. From here bytes.size() is the capacity, which BufferCapacity relies
        // on.
        a.bytes.resize(cap, '\0');
        break;
      }
      case 4: a.type = ArgType::LongRef; a.l = r.i32(); break;
      case 5: a.type = ArgType::ShortRef; a.s = r.i16(); break;
      default: return false;
    }
    if (r.fail()) return false;
    out.args.push_back(std::move(a));
  }
  return r.atEnd();
}

// Takes the parameters after the handler has run, so the by-reference values are the changed ones.
// For the arguments Long, Buffer, LongRef the count is 2 and the positions sent are 1 and 2.
std::string encodeReply(std::uint32_t callId, std::int32_t scode, std::int32_t status, const DispParams& p) {
  ByteWriter w;
  w.u32(callId);
  w.i32(scode);
  w.i32(status);
  std::uint16_t n = 0;
  // A failed dispatch sends a count of 0 and no values, so what a handler changed before it threw
  // does not reach the client.
  if (scode == DISP_S_OK)
    for (const CallArg& a : p.args) n += isByRef(a.type);
  w.u16(n);
  if (n != 0)
    for (std::size_t i = 0; i < p.args.size(); ++i) {
      const CallArg& a = p.args[i];
      if (!isByRef(a.type)) continue;
      // The position travels in one byte, so kMaxArgs must not grow past 256.
      w.u8(static_cast<std::uint8_t>(i));
      w.u8(static_cast<std::uint8_t>(a.type));
      if (a.type == ArgType::LongRef) w.i32(a.l);
      else if (a.type == ArgType::ShortRef) w.i16(a.s);
      else w.blob(std::string_view(a.bytes.data(), trimmedLen(a.bytes.data(), a.bytes.size())));
    }
  // A string result follows, marked with the BSTR variant type.
  if (scode == DISP_S_OK && p.hasStringResult) {
    w.u8(kStringResultMark);
    // Longer strings are cut to the same limit decodeReply reads with.
    w.blob(std::string_view(p.stringResult).substr(0, kMaxStringBytes));
  }
  return std::move(w.str());
}

// Needs the same argument list that was encoded into the call, since positions, types and buffer
// capacities are checked against it. On a failure status it returns true without touching the
// arguments or stringResult, and the caller has to look at scode.
bool decodeReply(std::string_view payload, std::uint32_t callId, std::int32_t& scode, std::int32_t& status,
                 std::vector<ClientArg>& args, std::string* stringResult) {
  ByteReader r(payload);
  std::uint32_t id = r.u32();
  scode = r.i32();
  status = r.i32();
  std::uint16_t n = r.u16();
  if (r.fail() || id != callId) return false;
  std::size_t expected = 0;
  for (const ClientArg& a : args) expected += isByRef(a.type);
  if (scode != DISP_S_OK) return n == 0 && r.atEnd();
  // An equal count, strictly rising positions and matching by-reference types together mean that
  // each by-reference argument gets exactly one value.
  if (n != expected) return false;
  // Read everything first, then write: a bad reply changes none of the
  // caller's variables.
  struct Val {
    std::size_t pos;
    std::int32_t l;
    std::int16_t s;
    std::string_view b;
  };
  // The buffer values are views into payload, not copies, so payload must stay alive until the
  // write loop below is done.
  std::vector<Val> vals;
  std::size_t last = 0;
  for (unsigned k = 0; k < n; ++k) {
    std::size_t pos = r.u8();
    std::uint8_t t = r.u8();
    // The k > 0 test lets the first value have position 0, which would otherwise fail against the
    // initial last of 0. Positions 2 then 1 are refused, as is 1 twice.
    if (r.fail() || pos >= args.size() || (k > 0 && pos <= last) ||
        static_cast<std::uint8_t>(args[pos].type) != t)
      return false;
    last = pos;
    Val v{pos, 0, 0, {}};
    if (args[pos].type == ArgType::LongRef) v.l = r.i32();
    else if (args[pos].type == ArgType::ShortRef) v.s = r.i16();
    else if (args[pos].type == ArgType::Buffer) v.b = r.blob(args[pos].cap);
    else return false;
    if (r.fail()) return false;
    vals.push_back(v);
  }
  std::string_view result;
  // The string result is optional and has no flag in the header; bytes left after the last value
  // are what announce it.
  if (!r.atEnd()) {
    if (r.u8() != kStringResultMark) return false;
    result = r.blob(kMaxStringBytes);
    if (r.fail() || !r.atEnd()) return false;
  }
  // Without a string result the caller's string becomes empty, so no text from an earlier call
  // remains in it.
  if (stringResult) stringResult->assign(result.data(), result.size());
  for (const Val& v : vals) {
    ClientArg& a = args[v.pos];
    if (a.type == ArgType::LongRef) {
      if (a.lref) *a.lref = v.l;
    } else if (a.type == ArgType::ShortRef) {
      if (a.sref) *a.sref = v.s;
    } else if (a.buf) {
      std::memcpy(a.buf, v.b.data(), v.b.size());
      // The rest of the buffer is cleared because the server trimmed it: with capacity 8 and 3
      // bytes received, the last 5 are set to 0 and the old contents are gone.
      std::memset(a.buf + v.b.size(), 0, a.cap - v.b.size());
    }
  }
  return true;
}

// ---- DispParams ------------------------------------------------------------

ArgType DispParams::type(std::size_t i) const {
  // An index past the end is reported as a wrong argument count, so a handler that skips expect
  // still gives the client a fitting error.
  if (i >= args.size()) throw DispatchFault(DISP_E_BADPARAMCOUNT);
  return args[i].type;
}
void DispParams::expect(std::size_t n) const {
  if (args.size() != n) throw DispatchFault(DISP_E_BADPARAMCOUNT);
}
// Accepts the two reference types as well, so a handler can read the incoming value of a
// by-reference argument; a ShortRef is widened to 32 bits.
std::int32_t DispParams::Long(std::size_t i) const {
  ArgType t = type(i);
  if (t == ArgType::Long || t == ArgType::LongRef) return args[i].l;
  if (t == ArgType::ShortRef) return args[i].s;
  throw DispatchFault(DISP_E_TYPEMISMATCH);
}
std::string_view DispParams::String(std::size_t i) const {
  if (type(i) != ArgType::String) throw DispatchFault(DISP_E_TYPEMISMATCH);
  return args[i].bytes;
}
// Points straight into the stored argument, which encodeReply reads afterwards. The handler may
// write up to BufferCapacity bytes, and the pointer holds only while args is left unchanged.
char* DispParams::Buffer(std::size_t i) {
  if (type(i) != ArgType::Buffer) throw DispatchFault(DISP_E_TYPEMISMATCH);
  return args[i].bytes.data();
}
std::uint32_t DispParams::BufferCapacity(std::size_t i) const {
  if (type(i) != ArgType::Buffer) throw DispatchFault(DISP_E_TYPEMISMATCH);
  return static_cast<std::uint32_t>(args[i].bytes.size());
}
// The reference goes to the stored value itself, so assigning to it is all a handler does to
// return a result through this argument.
std::int32_t& DispParams::LongRef(std::size_t i) {
  if (type(i) != ArgType::LongRef) throw DispatchFault(DISP_E_TYPEMISMATCH);
  return args[i].l;
}
std::int16_t& DispParams::ShortRef(std::size_t i) {
  if (type(i) != ArgType::ShortRef) throw DispatchFault(DISP_E_TYPEMISMATCH);
  return args[i].s;
}

// ---- own-thread invoker ------------------------------------------------------

UiInvoker ownThreadInvoker() {
  // Shared by the thread and the invoker through a shared_ptr, so the queue lives until both have
  // let go of it, whichever is last.
  struct Q {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> q;
  };
  auto q = std::make_shared<Q>();
  // The thread captures only the queue and not the Stopper. If it held the Stopper too, the last
  // copy would never go and the thread would not end.
  std::thread([q] {
    for (;;) {
      // Lives outside the locked block, so the task and its captures are destroyed with the mutex
      // free. A task may hold the last copy of the invoker, and ~Stopper locks the same mutex.
      std::function<void()> f;
      {
        std::unique_lock<std::mutex> lk(q->m);
        q->cv.wait(lk, [&] { return !q->q.empty(); });
        f = std::move(q->q.front());
        q->q.pop_front();
      }
      if (!f) return;   // an empty task ends the thread
      f();
    }
  }).detach();
  // The thread ends when the last copy of the invoker goes.
  struct Stopper {
    explicit Stopper(std::shared_ptr<Q> qq) : q(std::move(qq)) {}
    Stopper(const Stopper&) = delete;
    Stopper& operator=(const Stopper&) = delete;
    std::shared_ptr<Q> q;
    ~Stopper() {
      std::lock_guard<std::mutex> g(q->m);
      // The end mark goes behind the tasks already queued, so those still run first.
      q->q.push_back(nullptr);
      q->cv.notify_one();
    }
  };
  // Held by shared_ptr because std::function copies its target; the copies of the invoker share
  // one Stopper, and only the last one to go queues the end mark.
  auto stop = std::make_shared<Stopper>(q);
  return [q, stop](std::function<void()> f) {
    std::lock_guard<std::mutex> g(q->m);
    q->q.push_back(std::move(f));
    q->cv.notify_one();
  };
}

// ---- ObjectServer ------------------------------------------------------------

// A connection that holds part of a frame this long is dropped.
constexpr long long kPartialFrameMs = 30000;
// At the limit a new connection is accepted and closed at once, so the client learns of it instead
// of waiting in the backlog.
constexpr std::size_t kMaxConnections = 4096;

// State shared by the I/O thread, the invoker's tasks and the ObjectServer. The mutex guards
// stopping, outbox and fds; the handler and callbacks are set before the thread starts and are
// only read afterwards.
struct ObjectServer::Impl {
  std::mutex m;
  int listenFd = -1;
  int lockFd = -1;   // held while we are the object of the ProgID
  int wakeFd = -1;
  bool stopping = false;
  std::thread io;
  // Raised by the I/O thread on accept but lowered in the release task, so it still counts a
  // closed connection until that task has run.
  std::atomic<std::size_t> live{0};
  // Set before the I/O thread starts and used by that thread alone from then on, so it needs no
  // lock.
  long long firstClientDeadline = -1;   // monoMs(); -1: none
  // What is left of replies the UI thread could not write at once, by
  // connection id; an empty entry only marks the call as answered.
  std::deque<std::pair<std::uint32_t, std::string>> outbox;
  // Descriptors of the open connections, for the UI thread's direct write.
  std::map<std::uint32_t, int> fds;

  DispatchHandler handler;
  UiInvoker invoker;
  std::function<void(std::uint32_t)> onConnect, onRelease;
  std::function<void()> onLastRelease;

  // Belongs to the I/O thread alone. While inCall is set no further call is asked for; out and
  // outPos hold the part of a reply still to be sent.
  struct Conn {
    std::uint32_t id;
    int fd;
    FrameDecoder dec;
    std::string out;
    std::size_t outPos = 0;
    bool inCall = false;
    bool dead = false;
    long long partialSince = -1;
  };

  // Locks the mutex itself, so it must not be called by code that already holds it.
  bool revoked() {
    std::lock_guard<std::mutex> g(m);
    return stopping;
  }

  void wake() {
    std::uint64_t one = 1;
    // An eventfd adds up its writes, so several wake-ups before the next poll are taken back by a
    // single read.
    ssize_t r = ::write(wakeFd, &one, sizeof one);
    (void)r;
  }

  // Writes as much of the reply as the socket takes without waiting (the
  // usual case: all of it, saving a hand-over to the I/O thread); the rest
  // goes out through the I/O thread.
  void queueReply(std::uint32_t conn, const std::string& frame) {
    // The lock is held across the send. release removes the entry from fds under the same lock
    // before it closes the descriptor, so this cannot write to a number that has been closed and
    // reused.
    std::lock_guard<std::mutex> g(m);
    auto it = fds.find(conn);
    if (it == fds.end()) return;   // the client has gone
    std::size_t off = 0;
    while (off < frame.size()) {
      ssize_t w = ::send(it->second, frame.data() + off, frame.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w > 0) off += static_cast<std::size_t>(w);
      else if (w < 0 && errno == EINTR) continue;
      else break;   // full, or broken: the I/O thread sees which
    }
    // An entry is queued even when everything was sent, since the I/O thread clears inCall only on
    // seeing one. For a frame of 100 bytes of which 60 went out, it carries the last 40.
    outbox.emplace_back(conn, frame.substr(off));
    wake();
  }

  void run(std::shared_ptr<Impl> self);
};

// The self pointer keeps Impl alive for this thread and for the tasks it queues, even after the
// ObjectServer has dropped its own reference.
void ObjectServer::Impl::run(std::shared_ptr<Impl> self) {
  std::map<std::uint32_t, Conn> conns;
  std::uint32_t nextId = 1;
  std::vector<pollfd> pfds;
  std::vector<std::uint32_t> order;
  char buf[65536];

  // Marks the connection dead but leaves it in the map, because the caller is still walking over
  // the polled connections; the erase follows after that loop.
  auto release = [&](Conn& c) {
    c.dead = true;
    {
      std::lock_guard<std::mutex> g(m);
      fds.erase(c.id);
    }
    closeFd(c.fd);
    std::uint32_t id = c.id;
    invoker([self, id] {
      std::size_t left = --self->live;
      if (self->revoked()) return;
      if (self->onRelease) self->onRelease(id);
      // The count is read again because a new client may have been accepted since the decrement;
      // the object is then in use once more and the callback is skipped.
      if (left == 0 && self->onLastRelease && self->live.load() == 0) self->onLastRelease();
    });
  };

  for (;;) {
    {
      std::lock_guard<std::mutex> g(m);
      if (stopping) break;
      while (!outbox.empty()) {
        auto [id, frame] = std::move(outbox.front());
        outbox.pop_front();
        auto it = conns.find(id);
        if (it == conns.end() || it->second.dead) continue;   // its client went meanwhile
        it->second.out += frame;
        // Clearing inCall makes the next poll ask for input again, which lets this client's next
        // call in.
        it->second.inCall = false;
      }
    }
    pfds.clear();
    order.clear();
    // Slot 0 is the wake-up event and slot 1 the listener; connection k of order sits at k + 2.
    // With three connections these are slots 2 to 4, and the loop after the poll depends on that.
    pfds.push_back({wakeFd, POLLIN, 0});
    pfds.push_back({listenFd, POLLIN, 0});
    long long now = monoMs();
    int timeout = -1;
    for (auto& [id, c] : conns) {
      short ev = 0;
      // With no events asked for, poll still reports a hang-up or error, so a client that leaves
      // during its call is noticed.
      if (!c.inCall) ev |= POLLIN;   // one call at a time per connection
      if (c.outPos < c.out.size()) ev |= POLLOUT;
      pfds.push_back({c.fd, ev, 0});
      order.push_back(id);
      if (c.partialSince >= 0) {
        // The nearest limit decides how long poll sleeps: a frame begun at 1000 ms and looked at
        // again at 11000 ms leaves 1000 + 30000 - 11000 = 20000 ms.
        long long left = c.partialSince + kPartialFrameMs - now;
        int t = left < 0 ? 0 : static_cast<int>(left);
        if (timeout < 0 || t < timeout) timeout = t;
      }
    }
    if (firstClientDeadline >= 0) {
      if (nextId != 1) {
        firstClientDeadline = -1;   // someone came
      } else if (now >= firstClientDeadline) {
        firstClientDeadline = -1;
        // No client came within the wait, which counts as the last release. The task checks the
        // live count again, since a client may be accepted before it runs.
        invoker([self] {
          if (!self->revoked() && self->live.load() == 0 && self->onLastRelease) self->onLastRelease();
        });
      } else {
        int t = static_cast<int>(firstClientDeadline - now);
        if (timeout < 0 || t < timeout) timeout = t;
      }
    }
    int r = ::poll(pfds.data(), pfds.size(), timeout);
    if (r < 0 && errno != EINTR) {
      ::usleep(1000);
      continue;
    }
    if (pfds[0].revents & POLLIN) {
      std::uint64_t v;
      ssize_t rr = ::read(wakeFd, &v, sizeof v);
      (void)rr;
    }
    // Poll may have slept for long, so the time is taken again before partial frames are dated or
    // judged.
    now = monoMs();
    for (std::size_t k = 0; k < order.size(); ++k) {
      Conn& c = conns[order[k]];
      short re = pfds[k + 2].revents;
      if (re & POLLOUT) {
        ssize_t w = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
          c.outPos += static_cast<std::size_t>(w);
          if (c.outPos == c.out.size()) {
            c.out.clear();
            c.outPos = 0;
          }
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          release(c);
          continue;
        }
      }
      // A hang-up goes through recv as well: its result, and not the flag, decides whether the
      // connection has ended.
      if (re & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
          release(c);
          continue;
        }
        if (n > 0) {
          c.dec.feed(buf, static_cast<std::size_t>(n));
          Frame f;
          if (c.dec.next(f)) {
            std::uint32_t callId = 0;
            std::int32_t dispid = 0;
            // The handler writes its by-reference results into this object and encodeReply reads
            // them from it. The captures of the task are const, so the parameters are held through
            // a pointer.
            auto params = std::make_shared<DispParams>();
            if (f.type != FrameType::Call || !decodeCall(f.payload, callId, dispid, *params)) {
              release(c);
              continue;
            }
            c.inCall = true;
            std::uint32_t connId = c.id;
            invoker([self, connId, callId, dispid, params] {
              if (self->revoked()) return;
              std::int32_t sc = DISP_S_OK, status = 0;
              // Whatever the handler throws becomes a dispatch status in the reply, so the client
              // gets an answer and the invoker's thread does not see the exception.
              try {
                if (!self->handler) throw DispatchFault(DISP_E_MEMBERNOTFOUND);
                status = self->handler(CallContext{connId, dispid}, *params);
              } catch (const DispatchFault& e) {
                sc = e.code();
              } catch (...) {
                sc = DISP_E_EXCEPTION;
              }
              self->queueReply(connId, encodeFrame(FrameType::Reply, encodeReply(callId, sc, status, *params)));
            });
          }
          if (c.dec.bad()) {
            release(c);
            continue;
          }
          // A client may not send the next call before the answer; bytes past
          // one frame are a protocol error.
          if (c.inCall && c.dec.midFrame()) {
            release(c);
            continue;
          }
        }
      }
      if (c.dec.midFrame()) {
        // The clock starts at the first incomplete read and is not reset by further bytes, so a
        // client that trickles a frame in is dropped after the same time.
        if (c.partialSince < 0) c.partialSince = now;
        else if (now - c.partialSince >= kPartialFrameMs) {
          release(c);
          continue;
        }
      } else {
        c.partialSince = -1;
      }
    }
    std::erase_if(conns, [](const auto& kv) { return kv.second.dead; });
    if (pfds[1].revents & POLLIN) {
      // Take what waits in the backlog, a bounded number per round.
      for (int k = 0; k < 64; ++k) {
        int fd = acceptChecked(listenFd, true);
        if (fd < 0) {
          if (errno == EMFILE || errno == ENFILE) ::usleep(10000);   // out of descriptors: let them drain
          break;
        }
        if (conns.size() >= kMaxConnections) {
          ::close(fd);
          continue;
        }
        std::uint32_t id = nextId++;
        if (nextId == 0) nextId = 1;
        conns.emplace(id, Conn{id, fd, FrameDecoder(), {}, 0, false, false, -1});
        {
          std::lock_guard<std::mutex> g(m);
          fds[id] = fd;
        }
        ++live;
        invoker([self, id] {
          if (!self->revoked() && self->onConnect) self->onConnect(id);
        });
      }
    }
  }
  {
    // Late answers of calls still running must not reach reused descriptors.
    std::lock_guard<std::mutex> g(m);
    fds.clear();
  }
  // These connections are closed without onRelease or onLastRelease, because a revoke by the
  // server itself is not a client leaving.
  for (auto& [id, c] : conns) closeFd(c.fd);
}

ObjectServer::ObjectServer() = default;
ObjectServer::~ObjectServer() { revoke(); }

// On failure it returns false with the reason in error_ and leaves the object unregistered. To
// register again after a success, revoke must come first.
bool ObjectServer::registerActive(std::string_view progId) {
  if (impl_) {
    error_ = "this object is already registered";
    return false;
  }
  error_.clear();
  if (!validProgId(progId)) {
    error_ = "\"" + std::string(progId) + "\" is not a valid ProgID";
    return false;
  }
  // A program started for one creator listens where that creator waits.
  std::string instance;
  // The name is taken from the environment once and then removed, so a later registration in this
  // process uses its own ProgID.
  if (const char* inst = std::getenv(kInstanceEnv); inst && validProgId(inst)) {
    instance = inst;
    ::unsetenv(kInstanceEnv);
  }
  std::string path = objectPath(instance.empty() ? progId : std::string_view(instance));
  if (path.empty()) {
    error_ = runtimeSubRefusal();
    return false;
  }
  int lockFd = -1;
  int lfd = listenUnix(path, &lockFd);
  if (lfd < 0) {
    error_ = errno == EADDRINUSE ? "another object of " + std::string(progId) + " is running"
                                 : path + ": " + std::strerror(errno);
    return false;
  }
  int wfd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wfd < 0) {
    error_ = std::string("cannot make its wake-up event: ") + std::strerror(errno);
    ::close(lfd);
    ::close(lockFd);
    return false;
  }
  setNonBlocking(lfd, true);
  auto impl = std::make_shared<Impl>();
  impl->listenFd = lfd;
  impl->lockFd = lockFd;
  impl->wakeFd = wfd;
  // The handler, invoker and callbacks are copied here, so changes made to them afterwards take
  // effect only at the next registration.
  impl->handler = handler_;
  impl->invoker = invoker_ ? invoker_ : ownThreadInvoker();
  impl->onConnect = onConnect;
  impl->onRelease = onRelease;
  impl->onLastRelease = onLastRelease;
  if (firstClientWaitMs_ > 0) impl->firstClientDeadline = monoMs() + firstClientWaitMs_;
  impl->io = std::thread(&Impl::run, impl.get(), impl);
  impl_ = impl;
  path_ = path;
  return true;
}

// Does nothing when there is no registration, so the destructor may follow an explicit call. Tasks
// still queued in the invoker see stopping and return early.
void ObjectServer::revoke() {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> g(impl_->m);
    impl_->stopping = true;
    impl_->wake();
  }
  // The mutex is released before the join because the I/O thread takes it at the top of its loop.
  // A revoke from a callback on the I/O thread itself detaches instead, as a thread cannot join
  // itself.
  if (impl_->io.joinable()) {
    if (impl_->io.get_id() == std::this_thread::get_id()) impl_->io.detach();
    else impl_->io.join();
  }
  ::unlink(path_.c_str());
  closeFd(impl_->listenFd);
  // The lock is given up only after the socket file is unlinked. In the other order a new server
  // could take over the path and then lose its own socket file to our unlink.
  closeFd(impl_->lockFd);
  closeFd(impl_->wakeFd);
  impl_.reset();
}

std::size_t ObjectServer::connectionCount() const { return impl_ ? impl_->live.load() : 0; }

// ---- client ------------------------------------------------------------------

DispConnection::~DispConnection() { close(); }

bool DispConnection::connected() const {
  std::lock_guard<std::mutex> g(mu_);
  return fd_ >= 0;
}

void DispConnection::close() {
  std::lock_guard<std::mutex> g(mu_);
  closeFd(fd_);
}

std::int32_t DispConnection::invoke(std::int32_t dispid, std::vector<ClientArg>& args, int timeoutMs,
                                    std::string* stringResult) {
  // Tested before mu_ is locked, because locking a std::mutex twice on one thread is undefined.
  // Other threads are not refused; they wait at the lock for their turn.
  if (caller_.load() == std::this_thread::get_id())
    throw CDispatchException(RPC_E_CANTCALLOUT, "A call on this connection is already waiting on this thread.");
  std::lock_guard<std::mutex> g(mu_);
  // Declared after the lock guard and so destroyed before it: caller_ is cleared while mu_ is
  // still held and cannot wipe out the id of the next thread.
  struct Caller {
    std::atomic<std::thread::id>& c;
    explicit Caller(std::atomic<std::thread::id>& cc) : c(cc) { c = std::this_thread::get_id(); }
    ~Caller() { c = std::thread::id(); }
  } caller(caller_);
  if (fd_ < 0) throw CDispatchException(RPC_E_DISCONNECTED, "The object is not connected.");
  if (args.size() > kMaxArgs) throw CDispatchException(DISP_E_BADPARAMCOUNT, "Too many arguments.");
  for (const ClientArg& a : args) {
    if ((a.type == ArgType::Buffer && (a.cap > kMaxBufferBytes || (!a.buf && a.cap))) ||
        (a.type == ArgType::String && a.str.size() > kMaxStringBytes))
      throw CDispatchException(DISP_E_TYPEMISMATCH, "An argument is too large.");
  }
  std::uint32_t id = nextCall_++;
  std::string payload = encodeCall(id, dispid, args);
  if (payload.size() > kMaxPayload) throw CDispatchException(DISP_E_TYPEMISMATCH, "The arguments are too large.");
  // One deadline covers writing the call and reading its answer; a negative timeout gives -1 in
  // place of a time.
  long long deadline = timeoutMs < 0 ? -1 : monoMs() + timeoutMs;
  if (!writeFrame(fd_, FrameType::Call, payload, deadline)) {
    bool timedOut = errno == ETIMEDOUT;
    // After a half-written call or a missed answer the stream no longer matches the calls, so the
    // connection is given up and not reused.
    closeFd(fd_);
    throw CDispatchException(timedOut ? RPC_E_TIMEOUT : RPC_E_DISCONNECTED,
                             timedOut ? "The call timed out." : "The server has gone.");
  }
  Frame f;
  if (!readFrame(fd_, f, deadline)) {
    int e = errno;
    closeFd(fd_);
    if (e == ETIMEDOUT) throw CDispatchException(RPC_E_TIMEOUT, "The call timed out.");
    if (e == EPROTO) throw CDispatchException(RPC_E_PROTOCOL, "The server's answer is malformed.");
    throw CDispatchException(RPC_E_DISCONNECTED, "The server has gone.");
  }
  std::int32_t sc = 0, status = 0;
  if (f.type != FrameType::Reply || !decodeReply(f.payload, id, sc, status, args, stringResult)) {
    closeFd(fd_);
    throw CDispatchException(RPC_E_PROTOCOL, "The server's answer is malformed.");
  }
  // The answer itself was well formed, so the connection stays open and the next call can use it.
  if (sc != DISP_S_OK) {
    const char* what = sc == DISP_E_MEMBERNOTFOUND  ? "Unknown dispatch id."
                       : sc == DISP_E_BADPARAMCOUNT ? "Wrong number of arguments."
                       : sc == DISP_E_TYPEMISMATCH  ? "Wrong argument type."
                                                    : "The method failed.";
    throw CDispatchException(sc, what);
  }
  return status;
}

// Whether a live process holds the object's lock (it listens or is about to).
static bool someoneOwns(const std::string& path) {
  if (path.empty()) return false;
  int fd = ::open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock is refused only while another descriptor holds the exclusive one. The file
  // merely existing proves nothing, since it may outlast its server.
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Only connects to an object that is already running. Null stands for both an unusable path and a
// failed connection.
std::shared_ptr<DispConnection> GetActiveObject(std::string_view progId, int timeoutMs) {
  std::string path = objectPath(progId);
  if (path.empty()) return nullptr;
  int fd = connectUnix(path, timeoutMs);
  if (fd < 0) return nullptr;
  return std::make_shared<DispConnection>(fd);
}

CDispatchDriver::~CDispatchDriver() {
  if (m_bAutoRelease) ReleaseDispatch();
}

void CDispatchDriver::AttachDispatch(std::shared_ptr<DispConnection> conn, bool autoRelease) {
  ReleaseDispatch();
  m_lpDispatch = std::move(conn);
  m_bAutoRelease = autoRelease;
}

std::shared_ptr<DispConnection> CDispatchDriver::DetachDispatch() {
  auto c = std::move(m_lpDispatch);
  m_lpDispatch.reset();
  return c;
}

void CDispatchDriver::ReleaseDispatch() {
  // The connection is closed here only if this driver holds the last reference; otherwise the
  // other holders go on using it.
  if (m_lpDispatch && m_bAutoRelease && m_lpDispatch.use_count() == 1) m_lpDispatch->close();
  m_lpDispatch.reset();
}

bool CDispatchDriver::CreateDispatch(std::string_view progId, std::string* error, std::int32_t* scode) {
  auto fail = [&](std::int32_t sc, std::string msg) {
    if (error) *error = std::move(msg);
    if (scode) *scode = sc;
    return false;
  };
  // The old object is let go before anything is tried, so after a failure the driver has nothing
  // attached.
  ReleaseDispatch();
  if (!validProgId(progId)) return fail(REGDB_E_CLASSNOTREG, "Invalid ProgID.");
  // A per-creator class never shares: each creation starts its own process,
  // which listens under a name only this creator knows.
  bool perCreator = registeredPerCreator(progId);
  if (!perCreator)
    if (auto c = GetActiveObject(progId, 1000)) {
      AttachDispatch(std::move(c), true);
      return true;
    }
  auto exe = registeredServer(progId);
  if (!exe) return fail(REGDB_E_CLASSNOTREG, "The class " + std::string(progId) + " is not registered.");
  std::string name(progId);
  plat::ProcessOptions opt;
  opt.hidden = true;
  opt.detach = true;
  if (perCreator) {
    static std::atomic<unsigned> creations{0};
    std::string token = std::to_string(getpid()) + "-" + std::to_string(++creations) + "-" + std::to_string(monoMs());
    // Shortens the ProgID so that the whole name stays within 80 characters. A token of 11 leaves
    // 80 - 12 = 68 for the ProgID, and 68 + 1 + 11 = 80.
    name = std::string(progId).substr(0, 80 - std::min<std::size_t>(80, token.size() + 1)) + "." + token;
    opt.env.push_back(std::string(kInstanceEnv) + "=" + name);
  } else {
    // The name this process may have been started under is its own: a
    // shared server it starts must not listen there.
    opt.env.push_back(std::string(kInstanceEnv) + "=");
  }
  pid_t pid = plat::processStart(*exe, {"/Automation"}, opt);
  if (pid < 0) return fail(CO_E_SERVER_EXEC_FAILURE, "The server program " + *exe + " cannot be started.");
  long long deadline = monoMs() + (startTimeoutMs_ < 0 ? 0 : startTimeoutMs_);
  for (;;) {
    // Sampled before the connection attempt, so giving up because the program ended always follows
    // one attempt made after that end.
    bool ended = !plat::processAlive(pid);
    if (auto c = GetActiveObject(name, 200)) {
      AttachDispatch(std::move(c), true);
      return true;
    }
    // Our program may have ended because another one won the race to offer
    // the object: then wait for that one.
    if (ended && (perCreator || !someoneOwns(objectPath(progId))))
      return fail(CO_E_SERVER_EXEC_FAILURE,
                  "The server program " + *exe + " ended without offering " + std::string(progId) + ".");
    // Tested after the attempt, so even a start timeout of 0 gets one try.
    if (monoMs() >= deadline) break;
    ::usleep(5000);
  }
  return fail(CO_E_SERVER_EXEC_FAILURE,
              "The server program " + *exe + " did not offer " + std::string(progId) + " in time.");
}

std::int32_t CDispatchDriver::Invoke(std::int32_t dispid, std::vector<ClientArg>& args, std::string* stringResult) {
  if (!m_lpDispatch) throw CDispatchException(RPC_E_DISCONNECTED, "No object is attached.");
  return m_lpDispatch->invoke(dispid, args, callTimeoutMs_, stringResult);
}

}  // namespace ipc
