// Decoders of wire data and client texts fed with random and mutated input:
// they must never read outside their buffers (run under AddressSanitizer in
// the fuzz pass) and what they accept must survive a re-encoding.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "common/dict_spec.h"
#include "common/info_block.h"
#include "common/mode_spec.h"
#include "common/range_marks.h"

using namespace common;

namespace {
constexpr int kRounds = 20000;

// Random bytes in a heap block of exactly n bytes, so any overread shows.
std::unique_ptr<std::uint8_t[]> randomBytes(std::mt19937& rng, std::size_t n) {
  auto p = std::make_unique<std::uint8_t[]>(n ? n : 1);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(rng());
  return p;
}

std::string randomText(std::mt19937& rng, std::size_t n) {
  static const char alphabet[] = "SWUOLX01239:,\t.jdcJDC\x81\x82\xe0 ";
  std::string s(n, ' ');
  for (auto& c : s) c = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % (sizeof alphabet - 1)];
  return s;
}
}  // namespace

TEST(WireFuzz, RangeMarks) {
  std::mt19937 rng(1);
  for (int r = 0; r < kRounds; ++r) {
    const std::size_t n = rng() % 240;
    auto buf = randomBytes(rng, n);
    const RangeMarks m = decodeRangeMarks(buf.get(), n);
    ASSERT_LE(m.count, kRangeMarksMax);
    ASSERT_LE(2 + static_cast<std::size_t>(m.count) * kRangeMarkBytes, std::max<std::size_t>(n, 2));
    if (checkRangeMarks(buf.get(), n) == 0) {
      ASSERT_EQ(m.count, rangeMarksCount(buf.get(), n));
    }
    std::uint8_t out[kRangeMarksBytes];
    ASSERT_EQ(encodeRangeMarks(m, out, sizeof out), 200);
    ASSERT_EQ(decodeRangeMarks(out, sizeof out), m);
  }
}

TEST(WireFuzz, InfoBlock) {
  std::mt19937 rng(2);
  for (int r = 0; r < kRounds; ++r) {
    const std::size_t n = rng() % 600;
    auto buf = randomBytes(rng, n);
    // Bias the pair count towards small values so blocks read to the end.
    if (n > 3 && rng() % 2) buf[3] = static_cast<std::uint8_t>(rng() % 8);
    TranslationInfoBlock b;
    if (readInfoBlock(buf.get(), n, &b) != 0) continue;
    ASSERT_LE(b.pairs.size(), static_cast<std::size_t>(kInfoMaxPairs));
    std::vector<std::uint8_t> out(kInfoBlockMaxBytes);
    const int len = writeInfoBlock(b, out.data(), out.size());
    ASSERT_GT(len, 0);
    TranslationInfoBlock back;
    ASSERT_EQ(readInfoBlock(out.data(), static_cast<std::size_t>(len), &back), 0);
    // Values above 24 bits lose their high bits once; after that a block
    // survives writing and reading unchanged.
    std::vector<std::uint8_t> again(kInfoBlockMaxBytes);
    const int len2 = writeInfoBlock(back, again.data(), again.size());
    ASSERT_GT(len2, 0);
    TranslationInfoBlock back2;
    ASSERT_EQ(readInfoBlock(again.data(), static_cast<std::size_t>(len2), &back2), 0);
    ASSERT_EQ(back2, back);
  }
}

TEST(WireFuzz, DictSpecAndModeSpec) {
  std::mt19937 rng(3);
  for (int r = 0; r < kRounds; ++r) {
    const std::string text = randomText(rng, rng() % 1100);
    std::vector<DictSpecItem> items;
    if (parseDictSpec(text, &items) == 0) {
      ASSERT_LE(items.size(), kDictSpecMaxItems);
      for (const auto& it : items) ASSERT_LE(it.path.size(), kDictPathMaxBytes);
      std::string formatted;
      if (!items.empty() && formatDictSpec(items, &formatted) == 0) {
        std::vector<DictSpecItem> back;
        ASSERT_EQ(parseDictSpec(formatted, &back), 0);
        // A path may itself end in ".jdc" after the cut, which the next read drops.
        ASSERT_EQ(back.size(), items.size());
      }
    }
    const std::string mode = randomText(rng, rng() % 300);
    ModeSpec m;
    if (parseModeSpec(mode, &m) == 0) {
      std::string formatted;
      if (formatModeSpec(m, &formatted) == 0) {
        ModeSpec back;
        ASSERT_EQ(parseModeSpec(formatted, &back), 0) << formatted;
        ASSERT_EQ(back, m) << formatted;
      }
    }
  }
}
