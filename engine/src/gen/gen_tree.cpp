// The English output tree's nodes and list operations.
#include "engine/gen.h"

#include <cstring>

#include "engine/mem.h"

GenNode* genAllocNodes(int count) {
  // A zero or negative count gives null, so callers must not assume a node comes back.
  if (count <= 0) return nullptr;
  // memWorkAlloc raises the no-memory fatal error instead of returning NULL.
  void* p = memWorkAlloc(static_cast<int>(sizeof(GenNode)) * count);
  // Zeroing leaves every link null, and the insert routines below read a null link as "not in a
  // list".
  std::memset(p, 0, sizeof(GenNode) * static_cast<size_t>(count));
  return static_cast<GenNode*>(p);
}

int genAttachListEnds(GenNode* node, int count) {
  if (!node || count <= 0) return 0;
  // List ends are full GenNode records, so that any walk may read their fields.
  GenNode* ends = genAllocNodes(2 * count);
  for (int i = 0; i < count; ++i) {
    GenNode* h = &ends[2 * i];
    GenNode* t = &ends[2 * i + 1];
    h->kind = GEN_LIST_END;
    t->kind = GEN_LIST_END;
    h->owner = node;
    t->owner = node;
    // An empty list is the two ends linked to each other, so inserting a first child needs no
    // special case.
    h->next = t;
    t->prev = h;
    node->head = h;
    node->tail = t;
  }
  return 0;
}

GenNode* genNewNode() {
  GenNode* n = genAllocNodes(1);
  genAttachListEnds(n, 1);
  return n;
}

// Walks back through prev to the head end, so the cost grows with the node's position; a node
// whose chain has no list end before it gives null.
GenNode* genOwnerOf(GenNode* node) {
  while (node) {
    if (node->kind == GEN_LIST_END) return node->owner;
    node = node->prev;
  }
  return nullptr;
}

GenNode* genInsertAfter(GenNode* node, GenNode* added) {
  // The tail end has no next, so nothing can go after it; added then comes back unlinked, and the
  // return value doesn't show this.
  if (!node || !added || !node->next) return added;
  GenNode* following = node->next;
  added->prev = node;
  added->next = following;
  following->prev = added;
  node->next = added;
  return added;
}

GenNode* genInsertBefore(GenNode* node, GenNode* added) {
  if (!node || !added || !node->prev) return added;
  return genInsertAfter(node->prev, added);
}

GenNode* genPrependChild(GenNode* child, GenNode* parent) {
  if (!parent) return child;
  return genInsertAfter(parent->head, child);
}

GenNode* genAppendChild(GenNode* child, GenNode* parent) {
  if (!parent) return child;
  return genInsertBefore(parent->tail, child);
}

// Returns the previous node, which may be the head end, so a walk can resume from its next. The
// removed node keeps its own stale links.
GenNode* genUnlink(GenNode* node) {
  if (!node) return nullptr;
  GenNode* before = node->prev;
  if (before) before->next = node->next;
  if (node->next) node->next->prev = before;
  return before;
}

void genUnlinkRange(GenNode* first, GenNode* last) {
  if (!first || !last) return;
  GenNode* before = first->prev;
  GenNode* after = last->next;
  if (before) before->next = after;
  if (after) after->prev = before;
}

void genInsertRangeAfter(GenNode* first, GenNode* last, GenNode* after) {
  if (!first || !last || !after || !after->next) return;
  GenNode* following = after->next;
  first->prev = after;
  last->next = following;
  following->prev = last;
  after->next = first;
}

GenNode* genMoveAfter(GenNode* node, GenNode* after) {
  if (!node || node == after) return nullptr;
  genUnlink(node);
  return genInsertAfter(after, node);
}

void genMoveRangeAfter(GenNode* first, GenNode* last, GenNode* after) {
  // Unlinking must come first, because insertion overwrites first->prev and last->next, which
  // locate the old neighbours. The target must lie outside the range.
  genUnlinkRange(first, last);
  genInsertRangeAfter(first, last, after);
}
