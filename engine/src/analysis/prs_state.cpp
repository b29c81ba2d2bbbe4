// Analysis state and access to stored analyses: the word choices of an
// analysis saved as (code, position) pairs and restored for the next search,
// and the post-analysis passes that complete a stored analysis for
// generation the first time it is handed out.
#include <cstring>

#include "engine/cnj.h"
#include "engine/lrn.h"
#include "engine/prs_search.h"
#include "engine/sem.h"

namespace {


// The pairs of one node: its phrase {class, start}, then its function words.
int nodePairs(const PrsNode* n, PrsChoice* out) {
  const PhraseNode* p = n->sourcePhrase ? n->sourcePhrase : nullptr;
  if (!p) return 0;
  int k = 0;
  out[k++] = PrsChoice{p->cls, p->start};
  int count = p->funcCount < 0 ? 0 : (p->funcCount > kPhraseFuncMax ? kPhraseFuncMax : p->funcCount);
  for (int i = 0; i < count; ++i)
    out[k++] = PrsChoice{static_cast<short>(p->funcCodes[i]), p->funcPos[i]};
  return k;
}

void collect(const PrsNode* n, PrsChoice* pairs, int capacity, int& count, int depth) {
  int guard = 0;
  for (; n && n->state != PRS_SENTINEL && guard++ < 100000; n = prsNextDependent(n)) {
    if (n->state < -2 || depth > 4096) return;
    if (!(n->nodeFlags & 2)) {
      const PrsNode* d = prsFirstDependent(n);
      if (d && (n->nodeFlags & 0x2000000)) d = prsNextDependent(d);
      if (d) collect(d, pairs, capacity, count, depth + 1);
    }
    if (n->state > 0 && count < capacity) {
      PrsChoice one[1 + kPhraseFuncMax];
      int k = nodePairs(n, one);
      // The array holds exactly its capacity: a node's pairs stop there.
      for (int i = 0; i < k && count < capacity; ++i) pairs[count++] = one[i];
    }
    if (n->nodeFlags & 2) return;
  }
}

template <typename F>
void eachNode(PrsNode* n, F f, int depth = 0) {
  int guard = 0;
  for (; n && n->state != PRS_SENTINEL && guard++ < 100000; n = prsNextDependent(n)) {
    if (depth > 4096) return;
    if (n->state > 0) f(n);
    if (!(n->nodeFlags & 2)) {
      PrsNode* d = prsFirstDependent(n);
      if (d) eachNode(d, f, depth + 1);
    }
  }
}

PrsFrame* frameOf(PrsNode* n) { return n->currentFrame ? n->currentFrame : prsReading(n); }

void runPasses(PrsNode* root) {
  PrsNode* top = prsFirstDependent(root);
  if (!top) return;
  // 1. subjects
  eachNode(top, [](PrsNode* n) {
    PrsFrame* f = frameOf(n);
    if (!f) return;
    for (int i = 0; i < f->slotCount; ++i) {
      PrsSlot& s = f->slots[i];
      bool ga = (s.particleCount > 0 && s.particles[0] == 257) || (s.particleCount > 1 && s.particles[1] == 257);
      if (ga && s.filler && s.filler->state > 0) s.filler->relationFlags |= 0x10000;
    }
  });
  // 2. wrapper nodes
  eachNode(top, [](PrsNode* n) {
    PrsFrame* f = frameOf(n);
    if (n->state != PRS_WRAPPER || !f || f->slotCount != 2 || !f->slots[1].filler) return;
    PrsNode* second = f->slots[1].filler;
    PrsFrame* sf = frameOf(second);
    bool time = sf && sf->categoryCount > 0 && semMatch(SEM_TIM, sf->categories[0]) > 0;
    if ((n->nodeFlags & 0x40000000) || time || second->caseParticle > 256) {
      PrsNode* first = f->slots[0].filler;
      if (first && first->state > 0 && first->readingCode == 515) first->nodeFlags |= 0x20000000;
    }
  });
  // 3. slot fillers
  eachNode(top, [](PrsNode* n) {
    prsMarkFillers(n);
    for (PrsNode* d = prsFirstDependent(n); d; d = prsNextDependent(d))
      if (!d->attached && (d->relationFlags & 0x1000000)) {
        d->principalFunctionWord = 272;
        d->caseParticle = 272;
      }
  });
  // 4. a number whose only dependent is the noun it counts (bound to it as a
  // compound part): a copy of the number with "no" goes under that noun
  eachNode(top, [](PrsNode* n) {
    if (n->attributeClass != 24 || n->state == 2) return;
    PrsNode* d = prsFirstDependent(n);
    if (!d || prsNextDependent(d) || !prsIsNoun(d) || !(d->relation & 0xE) || d->attributeClass == 24) return;
    if (n->currentFrame && n->currentFrame->readingCode == 28674) return;
    PrsNode* c = prsCopyNode(n, nullptr, 1);
    c->state = 2;
    c->continuation = nullptr;  // what follows the number stays with it
    c->phrase.funcCount = 1;
    c->phrase.funcCodes[0] = 265;
    c->phrase.funcWords[0] = nullptr;
    c->phrase.funcPos[0] = 0;
    c->functionWordCount = 1;
    c->principalFunctionWord = 265;
    c->caseParticle = 265;
    c->phrase.start = 0;
    c->phrase.end = 0;
    PrsNode* after = nullptr;
    for (PrsNode* x = prsFirstDependent(d); x; x = prsNextDependent(x))
      if (x->relationFlags & 0x2000) after = x;
    if (after) prsInsertAfter(c, after);
    else prsAttach(c, d);
    n->nodeFlags |= 0x2000000;
  });
  // 5. attribute class 24 check
  eachNode(top, [](PrsNode* n) {
    if (n->attributeClass != 24 || (n->nodeFlags & 0x2000000)) return;
    bool keeps = prsIsClauseEnding(n) || prsIsBareNoun(n) || n->adnominalConjunctiveWord || n->adnominalWord ||
                 n->caseParticle == 265;
    for (PrsNode* d = prsFirstDependent(n); d && keeps; d = prsNextDependent(d))
      if (!prsIsAdverb(d)) keeps = false;
    if (!keeps) n->attributeClass = 0;
  });
  // 6. "you ni" clauses: "in order to" when a "no" subject fills a slot,
  // else "so that" with the purpose record of the connective
  eachNode(top, [](PrsNode* n) {
    if (!prsIsClausePredicate(n) || n->secondConjunctiveWord != 1546 || (n->builderFlags & 0x400) || !n->currentFrame)
      return;
    const PrsFrame* f = n->currentFrame;
    bool noSubject = false;
    for (int i = 0; i < f->slotCount && i < kPrsSlotMax && !noSubject; ++i) {
      const PrsNode* x = f->slots[i].filler;
      noSubject = x && (x->relationFlags & 0x10000) && x->caseParticle == 265;
    }
    n->relationType = static_cast<short>(noSubject ? 13 : 12);
    if (!noSubject)
      if (const ConnectiveRecord* r = attrPickRecord308(genConnectiveEntry(1546)))
        n->secondConjunctiveAttributes = const_cast<short*>(r->codes);
  });
  // 7. adnominal conversion and the learning dictionary
  eachNode(top, [](PrsNode* n) {
    if ((n->nodeFlags & 0x8000) && (n->relationFlags & 0x1000)) {
      n->nodeFlags &= ~0x200;
      if (n->caseParticle == 265 || (n->relationFlags & 0x4000000)) {
        n->caseParticle = 0;
        n->adnominalWord = 2346;
        n->principalFunctionWord = 2346;
      }
    }
    lrnRecall(n);
  });
  // 8. conjunction markers, carried down the structure
  struct Walk {
    static void down(PrsNode* n, int c, int depth) {
      int guard = 0;
      for (; n && n->state != PRS_SENTINEL && guard++ < 100000; n = prsNextDependent(n)) {
        if (depth > 4096) return;
        int here = c;
        if (n->state > 0 && prsIsClausePredicate(n)) {
          if (here <= 0) {
            here = n->conjunctionMarker;
            n->conjunctionMarker = 0;
          } else {
            n->conjunctionMarker = static_cast<short>(here);
          }
        }
        if (!(n->nodeFlags & 2))
          if (PrsNode* d = prsFirstDependent(n)) down(d, here, depth + 1);
      }
    }
  };
  Walk::down(top, 0, 0);
  // 9. spreading slot fillers: every reading of a node receives the fillers
  // of its chosen frame, slot by slot through the first particle, so that a
  // later choice of another reading keeps what fills its slots (and no
  // reading keeps fillers of the search's own nodes).
  eachNode(top, [](PrsNode* n) {
    PrsFrame* chosen = n->currentFrame;
    if (!chosen || !n->readings) return;
    for (int r = 0; r < n->readingCount; ++r) {
      PrsFrame& f = n->readings[r];
      // How the node attached (relative clause or plain) goes with it.
      f.relativeValue = chosen->relativeValue;
      bool matched[kPrsSlotMax] = {};
      for (int k = 0; k < f.slotCount && k < kPrsSlotMax; ++k) {
        f.slots[k].filler = nullptr;
        f.slots[k].sourceSlot = -1;
      }
      auto place = [&](int i, bool bySecond) {
        const PrsSlot& from = chosen->slots[i];
        int want = bySecond ? (from.particleCount > 1 ? from.particles[1] : -2) : from.particles[0];
        for (int k = 0; k < f.slotCount && k < kPrsSlotMax; ++k) {
          if (matched[k] || f.slots[k].particleCount == 0 || f.slots[k].particles[0] != want) continue;
          matched[k] = true;
          f.slots[k].filler = from.filler;
          f.slots[k].sourceSlot = static_cast<short>(i);
          f.slots[k].taken = 2;
          return true;
        }
        return false;
      };
      bool left[kPrsSlotMax] = {};
      for (int i = 0; i < chosen->slotCount && i < kPrsSlotMax; ++i)
        if (chosen->slots[i].filler && chosen->slots[i].particleCount > 0) left[i] = !place(i, false);
      for (int i = 0; i < chosen->slotCount && i < kPrsSlotMax; ++i)
        if (left[i]) place(i, true);
    }
  });
}

}  // namespace

