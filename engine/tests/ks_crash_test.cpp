// A store writer killed at any moment leaves the store as it was after its
// last completed session (or the one whose close had just written the header).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ks_test_support.h"
#include "platform/process.h"
#include "test_support.h"

namespace {

using Model = std::map<std::string, std::string>;

void apply(Model& m, unsigned seed, int session) {
  for (const KsOp& op : ksCrashSession(seed, session)) {
    if (op.erase) m.erase(op.key);
    else m[op.key] = op.value;
  }
}

// Whether the store holds exactly the model (every key of the key space checked).
bool storeMatches(int s, const Model& m, std::string* why) {
  std::vector<char> buffer(4096);
  for (int k = 0; k < kKsCrashKeys; ++k) {
    std::string key = "k" + std::to_string(k);
    int capacity = static_cast<int>(buffer.size());
    int r = kvsFind(s, key.c_str(), buffer.data(), &capacity, nullptr);
    auto it = m.find(key);
    if (r < 0) {
      *why = key + ": error " + std::to_string(r);
      return false;
    }
    if ((r == 1) != (it != m.end()) || (r == 1 && it->second != buffer.data())) {
      *why = key + (r == 1 ? ": unexpected value " + std::string(buffer.data()) : ": missing");
      return false;
    }
  }
  return true;
}

int readProgress(const std::string& path) {
  int done = 0;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  if (::pread(fd, &done, sizeof done, 0) != static_cast<ssize_t>(sizeof done)) done = 0;
  ::close(fd);
  return done;
}

TEST(KsCrashTest, KilledWriterLeavesTheLastCompletedSession) {
  const char* bin = std::getenv("WELM_TEST_BIN");
  ASSERT_NE(bin, nullptr);
  std::string writer = std::string(bin) + "/ks_crash_writer";
  TempDir dir;
  std::string store = dir.file("learn.dat");
  std::string progress = dir.file("progress");
  Model committed;
  std::mt19937 rng(99);
  int cutInside = 0;
  for (int round = 0; round < 30; ++round) {
    unsigned seed = static_cast<unsigned>(round + 1);
    // A writer killed before it even starts leaves no progress file behind.
    ::unlink(progress.c_str());
    pid_t pid = plat::processStart(writer, {store, std::to_string(seed), progress});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + rng() % 40000));
    plat::processKill(pid, SIGKILL);
    int status = -1;
    ASSERT_EQ(plat::processWait(pid, 10000, &status), 1);
    ASSERT_EQ(status, 128 + SIGKILL) << "writer failed with " << status;
    int done = readProgress(progress);
    // Candidates: after `done` sessions, or one more whose header was written
    // before the kill but whose progress mark was not.
    Model before = committed;
    for (int s = 0; s < done; ++s) apply(before, seed, s);
    Model after = before;
    apply(after, seed, done);
    for (bool readOnly : {true, false}) {
      int s = ksOpenTest(store, readOnly);
      ASSERT_GE(s, 0) << "round " << round << " open " << s;
      std::string whyBefore, whyAfter;
      bool isBefore = storeMatches(s, before, &whyBefore);
      bool isAfter = !isBefore && storeMatches(s, after, &whyAfter);
      ASSERT_TRUE(isBefore || isAfter) << "round " << round << " after " << done << " sessions: " << whyBefore
                                       << " / " << whyAfter;
      if (readOnly) {
        committed = isBefore ? before : after;
        if (isBefore) ++cutInside;
      }
      ASSERT_EQ(kvsClose(s), 0);
    }
  }
  // Most kills land inside a session.
  EXPECT_GT(cutInside, 0);
  // The store still takes records afterwards.
  int s = ksOpenTest(store);
  ASSERT_GE(s, 0);
  ASSERT_EQ(kvsInsert(s, "final", 6, "yes", 4), 0);
  ASSERT_EQ(kvsClose(s), 0);
  s = ksOpenTest(store, true);
  char buffer[8];
  int capacity = sizeof buffer;
  EXPECT_EQ(kvsFind(s, "final", buffer, &capacity, nullptr), 1);
  std::string why;
  committed["final"] = "yes";
  EXPECT_TRUE(storeMatches(s, committed, &why)) << why;
  kvsClose(s);
}

}  // namespace
