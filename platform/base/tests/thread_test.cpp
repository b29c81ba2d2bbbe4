/*
 * Exercises the threading, named-mutex and debug-log primitives through their visible effects. The
 * worker tests drive a resume, run, park cycle and use a gate shared between test and worker to
 * stop the body mid-run, so that state can be checked without guessing at timing. The mutex tests
 * start a helper process that shares the fixture's temporary folders, and the log test reads back
 * the file it wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <cctype>

#include "platform/debuglog.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "test_util.h"

namespace plat {
namespace {

TEST(Time, TickCountIsMonotonicMilliseconds) {
  std::uint32_t a = tickCount();
  sleepMs(30);
  std::uint32_t b = tickCount();
  // Differences are taken modulo 2^32, as callers of the wrapping count do.
  std::uint32_t d = b - a;
  EXPECT_GE(d, 30u);
  EXPECT_LT(d, 60000u);
  std::uint32_t prev = tickCount();
  for (int i = 0; i < 10000; ++i) {
    std::uint32_t now = tickCount();
    // Unsigned subtraction turns a step back of 1 into 0xFFFFFFFF, which fails here, while a wrap
    // from 0xFFFFFFFF to 0 gives 1 and passes.
    EXPECT_LT(now - prev, 0x80000000u);   // never goes back
    prev = now;
  }
}

TEST(LastError, ProcessWide) {
  setLastError(1234);
  std::uint32_t seen = 0;
  std::thread([&] { seen = lastError(); }).join();
  EXPECT_EQ(seen, 1234u);
  std::thread([] { setLastError(5); }).join();
  EXPECT_EQ(lastError(), 5u);
}

// A gate the body waits at, so a test can hold the worker inside its run.
struct Gate {
  // Guards open and entered; cv signals changes to both, in both directions.
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int entered = 0;
  // Clears open on the way out, so one release() lets one run through and the next run blocks
  // again. A release() that comes before the wait is not lost, because open stays set.
  void enterAndWait() {
    std::unique_lock<std::mutex> lk(m);
    ++entered;
    cv.notify_all();
    cv.wait(lk, [&] { return open; });
    open = false;
  }
  // entered is never reset, so n counts runs since the gate was made: the second run is
  // waitEntered(2). The limit turns a worker that never starts into a failure instead of a hang.
  bool waitEntered(int n) {
    std::unique_lock<std::mutex> lk(m);
    return cv.wait_for(lk, std::chrono::seconds(10), [&] { return entered >= n; });
  }
  void release() {
    std::lock_guard<std::mutex> lk(m);
    open = true;
    cv.notify_all();
  }
};

TEST(ParkedWorker, StartsParkedAndRunsOncePerResume) {
  std::atomic<int> runs{0};
  ParkedWorker w([&] { ++runs; });
  EXPECT_TRUE(w.isParked());
  sleepMs(20);
  EXPECT_EQ(runs.load(), 0);   // nothing runs before the first resume
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(w.resume());
    EXPECT_TRUE(w.waitParked(10000));
    EXPECT_EQ(runs.load(), i);
  }
}

TEST(ParkedWorker, ResumeWhileRunningChangesNothing) {
  Gate g;
  std::atomic<int> runs{0};
  ParkedWorker w([&] {
    ++runs;
    g.enterAndWait();
  });
  ASSERT_TRUE(w.resume());
  ASSERT_TRUE(g.waitEntered(1));
  EXPECT_FALSE(w.isParked());
  EXPECT_FALSE(w.resume());
  EXPECT_FALSE(w.waitParked(20));
  g.release();
  EXPECT_TRUE(w.waitParked(10000));
  // Still 1: the resume refused during the run was not saved up for later.
  EXPECT_EQ(runs.load(), 1);
  EXPECT_TRUE(w.resume());
  ASSERT_TRUE(g.waitEntered(2));
  g.release();
  EXPECT_TRUE(w.waitParked(10000));
  EXPECT_EQ(runs.load(), 2);
}

TEST(ParkedWorker, DestructorLetsTheRunFinish) {
  std::atomic<int> runs{0};
  {
    ParkedWorker w([&] {
      sleepMs(20);
      ++runs;
    });
    // The block ends right after this, with no waitParked, so the count below reaches 1 only if
    // the destructor waits for the run.
    EXPECT_TRUE(w.resume());
  }
  EXPECT_EQ(runs.load(), 1);
  { ParkedWorker idle([] {}); }   // never resumed: ends at once
}

class NamedMutexTest : public test::TempEnv {};

TEST_F(NamedMutexTest, OneOwnerAcrossProcesses) {
  // Gives -1 when the helper cannot be started or does not end in time, else its status: 1 while
  // this process holds the name, 0 when it is free.
  auto other = [&](const std::string& name) {
    pid_t pid = processStart(test::helperPath(), {"mutex", name}, {true, childEnv(), false});
    int st = -1;
    if (pid <= 0 || processWait(pid, 10000, &st) != 1) return -1;
    return st;
  };
  {
    NamedMutex m("VexaJE");
    EXPECT_TRUE(m.created());
    EXPECT_FALSE(m.failed());
    EXPECT_EQ(other("VexaJE"), 1);
    EXPECT_EQ(other("VexaEJ"), 0);
    NamedMutex again("VexaJE");
    // Finding the name already there is not a failure, even within one process.
    EXPECT_FALSE(again.created());
    EXPECT_FALSE(again.failed());
  }
  EXPECT_EQ(other("VexaJE"), 0);
  NamedMutex m("VexaJE");
  EXPECT_TRUE(m.created());
}

TEST_F(NamedMutexTest, AnyNameIsOneFileInTheMutexFolder) {
  // Names that are awkward as file names: a separator, the parent folder, Shift-JIS characters
  // whose second byte is a backslash, and one longer than the usual 255-byte limit.
  for (const std::string& name : std::vector<std::string>{"a/b", "..", "表示 ソフト", std::string(300, 'x')}) {
    std::string path = namedMutexPath(name);
    EXPECT_EQ(pathDir(path), runtime_ + "/welm/mutex") << name;
    NamedMutex m(name);
    EXPECT_TRUE(m.created()) << name;
    EXPECT_TRUE(isRegularFile(path)) << name;
  }
  // Simply cutting long names to a fixed length would make these two the same mutex.
  EXPECT_NE(namedMutexPath(std::string(300, 'x')), namedMutexPath(std::string(301, 'x')));
}

TEST_F(NamedMutexTest, NoRuntimeFolderFails) {
  ASSERT_EQ(::chmod(runtime_.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((runtime_ + "/welm").c_str(), 0755), 0);   // too open: refused
  NamedMutex m("VexaJE");
  EXPECT_FALSE(m.created());
  EXPECT_TRUE(m.failed());
}

class DebugLogTest : public test::TempEnv {};

TEST_F(DebugLogTest, AppendsTimeStampedLines) {
  std::string path = dir_ + "/debug.log";
  // Existing text shows that opening the log appends and does not truncate.
  ASSERT_TRUE(writeFileAtomic(path, "earlier\n"));
  EXPECT_FALSE(debugLogEnabled());
  debugLog("not written %d", 1);
  debugLogOpen(path);
  EXPECT_TRUE(debugLogEnabled());
  debugLog("client %d: %s", 3, "Init");
  debugLog("%s", std::string(5000, 'z').c_str());   // long lines are cut, still one line
  debugLogOpen("");
  EXPECT_FALSE(debugLogEnabled());
  debugLog("after close");
  std::string text = readFile(path).value_or("");
  // "earlier", then "YYYY/MM/DD hh:mm:ss.mmm client 3: Init".
  ASSERT_GT(text.size(), 8u + 24u);
  EXPECT_EQ(text.substr(0, 8), "earlier\n");
  // The stamp starts after the 8 bytes of "earlier\n" and takes 24 with its trailing space, so the
  // message starts at 32.
  std::string stamp = text.substr(8, 24);
  const std::string shape = "dddd/dd/dd dd:dd:dd.ddd ";
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd') EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;
    else EXPECT_EQ(stamp[i], shape[i]) << stamp;
  }
  EXPECT_EQ(text.substr(32, 15), "client 3: Init\n");
  // One each for the earlier text, the client line and the cut line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_EQ(text.find("after close"), std::string::npos);
}

}  // namespace
}  // namespace plat
