// The parse driver: bracket groups analysed as sentences of their own, the
// depth-first search over heads, readings and phrase alternatives under
// fixed budgets, head finding up the right edge of the structure, and the
// navigation over the search order.
#include <algorithm>
#include <cstring>

#include "engine/err.h"
#include "engine/mem.h"
#include "engine/prs_search.h"
#include "engine/trn.h"

PrsSearchParams gPrsParams = {8, 6, 4, 300000, 500000, 150000};
PrsSearchState gSearch;

namespace {

std::atomic<PrsAbortPoll> gAbortPoll{nullptr};

bool isSentencePunct(const PrsNode* n) {
  if (!n || n->phrase.cls != 224) return false;
  int k = prsKind(n);
  return k >= 1 && k <= 6;
}

bool hasBit(int a, int b) { return (a & b) != 0; }

// Masks of 0 (hand-made nodes, the root) share a level with everything.
bool levelsMeet(const PrsNode* a, const PrsNode* b) {
  if (!a->closingLevelMask || !b->closingLevelMask) return true;
  return hasBit(a->closingLevelMask, b->closingLevelMask);
}

}  // namespace

void prsSetAbortPoll(PrsAbortPoll poll) { gAbortPoll.store(poll); }

int prsPollAbort() {
  PrsAbortPoll p = gAbortPoll.load();
  int r = p ? p() : 0;
  if (r == 1) errFatal(ERR_TIMEOUT);
  if (r == 2) errFatal(ERR_STOPPED);
  return r;
}

int prsSetLevel(int level) {
  gPrsParams.evalBudget = level >= 1 ? level * 10000 : 300000;
  int hard = gPrsParams.evalBudget + 200000;
  gPrsParams.hardBudget = hard < 500000 ? 500000 : hard;
  gPrsParams.stallBudget = gPrsParams.evalBudget / 2;
  int step = level > 0 ? level / 50 : 0;
  gPrsParams.width1 = 8 + step;
  gPrsParams.width2 = 6 + step;
  gPrsParams.width3 = 4 + step;
  return 0;
}

void prsSetParserLevel(int level) { prsSetLevel(level); }

void prsExhaustBudget() {
  gSearch.builds = gPrsParams.hardBudget + 1;
  gSearch.evaluations = gPrsParams.hardBudget + 1;
}

bool prsOnlyComma(const PrsNode* n) {
  int c = n->phrase.funcCount;
  return c == 0 || (c == 1 && (n->phrase.funcCodes[0] == 0xC01 || n->punctuationCode == 0xC01) &&
                    !n->principalFunctionWord);
}

bool prsIsPunct16(const PrsNode* n) { return isSentencePunct(n); }

bool prsIsClauseEnding(const PrsNode* n) {
  if (!prsIsClausePredicate(n)) return false;
  int k = prsKind(n);
  return (k == 0 || (k & 8)) && prsOnlyComma(n);
}

// ---- Resetting nodes ----

namespace {

// A reading's relative value belongs to one attachment: a node that is reset
// or moves to another reading leaves it undecided again. The callers touch
// the node for the memo themselves, with no costing in between.
void clearRelativeValue(PrsNode* node) {
  if (PrsFrame* r = prsReading(node)) r->relativeValue = 0;
}

}  // namespace

