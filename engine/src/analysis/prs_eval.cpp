// Costs of a complete structure: the cost of each node with everything that
// depends on it (the reading's preference, how its case slots are filled,
// adjustments for particular words, classes and categories), the sum over the
// top level, and the store that keeps a deep copy of the cheapest structure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/cf_particle.h"
#include "engine/cnj.h"
#include "engine/prs_prep.h"
#include "engine/prs_search.h"
#include "engine/sem.h"

namespace {

// The memo of subtree costs: a node's cost with everything under it is kept
// with what it was taken from (the node's reading, the options and the
// level, what was read of the dependent before it, the head with its stamp
// and the version of what was read of it) and used again while nothing under
// the node changed (its flag, cleared by prsCostTouch up the head chain) and
// its neighbours read the same. Every change the search makes to a node's
// fields, reading, slots or dependents goes with a touch of the node (the
// list operations, prsResetNode and prsResetReading touch). A costing that
// read a node outside its subtree that none of this covers is not kept, nor
// is any costing above it: gMemoKeep is that mark for the costing under way.
// Built with PRS_COST_MEMO_CHECK, every memo used is checked against a full
// costing.
bool gMemoKeep = true;
// Whether the memo is used: inside a search, unless turned off.
bool gMemoActive = false;
bool gMemoAllowed = true;

// The reading a cost is taken from: a stored copy's own frame, else the
// node's current reading.
PrsFrame* evalFrame(const PrsNode* n) { return n->currentFrame ? n->currentFrame : prsReading(n); }

bool liveHead(const PrsNode* n) { return n->head && n->head->state > 0; }

int firstCategory(const PrsNode* n) {
  const PrsFrame* r = n ? evalFrame(n) : nullptr;
  return r && r->categoryCount > 0 ? r->categories[0] : 0;
}

// Category tests on a reading already at hand (the node's evalFrame).
inline int frameFirstCategory(const PrsFrame* r) { return r && r->categoryCount > 0 ? r->categories[0] : 0; }

inline bool frameCategoryRelated(const PrsFrame* r, int category) {
  int c = frameFirstCategory(r);
  return c && semMatch(category, c) > 0;
}

int firstFunctionWord(const PrsNode* n) { return n->phrase.funcCount > 0 ? n->phrase.funcCodes[0] : 0; }

bool hasFunctionWords(const PrsNode* n) { return n->phrase.funcCount > 0; }

// Ends at least one character before the node starts (not adjacent).
bool endsBefore(const PrsNode* d, const PrsNode* node) { return d->phrase.end < node->phrase.start - 1; }

// An attribute list of the connective table (0-terminated, at most
// kConnCodes codes) holds code. Most nodes have no list: tested inline.
inline bool hasAttr(const short* list, int code) {
  if (!list) return false;
  for (int i = 0; i < kConnCodes && list[i]; ++i)
    if (list[i] == code) return true;
  return false;
}

// The attributes 401, 402 and 403 of a list, as the bits 1, 2 and 4: one
// scan for the three tests the costs make of the conjunctive attributes.
inline int conjunctiveBits(const short* list) {
  if (!list) return 0;
  int bits = 0;
  for (int i = 0; i < kConnCodes && list[i]; ++i) {
    unsigned k = static_cast<unsigned>(list[i] - 401);
    if (k < 3) bits |= 1 << k;
  }
  return bits;
}

// A reading that the search does not take up as a later alternative.
bool excludedReading(const PrsFrame* r) { return r && r->prepositionalMark; }

// Required attributes of a node, as option bits for its dependents: the
// dependents that want such a head (negative-polarity adverbs and the like)
// are excused by the bit.
enum : int { kReqR2 = 2, kReqR4 = 4, kReqR8 = 8, kReqR16 = 0x10 };

// attrs: conjunctiveBits of the node's conjunctive attributes.
int ownRequirements(const PrsNode* n, int attrs) {
  int req = 0;
  if ((n->builderFlags & 1) || (n->flags3 & 0x10)) req |= kReqR2;
  if (n->relationType == 5) req |= kReqR4;
  if (attrs & 1) req |= kReqR8;
  if (attrs & 4) req |= kReqR16;
  return req;
}

// A verb or adjective that ends its clause bare takes the requirements of
// the heads above it, going up through "は" heads.
int inheritedRequirements(const PrsNode* n) {
  int req = 0;
  int guard = 0;
  for (const PrsNode* h = n->head; h && h->state > 0 && guard++ < 4096; h = h->head) {
    // The heads above the node's own head are not covered by the memo.
    if (h != n->head) gMemoKeep = false;
    if (h->builderFlags & 1) req |= kReqR2;
    if (h->relationType == 5) req |= kReqR4;
    if (h->conjunctiveWord == 1281 || h->conjunctiveWord == 1282) req |= kReqR8;
    if (h->conjunctiveWord == 1316 || h->conjunctiveWord == 1317) req |= kReqR16;
    if (h->readingCode != 513) break;
  }
  return req;
}

// predicate: prsIsPredicate(n), which the caller has at hand.
int requirements(const PrsNode* n, int attrs, bool predicate) {
  int req = ownRequirements(n, attrs);
  int cls = n->phrase.cls;
  if (!req && (cls == 33 || cls == 34) && predicate && !(n->relationFlags & 8)) {
    int k = prsKind(n);
    if ((k == 0 || (k & 8)) && prsOnlyComma(n)) req = inheritedRequirements(n);
  }
  return req;
}

// The node adjustments (the principal rules). top: the node is costed for
// the top level of the structure.
// r is the node's evalFrame, head its live head (or null), last its last
// dependent (or null).
int nodeAdjustments(PrsNode* node, PrsNode* previous, PrsFrame* r, int options, bool top, PrsNode* head,
                    PrsNode* last) {
  int cost = 0;
  PrsNode* lastLive = last && last->state > 0 ? last : nullptr;
  const int cls = node->phrase.cls;
  const bool noun = cls >= 0x10 && cls <= 0x1F;
  const int frameFlags = r ? r->frameFlags : 0;
  // Whether the reading is a time word: asked by several rules, found once.
  int timeWord = -1;
  auto time = [&] {
    if (timeWord < 0) timeWord = frameCategoryRelated(r, SEM_TIM) ? 1 : 0;
    return timeWord == 1;
  };

  // Numbers stand best as a clause end, a bare noun or a modifier.
  if (node->attributeClass == 24) {
    bool fits = prsIsClauseEnding(node) || prsIsBareNoun(node) || node->adnominalConjunctiveWord ||
                node->adnominalWord || (lastLive && (lastLive->relation & 0xE));
    cost += fits ? ((node->phrase.flags & 4) ? -4 : -2) : 4;
  }
  if (node->readingCode == 28674) {
    if (!(top && (frameFlags & 0xFF) > 15)) cost -= 4;
    if (!lastLive || prsIsClausePredicate(lastLive) || lastLive->attributeClass == 66) cost += 200;
  }
  if (node->caseParticle == 511 || node->adnominalWord == 2559) cost -= 4;
  if (node->secondConjunctiveWord == 1544) cost += cls == 33 && firstFunctionWord(node) == 1544 ? -20 : 10;
  if (node->conjunctiveWord == 1308 && (node->builderFlags & 0x400)) cost -= 10;
  if (node->readingCode == 515 && (node->relationFlags & 0x10) && node->caseParticle == 259 && lastLive &&
      (lastLive->relationFlags & 0x400))
    cost += 14;
  if (node->readingCode == 769) cost -= 4;
  // A modifier taken plainly (relation flag 2) or through the head's copy
  // (0x20): the link strength g goes to the modifier's link bits.
  if ((node->relationFlags & 0x22) && lastLive) {
    PrsNode* d = lastLive;
    int g = 0;
    if (node->relationFlags & 2) {
      if (d->phrase.cls == 34 && !hasFunctionWords(d) && !prsHasSlotFiller(d)) g = 0;
      else if (d->phrase.cls == 33 && (hasFunctionWords(d) || (d->builderFlags & 0x200))) g = 3;
      else g = 6;
    } else if (node->relationFlags & 0x8000000) {
      cost -= 16;
    } else if (d->phrase.cls == 33 && !hasFunctionWords(d) && !(d->builderFlags & 0x200) && d->readingCode != 769) {
      g = 6;
    }
    if (g) {
      // The field holds three bits: the strengths 3 and 6 are or-ed in, so
      // costing the same structure again gives the same value.
      short bits = static_cast<short>((d->linkBits | g) & 7);
      if (bits != d->linkBits) {
        d->linkBits = bits;
        prsCostTouch(d);
      }
      cost -= 4 * g;
    }
  }
  if (node->phrase.flags & 0x2000) cost += 10;
  if (cls == 33 && (node->phrase.flags & 2) && (node->phrase.flags & 8) && node->state != PRS_WRAPPER &&
      prsKind(node) == 0 && !(node->nodeFlags & 0x10000)) {
    cost += 10;
    if ((node->principalFunctionWord || !prsFollowedByComma(node)) && !(node->phrase.flags & 0x1000)) cost += 30;
    if (head && prsIsNoun(head)) cost += 100;
  }
  // The rare word tests come before the class test, which is no better than
  // a coin toss for the branch predictor.
  {
    if (node->adnominalWord == 2347 && noun && time()) cost += 100;
    // A の noun under a noun would cost kNoUnderNoun more. Held at 0: the
    // phrase preparation also offers a noun with the other の (0xB02) as a
    // plain dependent of the verb, and with the charge that reading wins
    // over the adnominal の (母の料理を食べる).
    constexpr int kNoUnderNoun = 0;
    if (kNoUnderNoun && noun && (node->caseParticle == 265 || node->adnominalWord == 2306) && head && prsIsNoun(head))
      cost += kNoUnderNoun;
    if (node->caseParticle == 262 && noun && (node->relationFlags & 0x80)) cost -= 4;
  }
  if (prsIsConjunction(node)) cost -= 20;
  if (prsIs4x(node->attributeClass)) {
    if (!r || r->slotCount == 0) {
      cost -= 10;
    } else {
      cost -= 4;
      // The clause's gap is filled by the noun it modifies (or the copy of
      // it that stands in the slot): the cheaper that slot, the better.
      const PrsSlot& s0 = r->slots[0];
      const PrsNode* f = s0.filler;
      if (s0.currentCost < 9 && f &&
          (f == node->head || f == node->subAnalysis || (node->head && f->copiedFrom == node->head)))
        cost -= 8 - s0.currentCost;
    }
    if (!head || !(prsIsNoun(head) || head->readingCode == 28679)) cost += 40;
  }
  if (node->state == 8) {
    if (node->relationFlags & 4) cost -= 18;
    if (!(node->relationFlags & 0x8000000)) cost += 100;
  }
  if (node->readingCode == 516) {
    bool fits = lastLive && (prsIsClauseEnding(lastLive) ||
                             (prsIsClausePredicate(lastLive) &&
                              (lastLive->adnominalConjunctiveWord || lastLive->adnominalWord)));
    cost += fits ? -30 : 30;
  }
  if (excludedReading(r) && node->punctuationCode == 0) cost -= 16;
  if (node->principalFunctionWord == 771 && frameCategoryRelated(r, SEM_LOC)) cost += 20;
  if (node->phrase.flags & 0x40) cost += 4;
  if (node->secondCaseWord) cost += 4;
  if ((frameFlags & 1) && node->bindingParticle == 514) cost -= 10;
  // Readings that want an attribute of their own node; below the top level
  // the caller's options say which ones the head chain supplies.
  if (frameFlags & 0xF0) {
    const bool has[4] = {node->relationType == 5, (node->builderFlags & 1) != 0,
                         hasAttr(node->conjunctiveAttributes, 401), hasAttr(node->conjunctiveAttributes, 403)};
    const int flag[4] = {0x10, 0x20, 0x40, 0x80};
    const int excuse[4] = {4, 2, 8, 0x10};
    for (int i = 0; i < 4; ++i)
      if ((frameFlags & flag[i]) && !has[i] && (top || !(options & excuse[i]))) cost += 100;
  }
  if ((node->nodeFlags & 0x200000) && (frameFlags & 2)) cost -= 10;
  if ((frameFlags & 4) && node->adverbialParticle && node->adverbialParticle != 785) cost += 20;
  if (node->readingCode == 28683 && node->bindingParticle == 514) cost += 20;
  if (node->relation & 0xE) {
    if (node->punctuationCode == 3075) {
      cost -= 4;
    } else {
      bool nounChain = noun && (node->phrase.flags & 2) && head && prsIsNoun(head) && (head->relationFlags & 0x12);
      cost += nounChain ? 60 : 10;
      if (time()) cost += 20;
      // A bare noun right before its head is the first part of a compound
      // (大学図書館, 駅前広場): the head's class says nothing against it.
      bool compound = node->relation == 2 && noun && head && node->phrase.funcCount == 0 &&
                      head->phrase.start == node->phrase.end;
      if (head && prsIsNoun(head) && !compound) {
        int hc = firstCategory(head);
        if (hc) {
          if (semMatch(SEM_ABS, hc) == 0) cost += 10;
          if (semMatch(SEM_LOC, hc) != 0) cost += 10;
        }
      }
      if (node->relation == 2 && previous && previous->state > 0 && !prsIsNoun(previous)) cost += 80;
      else if (node->relation == 4 && previous && previous->attributeClass == 66) cost += 40;
    }
  } else if (node->punctuationCode == 3075 && !noun) {
    cost += 30;
  }
  // A sentence-final か (終了しますか) asks a question: at the top level it is
  // no conjunction waiting for the clause it joins.
  const bool finalQuestion = node->secondConjunctiveWord == 1556 && !node->conjunctiveWord &&
                             (!head || head == gSearch.root);
  if ((node->conjunctiveWord > 1280 || node->secondConjunctiveWord > 1536) && !finalQuestion &&
      !(head && head->phrase.cls >= 0x20 && head->phrase.cls <= 0x2F && head->phrase.cls != 36))
    cost += 20;
  if ((node->relationFlags & 0x80) && !hasFunctionWords(node) && prsIsClausePredicate(node) && prsKind(node) == 2)
    cost += 10;
  if (!node->attached) {
    if (prsFollowedByComma(node) && (noun || cls == 36) && !(node->relationFlags & 0x400) &&
        !node->principalFunctionWord)
      cost += 20;
    if (node->principalFunctionWord == 517 && noun && time()) cost += 40;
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

// A slot filler is attached; a change of the mark is a change of the node.
inline void markAttached(PrsNode* f) {
  if (f->attached != 1) {
    f->attached = 1;
    prsCostTouch(f);
  }
}

// What a を-object costs the passive reading of a sentence-final verbal noun:
// more than the stem reading's own charges, so that the active verb wins.
constexpr int kFinalPassiveObject = 30;

// A thing marked by が before the potential form of a verb (ファイルが開けない)
// is rather what the action is done to than what can act: a reading that
// takes it as its only subject (the intransitive 開く) costs this much more
// than one whose object takes the が.
constexpr int kThingSubjectOfPotential = 20;

bool thingSubjectOfPotential(const PrsNode* node, const PrsFrame* r, const PrsNode* f) {
  if (node->phrase.cls != 33 || !(node->phrase.flags & PF_CAN) || (node->phrase.flags & PF_SAHEN)) return false;
  if (f->caseParticle != 257 || f->bindingParticle) return false;
  const PrsFrame* fr = prsReading(f);
  if (!fr || fr->categoryCount <= 0 || prsCanAct(fr->categories[0])) return false;
  for (int k = 1; k < r->slotCount; ++k)
    for (int i = 0; i < r->slots[k].particleCount; ++i)
      if (r->slots[k].particles[i] == 257) return false;
  return true;
}

// Costs of the case slots of the node's current reading.
int slotCosts(PrsNode* node, PrsFrame* r) {
  if (!r || node->attributeClass == 65) return 0;
  int cost = 0;
  bool lowFillerSeen = false;
  int topics = 0;
  // A filler without function words in a slot that a node split did not
  // fill: kBareFillerShift less away from the node, as much more next to
  // it. Held at 0: the slot fitting lets a bare noun fill a が slot, and the
  // shift then pulls the first part of a compound out as a distant subject
  // (SSLサーバー証明書ファイルの場所です: "SSL is place of ...").
  constexpr int kBareFillerShift = 0;
  auto position = [&](const PrsSlot& s, const PrsNode* f) {
    if (!s.taken && !hasFunctionWords(f)) cost += endsBefore(f, node) ? -kBareFillerShift : kBareFillerShift;
  };
  for (int i = 0; i < r->slotCount; ++i) {
    PrsSlot& s = r->slots[i];
    bool filled = s.filler && s.filler->state > 0;
    // The passive that phrase preparation offers for a verbal noun ending
    // the sentence (ファイル削除。 "file deleted") leaves no place for a
    // を-object: with one, the noun stands for the active verb of an omitted
    // する (ファイルを削除。 "delete the file").
    if (filled && s.role == 3 && s.filler->caseParticle == 258 && (node->phrase.flags & PF_FINAL_ADDED))
      cost += kFinalPassiveObject;
    int p0 = s.particleCount > 0 ? s.particles[0] : 0;
    bool gaOrHa = p0 == 257 || p0 == 513;
    int b = 0;
    if (i == 0 && (s.slotClass == 0 || s.slotClass == 16)) {
      if (filled) {
        PrsNode* f = s.filler;
        markAttached(f);
        b = s.restriction21Mark ? 26 : 6;
        if (r->prepositionalMark) cost += 10;
        if (s.reading773Mark && prsFirstDep(f)) cost -= 200;
        position(s, f);
        if (node->readingCode == 772 && f->secondConjunctiveWord == 1553) cost += 20;
        if (thingSubjectOfPotential(node, r, f)) cost += kThingSubjectOfPotential;
        if (gaOrHa) {
          // The second conjunctive attribute 402 takes no part here: it sits
          // on the question か and the conditional と, whose clauses would
          // then lose to the parallel か and the quoting と (彼は本を読みますか,
          // 彼が来ると、私は書く).
          if (node->conjunctiveWord > 1280) cost += 10;
          // The bonus offsets what か costs a predicate phrase; the copula
          // that a node split makes pays nothing for it (好きですか: the
          // adjectival noun, not the noun 好き + ですか).
          const bool copulaQuestion = s.copulaSubjectMark && node->secondConjunctiveWord == 1556 &&
                                      !node->conjunctiveWord && (!node->head || node->head == gSearch.root);
          if ((node->secondConjunctiveWord > 1536 && !copulaQuestion) || (node->builderFlags & 0x8000)) cost -= 10;
          if (f->caseParticle == 265) b -= node->linkBits ? 4 * node->linkBits + 10 : 6;
          if (node->attributeClass == 66) cost += 4;
          if (node->state == PRS_WRAPPER && (f->relationFlags & 0x40)) {
            const PrsNode* last = prsLastDep(node);
            cost += last && last->relation == 16 && prsNodeCategoryMatch(last, SEM_CON) > 0 ? 12 : 6;
          }
        }
        if (s.role == 1 || s.role == 2) {
          if (f->caseParticle == 267) cost += 4;
          if (f->caseParticle == 263) cost -= 6;
          if (f->caseParticle == 259 && f->bindingParticle == 513) cost -= 12;
        }
        if (f->state == 2 && f->readingCode == 513 && p0 != 257 && p0 != 258 && p0 != 513) cost -= 20;
        if (node->nodeFlags & 0x100000) cost += 20;
        if (f->caseParticle > 0 && f->caseParticle <= 257) lowFillerSeen = true;
        if (f->bindingParticle == 513) ++topics;
      } else {
        if (s.restriction21Mark) cost += 1000;
        if (gaOrHa && prsIsPredicate(node) && !(node->phrase.flags & 8)) {
          if (node->slotAttribute == 126 || hasAttr(node->secondConjunctiveAttributes, 407))
            b = s.currentCost;
          else if (s.categoryCount > 0 && s.categories[0] == SEM_HUM)
            b += 1;
          // The experiencer of a predicate whose が marks the object (英語が
          // 分かりますか) is left unsaid: it is the question's subject as
          // much as a filled first slot is.
          if (s.nextGaSlot && s.categoryCount > 0 && s.categories[0] == SEM_HUM &&
              (node->secondConjunctiveWord > 1536 || (node->builderFlags & 0x8000)))
            cost -= 10;
          if (node->phrase.cls == 33 && firstFunctionWord(node) == 1308) b -= 20;
        }
        if (gaOrHa && node->attributeClass == 66) {
          // Unless the node is the last filler of a 28679 head: then the
          // head supplies what the empty slot stands for.
          const PrsNode* h = liveHead(node) ? node->head : nullptr;
          const PrsFrame* hr = h && h->readingCode == 28679 ? evalFrame(h) : nullptr;
          bool lastFiller = hr && hr->slotCount > 0 && hr->slots[hr->slotCount - 1].filler == node;
          if (!lastFiller) cost += 100;
        }
        if (r->prepositionalMark) cost += 1000;
        if (r->readingCode == 771) cost += 1000;
      }
    } else if (filled) {
      PrsNode* f = s.filler;
      markAttached(f);
      b = 10;
      if (lowFillerSeen && gaOrHa && f->caseParticle <= 257) b = 6;
      if ((node->nodeFlags & 1) && !(f->nodeFlags & 2)) b = 0;
      if (f->bindingParticle == 513 && topics++ > 0) cost -= 6;
      if (r->prepositionalMark) cost += 10;
      if (s.slotClass == 34 && f->state != 3 && f->state != 5 && f->state != 6) cost += 20;
      if (f->phrase.cls == 33) {
        if (f->slotAttribute == 127) {
          bool noni = false;
          for (int k = 0; k < s.particleCount; ++k) noni = noni || s.particles[k] == 1544;
          cost += noni ? 20 : 10;
        } else if (f->slotAttribute == 126) {
          if (f->relationType == 1 || f->relationType == 5 || !(f->builderFlags & 0x400)) cost += 10;
        }
      }
      if (f->relationFlags & 0x10) cost += r->readingCode == 515 ? 50 : 26;
      position(s, f);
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

// An adverb dependent d of the node; req: the node's requirements.
int adverbDependent(const PrsNode* node, const PrsNode* d, const PrsFrame* dr, const PrsNode* before, int req) {
  int cost = 0;
  int m = prsIs4x(node->attributeClass) ? 10 : 0;
  bool comma = prsFollowedByComma(d);
  if (dr && dr->restriction33Mark) {
    if (endsBefore(d, node)) cost += 20;
    if (comma) cost += 16;
  }
  int code = dr ? dr->positionCode : 0;
  if (code == 5) {
    // Sentence adverbs: best first among the dependents, before a "、".
    if (m == 0 && !(d->nodeFlags & 0x1000000) && !before) {
      cost += liveHead(node) ? -4 : -8;
      if (comma) cost -= 6;
    }
  } else {
    if (!before && !comma && m == 0) m = -4;
    int cls = node->phrase.cls;
    switch (code) {
      case 1:
        if (cls == 33) {
          cost -= 2;
        } else {
          cost += 2;
          if (m < 0) m = 0;
        }
        break;
      case 2:
        if (m > 2) m = 2;
        if (node->state == PRS_WRAPPER || node->state == 5) cost += 2;
        else if (cls == 34) cost += endsBefore(d, node) ? -2 : -10;
        else if (m < 0) m = 0;
        break;
      case 3:
        if (cls == 34) cost += 6;
        else if (!prsIsAdverb(node)) cost += 20;
        break;
      case 4:
        if (!prsIsNounOr36(node)) cost += 20;
        break;
      case 6:
        if (node->attributeClass != 24) cost += 20;
        break;
      default:
        break;
    }
  }
  cost += m;
  int pf = dr ? dr->positionFlag : 0;
  if (pf == 1) cost += (req & kReqR2) ? -10 : 20;
  else if (pf == 2) cost += (req & kReqR2) ? -10 : 10;
  else if (req & kReqR2) cost += 2;
  return cost;
}

constexpr int kEarlierMax = 19;

// Two noun dependents with the same case particle compete for one role;
// when both would come out with the same preposition the English repeats it.
int repeatedParticle(const PrsNode* d, const PrsNode* e) {
  int cost = prsFollowedByComma(d) ? 6 : 0;
  int p = d->caseParticle;
  if (p == 260 || p == 267) {
    // Relation flag 2 marks an agent ("by").
    bool dAgent = d->relationFlags & 2, eAgent = e->relationFlags & 2;
    if ((!dAgent && !eAgent && cfSamePreposition(d, e)) || (dAgent && !eAgent && cfPrepositionIs(e, "by")) ||
        (!dAgent && eAgent) || (dAgent && eAgent && cfPrepositionIs(d, "by")))
      cost += 6;
  } else if (cfSamePreposition(d, e)) {
    cost += 6;
  }
  return cost;
}

int computeWith(PrsNode* node, PrsFrame* r, PrsNode* previous, int options, bool top);

// What a costing of a node reads of its head n: every field of n that
// nodeAdjustments, slotCosts, commaClosed, adverbDependent and
// inheritedRequirements (of the first head) read of node->head (of
// `previous` they read its state, class and attribute class, kept beside the
// memo). A rule that reads more of them must add it here.
PrsNeighbourFacts headFacts(const PrsNode* n) {
  PrsNeighbourFacts f{};
  const PrsFrame* r = evalFrame(n);
  f.frame = r;
  f.relationFlags = n->relationFlags;
  f.state = static_cast<short>(n->state);
  f.cls = n->phrase.cls;
  f.start = n->phrase.start;
  f.kind = static_cast<short>(prsKind(n));
  f.funcCount = n->phrase.funcCount;
  f.firstFunction = static_cast<short>(n->phrase.funcCount > 0 ? n->phrase.funcCodes[0] : 0);
  f.punctuation = n->punctuationCode;
  f.principal = n->principalFunctionWord;
  f.attributeClass = n->attributeClass;
  f.readingCode = n->readingCode;
  f.builderFlags = n->builderFlags;
  f.relationType = n->relationType;
  f.conjunctiveWord = n->conjunctiveWord;
  if (r) {
    f.categoryCount = r->categoryCount;
    f.firstCategory = r->categoryCount > 0 ? r->categories[0] : 0;
    if (r->slotCount > 0 && r->slotCount <= kPrsSlotMax) f.lastFiller = r->slots[r->slotCount - 1].filler;
  }
  return f;
}

uint64_t gFactsVersions = 0;

// The version of what a head's dependents read of it: taken again once the
// head's stamp moved, and a new version only when it differs.
uint64_t factsVersion(PrsNode* h) {
  PrsNeighbourFacts f = headFacts(h);
  if (h->costFactsVersion == 0 || !(f == h->costFacts)) {
    h->costFacts = f;
    h->costFactsVersion = ++gFactsVersions;
  }
  h->costFactsStamp = h->costStamp;
  return h->costFactsVersion;
}

inline uint64_t currentFactsVersion(PrsNode* h) {
  return h->costFactsStamp == h->costStamp && h->costFactsVersion ? h->costFactsVersion : factsVersion(h);
}

// What the memo read of the head is unchanged: the head kept its stamp, or
// (unless the head fills one of the node's slots, when more of it is read)
// what dependents read of it has the same version.
[[gnu::always_inline]] inline bool headHolds(const PrsNode* node) {
  PrsNode* h = node->head;
  if (node->costHead != h) return false;
  if (!h || h->costStamp == node->costHeadStamp) return true;
  return !node->costHeadFills && currentFactsVersion(h) == node->costHeadVersion;
}

// The memo of the node holds for this costing.
[[gnu::always_inline]] inline bool memoHolds(const PrsNode* node, const PrsFrame* r, const PrsNode* previous,
                                             int options, bool top) {
  return gMemoActive && node->costValid && node->costFrame == r && node->costOptions == options && node->costTop == top &&
         gSearch.evaluations + node->costCount < gSearch.limit && !gSearch.templateMode &&
         node->costPrevious == previous &&
         (!previous || (previous->state == node->costPreviousState && previous->phrase.cls == node->costPreviousCls &&
                        previous->attributeClass == node->costPreviousClass)) &&
         headHolds(node);
}

// The costing of a node whose memo does not hold; apart from the memo's fast
// path, so that the many calls the memo answers stay small.
[[gnu::noinline]] int scoreFull(PrsNode* node, PrsFrame* r, PrsNode* previous, int options, bool top) {
  bool outerKeep = gMemoKeep;
  gMemoKeep = true;
  uint64_t clock = node ? node->costStamp : 0;
  int before = gSearch.evaluations;
  int cost = computeWith(node, r, previous, options, top);
  bool keep = gMemoKeep;
  gMemoKeep = outerKeep && keep;
  // Not kept: the budget ran out in it, the node changed while it was
  // costed (a mark its dependents set on it), or it read what no stamp covers.
  if (!keep || gSearch.evaluations >= gSearch.limit || !prsLive(node) || node->costStamp != clock ||
      gSearch.templateMode) {
    gMemoKeep = false;
    if (node) node->costValid = false;
    return cost;
  }
  node->costValid = true;
  node->costValue = cost;
  node->costCount = gSearch.evaluations - before;
  node->costCarried = node->carriedCost;
  node->costFrame = r;
  node->costHeadStamp = node->head ? node->head->costStamp : 0;
  node->costHead = node->head;
  node->costHeadVersion = node->head ? currentFactsVersion(node->head) : 0;
  node->costPrevious = previous;
  if (previous) {
    node->costPreviousState = static_cast<short>(previous->state);
    node->costPreviousCls = previous->phrase.cls;
    node->costPreviousClass = previous->attributeClass;
  }
  node->costOptions = options;
  node->costTop = top;
  return cost;
}

// The cost of a node with its dependents; r is the node's evalFrame, which
// the dependent loop has at hand already. A memo that holds gives the cost
// and counts the evaluations the costing would make (the abort poll asked
// as often), so the budgets run out exactly where they would.
inline int scoreWith(PrsNode* node, PrsFrame* r, PrsNode* previous, int options, bool top) {
  if (prsLive(node) && memoHolds(node, r, previous, options, top)) {
    int before = gSearch.evaluations;
    int after = before + node->costCount;
    for (int k = (before / 2000 + 1) * 2000; k <= after; k += 2000) prsPollAbort();
#ifdef PRS_COST_MEMO_CHECK
    // Costs the subtree again and compares: value, count, carried cost, and
    // no change made by the costing itself (a touch under the node clears
    // its flag; one on the head renews the head's stamp).
    bool keep = gMemoKeep;
    uint64_t headStamp = node->head ? node->head->costStamp : 0;
    int cost = computeWith(node, r, previous, options, top);
    gMemoKeep = keep;
    if (cost != node->costValue || gSearch.evaluations != after || node->carriedCost != node->costCarried ||
        !node->costValid || (node->head && node->head->costStamp != headStamp)) {
      std::fprintf(stderr, "cost memo: pos %d cost %d memo %d evals %d memo %d carried %d memo %d valid %d\n",
                   node->positionIndex, cost, node->costValue, gSearch.evaluations - before, node->costCount,
                   node->carriedCost, node->costCarried, node->costValid ? 1 : 0);
      std::abort();
    }
    return cost;
#endif
    gSearch.evaluations = after;
    ++gSearch.memoHits;
    node->carriedCost = node->costCarried;
    return node->costValue;
  }
  return scoreFull(node, r, previous, options, top);
}

int computeWith(PrsNode* node, PrsFrame* r, PrsNode* previous, int options, bool top) {
  ++gSearch.evaluations;
  if (gSearch.evaluations % 2000 == 0) prsPollAbort();
  if (gSearch.evaluations >= gSearch.limit) return 10000;
  if (!prsLive(node)) return 0;
  ++gSearch.depth;
  node->costHeadFills = false;
  if (r) {
    // A filler is read: one under the node or its proxy changes with the
    // node, the head with the head's stamp; any other is not covered by the
    // memo.
    for (int i = 0; i < r->slotCount && i < kPrsSlotMax; ++i) {
      const PrsNode* f = r->slots[i].filler;
      if (!f || f->head == node || f == node->builderPointer) continue;
      if (f == node->head) node->costHeadFills = true;
      else gMemoKeep = false;
    }
  }
  int cost = r ? r->baseCost : 0;
  if (r && r->requiredFirstSlot && r->slotCount > 0 && !(r->slots[0].filler && r->slots[0].filler->state > 0))
    cost += 1000;
  PrsNode* last = prsLastDep(node);
  cost += nodeAdjustments(node, previous, r, options, top, liveHead(node) ? node->head : nullptr, last);
  cost += slotCosts(node, r);

  int carried = 0;
  if (last) {
    // Dependents, the nearest first. What the rules ask of the node itself is
    // taken once here: costing a dependent changes only its own link bits,
    // attachment marks and carried cost, never the node's other fields.
    const bool predicate = prsIsPredicate(node);
    const bool clausePred = predicate && !(node->relationFlags & 8);
    const bool adjective = node->phrase.cls == 34;
    const bool wrapper = node->state == PRS_WRAPPER;
    const bool prepositional = r && r->prepositionalMark;
    const bool relativeReading = r && r->relativeValue;
    const int readingCode = node->readingCode;
    const bool chargeUnattached = clausePred || adjective || readingCode == 772;
    const int coordination = (node->relationFlags & 8) ? ((node->relationFlags & 1) ? -16 : 16) : 0;
    const int closingMask = node->closingLevelMask;
    const bool adverbHead = prsIsAdverb(node);
    const int bindingParticle = node->bindingParticle;
    const bool nodeFlag200000 = (node->nodeFlags & 0x200000) != 0;
    const int nodeStart = node->phrase.start;
    // Requirements matter only to dependents.
    const int attrs = conjunctiveBits(node->conjunctiveAttributes);
    int req = requirements(node, attrs, predicate);
    int childOptions = predicate ? (req ? req : 1) : options;
    if (node->attributeClass == 18 && (node->caseParticle == 265 || node->adnominalWord == 2306)) cost += 100;
    if ((node->phrase.flags & 0x40000) && last->relation != 4) cost += 100;
    // The slot check holds for this node's own dependents only.
    int savedCheck = gSearch.slotCheck;
    const int slotCheck = (attrs & 2) && !prepositional ? 1 : 0;
    gSearch.slotCheck = slotCheck;
    int closed = -1;  // comma-closed, found when a dependent before a comma asks
    const PrsNode* earlier[kEarlierMax];
    int earlierCount = 0;
    int relatives = 0;
    int firstFlagged = 0;
    bool runStarted = false, runBroken = false, unattachedCase = false;
    PrsNode* before = nullptr;
    for (PrsNode* d = last; d; d = prsPrevDep(d)) {
      // A dependent whose head is elsewhere does not pass its changes here.
      if (d->head != node) gMemoKeep = false;
      int p = d->caseParticle;
      PrsFrame* dr = evalFrame(d);
      bool attached = d->attached;
      bool comma = prsFollowedByComma(d);
      bool adverb = prsIsAdverb(d);
      if (chargeUnattached && !attached && d->state > 0) cost += 8;
      cost += coordination;
      if (attached) {
        // Slot fillers on both sides of a loose clause.
        if (runBroken) cost += 40;
        runStarted = true;
        if (d->slotAttribute == 126 && unattachedCase) cost += 10;
      } else {
        if (runStarted && prepositional && (d->phrase.cls == 33 || d->phrase.cls == 34) && !(d->relationFlags & 8) &&
            (d->principalFunctionWord == 0 || d->principalFunctionWord == 1313))
          runBroken = true;
        if (prsIsNoun(d) && (p == 257 || p == 258)) cost += 20;
        if (prepositional) cost += 1000;
        if (p > 256) unattachedCase = true;
      }
      if (dr && dr->relativeValue == 1) {
        if (readingCode == 515 || (before && before->caseParticle == 265)) cost += 2;
        else if (d->phrase.cls == 34) cost -= 8;
      } else if (dr && dr->relativeValue == 2) {
        if (readingCode == 515 || readingCode == 513) {
          if (d->builderFlags & 0x83E0) cost += 20;
        } else {
          const PrsNode* f = dr->slotCount > 0 ? dr->slots[0].filler : nullptr;
          cost += f && f->state > 0 && f->caseParticle == 265 ? 10 : 16;
        }
      }
      if (dr && dr->relativeValue && relatives++ > 0) cost += 6;
      const bool nounOr36 = prsIsNounOr36(d);
      if (nounOr36 && p > 256 && p != 265) {
        for (int i = 0; i < earlierCount; ++i)
          if (earlier[i]->caseParticle == p) {
            cost += repeatedParticle(d, earlier[i]);
            break;
          }
        if (earlierCount < kEarlierMax) earlier[earlierCount++] = d;
      }
      if (relativeReading && d->bindingParticle == 513) cost += 20;
      if (slotCheck && ((attached && d->principalFunctionWord == 513) || (d->expressionCode == 3585 && !comma)))
        cost += carried + 40;
      if (d->relationFlags & 0x1000000) cost += 18;
      if (d->expressionCode == 3585) {
        if (wrapper) {
          if (comma) cost += prsFollowedByComma(node) ? -50 : -20;
          else cost += 20;
        } else if (!attached) {
          cost += 30;
        } else if (!comma) {
          cost -= 10;
        }
      } else if (p == 262 && attached) {
        cost -= 10;
      } else if (d->secondConjunctiveWord == 1553 && !attached) {
        cost += 10;
      }
      // A case dependent that reaches past a conjunctive clause to this node.
      if (p >= 257 && p <= 268 && before && (before->conjunctiveWord || before->secondConjunctiveWord) &&
          before->slotAttribute != 126 && !excludedReading(evalFrame(before)))
        cost += 20;
      if (d->readingCode == 28673 && endsBefore(d, node)) cost += 2000;
      if (comma) {
        if (closed < 0) closed = commaClosed(node) ? 1 : 0;
        if (!closed && (p >= 273 || prsIsClausePredicate(d))) cost += 20;
      } else {
        if (nounOr36) cost += carried;
        if ((p == 257 || p == 258 || p == 259) && !(d->phrase.flags & 0x40)) {
          int gap = nodeStart - d->phrase.end;
          if (gap > 0) cost += gap;
        }
      }
      if (d->readingCode == 28682 || d->readingCode == 28683) {
        int ff = dr ? dr->frameFlags : 0;
        if (req) {
          if ((ff & 8) && !(req & kReqR4)) cost += 20;
          if (ff & 0x10) cost += (req & kReqR4) ? -10 : 100;
          if (ff & 0x20) cost += (req & kReqR2) ? -10 : 100;
          if (ff & 0x40) cost += (req & kReqR8) ? -10 : 100;
          if (ff & 0x80) cost += (req & kReqR16) ? -10 : 100;
        } else if ((ff & 0xFF) > 15) {
          cost += 20;
        }
      }
      if (closingMask && d->closingLevelMask && !(d->closingLevelMask & closingMask)) cost += 200;
      int pf = dr ? dr->positionFlag : 0;
      if (pf == 1) {
        if (firstFlagged++ > 0) cost += 40;
        else if (clausePred && (req & kReqR2) && !adverb) cost -= 10;
      }
      if (prsIs4x(d->attributeClass) && dr &&
          (((dr->frameFlags & 1) && bindingParticle == 514) || ((dr->frameFlags & 2) && nodeFlag200000)))
        cost -= 8;
      if (dr && dr->restriction26Mark && before && (before->attached || !prsIsClausePredicate(before))) cost += 200;
      if (adverb) cost += adverbDependent(node, d, dr, before, req);
      if (adjective) {
        if (p < 257 || p > 266) {
          if (!adverb) cost += 2;
        } else if (p == 257) {
          if (!wrapper) cost += 4;
        } else if (p == 260 || p == 264) {
          if (!adverb) cost += 2;
        } else if (!attached) {
          cost += 20;
        }
      }
      if (p == 264 && adverbHead && previous && previous->phrase.cls == 34) cost += 14;
      if (!adverb && (pf == 1 || pf == 2)) cost += (req & kReqR2) ? -10 : (pf == 1 ? 20 : 10);
      int dc = scoreWith(d, dr, before, childOptions, false);
      if (gSearch.evaluations >= gSearch.limit) {
        gSearch.slotCheck = savedCheck;
        --gSearch.depth;
        return 10000;
      }
      cost += dc;
      carried += d->carriedCost;
      before = d;
    }
    gSearch.slotCheck = savedCheck;
  } else {
    if (node->readingCode == 513) cost += 40;
    if (prsIsConjunction(node)) cost += 10;
  }
  if (prsFollowedByComma(node) && prsIsClausePredicate(node)) carried += 20;
  node->carriedCost = static_cast<short>(carried > 32767 ? 32767 : carried);
  --gSearch.depth;
  return cost;
}

}  // namespace

void prsSetCostMemo(bool allowed) { gMemoAllowed = allowed; }

PrsCostMemoScope::PrsCostMemoScope() : outer(gMemoActive) { gMemoActive = gMemoAllowed; }

PrsCostMemoScope::~PrsCostMemoScope() { gMemoActive = outer; }

int prsScoreAttachment(PrsNode* node, PrsNode* previous, int options) {
  // -1 is the top level of the structure.
  return scoreWith(node, node ? evalFrame(node) : nullptr, previous, options, options == -1);
}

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
    if (n->state == PRS_WRAPPER && (n->phrase.flags & 0x800) && only && !prsNextDep(only))
      sum += prsScoreAttachment(only, nullptr, -1) - 4;
    else
      sum += prsScoreAttachment(n, nullptr, -1);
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
    gSearch.improvedAt = gSearch.evaluations;
  }
  return sum > gSearch.cutOff && gSearch.improvements < kPrsImprovementMax && gSearch.evaluations < gSearch.limit;
}

// ---- Copies ----

PrsNode* prsCopyNode(PrsNode* node, PrsNode* target, int shallow) {
  // The copy writes every field: the pool's node needs no clearing first.
  PrsNode* c = target ? target : poolNodeToFill();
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
  c->copiedFrom = node;
  prsCostRenew(c);
  c->savedFrame = nullptr;
  c->currentFrame = nullptr;
  c->builderPointer = nullptr;
  (void)shallow;
  if (PrsFrame* r = evalFrame(node)) {
    c->currentFrame = poolFrameToFill();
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
  if (!(node->nodeFlags & 2)) {
    for (PrsNode* d = last; d; d = d->previousSibling && d->previousSibling->state != PRS_SENTINEL ? d->previousSibling : nullptr)
      prsAttach(copyTree(d), c);
  }
  if (PrsFrame* f = c->currentFrame) {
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
      f->slots[i].filler = mapped;
    }
  }
  return c;
}

}  // namespace

PrsNode* prsCopyAnalysis(PrsNode* root) { return root ? copyTree(root) : nullptr; }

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
