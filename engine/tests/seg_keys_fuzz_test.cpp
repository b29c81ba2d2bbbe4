// Segment keys of arbitrary bytes: no read or write outside the buffers, and
// the reported count and size always describe what was written.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/seg.h"
#include "mor_test_support.h"

namespace {

class SegKeysFuzz : public mortest::MorFixture {};

const char* const kWords =
    "本\t16\t0\n読\t33\t8\n書\t33\t2\n勉強\t33\t16\nす\t33\t16\nコピー\t16\t14\n"
    "ありがとう\t48\t0\n出来\t33\t1\na\t16\t0\n";

// Pieces that reach the rewrites, the blank insertions and the function words.
const char* const kPieces[] = {"のできる", "じゃない", "んじゃありませ", "ところ", "に従いま", "ありがとう",
                               "有難う",   "した",     "について",       "ます",   "、",       "。",
                               "本",       "書け",     "する",           " ",      "ａ１",     "コピー"};

}  // namespace

TEST_F(SegKeysFuzz, ArbitraryTextAndBufferSizes) {
  useWords(kWords);
  std::mt19937 rng(20261221);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int parts = static_cast<int>(rng() % 40);
    for (int i = 0; i < parts; ++i) {
      if (rng() % 3 == 0) {
        text += static_cast<char>(1 + rng() % 255);  // any byte but NUL, stray lead bytes included
      } else {
        text += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
      }
    }
    const int bufSize = static_cast<int>(rng() % 64);
    std::vector<char> buf(static_cast<size_t>(bufSize) + 8, '\x7f');
    int32_t count = -1, size = bufSize;
    const int mode = static_cast<int>(rng() % 3);
    const int r = trnGetSegKeys(mode, text.c_str(), &count, &size, buf.data());
    ASSERT_TRUE(r == 0 || r == -1000) << r;
    ASSERT_GE(size, 0);
    ASSERT_LE(size, bufSize);
    for (size_t i = static_cast<size_t>(size); i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x7f');
    int keys = 0;
    for (int at = 0; at < size; ++keys) {
      const size_t n = strnlen(buf.data() + at, static_cast<size_t>(size - at));
      ASSERT_LT(static_cast<int>(n), size - at) << "unterminated key";
      ASSERT_GT(n, 0u);
      at += static_cast<int>(n) + 1;
    }
    ASSERT_EQ(keys, count);
  }
}
