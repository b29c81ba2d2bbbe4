// Structure builders: the nodes are placed from the end of the sentence
// towards its beginning, and rules chosen by a node's reading code, function
// words, class and attribute class give it a head on the right edge of the
// structure built so far, most of them also putting it into a case slot.
#include <cstring>

#include "engine/err.h"
#include "engine/gen_determiners.h"
#include "engine/hdl.h"
#include "engine/prs_prep.h"
#include "engine/prs_search.h"
#include "engine/sem.h"

namespace {

PrsNode* root() { return gSearch.root; }
PrsNode* relaxed() { return gSearch.relaxedRoot; }
bool firstAttempt() { return gSearch.retry == 0; }
bool relaxedAttempt() { return gSearch.retry >= 2; }

bool ordinary(const PrsNode* n) {
  const PrsFrame* r = prsReading(n);
  return !r || !r->prepositionalMark;
}

bool adjacent(const PrsNode* node, const PrsNode* head) { return node->phrase.end + 1 >= head->phrase.start; }

bool hasAdnominal(const PrsNode* n) { return n->adnominalConjunctiveWord || n->adnominalWord; }

// No particle, conjunctive or adnominal word (auxiliaries belong to the
// predicate itself).
bool noFunctionWords(const PrsNode* n) {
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
  walk(node, from, option, [&](PrsNode* h) {
    if ((prsIsPredicate(h) || ((option & 0x80) && h->phrase.cls == 34)) && ordinary(h)) found = h;
    return false;
  });
  return found;
}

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

PrsNode* findNounHead(PrsNode* from, int option, PrsNode* node) {
  return walk(node, from, option, [&](PrsNode* h) {
    if (!prsIsNounOr36(h) && !((option & 0x200) && h->readingCode == 28679)) return false;
    if (h->attributeClass == 24 && !(option & 0x100) && node->readingCode != 28673 && !relaxedAttempt()) return false;
    return true;
  });
}

int prsCoordStrength(const PrsNode* n) {
  if (!n) return 9;
  if (n->head) {
    const PrsFrame* hr = prsReading(n->head);
    if (hr && hr->coordinationEndMark) return 1000;
  }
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

// Where a modifier of a coordinated noun goes: up to the last member of the
// coordination when the members are bound at least as closely as `required`
// (a smaller strength binds closer), so that it modifies the whole of it.
PrsNode* prsSkipCoordinated(PrsNode* head, int required) {
  if (!prsLive(head)) return head;
  if (prsFollowedByComma(head)) {
    PrsNode* above = head->head;
    if (prsLive(above) && !adjacent(head, above)) return head;
  }
  PrsNode* h = head;
  int guard = 0;
  while (prsLive(h) && (h->relation & 0xE) && prsLive(h->head) && guard++ < 4096) h = h->head;
  if (!prsLive(h)) return head;
  bool coordinated = h->parallelParticle || (h->relationFlags & 0xD80) || (prsLive(h->head) && prsIsConjunction(h->head));
  if (!coordinated) return head;
  while ((h->relationFlags & 0x2000) && prsLive(h->head) && (h->head->relationFlags & 0x1000) &&
         prsCoordStrength(h) <= required && guard++ < 4096)
    h = h->head;
  return h;
}

int nodeCategory(const PrsNode* n) {
  const PrsFrame* r = prsReading(n);
  return r && r->categoryCount > 0 ? r->categories[0] : 0;
}

// Category likeness of two nodes: 32767 for a shared category, else the best
// match (0 when either has none).
int prsCategorySimilarity(const PrsNode* a, const PrsNode* b) {
  const PrsFrame* ra = prsReading(a);
  const PrsFrame* rb = prsReading(b);
  if (!ra || !rb || !ra->categoryCount || !rb->categoryCount) return 0;
  int best = 0;
  for (int i = 0; i < ra->categoryCount; ++i) {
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
PrsNode* prsFindCoordPartner(PrsNode* node, PrsNode* from, int required) {
  if (prsIsConjunction(from) && !prsFirstDependent(from)) return from;
  PrsNode* strong = nullptr;
  PrsNode* firstOfClass = nullptr;
  walk(node, from, 0, [&](PrsNode* h) {
    if (h->phrase.cls != node->phrase.cls) return false;
    if (!firstOfClass) firstOfClass = h;
    if (!strong && prsCoordStrength(h) >= required) {
      strong = h;
      if ((h->head && prsIsConjunction(h->head)) || h->parallelParticle || (h->relationFlags & 0xD80)) return true;
    }
    return false;
  });
  return strong ? strong : firstOfClass;
}

// Common nouns (16) and adverbs (48) coordinate only with their own class;
// every other class with any other.
bool coordClassesPair(const PrsNode* a, const PrsNode* b) {
  int x = a->phrase.cls, y = b->phrase.cls;
  if (x == 16 || x == 48 || y == 16 || y == 48) return x == y;
  return true;
}

bool dependsOnRoot(const PrsNode* n) { return n->head && n->head->state == PRS_ROOT; }

// The partner of `node` in a coordination, from `from` (option 1: on up the
// chain). Two nouns score the partner's strength plus their category
// likeness; the best score is kept, 1000 or more wins at once, and a partner
// bound at least as loosely as `required` ends the search. Other pairs take
// the first fitting candidate: like principal function words score 5, any
// other non-conjunction 0; with option 8 a node before "、" wants a partner
// before "、" too (or one at the top), the first one refused by that alone
// is the fallback (score -1).
PrsNode* prsCoordPartner(PrsNode* node, PrsNode* from, int required, int options, int* score) {
  PrsNode* best = nullptr;
  int bestScore = 0;
  PrsNode* fallback = nullptr;
  bool node4x = prsIs4x(node->attributeClass);
  bool commaWanted = (options & 8) && prsFollowedByComma(node);
  PrsNode* c = from;
  int guard = 0;
  while (prsLive(c) && guard++ < 4096) {
    if (coordClassesPair(node, c)) {
      if (prsIsNoun(node) && prsIsNoun(c)) {
        int s = prsCoordStrength(c);
        int v = s + prsCategorySimilarity(node, c);
        if (!best || v > bestScore) {
          best = c;
          bestScore = v;
        }
        if (v >= 1000 || s >= required) break;
      } else if (best) {
        // A pair of nouns was found: nothing beyond a noun member competes.
        break;
      } else if (prsIs4x(c->attributeClass)) {
        if (node4x) {
          *score = 0;
          return c;
        }
      } else if (prsIsPredicate(c) && node->principalFunctionWord > 256 &&
                 c->principalFunctionWord == node->principalFunctionWord) {
        *score = 5;
        return c;
      } else if (!prsIsConjunction(c)) {
        if (!(c->state == PRS_WRAPPER && (c->phrase.flags & 0x800)) && !node4x) {
          if (!commaWanted || prsFollowedByComma(c) || dependsOnRoot(c)) {
            *score = 0;
            return c;
          }
          if (!fallback) fallback = c;
        }
      } else if (prsIsConjunction(node)) {
        *score = 0;
        return c;
      }
    }
    if (!(options & 1)) break;
    c = prsFindHead(node, c, 1);
  }
  if (best) {
    *score = bestScore;
    return best;
  }
  *score = -1;
  return fallback;
}


bool readingHolds(const PrsFrame* r, int category) {
  for (int i = 0; r && i < r->categoryCount; ++i)
    if (r->categories[i] == category) return true;
  return false;
}

PrsNode* attachToHead(PrsNode* node);
bool sahenStemVerb(const PrsNode* n);
PrsNode* attachNominal(PrsNode* node);
PrsNode* dispatchParticle(PrsNode* node);
PrsNode* attachAlso(PrsNode* node);
PrsNode* attachParallel(PrsNode* node);
PrsNode* attachTo(PrsNode* node);
PrsNode* attachFrom(PrsNode* node);
PrsNode* attachNo(PrsNode* node);
PrsNode* attachComma(PrsNode* node);

PrsNode* attachAdverbial(PrsNode* node) {
  PrsFrame* r = prsReading(node);
  PrsNode* cand = gSearch.candidate;
  int limit = 10000;
  if (node->readingCode == 28673) limit = firstAttempt() ? 0 : (gSearch.retry == 1 ? 20 : 10000);
  if (prsLive(cand) && cand->phrase.start > node->phrase.end + limit) return relaxed();
  if (r && r->modifierOnlyMark) return prsLive(cand) && cand->phrase.cls == 33 && (cand->phrase.flags & 2) ? cand : relaxed();
  int pc = r ? r->positionCode : 0;
  if (prsLive(cand) && !prsFollowedByComma(node) && adjacent(node, cand)) {
    bool fits = ((pc == 2 || pc == 3) && prsIsAdverb(cand)) || (pc == 4 && prsIsNounOr36(cand)) ||
                (pc == 6 && cand->attributeClass == 24);
    if (fits && (cand->closingLevelMask & node->closingLevelMask || !cand->closingLevelMask)) return cand;
  }
  if (pc == 5 && prsFollowedByComma(node)) {
    if (PrsNode* h = findLastPredicate(cand, 0, node)) return h;
  }
  PrsNode* h = findPredicate(cand, 0, node);
  if (!h) return relaxed();
  if (h->phrase.start > node->phrase.end + limit) return relaxed();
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
  if (!prsLive(cand) || !adjacent(node, cand)) return nullptr;
  if (node->readingCode == 28674 && firstAttempt()) {
    PrsNode* before = prsPrevGroupNode(node);
    if (!prsLive(before) || !prsIsNounOr36(before)) return nullptr;
  }
  if ((prsIsPredicate(cand) || cand->attributeClass == 66) && !(cand->relationFlags & 0x1000) && prsFillSlot(node, cand))
    return cand;
  if (node->readingCode == 28674 && prsIsAdverb(cand) && prsFillLastSlot(node, cand)) return cand;
  return nullptr;
}

// A prefix of one kanji without function words (各 "each", 両 "both", 非
// "non-", 新 "new"). Written in kana it is a homograph of some other word's
// start (モロ as 両).
bool kanjiPrefix(const PrsNode* node) {
  return node->phrase.cls == LC_PREFIX && noFunctionWords(node) && !node->splitFlag && prsOneKanji(&node->phrase);
}

// A prefix whose English is a quantifier (各 "each", 全 "all").
bool quantityPrefix(const PrsNode* node) {
  const PrsFrame* r = prsReading(node);
  const EnglishWordInfo* e = r && r->sense ? prsChosenEnglish(r->sense) : nullptr;
  return e && genIsQuantifier(e->text);
}

// The default rule of most nodes.
PrsNode* attachDefault(PrsNode* node) {
  if (prsIsAdverb(node)) return attachAdverbial(node);
  PrsNode* cand = gSearch.candidate;
  // A prefix standing on its own (各 before ファイル, 非 before 標準) belongs
  // to the noun written right after it ("each file", "non-standard"), never
  // to the predicate.
  if (kanjiPrefix(node) && prsLive(cand) && adjacent(node, cand) && prsIsNoun(cand)) return cand;
  bool sahenStem = node->phrase.cls == 33 && (node->phrase.flags & 2) && (node->phrase.flags & 8) &&
                   node->state != PRS_WRAPPER && prsKind(node) == 0 && noFunctionWords(node);
  if (sahenStem && prsLive(cand) && cand->phrase.cls == 33 && (cand->phrase.flags & 2)) return attachToHead(node);
  if (!plainPredicate(node) && !bare(node) && !hasAdnominal(node) &&
      (!prsIs4x(node->attributeClass) || prsKind(node) == 2)) {
    if (node->caseParticle == 265) return cand;
    return attachToHead(node);
  }
  if (sahenStem && (firstAttempt() || (gSearch.retry == 1 && (node->phrase.end < cand->phrase.start || !prsIsNoun(cand)))))
    return relaxed();
  return attachNominal(node);
}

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
bool prsHeadAcceptsTopic(const PrsNode* h) {
  const PrsFrame* r = prsReading(h);
  if (r && r->relativeValue == 1 && h->relationType != 18) return false;
  PrsNode* above = h->head;
  // Not under a "は" phrase whose noun takes "で", "から" or "により".
  if (prsLive(above) && above->readingCode == 513 &&
      (above->caseParticle == 260 || above->caseParticle == 263 || above->caseParticle == 267))
    return false;
  if (!prsIsPredicate(h) && h->phrase.cls != 34) return true;
  if (!prsLive(above)) return true;
  if (prsIsNounOr36(above)) return false;
  if (h->conjunctiveWord || h->secondConjunctiveWord || h->adverbialParticle || h->adnominalConjunctiveWord)
    return false;
  int k = prsKind(h);
  if (!prsFollowedByComma(h) && !(k & (2 | 0x10))) return true;
  // A coordinate clause (continuative form) keeps its own topic when the
  // clause after it has one: 彼は本を読み、私は手紙を書く.
  if (!(k & 2) || (k & 0x10)) return false;
  for (PrsNode* d = prsFirstDependent(above); d; d = prsNextDependent(d))
    if (d != h && prsLive(d) && d->bindingParticle == 513 && d->phrase.start >= h->phrase.end) return true;
  return false;
}

// A bare verbal-noun stem paired by a conjunction with a later predicate
// (設定または取得する): the phrases before it belong to both verbs, so they
// go to the later one first.
bool sharesArguments(const PrsNode* h) {
  if (!sahenStemVerb(h) || !noFunctionWords(h) || !prsLive(h->head) || !prsIsConjunction(h->head)) return false;
  const PrsNode* joined = h->head->head;
  return prsLive(joined) && prsIsPredicate(joined);
}

PrsNode* attachToHead(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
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
    PrsNode* first = findPredicateHead(cand, 260 | bit128, node);
    const PrsFrame* own = prsReading(node);
    if (own && (own->frameFlags & 0x20) && firstAttempt()) {
      // A word that asks for a negative predicate goes up to one: a head
      // marked negative, or a plain predicate right under one (also through
      // a "は" noun).
      if (!first) return nullptr;
      PrsNode* h = first;
      int guard = 0;
      while (prsLive(h) && guard++ < 4096) {
        if (h->builderFlags & 1) break;
        PrsNode* above = h->head;
        if (plainPredicate(h) && prsLive(above) &&
            ((above->builderFlags & 1) ||
             (above->readingCode == 513 && prsLive(above->head) && (above->head->builderFlags & 1))))
          break;
        h = prsFindHead(node, h, 261 | bit128);
      }
      if (!prsLive(h)) return nullptr;
      first = h;
    } else if (!first) {
      if (bit128) return relaxed();
      first = findPredicateHead(cand, 388, node);
      if (!first) return relaxed();
      if (first->phrase.cls == 34 && (first->phrase.flags & 8)) return first;
    }
    if (ordinary(first)) {
      if (node->caseParticle == 269 || node->caseParticle == 270) return first;
      // A place with "で" is the scene of the nearest predicate, an adjunct
      // rather than a slot filler.
      const PrsFrame* nr = prsReading(node);
      if (node->caseParticle == 260 && nr && semFindClass(nr->categoryCount, nr->categories) == SEM_LOC) {
        node->caseParticle = 270;
        if (node->principalFunctionWord == 260) node->principalFunctionWord = 270;
        return first;
      }
    }
    bool onlyHa = node->bindingParticle == 513 && node->caseParticle <= 256 && !node->conjunctiveWord;
    PrsNode* remembered = nullptr;
    bool wrapperRefused = false;
    PrsNode* h = first;
    int guard = 0;
    while (prsLive(h) && guard++ < 4096) {
      if (sharesArguments(h)) {
        // Taken by the later verb when it has the slot; else the stem's own
        // (ファイルを削除またはフォルダを変更する).
        PrsNode* joined = h->head->head;
        bool topicOk = relaxedAttempt() || node->bindingParticle != 513 || prsHeadAcceptsTopic(joined);
        if (topicOk && prsFillSlot(node, joined)) return joined;
        if (gSearch.deferredHead) return nullptr;
      }
      if (bit128 && h->attributeClass == 66) return h;
      if (h->state == PRS_WRAPPER) {
        // A wrapper (a split copula or expression) takes the node into the
        // first slot of the reading it wraps.
        int w = prsFillWrapperSlot(node, h);
        if (w == 1) return h;
        wrapperRefused = w < 0;
      } else if (prsIsPredicate(h) || h->phrase.cls == 34) {
        bool topicOk = relaxedAttempt() || node->bindingParticle != 513 || prsHeadAcceptsTopic(h);
        if (topicOk && prsFillSlot(node, h)) return h;
        if (gSearch.deferredHead) return nullptr;
        if (onlyHa && !remembered && ordinary(h)) remembered = h;
      }
      h = prsFindHead(node, h, 261 | bit128);
    }
    if (remembered && remembered != first) {
      node->alternativeHead = remembered;
      node->backtrackState = 1;
    }
    const PrsFrame* fr = prsReading(first);
    if (fr && fr->prepositionalMark) return relaxed();
    if (node->caseParticle == 257 || node->caseParticle == 258) return relaxedAttempt() ? first : relaxed();
    if (node->bindingParticle == 513 && !relaxedAttempt()) {
      // A topic without a slot: the first predicate that closes a clause.
      PrsNode* t = first;
      int g = 0;
      while (prsLive(t) && !prsHeadAcceptsTopic(t) && g++ < 4096) t = findPredicateHead(t, 0x105, node);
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
    if (PrsNode* v = findVerbHead(first, 0, node)) return v;
    if (wrapperRefused && first->state == PRS_WRAPPER && (first->phrase.flags & 0x800)) return relaxed();
    return first;
  }
  if (prsIsPredicate(node)) {
    int option = prsFollowedByComma(node) ? 8 : 0;
    PrsNode* first = findVerbHead(cand, option, node);
    if (!first) first = findPredicateHead(cand, option, node);
    if (!first) return relaxed();
    if (firstAttempt() && first->state == PRS_WRAPPER && (first->phrase.flags & 0x800)) return nullptr;
    PrsNode* lastReached = first;
    if (node->relationType == 0) {
      if (sahenStemVerb(node)) {
        if (prsFillSlot(node, first)) {
          if (first->readingCode == 774) node->relationFlags |= 0x800000;  // だけ
          return first;
        }
      } else if (node->phrase.cls == 34 && prsKind(node) == 2) {
        // A continuative adjective goes on up to a head whose slot takes it
        // within its clause.
        if (prsFillSlot(node, first)) return first;
        if (!(node->phrase.flags & 0x20)) {
          PrsNode* h = first;
          int guard = 0;
          while (prsLive(h) && !prsIsClauseEnding(h) && guard++ < 4096) {
            h = prsFindHead(node, h, option | 1);
            if (!prsLive(h)) break;
            if (h->readingCode != 28679 && prsFillSlot(node, h)) return h;
          }
        }
      } else if ((node->phrase.cls == 33 && node->phrase.funcCount == 0 &&
                  (prsKind(node) == 2 || (node->phrase.flags & 0x2000))) ||
                 node->principalFunctionWord == 1313 ||
                 (node->principalFunctionWord == 513 && node->conjunctiveWord == 1313)) {
        if (prsFillSlot(node, first)) return first;
      }
    } else if (prsFillSlot(node, first)) {
      return first;
    }
    if (node->relationType == 1) {
      PrsNode* h = walk(node, first, option | 1, [&](PrsNode* x) { return x->phrase.cls == 33 && prsFillSlot(node, x); });
      if (h) return h;
      // A frame without any clause slot cannot take the clause at all (the
      // dictionary lacks the frame): the clause still depends on the verb.
      if (!hasClauseSlot(first)) return first;
      if (firstAttempt()) return nullptr;
      if (gSearch.retry == 1 && !(first->state == PRS_WRAPPER && (first->phrase.flags & 0x800))) return nullptr;
      return first;
    }
    if (node->relationType != 5 && node->relationType != 0) {
      PrsNode* h = first;
      int guard = 0;
      while (prsLive(h) && !prsIsClauseEnding(h) && guard++ < 4096) {
        h = prsFindHead(node, h, option | 1);
        if (!prsLive(h)) break;
        if (h->phrase.cls == 33) {
          if (prsFillSlot(node, h)) return h;
        }
      }
    }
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

// A modifier of a noun: the noun heads up the chain for a modifier with
// function words or a clause; compounds and appositions for a bare noun.
PrsNode* attachNominal(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (!bare(node)) {
    PrsNode* h = findNounHead(cand, 512, node);
    int guard = 0;
    while (h && guard++ < 4096) {
      if ((node->flags3 & 1) && h->state != 8) return nullptr;
      if (h->state == 8 && !(node->flags3 & 1)) {
        h = findNounHead(h, 513, node);
        continue;
      }
      if (h->readingCode != 28679 || prsFillOpenSlot(node, h)) break;  // a formal noun's open slot
      h = findNounHead(h, 513, node);
    }
    if (!h) return relaxed();
    if (node->readingCode == 28673 && node->phrase.end + 1 < h->phrase.start) {
      for (PrsNode* d = prsFirstDependent(h); d; d = prsNextDependent(d))
        if (!bare(d)) return relaxed();
    }
    PrsFrame* r = prsReading(node);
    if (!prsIsPredicate(node) && node->attributeClass != 66) {
      if (h->readingCode == 515) return relaxed();
      if (prsIs4x(node->attributeClass) && r) {
        // An adjective in the attributive use: its own first slot holds a
        // copy of the noun it modifies.
        r->relativeValue = 1;
        prsSetSlotLink(node, makeProxy(h, node));
        return h;
      }
      if (prsIsNoun(node) && prsIsNoun(h)) prsFillNounLastSlot(node, h);
      return h;
    }
    // A predicate that modifies the noun: a relative clause.
    if (!relaxedAttempt() && h->readingCode == 28674) return relaxed();
    if ((h->relationFlags & 0x67) && prsFirstDependent(h)) return relaxed();
    if (r && r->noModifierMark) return relaxed();
    if (!r) return h;
    if (!(firstAttempt() && h->attributeClass == 18 && (h->caseParticle == 265 || h->adnominalWord == 2306))) {
      h = prsSkipCoordinated(h, node->phrase.cls == 34 ? 2 : 8);
      if (r->relativeValue == 0) {
        // Decided once per attachment: a retry of the same head comes back
        // with value 2 already set.
        int value = 1;
        if (h->relationFlags & 0x10) {
          value = 2;
          node->slotAttribute = h->slotAttribute;
        } else if (h->readingCode == 516 || (node->adnominalConjunctiveWord == 1799 && h->readingCode == 513) ||
                   node->relationType == 17 || node->relationType == 18) {
          value = 2;
        }
        r->relativeValue = static_cast<short>(value);
      }
      if (r->relativeValue == 1) {
        PrsNode* proxy = makeProxy(h, node);
        if (r->slotCount > 0) {
          bool filled;
          if (node->attributeClass == 66) filled = prsSetSlotLink(node, proxy) != 0;
          else filled = !(h->readingCode == 515 && (h->relationFlags & 0x8000000)) && prsFillSlot(proxy, node) != 0;
          if (filled) {
            proxy->nodeFlags |= 0x10000000;
          } else {
            node->builderPointer = nullptr;
            poolFreeNode(proxy);
            r->relativeValue = 2;
          }
        }
      }
    }
    if (r->relativeValue == 2 && (node->flags3 & 1)) return nullptr;
    if (h->readingCode == 513) h->relationFlags |= r->relativeValue == 1 ? 4 : 2;
    if (h->readingCode == 515) h->relationFlags |= r->relativeValue == 1 ? 0x40 : 0x20;
    return h;
  }
  // Bare nouns: compounds and appositions.
  bool person = false;
  PrsNode* start;
  if (firstAttempt()) {
    start = cand;
    if (prsLive(cand) && cand->attributeClass == 66) {
      start = cand->head;
      person = true;
    }
  } else {
    start = findNounHead(cand, 256, node);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    PrsNode* h = start;
    int guard = 0;
    while (prsLive(h) && prsIsNounOr36(h) && h->readingCode != 515 && guard++ < 4096) {
      if (h->relation == 2) {
        h = prsFindHead(node, h, 1);
        continue;
      }
      PrsFrame* nr = prsReading(node);
      PrsNode* fd = prsFirstDependent(h);
      if (person || (fd && fd->attributeClass == 66) || (h->nodeFlags & 0x20) || (h->phrase.flags & 0x40000) ||
          (node->nodeFlags & 0x800) || node->nextSegmentStart > 0 ||
          (h->attributeClass == 24 && h->readingCode != 28674) || prsFillNounSlot(node, h) ||
          (nr && nr->slotCount > 0)) {
        node->relation = 4;
        return h;
      }
      if (gSearch.retry > 0 || h->phrase.start <= node->phrase.end + 3 || (fd && (fd->relation & 0xE))) {
        node->relation = 2;
        return h;
      }
      h = prsFindHead(node, h, 1);
    }
    if (attempt == 0) {
      if (PrsNode* r = attachToHead(node)) return r;
      start = findNounHead(cand, 256, node);
      person = false;
    }
  }
  return relaxed();
}

bool sahenStemVerb(const PrsNode* n) {
  return n->phrase.cls == 33 && (n->phrase.flags & 2) && (n->phrase.flags & 8) && n->state != PRS_WRAPPER &&
         prsKind(n) == 0;
}

// Xの: the slot of an adjacent predicate that asks for an の phrase (a formal
// noun's open slot, an attributive form), else the noun it modifies.
PrsNode* attachNo(PrsNode* node) {
  node->adnominalWord = 0;
  PrsNode* cand = gSearch.candidate;
  if (!prsIsNounOr36(node)) return findNounHead(cand, 0, node);
  if (prsLive(cand) && adjacent(node, cand) && !(cand->relationFlags & 0x1000) && !sahenStemVerb(cand)) {
    bool open = cand->readingCode == 28679;
    bool tried = false;
    if (cand->phrase.cls == 33) {
      if (open) {
        tried = true;
        if (prsFillOpenSlot(node, cand)) return cand;
      } else if ((prsKind(cand) & 8) || (cand->relationFlags & 0x800000) || (cand->nodeFlags & 0x10000)) {
        tried = true;
        if (prsFillSlot(node, cand)) return cand;
      }
    } else if (cand->phrase.cls == 34 && (open || (prsKind(cand) & 8))) {
      tried = true;
      if (open ? prsFillOpenSlot(node, cand) : prsFillSlot(node, cand)) return cand;
    }
    if (tried && gSearch.deferredHead) return nullptr;
  }
  PrsNode* found = nullptr;
  walk(node, cand, 0, [&](PrsNode* x) {
    if (!prsIsNounOr36(x)) return false;
    if (x->attributeClass == 24 && (firstAttempt() || (gSearch.retry == 1 && (node->phrase.flags & 4)))) return false;
    // An の phrase binds as closely as an adjective: XのAとYのB keeps Xの
    // with A; only closer-bound members are passed over.
    PrsNode* y = prsSkipCoordinated(x, 2);
    if (gSearch.retry > 1 || prsFillNounLastSlot(node, y)) found = y;
    return found != nullptr;
  });
  if (found) {
    node->adnominalWord = 2306;
    return found;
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
    if (h->state == PRS_WRAPPER) {
      if (h->expressionCode == 3585 && prsFillWrapperSlot(node, h) == 1) return h;
    } else if ((h->phrase.cls == 33 || h->phrase.cls == 34) && !hasAdnominal(node) && !(h->relationFlags & 0x1000)) {
      if (prsFillSlot(node, h)) return h;
    } else if (prsIsNounOr36(h) && !node->bindingParticle && !remembered) {
      // Nouns coordinate with nouns of a like category ("父と母", "服と靴");
      // otherwise the と phrase is the partner of the predicate
      // ("友達と映画を見る", "犬と公園で遊ぶ").
      if (!nodeCategory(node) || !nodeCategory(h) || prsCategorySimilarity(node, h) > 0 || gSearch.retry > 0) {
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
  return r ? r : relaxed();
}

PrsNode* attachFrom(PrsNode* node) {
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
  int score = 0;
  PrsNode* p = prsCoordPartner(node, gSearch.candidate, 4, 1, &score);
  if (!p) return relaxed();
  if (node->parallelParticle == 1026) node->relationFlags |= (p->nodeFlags & 0x8000) ? 0x100 : 0x80;
  coordinationMarks(node, p);
  return p;
}

// A noun used as an adverbial (昨日、今日、毎日): one of its readings has the
// skip-nouns mark. Any reading counts, not only the current one: the same
// word often comes a second time from another dictionary without the mark,
// and that copy must not coordinate where the marked one would not.
bool adverbialNoun(const PrsNode* n) {
  if (!prsIsNounOr36(n) || !n->readings) return false;
  for (int i = 0; i < n->readingCount; ++i)
    if (n->readings[i].skipNounsMark) return true;
  return false;
}

PrsNode* attachComma(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (adverbialNoun(node)) {
    // It qualifies the predicate and is no member of a coordination with
    // the next noun; only when no predicate takes it does the coordination
    // below remain.
    if (PrsNode* h = attachToHead(node)) return h;
  }
  if (prsIsNounOr36(node)) {
    PrsNode* p = prsFindCoordPartner(node, cand, 6);
    if (!p) p = findNounHead(cand, 0, node);
    if (!p) return relaxed();
    node->relationFlags |= 0x400;
    coordinationMarks(node, p);
    return p;
  }
  if (prsIsPredicate(node) && (prsKind(node) == 0 || (prsKind(node) & 8)) && noFunctionWords(node))
    return attachDefault(node);
  if (prsIsPredicate(node) && !hasAdnominal(node) && node->caseParticle != 265) {
    // A clause before "、" pairs with the next clause that also ends in
    // "、" or closes the sentence.
    int score = 0;
    PrsNode* p = prsCoordPartner(node, cand, 6, 9, &score);
    if (!p) return relaxed();
    bool listed = p->parallelParticle || (p->relationFlags & 0xD80) || (prsLive(p->head) && prsIsConjunction(p->head));
    node->relationFlags |= listed ? 0x800 : 0x80;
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

// The first predicate of state 3 up the chain whose wrapped reading takes the
// node (first attempt only), else the head rule.
PrsNode* attachWrapped(PrsNode* node) {
  if (firstAttempt()) {
    PrsNode* w = walk(node, gSearch.candidate, 0, [](PrsNode* h) { return h->state == PRS_WRAPPER; });
    if (w && prsIsPredicate(w) && prsFillWrapperSlot(node, w) == 1) return w;
  }
  return attachToHead(node);
}

// A noun coordinated by node flag 0x8000 (a "など" or "も" member): a bare
// noun right before its partner goes with it.
PrsNode* attachCoordNoun(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (bare(node) && node->phrase.funcCount == 0 && prsLive(cand) && adjacent(node, cand)) {
    if (PrsNode* p = prsFindCoordPartner(node, cand, 6)) {
      node->relationFlags |= 0x4000000;
      return p;
    }
  }
  return attachDefault(node);
}

PrsNode* dispatchParticle(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (node->bindingParticle == 514) return attachAlso(node);
  if (node->state == 8) return attachWrapped(node);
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
  if (node->conjunctiveWord == 1318) {
    // A clause ending in the "or" か: under a に phrase the usual rules; any
    // other clause (AであるかBでない) goes with the next predicate, so that
    // the sentence keeps an analysis.
    if (prsLive(cand) && cand->readingCode == 259) return attachDefault(node);
    if (PrsNode* h = findPredicate(cand, 0, node)) return h;
    return relaxed();
  }
  if (node->nodeFlags & 0x8000) return attachCoordNoun(node);
  if (node->relationType == 5) return prsLive(cand) && cand->readingCode == 259 ? nullptr : attachDefault(node);
  if (!node->principalFunctionWord && prsFollowedByComma(node) && !prsIsAdverb(node)) return attachComma(node);
  if (!node->principalFunctionWord && node->punctuationCode == 0xC03 && prsIsNoun(node) && prsLive(cand) &&
      prsIsNoun(cand)) {
    node->relationFlags |= 8;
    coordinationMarks(node, cand);
    return cand;
  }
  return attachDefault(node);
}

// Degree nouns (reading codes 28682, 28683): "でも" and "も" forms go by the
// reading's marks; a reading that needs such a particle and lacks it has no
// head before the relaxed attempts.
PrsNode* attachDegreeNoun(PrsNode* node) {
  const PrsFrame* r = prsReading(node);
  int flags = r ? r->frameFlags : 0;
  if (node->principalFunctionWord == 771) {
    if (!(flags & 2)) return relaxed();
    node->relationFlags |= 0x200000;
    return attachDefault(node);
  }
  if (node->bindingParticle == 514) {
    if (!(flags & 0x81)) return relaxed();
    node->relationFlags |= 0x80000;
    return attachDefault(node);
  }
  if (flags & 3) return relaxed();
  return dispatchParticle(node);
}

// Degree adjectives: the particle rules; a noun head that took the "も" or
// "でも" of the phrase gets the degree marks instead.
PrsNode* attachDegreeAdjective(PrsNode* node) {
  PrsNode* h = dispatchParticle(node);
  if (!prsLive(h) || !prsIsNoun(h)) return h;
  const PrsFrame* r = prsReading(node);
  int flags = r ? r->frameFlags : 0;
  if ((flags & 0x81) && (h->relationFlags & 0x8000)) h->relationFlags = (h->relationFlags & ~0x8000) | 0x80000;
  else if ((flags & 2) && h->principalFunctionWord == 771) h->relationFlags |= 0x200000;
  return h;
}

// A quantity with "も", "しか" or "だけ" before the noun it counts
// (二人も学生が来た): that noun, when a person counter goes with a person
// and any other counter with anything else.
PrsNode* attachNumeral(PrsNode* node) {
  int pw = node->principalFunctionWord;
  PrsNode* cand = gSearch.candidate;
  if ((pw == 514 || pw == 772 || pw == 774) && prsLive(cand) && adjacent(node, cand) && prsIsNoun(cand) &&
      (cand->principalFunctionWord == 257 || cand->principalFunctionWord == 258) && cand->readingCode == 0) {
    const PrsFrame* r = prsReading(node);
    if (r && r->categoryCount >= 2) {
      bool person = r->categories[1] == SEM_HUM;
      if (person == readingHolds(prsReading(cand), SEM_HUM)) return cand;
    }
  }
  return dispatchParticle(node);
}

// Readings with flag 1 (words that need "も"): only a "も" phrase, and for
// reading code 28673 or attribute class 65 only under a "も" noun of a pair.
// Refused nodes go to the root in the relaxed attempts: a sentence whose
// only reading of a word lacks its "も" is still analysed.
PrsNode* attachReading1(PrsNode* node) {
  if (node->readingCode == 28673 || node->attributeClass == 65) {
    PrsNode* h = dispatchParticle(node);
    if (prsLive(h) && prsIsNoun(h) && h->bindingParticle == 514 && (h->relationFlags & 0x8000)) {
      h->relationFlags = (h->relationFlags & ~0x8000) | 0x80000;
      return h;
    }
    return relaxed();
  }
  return node->bindingParticle == 514 ? dispatchParticle(node) : relaxed();
}

PrsNode* attachSplit(PrsNode* node) {
  // Split-off parts: the partner head left by the node split.
  PrsNode* cand = gSearch.candidate;
  int want = node->relation == 16 ? 3 : 3 + ((node->state >> 8) & 0xF);
  if (prsLive(cand) && (cand->state & 0xFF) == want) {
    PrsFrame* cr = prsReading(cand);
    if (cr && cr->partner == node && cr->slotCount > 0) {
      // The split marked the slot its partner fills (the complement of a
      // copula, the clause of a causative); the other slots stay open for
      // the subject and the rest.
      int k = 0;
      while (k < cr->slotCount && cr->slots[k].taken != 1) ++k;
      if (k == cr->slotCount) k = 0;
      PrsSlot& s = cr->slots[k];
      s.filler = node;
      s.currentCost = 10;
      s.taken = 1;
      if (node->relation == 16) {
        const PrsFrame* own = prsReading(node);
        s.categories[0] = static_cast<short>(own && own->categoryCount > 0 ? own->categories[0] : 61);
        if (s.categoryCount < 1) s.categoryCount = 1;
      }
      node->attached = 1;
    }
    return cand;
  }
  return relaxed();
}

PrsNode* dispatchNode(PrsNode* node) {
  if (node->relation == 16 || (node->state & 0xF00)) return attachSplit(node);
  const PrsFrame* r = prsReading(node);
  int code = node->readingCode;
  if (code == 28682 || code == 28683) {
    if (prsIsNoun(node)) return attachDegreeNoun(node);
    if (node->phrase.cls == 34) return attachDegreeAdjective(node);
    return dispatchParticle(node);
  }
  int flags = r ? r->frameFlags : 0;
  if (flags & 1) return attachReading1(node);
  if ((flags & 0x100) && (node->bindingParticle == 514 || node->adverbialParticle == 771)) return nullptr;
  if (node->attributeClass == 24) return attachNumeral(node);
  return dispatchParticle(node);
}

// "は" after a "すら", "さえ", "でも" or "しか" phrase: the two make one
// grouped expression on that phrase, which takes the "は" node.
PrsNode* groupParticle(PrsNode* node) {
  PrsNode* cand = gSearch.candidate;
  if (prsLive(cand)) {
    int pw = cand->principalFunctionWord;
    int code = 0;
    switch (cand->readingCode) {
      case 769: code = pw == 257 ? 57375 : pw == 513 ? 57376 : pw == 514 ? 57377 : 0; break;
      case 770: code = pw == 257 ? 57378 : pw == 513 ? 57379 : pw == 514 ? 57380 : 0; break;
      case 771: code = pw == 259 ? 57381 : 0; break;
      case 772: code = pw == 259 ? 57382 : 0; break;
      default: break;
    }
    if (code) {
      cand->expressionCode = static_cast<short>(code);
      prsFillSlot(node, cand);
      cand->relationFlags |= 8;
      node->relationFlags |= 1;
      node->attached = 1;
      return cand;
    }
  }
  return dispatchNode(node);
}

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

// Set by the pairing rule: the previous phrase, placed next under the node
// just paired.
PrsNode* gPairedNext = nullptr;

// The pairing rule and its fallback change a node's class for the structure
// being built; the phrase's own class comes back when the node is placed
// anew (builder data word 1 holds it, plus 1, while changed).
void setBuilderClass(PrsNode* n, int cls) {
  if (!n->builderData[1]) n->builderData[1] = static_cast<short>(n->phrase.cls + 1);
  n->phrase.cls = static_cast<short>(cls);
}

// The cost drops of the pairing rule, undone when the node is placed anew
// (a later head for the same reading must not lower it twice). An entry
// whose reading no longer holds the lowered cost was reset meanwhile.
struct CostDrop {
  PrsNode* node;
  PrsFrame* reading;
  int lowered;
  int drop;
};
constexpr int kCostDropMax = 32;
CostDrop gCostDrops[kCostDropMax];
int gCostDropNext = 0;

void lowerCost(PrsNode* n, int drop) {
  PrsFrame* r = prsReading(n);
  if (!r) return;
  for (CostDrop& d : gCostDrops)
    if (d.node == n) d.node = nullptr;  // left from an earlier search
  int lowered = r->baseCost - drop;
  if (lowered < -32000) lowered = -32000;
  gCostDrops[gCostDropNext] = CostDrop{n, r, lowered, r->baseCost - lowered};
  gCostDropNext = (gCostDropNext + 1) % kCostDropMax;
  r->baseCost = static_cast<short>(lowered);
}

void restoreBuilderClass(PrsNode* n) {
  if (!n->builderData[1]) return;
  n->phrase.cls = static_cast<short>(n->builderData[1] - 1);
  n->builderData[1] = 0;
  for (CostDrop& d : gCostDrops) {
    if (d.node != n) continue;
    if (d.reading == prsReading(n) && d.reading->baseCost == d.lowered)
      d.reading->baseCost = static_cast<short>(d.lowered + d.drop);
    d.node = nullptr;
  }
}

PrsNode* lastOfAlternative(int alt) {
  PrsNode* n = gPrep.alts[alt].first;
  int guard = 0;
  while (n && n->nextInAlternative && guard++ < 4096) n = n->nextInAlternative;
  return n;
}

constexpr int kConjunctionWord = 96;  // the class of a dictionary conjunction

// A phrase that joins the phrase before it to a later one (reading codes
// 257 to 266): the best pair of a head candidate up the chain and an
// alternative of the previous phrase makes the node a conjunction of kind
// `kind` under that candidate, with the previous phrase under the node.
PrsNode* prsAttachPaired(PrsNode* node, int kind) {
  PrsNode* previous = prsPrevGroupNode(node);
  bool possible = prsLive(previous) && node->relationType != 5 && (kind != 84 || prsIsNounOr36(previous));
  if (possible) {
    // The previous phrase's alternatives: those of the position before the
    // node, or the one phrase before it inside its own alternative.
    constexpr int kChoiceMax = 16;
    PrsNode* choices[kChoiceMax];
    int altOf[kChoiceMax];
    int count = 0;
    int position = node->positionIndex - 1;
    if (node->previousInAlternative || position < 0 || position > gPrep.lastPos) {
      choices[count] = previous;
      altOf[count++] = -1;
    } else {
      const PrsPosition& pos = gPrep.positions[position];
      for (int alt = pos.firstAlt; alt <= pos.lastAlt && count < kChoiceMax; ++alt)
        if (PrsNode* last = lastOfAlternative(alt)) {
          choices[count] = last;
          altOf[count++] = alt;
        }
    }
    PrsNode* bestHead = nullptr;
    int bestChoice = -1;
    int bestScore = -1;
    int guard = 0;
    for (PrsNode* c = gSearch.candidate; prsLive(c) && guard++ < 4096; c = prsFindHead(node, c, 1)) {
      for (int i = 0; i < count; ++i) {
        prsResetNode(choices[i]);
        int score = -1;
        if (prsCoordPartner(choices[i], c, 5, 0, &score) != c || score < 0) continue;
        // A bare verbal-noun stem right before a verbal-noun verb (not a
        // second bare stem) is its like (削除または変更した): as close a pair as
        // two nouns of one kind.
        if (sahenStemVerb(choices[i]) && noFunctionWords(choices[i]) && c->phrase.cls == 33 && (c->phrase.flags & 2) &&
            !(c->phrase.flags & 8) && adjacent(node, c))
          score = 32767;
        if (score > bestScore) {
          bestHead = c;
          bestChoice = i;
          bestScore = score;
        }
        if (score > 32766) break;
      }
      if (bestScore > 32766) break;
    }
    int chosen = bestHead ? bestChoice : (relaxedAttempt() && count > 0 ? 0 : -1);
    if (chosen >= 0 && bestHead && node->phrase.cls == kConjunctionWord && prsIsPredicate(choices[chosen]) &&
        !noFunctionWords(choices[chosen])) {
      // A conjunction word after a clause that has its own connective
      // (指定するか、あるいは…): the clauses are coordinate as they are, and
      // the word stands alone under the later one.
      setBuilderClass(node, kind);
      coordinationMarks(node, bestHead);
      return bestHead;
    }
    if (chosen >= 0) {
      PrsNode* q = choices[chosen];
      if (altOf[chosen] >= 0) gPrep.positions[position].currentAlt = static_cast<short>(altOf[chosen]);
      prsResetNode(q);
      setBuilderClass(node, kind);
      if (bestHead) {
        // The pair's score lowers the node's cost in this structure. A pair
        // of one category scores 32767: lowered by that much, the first
        // structure found would end the search whatever its other choices
        // (ファイルまたはフォルダの削除 with 削除 as a verb), so the drop
        // is capped at what still outweighs any other choice of the node.
        constexpr int kPairDropMax = 200;
        lowerCost(node, bestScore < kPairDropMax ? bestScore : kPairDropMax);
        coordinationMarks(node, bestHead);
      }
      gPairedNext = q;
      return bestHead ? bestHead : root();
    }
  }
  setBuilderClass(node, 48);
  return attachAdverbial(node);
}

// A node before a conjunction that has no dependents yet goes with the
// conjunction's head when that head is its coordination partner.
PrsNode* prsCoordWithHead(PrsNode* conjunction, int kind, PrsNode* node) {
  PrsNode* h = conjunction->head;
  if (!prsLive(h)) return nullptr;
  if (kind == 84 && !prsIsNounOr36(node)) return nullptr;
  // A bare verb stem goes under the conjunction itself (the pairing rule):
  // beside it, its "or" would be lost (削除または変更する).
  if (sahenStemVerb(node) && noFunctionWords(node)) return nullptr;
  int score = 0;
  if (prsCoordPartner(node, h, 5, 0, &score) != h) return nullptr;
  coordinationMarks(node, h);
  return h;
}

PrsNode* chooseHead(PrsNode* p, int mode) {
  gPairedNext = nullptr;
  restoreBuilderClass(p);
  PrsFrame* r = prsReading(p);
  if (r && r->prepositionalMark && !(p->nodeFlags & 0x400000)) return nullptr;
  PrsNode* cand = gSearch.candidate;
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
  if (!prsLive(cand)) {
    int kind = p->markKind > 0 ? p->markKind : mode;
    if ((p->nodeFlags & 4) && kind > 0 && !prsMarkKindFits(kind, p)) return nullptr;
    if (p->conjunctiveWord == 1318) return nullptr;
    return root();
  }
  int kind = p->markKind;
  if (kind > 0 && !prsMarkKindFits(kind, p)) return nullptr;
  if (p->phrase.flags & 0x200 && gSearch.templateMode) return templateHead(p);
  if (p->phrase.flags & 0x100) {
    // A phrase that opens a marked range depends on a node of the range.
    PrsNode* h = prsFindHead(p, cand, 2);
    if (!prsLive(h) || !(cand->phrase.flags & 0x300)) return nullptr;
    gSearch.candidate = h;
    return h;
  }
  if (prsIsConjunction(cand) && !prsFirstDependent(cand)) return prsCoordWithHead(cand, cand->phrase.cls, p);
  if (p->backtrackState == 2 && p->alternativeHead) {
    p->relationFlags |= 0x1000000;
    return p->alternativeHead;
  }
  // A prefix leads the noun written right after it, even where that noun
  // modifies a further one (非 標準 タグ: "non-standard tag"); a quantity
  // prefix counts the noun the others modify (全標準タグ: "all standard
  // tags").
  if (kanjiPrefix(p) && adjacent(p, cand) && prsIsNoun(cand)) {
    if (quantityPrefix(p))
      for (int guard = 0; guard < 64 && bare(cand) && prsLive(cand->head) && prsIsNoun(cand->head) &&
                          adjacent(cand, cand->head);
           ++guard)
        cand = cand->head;
    return cand;
  }
  if (!bare(p)) {
    PrsNode* c = prsFindHead(p, cand, 0);
    if (!prsLive(c)) return root();
    gSearch.candidate = c;
    switch (p->readingCode) {
      case 257:
      case 258:
      case 260:
        return prsAttachPaired(p, 81);
      case 259:
        return prsAttachPaired(p, 82);
      case 264:
        return prsAttachPaired(p, 83);
      case 265:
        return prsAttachPaired(p, 84);
      case 266:
        return prsAttachPaired(p, 85);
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
  if (PrsNode* h = attachToPredicate(p)) return h;
  return attachDefault(p);
}

}  // namespace

PrsNode* prsLevelAncestor(PrsNode* from, PrsNode* node) {
  if (!node || node->closingLevelMask == 0 || node->closingLevelMask == 1) return nullptr;
  PrsNode* found = nullptr;
  for (PrsNode* h = from; prsLive(h); h = h->head)
    if (h->closingLevelMask & node->closingLevelMask & ~1) found = h;
  return found;
}

int prsMarkKindFits(int kind, const PrsNode* node) {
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

void prsClearNodeMarks(PhraseNode* chain) {
  int guard = 0;
  for (PhraseNode* p = chain; p && guard++ < 100000; p = p->right) {
    p->flags &= ~0x700u;
    if (p->left) prsClearNodeMarks(p->left);
  }
}

int prsBuildStructure(PrsNode* p, int mode) {
  bool isStart = true;
  int guard = 0;
  while (p && guard++ < 10000000) {
    ++gSearch.builds;
    if (gSearch.builds % 2000 == 0) prsPollAbort();
    if (gSearch.builds >= gSearch.limit) return 0;
    if (!isStart) prsResetNode(p);
    isStart = false;
    PrsNode* head = chooseHead(p, mode);
    if (!head) {
      PrsNode* first = prsFirstDependent(root());
      if (prsLive(first) && prsIsPunct16(first)) {
        head = root();
      } else {
        PrsNode* cand = nullptr;
        // What this node tried left marks on it; the walk starts afresh from it.
        if (p->builderPointer) prsReleaseSlot(p, nullptr);
        PrsNode* next = prsNextChoice(p, &cand);
        if (!next) return 0;
        gSearch.candidate = cand;
        p = next;
        isStart = true;
        continue;
      }
    }
    if (head == root()) {
      if (PrsNode* a = prsLevelAncestor(gSearch.candidate, p)) head = a;
    }
    prsAttach(p, head);
    gSearch.candidate = p;
    if (PrsNode* q = gPairedNext) {
      // The previous phrase of a pair goes under the node at once.
      gPairedNext = nullptr;
      ++gSearch.builds;
      prsAttach(q, p);
      gSearch.candidate = q;
      p = q;
    }
    PrsNode* prev = prsPrevNode(p);
    if (!prev) return 1;
    p = prev;
  }
  return 0;
}
