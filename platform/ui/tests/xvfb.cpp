/*
 * Runs a private Xvfb as a child process and points DISPLAY at it. The server reports its display
 * number through a pipe, and start() waits for that line before it returns, so a client can
 * connect straight away. stop(), which the destructor also calls, ends the child and reaps it, but
 * leaves DISPLAY as it was set.
 */
#include "xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace uitest {
namespace {

bool onPath(const char* prog) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string f = p.substr(start, end - start) + "/" + prog;
    if (::access(f.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

Xvfb::~Xvfb() { stop(); }

bool Xvfb::start(std::string* why) {
  if (!onPath("Xvfb")) {
    *why = "Xvfb is not installed (Debian package xvfb): test skipped";
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why = "no pipe for Xvfb";
    return false;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 3);
    int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    if (without_.empty())
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
    else
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               "-extension", without_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    *why = "fork failed";
    return false;
  }
  pid_ = pid;
  // Xvfb writes the display number it took once it accepts connections.
  std::string num;
  // Reads up to the newline, so "57\n" gives display ":57". The parent's write end is closed by
  // now, so a child that cannot exec or dies early gives end of file; otherwise each byte may take
  // up to 10 s.
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    char c;
    ssize_t n = ::read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    num += c;
  }
  ::close(fds[0]);
  if (num.empty()) {
    stop();
    *why = "Xvfb did not start";
    return false;
  }
  display_ = ":" + num;
  ::setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

void Xvfb::stop() {
  // pid_ is -1 when no server runs, and kill(-1) would signal every process this user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int st;
  ::waitpid(pid_, &st, 0);
  pid_ = -1;
}

}  // namespace uitest
