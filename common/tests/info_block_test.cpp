#include <gtest/gtest.h>

#include <vector>

#include "common/error_codes.h"
#include "common/info_block.h"

using namespace common;

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes written(const TranslationInfoBlock& b, std::size_t room) {
  Bytes out(room + 8, 0xAA);
  const int n = writeInfoBlock(b, out.data(), room);
  if (n < 0) return {};
  for (std::size_t i = static_cast<std::size_t>(n); i < out.size(); ++i) EXPECT_EQ(out[i], 0xAA) << "past the end";
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TranslationInfoBlock sample(int pairs) {
  TranslationInfoBlock b;
  b.mode = 3;
  b.bestCost = 123456;
  b.searchWidth = 200;
  for (int i = 0; i < pairs; ++i) b.pairs.push_back({i * 1000, i % 7 - 1});
  b.lastEquivKind = 1;
  b.lastEquivPosition = 42;
  b.wordCache = {"ab", "cd", "辞書"};
  return b;
}
}  // namespace

TEST(InfoBlock, IntegerCoding) {
  struct Case { std::int32_t value; Bytes bytes; std::int32_t readBack; };
  const Case cases[] = {
      {0, {0x00}, 0},
      {1, {0x01}, 1},
      {127, {0x7F}, 127},
      {128, {0x80, 0x80}, 128},
      {255, {0x80, 0xFF}, 255},
      {16383, {0xBF, 0xFF}, 16383},
      {16384, {0xC0, 0x40, 0x00}, 16384},
      {2097151, {0xDF, 0xFF, 0xFF}, 2097151},
      {2097152, {0xE0, 0x20, 0x00, 0x00}, 2097152},
      {0xFFFFFF, {0xE0, 0xFF, 0xFF, 0xFF}, 0xFFFFFF},
      {0x12345678, {0xE0, 0x34, 0x56, 0x78}, 0x345678},  // low 24 bits survive
      {-1, {0xFF}, -1},
      {-5, {0xFF}, -1},
      {INT32_MIN, {0xFF}, -1},
  };
  for (const auto& c : cases) {
    std::uint8_t buf[8] = {};
    ASSERT_EQ(infoNumSize(c.value), static_cast<int>(c.bytes.size())) << c.value;
    ASSERT_EQ(infoWriteNum(c.value, buf, sizeof buf), static_cast<int>(c.bytes.size())) << c.value;
    EXPECT_EQ(Bytes(buf, buf + c.bytes.size()), c.bytes) << c.value;
    std::int32_t v = 0;
    EXPECT_EQ(infoReadNum(c.bytes.data(), c.bytes.size(), &v), static_cast<int>(c.bytes.size())) << c.value;
    EXPECT_EQ(v, c.readBack) << c.value;
    // One byte short: refused, nothing read.
    std::int32_t untouched = 77;
    if (c.bytes.size() > 1) {
      EXPECT_EQ(infoReadNum(c.bytes.data(), c.bytes.size() - 1, &untouched), kErrBadArgument);
      EXPECT_EQ(infoWriteNum(c.value, buf, c.bytes.size() - 1), kErrBufferTooSmall);
    }
    EXPECT_EQ(untouched, 77);
  }
  // After -5 the next integer is read from the following byte.
  const Bytes two = {0xFF, 0x05};
  std::int32_t v;
  ASSERT_EQ(infoReadNum(two.data(), two.size(), &v), 1);
  ASSERT_EQ(infoReadNum(two.data() + 1, 1, &v), 1);
  EXPECT_EQ(v, 5);
}

TEST(InfoBlock, LayoutOfASmallBlock) {
  TranslationInfoBlock b;
  b.mode = 1;
  b.bestCost = 200;
  b.searchWidth = 5;
  b.pairs = {{3, -1}};
  b.lastEquivKind = -1;
  b.lastEquivPosition = -1;
  b.wordCache = {"ab", "cd"};
  EXPECT_EQ(written(b, 100), (Bytes{1, 0x80, 200, 5, 1, 3, 0xFF, 0xFF, 0xFF, 'a', 'b', 0, 'c', 'd', 0, 0}));
  b.wordCache.clear();
  EXPECT_EQ(written(b, 100), (Bytes{1, 0x80, 200, 5, 1, 3, 0xFF, 0xFF, 0xFF, 0}));  // empty cache: one NUL
}

TEST(InfoBlock, RoundTrip) {
  for (int pairs : {0, 1, 255, 256}) {
    const TranslationInfoBlock b = sample(pairs);
    const Bytes bytes = written(b, kInfoBlockMaxBytes);
    ASSERT_FALSE(bytes.empty()) << pairs;
    TranslationInfoBlock back;
    ASSERT_EQ(readInfoBlock(bytes.data(), bytes.size(), &back), 0) << pairs;
    EXPECT_EQ(back, b) << pairs;
  }
}

