// Noun phrases over analyses of random shape: real prepared nodes arranged
// into random dependency trees with random analysis values (relations,
// relation and node flags, attribute classes, particles, forced choices).
// Generation must neither crash nor read outside its nodes, nor loop on a
// filler that leads back up the tree, and must always give a result block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_np.h"
#include "engine/prs.h"
#include "gen_test_support.h"

namespace {

using gentest::GenFixture;
using gentest::Nodes;

GenNode* nounStage(PrsNode* analysis) {
  genTextReset();
  gGen.cut = 0;
  GenNode* root = genNewNode();
  root->kind = GEN_ROOT;
  gGen.root = root;
  for (PrsNode* r = prsFirstDependent(analysis); r; r = prsNextDependent(r)) {
    gGen.depth = gGen.greatestDepth = 1;
    GenNode* piece = (r->functionWordCount > 0 && r->caseParticle > 256) ? genPrepPhrase(r, nullptr, nullptr, 1)
                                                                          : genNounPhrase(r, nullptr, 0, 0, 0, nullptr,
                                                                                          2, 0, nullptr, 1, 0);
    genAppendChild(piece, root);
  }
  return root;
}

class NounPhraseFuzzTest : public GenFixture {
 protected:
  void SetUp() override {
    GenFixture::SetUp();
    trnSetStages(TrnStages{analyzeStage, nounStage});
  }
  uint32_t next() {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 8) & 0xFFFFFF;
  }
  template <size_t N>
  int pick(const int (&values)[N]) {
    return values[next() % N];
  }
  int bits(std::initializer_list<int> choices) {
    int v = 0;
    for (int b : choices)
      if (next() % 4 == 0) v |= b;
    return v;
  }
  // A random tree over the content nodes of the first alternative: node i
  // hangs below a random earlier node, the first one is the top-level head.
  PrsNode* arrange(Nodes& n) {
    std::vector<PrsNode*> content;
    for (PrsNode* x : n.all())
      if (x->phrase.word && x->state == PRS_IN_USE) content.push_back(x);
    if (content.empty()) return top({});
    for (PrsNode* x : content) {
      choose(x);
      static const int kRelations[] = {0, 0, 2, 4, 8, 16};
      static const int kAttributes[] = {0, 0, 24, 65, 66, 0x41};
      static const int kAdverbial[] = {0, 0, 769, 771, 774, 782, 783, 785};
      static const int kParallel[] = {0, 0, 1025, 1026, 1027};
      static const int kPunct[] = {0, 0, 3073, 3075};
      static const int kAdnominal[] = {0, 0, 2306, 2346};
      x->relation = static_cast<short>(pick(kRelations));
      x->relationFlags |= bits({0x2, 0x4, 0x8, 0x22, 0x40, 0x80, 0x100, 0x200, 0x800, 0x1000, 0x2000, 0x8000, 0x10000,
                                0x20000, 0x200000});
      x->nodeFlags |= bits({0x1, 0x40, 0x80, 0x200, 0x4000, 0x20000000, 0x4000000, 0x8000000, 0x2000000});
      x->attributeClass = static_cast<short>(pick(kAttributes));
      x->adverbialParticle = static_cast<short>(pick(kAdverbial));
      x->parallelParticle = static_cast<short>(pick(kParallel));
      x->punctuationCode = static_cast<short>(pick(kPunct));
      x->adnominalWord = static_cast<short>(pick(kAdnominal));
      x->readingMarkBytes[0] = static_cast<char>(next() % 20);
      x->enclosingLevelMask = static_cast<int>(next() % 8);
      if (next() % 8 == 0) x->partText = const_cast<char*>("PART");
    }
    for (size_t i = 1; i < content.size(); ++i) {
      PrsNode* head = content[next() % i];
      modify(head, content[i]);
      PrsFrame* f = frame(head);
      // Now and then a slot of the head holds this dependent or an omitted filler.
      if (f && f->slotCount > 0 && next() % 3 == 0) {
        int k = static_cast<int>(next() % static_cast<uint32_t>(f->slotCount));
        uint32_t r = next() % 5;
        if (r < 2) {
          f->slots[k].filler = content[i];
        } else if (r == 2) {
          f->slots[k].filler = content[0];  // a filler that leads back up the tree
        } else {
          PrsNode* gap = poolNewNode();
          gap->state = 2;
          f->slots[k].filler = gap;
        }
      }
    }
    return top({content[0]});
  }
  uint32_t seed_ = 1;
};

TEST_F(NounPhraseFuzzTest, RandomAnalysesGiveAResult) {
  const char* sentences[] = {"私の赤い本", "東京の大学の先生", "犬と猫", "三つの本",     "約20%の学生",
                             "本を読む学生", "駅で",             "彼の古い車だけ", "犬や猫も"};
  for (const char* s : sentences) {
    for (int round = 0; round < 60; ++round) {
      seed_ = static_cast<uint32_t>(round * 7919 + 17);
      std::string got = translate(s, [&](Nodes& n) { return arrange(n); });
      EXPECT_EQ(got.rfind("<", 0), std::string::npos) << s << " round " << round << ": " << got;
      for (TrnResult* r : results_) outFreeResult(r);
      results_.clear();
    }
  }
}

}  // namespace
