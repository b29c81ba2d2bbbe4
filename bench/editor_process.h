// The editor program started by a benchmark with its standard output on a
// pipe: status lines waited for (with the time each came), its peak memory.
#pragma once
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_corpus.h"
#include "platform/registry.h"

extern char** environ;

namespace benchproc {

// A fresh private user and runtime folder under /tmp/<prefix>XXXXXX (its
// path in root), and the installation folder, absolute, made the editor's.
inline std::string privateInstall(const char* prefix, std::string* root) {
  std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  *root = tmpl;
  benchdata::useFolders(*root);
  char abs[PATH_MAX];
  const std::string install =
      std::string(realpath(benchdata::installFolder().c_str(), abs) ? abs : benchdata::installFolder()) + "/";
  plat::regSetString(plat::RegRoot::CurrentUser, "Software\\Welm\\VexaJE\\SYSTEM", "SYSTEM", install);
  return install;
}

// `display`, when given, is the editor's DISPLAY (else it keeps this
// process's environment).
struct Editor {
  Editor(const std::string& program, const std::vector<std::string>& args, const std::string& display = "") {
    int p[2];
    if (pipe(p) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    posix_spawn_file_actions_addclose(&fa, p[0]);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (display.empty() || std::string_view(*e).substr(0, 8) != "DISPLAY=") env.push_back(*e);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    out = p[0];
  }
  ~Editor() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;
  // The next output line (false at the end of the output).
  bool readLine(std::string& line) {
    char chunk[4096];
    for (;;) {
      const std::size_t nl = buf.find('\n');
      if (nl != std::string::npos) {
        line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        return true;
      }
      const ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) return false;
      buf.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Reads lines until one starts with `prefix` (true) or the output ends.
  bool waitLine(const std::string& prefix) {
    std::string line;
    while (readLine(line))
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  // User and system CPU seconds the editor has used so far.
  double cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::atol(f.c_str());
      if (i == 15) stime = std::atol(f.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  long peakKb() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
  }
  pid_t pid = -1;
  int out = -1;
  std::string buf;
};

}  // namespace benchproc
