// Costs of a complete structure: the cost of each node with everything that
// depends on it (the reading's preference, how its case slots are filled,
// adjustments for particular words, classes and categories), the sum over the
// top level, and the store that keeps a deep copy of the cheapest structure.
#include <cstring>

#include "engine/cf_particle.h"
#include "engine/prs_search.h"
#include "engine/sem.h"

namespace {

// The reading a cost is taken from: a stored copy's own frame, else the
// node's current reading.
PrsFrame* evalFrame(const PrsNode* n) { return n->currentFrame ? n->currentFrame : prsReading(n); }

bool liveHead(const PrsNode* n) { return n->head && n->head->state > 0; }

// Zero stands for "no category": a null node, a missing reading and an empty list all give it, and
// both callers test for it before they ask semMatch.
int firstCategory(const PrsNode* n) {
  const PrsFrame* r = n ? evalFrame(n) : nullptr;
  return r && r->categoryCount > 0 ? r->categories[0] : 0;
}

bool timeRelated(const PrsNode* n) {
  int c = firstCategory(n);
  return c && semMatch(SEM_TIM, c) > 0;
}

// The node adjustments (the principal rules).
int nodeAdjustments(PrsNode* node, PrsNode* previous, PrsFrame* r) {
  int cost = 0;
  PrsNode* head = liveHead(node) ? node->head : nullptr;
  int cls = node->phrase.cls;
  if (prsIsConjunction(node)) cost -= 20;
  if (node->phrase.flags & 0x2000) cost += 10;
  if (cls == 33 && (node->phrase.flags & 2) && (node->phrase.flags & 8) && node->state != PRS_WRAPPER &&
      prsKind(node) == 0 && !(node->nodeFlags & 0x10000)) {
    cost += 10;
    if ((node->principalFunctionWord || !prsFollowedByComma(node)) && !(node->phrase.flags & 0x1000)) cost += 30;
    if (head && prsIsNoun(head)) cost += 100;
  }
  if (node->caseParticle == 511 || node->adnominalWord == 2559) cost -= 4;
  if (node->readingCode == 769) cost -= 4;
  if (node->phrase.flags & 0x40) cost += 4;
  if (node->secondCaseWord) cost += 4;
  // The discount is taken first and the head test can outweigh it: without a fitting head the
  // result is -10 + 40 = +30 for a reading without slots and -4 + 40 = +36 for one with slots.
  if (prsIs4x(node->attributeClass)) {
    if (!r || r->slotCount == 0) cost -= 10;
    else cost -= 4;
    if (!head || !(prsIsNoun(head) || head->readingCode == 28679)) cost += 40;
  }
  if (node->relation & 0xE) {
    if (node->punctuationCode == 3075) {
      cost -= 4;
    } else {
      bool nounChain = prsIsNoun(node) && (node->phrase.flags & 2) && head && prsIsNoun(head) &&
                       (head->relationFlags & 0x12);
      cost += nounChain ? 60 : 10;
      if (timeRelated(node)) cost += 20;
      // A bare noun right before its head is the first part of a compound
      // (大学図書館, 駅前広場): the head's class says nothing against it.
      bool compound = node->relation == 2 && prsIsNoun(node) && head && node->phrase.funcCount == 0 &&
                      head->phrase.start == node->phrase.end;
      if (head && prsIsNoun(head) && !compound) {
        int hc = firstCategory(head);
        if (hc) {
          if (semMatch(SEM_ABS, hc) == 0) cost += 10;
          if (semMatch(SEM_LOC, hc) != 0) cost += 10;
        }
      }
      // previous is the sibling scored just before this one, which lies nearer the head; it is
      // null for the nearest dependent. The comparisons with 2 and 4 are exact, so a relation with
      // several of these bits set gets neither surcharge.
      if (node->relation == 2 && previous && previous->state > 0 && !prsIsNoun(previous)) cost += 80;
      else if (node->relation == 4 && previous && previous->attributeClass == 66) cost += 40;
    }
  } else if (node->punctuationCode == 3075 && !prsIsNoun(node)) {
    cost += 30;
  }
  if ((node->conjunctiveWord > 1280 || node->secondConjunctiveWord > 1536) &&
      !(head && head->phrase.cls >= 0x20 && head->phrase.cls <= 0x2F && head->phrase.cls != 36))
    cost += 20;
  // attached is set by slotCosts when the head node is scored, so these rules are meant for a
  // dependent that filled none of its head's slots. Scoring a dependent before its head's slots
  // could charge a filler as well.
  if (!node->attached) {
    if ((prsIsNoun(node) || cls == 36) && !(node->relationFlags & 0x400) && !node->principalFunctionWord &&
        prsFollowedByComma(node))
      cost += 20;
    if (prsIsNoun(node) && node->principalFunctionWord == 517 && timeRelated(node)) cost += 40;
    if (head && r && node->caseParticle > 256) cost -= cfRowBonus(node, r);
  }
  if (prsIsAdverb(node)) {
    cost += head ? -4 : 30;
    if (r && r->positionCode == 5) {
      if (node->phrase.start < 3 && prsFollowedByComma(node)) cost -= 6;
      if (head && !prsIsClauseEnding(head)) cost += 6;
    }
  }
  return cost;
}

// Costs of the case slots of the node's current reading.
int slotCosts(PrsNode* node, PrsFrame* r) {
  if (!r || node->attributeClass == 65) return 0;
  int cost = 0;
  bool lowFillerSeen = false;
  int topics = 0;
  for (int i = 0; i < r->slotCount; ++i) {
    PrsSlot& s = r->slots[i];
    bool filled = s.filler && s.filler->state > 0;
    bool gaOrHa = s.particleCount > 0 && (s.particles[0] == 257 || s.particles[0] == 513);
    // b is a deduction: the slot adds currentCost - b at the end of the loop, so raising b makes
    // the structure cheaper and lowering it makes it dearer.
    int b = 0;
    if (i == 0 && (s.slotClass == 0 || s.slotClass == 16)) {
      if (filled) {
        PrsNode* f = s.filler;
        f->attached = 1;
        b = s.restriction21Mark ? 26 : 6;
        if (r->prepositionalMark) cost += 10;
        if (s.reading773Mark && prsFirstDep(f)) cost -= 200;
        if (gaOrHa) {
          if (node->conjunctiveWord > 1280) cost += 10;
          if (node->secondConjunctiveWord > 1536 || (node->builderFlags & 0x8000)) cost -= 10;
          // Lowering b raises the cost: by 6 when linkBits is zero, and by 4 * 2 + 10 = 18 when it
          // is 2, which turns the usual 6 into -12.
          if (f->caseParticle == 265) b -= node->linkBits ? 4 * node->linkBits + 10 : 6;
          if (node->attributeClass == 66) cost += 4;
        }
        if (s.role == 1 || s.role == 2) {
          if (f->caseParticle == 267) cost += 4;
          if (f->caseParticle == 263) cost -= 6;
          if (f->caseParticle == 259 && f->bindingParticle == 513) cost -= 12;
        }
        if (node->nodeFlags & 0x100000) cost += 20;
        // The flag outlives this slot: a later slot whose first particle is 257 or 513 gets 6 off
        // in place of 10 when its own filler has a caseParticle of at most 257.
        if (f->caseParticle > 0 && f->caseParticle <= 257) lowFillerSeen = true;
        if (f->bindingParticle == 513) ++topics;
      } else {
        if (s.restriction21Mark) cost += 1000;
        if (gaOrHa && prsIsPredicate(node) && !(node->phrase.flags & 8)) {
          if (node->slotAttribute == 126) b = s.currentCost;
          else if (s.categoryCount > 0 && s.categories[0] == SEM_HUM) b += 1;
        }
        if (r->prepositionalMark) cost += 1000;
        if (r->readingCode == 771) cost += 1000;
      }
    } else if (filled) {
      PrsNode* f = s.filler;
      f->attached = 1;
      b = 10;
      if (lowFillerSeen && gaOrHa && f->caseParticle <= 257) b = 6;
      // The count moves only for fillers with 513 and includes one seen in the first slot. The
      // first of them changes nothing here and later ones take 6 off each, so three give -12.
      if (f->bindingParticle == 513 && topics++ > 0) cost -= 6;
      if (r->prepositionalMark) cost += 10;
      if (s.slotClass == 34 && f->state != 3 && f->state != 5 && f->state != 6) cost += 20;
      if (f->relationFlags & 0x10) cost += r->readingCode == 515 ? 50 : 26;
      if ((s.role == 1 || s.role == 2) && f->caseParticle == 263) cost -= 6;
      if (f->caseParticle > 0 && f->caseParticle <= 257) lowFillerSeen = true;
    } else {
      if (s.particleCount > 0 && s.particles[0] == 257 && s.optionalCode == 0 && r->sense && r->sense->attrB > 1)
        cost += 20;
      if (r->prepositionalMark) cost += 1000;
    }
    cost += s.currentCost - b;
  }
  return cost;
}

bool commaClosed(const PrsNode* node) {
  return prsIsConjunction(node) || prsFollowedByComma(node) || (node->head && node->head->state == PRS_ROOT) ||
         (node->state == PRS_WRAPPER && (node->phrase.flags & 0x800));
}

// The cost of a node with its dependents; r is the node's evalFrame, which
// the dependent loop has at hand already.
int scoreWith(PrsNode* node, PrsFrame* r, PrsNode* previous, int options) {
  // Dead nodes are counted too, because this total is the search budget that is compared with
  // limit. The abort poll runs once in 2000 calls.
  ++gSearch.evaluations;
  if (gSearch.evaluations % 2000 == 0) prsPollAbort();
  if (gSearch.evaluations >= gSearch.limit) return 10000;
  if (!prsLive(node)) return 0;
  ++gSearch.depth;
  int cost = r ? r->baseCost : 0;
  if (r && r->requiredFirstSlot && r->slotCount > 0 && !(r->slots[0].filler && r->slots[0].filler->state > 0))
    cost += 1000;
  cost += nodeAdjustments(node, previous, r);
  // This must come before the dependent loop, which reads the attached marks set here, both
  // directly and through nodeAdjustments.
  cost += slotCosts(node, r);

  // Dependents, the nearest first.
  PrsNode* last = prsLastDep(node);
  bool clausePred = prsIsClausePredicate(node);
  bool adjective = node->phrase.cls == 34;
  int closed = -1;  // comma-closed, found when a dependent before a comma asks
  // Adds up the carriedCost of the dependents already scored, which lie nearer the node. A farther
  // noun that has no comma after it pays the amount gathered so far.
  int carried = 0;
  short earlier[19];
  int earlierCount = 0;
  int relatives = 0;
  PrsNode* before = nullptr;
  int childOptions = clausePred ? 1 : options;
  for (PrsNode* d = last; d; d = prsPrevDep(d)) {
    int p = d->caseParticle;
    PrsFrame* dr = evalFrame(d);
    if ((clausePred || adjective) && !d->attached && d->state > 0) cost += 8;
    if (!d->attached && prsIsNoun(d) && (p == 257 || p == 258)) cost += 20;
    if (!d->attached && r && r->prepositionalMark) cost += 1000;
    if (dr && dr->relativeValue == 1) {
      if (node->readingCode == 515) cost += 2;
      else if (d->phrase.cls == 34) cost -= 8;
    } else if (dr && dr->relativeValue == 2) {
      cost += (node->readingCode == 515 || node->readingCode == 513) ? 0 : 16;
    }
    if (dr && dr->relativeValue && relatives++ > 0) cost += 6;
    if (prsIsNounOr36(d) && p > 256 && p != 265) {
      // A particle already met costs 6, or 12 before a comma, and the break keeps this to one
      // charge per dependent. After 19 entries no more are recorded, but later dependents are
      // still compared with those held.
      for (int i = 0; i < earlierCount; ++i)
        if (earlier[i] == p) {
          if (prsFollowedByComma(d)) cost += 6;
          cost += 6;
          break;
        }
      if (earlierCount < 19) earlier[earlierCount++] = static_cast<short>(p);
    }
    if (d->relationFlags & 0x1000000) cost += 18;
    if (p == 262 && d->attached) cost -= 10;
    if (prsFollowedByComma(d)) {
      if (closed < 0) closed = commaClosed(node) ? 1 : 0;
      if (!closed && (p >= 273 || prsIsClausePredicate(d))) cost += 20;
    } else {
      if (prsIsNounOr36(d)) cost += carried;
      if ((p == 257 || p == 258 || p == 259) && !(d->phrase.flags & 0x40)) {
        // The distance costs one per position: a dependent ending at 4 under a node starting at 9
        // pays 5, an adjacent one pays nothing.
        int gap = node->phrase.start - d->phrase.end;
        if (gap > 0) cost += gap;
      }
    }
    // A zero mask on either side switches the test off. Masks 1 and 2 share no bit and cost 200;
    // masks 3 and 2 cost nothing.
    if (d->closingLevelMask && node->closingLevelMask && !(d->closingLevelMask & node->closingLevelMask)) cost += 200;
    if (adjective && !prsIsAdverb(d)) {
      if (p < 257 || p > 266) cost += 2;
      else if (p == 257 && node->state != PRS_WRAPPER) cost += 4;
      else if (!d->attached && p != 260 && p != 264) cost += 20;
    }
    int dc = scoreWith(d, dr, before, childOptions);
    // The budget can run out inside the recursion. The partial cost is then dropped and 10000 is
    // passed up, with depth lowered again at each level.
    if (gSearch.evaluations >= gSearch.limit) {
      --gSearch.depth;
      return 10000;
    }
    cost += dc;
    carried += d->carriedCost;
    before = d;
  }
  if (!last) {
    if (node->readingCode == 513) cost += 40;
    if (prsIsConjunction(node)) cost += 10;
  }
  // A clause predicate with its own comma passes up 20 in addition to what its dependents passed
  // to it. If one dependent already carries 20, this node hands on 40.
  if (clausePred && prsFollowedByComma(node)) carried += 20;
  node->carriedCost = static_cast<short>(carried > 32767 ? 32767 : carried);
  --gSearch.depth;
  return cost;
}

}  // namespace