void prsResetNode(PrsNode* node) {
  if (!node) return;
  // The head's own fields stay as they are; the touch clears the memo flags
  // up from the node through it.
  prsCostTouch(node);
  clearRelativeValue(node);
  node->currentReading = 0;
  node->attributeClass = 0;
  node->carriedCost = 0;
  node->slotAttribute = 0;
  node->linkBits = 0;
  node->backtrackState = 0;
  node->alternativeHead = nullptr;
  node->savedFrame = nullptr;
  node->relationFlags &= 0x9;  // the fixed marks of phrase preparation stay
  node->attached = 0;
  if (node->builderPointer) {
    // The proxy of a head in the node's own slot (relative clauses).
    poolFreeNode(static_cast<PrsNode*>(node->builderPointer));
    node->builderPointer = nullptr;
  }
  if (node->currentFrame) {
    poolFreeFrame(node->currentFrame);
    node->currentFrame = nullptr;
  }
  // Dependents: back to the preset ones, or none.
  if (node->front && node->back) {
    PrsNode* front = reinterpret_cast<PrsNode*>(node->front);
    PrsNode* back = reinterpret_cast<PrsNode*>(node->back);
    node->front->next = back;
    node->back->previous = front;
    for (PrsNode* p = node->presetFirst; p; p = p == node->presetLast ? nullptr : p->nextInAlternative) {
      prsAttach(p, node);
      if (p == node->presetLast) break;
    }
  }
  if (!(node->nodeFlags & 2)) {
    node->head = nullptr;
    node->previousSibling = nullptr;
    node->nextSibling = nullptr;
  }
  if (node->readings && node->readingCount > 0) {
    prsResetReading(node, 0, true);
    clearRelativeValue(node);
  }
}

// ---- Navigation ----

PrsNode* prsPrevNode(PrsNode* node) {
  if (!prsLive(node)) return nullptr;
  if (node->previousInAlternative) return node->previousInAlternative;
  int p = node->positionIndex - 1;
  if (p < 0 || p > gPrep.lastPos) return nullptr;
  PrsPosition& pos = gPrep.positions[p];
  pos.currentAlt = pos.firstAlt;
  PrsNode* n = gPrep.alts[pos.firstAlt].first;
  while (n && n->nextInAlternative) n = n->nextInAlternative;
  return n;
}

PrsNode* prsPrevGroupNode(PrsNode* node) {
  if (!prsLive(node)) return nullptr;
  if (node->previousInAlternative) return node->previousInAlternative;
  int p = node->positionIndex - 1;
  if (p < 0 || p > gPrep.lastPos) return nullptr;
  PrsNode* n = gPrep.alts[gPrep.positions[p].currentAlt].first;
  while (n && n->nextInAlternative) n = n->nextInAlternative;
  return n;
}

PrsNode* prsNextNode(PrsNode* node) {
  if (!prsLive(node)) return nullptr;
  if (node->nextInAlternative) return node->nextInAlternative;
  int p = node->positionIndex + 1;
  if (p < 0 || p > gPrep.lastPos) return nullptr;
  return gPrep.alts[gPrep.positions[p].currentAlt].first;
}

// ---- Head finding ----

PrsNode* prsFindHead(PrsNode* d, PrsNode* n, int option) {
  if (!d || !n) return nullptr;
  bool loose = gSearch.retry >= 2;
  PrsNode* fallback = nullptr;
  PrsNode* c = n;
  bool first = true;
  int guard = 0;
  while (c && guard++ < 4096) {
    if (first) {
      first = false;
      if ((option & 1) || !levelsMeet(c, d)) {
        c = c->head;
        if (!loose)
          while (c && c->state != PRS_ROOT && !levelsMeet(c, d)) c = c->head;
        continue;
      }
    }
    if (c->state == PRS_ROOT) break;
    bool refused = false;
    if (c->nodeFlags & 0x100) refused = true;
    else if (c->relationFlags & 0x40000) refused = true;
    else if (isSentencePunct(c)) refused = true;
    else if ((c->relationFlags & 0x66) && !(option & 0x10)) refused = true;
    else if ((c->phrase.flags & 0x40000) && prsFirstDep(c)) refused = true;
    else if ((c->readingCode == 28673 || c->attributeClass == 65 || c->relation == 2) && d->readingCode != 28673)
      refused = true;
    else if ((d->phrase.flags & 0x100) && !(c->phrase.flags & 0x300)) refused = true;
    else if (!(option & 2) && ((c->nodeFlags & 0x20) || (c->relationFlags & 0x800))) refused = true;
    if (!refused) {
      bool byOption = false;
      if ((option & 4) && (c->nodeFlags & 1) && !(c->head && c->head->state == PRS_ROOT)) byOption = true;
      if ((option & 8) && !prsFollowedByComma(c) && !(c->head && c->head->state == PRS_ROOT)) byOption = true;
      if (!byOption) return c;
      if (!fallback) fallback = c;
    }
    c = c->head;
    if (!loose)
      while (c && c->state != PRS_ROOT && !levelsMeet(c, d)) c = c->head;
  }
  if (fallback) return fallback;
  if (d->phrase.flags & 0x100) {
    for (PrsNode* u = n; u; u = u->head)
      if (u->state == PRS_ROOT || (u->phrase.flags & 0x700)) return u;
  }
  return nullptr;
}

