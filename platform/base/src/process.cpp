// Processes: start with fork/exec, wait with a time-out, status, kill.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/thread.h"

extern char** environ;

namespace plat {

namespace {

// The program file for `path`: as given when it holds a '/', else the first
// executable of that name on PATH.
std::string findProgram(const std::string& osPath) {
  if (osPath.find('/') != std::string::npos) return osPath;
  const char* pathEnv = std::getenv("PATH");
  std::string dirs = pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string cand = (dir.empty() ? std::string(".") : dir) + "/" + osPath;
    if (::access(cand.c_str(), X_OK) == 0) return cand;
    start = end + 1;
  }
  return osPath;
}

// The child's environment: ours, with each extra "NAME=value" replacing an
// entry of the same name.
// How a program learns the window state it was started with: WELM_SHOW=hide
// for a hidden start, absent otherwise (never inherited from our own start).
constexpr char kShowVar[] = "WELM_SHOW";

std::vector<std::string> buildEnv(const std::vector<std::string>& extra, bool hidden) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
  if (hidden) env.push_back(std::string(kShowVar) + "=hide");
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    bool replaced = nameOf(entry) == kShowVar;
    for (const std::string& x : extra)
      if (nameOf(x) == nameOf(entry)) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& x : extra) env.push_back(toOsPath(x));
  return env;
}

bool writeFull(int fd, const void* p, size_t n) {
  return ::write(fd, p, n) == static_cast<ssize_t>(n);
}

}  // namespace

bool startedHidden() {
  const char* v = std::getenv(kShowVar);
  return v && std::strcmp(v, "hide") == 0;
}

pid_t processStart(const std::string& path, const std::vector<std::string>& args, const ProcessOptions& opt) {
  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls.
  std::string prog = findProgram(toOsPath(path));
  std::vector<std::string> argStore;
  argStore.push_back(toOsPath(path));
  for (const std::string& a : args) argStore.push_back(toOsPath(a));
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = buildEnv(opt.env, opt.hidden);
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The child reports a failed exec (errno) through this pipe; a detached
  // start also sends the grandchild's pid first.
  int pfd[2];
  if (::pipe2(pfd, O_CLOEXEC) != 0) {
    setLastError(static_cast<std::uint32_t>(errno));
    return -1;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    setLastError(static_cast<std::uint32_t>(errno));
    ::close(pfd[0]);
    ::close(pfd[1]);
    return -1;
  }
  if (pid == 0) {
    ::close(pfd[0]);
    if (opt.hidden) {
      int nul = ::open("/dev/null", O_RDONLY);
      if (nul >= 0) {
        ::dup2(nul, 0);
        if (nul != 0) ::close(nul);
      }
    }
    if (opt.detach) {
      ::setsid();
      pid_t g = ::fork();
      if (g < 0) {
        int e = errno;
        pid_t none = -1;
        writeFull(pfd[1], &none, sizeof none);
        writeFull(pfd[1], &e, sizeof e);
        ::_exit(127);
      }
      if (g > 0) {
        writeFull(pfd[1], &g, sizeof g);
        ::_exit(0);
      }
    }
    ::execve(prog.c_str(), argv.data(), envp.data());
    int e = errno;
    writeFull(pfd[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(pfd[1]);
  pid_t result = pid;
  if (opt.detach) {
    // The intermediate child ends at once; reap it here.
    pid_t g = -1;
    ssize_t n;
    do {
      n = ::read(pfd[0], &g, sizeof g);
    } while (n < 0 && errno == EINTR);
    int st;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    result = (n == static_cast<ssize_t>(sizeof g)) ? g : -1;
  }
  int childErr = 0;
  ssize_t n;
  do {
    n = ::read(pfd[0], &childErr, sizeof childErr);
  } while (n < 0 && errno == EINTR);
  ::close(pfd[0]);
  if (n == static_cast<ssize_t>(sizeof childErr) || result < 0) {
    // exec failed: reap the child that reported it.
    if (!opt.detach) {
      int st;
      while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
      }
    }
    setLastError(static_cast<std::uint32_t>(childErr ? childErr : ECHILD));
    return -1;
  }
  return result;
}

namespace {

int decodeStatus(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return 255;
}

// Collects the child when it has ended: 1 ended, 0 still running, -1 error.
int reapNow(pid_t pid, int* exitStatus) {
  int st;
  pid_t r;
  do {
    r = ::waitpid(pid, &st, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    setLastError(static_cast<std::uint32_t>(errno));
    return -1;
  }
  if (r == 0) return 0;
  if (exitStatus) *exitStatus = decodeStatus(st);
  return 1;
}

}  // namespace

int processWait(pid_t pid, int timeoutMs, int* exitStatus) {
  if (pid <= 0) return -1;
  if (timeoutMs < 0) {
    int st;
    pid_t r;
    do {
      r = ::waitpid(pid, &st, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
      setLastError(static_cast<std::uint32_t>(errno));
      return -1;
    }
    if (exitStatus) *exitStatus = decodeStatus(st);
    return 1;
  }
  // A pidfd wakes us the moment the child ends; without one, poll.
  int pfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  std::uint32_t start = tickCount();
  for (;;) {
    int r = reapNow(pid, exitStatus);
    if (r != 0) {
      if (pfd >= 0) ::close(pfd);
      return r;
    }
    std::uint32_t elapsed = tickCount() - start;
    if (elapsed >= static_cast<std::uint32_t>(timeoutMs)) break;
    int left = timeoutMs - static_cast<int>(elapsed);
    if (pfd >= 0) {
      struct pollfd p = {pfd, POLLIN, 0};
      ::poll(&p, 1, left);
    } else {
      sleepMs(static_cast<unsigned>(left < 5 ? left : 5));
    }
  }
  if (pfd >= 0) ::close(pfd);
  return 0;
}

bool processAlive(pid_t pid) {
  if (pid <= 0) return false;
  // Our own child that has ended (not yet collected) is not alive; look
  // without collecting it so that processWait still gets its status.
  siginfo_t si;
  std::memset(&si, 0, sizeof si);
  if (::waitid(P_PID, static_cast<id_t>(pid), &si, WEXITED | WNOHANG | WNOWAIT) == 0)
    return si.si_pid != pid;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // Someone else's child may be a zombie.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  auto stat = readFile(path);
  if (!stat) return true;
  size_t close = stat->rfind(')');
  return !(close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'Z');
}

bool processKill(pid_t pid, int sig) {
  if (pid <= 0) return false;
  if (::kill(pid, sig) != 0) {
    setLastError(static_cast<std::uint32_t>(errno));
    return false;
  }
  return true;
}

std::vector<std::string> commandLineArgs(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc && argv[i]; ++i) out.push_back(fromOsPath(argv[i]));
  return out;
}

}  // namespace plat
