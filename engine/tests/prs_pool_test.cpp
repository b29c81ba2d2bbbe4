// Analysis node and frame pools, dependent lists, and the semantic category
// look-ups the readings are compared with.
#include <gtest/gtest.h>

#include <vector>

#include "engine/err.h"
#include "engine/mem.h"
#include "engine/prs.h"
#include "engine/prs_search.h"
#include "engine/sem.h"
#include "engine/trn.h"

namespace {

// Checks how the node and frame pools hand out, take back and reset storage, how dependents hang
// between a node's two sentinels, and how semantic categories compare. The pools are shared state,
// so the fixture resets them through trnFreeWork around each of its tests; the expected addresses
// and block counts rest on that. Freed entries come back before the pool moves on in its block,
// hence the pointer comparisons.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { trnFreeWork(); }
  void TearDown() override { trnFreeWork(); }
};

TEST_F(PoolTest, NewNodeIsInUseWithLinkedSentinels) {
  PrsNode* n = poolNewNode();
  EXPECT_EQ(n->state, PRS_IN_USE);
  EXPECT_EQ(n->front->state, PRS_SENTINEL);
  EXPECT_EQ(n->back->state, PRS_SENTINEL);
  EXPECT_EQ(n->front->owner, n);
  // In an empty list the two sentinels point at each other, and prsFirstDependent reports that as
  // null.
  EXPECT_EQ(reinterpret_cast<PrsSentinel*>(n->front->next), n->back);
  EXPECT_EQ(reinterpret_cast<PrsSentinel*>(n->back->previous), n->front);
  EXPECT_EQ(prsFirstDependent(n), nullptr);
}

TEST_F(PoolTest, BlocksAreKeptClearedAndFreedAsTheResetSays) {
  std::vector<PrsNode*> nodes;
  for (int i = 0; i < 2 * kPoolNodesPerBlock + 1; ++i) nodes.push_back(poolNewNode());
  EXPECT_EQ(poolNodeBlocks(), 3);
  nodes[300]->relation = 77;
  trnFreeWork();  // resets the pools: the third block goes, two stay
  EXPECT_EQ(poolNodeBlocks(), 2);
  PrsNode* first = poolNewNode();
  EXPECT_EQ(first, nodes[0]);
  // After the reset the pool starts over at its first block: one node above and 300 here make 301,
  // so the last must have the address of index 300.
  for (int i = 1; i <= 300; ++i) first = poolNewNode();
  EXPECT_EQ(first, nodes[300]);
  EXPECT_EQ(first->relation, 0);  // the block was cleared when reached again
}

TEST_F(PoolTest, AFreedNodeIsHandedOutFirst) {
  PrsNode* a = poolNewNode();
  PrsNode* b = poolNewNode();
  a->currentFrame = poolNewFrame(1);
  PrsFrame* frame = a->currentFrame;
  poolFreeNode(a);
  EXPECT_EQ(a->state, PRS_FREE);
  poolFreeNode(a);  // freeing twice is harmless
  PrsNode* again = poolNewNode();
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->currentFrame, nullptr);
  PrsNode* next = poolNewNode();
  // With the free list used up, the pool goes on right behind b, the last node taken from the
  // block.
  EXPECT_EQ(next, b + 1);
  EXPECT_EQ(poolNewFrame(1), frame);  // the node's frame went to the free list
}

// A copy takes its node and frame from the pool without clearing them
// first: nothing of the node or frame freed there may show through.
TEST_F(PoolTest, ACopyOverAFreedNodeKeepsNothingOfIt) {
  PrsNode* source = poolNewNode();
  PrsNode* dependent = poolNewNode();
  prsAttach(dependent, source);
  source->currentFrame = poolNewFrame(1);
  source->currentFrame->baseCost = 7;
  source->readingCode = 515;

  PrsNode* used = poolNewNode();
  used->currentFrame = poolNewFrame(1);
  PrsFrame* usedFrame = used->currentFrame;
  // Values the source does not have: any of them seen in the copy would be a leftover of this
  // node.
  used->relation = 77;
  used->linkBits = 5;
  used->costValid = true;
  used->savedFrame = usedFrame;
  usedFrame->slotCount = 3;
  usedFrame->baseCost = 99;
  poolFreeNode(used);

  PrsNode* copy = prsCopyNode(source, nullptr, 0);
  ASSERT_EQ(copy, used);  // the freed node came back
  EXPECT_EQ(copy->currentFrame, usedFrame);
  EXPECT_EQ(copy->state, PRS_IN_USE);
  EXPECT_EQ(copy->relation, 0);
  EXPECT_EQ(copy->linkBits, 0);
  EXPECT_EQ(copy->readingCode, 515);
  EXPECT_FALSE(copy->costValid);
  EXPECT_EQ(copy->savedFrame, nullptr);
  EXPECT_EQ(copy->copiedFrom, source);
  EXPECT_EQ(copy->currentFrame->slotCount, 0);
  EXPECT_EQ(copy->currentFrame->baseCost, 7);
  EXPECT_EQ(copy->currentFrame->freeLink, 0);
  // Its own empty dependent list, not the source's.
  EXPECT_EQ(prsFirstDependent(copy), nullptr);
  EXPECT_EQ(copy->front->owner, copy);
  EXPECT_EQ(reinterpret_cast<PrsSentinel*>(copy->front->next), copy->back);
  EXPECT_EQ(prsFirstDependent(source), dependent);
}