// ---- The search ----

namespace {

PrsNode* lastNodeOf(int alt) {
  PrsNode* n = gPrep.alts[alt].first;
  int guard = 0;
  while (n && n->nextInAlternative && guard++ < 4096) n = n->nextInAlternative;
  return n;
}

bool isTopLevelPiece(PrsNode* best) {
  PrsNode* first = prsFirstDep(best);
  if (!first) return false;
  for (PrsNode* n = prsNextDep(first); n; n = prsNextDep(n))
    if (prsLive(n) && !isSentencePunct(n)) return false;
  return true;
}

// Undoes the attachment of a node to its head (the node must be the
// dependent attached last).
void detachForChoice(PrsNode* n) {
  PrsNode* h = n->head;
  if (prsFirstDep(h) != n) errFatal(ERR_STRUCTURE);
  prsReleaseSlot(n, h);
  prsDetach(n);
  n->attached = 0;
  // The marks this attachment left on the head go with it.
  if (n->relationFlags & 0x2000) h->relationFlags &= ~0x1000;
  if (n->relationFlags & 0x20000) h->relationFlags &= ~0x40000;
  n->relationFlags &= ~(0x10 | 0x1000000 | 0x4000000 | 0x8000000 | 0x2000 | 0x80 | 0x100 | 0x400 | 0x800 | 0x20000 |
                        0x200 | 0x800000);
  n->relation = 0;
  if (!prsFirstDep(h)) h->relationFlags &= ~(0x66 | 0x1000 | 0x40000);
}

bool isWrapper(const PrsNode* n) { return n && n->state == PRS_WRAPPER && (n->phrase.flags & 0x800); }

// Whether the walk passes over a later alternative of a position: one that
// ends in a continuing verb (phrase flag 2, no symbol kind) with its own
// function word or with more of the sentence after it, once the stored
// analysis is a single piece. Not before "dake", nor when another continuing
// verb follows, nor while the stored piece is a wrapper of two or more.
bool passOverAlternative(const PrsNode* last, const PrsNode* nodeHead, const PrsNode* next) {
  if (!gSearch.stored || last->phrase.cls != 33 || !(last->phrase.flags & 2) || prsKind(last) != 0 ||
      (last->builderFlags & 0x8000))
    return false;
  bool endsHere = prsFollowedByComma(last) || last->punctuationCode == 0xC02 || !next || isSentencePunct(next);
  if (!last->principalFunctionWord && endsHere) return false;
  // Reading code 774 ("dake") on either side, or a verb chain going on.
  if ((nodeHead && nodeHead->readingCode == 774) || (next && next->readingCode == 774)) return false;
  if (next && next->phrase.cls == 33 && (next->phrase.flags & 2)) return false;
  if (!isTopLevelPiece(gSearch.best)) return false;
  const PrsNode* first = prsFirstDep(gSearch.best);
  if (isWrapper(first)) {
    const PrsNode* d = prsFirstDep(first);
    if (d && prsNextDep(d)) return false;
  }
  return true;
}

// Resets a node's search fields but keeps its current reading (the same
// reading is tried again).
void resetKeepingReading(PrsNode* n) {
  int keep = n->currentReading;
  prsResetNode(n);
  if (keep > 0 && keep < n->readingCount) prsResetReading(n, keep, true);
}

// The reading a node may move to next, or -1.
int nextReading(const PrsNode* n) {
  int width = gSearch.widthUsed;
  for (int next = n->currentReading + 1; next < width && next < n->readingCount; ++next) {
    // A prepositional reading is not tried as a later choice unless the node
    // allows all its readings.
    if (n->readings[next].prepositionalMark && !(n->nodeFlags & 0x400000)) continue;
    // A reading that one tried before covers (the same in all the search
    // reads, preferring no less) builds the same structures at no lower cost:
    // none of them could replace what that one stored.
    if (n->readings[next].equalsEarlier) continue;
    return next;
  }
  return -1;
}

}  // namespace