int prsScoreAttachment(PrsNode* node, PrsNode* previous, int options) {
  return scoreWith(node, node ? evalFrame(node) : nullptr, previous, options);
}

// The result is nonzero while the sum is above cutOff and both the improvement and the evaluation
// counts are under their limits. A template that does not fit also gives 1, before anything is
// scored or stored; a null root gives 0.
int prsEvaluate() {
  PrsNode* root = gSearch.root;
  if (!root) return 0;
  if (gSearch.templateMode) {
    PrsNode* first = prsFirstDep(root);
    if (!first || !(first->phrase.flags & 0x400)) return 1;
    prsMarkFillers(first);
    for (PrsNode* d = prsFirstDep(first); d; d = prsNextDep(d))
      if (!d->attached) return 1;
  }
  long sum = 0;
  for (PrsNode* n = prsFirstDep(root); n; n = prsNextDep(n)) {
    PrsNode* only = prsFirstDep(n);
    // A flagged wrapper around a single dependent is priced as that dependent less 4, so the
    // wrapper's own rules are not applied: a dependent costing 30 adds 26, then the flat 200.
    if (n->state == PRS_WRAPPER && (n->phrase.flags & 0x800) && only && !prsNextDep(only))
      sum += prsScoreAttachment(only, nullptr, -1) - 4;
    else
      sum += prsScoreAttachment(n, nullptr, -1);
    // The flat amount favours fewer top-level nodes: two at 30 each come to 460, a single one at
    // 150 to 350.
    sum += 200;
    if (sum >= gSearch.bestCost) break;
  }
  // Once the budget is spent the costs are no longer comparable: only an
  // empty store still takes the structure.
  if (sum < gSearch.bestCost && (!gSearch.stored || gSearch.evaluations < gSearch.limit)) {
    prsQueueFree(gSearch.best);
    gSearch.best = prsCopyAnalysis(root);
    gSearch.bestCost = static_cast<int>(sum);
    gSearch.stored = 1;
    gSearch.passesRun = 0;
    ++gSearch.improvements;
  }
  return sum > gSearch.cutOff && gSearch.improvements < kPrsImprovementMax && gSearch.evaluations < gSearch.limit;
}