TEST_F(PoolTest, Frames) {
  PrsFrame* f = poolNewFrame(1);
  f->preference = 5;
  poolFreeFrame(f);
  poolFreeFrame(f);  // already on the list
  PrsFrame* g = poolNewFrame(1);
  EXPECT_EQ(g, f);
  EXPECT_EQ(g->preference, 0);
  // Had the second free put f on the list again, this call would return f once more.
  EXPECT_EQ(poolNewFrame(1), f + 1);
  PrsFrame* many = poolNewFrame(3);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many[2].preference, 0);
  EXPECT_EQ(poolNewFrame(0), nullptr);
  // f, f + 1 and the three of many take five frames, so five more blocks' worth reaches into a
  // sixth.
  for (int i = 0; i < 5 * kPoolFramesPerBlock; ++i) poolNewFrame(1);
  EXPECT_EQ(poolFrameBlocks(), 6);
  trnFreeWork();
  EXPECT_EQ(poolFrameBlocks(), kPoolFrameBlocksKept);
}

TEST_F(PoolTest, ExhaustedBlockTableIsTheNoMemoryError) {
  int rc = errRecover([] {
    // Ends only when the pool raises its error, which errRecover turns into the return value; the
    // return below just gives the lambda its int type.
    for (;;) poolNewFrame(1);
    return 0;
  });
  EXPECT_EQ(rc, ERRAPI_NO_MEMORY);
}

TEST_F(PoolTest, DependentLists) {
  PrsNode* head = poolNewNode();
  PrsNode* a = poolNewNode();
  PrsNode* b = poolNewNode();
  PrsNode* c = poolNewNode();
  PrsNode* d = poolNewNode();
  auto order = [&](PrsNode* h) {
    std::vector<PrsNode*> v;
    for (PrsNode* n = prsFirstDependent(h); n; n = prsNextDependent(n)) v.push_back(n);
    return v;
  };
  prsAttach(c, head);
  prsAttach(b, head);
  prsAttach(a, head);  // new dependents go in front
  EXPECT_EQ(order(head), (std::vector<PrsNode*>{a, b, c}));
  EXPECT_EQ(b->head, head);
  prsInsertAfter(d, a);
  EXPECT_EQ(order(head), (std::vector<PrsNode*>{a, d, b, c}));
  EXPECT_EQ(d->head, head);
  prsDetach(d);
  EXPECT_EQ(d->head, nullptr);
  EXPECT_EQ(order(head), (std::vector<PrsNode*>{a, b, c}));
  // Moves b to c as one run. The front sentinel, cast to a node, stands for the place before the
  // first dependent, so a, b, c becomes b, c, a.
  prsMoveRun(b, c, reinterpret_cast<PrsNode*>(head->front));
  EXPECT_EQ(order(head), (std::vector<PrsNode*>{b, c, a}));
  PrsNode* other = poolNewNode();
  // Only the list links change: b is now found under other while its head field still names the
  // old head, so a caller that needs the new one must set it.
  prsMoveRun(b, c, reinterpret_cast<PrsNode*>(other->front));
  EXPECT_EQ(order(other), (std::vector<PrsNode*>{b, c}));
  EXPECT_EQ(order(head), (std::vector<PrsNode*>{a}));
  EXPECT_EQ(b->head, head);  // the run keeps its head field
}

struct SemCase {
  int a;
  int b;
  int expected;
};

// Pairs along the category tree.
TEST(SemanticCategories, MatchOverTheTree) {
  // The order of the arguments counts: 157 against 159 gives 4, the reverse -4. Equal categories
  // give 9 and unrelated ones 0, while 61 or -1 against 66 gives only 1.
  const SemCase cases[] = {
      {157, 159, 4},  {159, 157, -4}, {61, 66, 1},    {66, 61, -4},  {165, 101, 4}, {101, 165, -4},
      {62, 62, 9},    {30, 62, 0},    {-1, 66, 1},    {62, 66, 4},   {66, 62, -4},  {104, 142, 4},
      {141, 144, 4},  {143, 152, 4},  {88, 94, 4},    {66, 72, 0},   {157, 165, 0}, {171, 171, 9},
      {165, 78, 4},   {165, 61, 4},   {172, 61, 0},   {99, 102, 4},  {61, 171, 0},  {126, 130, 4},
  };
  for (const SemCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
    EXPECT_EQ(semMatch(c.a, c.b), c.expected);
  }
  // 66 and 72 do not match each other (0 above), yet they meet in 61.
  EXPECT_EQ(semCommonCategory(66, 72), 61);
  EXPECT_EQ(semCommonCategory(159, 160), 157);
  EXPECT_EQ(semCommonCategory(157, 165), 0);
  const short time[] = {61, 160};
  const short place[] = {101};
  const short root[] = {61};
  // The class comes from 160 here, since 61 alone finds none (the last check).
  EXPECT_EQ(semFindClass(2, time), 157);
  EXPECT_EQ(semFindClass(1, place), 165);
  EXPECT_EQ(semFindClass(1, root), 0);
}

}  // namespace
