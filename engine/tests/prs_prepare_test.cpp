// The preparation driver: positions and alternatives, mark levels, symbols,
// restored choices and the bounds of its tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/err.h"
#include "engine/mem.h"
#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

// Tests build a chain, run the preparation over it and read the nodes it leaves in the global
// gPrep. That state outlives a call, so work storage is released both before and after each test,
// and the switches are set anew.
class PrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trnFreeWork();
    gPrep.partsMode = gPrep.templateMode = false;
    gPrep.leadingBracket = 0;
    gPrep.templateMode = true;  // no sentence-final copula unless a test asks for it
    // Choices left over from another test could make a preparation here return -1, since no
    // alternative would agree with them.
    prsSetChoices(nullptr, 0);
    setSource("");
  }
  void TearDown() override {
    gPrep.templateMode = false;
    trnFreeWork();
  }
  // Takes the first node of each position's first alternative and ignores the others. lastPos is
  // an inclusive index, so lastPos 2 gives three nodes.
  std::vector<PrsNode*> firstNodes() {
    std::vector<PrsNode*> v;
    for (int p = 0; p <= gPrep.lastPos; ++p) v.push_back(gPrep.alts[gPrep.positions[p].firstAlt].first);
    return v;
  }
  // A mark is given as {kind, first position, last position} with both ends inclusive: {3, 0, 9}
  // is left again at position 10.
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
    // The masks hold one bit per level, so 1 stands for level 0 alone.
    EXPECT_EQ(n->closingLevelMask, 1);
    EXPECT_EQ(n->enclosingLevelMask, 1);
    EXPECT_EQ(n->markKind, 0);
  }
  EXPECT_EQ(gPrep.nodeCount, 3);
  EXPECT_EQ(gPrep.root->state, PRS_ROOT);
}

TEST_F(PrepareTest, OneMarkOverTheSecondAndThirdPhrases) {
  ChainBuilder c;
  // The phrases cover 0-4, 4-8, 8-12, 12-16 and 16-20, so the mark from 4 to 11 takes in indexes 1
  // and 2 exactly.
  for (int i = 0; i < 5; ++i) c.add(16, i * 4, i * 4 + 4, {}, i == 2 ? static_cast<uint32_t>(PF_FITTED) : 0u);
  auto m = marks({{5, 4, 11}});
  ASSERT_EQ(prsPreparePhrases(c.first, &m), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 5u);
  // Bit 0 is level 0 and bit 1 the mark's level. Both phrases inside the mark have enclosing mask
  // 3, but just the last of them also has closing mask 3. It alone carries the kind 5 and the
  // position after the mark, 11 + 1 = 12.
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
  // The flag is read from the chain and not from a node: preparation writes into the phrases it is
  // given.
  EXPECT_TRUE(c.phrases[2].flags & PF_SLOT_END);
}

// Expected steps are {position, level, kind}. The mark {6, 4, 12} starts inside {4, 2, 5} and is
// left together with it at 6, where the walk is back at level 1; its own end 12 gives no step.
// Level numbers count the marks taken up and not the depth, so the mark at 20 stands alone and
// still gets level 4.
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
    // 0x7FFF ends the list. The second bound stops the loop if that end is missing: four marks
    // allow 11 entries, where 8 are expected.
    for (int i = 0; s[i].position != 0x7FFF && i < 2 * k.marks.count + 3; ++i)
      got.push_back({s[i].position, s[i].level, s[i].kind});
    EXPECT_EQ(got, k.steps);
    EXPECT_EQ(gPrep.markCount, k.markCount);
    // The step list belongs to the caller, who releases it with free.
    free(s);
  }
  // Absent marks and an empty set give the same null, so a pass has one case to test for "no
  // boundaries".
  EXPECT_EQ(prsBuildMarkSteps(nullptr), nullptr);
  common::RangeMarks none;
  EXPECT_EQ(prsBuildMarkSteps(&none), nullptr);
}

// The closing quote does keep a node, so five phrases give four nodes and index 1 is the quoted
// phrase.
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

