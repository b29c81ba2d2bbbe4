/*
 * Carries frames over Unix stream sockets between processes of one user. A listener holds a lock
 * file beside its socket path, and both the connecting and the accepting side check the peer's
 * user id before handing out a descriptor. Frame calls rest on writeAll and readAll, which loop
 * over partial transfers. Deadlines are absolute monoMs() values, so one deadline can span several
 * waits; a negative one means no limit.
 */
#include "platform/ipc/sock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace ipc {

namespace {

bool fillAddr(const std::string& path, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  // The size test leaves room for the terminating zero that memset put there: with Linux's
  // 108-byte sun_path, 107 bytes is the longest path.
  if (path.empty() || path.size() >= sizeof a.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(a.sun_path, path.data(), path.size());
  return true;
}

// Remaining wait for poll(): -1 for none, else at least 0.
int remaining(long long deadline) {
  if (deadline < 0) return -1;
  long long left = deadline - monoMs();
  return left <= 0 ? 0 : static_cast<int>(left > 1000000000 ? 1000000000 : left);
}

thread_local WaitHook t_waitHook = nullptr;

// A thread's hook stands in for poll and must answer like it: positive for ready, 0 for timed out,
// negative with errno set. The remaining time is worked out again after EINTR, so signals do not
// stretch the wait. Ready may also mean an error or hang-up, which the following send or recv
// reports.
bool waitFd(int fd, short ev, long long deadline) {
  for (;;) {
    pollfd p{fd, ev, 0};
    int r = t_waitHook ? t_waitHook(fd, ev, remaining(deadline)) : ::poll(&p, 1, remaining(deadline));
    if (r > 0) return true;
    if (r == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

void setThreadWaitHook(WaitHook hook) { t_waitHook = hook; }

long long monoMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool setNonBlocking(int fd, bool on) {
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0) return false;
  fl = on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
  return fcntl(fd, F_SETFL, fl) == 0;
}

bool peerIsSameUser(int fd) {
  ucred cr{};
  socklen_t len = sizeof cr;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) != 0 || len != sizeof cr) return false;
  return cr.uid == geteuid();
}

// On success the caller owns both descriptors and must keep *lockFd open as long as it listens,
// since closing it gives up the path. Holding the lock first is what makes the unlink right: a
// live listener would still have it. The lock file itself stays on disk.
int listenUnix(const std::string& path, int* lockFd, int backlog) {
  *lockFd = -1;
  sockaddr_un a;
  if (!fillAddr(path, a)) return -1;
  std::string lockPath = path + ".lock";
  int lk = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lk < 0) return -1;
  int r;
  while ((r = flock(lk, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
  if (r != 0) {
    ::close(lk);
    errno = EADDRINUSE;
    return -1;
  }
  ::unlink(path.c_str());   // a dead listener's file, if any
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // chmod comes before listen, so no client can connect until the mode is in place.
  if (fd >= 0 && (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
                  ::listen(fd, backlog) != 0)) {
    int e = errno;
    ::close(fd);
    fd = -1;
    errno = e;
  }
  if (fd < 0) {
    int e = errno;
    ::close(lk);
    errno = e;
    return -1;
  }
  *lockFd = lk;
  return fd;
}

int connectUnix(const std::string& path, int timeoutMs) {
  sockaddr_un a;
  if (!fillAddr(path, a)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // A negative timeout counts as zero here, unlike a negative deadline: the connection is tried
  // without waiting.
  long long deadline = monoMs() + (timeoutMs < 0 ? 0 : timeoutMs);
  bool ok = false;
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      ok = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EINPROGRESS) {
      if (!waitFd(fd, POLLOUT, deadline)) break;
      int err = 0;
      socklen_t len = sizeof err;
      // POLLOUT only says the attempt has ended; SO_ERROR tells whether it succeeded.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      ok = err == 0;
      errno = err;
      break;
    }
    // A full backlog answers EAGAIN at once: retry until the deadline.
    if (errno == EAGAIN && monoMs() < deadline) {
      ::usleep(2000);
      continue;
    }
    break;
  }
  if (!ok) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  // The socket was non-blocking only to bound the connect; callers get a blocking one.
  if (!peerIsSameUser(fd) || !setNonBlocking(fd, false)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

int acceptChecked(int listenFd, bool nonBlocking) {
  for (;;) {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
    if (fd < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A refused peer ends the call with EACCES, though the listening socket can still accept
    // others.
    if (!peerIsSameUser(fd)) {
      ::close(fd);
      errno = EACCES;
      return -1;
    }
    return fd;
  }
}

bool writeAll(int fd, const void* data, std::size_t n, long long deadline) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that could end
    // the process. MSG_DONTWAIT keeps a blocking socket from holding send past the deadline;
    // waitFd does the waiting.
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL | (deadline >= 0 ? MSG_DONTWAIT : 0));
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFd(fd, POLLOUT, deadline)) return false;
      continue;
    }
    return false;
  }
  return true;
}

// The deadline covers all n bytes, not each recv. On failure part of the data may already have
// been taken from the stream, so a retry would start mid-message.
bool readAll(int fd, void* data, std::size_t n, long long deadline) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    if (deadline >= 0 && !waitFd(fd, POLLIN, deadline)) return false;
    ssize_t r = ::recv(fd, p, n, 0);
    if (r > 0) {
      p += r;
      n -= static_cast<std::size_t>(r);
      continue;
    }
    if (r == 0) {
      // recv sets no errno at end of stream, so an orderly close is reported as a reset too.
      errno = ECONNRESET;
      return false;
    }
    if (errno == EINTR || errno == EAGAIN) continue;
    return false;
  }
  return true;
}

bool readFrame(int fd, Frame& out, long long deadline) {
  unsigned char h[kHeaderSize];
  if (!readAll(fd, h, sizeof h, deadline)) return false;
  // The length is little-endian: bytes 2C 01 00 00 give 300. The top byte is widened first because
  // shifting a value of 0x80 or more by 24 would overflow int.
  std::uint32_t len = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  // Checked before the resize, so a bad header cannot make the payload grow beyond kMaxPayload.
  if (h[0] != kWireVersion || !frameTypeKnown(h[1]) || h[2] != 0 || h[3] != 0 || len > kMaxPayload) {
    errno = EPROTO;
    return false;
  }
  out.type = static_cast<FrameType>(h[1]);
  out.payload.resize(len);
  return len == 0 || readAll(fd, out.payload.data(), len, deadline);
}

bool writeFrame(int fd, FrameType type, std::string_view payload, long long deadline) {
  std::string f = encodeFrame(type, payload);
  return writeAll(fd, f.data(), f.size(), deadline);
}

}  // namespace ipc
