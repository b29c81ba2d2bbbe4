// The text model's allocator: blocks keep their bytes as they grow and
// shrink on the heap, into a mapping of their own and back; a refused
// request leaves the block as it was; a freed large block's pages go back.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model_util.h"
#include "textlib/textblock.h"

using namespace textlib;
using namespace textlib_test;

namespace {

void Pattern(void* p, std::size_t from, std::size_t to) {
  auto* b = static_cast<unsigned char*>(p);
  for (std::size_t i = from; i < to; ++i) b[i] = static_cast<unsigned char>(i * 7 + i / 251);
}

// The first n bytes still hold the pattern.
bool HoldsPattern(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != static_cast<unsigned char>(i * 7 + i / 251)) return false;
  return true;
}

// Whether the page holding p is mapped in this process.
bool Mapped(const void* p) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  unsigned char v = 0;
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / page * page);
  return ::mincore(start, 1, &v) == 0 || errno != ENOMEM;
}

constexpr std::size_t kK = 1024;

TEST(TextMem, BlocksKeepTheirBytesAcrossEveryResize) {
  // Small on the heap, large in mappings: each step from the size before.
  const std::size_t sizes[] = {
      0,         1,         100,        4 * kK,      // on the heap
      128 * kK,  200 * kK,  200 * kK + 1,            // into a mapping, grown in the same page and beyond
      3000 * kK, 130 * kK,                           // grown by megabytes, shrunk
      127 * kK,  64 * kK,   129 * kK,                // back to the heap, within it, out again
      1,                                             // down to one byte
  };
  void* p = nullptr;
  std::size_t held = 0;
  for (std::size_t n : sizes) {
    void* q = TextRealloc(p, n);
    ASSERT_NE(q, nullptr) << n;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) % 16, 0u) << n;
    EXPECT_TRUE(HoldsPattern(q, std::min(held, n))) << "resized to " << n;
    Pattern(q, 0, n);   // every byte writable
    p = q;
    held = n;
  }
  TextFree(p);
  TextFree(nullptr);
}

TEST(TextMem, ARefusedRequestLeavesTheBlockAsItWas) {
  for (std::size_t from : {std::size_t{1000}, 512 * kK}) {
    for (std::size_t to : {std::size_t{2000}, 100 * kK, 600 * kK, 4000 * kK}) {
      void* p = TextAlloc(from);
      ASSERT_NE(p, nullptr);
      Pattern(p, 0, from);
      {
        FailAllocation fail(1);
        EXPECT_EQ(TextRealloc(p, to), nullptr) << from << " to " << to;
      }
      EXPECT_TRUE(HoldsPattern(p, from)) << from << " to " << to;
      void* q = TextRealloc(p, to);
      ASSERT_NE(q, nullptr);
      EXPECT_TRUE(HoldsPattern(q, std::min(from, to))) << from << " to " << to;
      TextFree(q);
    }
  }
  EXPECT_EQ(TextRealloc(nullptr, SIZE_MAX - 8), nullptr);   // too large for any block
}

// Even after the process freed a large block of its own, as a window's
// surface is freed, which makes the heap keep blocks of that size itself.
TEST(TextMem, AFreedLargeBlockGivesItsPagesBack) {
  void* volatile surface = std::malloc(6 * 1024 * kK);
  ASSERT_NE(surface, nullptr);
  std::memset(surface, 1, 6 * 1024 * kK);
  std::free(surface);
  auto* p = static_cast<char*>(TextAlloc(2048 * kK));
  ASSERT_NE(p, nullptr);
  Pattern(p, 0, 2048 * kK);
  char* middle = p + 1024 * kK;
  EXPECT_TRUE(Mapped(middle));
  TextFree(p);
  EXPECT_FALSE(Mapped(middle));
}

// A gap buffer grown a small step at a time into megabytes keeps every
// string (each step past the heap's blocks is a resize of its mapping).
TEST(TextMem, AGapBufferGrownStepByStepIntoMegabytesKeepsItsStrings) {
  GapBuffer b("fText", 256, 512);
  std::vector<std::uint16_t> u(40);
  constexpr std::uint32_t kStrings = 40000;
  for (std::uint32_t i = 0; i < kStrings; ++i) {
    for (std::size_t k = 0; k < u.size(); ++k) u[k] = static_cast<std::uint16_t>(i + k);
    ASSERT_EQ(b.Insert(i, u.data(), static_cast<std::uint32_t>(u.size())), 0) << i;
  }
  EXPECT_GE(b.DataUnits() * 2u, 3u * 1024 * 1024);
  for (std::uint32_t i = 0; i < kStrings; i += 997) {
    std::uint16_t* p = nullptr;
    ASSERT_EQ(b.Get(i + 1, &p), 40);
    EXPECT_EQ(p[0], static_cast<std::uint16_t>(i));
    EXPECT_EQ(p[39], static_cast<std::uint16_t>(i + 39));
  }
}

}  // namespace
