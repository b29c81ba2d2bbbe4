#include "engine/mem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "engine/err.h"

WorkMemory gWorkMemory = {nullptr, 0, kWorkDefaultLimit, 1, 0, nullptr, nullptr, nullptr};
MemArena gMemArena = {nullptr, nullptr, 0, nullptr, 0};

namespace {

// Head of a working-memory block, kept in its first 16 bytes.
struct BlockHead {
  unsigned char* previous;
  uint32_t nextFree;  // offset of the next free byte in the block
  uint32_t left;      // bytes left
};
static_assert(sizeof(BlockHead) <= kWorkBlockHead, "block head must fit its 16 bytes");

BlockHead* headOf(unsigned char* block) { return reinterpret_cast<BlockHead*>(block); }

inline size_t roundUp(size_t n) { return memRoundUp(n); }

void* heapCalloc(size_t count, size_t size) {
  return gWorkMemory.heapCalloc ? gWorkMemory.heapCalloc(count, size) : std::calloc(count, size);
}

}  // namespace

void memSetWorkLimit(int kilobytes) {
  // 32-bit arithmetic as the setting is stored; wraps like the original counter.
  gWorkMemory.limit = static_cast<int>(static_cast<uint32_t>(kilobytes) * 1024u);
}

namespace {

// Counts bytes obtained for the translation and, past the limit, probes the
// heap's reserve; p is what was obtained.
void* countWork(int64_t bytes, void* p) {
  int64_t total = static_cast<int64_t>(gWorkMemory.total) + bytes;
  gWorkMemory.total = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
  if (!p || !gWorkMemory.probeArmed || gWorkMemory.total <= gWorkMemory.limit) return p;
  // Past the limit: only a heap that has no reserve left ends the search.
  void* probe = heapCalloc(1, kWorkProbeSize);
  if (probe) {
    std::free(probe);
    return p;
  }
  gWorkMemory.probeArmed = 0;
  ++gWorkMemory.probeFired;
  if (gWorkMemory.exhaustBudget) gWorkMemory.exhaustBudget();
  return p;
}

// The first block of the last translation, kept cleared for the next one. A
// fresh block is a fresh mapping of the heap (its pages faulted in and
// cleared by the kernel, given back at the free) or a whole block to clear;
// the kept one is cleared only as far as it was handed out. A test's heap
// hook gets fresh blocks.
unsigned char* gKeptBlock = nullptr;

void* newWorkBlock() {
  if (!gKeptBlock || gWorkMemory.heapCalloc) return heapCalloc(1, kWorkBlockSize);
  unsigned char* block = gKeptBlock;
  gKeptBlock = nullptr;
  return block;
}

}  // namespace

void* memWorkCalloc(int count, int size) {
  if (count < 0 || size < 0) return nullptr;
  int64_t bytes = static_cast<int64_t>(count) * size;
  if (bytes > INT32_MAX) return nullptr;
  return countWork(bytes, heapCalloc(static_cast<size_t>(count), static_cast<size_t>(size)));
}

void* memWorkAlloc(int bytes) {
  if (bytes < 0 || bytes > kWorkBlockUsable) {
    // No block can hold it.
    memWorkFree();
    errNoMemory();
  }
  uint32_t n = static_cast<uint32_t>(roundUp(static_cast<size_t>(bytes)));
  while (!gWorkMemory.newest || headOf(gWorkMemory.newest)->left < n) {
    auto* block = static_cast<unsigned char*>(countWork(kWorkBlockSize, newWorkBlock()));
    if (!block) {
      memWorkFree();
      errNoMemory();
    }
    BlockHead* head = headOf(block);
    head->previous = gWorkMemory.newest;
    head->nextFree = kWorkBlockHead;
    head->left = kWorkBlockUsable;
    gWorkMemory.newest = block;
  }
  BlockHead* head = headOf(gWorkMemory.newest);
  unsigned char* r = gWorkMemory.newest + head->nextFree;
  head->nextFree += n;
  head->left -= n;
  return r;
}

void memWorkFree() {
  unsigned char* block = gWorkMemory.newest;
  while (block) {
    unsigned char* previous = headOf(block)->previous;
    if (!previous && !gKeptBlock && !gWorkMemory.heapCalloc) {
      std::memset(block, 0, headOf(block)->nextFree);
      gKeptBlock = block;
    } else {
      std::free(block);
    }
    block = previous;
  }
  gWorkMemory.newest = nullptr;
  gWorkMemory.total = 0;
  gWorkMemory.probeArmed = 1;
  if (gWorkMemory.resetPools) gWorkMemory.resetPools();
}

void memSetFailHandler(void (*handler)()) { gMemArena.onExhausted = handler; }

static void arenaExhausted() {
  if (gMemArena.onExhausted) {
    gMemArena.onExhausted();
    return;
  }
  errExit("memAlloc: insufficient memory");
}

void memInit(void* block, int size) {
  if (block) {
    if (gMemArena.ownsBlock) std::free(gMemArena.base);
    gMemArena.ownsBlock = 0;
    gMemArena.base = gMemArena.current = static_cast<unsigned char*>(block);
    gMemArena.size = size < 0 ? 0 : size;
    return;
  }
  if (!gMemArena.ownsBlock) {
    void* p = memLargeAlloc(kArenaDefaultSize, false);
    if (!p) {
      arenaExhausted();
      return;
    }
    gMemArena.base = static_cast<unsigned char*>(p);
    gMemArena.ownsBlock = 1;
  }
  gMemArena.size = kArenaDefaultSize;
  gMemArena.current = gMemArena.base;
}

// Takes the rounded size from the arena's free end; null when it does not fit.
unsigned char* memArenaTake(size_t n) {
  if (!gMemArena.base) memInit(nullptr, 0);
  if (!gMemArena.base) return nullptr;
  size_t used = static_cast<size_t>(gMemArena.current - gMemArena.base);
  if (n > static_cast<size_t>(gMemArena.size) || used > static_cast<size_t>(gMemArena.size) - n) {
    arenaExhausted();
    return nullptr;  // only when a handler returns
  }
  unsigned char* r = gMemArena.current;
  gMemArena.current = r + n;
  return r;
}

void memRelease(void* mark) {
  auto* m = static_cast<unsigned char*>(mark);
  if (!gMemArena.base || m < gMemArena.base || m > gMemArena.base + gMemArena.size) return;
  size_t off = roundUp(static_cast<size_t>(m - gMemArena.base));
  if (off > static_cast<size_t>(gMemArena.size)) off = static_cast<size_t>(gMemArena.size);
  gMemArena.current = gMemArena.base + off;
}

void* memLargeAlloc(size_t bytes, bool zero) {
  constexpr size_t kLargePage = size_t{2} << 20;
  if (bytes < kLargePage / 2) return zero ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (bytes > SIZE_MAX - kLargePage) return nullptr;
  const size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  void* p = std::aligned_alloc(kLargePage, rounded);
  if (!p) return zero ? std::calloc(1, bytes) : std::malloc(bytes);
  // Only a hint: without large pages the memory is as good.
  madvise(p, rounded, MADV_HUGEPAGE);
  if (zero) std::memset(p, 0, bytes);
  return p;
}