// ---- Copies ----

PrsNode* prsCopyNode(PrsNode* node, PrsNode* target, int shallow) {
  PrsNode* c = target ? target : poolNewNode();
  // The sentinels belong to the target node, so their pointers are saved here and put back after
  // memcpy has overwritten them with those of the source.
  PrsSentinel* f = c->front;
  PrsSentinel* b = c->back;
  std::memcpy(static_cast<void*>(c), node, sizeof(PrsNode));
  c->front = f;
  c->back = b;
  f->state = PRS_SENTINEL;
  b->state = PRS_SENTINEL;
  f->owner = c;
  b->owner = c;
  f->previous = nullptr;
  b->next = nullptr;
  f->next = reinterpret_cast<PrsNode*>(b);
  b->previous = reinterpret_cast<PrsNode*>(f);
  c->head = nullptr;
  c->previousSibling = nullptr;
  c->nextSibling = nullptr;
  c->freeLink = nullptr;
  // copyTree finds the copies of slot fillers through this link, and prsFreeStructure recognises a
  // copy by it.
  c->copiedFrom = node;
  c->savedFrame = nullptr;
  c->currentFrame = nullptr;
  c->builderPointer = nullptr;
  (void)shallow;
  // The frame is copied flat, so its slot fillers still point at source nodes until copyTree
  // remaps them. The pool links are cleared because they were taken over from the source frame.
  if (PrsFrame* r = evalFrame(node)) {
    c->currentFrame = poolNewFrame(1);
    std::memcpy(static_cast<void*>(c->currentFrame), r, sizeof(PrsFrame));
    c->currentFrame->freeLink = 0;
    c->currentFrame->nextFree = nullptr;
  }
  return c;
}

