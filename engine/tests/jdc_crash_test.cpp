// A writer killed between any two of its writes leaves a pair that opens and
// reads: every live record is reachable through the index (but possibly the
// one whose append was cut short), nothing the index offers is dead or
// foreign, and every value a record uses has its name stored.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/jdc.h"
#include "platform/process.h"
#include "test_support.h"

namespace {

struct LiveRecord {
  int offset;
  std::vector<std::string> keys;
};

std::vector<std::string> keysOf(const RecHandle* h) {
  std::vector<std::string> keys;
  int limit = h->usedLen < kRecKeyWindow ? h->usedLen : kRecKeyWindow;
  auto add = [&](int at) {
    const unsigned char* p = h->bytes + at;
    std::string k;
    while (at + static_cast<int>(k.size()) < limit && p[k.size()]) k.push_back(static_cast<char>(p[k.size()]));
    keys.push_back(k);
  };
  add(h->bytes[JDC_R_HEAD]);
  for (int i = 0; i < kRecMaxExtraKeys && h->bytes[JDC_R_KEYS + i]; ++i) add(h->bytes[JDC_R_KEYS + i]);
  return keys;
}

// orphans: live records that a cut append left without index entries; each
// round may add at most the last record of the file to them.
void checkPair(const std::string& base, int round, std::set<int>& orphans) {
  auto ctx = newContext();
  DicContext* c = jdcOpen(ctx.get(), base.c_str(), "r", 0, 0, 1);
  ASSERT_NE(c, nullptr) << "round " << round;
  std::vector<LiveRecord> live;
  int next = 0;
  for (int off = 4; RecHandle* h = jdcScan(c, off, &next); off = next) {
    if (off != 4 && h->bytes[JDC_R_STREAM] != 0) live.push_back({off, keysOf(h)});
    recResetAll();
  }
  // The header's count is written after the record (or its dead mark), so
  // each kill may leave it one behind; nothing reads it to find records.
  EXPECT_LE(std::abs(c->recordCount - static_cast<int>(live.size())), round + 1) << "round " << round;
  char text[2048];
  // Every key once: what the index offers for it.
  std::map<std::string, std::set<int>> reachable;
  for (const LiveRecord& r : live)
    for (const std::string& k : r.keys) reachable.emplace(k, std::set<int>());
  for (auto& [k, offsets] : reachable) {
    recResetAll();
    int counter = 0;
    while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(k.data()),
                                     static_cast<int>(k.size()), &counter)) {
      EXPECT_NE(h->bytes[JDC_R_STREAM], 0);
      int out = 0;
      for (int r = recNextValueLong(h, &out, text); r != REC_END; r = recNextValueLong(h, &out, text)) {
        ASSERT_NE(r, REC_DAMAGED) << "round " << round;
        if (r == REC_VALUE) {
          ASSERT_NE(out, 0) << "a value without its name, round " << round;
        }
      }
      offsets.insert(h->offset);
      recSetCursor(h->bytes);
      recFree(h);
    }
  }
  std::set<int> unfound;
  for (const LiveRecord& r : live)
    for (const std::string& k : r.keys)
      if (!reachable[k].count(r.offset)) unfound.insert(r.offset);
  // Only the last append of a writer may have been cut before its index entries.
  for (int off : unfound) {
    if (orphans.count(off)) continue;
    EXPECT_EQ(off, live.back().offset) << "unreachable record in round " << round;
    orphans.insert(off);
  }
  jdcClose(c);
}

TEST(CrashConsistencyTest, KilledWriterLeavesReadablePair) {
  const char* bin = std::getenv("WELM_TEST_BIN");
  ASSERT_NE(bin, nullptr);
  std::string writer = std::string(bin) + "/jdc_crash_writer";
  TempDir dir;
  std::string base = dir.file("crash");
  {
    auto ctx = newContext();
    ASSERT_NE(jdcOpen(ctx.get(), base.c_str(), "w", 0, JDC_KIND_USER, 1), nullptr);
    jdcClose(ctx.get());
  }
  std::mt19937 rng(2024);
  std::set<int> orphans;
  for (int round = 0; round < 30; ++round) {
    pid_t pid = plat::processStart(writer, {base, std::to_string(round)});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 30000));
    plat::processKill(pid, SIGKILL);
    int status = -1;
    ASSERT_EQ(plat::processWait(pid, 10000, &status), 1);
    ASSERT_TRUE(status == 128 + SIGKILL || status == 0) << "writer failed with " << status;
    checkPair(base, round, orphans);
    if (HasFailure()) return;
  }
  // After all that, the pair still takes records.
  auto ctx = newContext();
  ASSERT_NE(jdcOpen(ctx.get(), base.c_str(), "u", 0, 0, 1), nullptr);
  int off = appendRecord(ctx.get(), "final");
  ASSERT_GT(off, 0);
  EXPECT_EQ(findAll(ctx.get(), "final"), (std::vector<int>{off}));
  jdcClose(ctx.get());
}

}  // namespace
