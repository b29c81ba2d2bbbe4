// Arbitrary sentences through the search: random runs of phrases, brackets,
// quotes and punctuation must give a well-formed structure (every head later
// in the sentence, no cycles, slot fillers among the dependents) or none, and
// the analysis state must stay inside its pair array.
#include <random>

#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

const char* const kPieces[] = {
    "私は", "彼が", "本を", "友達と", "東京へ", "駅で", "三時に", "昨日", "毎日", "家の", "大きい", "赤い",
    "読む", "読んだ", "読んで、", "行く", "行ったら、", "降ったので、", "来ると", "思う", "言った", "美しい",
    "とても", "すぐ", "や", "と", "の", "、", "。", "「", "」", "（", "）", "？", "・", "が", "は", "を",
    "１２３", "ＡＢＣ", "ゆっくり", "静かな", "部屋で", "医者だ", "学生", "先生と", "話した",
};

bool wellFormed(const Parsed& p, std::string& why) {
  for (size_t i = 0; i < p.nodes.size(); ++i) {
    const Placed& n = p.nodes[i];
    if (n.head >= 0 && n.head <= static_cast<int>(i) && n.node->phrase.start != p.nodes[static_cast<size_t>(n.head)].node->phrase.start) {
      why = "head before its dependent at " + std::to_string(i);
      return false;
    }
    // Up the head chain to the root without a cycle.
    const PrsNode* h = n.node;
    int steps = 0;
    while (h && h->state != PRS_ROOT && steps++ < 10000) h = h->head;
    if (!h || steps >= 10000) {
      why = "no way up to the root at " + std::to_string(i);
      return false;
    }
    const PrsFrame* f = n.node->currentFrame;
    for (int k = 0; f && k < f->slotCount; ++k) {
      const PrsNode* filler = f->slots[k].filler;
      if (!filler) continue;
      bool dependent = false;
      for (const PrsNode* d = prsFirstDependent(n.node); d; d = prsNextDependent(d)) dependent |= d == filler;
      if (!dependent && filler->state != 2) {
        why = "slot filler is neither a dependent nor a proxy at " + std::to_string(i);
        return false;
      }
    }
  }
  return true;
}

class SearchFuzz : public SearchFixture {};

TEST_F(SearchFuzz, RandomSentencesGiveWellFormedStructures) {
  std::mt19937 rng(20261221);
  const int pieces = static_cast<int>(sizeof kPieces / sizeof kPieces[0]);
  prsSetLevel(2);  // small budgets keep the long ones quick
  for (int round = 0; round < 250; ++round) {
    int n = 1 + static_cast<int>(rng() % 30);
    std::string text;
    for (int i = 0; i < n; ++i) text += kPieces[rng() % pieces];
    Parsed& p = parse(text);
    ASSERT_TRUE(p.rc == 0 || p.rc == -1003) << p.rc << " " << plat::toUtf8(text);
    if (!p.root) continue;
    std::string why;
    EXPECT_TRUE(wellFormed(p, why)) << why << ": " << plat::toUtf8(text);
    EXPECT_LE(p.evaluations, gPrsParams.hardBudget + 1);
    PrsChoice pairs[4];
    AnalysisState st{0, 0, 4, pairs};
    prsSaveState(&st);
    EXPECT_LE(st.count, 4);
  }
}

TEST_F(SearchFuzz, BracketGroupsAreAnalysedByThemselves) {
  struct Row {
    const char* text;
    const char* heads;
  };
  const Row rows[] = {
      // the group that opens the sentence carries its own analysis and
      // stands beside the sentence (a continuation of the root), not in it
      {"（説明）の例を見た。", "例を>見た 見た>"},
      // an opener without its closer is closed at the sentence end
      {"私は（東京で本を買った。", nullptr},
      // a sentence that is one bracketed stretch is analysed as a whole
      {"（本を読む）", nullptr},
  };
  for (const Row& r : rows) {
    Parsed& p = parse(r.text);
    ASSERT_NE(p.root, nullptr) << plat::toUtf8(r.text);
    std::string why;
    EXPECT_TRUE(wellFormed(p, why)) << why;
    if (r.heads) {
      EXPECT_EQ(plat::toUtf8(heads(p)), plat::toUtf8(r.heads)) << plat::toUtf8(r.text);
    }
  }
}

}  // namespace