namespace {

PrsNode* copyTree(PrsNode* node) {
  PrsNode* c = prsCopyNode(node, nullptr, 0);
  PrsNode* last = nullptr;
  for (PrsNode* d = prsFirstDep(node); d; d = prsNextDep(d)) last = d;
  // With this bit set the dependents are not copied. prsFreeStructure tests the same bit and
  // leaves them alone as well.
  if (!(node->nodeFlags & 2)) {
    for (PrsNode* d = last; d; d = d->previousSibling && d->previousSibling->state != PRS_SENTINEL ? d->previousSibling : nullptr)
      prsAttach(copyTree(d), c);
  }
  if (PrsFrame* f = c->currentFrame) {
    // A filler may be the node's builderPointer instead of one of its dependents. It then gets a
    // copy of its own, which the new node holds in builderPointer so that prsFreeStructure can
    // release it.
    PrsNode* proxy = static_cast<PrsNode*>(node->builderPointer);
    for (int i = 0; i < f->slotCount && i < kPrsSlotMax; ++i) {
      PrsNode* filler = f->slots[i].filler;
      if (!filler) continue;
      PrsNode* mapped = nullptr;
      for (PrsNode* d = prsFirstDep(c); d && !mapped; d = prsNextDep(d))
        if (d->copiedFrom == filler) mapped = d;
      if (!mapped && filler == proxy && proxy) {
        mapped = prsCopyNode(proxy, nullptr, 1);
        c->builderPointer = mapped;
      }
      // A filler without a counterpart becomes null, so the visited slots keep no pointer into the
      // source structure.
      f->slots[i].filler = mapped;
    }
  }
  return c;
}

}  // namespace

