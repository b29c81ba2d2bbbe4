// A writer killed at any moment leaves a pair that opens and reads: every
// live record is reachable through the index (but possibly the last, whose
// append was cut before its index entries), nothing the index offers is dead
// or foreign, and every value a record uses has its name stored. The next
// open for writing finishes or undoes the operation that was cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/jdc.h"
#include "engine/val.h"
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

// Read as the writer left it: only the last record of the file may lack
// index entries (its append was cut before them) and the count may be one
// behind. With settled (after an open for writing has mended the pair)
// nothing may be missing.
void checkPair(const std::string& base, int round, bool settled = false) {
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
  // a kill may leave it one off; the next open for writing puts it right.
  EXPECT_LE(std::abs(c->recordCount - static_cast<int>(live.size())), settled ? 0 : 1) << "round " << round;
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
  // Only the last append of a writer may have been cut before its index
  // entries; every earlier record stays reachable.
  for (int off : unfound) {
    EXPECT_FALSE(settled) << "record " << off << " unreachable after the mend, round " << round;
    EXPECT_EQ(off, live.back().offset) << "unreachable record in round " << round;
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
  for (int round = 0; round < 30; ++round) {
    pid_t pid = plat::processStart(writer, {base, std::to_string(round)});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 30000));
    plat::processKill(pid, SIGKILL);
    int status = -1;
    ASSERT_EQ(plat::processWait(pid, 10000, &status), 1);
    ASSERT_TRUE(status == 128 + SIGKILL || status == 0) << "writer failed with " << status;
    checkPair(base, round);
    if (HasFailure()) return;
  }
  {
    auto ctx = newContext();
    ASSERT_NE(jdcOpen(ctx.get(), base.c_str(), "u", 0, 0, 1), nullptr);
    jdcClose(ctx.get());
  }
  checkPair(base, 30, true);
  // After all that, the pair still takes records.
  auto ctx = newContext();
  ASSERT_NE(jdcOpen(ctx.get(), base.c_str(), "u", 0, 0, 1), nullptr);
  int off = appendRecord(ctx.get(), "final");
  ASSERT_GT(off, 0);
  EXPECT_EQ(findAll(ctx.get(), "final"), (std::vector<int>{off}));
  jdcClose(ctx.get());
}

// ---- A writer stopped after each single write ----
// Every write of an append or a delete is followed by a copy of the pair as
// it then stands on disk; the record write is also cut at every byte. Each
// copy must open and read, and after an open for writing has mended it the
// operation must be either whole or invisible, with every earlier record
// reachable through all its keys.

struct PairCopy {
  std::string step;
  std::string jdc, idx;
};

std::vector<PairCopy>* gCopies = nullptr;
std::string gCopyBase;

void copyPair(const char* step) {
  gCopies->push_back({step, readFile(gCopyBase + ".jdc"), readFile(gCopyBase + ".idx")});
}

struct PairView {
  bool opened = false;
  int count = 0;
  std::map<int, std::vector<std::string>> live;  // by a walk of the file
  std::set<std::pair<std::string, int>> found;   // key and offset of each look-up hit
};

// What a reader opening the pair sees: the live records of a walk and what
// the look-ups of the given keys return (each hit must be live and name all
// its values).
PairView viewPair(const std::string& base, const std::set<std::string>& keys) {
  PairView v;
  auto ctx = newContext();
  DicContext* c = jdcOpen(ctx.get(), base.c_str(), "r", 0, 0, 1);
  if (!c) return v;
  v.opened = true;
  v.count = c->recordCount;
  int next = 0;
  for (int off = 4; RecHandle* h = jdcScan(c, off, &next); off = next) {
    if (off != c->valueNameOffset && h->bytes[JDC_R_STREAM] != 0) v.live[off] = keysOf(h);
    recResetAll();
  }
  char text[2048];
  for (const std::string& k : keys) {
    recResetAll();
    int counter = 0;
    while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(k.data()),
                                     static_cast<int>(k.size()), &counter)) {
      EXPECT_NE(h->bytes[JDC_R_STREAM], 0) << k;
      int out = 0;
      for (int r = recNextValueLong(h, &out, text); r != REC_END; r = recNextValueLong(h, &out, text)) {
        EXPECT_NE(r, REC_DAMAGED) << k;
        if (r == REC_VALUE) {
          EXPECT_NE(out, 0) << "a value without its name, key " << k;
        }
        if (r == REC_DAMAGED) break;
      }
      v.found.insert({k, h->offset});
      recSetCursor(h->bytes);
      recFree(h);
    }
  }
  jdcClose(c);
  return v;
}

