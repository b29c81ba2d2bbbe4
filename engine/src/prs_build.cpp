// Structure builders: the nodes are placed from the end of the sentence
// towards its beginning, and rules chosen by a node's reading code, function
// words, class and attribute class give it a head on the right edge of the
// structure built so far, most of them also putting it into a case slot.
#include "engine/err.h"
#include "engine/prs_search.h"
#include "engine/sem.h"

namespace {

PrsNode* root() { return gSearch.root; }
// The answer of a rule that finds no head. Returning null is different: prsBuildStructure then
// asks prsNextChoice for another choice instead of attaching the node.
PrsNode* relaxed() { return gSearch.relaxedRoot; }
bool firstAttempt() { return gSearch.retry == 0; }
// The rules loosen with retry: 0 is strictest, 1 lifts some limits, and from 2 on many slot and
// class demands are dropped.
bool relaxedAttempt() { return gSearch.retry >= 2; }

bool ordinary(const PrsNode* n) {
  const PrsFrame* r = prsReading(n);
  return !r || !r->prepositionalMark;
}

// True for touching or overlapping phrases: with an end of 4, a head starting at 5 is adjacent and
// one starting at 6 is not.
bool adjacent(const PrsNode* node, const PrsNode* head) { return node->phrase.end + 1 >= head->phrase.start; }

bool hasAdnominal(const PrsNode* n) { return n->adnominalConjunctiveWord || n->adnominalWord; }

// No particle, conjunctive or adnominal word (auxiliaries belong to the
// predicate itself).
bool noFunctionWords(const PrsNode* n) {
  // Case particle 256 counts as none, just like 0.
  return !n->principalFunctionWord && (n->caseParticle == 0 || n->caseParticle == 256) && !n->bindingParticle &&
         !n->adverbialParticle && !n->conjunctiveWord && !n->secondConjunctiveWord && !hasAdnominal(n) &&
         !n->parallelParticle;
}

bool bare(const PrsNode* n) { return prsIsNoun(n) && noFunctionWords(n) && !n->splitFlag; }

// A predicate in a plain form: no symbol kind (or one with bit 8) and no
// function words but a lone "、".
bool plainPredicate(const PrsNode* n) {
  if (!prsIsPredicate(n)) return false;
  int k = prsKind(n);
  return (k == 0 || (k & 8)) && noFunctionWords(n);
}

// Marks a coordination pair. The first node to join a head gets 0x2000 and the head 0x1000; later
// ones leave both unchanged. Several rules refuse a head that carries 0x1000 as a slot owner, so
// setting it here changes where earlier words can go.
void coordinationMarks(PrsNode* node, PrsNode* head) {
  if (!head || head->state == PRS_ROOT) return;
  if (!(head->relationFlags & 0x1000)) {
    head->relationFlags |= 0x1000;
    node->relationFlags |= 0x2000;
  }
}

// Walk of head finding: the first live node, then each next one.
template <typename Accept>
PrsNode* walk(PrsNode* node, PrsNode* from, int option, Accept accept) {
  // The first call passes the caller's option; later ones add bit 1 and continue from the last
  // node. The accept callback may have side effects such as filling a slot, so it should return
  // true once it has done so.
  PrsNode* h = prsFindHead(node, from, option);
  int guard = 0;
  while (prsLive(h) && guard++ < 4096) {
    if (accept(h)) return h;
    h = prsFindHead(node, h, option | 1);
  }
  return nullptr;
}

PrsNode* findPredicate(PrsNode* from, int option, PrsNode* node) {
  return walk(node, from, option, [](PrsNode* h) { return prsIsPredicate(h) && ordinary(h); });
}

PrsNode* findLastPredicate(PrsNode* from, int option, PrsNode* node) {
  PrsNode* found = nullptr;
  // The callback always answers false, so the walk runs to the end and found keeps the last match,
  // the one farthest up the chain.
  walk(node, from, option, [&](PrsNode* h) {
    if ((prsIsPredicate(h) || ((option & 0x80) && h->phrase.cls == 34)) && ordinary(h)) found = h;
    return false;
  });
  return found;
}

// Option 0x80 admits any class 34 head, and 0x100 admits heads with a prepositional mark. Without
// 0x80, a class 34 head that is not a predicate needs a reading with at least two slots.
PrsNode* findPredicateHead(PrsNode* from, int option, PrsNode* node) {
  return walk(node, from, option, [option](PrsNode* h) {
    bool pred = prsIsPredicate(h) || h->phrase.cls == 34;
    if (!pred) return false;
    if (h->phrase.cls == 34 && !(option & 0x80)) {
      const PrsFrame* r = prsReading(h);
      if (!r || r->slotCount <= 1) {
        if (!prsIsPredicate(h)) return false;
      }
    }
    return ordinary(h) || (option & 0x100) != 0;
  });
}

PrsNode* findVerbHead(PrsNode* from, int option, PrsNode* node) {
  return walk(node, from, option, [](PrsNode* h) { return h->phrase.cls == 33 && ordinary(h); });
}

// Option 0x200 also admits heads with reading code 28679. Attribute class 24 is passed over unless
// option 0x100 is set, the node has reading code 28673, or the attempt is relaxed.
PrsNode* findNounHead(PrsNode* from, int option, PrsNode* node) {
  return walk(node, from, option, [&](PrsNode* h) {
    if (!prsIsNounOr36(h) && !((option & 0x200) && h->readingCode == 28679)) return false;
    if (h->attributeClass == 24 && !(option & 0x100) && node->readingCode != 28673 && !relaxedAttempt()) return false;
    return true;
  });
}

// Rates how well a node can end a coordination; the first test that holds decides.
// findCoordPartner compares the result with a threshold: a node with a parallel particle that
// reaches that test scores 4, enough for attachParallel (4) but not for attachComma (6).
int strength(const PrsNode* n) {
  if (!n) return 9;
  if (n->head) {
    const PrsFrame* hr = prsReading(n->head);
    if (hr && hr->coordinationEndMark) return 1000;
  }
  // These bits include the values 2 and 4 that attachNominal gives to joined nouns, so the inner
  // part of a compound scores lowest.
  if (n->relation & 0xE) return 0;
  if (n->relationFlags & 0x800) return 1;
  if (n->phrase.cls == 34) return 2;
  if (n->nodeFlags & 0x8000) return 7;
  if (hasAdnominal(n) || n->caseParticle == 265) return 3;
  if (n->parallelParticle || (n->relationFlags & 0xD80) || n->caseParticle == 262) return 4;
  if (noFunctionWords(n) && prsFollowedByComma(n)) return 6;
  if (n->head && prsIsConjunction(n->head)) return 5;
  return 9;
}

int nodeCategory(const PrsNode* n) {
  const PrsFrame* r = prsReading(n);
  return r && r->categoryCount > 0 ? r->categories[0] : 0;
}

// Category likeness of two nodes: 32767 for a shared category, else the best
// match (0 when either has none).
int similarity(const PrsNode* a, const PrsNode* b) {
  const PrsFrame* ra = prsReading(a);
  const PrsFrame* rb = prsReading(b);
  if (!ra || !rb || !ra->categoryCount || !rb->categoryCount) return 0;
  int best = 0;
  for (int i = 0; i < ra->categoryCount; ++i) {
    // SEM_DIV in the first node is skipped before the equality test, so sharing it does not make
    // two nodes alike.
    if (ra->categories[i] == SEM_DIV) continue;
    for (int j = 0; j < rb->categoryCount; ++j) {
      if (ra->categories[i] == rb->categories[j]) return 32767;
      int m = semMatch(ra->categories[i], rb->categories[j]);
      if (m > best) best = m;
    }
  }
  return best;
}

// Coordination partner of a noun or adverb node up the chain.
PrsNode* findCoordPartner(PrsNode* node, PrsNode* from, int required) {
  // A conjunction without dependents is itself the partner, whatever its strength.
  if (prsIsConjunction(from) && !prsFirstDependent(from)) return from;
  PrsNode* strong = nullptr;
  PrsNode* firstOfClass = nullptr;
  bool nounNode = prsIsNounOr36(node);
  // The walk's own result is dropped; the answer is the nearest node of the same class that is
  // strong enough, or else the nearest of that class at any strength.
  walk(node, from, 0, [&](PrsNode* h) {
    bool same = nounNode ? prsIsNounOr36(h) : h->phrase.cls == node->phrase.cls;
    if (!same) return prsIsPredicate(h);  // no coordination across a predicate
    if (!firstOfClass) firstOfClass = h;
    if (!strong && strength(h) >= required) {
      strong = h;
      if ((h->head && prsIsConjunction(h->head)) || h->parallelParticle || (h->relationFlags & 0xD80)) return true;
    }
    return false;
  });
  return strong ? strong : firstOfClass;
}

PrsNode* attachToHead(PrsNode* node);
PrsNode* attachNominal(PrsNode* node);
PrsNode* dispatchParticle(PrsNode* node);

PrsNode* attachAdverbial(PrsNode* node) {
  PrsFrame* r = prsReading(node);
  PrsNode* cand = gSearch.candidate;
  int limit = 10000;
  // For reading code 28673 the reach grows with each retry. At retry 1, a node ending at 4 may
  // take a head starting at 24 but not one starting at 25.
  if (node->readingCode == 28673) limit = firstAttempt() ? 0 : (gSearch.retry == 1 ? 20 : 10000);
  if (prsLive(cand) && cand->phrase.start > node->phrase.end + limit) return relaxed();
  if (r && r->modifierOnlyMark) return prsLive(cand) && cand->phrase.cls == 33 && (cand->phrase.flags & 2) ? cand : relaxed();
  int pc = r ? r->positionCode : 0;
  if (prsLive(cand) && !prsFollowedByComma(node) && adjacent(node, cand)) {
    bool fits = ((pc == 2 || pc == 3) && prsIsAdverb(cand)) || (pc == 4 && prsIsNounOr36(cand)) ||
                (pc == 6 && cand->attributeClass == 24);
    // An adjacent head must share a closing level bit with the node, unless the head has no level
    // at all.
    if (fits && (cand->closingLevelMask & node->closingLevelMask || !cand->closingLevelMask)) return cand;
  }
  // With a comma, position code 5 reaches for the last predicate of the chain; without one it
  // falls through to the nearest.
  if (pc == 5 && prsFollowedByComma(node)) {
    if (PrsNode* h = findLastPredicate(cand, 0, node)) return h;
  }
  PrsNode* h = findPredicate(cand, 0, node);
  if (!h) return relaxed();
  if (h->phrase.start > node->phrase.end + limit) return relaxed();
  // Position code 2 prefers a class 34 head found from the predicate onwards, provided it starts
  // within the limit; the predicate itself is the fallback.
  if (pc == 2) {
    PrsNode* adj = walk(node, h, 0, [&](PrsNode* x) {
      return x->phrase.cls == 34 && x->phrase.start <= node->phrase.end + limit;
    });
    if (adj) return adj;
  }
  return h;
}

// Bare noun or other noun before a predicate: the adjacent predicate whose
// slot takes it, else the default rule.
PrsNode* attachToPredicate(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  // prsFillSlot stands last because it may take the slot: the cheap tests must pass first. Null
  // here means that chooseHead goes on to attachDefault.
  if (prsLive(cand) && adjacent(node, cand) && (prsIsPredicate(cand) || cand->attributeClass == 66) &&
      !(cand->relationFlags & 0x1000) && prsFillSlot(node, cand))
    return cand;
  return nullptr;
}

// The default rule of most nodes.
PrsNode* attachDefault(PrsNode* node) {
  if (prsIsAdverb(node)) return attachAdverbial(node);
  PrsNode* cand = gSearch.candidate;
  // A class 33 stem with nothing attached to it, which could act as a noun or as a verb; the tests
  // below decide by what follows it and by the retry level.
  bool sahenStem = node->phrase.cls == 33 && (node->phrase.flags & 2) && (node->phrase.flags & 8) &&
                   node->state != PRS_WRAPPER && prsKind(node) == 0 && noFunctionWords(node);
  if (sahenStem && prsLive(cand) && cand->phrase.cls == 33 && (cand->phrase.flags & 2)) return attachToHead(node);
  // Nodes marked by a particle or a non-plain form depend on a predicate. Plain predicates, bare
  // nouns and adnominal nodes go on to attachNominal, as do attribute classes passing prsIs4x
  // unless their kind is 2.
  if (!plainPredicate(node) && !bare(node) && !hasAdnominal(node) &&
      (!prsIs4x(node->attributeClass) || prsKind(node) == 2)) {
    if (node->caseParticle == 265) return cand;
    return attachToHead(node);
  }
  // The stem is held back from the noun rules on the first attempt, and at retry 1 when it ends
  // before the candidate starts or the candidate is no noun. From retry 2 on it is treated like
  // the rest.
  if (sahenStem && (firstAttempt() || (gSearch.retry == 1 && (node->phrase.end < cand->phrase.start || !prsIsNoun(cand)))))
    return relaxed();
  return attachNominal(node);
}

// Lets attachToHead tell a verb that cannot take a clause at all from one whose clause slot did
// not accept this clause.
bool hasClauseSlot(const PrsNode* h) {
  const PrsFrame* r = prsReading(h);
  for (int i = 0; r && i < r->slotCount; ++i)
    if (r->slots[i].slotClass == 126 || r->slots[i].slotClass == 127) return true;
  return false;
}

// Whether a head may take a "は" dependent. A topic scopes over the clause
// that ends the sentence (or a clause of its own), not over a subordinate
// predicate: one that modifies a noun, ends in a conjunctive, adverbial or
// quoting word, a continuative or conditional form, or a "、".
bool headAcceptsTopic(const PrsNode* h) {
  const PrsFrame* r = prsReading(h);
  // attachNominal sets relativeValue to 1 when the modified noun fills a slot of the clause; such
  // a clause refuses a topic unless its relation type is 18.
  if (r && r->relativeValue == 1 && h->relationType != 18) return false;
  if (!prsIsPredicate(h) && h->phrase.cls != 34) return true;
  PrsNode* above = h->head;
  // A predicate without a live head ends the sentence built so far, so it may take the topic.
  if (!prsLive(above)) return true;
  if (prsIsNounOr36(above)) return false;
  if (h->conjunctiveWord || h->secondConjunctiveWord || h->adverbialParticle || h->adnominalConjunctiveWord)
    return false;
  int k = prsKind(h);
  // Without a comma, and with neither kind bit 2 nor 0x10, the predicate does not count as
  // subordinate here.
  if (!prsFollowedByComma(h) && !(k & (2 | 0x10))) return true;
  // A coordinate clause (continuative form) keeps its own topic when the
  // clause after it has one: 彼は本を読み、私は手紙を書く.
  if (!(k & 2) || (k & 0x10)) return false;
  // Building runs backwards, so the later clause already has its dependents. In the example, 私は
  // hangs on 書く and starts after 読み, so 読み may take 彼は.
  for (PrsNode* d = prsFirstDependent(above); d; d = prsNextDependent(d))
    if (d != h && prsLive(d) && d->bindingParticle == 513 && d->phrase.start >= h->phrase.end) return true;
  return false;
}

PrsNode* attachToHead(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  // Flag 8 is set by dispatchParticle on a noun joined to the next one by punctuation code 0xC03.
  // The first attempt steps over such a noun to its head.
  if (firstAttempt() && prsLive(cand) && (cand->relationFlags & 8)) {
    cand = cand->head;
    if (!prsLive(cand)) return relaxed();
  }
  if (prsIsNounOr36(node) || node->phrase.cls == 224) {
    int bit128 = 0;
    if (node->caseParticle == 264 || node->caseParticle == 276) {
      if (prsLive(cand) && prsIsAdverb(cand) && adjacent(node, cand)) return cand;
      bit128 = 128;
    }
    // 260 leaves out class 34 heads with fewer than two slots unless they are predicates, and 388
    // adds 0x80 to let them in. Cases 264 and 276 start with 388, so for them a second search
    // would find nothing new.
    PrsNode* first = findPredicateHead(cand, 260 | bit128, node);
    if (!first) {
      if (bit128) return relaxed();
      first = findPredicateHead(cand, 388, node);
      if (!first) return relaxed();
      if (first->phrase.cls == 34 && (first->phrase.flags & 8)) return first;
    }
    if (ordinary(first)) {
      // Case particles 269 and 270 take the first ordinary head without needing a slot.
      if (node->caseParticle == 269 || node->caseParticle == 270) return first;
    }
    bool onlyHa = node->bindingParticle == 513 && node->caseParticle <= 256 && !node->conjunctiveWord;
    PrsNode* remembered = nullptr;
    PrsNode* h = first;
    int guard = 0;
    // Goes outwards and stops at the first head that has a slot for the node. The topic test
    // precedes prsFillSlot so that a subordinate predicate does not use up a slot for a topic.
    while (prsLive(h) && guard++ < 4096) {
      if (bit128 && h->attributeClass == 66) return h;
      if (prsIsPredicate(h) || h->phrase.cls == 34 || h->state == PRS_WRAPPER) {
        bool topicOk = relaxedAttempt() || node->bindingParticle != 513 || headAcceptsTopic(h);
        if (topicOk && prsFillSlot(node, h)) return h;
        // A deferred head ends the search with null, which sends prsBuildStructure to another
        // choice.
        if (gSearch.deferredHead) return nullptr;
        if (onlyHa && !remembered && ordinary(h)) remembered = h;
      }
      h = prsFindHead(node, h, 261 | bit128);
    }
    // The nearest ordinary head that did not take this は phrase is kept as a second option when it
    // differs from the first head; chooseHead uses it once backtrackState is 2.
    if (remembered && remembered != first) {
      node->alternativeHead = remembered;
      node->backtrackState = 1;
    }
    const PrsFrame* fr = prsReading(first);
    if (fr && fr->prepositionalMark) return relaxed();
    // Case particles 257 and 258 call for a slot; a head without one is accepted from retry 2 on.
    if (node->caseParticle == 257 || node->caseParticle == 258) return relaxedAttempt() ? first : relaxed();
    if (node->bindingParticle == 513 && !relaxedAttempt()) {
      // A topic without a slot: the first predicate that closes a clause.
      PrsNode* t = first;
      int g = 0;
      while (prsLive(t) && !headAcceptsTopic(t) && g++ < 4096) t = findPredicateHead(t, 0x105, node);
      if (prsLive(t)) return t;
    }
    if (relaxedAttempt() || node->bindingParticle == 513 || node->bindingParticle == 514) return first;
    if (bare(node) && !(node->phrase.flags & 0x100)) {
      // A bare time noun modifies the predicate as an adverbial would.
      int c = nodeCategory(node);
      if (c && semMatch(SEM_TIM, c) > 0) {
        PrsNode* nearest = findPredicateHead(cand, 0, node);
        return nearest ? nearest : first;
      }
      return relaxed();
    }
    // Other nominals without a slot prefer a class 33 head over the first predicate found.
    if (PrsNode* v = findVerbHead(first, 0, node)) return v;
    if (first) return first;
    return relaxed();
  }
  if (prsIsPredicate(node)) {
    // Option 8 is passed to prsFindHead when a comma follows the clause; attachComma does the
    // same.
    int option = prsFollowedByComma(node) ? 8 : 0;
    PrsNode* first = findVerbHead(cand, option, node);
    if (!first) first = findPredicateHead(cand, option, node);
    if (!first) return relaxed();
    if (firstAttempt() && first->state == PRS_WRAPPER && (first->phrase.flags & 0x800)) return nullptr;
    // A slot in the nearest head settles the matter before any coordination is considered.
    if (prsFillSlot(node, first)) return first;
    PrsNode* lastReached = first;
    if (node->relationType == 1) {
      PrsNode* h = walk(node, first, option | 1, [&](PrsNode* x) { return x->phrase.cls == 33 && prsFillSlot(node, x); });
      if (h) return h;
      // A frame without any clause slot cannot take the clause at all (the
      // dictionary lacks the frame): the clause still depends on the verb.
      if (!hasClauseSlot(first)) return first;
      // The head has a clause slot that did not take this clause, so the early attempts ask for
      // another choice. Retry 1 makes an exception for a wrapper with flag 0x800, and retry 2
      // accepts the head as it is.
      if (firstAttempt()) return nullptr;
      if (gSearch.retry == 1 && !(first->state == PRS_WRAPPER && (first->phrase.flags & 0x800))) return nullptr;
      return first;
    }
    if (node->relationType != 5) {
      PrsNode* h = first;
      int guard = 0;
      // Looks for a slot further out but does not move past a clause ending. The ending is tested
      // before each step, so the ending node itself can still be tried when the walk reaches it.
      while (prsLive(h) && !prsIsClauseEnding(h) && guard++ < 4096) {
        h = prsFindHead(node, h, option | 1);
        if (!prsLive(h)) break;
        if (h->phrase.cls == 33) {
          if (prsFillSlot(node, h)) return h;
        }
      }
    }
    // No slot was found, so the clause coordinates with the first head. The 0x80 mark is left off
    // when the candidate is a conjunction.
    if (!(prsLive(gSearch.candidate) && prsIsConjunction(gSearch.candidate))) node->relationFlags |= 0x80;
    coordinationMarks(node, lastReached);
    return lastReached;
  }
  PrsNode* h = findPredicateHead(cand, 0, node);
  return h ? h : relaxed();
}

// A proxy copy of a head that stands for it in a modifier's own slot.
PrsNode* makeProxy(PrsNode* head, PrsNode* node) {
  PrsNode* proxy = prsCopyNode(head, nullptr, 1);
  proxy->state = 2;
  proxy->caseParticle = 256;
  proxy->principalFunctionWord = 256;
  proxy->bindingParticle = 0;
  proxy->adverbialParticle = 0;
  proxy->expressionCode = 0;
  proxy->head = nullptr;
  node->builderPointer = proxy;
  return proxy;
}

PrsNode* attachNominal(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (!bare(node)) {
    PrsNode* h = findNounHead(cand, 512, node);
    int guard = 0;
    while (h && guard++ < 4096) {
      // Flag 1 of flags3 demands a head in state 8 and fails at once on another; without the flag,
      // heads in state 8 are passed over.
      bool skip = (node->flags3 & 1) ? h->state != 8 : h->state == 8;
      if ((node->flags3 & 1) && h->state != 8) return nullptr;
      if (!skip) {
        PrsFrame* hr = prsReading(h);
        if (hr && hr->readingCode == 28679) {
          // open slot of a formal noun
          if (prsFillNounLastSlot(node, h)) return h;
        } else {
          break;
        }
      }
      h = findNounHead(h, 513, node);
    }
    if (!h) return relaxed();
    // A node with reading code 28673 that does not touch its head is refused if the head already
    // has a dependent that is not bare.
    if (node->readingCode == 28673 && node->phrase.end + 1 < h->phrase.start) {
      for (PrsNode* d = prsFirstDependent(h); d; d = prsNextDependent(d))
        if (!bare(d)) return relaxed();
    }
    if (!prsIsPredicate(node) && node->attributeClass != 66) {
      if (bare(node) || h->readingCode == 515) return relaxed();
      // Filling the slot is a bonus: the noun is the head whether or not it succeeds.
      if (prsIsNoun(node) && prsIsNoun(h)) prsFillNounLastSlot(node, h);
      return h;
    }
    // A predicate that modifies the noun: a relative clause.
    const PrsFrame* hr = prsReading(h);
    if (relaxedAttempt() || !hr || hr->readingCode != 28674) {
      // 0x67 covers the bits set at the end of this branch, so a noun with reading code 513 or 515
      // that already has a clause refuses a second one.
      if ((h->relationFlags & 0x67) && prsFirstDependent(h)) return relaxed();
      PrsFrame* r = prsReading(node);
      if (r && r->noModifierMark) return relaxed();
      // 1 means that the noun fills a slot of the clause, and 2 that it stands outside the
      // clause's slots. The listed codes force 2; otherwise 1 is tried first and falls back to 2.
      int value = 1;
      if ((h->relationFlags & 0x10) || h->readingCode == 516 ||
          (node->adnominalConjunctiveWord == 1799 && h->readingCode == 513) || node->relationType == 17 ||
          node->relationType == 18)
        value = 2;
      if (r) {
        r->relativeValue = static_cast<short>(value);
        if (value == 1 && r->slotCount > 0) {
          PrsNode* proxy = makeProxy(h, node);
          // The proxy stands for the noun, because the noun itself is the head here and cannot
          // also be a dependent of its own clause. Attribute class 66 counts as filled without a
          // try.
          bool filled = node->attributeClass == 66 ? true : prsFillSlot(proxy, node) != 0;
          if (!filled) {
            // The pointer is cleared before the proxy is freed, or a later release would follow it
            // to a dead node.
            node->builderPointer = nullptr;
            poolFreeNode(proxy);
            r->relativeValue = 2;
          } else {
            proxy->nodeFlags |= 0x10000000;
          }
        } else if (value == 1) {
          r->relativeValue = 2;
        }
        // A node with this flag needs the noun to fill a slot, so falling back to 2 fails the
        // choice.
        if (r->relativeValue == 2 && (node->flags3 & 1)) return nullptr;
        if (h->readingCode == 513) h->relationFlags |= r->relativeValue == 1 ? 4 : 2;
        if (h->readingCode == 515) h->relationFlags |= r->relativeValue == 1 ? 0x40 : 0x20;
      }
      return h;
    }
    return relaxed();
  }
  // Bare nouns: compounds and appositions.
  PrsNode* start = firstAttempt() ? cand : findNounHead(cand, 256, node);
  // The first pass tries nouns, then attachToHead. The second pass runs if that returned null and
  // restarts from the next noun found.
  for (int attempt = 0; attempt < 2; ++attempt) {
    PrsNode* h = start;
    int guard = 0;
    while (prsLive(h) && prsIsNounOr36(h) && h->readingCode != 515 && guard++ < 4096) {
      // A noun already joined loosely (relation 2) is skipped in favour of its head, so the parts
      // of a compound share one head.
      if (h->relation == 2) {
        h = prsFindHead(node, h, 1);
        continue;
      }
      PrsFrame* nr = prsReading(node);
      // Any of these makes a firm join, relation 4. prsFillNounSlot runs if the cheaper tests
      // fail, so a slot is not taken needlessly.
      if ((h->nodeFlags & 0x20) || (h->phrase.flags & 0x40000) || (node->nodeFlags & 0x800) ||
          (h->attributeClass == 24 && h->readingCode != 28674) || prsFillNounSlot(node, h) ||
          (nr && nr->slotCount > 0)) {
        node->relation = 4;
        return h;
      }
      PrsNode* fd = prsFirstDependent(h);
      // Otherwise a loose join, relation 2, needs a retry, a short gap or a compound already
      // begun. With an end of 4, a noun starting at 7 is close enough and one at 8 is not.
      if (gSearch.retry > 0 || h->phrase.start <= node->phrase.end + 3 || (fd && (fd->relation & 0xE))) {
        node->relation = 2;
        return h;
      }
      h = prsFindHead(node, h, 1);
    }
    if (attempt == 0) {
      if (PrsNode* r = attachToHead(node)) return r;
      start = findNounHead(cand, 256, node);
    }
  }
  return relaxed();
}

PrsNode* attachNo(PrsNode* node) {
  // Cleared first and set to 2306 when the walk below finds a noun, so a mark from an earlier try
  // does not survive a failure.
  node->adnominalWord = 0;
  PrsNode* cand = gSearch.candidate;
  if (!prsIsNounOr36(node)) return findNounHead(cand, 0, node);
  if (prsLive(cand) && adjacent(node, cand) && !(cand->relationFlags & 0x1000) && cand->phrase.cls == 33) {
    PrsFrame* cr = prsReading(cand);
    if (cr && cr->readingCode == 28679 && prsFillNounLastSlot(node, cand)) return cand;
  }
  PrsNode* h = walk(node, cand, 0, [&](PrsNode* x) {
    if (!prsIsNounOr36(x)) return false;
    if (x->attributeClass == 24 && (firstAttempt() || (gSearch.retry == 1 && (node->phrase.flags & 4)))) return false;
    // From retry 2 on the noun is accepted without trying its slot; before that, its last slot
    // must take the node.
    return gSearch.retry > 1 || prsFillNounLastSlot(node, x) != 0;
  });
  if (h) {
    node->adnominalWord = 2306;
    return h;
  }
  return relaxed();
}

PrsNode* attachTo(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  int option = node->readingCode == 513 ? 16 : 0;
  PrsNode* remembered = nullptr;
  PrsNode* h = prsFindHead(node, cand, option);
  int guard = 0;
  while (prsLive(h) && guard++ < 4096) {
    // Predicates and nouns are met in order, so a nearer predicate with a fitting slot wins over a
    // noun behind it, and a like noun in front of the predicate wins over it.
    if ((h->phrase.cls == 33 || h->phrase.cls == 34) && !hasAdnominal(node) && !(h->relationFlags & 0x1000)) {
      if (prsFillSlot(node, h)) return h;
    } else if (h->state == PRS_WRAPPER && h->expressionCode == 3585) {
      if (prsFillSlot(node, h)) return h;
    } else if (prsIsNounOr36(h) && !node->bindingParticle && !remembered) {
      // Nouns coordinate with nouns of a like category ("父と母", "服と靴");
      // otherwise the と phrase is the partner of the predicate
      // ("友達と映画を見る", "犬と公園で遊ぶ").
      if (!nodeCategory(node) || !nodeCategory(h) || similarity(node, h) > 0 || gSearch.retry > 0) {
        remembered = h;
        break;
      }
    }
    if (prsIsPredicate(h) && remembered) break;
    h = prsFindHead(node, h, option | 1);
  }
  if (remembered) {
    node->relationFlags |= 0x80;
    coordinationMarks(node, remembered);
    return remembered;
  }
  if (hasAdnominal(node)) return relaxed();
  PrsNode* r = attachToHead(node);
  // Null is turned into the fallback here, so attachToHead cannot force another choice for this
  // particle.
  return r ? r : relaxed();
}

PrsNode* attachFrom(PrsNode* node) {
  // Stops at the first verb or at the first phrase with one of four case particles. If the phrase
  // comes first, the two are marked as a pair with 0x20000 and 0x40000; if the verb does, the
  // default rule applies.
  PrsNode* found = walk(node, gSearch.candidate, 0, [&](PrsNode* h) {
    if (h->phrase.cls == 33) return true;
    int p = h->caseParticle;
    return p == 261 || p == 274 || p == 280 || p == 283;
  });
  if (found && found->phrase.cls != 33) {
    node->relationFlags |= 0x20000;
    found->relationFlags |= 0x40000;
    return found;
  }
  return attachDefault(node);
}

PrsNode* attachParallel(PrsNode* node) {
  PrsNode* p = findCoordPartner(node, gSearch.candidate, 4);
  if (!p) return relaxed();
  // Both marks lie within 0xD80, which strength and findCoordPartner read as a sign of an ongoing
  // coordination.
  node->relationFlags |= (node->parallelParticle == 1026 && (p->nodeFlags & 0x8000)) ? 0x100 : 0x80;
  coordinationMarks(node, p);
  return p;
}

PrsNode* attachComma(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (prsIsNounOr36(node)) {
    // The threshold of 6 favours a noun that is itself followed by a comma, so lists link up item
    // by item; failing that, the next noun will do.
    PrsNode* p = findCoordPartner(node, cand, 6);
    if (!p) p = findNounHead(cand, 0, node);
    if (!p) return relaxed();
    node->relationFlags |= 0x400;
    coordinationMarks(node, p);
    return p;
  }
  if (prsIsPredicate(node) && (prsKind(node) == 0 || (prsKind(node) & 8)) && noFunctionWords(node))
    return attachDefault(node);
  if (prsIsPredicate(node) && !hasAdnominal(node) && node->caseParticle != 265) {
    PrsNode* p = findPredicateHead(cand, 8, node);
    if (!p) p = findPredicateHead(cand, 0, node);
    if (!p) return relaxed();
    // 0x800 tells a clause joined to an already coordinated partner from a first pairing, which
    // gets 0x80.
    node->relationFlags |= (p->parallelParticle || (p->relationFlags & 0xD80)) ? 0x800 : 0x80;
    coordinationMarks(node, p);
    return p;
  }
  return attachDefault(node);
}

PrsNode* attachAlso(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (prsLive(cand) && (cand->relationFlags & 0x8200) == 0x8200 && cand->phrase.cls == node->phrase.cls) {
    cand->relationFlags = (cand->relationFlags | 0x200) & ~0x8000;
    node->relationFlags |= 0x200;
    return cand;
  }
  const PrsFrame* r = prsReading(node);
  if (!(r && (r->frameFlags & 0x81))) node->relationFlags |= 0x8000;
  return attachDefault(node);
}

// The order decides, as a node can meet several tests: binding particle 514 goes before any case
// particle, and the comma rule applies when no principal function word is present.
PrsNode* dispatchParticle(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (node->bindingParticle == 514) return attachAlso(node);
  if (node->state == 8) return attachToHead(node);
  if (node->caseParticle == 0 && node->parallelParticle >= 1026 && node->parallelParticle <= 1031)
    return attachParallel(node);
  if (node->caseParticle == 262) return attachTo(node);
  if (node->caseParticle == 263) return attachFrom(node);
  if (node->caseParticle == 265) return attachNo(node);
  if (node->adnominalConjunctiveWord == 1799) return attachDefault(node);
  if (node->conjunctiveWord == 1307) {
    PrsNode* h = findLastPredicate(cand, 0, node);
    return h ? h : attachDefault(node);
  }
  // Conjunctive word 1318 needs a candidate with reading code 259, while relation type 5 below
  // must not have one; a mismatch returns null to force another choice.
  if (node->conjunctiveWord == 1318) return prsLive(cand) && cand->readingCode == 259 ? attachDefault(node) : nullptr;
  if (node->relationType == 5) return prsLive(cand) && cand->readingCode == 259 ? nullptr : attachDefault(node);
  if (!node->principalFunctionWord && prsFollowedByComma(node) && !prsIsAdverb(node)) return attachComma(node);
  if (!node->principalFunctionWord && node->punctuationCode == 0xC03 && prsIsNoun(node) && prsLive(cand) &&
      prsIsNoun(cand)) {
    // Flag 8 lets attachToHead step over this noun on the first attempt.
    node->relationFlags |= 8;
    coordinationMarks(node, cand);
    return cand;
  }
  return attachDefault(node);
}

PrsNode* dispatchNode(PrsNode* node) {
  const PrsFrame* r = prsReading(node);
  if (node->relation == 16 || (node->state & 0xF00)) {
    // Split-off parts: the partner head left by the node split.
    PrsNode* cand = gSearch.candidate;
    // The state of the expected partner is 3 plus the part number in bits 8 to 11: a state of
    // 0x201 gives part 2, so the partner must have 5 in its low byte.
    int want = node->relation == 16 ? 3 : 3 + ((node->state >> 8) & 0xF);
    if (prsLive(cand) && (cand->state & 0xFF) == want) {
      PrsFrame* cr = prsReading(cand);
      if (cr && cr->partner == node && cr->slotCount > 0) {
        // The split marked the slot its partner fills (the complement of a
        // copula, the clause of a causative); the other slots stay open for
        // the subject and the rest.
        int k = 0;
        while (k < cr->slotCount && cr->slots[k].taken != 1) ++k;
        // With no marked slot, the first one is used; slotCount was tested above, so it exists.
        if (k == cr->slotCount) k = 0;
        PrsSlot& s = cr->slots[k];
        s.filler = node;
        s.currentCost = 10;
        s.taken = 1;
        if (node->relation == 16) {
          const PrsFrame* own = prsReading(node);
          // The slot takes on the filler's first category, or 61 if it has none, and the count is
          // raised so that the entry is seen.
          s.categories[0] = static_cast<short>(own && own->categoryCount > 0 ? own->categories[0] : 61);
          if (s.categoryCount < 1) s.categoryCount = 1;
        }
        node->attached = 1;
      }
      return cand;
    }
    return relaxed();
  }
  // Null here rules out the reading rather than the head: with frame flag 0x100 it does not go
  // with these two particles.
  if (r && (r->frameFlags & 0x100) && (node->bindingParticle == 514 || node->adverbialParticle == 771)) return nullptr;
  return dispatchParticle(node);
}

PrsNode* groupParticle(PrsNode* node) { return dispatchNode(node); }

// Climbs from the candidate to the node flagged 0x400 and writes the slot directly, without
// prsFillSlot. A slot index out of range gives null; no flagged node gives the root.
PrsNode* templateHead(PrsNode* node) {
  PrsNode* h = gSearch.candidate;
  while (prsLive(h) && !(h->phrase.flags & 0x400)) h = h->head;
  if (!prsLive(h)) return root();
  PrsFrame* r = prsReading(h);
  int index = prsTemplateSlot(&node->phrase);
  if (!r || index < 0 || index >= r->slotCount) return nullptr;
  PrsSlot& s = r->slots[index];
  s.filler = node;
  s.currentCost = static_cast<short>(prsIsNoun(node) ? 0 : 100);
  node->attached = 1;
  return h;
}

// Order matters: marks and special modes are settled first, then remembered alternatives, then the
// particle rules. gSearch.candidate is moved to the first possible head before the rules run,
// since they all start from it.
PrsNode* chooseHead(PrsNode* p, int mode) {
  PrsFrame* r = prsReading(p);
  if (r && r->prepositionalMark && !(p->nodeFlags & 0x400000)) return nullptr;
  PrsNode* cand = gSearch.candidate;
  // Retry 9 applies no grammar: a node hangs on the one placed before it, apart from template
  // parts, so a structure can be finished when the rules give none.
  if (gSearch.retry == 9 && prsLive(cand)) {
    if (p->phrase.flags & 0x200) {
      PrsNode* t = templateHead(p);
      if (t) gSearch.candidate = t;
    } else if (p->phrase.flags & 0x100) {
      PrsNode* u = cand;
      while (prsLive(u) && !(u->phrase.flags & 0x300)) u = u->head;
      gSearch.candidate = prsLive(u) ? u : root();
    }
    return gSearch.candidate;
  }
  // Nothing suitable is placed yet, so the node goes under the root, provided its class suits the
  // mark kind, or the mode when it has no mark kind.
  if (!prsLive(cand)) {
    int kind = p->markKind > 0 ? p->markKind : mode;
    if ((p->nodeFlags & 4) && kind > 0 && !prsMarkKindFits(kind, p)) return nullptr;
    if (p->conjunctiveWord == 1318) return nullptr;
    return root();
  }
  int kind = p->markKind;
  if (kind > 0 && !prsMarkKindFits(kind, p)) return nullptr;
  if (p->phrase.flags & 0x200 && gSearch.templateMode) return templateHead(p);
  // A conjunction still without dependents is passed over: the node joins the conjunction's head
  // and is marked as coordinated with it.
  if (prsIsConjunction(cand) && !prsFirstDependent(cand)) {
    PrsNode* h = cand->head;
    if (prsLive(h)) coordinationMarks(p, h);
    return prsLive(h) ? h : root();
  }
  if (p->backtrackState == 2 && p->alternativeHead) {
    p->relationFlags |= 0x1000000;
    return p->alternativeHead;
  }
  if (!bare(p)) {
    PrsNode* c = prsFindHead(p, cand, 0);
    if (!prsLive(c)) return root();
    gSearch.candidate = c;
    switch (p->readingCode) {
      case 262:
      case 263:
        return nullptr;
      case 513:
        return groupParticle(p);
      case 28673:
      case 28680:
        if (p->principalFunctionWord && gSearch.retry <= 1) return nullptr;
        return dispatchNode(p);
      default:
        return dispatchNode(p);
    }
  }
  PrsNode* c = prsFindHead(p, cand, 2);
  int guard = 0;
  while (prsLive(c) && r && r->skipNounsMark && prsIsNounOr36(c) && guard++ < 4096) c = prsFindHead(p, c, 3);
  if (!prsLive(c)) return root();
  gSearch.candidate = c;
  // A slot in the touching predicate is tried before the noun rules, which would otherwise join
  // the noun to something further on.
  if (PrsNode* h = attachToPredicate(p)) return h;
  return attachDefault(p);
}

}  // namespace