// The stop hands 0xC02 back to the phrase before it, whose word count rises from 0 to 1, and still
// keeps a node of its own with class 224. The first phrase already has a particle and is not
// marked.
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

// Symbol kind 7 keeps its position but changes class from 224 to 16, where the full stop above
// stays 224.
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
  // A choice list starts with {class, start} and goes on with {function word, position}. Class 33
  // fits nothing at 0, while {16, 0} and {0x101, 2} describe the phrase exactly.
  PrsChoice pairs[] = {{33, 0}};
  prsSetChoices(pairs, 1);
  EXPECT_EQ(prsPreparePhrases(c.first, nullptr), -1);
  PrsChoice agree[] = {{16, 0}, {0x101, 2}};
  prsSetChoices(agree, 2);
  // The same chain goes in a second time: the run that gave -1 leaves it usable.
  EXPECT_EQ(prsPreparePhrases(c.first, nullptr), 0);
}

TEST_F(PrepareTest, AlternativesShareAPosition) {
  ChainBuilder c;
  PhraseNode* a = c.add(16, 0, 4);
  PhraseNode alt{};
  alt = *a;
  alt.cls = 33;
  alt.right = nullptr;
  // Alternatives of a position hang on `left`, the next position on `right`.
  a->left = &alt;
  c.add(16, 4, 8);
  // The copy was made before the next phrase existed, so its link is set by hand to lead to the
  // same next position as the first alternative.
  alt.right = a->right;
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  ASSERT_EQ(gPrep.lastPos, 1);
  // Alternatives are numbered through the whole sentence, and a position owns an inclusive range
  // of them, here 0 to 1.
  EXPECT_EQ(gPrep.positions[0].firstAlt, 0);
  EXPECT_EQ(gPrep.positions[0].lastAlt, 1);
  EXPECT_EQ(gPrep.alts[1].first->phrase.cls, 33);
  EXPECT_EQ(gPrep.alts[1].first->positionIndex, 0);
}

TEST_F(PrepareTest, FiveHundredPositionsEndTheTranslation) {
  ChainBuilder c;
  for (int i = 0; i < 501; ++i) c.add(16, i, i + 1);
  // The call runs under errRecover, and -4000 tells a full table apart from the -1 of a sentence
  // without an analysis.
  int rc = errRecover([&] { return prsPreparePhrases(c.first, nullptr); });
  EXPECT_EQ(rc, -4000);
}

TEST_F(PrepareTest, DeepQuoteNestingStaysInsideTheLevelStack) {
  ChainBuilder c;
  // None of the thirty quotes is closed and none makes a node, so the one noun is the whole
  // result. However many levels were opened, it must still belong to level 0.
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
  // Raising the count by hand leaves room for one word: 0x101 lands at index 9, 0x201 is dropped,
  // and the end still moves from 4 to 8.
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

// The noun before the stop has no words of its own, so 0x7001 is written into its chain phrase.
// The fixture's template mode has to be off for this.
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
  // A new chain is needed because the first run has already put 0x7001 into its phrases. The mark
  // from 4 to 7 covers the final noun exactly.
  ChainBuilder d;
  d.add(16, 0, 4, {{0x101, 2}});
  d.add(16, 4, 8);
  auto m = marks({{5, 4, 7}});
  ASSERT_EQ(prsPreparePhrases(d.first, &m), 0);
  EXPECT_EQ(d.phrases[1].funcCount, 0);
}

