// Random phrase chains, function-word lists and marks: preparation stays
// inside its tables and ends with 0, -1 or the fatal code.
#include <gtest/gtest.h>

#include <random>

#include "engine/err.h"
#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

TEST(PrepFuzz, RandomChainsAndMarks) {
  std::mt19937 rng(12345);
  const int classes[] = {16, 17, 33, 34, 36, 48, 224};
  const int codes[] = {0x101, 0x102, 0x106, 0x109, 0x201, 0x202, 0x303, 0x30C, 0x319, 0x502, 0x523, 0x607,
                       0x611, 0x614, 0x707, 0x902, 0xA04, 0xB01, 0xB02, 0xC01, 0xC04, 0xC06, 0xC08, 0x1001,
                       0x2001, 0x2002, 0x2003, 0x2004, 0x2006, 0x3001, 0x4004, 0x7001, 0x7003, 0x7004, 0xE001,
                       0xE039, 0xE042, 0xE04A, 0x8001, 0};
  setSource("ａｂｃ・アイ「」（）。、ー12345");
  for (int round = 0; round < 300; ++round) {
    trnFreeWork();
    gPrep.partsMode = rng() % 4 == 0;
    gPrep.templateMode = rng() % 3 == 0;
    gPrep.leadingBracket = 0;
    prsSetChoices(nullptr, 0);
    ChainBuilder c;
    int n = 1 + static_cast<int>(rng() % 40);
    int pos = 0;
    for (int i = 0; i < n; ++i) {
      int cls = classes[rng() % 7];
      int len = 1 + static_cast<int>(rng() % 6);
      PhraseNode* p = c.add(cls, pos, pos + len, {}, rng() % 5 == 0 ? PF_LOCT : 0u,
                            cls == 224 ? static_cast<int>(rng() % 24) : static_cast<int>(rng() % 0x40));
      int words = static_cast<int>(rng() % 12);
      for (int k = 0; k < words && k < kPhraseFuncMax; ++k) {
        p->funcCodes[k] = static_cast<uint16_t>(codes[rng() % (sizeof codes / sizeof codes[0])]);
        p->funcPos[k] = static_cast<int16_t>(pos + k);
      }
      p->funcCount = static_cast<int16_t>(words > kPhraseFuncMax ? kPhraseFuncMax : words);
      if (rng() % 6 == 0) {
        PhraseNode& a = c.phrases.emplace_back(*p);
        a.cls = 33;
        a.left = nullptr;
        p->left = &a;
        a.right = nullptr;
      }
      pos += len;
    }
    // Fix the alternatives' right links to the next position.
    for (PhraseNode* p = c.first; p; p = p->right)
      if (p->left) p->left->right = p->right;
    common::RangeMarks m;
    m.count = static_cast<int>(rng() % 6);
    for (int i = 0; i < m.count; ++i) {
      int s = static_cast<int>(rng() % (pos + 4)) - 2;
      m.marks[i] = common::RangeMark{static_cast<int16_t>(rng() % 16), static_cast<int16_t>(s),
                                     static_cast<int16_t>(s + static_cast<int>(rng() % 12) - 2)};
    }
    int rc = errRecover([&] { return prsPreparePhrases(c.first, &m); });
    EXPECT_TRUE(rc == 0 || rc == -1 || rc == -4000) << rc;
    EXPECT_LE(gPrep.lastPos, kPrsPosMax - 1);
    EXPECT_LE(gPrep.lastAlt, kPrsAltMax - 1);
  }
  trnFreeWork();
}

}  // namespace