PrsNode* prsLevelAncestor(PrsNode* from, PrsNode* node) {
  // Bit 1 is ignored in the comparison, so masks 0 and 1 have no level to look for. A node with
  // mask 6 matches an ancestor with mask 4, and the outermost match wins.
  if (!node || node->closingLevelMask == 0 || node->closingLevelMask == 1) return nullptr;
  PrsNode* found = nullptr;
  for (PrsNode* h = from; prsLive(h); h = h->head)
    if (h->closingLevelMask & node->closingLevelMask & ~1) found = h;
  return found;
}

int prsMarkKindFits(int kind, const PrsNode* node) {
  // From retry 2 on, any class fits any mark kind.
  if (relaxedAttempt()) return 1;
  int cls = node->phrase.cls;
  switch (kind) {
    case 8: return cls == 16;
    case 9:
    case 10: return cls == 33 || cls == 34;
    case 11: return cls == 48;
    default: return 1;
  }
}

// Clears the three bits 0x100, 0x200 and 0x400 that chooseHead and templateHead read. Right links
// are followed in a loop and left ones by recursion, so the depth grows with nesting and not with
// length.
void prsClearNodeMarks(PhraseNode* chain) {
  int guard = 0;
  for (PhraseNode* p = chain; p && guard++ < 100000; p = p->right) {
    p->flags &= ~0x700u;
    if (p->left) prsClearNodeMarks(p->left);
  }
}