// An analysis as the search leaves it: a root (state -2) whose last top-level
// node t has one reading of two slots, filled by t's two dependents.
struct Analysis {
  PrsNode* root;
  PrsNode* t;
  PrsNode* deps[2];
  // t->readings points at this array inside the object, so a copied or moved Analysis would still
  // refer to the old one.
  PrsFrame frame[1];
  Analysis(int start, int end, int nodeFlags) {
    root = poolNewNode();
    root->state = PRS_ROOT;
    t = poolNewNode();
    t->phrase.cls = 33;
    t->phrase.start = static_cast<int16_t>(start);
    t->phrase.end = static_cast<int16_t>(end);
    // Bit 2 is set on purpose: the node made from this analysis must show 1 in its low two bits,
    // so it may not simply inherit them.
    t->nodeFlags = nodeFlags | 2;
    t->relationFlags = 0x123;
    t->closingLevelMask = 1;
    t->enclosingLevelMask = 1;
    prsAttach(t, root);
    for (int i = 1; i >= 0; --i) {
      deps[i] = poolNewNode();
      deps[i]->phrase.cls = 16;
      deps[i]->phrase.start = static_cast<int16_t>(start + 2 * i);
      deps[i]->nodeFlags = 1;
      prsAttach(deps[i], t);
    }
    frame[0] = PrsFrame{};
    frame[0].slotCount = 2;
    // Slots are filled crosswise, slot 0 with the later dependent. Slot order and source order
    // then differ, and a copy that paired them by index would be noticed.
    frame[0].slots[0].filler = deps[1];
    frame[0].slots[1].filler = deps[0];
    t->readings = frame;
    t->readingCount = 1;
  }
};

std::vector<PrsNode*> dependents(PrsNode* n) {
  std::vector<PrsNode*> v;
  for (PrsNode* d = prsFirstDependent(n); d; d = prsNextDependent(d)) v.push_back(d);
  return v;
}

TEST_F(PrepareTest, AnEmbeddedPartBecomesOneNodeWithCopiedDependents) {
  Analysis part(4, 10, 0);
  ChainBuilder c;
  c.add(16, 0, 4, {{0x101, 2}});
  PhraseNode* p = c.add(33, 4, 10);
  // The part is handed over by its root, but the new node takes its class and relation flags from
  // the top-level node t.
  p->partObject = part.root;
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 2u);
  PrsNode* node = n[1];
  EXPECT_EQ(node->phrase.cls, 33);
  EXPECT_EQ(node->relationFlags, 0x123);
  EXPECT_EQ(node->nodeFlags & 3, 1);  // preset dependents, not a copy
  EXPECT_EQ(node->prepData1[0], 10);
  ASSERT_EQ(node->readingCount, 1);
  EXPECT_NE(node->readings, part.frame);
  // In the copied reading the slots count as taken by the preset dependents, so the copy has to be
  // separate from t's array, where the value stays 0.
  EXPECT_EQ(node->readings[0].slots[0].taken, 2);
  EXPECT_EQ(part.frame[0].slots[0].taken, 0);  // t's own reading is untouched
  auto d = dependents(node);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]->phrase.start, 4);  // in source order
  EXPECT_EQ(d[0]->nodeFlags & 3, 2);
  EXPECT_NE(d[0], part.deps[0]);
  // Fillers must lead to the copied dependents and keep the crossing: slot 0 holds the one
  // starting at 6, slot 1 the one at 4.
  EXPECT_EQ(node->readings[0].slots[0].filler, d[1]);
  EXPECT_EQ(node->readings[0].slots[1].filler, d[0]);
  EXPECT_EQ(node->presetFirst, d[0]);
  EXPECT_EQ(node->presetLast, d[1]);
  EXPECT_EQ(dependents(part.t).size(), 2u);  // the analysis keeps its own
}

TEST_F(PrepareTest, AnEmbeddedPartWithPartTextKeepsNoSlots) {
  Analysis part(0, 6, 0);
  char text[] = "PART";
  part.root->partText = text;
  ChainBuilder c;
  c.add(33, 0, 6)->partObject = part.root;
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 1u);
  // Comparing char pointers compares addresses: the node refers to the root's own text, which
  // therefore has to outlive it.
  EXPECT_EQ(n[0]->partText, text);
  EXPECT_EQ(n[0]->readings[0].slotCount, 0);
  EXPECT_TRUE(dependents(n[0]).empty());
}

