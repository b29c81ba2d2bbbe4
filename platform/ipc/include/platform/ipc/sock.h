// Unix-domain stream sockets of the runtime folder, with the peer check.
#pragma once
#include <string>
#include <string_view>

#include "platform/ipc/wire.h"

namespace ipc {

// A listening socket at `path`, owned through an exclusive lock on
// "<path>.lock" that *lockFd holds for as long as the socket listens (the
// kernel drops it when the process dies). A socket file whose lock nobody
// holds is left by a dead process and replaced; a held one is not (returns
// -1, errno EADDRINUSE). Nothing connects to find out, so a live listener
// never sees a stray client. The file gets mode 0600. Returns the
// descriptor (close-on-exec) or -1.
int listenUnix(const std::string& path, int* lockFd, int backlog = 256);

// Connect to `path`, waiting at most timeoutMs for the connection. The peer
// must run as this user. Returns a blocking descriptor or -1.
int connectUnix(const std::string& path, int timeoutMs);

// Accept one connection; it is closed and -1 returned unless the peer's uid
// (SO_PEERCRED) is ours. The new descriptor is close-on-exec.
int acceptChecked(int listenFd, bool nonBlocking);

bool peerIsSameUser(int fd);
bool setNonBlocking(int fd, bool on);

// A thread that must go on serving what is sent to it while it waits (a UI
// thread inside a call) installs a wait function for itself: it waits until
// fd is ready for `events` or timeoutMs passes (-1: for ever), serving the
// thread's own work meanwhile, and returns like poll() on that one fd.
// Every blocking wait below goes through it on that thread.
using WaitHook = int (*)(int fd, short events, int timeoutMs);
void setThreadWaitHook(WaitHook hook);

// Milliseconds of a monotonic clock.
long long monoMs();

// Blocking I/O with a deadline (monoMs() value, < 0: none). Write never raises
// SIGPIPE. false on error, end of stream or when the deadline passes.
bool writeAll(int fd, const void* data, std::size_t n, long long deadline = -1);
bool readAll(int fd, void* data, std::size_t n, long long deadline = -1);

// One whole frame with the same checks as FrameDecoder. false (and errno
// ETIMEDOUT when the deadline passed) on any failure.
bool readFrame(int fd, Frame& out, long long deadline = -1);
bool writeFrame(int fd, FrameType type, std::string_view payload, long long deadline = -1);

void closeFd(int& fd);

}  // namespace ipc
