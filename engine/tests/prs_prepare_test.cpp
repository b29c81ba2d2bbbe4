// The preparation driver: positions and alternatives, mark levels, symbols,
// restored choices and the bounds of its tables.
#include <gtest/gtest.h>

#include <vector>

#include "engine/err.h"
#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

class PrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trnFreeWork();
    gPrep.partsMode = gPrep.templateMode = false;
    gPrep.leadingBracket = 0;
    gPrep.templateMode = true;  // no sentence-final copula unless a test asks for it
    prsSetChoices(nullptr, 0);
    setSource("");
  }
  void TearDown() override {
    gPrep.templateMode = false;
    trnFreeWork();
  }
  std::vector<PrsNode*> firstNodes() {
    std::vector<PrsNode*> v;
    for (int p = 0; p <= gPrep.lastPos; ++p) v.push_back(gPrep.alts[gPrep.positions[p].firstAlt].first);
    return v;
  }
  static common::RangeMarks marks(std::initializer_list<common::RangeMark> list) {
    common::RangeMarks m;
    for (auto r : list) m.marks[m.count++] = r;
    return m;
  }
};

TEST_F(PrepareTest, WithoutMarksEveryNodeIsAtLevelZeroOnly) {
  ChainBuilder c;
  c.add(16, 0, 4, {{0x101, 2}});
  c.add(16, 4, 8, {{0x102, 6}});
  c.add(33, 8, 12);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  ASSERT_EQ(gPrep.lastPos, 2);
  for (PrsNode* n : firstNodes()) {
    EXPECT_EQ(n->closingLevelMask, 1);
    EXPECT_EQ(n->enclosingLevelMask, 1);
    EXPECT_EQ(n->markKind, 0);
  }
  EXPECT_EQ(gPrep.nodeCount, 3);
  EXPECT_EQ(gPrep.root->state, PRS_ROOT);
}

TEST_F(PrepareTest, OneMarkOverTheSecondAndThirdPhrases) {
  ChainBuilder c;
  for (int i = 0; i < 5; ++i) c.add(16, i * 4, i * 4 + 4, {}, i == 2 ? static_cast<uint32_t>(PF_FITTED) : 0u);
  auto m = marks({{5, 4, 11}});
  ASSERT_EQ(prsPreparePhrases(c.first, &m), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 5u);
  struct Row {
    int closing, enclosing, kind, next;
  } rows[] = {{1, 1, 0, 0}, {2, 3, 0, 0}, {3, 3, 5, 12}, {1, 1, 0, 0}, {1, 1, 0, 0}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(n[i]->closingLevelMask, rows[i].closing);
    EXPECT_EQ(n[i]->enclosingLevelMask, rows[i].enclosing);
    EXPECT_EQ(n[i]->markKind, rows[i].kind);
    EXPECT_EQ(n[i]->nextSegmentStart, rows[i].next);
  }
  EXPECT_TRUE(c.phrases[2].flags & PF_SLOT_END);
}

TEST_F(PrepareTest, MarkStepsNestAndSkipMarksThatStartTooEarly) {
  struct Case {
    common::RangeMarks marks;
    std::vector<std::vector<int>> steps;
    int markCount;
  } cases[] = {
      // Nested marks give nested levels; every return to an outer range emits it.
      {marks({{3, 0, 9}, {4, 2, 5}, {6, 4, 12}, {7, 20, 21}}),
       {{0, 0, 0}, {0, 1, 3}, {2, 2, 4}, {4, 3, 6}, {6, 1, 3}, {10, 0, 0}, {20, 4, 7}, {22, 0, 0}},
       4},
      // A mark that starts before the range being walked is skipped.
      {marks({{3, 4, 9}, {4, 2, 3}}), {{0, 0, 0}, {4, 1, 3}, {10, 0, 0}}, 1},
  };
  for (const Case& k : cases) {
    PrsMarkStep* s = prsBuildMarkSteps(&k.marks);
    ASSERT_NE(s, nullptr);
    std::vector<std::vector<int>> got;
    for (int i = 0; s[i].position != 0x7FFF && i < 2 * k.marks.count + 3; ++i)
      got.push_back({s[i].position, s[i].level, s[i].kind});
    EXPECT_EQ(got, k.steps);
    EXPECT_EQ(gPrep.markCount, k.markCount);
    free(s);
  }
  EXPECT_EQ(prsBuildMarkSteps(nullptr), nullptr);
  common::RangeMarks none;
  EXPECT_EQ(prsBuildMarkSteps(&none), nullptr);
}