PrsNode* prsNextChoice(PrsNode* from, PrsNode** candidateOut) {
  if (gPrep.lastPos < 0) return nullptr;
  PrsNode* n = from ? from : gPrep.alts[gPrep.positions[0].currentAlt].first;
  if (gSearch.deferredHead) {
    // The slot rules found that only a change at the deferred head can help:
    // the nodes before it are given up without trying their choices.
    PrsNode* d = gSearch.deferredHead;
    gSearch.deferredHead = nullptr;
    bool ahead = false;
    int guard = 0;
    for (PrsNode* m = n; m && guard++ < 100000; m = prsNextNode(m))
      if (m == d) {
        ahead = true;
        break;
      }
    if (ahead) {
      for (PrsNode* m = n; m && m != d;) {
        PrsNode* following = prsNextNode(m);
        if (m->head && m->previousSibling) detachForChoice(m);
        m->backtrackState = 0;
        prsResetNode(m);
        m = following;
      }
      n = d;
    }
  }
  int guard = 0;
  while (n && guard++ < 100000) {
    if (isSentencePunct(n) && n->head == gSearch.root) return nullptr;
    PrsNode* oldHead = n->head;
    bool attached = oldHead && n->previousSibling;
    bool fixed = (n->relationFlags & 1) || (n->relationFlags & 8);
    // Detaching clears the relation: a part of a compound (relation 2, 4 or
    // 8) must not move up to other heads, so the check uses it as it was.
    int attachedRelation = n->relation;
    if (attached) {
      detachForChoice(n);
      PrsFrame* r = prsReading(n);
      if (r && r->relativeValue == 1) {
        // A relative clause through a copy of its head: the same head is
        // tried once more as a plain attachment.
        resetKeepingReading(n);
        if (!prsIs4x(n->attributeClass)) {
          // The reset touched the node: no costing came in between.
          if (PrsFrame* again = prsReading(n)) again->relativeValue = 2;
          *candidateOut = oldHead;
          return n;
        }
      } else {
        // Both attempts at this head were made: the next head decides anew
        // (the detach touched the node).
        if (r && r->relativeValue == 2) r->relativeValue = 0;
        // 1. the next head up the chain
        if (oldHead->state != PRS_ROOT && !fixed && (oldHead->readingCode != 513 || n->punctuationCode) &&
            !(attachedRelation & 0xE) && !prsIsConjunction(oldHead)) {
          PrsNode* h = prsFindHead(n, oldHead, 1);
          if (h) {
            *candidateOut = h;
            return n;
          }
        }
      }
    }
    // 2. the saved alternative head, once
    if (n->backtrackState == 1 && n->alternativeHead) {
      n->backtrackState = 2;
      *candidateOut = n->nextInAlternative ? n->nextInAlternative : prsNextNode(n);
      if (!*candidateOut) *candidateOut = gSearch.root;
      return n;
    }
    if (!fixed) {
      // 4. the next reading
      if (n->currentReading >= n->readingCount && n->readingCount > 0) errFatal(ERR_STRUCTURE2);
      int next = nextReading(n);
      if (next >= 0) {
        // Taking up the reading touches the node; nothing is costed before.
        clearRelativeValue(n);
        PrsFrame* keepFrame = n->currentFrame;
        n->currentFrame = nullptr;
        if (keepFrame) poolFreeFrame(keepFrame);
        n->backtrackState = 0;
        n->alternativeHead = nullptr;
        prsResetReading(n, next);
        clearRelativeValue(n);
        PrsNode* after = prsNextNode(n);
        PrsNode* h = after ? prsFindHead(n, after, prsIsBareNoun(n) ? 2 : 0) : nullptr;
        *candidateOut = h ? h : gSearch.root;
        return n;
      }
    }
    // 5. the rest of the alternative
    if (n->nextInAlternative) {
      prsResetNode(n);
      n = n->nextInAlternative;
      continue;
    }
    // 6. the next alternative of the position
    PrsPosition& pos = gPrep.positions[n->positionIndex];
    PrsNode* following = prsNextNode(n);
    prsResetNode(n);
    int alt = pos.currentAlt + 1;
    for (; alt <= pos.lastAlt; ++alt) {
      PrsNode* last = lastNodeOf(alt);
      if (!last) continue;
      if (passOverAlternative(last, oldHead, following)) continue;
      break;
    }
    if (alt <= pos.lastAlt) {
      pos.currentAlt = static_cast<short>(alt);
      PrsNode* last = lastNodeOf(alt);
      for (PrsNode* m = gPrep.alts[alt].first; m; m = m->nextInAlternative) prsResetNode(m);
      PrsNode* after = prsNextNode(last);
      PrsNode* h = after ? prsFindHead(last, after, prsIsBareNoun(last) ? 2 : 0) : nullptr;
      *candidateOut = h ? h : gSearch.root;
      return last;
    }
    pos.currentAlt = pos.firstAlt;
    int p = n->positionIndex + 1;
    if (p > gPrep.lastPos) return nullptr;
    n = gPrep.alts[gPrep.positions[p].currentAlt].first;
  }
  return nullptr;
}