TEST(InfoBlock, CapacityLimits) {
  const TranslationInfoBlock b = sample(256);
  const Bytes full = written(b, kInfoBlockMaxBytes);
  const std::size_t cacheBytes = 3 + 3 + 5 + 1;  // "ab" "cd" "辞書" and the end
  const std::size_t fixed = full.size() - cacheBytes;

  // Too small for every pair and the list's end: refused, not shortened.
  std::vector<std::uint8_t> out(fixed, 0);
  EXPECT_EQ(writeInfoBlock(b, out.data(), fixed), kErrBufferTooSmall);
  EXPECT_EQ(writeInfoBlock(b, out.data(), 10), kErrBufferTooSmall);

  // Exactly room for the fields and an empty cache; then for one string more.
  TranslationInfoBlock back;
  Bytes some = written(b, fixed + 1);
  ASSERT_EQ(some.size(), fixed + 1);
  ASSERT_EQ(readInfoBlock(some.data(), some.size(), &back), 0);
  EXPECT_TRUE(back.wordCache.empty());
  EXPECT_EQ(back.pairs, b.pairs);
  some = written(b, fixed + 4 + 3);  // "ab" and "cd" whole, "辞書" does not fit
  ASSERT_EQ(readInfoBlock(some.data(), some.size(), &back), 0);
  EXPECT_EQ(back.wordCache, (std::vector<std::string>{"ab", "cd"}));

  // More than 256 pairs, or a NUL in a cache string, is the caller's error.
  TranslationInfoBlock tooMany = sample(257);
  EXPECT_EQ(writeInfoBlock(tooMany, out.data(), out.size()), kErrBadArgument);
  TranslationInfoBlock nul = sample(1);
  nul.wordCache = {std::string("a\0b", 3)};
  EXPECT_EQ(writeInfoBlock(nul, out.data(), out.size()), kErrBadArgument);

  // The cache keeps at most 4095 bytes of strings.
  TranslationInfoBlock big = sample(0);
  big.wordCache.assign(500, std::string(9, 'w'));  // 5000 bytes with NULs
  const Bytes bigBytes = written(big, kInfoBlockMaxBytes);
  ASSERT_EQ(readInfoBlock(bigBytes.data(), bigBytes.size(), &back), 0);
  EXPECT_EQ(back.wordCache.size(), 4095u / 10u);
}

TEST(InfoBlock, ReadingDamagedBlocks) {
  TranslationInfoBlock back;
  back.mode = 9;
  ASSERT_EQ(readInfoBlock(nullptr, 0, &back), 0);  // no block: defaults
  EXPECT_EQ(back, TranslationInfoBlock{});

  const Bytes full = written(sample(3), 200);
  // Every cut inside the integers is reported; what was read is kept.
  const std::size_t intsEnd = full.size() - 12;
  for (std::size_t cut = 1; cut < intsEnd; ++cut) {
    EXPECT_EQ(readInfoBlock(full.data(), cut, &back), kErrBadArgument) << cut;
    EXPECT_LE(back.pairs.size(), 3u);
    EXPECT_TRUE(back.wordCache.empty());
  }
  // A cut inside the cache drops the cut string only.
  ASSERT_EQ(readInfoBlock(full.data(), intsEnd + 4, &back), 0);
  EXPECT_EQ(back.wordCache, (std::vector<std::string>{"ab"}));

  // A claimed count above 256 reads 256 pairs; a negative one none.
  Bytes big = {0, 0, 0, 0x83, 0xE8};  // count 1000
  for (int i = 0; i < 256; ++i) big.insert(big.end(), {1, 2});
  big.insert(big.end(), {0, 7, 'x', 0, 0});
  ASSERT_EQ(readInfoBlock(big.data(), big.size(), &back), 0);
  EXPECT_EQ(back.pairs.size(), 256u);
  EXPECT_EQ(back.lastEquivKind, 0);
  EXPECT_EQ(back.lastEquivPosition, 7);
  EXPECT_EQ(back.wordCache, (std::vector<std::string>{"x"}));
  const Bytes negative = {0, 0, 0, 0xFF, 1, 2, 0};
  ASSERT_EQ(readInfoBlock(negative.data(), negative.size(), &back), 0);
  EXPECT_TRUE(back.pairs.empty());
  EXPECT_EQ(back.lastEquivKind, 1);
  EXPECT_EQ(back.lastEquivPosition, 2);
}
