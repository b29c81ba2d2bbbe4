// Pools of analysis nodes and frames: blocks of fixed size allocated through
// the counted working-memory allocation, reused after every reset, and the
// dependent-list operations on nodes.
#include <cstdlib>
#include <cstring>

#include "engine/err.h"
#include "engine/mem.h"
#include "engine/prs.h"

namespace {

struct NodeBlock {
  PrsNode nodes[kPoolNodesPerBlock];
  PrsSentinel fronts[kPoolNodesPerBlock];
  PrsSentinel backs[kPoolNodesPerBlock];
};

struct FrameBlock {
  PrsFrame frames[kPoolFramesPerBlock];
};

struct PoolState {
  NodeBlock* nodeBlocks[kPoolNodeBlocks];
  int nodeBlock;     // current block index
  int nodePosition;  // next free position in it
  PrsNode* nodeFree;
  FrameBlock* frameBlocks[kPoolFrameBlocks];
  int frameBlock;
  int framePosition;
  PrsFrame* frameFree;
};

PoolState gPool;

// Stamps of the evaluation's memo: one clock for all nodes, so a node made
// anew at a freed node's place never shows a stamp that node had.
uint64_t gCostClock = 0;

void resetSentinels(PrsNode* node) {
  PrsSentinel* f = node->front;
  PrsSentinel* b = node->back;
  f->state = PRS_SENTINEL;
  b->state = PRS_SENTINEL;
  f->owner = node;
  b->owner = node;
  f->previous = nullptr;
  b->next = nullptr;
  // A sentinel's neighbour links hold the other sentinel as a node pointer.
  f->next = reinterpret_cast<PrsNode*>(b);
  b->previous = reinterpret_cast<PrsNode*>(f);
}

void clearNode(PrsNode* node) {
  PrsSentinel* f = node->front;
  PrsSentinel* b = node->back;
  std::memset(static_cast<void*>(node), 0, sizeof(PrsNode));
  node->front = f;
  node->back = b;
}

}  // namespace

namespace {

// A node of the pool with its sentinels; cleared unless the caller writes
// every field itself.
PrsNode* takeNode(bool clear) {
  PrsNode* node;
  if (gPool.nodeFree) {
    node = gPool.nodeFree;
    gPool.nodeFree = node->freeLink;
    if (clear) clearNode(node);
  } else {
    // Past the block table the pool is full: the no-memory fatal error.
    if (gPool.nodeBlock >= kPoolNodeBlocks) errNoMemory();
    NodeBlock*& block = gPool.nodeBlocks[gPool.nodeBlock];
    // A kept block is not cleared as a whole: each node is cleared when it
    // is handed out (most sentences use a few dozen of its nodes).
    if (gPool.nodePosition == 0 && !block) {
      block = static_cast<NodeBlock*>(memWorkCalloc(1, sizeof(NodeBlock)));
      if (!block) errNoMemory();
    }
    int i = gPool.nodePosition;
    node = &block->nodes[i];
    if (clear) std::memset(static_cast<void*>(node), 0, sizeof(PrsNode));
    node->front = &block->fronts[i];
    node->back = &block->backs[i];
    if (++gPool.nodePosition >= kPoolNodesPerBlock) {
      gPool.nodePosition = 0;
      ++gPool.nodeBlock;
    }
  }
  return node;
}

}  // namespace

PrsNode* poolNewNode() {
  PrsNode* node = takeNode(true);
  node->state = PRS_IN_USE;
  node->ownEnd = -1;
  // Cleared memo fields: no memo, stamp 0 (no costing ever records a stamp
  // of 0, as every head and changed node is touched first).
  resetSentinels(node);
  return node;
}

PrsNode* poolNodeToFill() { return takeNode(false); }

void poolFreeNode(PrsNode* node) {
  if (!node || node->state == PRS_FREE) return;
  if (node->currentFrame) {
    poolFreeFrame(node->currentFrame);
    node->currentFrame = nullptr;
  }
  node->state = PRS_FREE;
  node->freeLink = gPool.nodeFree;
  gPool.nodeFree = node;
}

namespace {

// A frame of the pool; cleared unless the caller writes every field itself.
PrsFrame* takeFrame(bool clear) {
  PrsFrame* frame;
  if (gPool.frameFree) {
    frame = gPool.frameFree;
    gPool.frameFree = frame->nextFree;
  } else {
    if (gPool.frameBlock >= kPoolFrameBlocks) errNoMemory();
    FrameBlock*& block = gPool.frameBlocks[gPool.frameBlock];
    // Every frame is cleared below as it is handed out.
    if (gPool.framePosition == 0 && !block) {
      block = static_cast<FrameBlock*>(memWorkCalloc(1, sizeof(FrameBlock)));
      if (!block) errNoMemory();
    }
    frame = &block->frames[gPool.framePosition];
    if (++gPool.framePosition >= kPoolFramesPerBlock) {
      gPool.framePosition = 0;
      ++gPool.frameBlock;
    }
  }
  if (clear) std::memset(static_cast<void*>(frame), 0, sizeof(PrsFrame));
  return frame;
}

}  // namespace

PrsFrame* poolNewFrame(int count) {
  if (count > 1) {
    void* p = memWorkAlloc(static_cast<int>(sizeof(PrsFrame)) * count);
    std::memset(p, 0, sizeof(PrsFrame) * static_cast<size_t>(count));
    return static_cast<PrsFrame*>(p);
  }
  return count == 1 ? takeFrame(true) : nullptr;
}

PrsFrame* poolFrameToFill() { return takeFrame(false); }