namespace {

PrsNode* emptyRoot() {
  PrsNode* root = gPrep.root ? gPrep.root : prsNewHead();
  PrsNode* n = poolNewNode();
  prsPrepareNode(n);
  n->phrase.cls = 224;
  n->phrase.connForm = 30;
  prsAttach(n, root);
  return root;
}

void finalTouch(PrsNode* best) {
  PrsNode* first = prsFirstDependent(best);
  if (!first) return;
  if (first->state == PRS_WRAPPER && (first->phrase.flags & 0x800)) {
    PrsNode* only = prsFirstDependent(first);
    if (only && !prsNextDependent(only)) {
      prsDetach(only);
      prsInsertAfter(only, first);
      prsDetach(first);
      only->functionWordCount = 0;
      only->principalFunctionWord = 0;
      only->caseParticle = 0;
      if (only->relation == 16) only->relation = 0;
      first = only;
    }
  }
  if (!isTopLevelPiece(best)) best->nodeFlags |= 0x80;
}

}  // namespace

PrsNode* prsSearch(PhraseNode* chain, int mode, const common::RangeMarks* marks) {
  gSearch.limit = gPrsParams.hardBudget;
  gSearch.evaluations = 0;
  gSearch.builds = 0;
  gSearch.structures = 0;
  gSearch.retry = 0;
  gSearch.attempts = 1;
  gSearch.attemptBuilds = gSearch.failedAttemptBuilds = 0;
  int attemptStart = 0;  // the build count the running attempt started from
  gSearch.relaxedRoot = nullptr;
  gSearch.improvements = 0;
  gSearch.improvedAt = 0;
  gSearch.stalled = 0;
  gSearch.stored = 0;
  gSearch.best = nullptr;
  gSearch.bestCost = kPrsBestCostNone;
  gSearch.passesRun = 0;
  gSearch.deferredHead = nullptr;
  gSearch.depth = 0;
  gSearch.slotCheck = 0;
  prsSlotSavesClear();
  prsQueueFree(nullptr);
  gSearch.mode = mode;
  gPrep.leadingBracket = 0;
  gPrep.partsMode = gSearch.partsMode;
  gPrep.templateMode = gSearch.templateMode;

  if (prsPreparePhrases(chain, marks) < 0) return nullptr;
  gSearch.root = gPrep.root;
  // Every change the search makes from here on is marked for the memo.
  PrsCostMemoScope memo;
  if (gSearch.width == 0) {
    int n = gPrep.nodeCount, r = gPrep.readingCount;
    if (n < 10 || r < 20) gSearch.widthUsed = 100;
    else if (n < 20 || r < 40) gSearch.widthUsed = gPrsParams.width1;
    else if (n < 40 || r < 80) gSearch.widthUsed = gPrsParams.width2;
    else gSearch.widthUsed = gPrsParams.width3;
  } else {
    gSearch.widthUsed = gSearch.width;
  }
  prsMergeEqualAlternatives();
  prsMarkEqualReadings();

  for (;;) {
    // 4. the first node
    if (gPrep.lastPos < 0) return emptyRoot();
    PrsPosition& lastPos = gPrep.positions[gPrep.lastPos];
    lastPos.currentAlt = lastPos.firstAlt;
    PrsNode* node = lastNodeOf(lastPos.firstAlt);
    if (!prsLive(node)) return emptyRoot();
    prsResetNode(node);
    // 5. sentence punctuation goes to the root
    while (node && isSentencePunct(node)) {
      if (!node->head) prsAttach(node, gSearch.root);
      PrsNode* prev = prsPrevNode(node);
      if (!prev) return gSearch.root;
      prsResetNode(prev);
      node = prev;
    }
    if (!node) return gSearch.root;
    // 6.
    PrsPosition& pos = gPrep.positions[node->positionIndex];
    node->nodeFlags |= 4;
    prsCostTouch(node);
    for (int a = pos.firstAlt + 1; a <= pos.lastAlt; ++a)
      for (PrsNode* m = gPrep.alts[a].first; m; m = m->nextInAlternative) {
        m->nodeFlags |= 4;
        prsCostTouch(m);
      }
    // 7. the build loop
    pos.currentAlt = pos.firstAlt;
    PrsNode* start = lastNodeOf(pos.firstAlt);
    gSearch.candidate = gSearch.root;
    while (start && prsBuildStructure(start, gSearch.mode)) {
      if (!gSearch.stored) gSearch.limit = gPrsParams.evalBudget;
      if (!prsEvaluate()) break;
      // A search that has not improved on its stored structure for half its
      // budget has found what it will find: it ends there.
      if (gSearch.stored && gSearch.evaluations - gSearch.improvedAt >= gPrsParams.stallBudget) {
        gSearch.stalled = 1;
        break;
      }
      PrsNode* cand = nullptr;
      start = prsNextChoice(nullptr, &cand);
      if (!start) break;
      gSearch.candidate = cand;
      ++gSearch.structures;
    }
    // 8.
    gSearch.attemptBuilds += gSearch.builds - attemptStart;
    if (gSearch.stored || gSearch.improvements >= kPrsImprovementMax || gSearch.evaluations >= gSearch.limit) break;
    gSearch.failedAttemptBuilds += gSearch.builds - attemptStart;
    // 9. retries
    if (gSearch.relaxedRoot) return nullptr;
    if (gSearch.templateMode) {
      gSearch.retry = 9;
      gSearch.relaxedRoot = gSearch.root;
    } else {
      ++gSearch.retry;
      if (gSearch.retry >= 2) {
        gSearch.relaxedRoot = gSearch.root;
        gSearch.mode = 0;
      }
    }
    prsSlotSavesClear();
    gSearch.builds -= gSearch.limit / 2;
    if (gSearch.builds < 0) gSearch.builds = 0;
    attemptStart = gSearch.builds;
    ++gSearch.attempts;
    // Everything goes back to its first choice.
    for (int p = 0; p <= gPrep.lastPos; ++p) {
      PrsPosition& ps = gPrep.positions[p];
      ps.currentAlt = ps.firstAlt;
      for (int a = ps.firstAlt; a <= ps.lastAlt; ++a)
        for (PrsNode* m = gPrep.alts[a].first; m; m = m->nextInAlternative) prsResetNode(m);
    }
    PrsNode* rootFront = reinterpret_cast<PrsNode*>(gSearch.root->front);
    gSearch.root->front->next = reinterpret_cast<PrsNode*>(gSearch.root->back);
    gSearch.root->back->previous = rootFront;
    prsCostTouch(gSearch.root);
  }
  if (gSearch.stalled || gSearch.evaluations >= gPrsParams.evalBudget) ++gSearch.spentSearches;
  // 10. the final touch
  if (gSearch.stored && gSearch.best) {
    finalTouch(gSearch.best);
    // A stretch that began with an opening bracket: its ends carry the
    // bracket's kind as their mark level.
    if (gPrep.leadingBracket > 0) {
      PrsNode* first = prsFirstDependent(gSearch.best);
      PrsNode* last = first;
      for (PrsNode* m = first; m; m = prsNextDependent(m)) last = m;
      if (first) {
        first->nodeFlags |= 8;
        first->markLevel = static_cast<short>(gPrep.leadingBracket);
      }
      if (last) {
        last->nodeFlags |= 0x10;
        last->markLevel = static_cast<short>(gPrep.leadingBracket);
      }
    }
  }
  return prsGetAnalysis(0);
}

