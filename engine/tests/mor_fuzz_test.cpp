// Arbitrary bytes through the lattice and the phrase builder: every chain
// stays inside the span, in order, and nothing reads outside the text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mor_test_support.h"

using namespace mortest;

namespace {

class MorFuzzTest : public MorFixture {};

// Characters the morphology treats differently, and raw bytes between them.
const char* const kPieces[] = {"あ", "ア", "ー", "漢", "字", "は", "が", "を", "て", "い", "る", "た", "。", "、", "「",
                               "」", "　", "１", "．", "Ａ", "A", " ", "\r\n", "3", "時", "年", "する", "ない", "ます",
                               "\x81", "\xF0\x40", "\xFC", "\x80", "\xA0", "\x00x"};

TEST_F(MorFuzzTest, RandomTextGivesAnOrderedChain) {
  useWords("漢字\t16\t0\n時\t16\t0\n年\t16\t0\nい\t33\t1\n書\t33\t2\n");
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      if (rng() % 5 == 0) text += static_cast<char>(rng() % 256);
      else text += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    }
    // A copy of exactly the text's size, so that a read past it is seen.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    const int len = static_cast<int>(text.size());
    morSetText(buf.data(), len);
    const int type = static_cast<int>(rng() % 14);
    const int started = start(0, len, type);
    // A forced type over a span without a character has no word to make.
    if (started != 0 && (type == 12 || type == 13)) continue;
    ASSERT_EQ(started, 0);
    MorphEndInfo end{};
    int last = 0;
    for (PhraseNode* p = morBuildTree(&end); p; p = p->right) {
      EXPECT_GE(p->start, last);
      EXPECT_LE(p->end, len);
      EXPECT_LE(p->start, p->end);
      EXPECT_LE(p->funcCount, 10);
      last = p->start;
      char span[64];
      morSpanText(p, buf.data(), span, sizeof span, 1);
    }
  }
}

TEST_F(MorFuzzTest, DamagedWordListLinesAreSkipped) {
  const std::string lines =
      "書\t33\t2\n"
      "\t16\t0\n"           // no head word
      "本\tx\t0\n"          // no class
      "本\t16\n"            // no inflection type
      "本\t16\t-3\n"        // negative type
      "本\t16\t0\t25\n"     // no such slot
      "# comment\n\n"
      "橋\t16\t0\t19\r\n";
  int bad = 0;
  EXPECT_EQ(morWordListLoad(lines.data(), static_cast<int>(lines.size()), &bad), 2);
  EXPECT_EQ(bad, 5);
  EXPECT_EQ(morWordListLoadFile("/nonexistent/words.txt"), -1);
}

}  // namespace
