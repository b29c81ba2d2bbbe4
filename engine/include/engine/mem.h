// The engine's two bump allocators, both freed wholesale: the translation
// working memory (a chain of 128 KB blocks counted against a limit) and the
// analysis arena (one block, rewound per sentence with marks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

constexpr int kWorkBlockSize = 131072;
constexpr int kWorkBlockHead = 16;  // {previous block, next free, bytes left}
constexpr int kWorkBlockUsable = kWorkBlockSize - kWorkBlockHead;
constexpr int kWorkDefaultLimit = 2097152;
constexpr int kWorkProbeSize = 147456;
constexpr int kArenaDefaultSize = 2097152;
// Allocations are rounded to this; pointer-sized so that engine structures
// holding pointers are aligned in a 64-bit build.
constexpr int kMemAlign = sizeof(void*) > 4 ? static_cast<int>(sizeof(void*)) : 4;

struct WorkMemory {
  unsigned char* newest;  // newest block of the chain, or NULL
  int total;              // bytes obtained through memWorkCalloc since the last memWorkFree
  int limit;              // byte limit ("ParserMemory" × 1024)
  int probeArmed;         // 1 while the limit probe may still fire
  int probeFired;         // times the probe found no heap reserve (for inspection)
  // Hooks to the modules that own what the limit and the wholesale free touch.
  void (*exhaustBudget)();  // tells the parser to end its search (prsExhaustBudget)
  void (*resetPools)();     // resets the analysis node pools
  // Test hook: when set, used instead of calloc for counted allocations.
  void* (*heapCalloc)(size_t count, size_t size);
};

struct MemArena {
  void (*onExhausted)();   // NULL outside a translation
  unsigned char* base;
  int size;
  unsigned char* current;
  int ownsBlock;           // 1 when base is the default block allocated here
};

extern WorkMemory gWorkMemory;
extern MemArena gMemArena;

void memSetWorkLimit(int kilobytes);
void* memWorkCalloc(int count, int size);  // plain heap memory; the caller frees it with free()
void* memWorkAlloc(int bytes);             // never NULL (fatal -2002 instead)
void memWorkFree();
// A copy of n elements in working memory.
template <class T>
T* memWorkCopy(const T* from, int n) {
  auto* to = static_cast<T*>(memWorkAlloc(static_cast<int>(sizeof(T)) * n));
  for (int i = 0; i < n; ++i) to[i] = from[i];
  return to;
}

void memSetFailHandler(void (*handler)());
void memInit(void* block, int size);
// The arena's allocations, inline where the request fits (they are many and
// small); memArenaTake is the rest: the first allocation, which makes the
// default block, and a request that does not fit.
unsigned char* memArenaTake(size_t rounded);
inline size_t memRoundUp(size_t n) { return (n + (kMemAlign - 1)) & ~static_cast<size_t>(kMemAlign - 1); }
inline unsigned char* memArenaBump(size_t rounded) {
  unsigned char* r = gMemArena.current;
  if (gMemArena.base && rounded <= static_cast<size_t>(gMemArena.base + gMemArena.size - r)) {
    gMemArena.current = r + rounded;
    return r;
  }
  return memArenaTake(rounded);
}
inline void* memAlloc(unsigned bytes) {
  const size_t n = memRoundUp(bytes);
  unsigned char* r = memArenaBump(n);
  if (r) std::memset(r, 0, n);
  return r;
}
// As memAlloc, but the first `bytes` bytes keep what they hold (only the
// rounding tail is cleared): for memory the caller has already filled at
// the arena's free end, or is about to overwrite whole.
inline void* memAllocKeep(unsigned bytes) {
  const size_t n = memRoundUp(bytes);
  unsigned char* r = memArenaBump(n);
  if (r && n != bytes) std::memset(r + bytes, 0, n - bytes);
  return r;
}
inline void* memMark() { return gMemArena.current; }
inline int memAvail() {
  return gMemArena.base ? static_cast<int>(gMemArena.base + gMemArena.size - gMemArena.current) : 0;
}
void memRelease(void* mark);

// Heap memory for a large table read at random (a dictionary image, a
// look-up table): from 1 MB on it is aligned to 2 MB and asked to be backed
// by large pages where the system offers them, so that look-ups spread over
// it seldom miss the processor's address translations. Zeroed when `zero`;
// NULL when there is no memory. Free with free().
void* memLargeAlloc(size_t bytes, bool zero);

// The allocator of vectors that hold such tables.
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = memLargeAlloc(n * sizeof(T), false);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const { return true; }
};