// ---- Bracket groups and the whole sentence ----

namespace {

int phraseKind(const PhraseNode* p) { return p->cls == 224 ? prsPhraseKind(p) : -1; }
bool opens(const PhraseNode* p) { int k = phraseKind(p); return k == 9 || k == 13; }
bool closes(const PhraseNode* p) { int k = phraseKind(p); return k == 10 || k == 14; }

bool endsSentence(const PhraseNode* p) { return p->cls == 224 && prsEndsPiece(p); }

bool hasWords(const PhraseNode* p) {
  for (; p; p = p->right)
    if (p->cls != 224) return true;
  return false;
}

// The last mark of the first sentence end with words before and after it
// (symbols alone after it, such as a bracket group, stay with its sentence),
// or NULL.
PhraseNode* sentenceEnd(PhraseNode* chain) {
  bool words = false;
  for (PhraseNode* p = chain; p; p = p->right) {
    if (!endsSentence(p)) {
      words = words || p->cls != 224;
      continue;
    }
    if (!words) continue;
    PhraseNode* last = p;
    while (last->right && endsSentence(last->right)) last = last->right;
    return hasWords(last->right) ? last : nullptr;
  }
  return nullptr;
}

constexpr int kSentenceMax = 64;

common::RangeMarks* convertMarks(TrnMarks* marks, common::RangeMarks& out) {
  out.count = 0;
  if (!marks) return nullptr;
  int n = marks->count < 0 ? 0 : (marks->count > kTrnMarkMax ? kTrnMarkMax : marks->count);
  for (int i = 0; i < n && out.count < common::kRangeMarksMax; ++i)
    out.marks[out.count++] = common::RangeMark{marks->marks[i].kind, marks->marks[i].start, marks->marks[i].end};
  return out.count ? &out : nullptr;
}

}  // namespace

