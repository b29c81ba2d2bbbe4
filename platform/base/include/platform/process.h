// Processes: start, wait, exit status.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {

struct ProcessOptions {
  bool hidden = false;                 // no window and no terminal: stdin from /dev/null
  std::vector<std::string> env;        // extra "NAME=value" entries
  bool detach = false;                 // new session; not reaped by us
};

// Start `path` with `args` (argv[1..]). Returns the pid, or -1 (lastError set).
pid_t processStart(const std::string& path, const std::vector<std::string>& args,
                   const ProcessOptions& opt = {});

// Wait for a child. timeoutMs < 0 waits for ever. Returns 1 when it ended
// (exitStatus: its exit code, or 128 + signal), 0 on time-out, -1 on error.
int processWait(pid_t pid, int timeoutMs, int* exitStatus);

bool processAlive(pid_t pid);
bool processKill(pid_t pid, int sig);

}  // namespace plat