TEST_F(PrepareTest, QuoteMakesNoNodeAndOpensALevelAboveTheMarks) {
  ChainBuilder c;
  c.add(16, 0, 4);
  c.symbol(19, 4, 6);
  c.add(16, 6, 10, {{0xC04, 10}});
  c.symbol(20, 10, 12);
  c.add(33, 12, 16);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 4u);  // the opening quote makes no node
  EXPECT_TRUE(n[1]->nodeFlags & 0x800);
  EXPECT_EQ(n[1]->enclosingLevelMask, 3);  // level 0 and quote level 1
  EXPECT_EQ(n[1]->prepData1[1], 10);
}

TEST_F(PrepareTest, FullStopMarksThePreviousNodesWithoutFunctionWords) {
  ChainBuilder c;
  c.add(16, 0, 4, {{0x101, 2}});
  c.add(16, 4, 6);
  c.symbol(1, 6, 8);
  c.add(33, 8, 12);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0]->punctuationCode, 0);
  EXPECT_EQ(n[1]->punctuationCode, 0xC02);
  EXPECT_EQ(n[1]->functionWordCount, 1);
  EXPECT_EQ(n[2]->phrase.cls, 224);
}

TEST_F(PrepareTest, CommaBecomesANoun) {
  ChainBuilder c;
  c.add(16, 0, 4);
  c.symbol(7, 4, 6);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[1]->phrase.cls, 16);
}

TEST_F(PrepareTest, RestoredChoicesThatNoAlternativeAgreesWithGiveNoAnalysis) {
  ChainBuilder c;
  c.add(16, 0, 4, {{0x101, 2}});
  PrsChoice pairs[] = {{33, 0}};
  prsSetChoices(pairs, 1);
  EXPECT_EQ(prsPreparePhrases(c.first, nullptr), -1);
  PrsChoice agree[] = {{16, 0}, {0x101, 2}};
  prsSetChoices(agree, 2);
  EXPECT_EQ(prsPreparePhrases(c.first, nullptr), 0);
}

TEST_F(PrepareTest, AlternativesShareAPosition) {
  ChainBuilder c;
  PhraseNode* a = c.add(16, 0, 4);
  PhraseNode alt{};
  alt = *a;
  alt.cls = 33;
  alt.right = nullptr;
  a->left = &alt;
  c.add(16, 4, 8);
  alt.right = a->right;
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  ASSERT_EQ(gPrep.lastPos, 1);
  EXPECT_EQ(gPrep.positions[0].firstAlt, 0);
  EXPECT_EQ(gPrep.positions[0].lastAlt, 1);
  EXPECT_EQ(gPrep.alts[1].first->phrase.cls, 33);
  EXPECT_EQ(gPrep.alts[1].first->positionIndex, 0);
}

TEST_F(PrepareTest, FiveHundredPositionsEndTheTranslation) {
  ChainBuilder c;
  for (int i = 0; i < 501; ++i) c.add(16, i, i + 1);
  int rc = errRecover([&] { return prsPreparePhrases(c.first, nullptr); });
  EXPECT_EQ(rc, -4000);
}

TEST_F(PrepareTest, DeepQuoteNestingStaysInsideTheLevelStack) {
  ChainBuilder c;
  for (int i = 0; i < 30; ++i) c.symbol(19, i * 2, i * 2 + 2);
  c.add(16, 60, 64);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_NE(n[0]->enclosingLevelMask & 1, 0);
}

TEST_F(PrepareTest, AppendFuncWordsStopsAtTen) {
  ChainBuilder c;
  PhraseNode* p = c.add(16, 0, 4);
  PhraseNode* o = c.add(16, 4, 8, {{0x101, 4}, {0x201, 6}});
  p->funcCount = 9;
  prsAppendFuncWords(p, o);
  EXPECT_EQ(p->funcCount, 10);
  EXPECT_EQ(p->funcCodes[9], 0x101);
  EXPECT_EQ(p->end, 8);
  p->end = 4;
  prsAppendFuncWords(p, o);
  EXPECT_EQ(p->funcCount, 10);
  EXPECT_EQ(p->end, 4);  // nothing at all, not even the end
}

TEST_F(PrepareTest, SentenceFinalNounGetsTheCopula) {
  gPrep.templateMode = false;
  ChainBuilder c;
  c.add(16, 0, 4, {{0x101, 2}});
  c.add(16, 4, 8);
  c.symbol(1, 8, 10);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  EXPECT_EQ(c.phrases[1].funcCount, 1);
  EXPECT_EQ(c.phrases[1].funcCodes[0], 0x7001);
  // Inside a mark it does not.
  trnFreeWork();
  ChainBuilder d;
  d.add(16, 0, 4, {{0x101, 2}});
  d.add(16, 4, 8);
  auto m = marks({{5, 4, 7}});
  ASSERT_EQ(prsPreparePhrases(d.first, &m), 0);
  EXPECT_EQ(d.phrases[1].funcCount, 0);
}

}  // namespace