PrsNode* prsAnalyze(PhraseNode* chain, int mode, int partsPresent, int templateMerged, TrnMarks* marks) {
  common::RangeMarks rm;
  const common::RangeMarks* m = convertMarks(marks, rm);
  int savedWidth = gSearch.width;
  int savedCut = gSearch.cutOff;
  gSearch.templateMode = templateMerged != 0;
  gSearch.partsMode = true;
  gSearch.spentSearches = 0;
  gSearch.width = 0;
  gSearch.cutOff = 0;

  PhraseNode* before = nullptr;
  PhraseNode* p = chain;
  int groups = 0;
  while (p && groups < 64) {
    while (p && !opens(p)) {
      before = p;
      p = p->right;
    }
    if (!p) break;
    ++groups;
    PhraseNode* opener = p;
    int depth = 1, deepest = 1;
    PhraseNode* closer = nullptr;
    PhraseNode* last = opener;
    for (PhraseNode* q = opener->right; q; q = q->right) {
      last = q;
      if (opens(q)) {
        if (++depth > deepest) deepest = depth;
      } else if (closes(q) && depth > 0) {
        if (--depth == 0) {
          closer = q;
          break;
        }
      }
    }
    PhraseNode* after = closer ? closer->right : nullptr;
    if (opener == chain && !after && deepest <= 1) break;
    if (!closer) {
      closer = static_cast<PhraseNode*>(memWorkAlloc(sizeof(PhraseNode)));
      std::memset(closer, 0, sizeof(PhraseNode));
      closer->cls = 224;
      closer->connForm = static_cast<uint16_t>(phraseKind(opener) == 9 ? 10 : 14);
      closer->start = last->end;
      closer->end = last->end;
      last->right = closer;
      after = nullptr;
    }
    closer->right = nullptr;
    bool tm = gSearch.templateMode;
    gSearch.templateMode = false;
    PrsNode* sub = prsSearch(opener, 0, m);
    gSearch.templateMode = tm;
    if (sub) {
      PrsNode* top = prsFirstDependent(sub);
      PrsNode* lastTop = top;
      int count = 0;
      for (PrsNode* t = top; t; t = prsNextDependent(t)) {
        lastTop = t;
        ++count;
      }
      if (count >= 2) {
        // All but the last move, in order, to the front of the last one's
        // dependents; their head field stays as it was.
        PrsNode* t = top;
        PrsNode* previousMoved = nullptr;
        while (t && t != lastTop) {
          PrsNode* nx = prsNextDependent(t);
          PrsNode* keepHead = t->head;
          prsDetach(t);
          if (previousMoved) prsInsertAfter(t, previousMoved);
          else prsAttach(t, lastTop);
          t->head = keepHead;
          t->nodeFlags |= 0x80;
          previousMoved = t;
          t = nx;
        }
      }
      closer->left = nullptr;
      closer->flags = 0;
      closer->connForm = 0;
      closer->word = nullptr;
      closer->cls = 224;
      closer->start = opener->start;
      closer->partObject = sub;
      closer->right = after;
      if (before) before->right = closer;
      else chain = closer;
      before = closer;
      p = after;
    } else {
      if (before) before->right = after;
      else chain = after;
      p = after;
    }
  }
  gSearch.partsMode = partsPresent != 0;
  // Every sentence but the last is searched on its own: one search over
  // several sentences multiplies their choices and lets a word of one
  // sentence fill a slot of the next. A restored analysis state (its choices,
  // cost and width) is that of the whole text: the earlier sentences search
  // as they did then, and the last one stops at what is left of the cost.
  PrsNode* earlier[kSentenceMax];
  int earlierCount = 0;
  long earlierCost = 0;
  if (!templateMerged) {
    while (chain && earlierCount < kSentenceMax) {
      PhraseNode* end = sentenceEnd(chain);
      if (!end) break;
      PhraseNode* rest = end->right;
      end->right = nullptr;
      PrsNode* sub = prsSearch(chain, mode & 15, m);
      end->right = rest;
      if (!sub) break;  // the whole stretch is searched together after all
      earlier[earlierCount++] = sub;
      earlierCost += prsBestCost(0);
      chain = rest;
    }
  }
  PrsNode* result = nullptr;
  if (chain) {
    gSearch.cutOff = savedCut > 0 && earlierCount > 0 ? static_cast<int>(std::max<long>(1, savedCut - earlierCost)) : savedCut;
    gSearch.width = savedWidth;
    result = prsSearch(chain, mode & 15, m);
  }
  if (result) {
    // The earlier sentences' pieces go, in order, before the last one's.
    for (int i = earlierCount - 1; i >= 0; --i)
      while (PrsNode* first = prsFirstDependent(earlier[i])) {
        PrsNode* last = first;
        for (PrsNode* t = first; t; t = prsNextDependent(t)) last = t;
        prsDetach(last);
        prsAttach(last, result);
      }
  }
  gSearch.lastWidth = gSearch.widthUsed;
  gSearch.lastBestCost = static_cast<int>(prsBestCost(0) + earlierCost);
  gSearch.lastMode = mode;
  gSearch.width = 0;
  gSearch.cutOff = 0;
  return result;
}

PrsNode* prsAnalyzeStage(PhraseNode* chain, int mode, int partsPresent, int templateMerged, TrnMarks* marks) {
  return prsAnalyze(chain, mode, partsPresent, templateMerged, marks);
}
