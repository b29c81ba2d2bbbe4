/*
 * Exercises the work-memory blocks, large allocations, the linear arena and the error recovery
 * that ties them together. The allocators share global state, so the work-memory fixture empties
 * it and reinstalls its hooks around each test, while the arena tests switch back to the default
 * arena with memInit(nullptr, 0) when done. Failures inside errRecover come back as mapped codes;
 * those outside it end the process and are therefore run as death tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/err.h"
#include "engine/mem.h"

namespace {

// Counts calls to the exhaustBudget hook. The hooks take no arguments, so the counters live at
// namespace level and SetUp clears them for each test.
int gExhausted = 0;
void countExhaust() { ++gExhausted; }
int gPoolsReset = 0;
void countReset() { ++gPoolsReset; }

// A heap that refuses the limit probe's request.
void* refuseProbe(size_t count, size_t size) {
  // The probe is recognised only by its byte count, so other requests still reach the real heap
  // and blocks can be obtained past the limit.
  if (count * size == static_cast<size_t>(kWorkProbeSize)) return nullptr;
  return std::calloc(count, size);
}

class WorkMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Frees leftovers before the counters are cleared, so a pool reset caused by this call is not
    // counted against the test.
    memWorkFree();
    gExhausted = gPoolsReset = 0;
    gWorkMemory.exhaustBudget = countExhaust;
    gWorkMemory.resetPools = countReset;
    gWorkMemory.heapCalloc = nullptr;
    memSetWorkLimit(2048);
  }
  void TearDown() override {
    // The hooks go after this call, and must go: the error tests further down use work memory
    // without this fixture.
    memWorkFree();
    gWorkMemory.exhaustBudget = nullptr;
    gWorkMemory.resetPools = nullptr;
    gWorkMemory.heapCalloc = nullptr;
    memSetWorkLimit(2048);
  }
};

TEST_F(WorkMemoryTest, LimitFromKilobytes) {
  memSetWorkLimit(2048);
  // The limit is set in kilobytes and held in bytes: 2048 * 1024 = 2097152.
  EXPECT_EQ(gWorkMemory.limit, 2097152);
  memSetWorkLimit(10000);
  EXPECT_EQ(gWorkMemory.limit, 10240000);
}

TEST_F(WorkMemoryTest, ExactBlockFitAndRounding) {
  // Fills the first block to its last usable byte, so even the 1-byte request that follows has to
  // open a second block.
  auto* a = static_cast<unsigned char*>(memWorkAlloc(kWorkBlockUsable));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(gWorkMemory.total, kWorkBlockSize);  // one block counted
  auto* b = static_cast<unsigned char*>(memWorkAlloc(1));
  EXPECT_EQ(gWorkMemory.total, 2 * kWorkBlockSize);  // the first block was full
  auto* c = static_cast<unsigned char*>(memWorkAlloc(1));
  EXPECT_EQ(c - b, kMemAlign);  // a 1-byte request takes one alignment unit
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % kMemAlign, 0u);
  EXPECT_EQ(b[0], 0);
}

TEST_F(WorkMemoryTest, FreeResetsTotalsAndPools) {
  memWorkAlloc(100);
  memWorkFree();
  EXPECT_EQ(gWorkMemory.total, 0);
  EXPECT_EQ(gWorkMemory.newest, nullptr);
  // Exactly one reset, because the free in SetUp ran before the counter was zeroed.
  EXPECT_EQ(gPoolsReset, 1);
}

TEST_F(WorkMemoryTest, LimitWithReserveChangesNothing) {
  memSetWorkLimit(256);  // two blocks
  // Four full blocks pass the two-block limit, but the probe request succeeds, so the budget is
  // not cut and the probe stays armed.
  for (int i = 0; i < 4; ++i) memWorkAlloc(kWorkBlockUsable);
  EXPECT_EQ(gExhausted, 0);
  EXPECT_EQ(gWorkMemory.probeArmed, 1);
}

TEST_F(WorkMemoryTest, ProbeFailureEndsSearchOnceUntilFree) {
  gWorkMemory.heapCalloc = refuseProbe;
  memSetWorkLimit(256);
  // Blocks three to five all lie past the limit, yet the hook runs once: the first refused probe
  // disarms further probing.
  for (int i = 0; i < 5; ++i) memWorkAlloc(kWorkBlockUsable);
  EXPECT_EQ(gExhausted, 1);
  EXPECT_EQ(gWorkMemory.probeArmed, 0);
  void* big = memWorkCalloc(10, 100);  // still served past the limit
  EXPECT_NE(big, nullptr);
  // memWorkCalloc memory belongs to the caller and is released singly, unlike memWorkAlloc blocks,
  // which memWorkFree drops together.
  std::free(big);
  EXPECT_EQ(gExhausted, 1);
  memWorkFree();
  EXPECT_EQ(gWorkMemory.probeArmed, 1);
  // After the free has re-armed the probe, three blocks are enough to pass the two-block limit and
  // report exhaustion a second time.
  for (int i = 0; i < 3; ++i) memWorkAlloc(kWorkBlockUsable);
  EXPECT_EQ(gExhausted, 2);
}

// The first block of a translation is kept for the next one: whatever the
// last translation wrote, or how much of it, the next gets zeros throughout,
// counted as a fresh block.
TEST_F(WorkMemoryTest, ABlockHandedOutAgainIsZeroedAndCountedAsNew) {
  struct Round { const char* what; int used; int blocks; };
  const Round rounds[] = {
      {"the whole first block and a second", kWorkBlockUsable, 2},
      {"a little of the first block", 1000, 1},
      {"one unit", 1, 1},
      {"most of it", kWorkBlockUsable - 64, 1},
  };
  for (const Round& r : rounds) {
    for (int b = 0; b < r.blocks; ++b) std::memset(memWorkAlloc(r.used), 0xAB, static_cast<size_t>(r.used));
    memWorkFree();
    // Takes the whole usable block, so stale 0xAB bytes would show wherever the last round wrote
    // them.
    auto* whole = static_cast<unsigned char*>(memWorkAlloc(kWorkBlockUsable));
    EXPECT_EQ(gWorkMemory.total, kWorkBlockSize) << r.what;
    int dirty = 0;
    for (int i = 0; i < kWorkBlockUsable; ++i) dirty += whole[i] != 0;
    EXPECT_EQ(dirty, 0) << r.what;
    // One more byte must open a second block, which shows that the reused block was counted as
    // full.
    memWorkAlloc(1);
    EXPECT_EQ(gWorkMemory.total, 2 * kWorkBlockSize) << r.what;
    memWorkFree();
  }
}

TEST_F(WorkMemoryTest, CallocRefusesNegativeAndOverflowingSizes) {
  EXPECT_EQ(memWorkCalloc(-1, 4), nullptr);
  // The product is 2^40, which does not fit in a 32-bit int.
  EXPECT_EQ(memWorkCalloc(1 << 20, 1 << 20), nullptr);
}

// Large-table memory: every size gives writable memory, zeroed when asked
// (also memory the heap hands out again), aligned to 2 MB from 1 MB on.
TEST(LargeMemoryTest, ZeroedWhenAskedAtEverySize) {
  // Covers the empty request, both sides of the 1 MB alignment threshold, and a size that is no
  // multiple of 2 MB.
  const size_t sizes[] = {0, 1, 4096, (size_t{1} << 20) - 8, size_t{1} << 20, (size_t{3} << 20) + 5};
  for (size_t size : sizes) {
    void* dirty = memLargeAlloc(size, false);
    ASSERT_NE(dirty, nullptr) << size;
    // Dirties the memory before freeing it, so a zeroed request served from the same memory has
    // something to clear.
    std::memset(dirty, 0xA5, size);
    std::free(dirty);
    auto* p = static_cast<unsigned char*>(memLargeAlloc(size, true));
    ASSERT_NE(p, nullptr) << size;
    size_t nonzero = 0;
    for (size_t i = 0; i < size; ++i) nonzero += p[i] != 0;
    EXPECT_EQ(nonzero, 0u) << size;
    if (size >= (size_t{1} << 20)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (size_t{2} << 20), 0u) << size;
    }
    std::free(p);
  }
  // So close to SIZE_MAX that rounding up to 2 MB would wrap to a small size; the request must
  // fail instead.
  EXPECT_EQ(memLargeAlloc(SIZE_MAX - 16, false), nullptr);
}

TEST(ErrorsTest, MapCodes) {
  struct Case {
    int internal, api;
  } cases[] = {{-2001, -4000}, {-2002, -1000}, {-2003, -4017}, {-2004, -1003}, {-2005, -1003},
               {-2006, -3001}, {-2007, -3000}, {-2008, -9999}, {-2000, -9998}, {0, -9998}};
  // -2004 and -2005 share one result, and codes outside -2001 to -2008, here -2000 and 0, give
  // -9998.
  for (const Case& c : cases) EXPECT_EQ(errMapCode(c.internal), c.api) << c.internal;
}

TEST(ErrorsTest, FatalReturnsMappedCodeAndFreesWorkMemory) {
  // errFatal does not come back to the lambda, so errRecover yields the mapped code rather than
  // the 0 after it.
  int r = errRecover([] {
    memWorkAlloc(1000);
    errFatal(ERR_STOPPED);
    return 0;
  });
  EXPECT_EQ(r, -3001);
  EXPECT_EQ(gWorkMemory.newest, nullptr);
  EXPECT_EQ(gWorkMemory.total, 0);
  EXPECT_EQ(gErrRecoveryDepth, 0);
  // Recovery still works after a failure, and a body that ends normally has its own value passed
  // through unmapped.
  EXPECT_EQ(errRecover([] { return 7; }), 7);
}

TEST(ErrorsTest, OversizedWorkRequestIsNoMemory) {
  EXPECT_EQ(errRecover([] {
              // A request must fit in one block; one byte over the usable size fails rather than
              // spanning two.
              memWorkAlloc(kWorkBlockUsable + 1);
              return 0;
            }),
            -1000);
}

TEST(ErrorsTest, ArenaExhaustionInsideTranslationIsNoMemory) {
  static unsigned char block[64];
  memInit(block, sizeof block);
  memSetFailHandler(errNoMemory);
  // The first 40 bytes leave 24 of 64, so the second request calls the fail handler, which turns
  // it into a recoverable error.
  int r = errRecover([] {
    memAlloc(40);
    memAlloc(40);
    return 0;
  });
  // Restored before the checks, so later arena failures end the process again, as the exit test
  // below expects.
  memSetFailHandler(nullptr);
  EXPECT_EQ(r, -1000);
  EXPECT_EQ(memAvail(), 64 - 40);  // the failed request took nothing
  memInit(nullptr, 0);
}

TEST(ErrorsTest, ExitPrintsMessageAndEndsWithStatus1) {
  // EXPECT_EXIT runs the statement in a child process, so neither the exit nor the arena set up in
  // the next case affects this one.
  EXPECT_EXIT(errExit("No val name for %d: what to do.\n", 12), ::testing::ExitedWithCode(1),
              "No val name for 12: what to do.");
  EXPECT_EXIT(
      {
        static unsigned char block[16];
        memInit(block, sizeof block);
        memAlloc(32);
      },
      ::testing::ExitedWithCode(1), "memAlloc: insufficient memory");
  EXPECT_EXIT(errFatal(ERR_NO_MEMORY), ::testing::ExitedWithCode(1), "outside a translation");
}

TEST(ArenaTest, DefaultArenaMarksAndRelease) {
  memInit(nullptr, 0);
  EXPECT_EQ(memAvail(), kArenaDefaultSize);
  void* mark = memMark();
  auto* p = static_cast<unsigned char*>(memAlloc(10));
  EXPECT_EQ(p, mark);
  // Ten bytes are rounded up to 16, the next multiple of the alignment unit.
  EXPECT_EQ(memAvail(), kArenaDefaultSize - 16);
  std::memset(p, 0xAB, 10);
  memRelease(mark);
  EXPECT_EQ(memMark(), mark);
  EXPECT_EQ(memAvail(), kArenaDefaultSize);
  auto* q = static_cast<unsigned char*>(memAlloc(10));
  EXPECT_EQ(q[0], 0);  // zero-filled again
  // An address inside a unit keeps that unit: mark + 3 becomes mark + kMemAlign, and only what
  // lies above it is released.
  memRelease(static_cast<char*>(mark) + 3);  // rounded up
  EXPECT_EQ(static_cast<char*>(memMark()) - static_cast<char*>(mark), kMemAlign);
  memInit(nullptr, 0);
}

// memAllocKeep moves over bytes already written at the free end (a decoding
// placed there before it is taken): they stay, the rounding tail is cleared,
// and a request that does not fit fails as memAlloc's does.
TEST(ArenaTest, KeepAllocationLeavesWrittenBytes) {
  static unsigned char block[64];
  memInit(block, sizeof block);
  auto* at = static_cast<unsigned char*>(memMark());
  // Writes 16 bytes but takes 10 below, so bytes 10 to 15 start as 0xCD and must be cleared as the
  // tail.
  std::memset(at, 0xCD, 16);
  auto* p = static_cast<unsigned char*>(memAllocKeep(10));
  ASSERT_EQ(p, at);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0xCD) << i;
  for (int i = 10; i < 16; ++i) EXPECT_EQ(p[i], 0) << i;  // the rounding tail
  EXPECT_EQ(memAvail(), 64 - 16);
  auto* q = static_cast<unsigned char*>(memAllocKeep(16));  // already a multiple: no tail
  EXPECT_EQ(q, at + 16);
  EXPECT_EQ(memAvail(), 64 - 32);
  memSetFailHandler(errNoMemory);
  int r = errRecover([] {
    // Only 32 bytes remain after the two requests of 16 each, so 40 cannot fit.
    memAllocKeep(40);
    return 0;
  });
  memSetFailHandler(nullptr);
  EXPECT_EQ(r, -1000);
  EXPECT_EQ(memAvail(), 64 - 32);  // the failed request took nothing
  memInit(nullptr, 0);
}

}  // namespace