void prsClearAttached(PrsNode* node) {
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) {
    d->attached = 0;
    prsCostTouch(d);
  }
}

void prsMarkFillers(PrsNode* node) {
  if (!node) return;
  prsClearAttached(node);
  PrsFrame* f = frameOf(node);
  if (!f) return;
  for (int i = 0; i < f->slotCount && i < kPrsSlotMax; ++i)
    if (f->slots[i].filler) {
      f->slots[i].filler->attached = static_cast<short>(i + 1);
      prsCostTouch(f->slots[i].filler);
    }
}

int prsSaveState(AnalysisState* state) {
  if (!state) return gSearch.lastMode;
  state->bestCost = gSearch.lastBestCost;
  state->width = gSearch.lastWidth;
  int capacity = state->count;
  if (capacity < 0 || !state->pairs) capacity = 0;
  if (capacity > kPrsStatePairMax) capacity = kPrsStatePairMax;
  int count = 0;
  PrsNode* a = gSearch.stored ? gSearch.best : nullptr;
  if (a && capacity > 0)
    if (PrsNode* top = prsFirstDependent(a)) collect(top, state->pairs, capacity, count, 0);
  state->count = count;
  return gSearch.lastMode;
}

void prsRestoreState(const AnalysisState* state, int mode) {
  gSearch.lastMode = mode;
  if (state && state->count > 0 && state->pairs) {
    int n = state->count > kPrsStatePairMax ? kPrsStatePairMax : state->count;
    gSearch.cutOff = state->bestCost;
    gSearch.width = state->width;
    prsSetChoices(state->pairs, n);
  } else {
    gSearch.cutOff = 0;
    gSearch.width = 0;
    prsSetChoices(nullptr, 0);
  }
}

void prsForgetAnalyses() {
  gSearch.stored = 0;
  gSearch.best = nullptr;
  gSearch.passesRun = 0;
}

PrsNode* prsGetAnalysis(int n) {
  if (n < 0 || n >= gSearch.stored || !gSearch.best) return nullptr;
  gSearch.currentAnalysis = n;
  if (!gSearch.passesRun) {
    gSearch.passesRun = 1;
    runPasses(gSearch.best);
  }
  return gSearch.best;
}

int prsBestCost(int n) {
  if (n < 0 || n >= gSearch.stored) return 0;
  return gSearch.bestCost;
}
