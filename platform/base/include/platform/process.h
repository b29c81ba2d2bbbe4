// Processes: start, wait, exit status.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {

struct ProcessOptions {
  bool hidden = false;                 // no window and no terminal: stdin from /dev/null;
                                       // the child's startedHidden() is true
  std::vector<std::string> env;        // extra "NAME=value" entries
  bool detach = false;                 // new session; not reaped by us
};

// Start `path` with `args` (argv[1..]). Returns the pid, or -1 (lastError set,
// also when the program cannot be executed). A path without '/' is looked up
// on PATH. The path, the arguments and the extra environment are Shift-JIS
// and reach the program in UTF-8 (see commandLineArgs).
pid_t processStart(const std::string& path, const std::vector<std::string>& args,
                   const ProcessOptions& opt = {});

// Wait for a child. timeoutMs < 0 waits for ever. Returns 1 when it ended
// (exitStatus: its exit code, or 128 + signal), 0 on time-out, -1 on error.
int processWait(pid_t pid, int timeoutMs, int* exitStatus);

// False once the process has ended (a child that has ended but is not yet
// collected included; its status stays for processWait).
bool processAlive(pid_t pid);

// True when this program was started hidden (the window state a launcher
// asked for). A program started hidden starts its own children shown unless
// it asks for hidden again.
bool startedHidden();
bool processKill(pid_t pid, int sig);

// The program's arguments argv[1..], from the system's UTF-8 to Shift-JIS.
std::vector<std::string> commandLineArgs(int argc, char** argv);

}  // namespace plat