PrsNode* prsCopyAnalysis(PrsNode* root) { return root ? copyTree(root) : nullptr; }

// Frees the node together with the siblings after it, which is why passing a first dependent
// releases the whole list. The guard caps one sibling list at 100000 steps.
void prsFreeStructure(PrsNode* node) {
  int guard = 0;
  while (node && node->state != PRS_SENTINEL && guard++ < 100000) {
    PrsNode* next = prsNextDep(node);
    if (!(node->nodeFlags & 2)) {
      PrsNode* d = prsFirstDep(node);
      if (d) prsFreeStructure(d);
    }
    // A copy shares its sub-analysis with the node it was copied from.
    if (node->subAnalysis && !node->copiedFrom) prsFreeStructure(node->subAnalysis);
    if (node->copiedFrom && node->builderPointer) poolFreeNode(static_cast<PrsNode*>(node->builderPointer));
    poolFreeNode(node);
    node = next;
  }
}

void prsQueueFree(PrsNode* root) {
  if (!root) {
    gSearch.queued = 0;
    return;
  }
  // Freeing is done in batches: structures wait here until kPrsFreeQueue of them have gathered.
  // Emptying the queue at that count keeps the next index inside the array.
  gSearch.freeQueue[gSearch.queued++] = root;
  if (gSearch.queued >= kPrsFreeQueue) {
    for (int i = 0; i < gSearch.queued; ++i) prsFreeStructure(gSearch.freeQueue[i]);
    gSearch.queued = 0;
  }
}

// ---- Category helpers ----

int semBestMatch(int category, int n, const short* categories) {
  if (!categories || n <= 0) return 0;
  int best = 0;
  for (int i = 0; i < n; ++i) {
    int m = semMatch(category, categories[i]);
    if (m > best) best = m;
    // A match above 8 ends the search, so the result need not be the maximum: matches of 3, 9 and
    // 12 return 9.
    if (best > 8) break;
  }
  return best;
}

int prsFrameCategoryMatch(const PrsFrame* frame, int category) {
  return frame ? semBestMatch(category, frame->categoryCount, frame->categories) : 0;
}

int prsNodeCategoryMatch(const PrsNode* node, int category) {
  return node ? prsFrameCategoryMatch(node->currentFrame ? node->currentFrame : evalFrame(node), category) : 0;
}

int prsHasSlotFiller(const PrsNode* node) {
  const PrsFrame* r = node ? (node->currentFrame ? node->currentFrame : evalFrame(node)) : nullptr;
  if (!r) return 0;
  for (int i = 0; i < r->slotCount; ++i)
    if (r->slots[i].filler && r->slots[i].filler->state > 0) return 1;
  return 0;
}