bool reachable(const PairView& v, int offset, const std::vector<std::string>& keys) {
  for (const std::string& k : keys)
    if (!v.found.count({k, offset})) return false;
  return true;
}

bool unreachable(const PairView& v, int offset, const std::vector<std::string>& keys) {
  for (const std::string& k : keys)
    if (v.found.count({k, offset})) return false;
  return true;
}

struct StepCase {
  const char* name;
  int kind;
  bool remove;  // delete the record "d1" instead of appending
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class CrashStepTest : public ::testing::TestWithParam<StepCase> {
 protected:
  std::string base() const { return dir.file("steps"); }
  TempDir dir;
};

TEST_P(CrashStepTest, EveryStopLeavesWholeOrNothing) {
  const StepCase& sc = GetParam();
  // Earlier records: one with extra keys, one with the same head as the new record.
  std::map<int, std::vector<std::string>> before;
  {
    auto ctx = newContext();
    ASSERT_NE(jdcOpen(ctx.get(), base().c_str(), "w", 0, sc.kind, 1), nullptr);
    for (const auto& keys : std::vector<std::vector<std::string>>{{"a1"}, {"d1", "xd1", "yd1"}, {"n1"}, {"b1", "xb1"}}) {
      int off = appendRecord(ctx.get(), keys[0], {keys.begin() + 1, keys.end()});
      ASSERT_GT(off, 0);
      before[off] = keys;
    }
    jdcClose(ctx.get());
  }
  const PairCopy initial{"initial", readFile(base() + ".jdc"), readFile(base() + ".idx")};
  // The operation, copied after each of its writes.
  std::vector<PairCopy> copies;
  int target = 0;
  std::vector<std::string> targetKeys;
  {
    auto ctx = newContext();
    ASSERT_NE(jdcOpen(ctx.get(), base().c_str(), "u", 0, 0, 1), nullptr);
    gCopies = &copies;
    gCopyBase = base();
    gDicWriteHook = copyPair;
    if (sc.remove) {
      targetKeys = {"d1", "xd1", "yd1"};
      int counter = 0;
      RecHandle* h = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>("d1"), 2, &counter);
      ASSERT_NE(h, nullptr);
      target = h->offset;
      EXPECT_EQ(jdcDelete(ctx.get(), h), 0);
    } else {
      targetKeys = {"n1", "xn1"};
      RecSpec spec;
      spec.head = "n1";
      spec.extraKeys = {"xn1"};
      // A value the dictionary has no local id for yet: its name is written first.
      spec.items.push_back({VAL_TAG_VALUE, 777, ""});
      spec.items.push_back({VAL_TAG_STRING, 0, std::string(41, 'p')});
      std::vector<unsigned char> rec(4096);
      int n = recBuild(ctx.get(), spec, rec.data(), static_cast<int>(rec.size()));
      ASSERT_GT(n, 0);
      EXPECT_EQ(jdcAppend(ctx.get(), rec.data(), n, &target), 0);
    }
    gDicWriteHook = nullptr;
    jdcClose(ctx.get());
  }
  ASSERT_FALSE(copies.empty());
  // Every stop: the copies, and the record write cut at each byte.
  std::vector<PairCopy> stops{initial};
  for (size_t i = 0; i < copies.size(); ++i) {
    if (copies[i].step == std::string("record")) {
      const PairCopy& prior = i ? copies[i - 1] : initial;
      for (size_t len = prior.jdc.size() + 1; len < copies[i].jdc.size(); ++len)
        stops.push_back({"record cut at " + std::to_string(len), copies[i].jdc.substr(0, len), copies[i].idx});
    }
    stops.push_back(copies[i]);
  }
  if (!sc.remove) {
    EXPECT_GT(stops.size(), copies.size() + 10) << "the record write was not seen";
  }
  std::set<std::string> keys = {"final"};
  for (const auto& [off, ks] : before) keys.insert(ks.begin(), ks.end());
  keys.insert(targetKeys.begin(), targetKeys.end());
  for (size_t s = 0; s < stops.size(); ++s) {
    SCOPED_TRACE(std::to_string(s) + ": " + stops[s].step);
    std::string copy = dir.file("stop" + std::to_string(s));
    writeFile(copy + ".jdc", stops[s].jdc);
    writeFile(copy + ".idx", stops[s].idx);
    // As the writer left it: earlier records are all there for readers.
    PairView raw = viewPair(copy, keys);
    ASSERT_TRUE(raw.opened);
    for (const auto& [off, ks] : before) {
      if (off == target) continue;
      EXPECT_TRUE(raw.live.count(off) && reachable(raw, off, ks)) << "record " << ks[0] << " lost";
    }
    // Mended by the next open for writing.
    {
      auto ctx = newContext();
      ASSERT_NE(jdcOpen(ctx.get(), copy.c_str(), "u", 0, 0, 1), nullptr);
      jdcClose(ctx.get());
    }
    PairView v = viewPair(copy, keys);
    ASSERT_TRUE(v.opened);
    EXPECT_EQ(v.count, static_cast<int>(v.live.size()));
    for (const auto& [off, ks] : before) {
      if (off == target) continue;
      EXPECT_TRUE(v.live.count(off) && reachable(v, off, ks)) << "record " << ks[0] << " lost";
    }
    bool visible = v.live.count(target) > 0;
    if (visible) {
      EXPECT_TRUE(reachable(v, target, targetKeys)) << "operation half done";
    } else {
      EXPECT_TRUE(unreachable(v, target, targetKeys)) << "operation half done";
    }
    size_t expected = sc.remove ? before.size() - (visible ? 0 : 1) : before.size() + (visible ? 1 : 0);
    EXPECT_EQ(v.live.size(), expected) << "records appeared or vanished";
    // The mended pair takes the next record where a walk finds it.
    {
      auto ctx = newContext();
      ASSERT_NE(jdcOpen(ctx.get(), copy.c_str(), "u", 0, 0, 1), nullptr);
      int off = appendRecord(ctx.get(), "final");
      EXPECT_GT(off, 0);
      jdcClose(ctx.get());
      PairView after = viewPair(copy, keys);
      EXPECT_TRUE(after.live.count(off) && reachable(after, off, {"final"}));
      EXPECT_EQ(after.live.size(), v.live.size() + 1);
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashStepTest,
                         ::testing::Values(StepCase{"AppendUser", JDC_KIND_USER, false},
                                           StepCase{"AppendHalving", JDC_KIND_SYSTEM, false},
                                           StepCase{"DeleteUser", JDC_KIND_USER, true},
                                           StepCase{"DeleteHalving", JDC_KIND_SYSTEM, true}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// Making a dictionary anew over an old one: a stop at any point leaves the
// old records all reachable (once mended) or the new, empty dictionary.
TEST(CrashRecreateTest, StopLeavesOldOrNew) {
  TempDir dir;
  std::string base = dir.file("again");
  std::map<int, std::vector<std::string>> old;
  {
    auto ctx = newContext();
    ASSERT_NE(jdcOpen(ctx.get(), base.c_str(), "w", 0, JDC_KIND_USER, 1), nullptr);
    for (const char* k : {"o1", "o2", "o3"}) old[appendRecord(ctx.get(), k, {std::string("x") + k})] = {k, std::string("x") + k};
    jdcClose(ctx.get());
  }
  std::vector<PairCopy> copies;
  {
    auto ctx = newContext();
    gCopies = &copies;
    gCopyBase = base;
    gDicWriteHook = copyPair;
    ASSERT_NE(jdcOpen(ctx.get(), base.c_str(), "w", 0, JDC_KIND_USER, 1), nullptr);
    gDicWriteHook = nullptr;
    jdcClose(ctx.get());
  }
  copies.push_back({"done", readFile(base + ".jdc"), readFile(base + ".idx")});
  std::set<std::string> keys;
  for (const auto& [off, ks] : old) keys.insert(ks.begin(), ks.end());
  for (size_t s = 0; s < copies.size(); ++s) {
    SCOPED_TRACE(std::to_string(s) + ": " + copies[s].step);
    std::string copy = dir.file("stop" + std::to_string(s));
    writeFile(copy + ".jdc", copies[s].jdc);
    writeFile(copy + ".idx", copies[s].idx);
    {
      auto ctx = newContext();
      ASSERT_NE(jdcOpen(ctx.get(), copy.c_str(), "u", 0, 0, 1), nullptr);
      jdcClose(ctx.get());
    }
    PairView v = viewPair(copy, keys);
    ASSERT_TRUE(v.opened);
    EXPECT_EQ(v.count, static_cast<int>(v.live.size()));
    if (v.live.empty()) continue;  // the new dictionary
    EXPECT_EQ(v.live, old);
    for (const auto& [off, ks] : old) EXPECT_TRUE(reachable(v, off, ks)) << ks[0];
  }
  // The stop between the new index and the new record file was among them.
  EXPECT_TRUE(std::any_of(copies.begin(), copies.end(), [](const PairCopy& c) { return c.step == "index created"; }));
}

}  // namespace