// Returns 1 once the first node of the sentence is attached, and 0 when the choices run out or the
// build limit is reached. gSearch.candidate must be set before the call.
int prsBuildStructure(PrsNode* p, int mode) {
  bool isStart = true;
  int guard = 0;
  while (p && guard++ < 10000000) {
    ++gSearch.builds;
    if (gSearch.builds % 2000 == 0) prsPollAbort();
    if (gSearch.builds >= gSearch.limit) return 0;
    // The node a run starts or resumes from keeps its state, as resetting it could undo the choice
    // just made for it; the nodes after it are reset.
    if (!isStart) prsResetNode(p);
    isStart = false;
    PrsNode* head = chooseHead(p, mode);
    if (!head) {
      PrsNode* first = prsFirstDependent(root());
      // If the root's first dependent is such a punctuation node, a failed choice is attached to
      // the root instead of trying other choices.
      if (prsLive(first) && prsIsPunct16(first)) {
        head = root();
      } else {
        PrsNode* cand = nullptr;
        // What this node tried left marks on it; the walk starts afresh from it.
        if (p->builderPointer) prsReleaseSlot(p, nullptr);
        PrsNode* next = prsNextChoice(p, &cand);
        if (!next) return 0;
        // The candidate goes back along with the node, so the edge matches the place where
        // building resumes.
        gSearch.candidate = cand;
        p = next;
        isStart = true;
        continue;
      }
    }
    if (head == root()) {
      // Before a node goes to the root, a matching closing level on the edge claims it, which
      // keeps it inside its enclosing level.
      if (PrsNode* a = prsLevelAncestor(gSearch.candidate, p)) head = a;
    }
    prsAttach(p, head);
    // The node just attached becomes the start of the right edge for the one before it, so this
    // must follow prsAttach, which gives it its head.
    gSearch.candidate = p;
    PrsNode* prev = prsPrevNode(p);
    if (!prev) return 1;
    p = prev;
  }
  return 0;
}
