// Generation over arbitrary analyses: prepared nodes of real sentences put
// into random dependency trees with random readings, slot fillers, flags and
// bracket chains. Whatever the shape, generation finishes and word output
// runs; without the random flags a rerun over the same analysis (as the edit
// services do after a word choice) gives the same words.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class GenFuzzTest : public GenFixture {
 protected:
  // Builds a random tree over the first alternative's nodes of each position.
  // With `flags`, random analysis flags too (generation may then rewrite
  // some of them, as it does for real analyses).
  PrsNode* randomTree(Nodes& n, std::mt19937& rng, bool flags) {
    std::vector<PrsNode*> nodes;
    for (int p = 0; p <= gPrep.lastPos; ++p) {
      const PrsPosition& pos = gPrep.positions[p];
      int a = pos.firstAlt + static_cast<int>(rng() % static_cast<unsigned>(pos.lastAlt - pos.firstAlt + 1));
      int walked = 0;
      for (PrsNode* x = gPrep.alts[a].first; x && walked < 16; x = x->nextInAlternative, ++walked) nodes.push_back(x);
    }
    (void)n;
    PrsNode* root = top({});
    std::vector<PrsNode*> placed;
    for (PrsNode* x : nodes) {
      if (x->readings && x->readingCount > 0) {
        int r = static_cast<int>(rng() % static_cast<unsigned>(x->readingCount));
        const WordSense* s = x->readings[r].sense;
        int t = s && s->translationCount > 0 ? static_cast<int>(rng() % static_cast<unsigned>(s->translationCount)) : 0;
        choose(x, r, t);
      }
      static const int kRelationBits[] = {0x1, 0x2, 0x8, 0x10, 0x22, 0x80, 0x200, 0x400, 0x8000, 0x400000};
      static const int kBuilderBits[] = {0x4, 0x8, 0x400, 0x10000, 0x800000, 0x400000};
      static const int kNodeBits[] = {0x2, 0x8, 0x10, 0x80, 0x40000, 0x80000};
      if (flags && rng() % 3 == 0) x->relationFlags |= kRelationBits[rng() % 10];
      if (flags && rng() % 3 == 0) x->builderFlags |= kBuilderBits[rng() % 6];
      if (flags && rng() % 4 == 0) x->nodeFlags |= kNodeBits[rng() % 6];
      if (flags && rng() % 5 == 0) x->relationType = static_cast<short>(rng() % 20);
      if (rng() % 6 == 0) x->markLevel = 9;
      // Attach to the root or to a node already placed; fill one of its
      // slots now and then.
      PrsNode* head = placed.empty() || rng() % 3 == 0 ? root : placed[rng() % placed.size()];
      if (head != root && head->currentFrame && head->currentFrame->slotCount > 0 && rng() % 2 == 0) {
        int k = static_cast<int>(rng() % static_cast<unsigned>(head->currentFrame->slotCount));
        if (!head->currentFrame->slots[k].filler) {
          fill(head, k, x);
          placed.push_back(x);
          continue;
        }
      }
      if (rng() % 8 == 0 && !placed.empty()) {
        // A bracketed insertion chained to an earlier node.
        PrsNode* owner = placed[rng() % placed.size()];
        if (!owner->continuation) {
          owner->continuation = x;
          continue;
        }
      }
      attachLast(head, x);
      placed.push_back(x);
    }
    return root;
  }
};

TEST_F(GenFuzzTest, RandomAnalysesGenerate) {
  const char* sentences[] = {
      "私は学生です。",
      "彼は本を読み、私は手紙を書く。",
      "雨が降ったら、家に帰る。",
      "今日明日昨日朝夜私は図書館で本を読む？",
      "私は彼に本をあげる！",
      "山が美しいから、写真を撮る。",
      "先生は学校で英語を教えています。",
  };
  std::mt19937 rng(20261221);
  for (int round = 0; round < 300; ++round) {
    const char* text = sentences[round % (sizeof sentences / sizeof *sentences)];
    uint32_t seed = rng();
    bool flags = round % 2 == 1;
    std::string first = translate(text, [&](Nodes& n) {
      std::mt19937 local(seed);
      return randomTree(n, local, flags);
    });
    EXPECT_EQ(first.rfind("<", 0), std::string::npos) << text << " seed " << seed << ": " << first;
    // The same analysis generated again gives the same words.
    ASSERT_NE(analysis_, nullptr);
    GenNode* again = genGenerate(analysis_);
    TrnResult* r = outBuildResult(again, 0);
    ASSERT_NE(r, nullptr);
    results_.push_back(r);
    if (!flags) {
      EXPECT_EQ(joined(r), first) << text << " seed " << seed;
    }
  }
}

}  // namespace
