/*
 * Points the test process at throwaway folders and runs child programs with their stdout on a
 * pipe. The folders reach a child through the environment, so a PrivateFolders has to exist before
 * Child::start. After a start, readLine and readAll take output from one buffer, while wait reaps
 * the process; the destructor kills and reaps what wait has not collected. Time limits use the
 * monotonic clock, so setting the system time does not move them.
 */
#include "test_env.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace testenv {

namespace {
long long nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

PrivateFolders::PrivateFolders() {
  char tmpl[] = "/tmp/wq-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  root_ = tmpl;
  std::string home = root_ + "/home", run = root_ + "/run";
  mkdir(home.c_str(), 0700);
  mkdir(run.c_str(), 0700);
  setenv("WELM_HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
}

PrivateFolders::~PrivateFolders() {
  std::string cmd = "rm -rf '" + root_ + "'";
  int r = std::system(cmd.c_str());
  (void)r;
}

std::string program(const std::string& name) {
  const char* bin = std::getenv("WELM_TEST_BIN");
  return std::string(bin ? bin : ".") + "/" + name;
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool Child::start(const std::string& path, const std::vector<std::string>& args, const std::string& input) {
  int outPipe[2], inPipe[2];
  // Close-on-exec keeps the child from inheriting the parent's pipe ends; with its own copy of the
  // stdin write end it would never see end of input. The two dup2 copies below lose the flag and
  // stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return false;
  if (pipe2(inPipe, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int r = posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its write end, or read would never report the end of the child's output.
  close(outPipe[1]);
  close(inPipe[0]);
  if (r != 0) {
    pid_ = -1;
    close(outPipe[0]);
    close(inPipe[1]);
    return false;
  }
  out_ = outPipe[0];
  if (!input.empty()) {
    ssize_t w = write(inPipe[1], input.data(), input.size());
    (void)w;
  }
  close(inPipe[1]);
  return true;
}

bool Child::readLine(std::string& line, int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    std::size_t nl = buf_.find('\n');
    if (nl != std::string::npos) {
      line = buf_.substr(0, nl);
      buf_.erase(0, nl + 1);
      return true;
    }
    long long left = deadline - nowMs();
    if (left <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char b[4096];
    ssize_t n = read(out_, b, sizeof b);
    if (n <= 0) {
      // Last output without a newline is still handed out as a line; the call after that returns
      // false.
      if (!buf_.empty()) {
        line = buf_;
        buf_.clear();
        return true;
      }
      return false;
    }
    buf_.append(b, static_cast<std::size_t>(n));
  }
}

std::string Child::readAll(int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  std::string all;
  std::string line;
  while (nowMs() < deadline && readLine(line, static_cast<int>(deadline - nowMs()))) all += line + "\n";
  return all;
}

int Child::wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // Forgetting the pid keeps kill and the destructor from signalling a number the system may
      // have given to another process. A child ended by SIGKILL, signal 9, yields 137.
      pid_ = -1;
      return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    if (nowMs() >= deadline) return -1;
    usleep(2000);
  }
}

void Child::kill(int sig) {
  if (pid_ > 0) ::kill(pid_, sig);
}

}  // namespace testenv
