#include "textlib/textmem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace textlib {
namespace {

struct MemState {
  long failAt = 0;
  long requests = 0;
  TextWarningHook hook = nullptr;
  void* hookData = nullptr;
};

MemState& State() {
  static MemState s;
  return s;
}

bool Refuse() {
  MemState& s = State();
  ++s.requests;
  return s.failAt != 0 && s.requests == s.failAt;
}

// Blocks of kMapFrom bytes and more live in mappings of their own, which
// the kernel grows and shrinks without copying (mremap). A gap buffer grows
// by a fixed step: on the heap each step would copy the block and leave the
// old one behind as a hole, and how large a block must be before the heap
// maps it changes with what the process freed before (a window's surface
// raises it to megabytes), so a document's blocks would fragment the heap.
// Smaller blocks come from the heap. A header before each block says where
// it lives and how many bytes it holds.
constexpr std::size_t kMapFrom = 128 * 1024;

struct Header {
  std::size_t mapped;   // bytes of the block's own mapping; 0 on the heap
  std::size_t bytes;    // what was asked for
};
constexpr std::size_t kHeader = 16;   // keeps the heap's alignment for what follows
static_assert(sizeof(Header) <= kHeader);

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader); }

void* Open(void* base, std::size_t mapped, std::size_t bytes) {
  auto* h = static_cast<Header*>(base);
  h->mapped = mapped;
  h->bytes = bytes;
  return static_cast<char*>(base) + kHeader;
}

void Release(Header* h) {
  if (h->mapped) ::munmap(h, h->mapped);
  else std::free(h);
}

std::size_t PageSize() {
  static const std::size_t page = [] {
    const long n = ::sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
  }();
  return page;
}

}  // namespace

void* TextAlloc(std::size_t bytes) { return TextRealloc(nullptr, bytes); }

void* TextRealloc(void* p, std::size_t bytes) {
  if (Refuse()) return nullptr;
  if (bytes == 0) bytes = 1;
  const std::size_t page = PageSize();
  if (bytes > SIZE_MAX - kHeader - page) return nullptr;
  Header* old = p ? HeaderOf(p) : nullptr;
  const std::size_t oldMapped = old ? old->mapped : 0, oldBytes = old ? old->bytes : 0;
  const std::size_t want = bytes + kHeader;
  void* base = nullptr;
  if (want >= kMapFrom) {
    const std::size_t total = (want + page - 1) / page * page;
    if (oldMapped) {
      base = total == oldMapped ? old : ::mremap(old, oldMapped, total, MREMAP_MAYMOVE);
      if (base == MAP_FAILED) return nullptr;
      return Open(base, total, bytes);
    }
    base = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    if (old) {
      std::memcpy(static_cast<char*>(base) + kHeader, p, std::min(oldBytes, bytes));
      Release(old);
    }
    return Open(base, total, bytes);
  }
  if (!oldMapped) {
    base = std::realloc(old, want);
    return base ? Open(base, 0, bytes) : nullptr;
  }
  // A mapped block shrunk below kMapFrom goes back to the heap.
  base = std::malloc(want);
  if (!base) return nullptr;
  std::memcpy(static_cast<char*>(base) + kHeader, p, std::min(oldBytes, bytes));
  Release(old);
  return Open(base, 0, bytes);
}

void TextFree(void* p) {
  if (p) Release(HeaderOf(p));
}

void SetTextAllocFailure(long n) {
  State().failAt = n;
  State().requests = 0;
}

long TextAllocRequests() { return State().requests; }

void SetTextWarningHook(TextWarningHook hook, void* data) {
  State().hook = hook;
  State().hookData = data;
}

void TextWarning(int stringId) {
  if (State().hook) State().hook(State().hookData, stringId);
}

}  // namespace textlib