TEST_F(PrepareTest, ABracketGroupHangsOnThePhraseBeforeItAndGivesItsParticles) {
  Analysis group(4, 12, 8);
  ChainBuilder c;
  PhraseNode* before = c.add(16, 0, 4);
  // The phrase spans the group, which ends at 12, and the particle written after the bracket from
  // 12 to 14. Moving the particle to the noun therefore stretches the noun's end from 4 to 14.
  PhraseNode* closer = c.add(224, 4, 14, {{0x101, 12}}, 0, 0);
  closer->partObject = group.root;
  c.add(33, 14, 18);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 2u);  // the group makes no position of its own
  EXPECT_EQ(before->funcCount, 1);
  EXPECT_EQ(before->funcCodes[0], 0x101);
  EXPECT_EQ(before->end, 14);
  EXPECT_EQ(prsEndBeforeAttach(before), 4);
  EXPECT_EQ(closer->funcCount, 0);
  EXPECT_EQ(n[0]->caseParticle, 0x101);
  PrsNode* g = n[0]->continuation;
  ASSERT_NE(g, nullptr);
  // The group came with flag 8; 0x10, 0x20 and the preset bit 1 are added, and bit 2 is not set.
  EXPECT_EQ(g->nodeFlags & 0x3B, 0x39);
  EXPECT_EQ(g->phrase.end, 12);
  EXPECT_EQ(g->continuation, nullptr);
}

TEST_F(PrepareTest, AGroupAtTheStartHangsOnTheRootAndAContinuationFollows) {
  Analysis group(0, 6, 0x10);
  Analysis inner(8, 10, 8);
  group.root->continuation = inner.t;
  ChainBuilder c;
  c.add(224, 0, 6, {}, 0, 0)->partObject = group.root;
  c.add(33, 6, 10);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  // The continuation already on the part's root is used as it is, not copied, and the group's own
  // node is linked behind it.
  PrsNode* first = gPrep.root->continuation;
  ASSERT_EQ(first, inner.t);  // the root's continuation comes first
  ASSERT_NE(first->continuation, nullptr);
  // This group started with 0x10 where the one in the test before had 8; both end up with all of
  // 0x38.
  EXPECT_EQ(first->continuation->nodeFlags & 0x38, 0x38);
  EXPECT_EQ(firstNodes().size(), 1u);
}

TEST_F(PrepareTest, ParticlesAfterAnEmbeddedPartJoinItsNode) {
  Analysis part(0, 6, 0);
  ChainBuilder c;
  // The part itself ends at 6; the word at 6 belongs to the phrase around it. The node must take
  // up that word and the longer end 8.
  PhraseNode* p = c.add(33, 0, 8, {{0x102, 6}});
  p->partObject = part.root;
  c.add(33, 8, 12);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  auto n = firstNodes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0]->phrase.funcCount, 1);
  EXPECT_EQ(n[0]->phrase.end, 8);
  EXPECT_EQ(n[0]->caseParticle, 0x102);
}

TEST_F(PrepareTest, PassesRunInTheirFixedOrder) {
  // The hook is a lambda without captures, so the list it fills has to be static. Clearing it
  // keeps a repeated run from seeing the old names.
  static std::vector<std::string> seen;
  seen.clear();
  prsSetPassHook([](const char* pass, const PhraseNode*) { seen.push_back(pass); });
  ChainBuilder c;
  // One bare noun gives the passes nothing to join or drop, yet each of them must still report:
  // the order does not depend on the content.
  c.add(16, 0, 4);
  ASSERT_EQ(prsPreparePhrases(c.first, nullptr), 0);
  prsSetPassHook(nullptr);
  const std::vector<std::string> order = {
      "prsContentLengths", "prsMergeUserSenses", "prsMergeNumericReadings", "prsPairQuotes",
      "prsPropagateClassFlags", "prsFloatQuantifier", "prsTomo", "prsDropAfterSpecial", "prsNegatedPotential",
      "prsTimeNounNi", "prsHaWord", "prsCompoundParticleVerb", "prsYouniSuru", "prsSentenceFinal", "prsBakariWord",
      "prsBekiHa", "prsShikaWord", "prsDropUnknown", "prsDropSpecial7008", "prsCleanAlternatives"};
  EXPECT_EQ(seen, order);
}

}  // namespace
