/*
 * Starts real child processes and checks their exit status, life time, stdin, environment and
 * arguments. Most tests run the helper program, whose exit code carries the answer to a question
 * about its own surroundings. A child is started, then waited for with a time limit, and its
 * status can be collected once. processWait() gives 1 when the child has ended, 0 on time-out and
 * -1 when there is nothing to collect.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/thread.h"
#include "test_util.h"

namespace plat {
namespace {

using test::helperPath;

// The two negative results lie outside any exit status, so a failed start (-1000) and a child not
// collected in ten seconds (-2000) can't pass for a helper's answer.
int runHelper(const std::vector<std::string>& args, const ProcessOptions& opt = {}) {
  pid_t pid = processStart(helperPath(), args, opt);
  if (pid <= 0) return -1000;
  int st = -1;
  if (processWait(pid, 10000, &st) != 1) return -2000;
  return st;
}

class ExitStatus : public ::testing::TestWithParam<int> {};

TEST_P(ExitStatus, IsReported) { EXPECT_EQ(runHelper({"exit", std::to_string(GetParam())}), GetParam()); }

// 255 is the largest status a process can hand over. 127 must come through as a plain status,
// though shells use it for a missing command.
INSTANTIATE_TEST_SUITE_P(Table, ExitStatus, ::testing::Values(0, 1, 3, 127, 255));

TEST(Process, TimeOutThenKill) {
  pid_t pid = processStart(helperPath(), {"sleep", "20000"});
  ASSERT_GT(pid, 0);
  int st = -1;
  EXPECT_EQ(processWait(pid, 50, &st), 0);
  EXPECT_TRUE(processAlive(pid));
  EXPECT_TRUE(processKill(pid, SIGKILL));
  EXPECT_EQ(processWait(pid, 10000, &st), 1);
  // Death by signal is reported the way shells do it: SIGKILL is 9, so the status is 137.
  EXPECT_EQ(st, 128 + SIGKILL);
  EXPECT_FALSE(processAlive(pid));
  EXPECT_EQ(processWait(pid, 0, &st), -1);   // already collected
}

TEST(Process, EndedChildIsNotAliveAndKeepsItsStatus) {
  pid_t pid = processStart(helperPath(), {"exit", "7"});
  ASSERT_GT(pid, 0);
  // Until collected the child is a zombie: not alive, status still there.
  for (int i = 0; i < 1000 && processAlive(pid); ++i) sleepMs(2);
  EXPECT_FALSE(processAlive(pid));
  int st = -1;
  EXPECT_EQ(processWait(pid, -1, &st), 1);
  EXPECT_EQ(st, 7);
}

TEST(Process, HiddenReadsStdinFromDevNull) {
  // Give this process a pipe as stdin so that "not hidden" is visible.
  int saved = ::dup(0);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ASSERT_EQ(::dup2(p[0], 0), 0);
  int shown = runHelper({"stdin-null"});
  // The options are, in order, hidden start, extra NAME=VALUE entries and detached.
  int hidden = runHelper({"stdin-null"}, {true, {}, false});
  ::dup2(saved, 0);
  ::close(saved);
  ::close(p[0]);
  ::close(p[1]);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 0);
}

TEST(Process, ChildKnowsItWasStartedHidden) {
  EXPECT_EQ(runHelper({"hidden"}, {true, {}, false}), 0);
  EXPECT_EQ(runHelper({"hidden"}), 1);
  // A shown start from a program that was itself started hidden is shown.
  ::setenv("WELM_SHOW", "hide", 1);
  // The child must not take over the parent's WELM_SHOW, or it would think itself hidden and exit
  // 0.
  EXPECT_EQ(runHelper({"hidden"}), 1);
  ::unsetenv("WELM_SHOW");
}

TEST(Process, ExtraEnvironment) {
  ::setenv("WELM_PROBE", "parent", 1);
  EXPECT_EQ(runHelper({"env", "WELM_PROBE", "parent"}), 0);
  EXPECT_EQ(runHelper({"env", "WELM_PROBE", "child"}, {false, {"WELM_PROBE=child"}, false}), 0);
  EXPECT_EQ(runHelper({"env", "WELM_OTHER", "x y"}, {false, {"WELM_OTHER=x y"}, false}), 0);
}

TEST(Process, MissingProgramFails) {
  // Cleared first, so that the ENOENT below can only come from this start.
  setLastError(0);
  EXPECT_EQ(processStart("/nonexistent/vexa1je3.srv", {"/Automation"}), -1);
  EXPECT_EQ(lastError(), static_cast<std::uint32_t>(ENOENT));
  EXPECT_EQ(processStart("welm-no-such-program-on-path", {}), -1);
}

TEST(Process, FoundOnPath) {
  pid_t pid = processStart("true", {});
  ASSERT_GT(pid, 0);
  int st = -1;
  EXPECT_EQ(processWait(pid, 10000, &st), 1);
  EXPECT_EQ(st, 0);
}

TEST(Process, DetachedRunsOnItsOwn) {
  pid_t pid = processStart(helperPath(), {"sleep", "20000"}, {true, {}, true});
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(processAlive(pid));
  int st;
  // A detached process has no status to collect here, so its end can only be seen by polling
  // processAlive(), for about two seconds at least.
  EXPECT_EQ(processWait(pid, 0, &st), -1);   // not our child
  EXPECT_TRUE(processKill(pid, SIGKILL));
  for (int i = 0; i < 1000 && processAlive(pid); ++i) sleepMs(2);
  EXPECT_FALSE(processAlive(pid));
}

TEST(Process, ArgumentsCrossInUtf8) {
  // The child sees UTF-8; our own programs turn it back into Shift-JIS.
  EXPECT_EQ(runHelper({"bytes", "表示", "e8a1a8e7a4ba"}), 0);
  // The helper compares raw bytes, so this shows that the environment and the arguments cross in
  // the same encoding.
  EXPECT_EQ(runHelper({"env", "WELM_ARG", "表示"}, {false, {"WELM_ARG=表示"}, false}), 0);
  std::string a0 = "prog", a1 = test::u8s(u8"ソフト.txt"), a2 = "/C";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  // The program name is dropped, and the rest is compared with plain literals, which are Shift-JIS
  // in these sources.
  EXPECT_EQ(commandLineArgs(3, argv), (std::vector<std::string>{"ソフト.txt", "/C"}));
}

TEST(Process, BadPid) {
  int st;
  // To the system calls, 0 and negative pids stand for groups of processes: kill(0, SIGTERM) would
  // signal the test's own group. They must be refused before they get that far.
  EXPECT_EQ(processWait(0, 10, &st), -1);
  EXPECT_FALSE(processAlive(-1));
  EXPECT_FALSE(processKill(0, SIGTERM));
}

}  // namespace
}  // namespace plat