void poolFreeFrame(PrsFrame* frame) {
  // A nonzero link word means the frame is already on the free list.
  if (!frame || frame->freeLink) return;
  frame->freeLink = 1;
  frame->nextFree = gPool.frameFree;
  gPool.frameFree = frame;
}

void poolReset() {
  for (int i = kPoolNodeBlocksKept; i < kPoolNodeBlocks; ++i) {
    std::free(gPool.nodeBlocks[i]);
    gPool.nodeBlocks[i] = nullptr;
  }
  for (int i = kPoolFrameBlocksKept; i < kPoolFrameBlocks; ++i) {
    std::free(gPool.frameBlocks[i]);
    gPool.frameBlocks[i] = nullptr;
  }
  gPool.nodeFree = nullptr;
  gPool.frameFree = nullptr;
  gPool.nodeBlock = 0;
  gPool.nodePosition = 0;
  gPool.frameBlock = 0;
  gPool.framePosition = 0;
}


int poolNodeBlocks() {
  int n = 0;
  for (NodeBlock* b : gPool.nodeBlocks) n += b != nullptr;
  return n;
}

int poolFrameBlocks() {
  int n = 0;
  for (FrameBlock* b : gPool.frameBlocks) n += b != nullptr;
  return n;
}

// ---- Dependent lists ----
// Sentinels are addressed through node pointers in the neighbour links; a
// record's state tells which it is. Both share the layout {state, owner/head,
// previous, next} at the front, so previous/next are read through this view.
namespace {

struct LinkView {
  int state;
  PrsNode* ownerOrHead;
  PrsNode* previous;
  PrsNode* next;
};

LinkView* view(PrsNode* p) {
  // PrsNode's first fields are state, head, previousSibling, nextSibling: the
  // same shape as a sentinel.
  return reinterpret_cast<LinkView*>(p);
}

void linkBetween(PrsNode* node, PrsNode* before, PrsNode* after) {
  node->previousSibling = before;
  node->nextSibling = after;
  view(before)->next = node;
  view(after)->previous = node;
}

}  // namespace

void prsCostRenew(PrsNode* node) {
  if (!node) return;
  node->costStamp = ++gCostClock;
  node->costValid = false;
}

namespace {

// Clears the memo flags from a node up its head chain. A node whose flag is
// clear has it clear all the way up (a costing is kept only when all under it
// is), so the walk stops at the first clear one; a node that joins a new head
// has the walk start at that head.
void invalidateUp(PrsNode* node) {
  int guard = 0;
  for (PrsNode* n = node; n && n->costValid && guard++ < 4096; n = n->head) n->costValid = false;
}

}  // namespace

void prsCostTouch(PrsNode* node) {
  if (!node) return;
  node->costStamp = ++gCostClock;
  invalidateUp(node);
}

void prsAttach(PrsNode* dependent, PrsNode* head) {
  if (!dependent || !head) return;
  PrsNode* front = reinterpret_cast<PrsNode*>(head->front);
  linkBetween(dependent, front, view(front)->next);
  dependent->head = head;
  dependent->costStamp = ++gCostClock;
  dependent->costValid = false;
  head->costStamp = ++gCostClock;
  invalidateUp(head);
}

void prsDetach(PrsNode* node) {
  if (!node) return;
  if (node->head) node->head->costStamp = ++gCostClock;
  prsCostTouch(node);
  PrsNode* before = node->previousSibling;
  PrsNode* after = node->nextSibling;
  if (before) view(before)->next = after;
  if (after) view(after)->previous = before;
  node->previousSibling = nullptr;
  node->nextSibling = nullptr;
  node->head = nullptr;
}

void prsInsertAfter(PrsNode* node, PrsNode* other) {
  if (!node || !other || !other->nextSibling) return;
  prsCostTouch(node);
  linkBetween(node, other, other->nextSibling);
  node->head = other->head;
  if (node->head) prsCostTouch(node->head);
}

namespace {

// The nodes of a run and the lists they leave or join change for the memo.
void touchRun(PrsNode* first, PrsNode* last, PrsNode* place) {
  int guard = 0;
  for (PrsNode* n = first; n && n->state != PRS_SENTINEL && guard++ < 100000; n = n->nextSibling) {
    if (n->head) n->head->costStamp = ++gCostClock;
    prsCostTouch(n);
    if (n == last) break;
  }
  PrsNode* owner = place->state == PRS_SENTINEL ? view(place)->ownerOrHead : place->head;
  if (place->state != PRS_SENTINEL) prsCostTouch(place);
  if (owner) {
    owner->costStamp = ++gCostClock;
    prsCostTouch(owner);
  }
}

}  // namespace

void prsMoveRun(PrsNode* first, PrsNode* last, PrsNode* after) {
  if (!first || !last || !after) return;
  touchRun(first, last, after);
  PrsNode* before = first->previousSibling;
  PrsNode* behind = last->nextSibling;
  if (before) view(before)->next = behind;
  if (behind) view(behind)->previous = before;
  PrsNode* following = view(after)->next;
  first->previousSibling = after;
  last->nextSibling = following;
  view(after)->next = first;
  if (following) view(following)->previous = last;
  touchRun(first, last, after);
}

PrsNode* prsFirstDependent(const PrsNode* node) {
  if (!node || !node->front) return nullptr;
  PrsNode* n = node->front->next;
  return n && n->state != PRS_SENTINEL ? n : nullptr;
}

PrsNode* prsNextDependent(const PrsNode* node) {
  if (!node) return nullptr;
  PrsNode* n = node->nextSibling;
  return n && n->state != PRS_SENTINEL ? n : nullptr;
}
