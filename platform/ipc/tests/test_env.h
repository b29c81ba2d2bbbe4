// What the platform tests share: a private user and runtime folder per test,
// and child processes with their output read line by line.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace testenv {

// Gives the calling test process its own WELM_HOME and XDG_RUNTIME_DIR
// (under a fresh temporary folder, removed by the destructor). Children
// started afterwards inherit them.
class PrivateFolders {
 public:
  PrivateFolders();
  ~PrivateFolders();
  const std::string& root() const { return root_; }
 private:
  std::string root_;
};

// Path of a program built beside the tests.
std::string program(const std::string& name);

class Child {
 public:
  Child() = default;
  ~Child();   // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Starts path with args; stdout is readable through readLine, stdin from
  // `input` (written at once, then closed).
  bool start(const std::string& path, const std::vector<std::string>& args, const std::string& input = "");
  // One line of output without its newline; false at end or after timeoutMs.
  bool readLine(std::string& line, int timeoutMs);
  // All remaining output (until end, at most timeoutMs).
  std::string readAll(int timeoutMs);
  // Exit code (128 + signal when killed); -1 on time-out.
  int wait(int timeoutMs);
  void kill(int sig);
  pid_t pid() const { return pid_; }
 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buf_;
};

}  // namespace testenv
