// Case-slot fitting: which slot of a head's reading a dependent fills and at
// what cost, from the slot class, the particle table and the category match,
// with the joint assignment of topic-like dependents and the undo stack that
// gives the slots back when the search detaches a dependent.
#include <cstring>

#include "engine/cnj.h"
#include "engine/prs_search.h"
#include "engine/sem.h"

namespace {

// Matching context of one prsFillSlot call.
struct SlotContext {
  PrsNode* head;
  bool far;          // the last slot is out of reach of the dependent
  bool special;      // the head's reading is prepositional
  int matchMode;     // bits 1, 2, 4
  int budget;        // lowered by each positive category match
  bool adjectiveHead;
};
SlotContext gCtx;

SlotContext contextFor(PrsNode* head) {
  SlotContext c{head, false, false, 0, 9, false};
  if (head) {
    const PrsFrame* r = prsReading(head);
    c.special = r && r->prepositionalMark;
    c.adjectiveHead = head->phrase.cls == 34 || prsIs4x(head->attributeClass);
  }
  return c;
}

// 1 when the head has relation flag 0x800000, plus 2 with node flag 0x10000.
int headMarks() {
  const PrsNode* h = gCtx.head;
  if (!h) return 0;
  return ((h->relationFlags & 0x800000) ? 1 : 0) | ((h->nodeFlags & 0x10000) ? 2 : 0);
}

int headReadingCode() {
  const PrsFrame* r = prsReading(gCtx.head);
  return r ? r->readingCode : 0;
}

// Slot states saved before a fill, given back in reverse order on detach.
struct SlotSave {
  PrsNode* dependent;
  PrsFrame* frame;
  PrsNode* fillers[kPrsSlotMax];
  short costs[kPrsSlotMax];
  char taken[kPrsSlotMax];
};
constexpr int kSaveMax = 4096;
SlotSave gSaves[kSaveMax];
int gSaveTop = 0;

bool hasParticles(const PrsSlot& s) { return s.particleCount > 0 && s.particles[0] != -1; }

bool noFunctionWords(const PrsNode* d) {
  return !d->principalFunctionWord && (d->caseParticle == 0 || d->caseParticle == 256) && !d->bindingParticle &&
         !d->adverbialParticle && !d->conjunctiveWord && !d->secondConjunctiveWord;
}

bool liveFiller(const PrsSlot& s) { return s.filler && s.filler->state > 0; }

void push(PrsNode* d, PrsFrame* f) {
  if (gSaveTop >= kSaveMax) return;
  SlotSave& s = gSaves[gSaveTop++];
  s.dependent = d;
  s.frame = f;
  for (int i = 0; i < kPrsSlotMax; ++i) {
    s.fillers[i] = f->slots[i].filler;
    s.costs[i] = f->slots[i].currentCost;
    s.taken[i] = f->slots[i].taken;
  }
}

void popInto(const SlotSave& s) {
  for (int i = 0; i < kPrsSlotMax; ++i) {
    s.frame->slots[i].filler = s.fillers[i];
    s.frame->slots[i].currentCost = s.costs[i];
    s.frame->slots[i].taken = s.taken[i];
  }
}

void setFiller(PrsSlot& s, PrsNode* d, int cost) {
  s.filler = d;
  s.currentCost = static_cast<short>(cost);
  if (d) {
    d->attached = 1;
    d->slotAttribute = static_cast<short>(prsSlotClass(d, &s, nullptr));
  }
}

int firstParticle(const PrsSlot& s) { return hasParticles(s) ? s.particles[0] : 0; }

bool slotHasParticle(const PrsSlot& s, int p) {
  for (int i = 0; i < s.particleCount; ++i)
    if (s.particles[i] == p) return true;
  return false;
}

bool slotHoldsCategory(const PrsSlot& s, int category) {
  for (int i = 0; i < s.categoryCount; ++i)
    if (s.categories[i] == category) return true;
  return false;
}

bool timeOrPlace(const PrsNode* d) {
  const PrsFrame* r = prsReading(d);
  if (!r || r->categoryCount == 0) return false;
  int c = r->categories[0];
  return (semMatch(SEM_TIM, c) > 0 || semMatch(SEM_LOC, c) > 0) && semMatch(SEM_ORG, c) <= 0;
}

// Second conjunctive words that stand for the particle of a clause filler.
bool listedSecondConjunctive(int w) {
  return w == 0x601 || w == 0x603 || (w >= 0x607 && w <= 0x60A) || w == 0x60E || w == 0x611;
}

// A time word as a topic (明日は, 来週は) says when, not who: it fills no
// subject slot of a verb unless the slot asks for a time (日が暮れる); the
// copula's subject stays open to it (昨日は雨でした), and so does the が of a
// potential, which may name its object (日は指定できません).
bool timeTopicOfSubject(const PrsNode* d, const PrsSlot& s) {
  if (s.copulaSubjectMark || (gCtx.head && (gCtx.head->builderFlags & 0x200))) return false;
  const PrsFrame* dr = prsReading(d);
  if (!dr || dr->categoryCount <= 0 || !semCompatible(SEM_TIM, dr->categories[0])) return false;
  for (int i = 0; i < s.categoryCount && i < 6; ++i)
    if (semRelated(SEM_TIM, s.categories[i])) return false;
  return true;
}

// A topic of the potential form of a verb (解ける, 読める: not a verbal noun
// with できる) whose subject slot asks for no one who acts: the topic is that
// subject ("this problem cannot be solved"), not the object the form's "が"
// also names. Where the subject must act (使う), a topic that is a thing is
// what is used ("cannot use this command").
bool potentialTopic(const PrsNode* d) {
  const PrsNode* h = gCtx.head;
  if (d->bindingParticle != 513 || !h || h->phrase.cls != 33 || !(h->phrase.flags & PF_CAN) ||
      (h->phrase.flags & PF_SAHEN))
    return false;
  const PrsFrame* r = prsReading(h);
  if (!r || r->slotCount <= 0) return false;
  const PrsSlot& subject = r->slots[0];
  for (int i = 0; i < subject.categoryCount; ++i)
    if (prsCanAct(subject.categories[i])) return false;
  return true;
}

// Cost of a topic or bare dependent (case particle 256, no conjunctive word)
// against one slot particle.
int topicCost(const PrsNode* d, const PrsSlot& s, int particle) {
  int b = d->bindingParticle, a = d->adverbialParticle;
  if (b && particle == b) return 0;
  if (b == 513 && particle == 257 && timeTopicOfSubject(d, s)) return 1000;
  // Under node flag 0x8000 (など), and under a request (てください), which
  // speaks to the listener, a topic is rather the thing spoken of than the
  // one who acts (値は 0 にしてください): the subject slot costs it more.
  bool subjectLess = gCtx.head && ((gCtx.head->nodeFlags & 0x8000) || (gCtx.head->builderFlags & 0x108000));
  int group = particle & 0xF00;
  bool caseLike = group == 0x100 || group == 0x200 || group == 0x300;
  if (!b && !a) {
    if (particle == 258) return 2;
    if (caseLike) return 4;
    return 1000;
  }
  if (b == 513) {
    if (particle == 259) return 30;
    if (particle == 257) return subjectLess ? 12 : 2;
    if (particle == 258) {
      // In a verb cut off under a causative (state 0x1xx) a person's "を"
      // slot is the causee; a topic rather names the causer.
      bool causeeSide = gCtx.head && (gCtx.head->state & 0xF00) == 0x100;
      if (causeeSide && s.categoryCount > 0 && s.categories[0] == SEM_HUM) return 12;
      // Nor is a person the object when nothing in the slot asks for one.
      const PrsFrame* dr = prsReading(d);
      if (s.categoryCount == 0 && dr && dr->categoryCount > 0 && dr->categories[0] == SEM_HUM) return 12;
      return 6;
    }
    if (group == 0x200 || group == 0x300) return 6;
    return 1000;
  }
  if ((b & 0xF00) == 0x200 || (a & 0xF00) == 0x300) {
    if (particle == 259) return 20;
    if (particle == 513) return 8;
    if (particle == 257) return subjectLess ? 16 : 6;
    if (caseLike) return 4;
  }
  return 1000;
}

// A proxy (state 2) of a nominalised clause or of べきは: it fills a slot of
// the clause that modifies it only while the slot assignment of a relative
// clause runs (match mode 1).
int proxyCost(PrsNode* d, PrsSlot* s, int strict) {
  if (!(gCtx.matchMode & 1) || strict || s->optionalCode) return 1000;
  int p0 = firstParticle(*s);
  int p1 = s->particleCount > 1 ? s->particles[1] : 0;
  bool topicSide = s->role == 1 || s->role == 2 ||
                   (s->role == 0 && (p0 == 257 || p0 == 513) && (s->particleCount < 2 || p1 == 257 || p1 == 513));
  int added = 0;
  if (topicSide) {
    if (d->readingCode == 513) {
      const PrsNode* h = gCtx.head;
      if (!h || h->state == PRS_WRAPPER || h->phrase.cls != 34) return 1000;
    } else {
      added = prsTopicSlotCost(d, s);
    }
  }
  if (p0 != 257 && p0 != 258 && p0 != 259 && p0 != 262 && p0 != 1553) return 1000;
  if (s->categoryCount > 0 && s->categories[0] != SEM_DIV && prsSlotCategoryMatch(d, s, 0, 0) <= 0) return 1000;
  return 10 + added;
}

// Whether a "が" filler in slot i may move to another "が" slot.
bool gaFillerMovable(const PrsFrame* r, int i) {
  if (r->slots[i].nextGaSlot > 0) return true;
  for (int j = 0; j < r->slotCount && j < kPrsSlotMax; ++j) {
    if (j == i) continue;
    if (r->slots[j].nextGaSlot == i) return true;
  }
  return false;
}

}  // namespace

void prsSlotSavesClear() { gSaveTop = 0; }

bool prsCanAct(int category) {
  constexpr int kSemAnimal = 65;
  return category && (semCompatible(kSemAnimal, category) || semCompatible(SEM_ORG, category));
}

int prsSlotClass(PrsNode* d, PrsSlot* s, int* strict) {
  if (strict) *strict = 0;
  bool d4x = prsIs4x(d->attributeClass);
  if (s->fillerMust4x && !d4x) return 0;
  if (s->fillerMustNot4x && d4x) return 0;
  int sc = s->slotClass ? s->slotClass : 16;
  int cls = d->phrase.cls;
  if (prsIsNounOr36(d) || cls == 224) {
    if (sc == 16) return 16;
    if ((sc == 126 || sc == 127) && (d->readingCode == 513 || d->readingCode == 515)) {
      int p0 = firstParticle(*s);
      if (p0 < 257 || p0 > 259) return sc;
      // The clause cut off before the nominaliser must be a plain predicate
      // or end in an adnominal word.
      const PrsNode* before = d->previousInAlternative;
      if (!before) return 0;
      int k = prsKind(before);
      bool plain = prsIsPredicate(before) && (k == 0 || (k & 8)) && prsOnlyComma(before);
      bool adnominal = before->adnominalWord || before->adnominalConjunctiveWord;
      if (!plain && !adnominal) return 0;
      if (strict) *strict = 1;
      return sc;
    }
    return 0;
  }
  if (cls == 33) {
    if (sc == 126 || sc == 127) return sc;
    if (sc == 16 && hasParticles(*s) && s->particles[0] == 258 && (d->relationType == 1 || d->relationType == 5))
      return 127;
    return 0;
  }
  if (cls == 34 || cls == 35) {
    if (sc == 34 || sc == 126) return 126;
    if (sc == 127) return 127;
    return 0;
  }
  // Adverbs and other classes fill no case slot.
  return 0;
}

// The dependent's category that matched is recorded in its reading and in
// the slot (the short beside the filler).
int prsSlotCategoryMatch(PrsNode* d, PrsSlot* s, int direction, int human) {
  PrsFrame* r = prsReading(d);
  if (!r) return 0;
  const short* cats = r->categories;
  int n = r->categoryCount;
  bool strict = false;
  if (n > 0 && cats[0] == SEM_LOC) direction = 0;
  if ((d->nodeFlags & 0x1000) && (d->caseParticle == 259 || d->caseParticle == 268)) {
    strict = !(gCtx.adjectiveHead && s->optionalCode == 0);
    direction = 0;
  }
  if (d->nodeFlags & 0x2000) {
    if (n > 1) {
      ++cats;
      --n;
    }
    if (!hasParticles(*s)) {
      strict = true;
      direction = 0;
      if (semBestMatch(SEM_NUM, s->categoryCount, s->categories) <= 0) return -1;
    } else if (prsIsBareNoun(d) && s->categoryCount == 1 && s->categories[0] == SEM_HUM) {
      // A bare quantity counts a noun (引数が一つ必要): it is not the person
      // a person's slot asks for.
      strict = true;
    }
  }
  bool code771 = headReadingCode() == 771;
  // Without categories on either side nothing matches (best stays 0), and
  // the kind of the pair still speaks.
  int kind = 0;
  if (n > 0 && cats[0] == SEM_HUM) {
    if (human) kind = 4;
    else if (headReadingCode() != 28674 && !s->copulaReading) kind = 3;
  } else if (s->categoryCount > 0 && s->categories[0] == SEM_HUM) {
    kind = s->categoryCount == 1 ? 2 : 1;
  }
  bool place = s->categoryCount == 1 && s->categories[0] == SEM_LOC;
  int best = 0;
  if (s->extraKind == 2) {
    // Such a slot takes any category pair: the best of them all.
    best = -1000;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < s->categoryCount; ++j) {
        int m = direction == -1 ? semMatch(cats[i], s->categories[j]) : semMatch(s->categories[j], cats[i]);
        if (m > best) {
          best = m;
          if (m > 0) r->matchedCategory = s->fillerAux = cats[i];
        }
      }
    if (best <= 0) best = -40;
  } else {
    for (int i = 0; i < n && best <= 8; ++i)
      for (int j = 0; j < s->categoryCount && best <= 8; ++j) {
        int m;
        if (direction == -1) {
          m = semMatch(cats[i], s->categories[j]);
        } else {
          m = semMatch(s->categories[j], cats[i]);
          if (direction == 1 && m < 0) m = 1;
        }
        if (m > best) {
          best = m;
          r->matchedCategory = s->fillerAux = cats[i];
        }
      }
  }
  if (code771 && best <= 8) return -1000;
  if (strict && best <= 0) return -1000;
  if (kind == 4) return -8;
  if (kind == 2) return best > 8 ? best : -4;
  if (kind == 1) return best > 0 ? best : -2;
  if (kind == 3) return best >= 1 && best <= 8 ? 1 : best;
  if (place && best <= 0) return -20;
  return best;
}

int prsSlotCost(PrsNode* d, PrsSlot* s) {
  ++gSearch.slotEvaluations;
  gCtx.budget = 9;
  int strict = 0;
  int cls = prsSlotClass(d, s, &strict);
  if (!cls) return 1000;
  if (d->state == 2 && (d->readingCode == 513 || d->readingCode == 515)) return proxyCost(d, s, strict);
  int c = d->caseParticle;
  int b = d->bindingParticle;
  PrsFrame* dr = prsReading(d);
  if (dr && dr->skipNounsMark && c < 256) c = 256;
  // A noun ending in the subject の (私の読んだ本) is the subject of a
  // relative clause only: its predicate must modify the noun that follows.
  // Elsewhere Xの belongs to the noun after it (私の本を読む).
  if (d->principalFunctionWord == 0xB02 && prsIsNounOr36(d)) {
    PrsNode* h = gCtx.head;
    PrsNode* hh = h ? h->head : nullptr;
    if (!h || !prsLive(hh) || hh == gSearch.root || !prsIsNounOr36(hh) || h->conjunctiveWord ||
        h->secondConjunctiveWord)
      return 1000;
  }
  int k = d->conjunctiveWord ? d->conjunctiveWord : d->secondConjunctiveWord;
  const int16_t* kAttributes = d->conjunctiveWord ? d->conjunctiveAttributes : d->secondConjunctiveAttributes;
  bool listedSecond = d->secondConjunctiveWord && listedSecondConjunctive(d->secondConjunctiveWord);
  int cost = 0;
  // A person topic facing a slot that says nothing of its filler (no
  // categories, as in frames made from a plain word list).
  bool personTopic = (c == 256 || (c == 0 && prsIsNounOr36(d))) && !k && d->bindingParticle == 513 &&
                     s->categoryCount == 0 && dr && dr->categoryCount > 0 && dr->categories[0] == SEM_HUM;
  if ((c == 256 || (c == 0 && prsIsNounOr36(d))) && !k) {
    // A bare time noun (昨日, 毎日) is an adverbial of time: it fills no slot
    // that does not ask for a time.
    if (!d->bindingParticle && !d->adverbialParticle && dr && dr->categoryCount > 0 &&
        semMatch(SEM_TIM, dr->categories[0]) > 0 && semBestMatch(SEM_TIM, s->categoryCount, s->categories) <= 0)
      return 1000;
    if (!hasParticles(*s)) {
      cost = 0;
    } else {
      int best = 1000;
      // Such a person topic is read by the slot's first particle: the "が"
      // that a potential verb's "を" slot also takes does not make that
      // slot the person's. Nor does the "が" a potential verb form (解ける,
      // 読める) lends its "を" slot: its topic stays the subject ("this
      // problem cannot be solved").
      for (int i = 0; i < s->particleCount && !((personTopic || potentialTopic(d)) && i > 0); ++i) {
        int t = topicCost(d, *s, s->particles[i]);
        if (t < best) best = t;
      }
      if (best >= 1000) return 1000;
      cost = best;
      // A bare noun right before another noun is the first part of a
      // compound (データディレクトリを) far more often than a subject or
      // object without its particle.
      if (c == 0 && !d->bindingParticle && !d->adverbialParticle && d->phrase.funcCount == 0 && prsIsNoun(d)) {
        PrsNode* next = prsNextNode(d);
        if (prsLive(next) && next != gCtx.head && prsIsNoun(next) && next->phrase.start == d->phrase.end) cost += 20;
      }
    }
  } else if (c < 257 && !listedSecond && k != 0x521) {
    // A clause.
    if (cls == 127) {
      // Embedded questions (か, かどうか: attribute 404) fill a "が" or "を"
      // clause slot; other conjunctives name the slot's particle.
      bool free = !k || attrHas404(kAttributes);
      if (free) {
        if (c != 0 && b != 513) return 1000;
        if (!hasParticles(*s) || (s->particles[0] != 257 && s->particles[0] != 258)) return 1000;
      } else if (firstParticle(*s) != k) {
        // A quoted clause (と) is the object of a verb that has no slot of
        // its own for it: its を slot became a clause slot for just that.
        bool quote = k == 0x611 && firstParticle(*s) == 258 && (d->relationType == 1 || d->relationType == 5);
        if (!quote) return 1000;
      }
    } else {
      if (c != 0) return 1000;
      if (hasParticles(*s)) {
        if (d->nodeFlags & 0x1000) return 1000;
        int first = s->particles[0];
        if (first == 257 || first == 258) {
          cost = first == 257 ? ((d->nodeFlags & 0x2000) ? 54 : 24) : ((d->nodeFlags & 0x2000) ? 42 : 12);
          if (gCtx.head && gCtx.head->phrase.start > d->phrase.end + 1) cost += 20;
          if (d->state != 2 && (!prsIsNoun(d) || (gCtx.head && gCtx.head->phrase.cls == 33))) cost += 120;
        } else {
          bool found = false;
          for (int i = 0; i < s->particleCount; ++i)
            found = found || (d->adnominalWord && s->particles[i] == d->adnominalWord);
          if (!found && k) found = slotHasParticle(*s, k);
          if (!found) return 1000;
          cost = -6;
        }
      }
    }
  } else {
    int t = c >= 257 ? c : (k == 0x521 ? 0x521 : d->secondConjunctiveWord);
    if (!(gCtx.matchMode & 2)) {
      int marks = headMarks();
      if ((marks & 1) && t == 257) t = 258;
      if (marks && t == 265) t = 258;
    }
    if ((gCtx.matchMode & 4) && d->expressionCode == 3585) t = 257;
    int at = -1;
    for (int i = 0; i < s->particleCount && at < 0; ++i)
      if (s->particles[i] == t) at = i;
    if (at < 0) {
      if (headReadingCode() == 28679) return 1000;
      if (gCtx.special) return 1000;
      if (t == 265) {
        for (int i = 0; i < s->particleCount && at < 0; ++i)
          if (s->particles[i] == 257) at = i;
      } else if (t == 261 && !s->causeeMark) {
        for (int i = 0; i < s->particleCount && at < 0; ++i)
          if (s->particles[i] == 259) at = i;
        if (at >= 0) cost += 2;
      } else if (t == 0x611 && cls == 127 && firstParticle(*s) == 258 &&
                 (d->relationType == 1 || d->relationType == 5)) {
        // A quoted clause (と) is the object of a verb that has no slot of
        // its own for it: its を slot became a clause slot for just that.
        at = 0;
      }
      if (at < 0) return 1000;
    }
    if (t == 257 && at >= 2) cost += 20;
  }
  if (s->role == 4) cost += 4;
  int match;
  if (strict) {
    d->relationFlags |= 0x10;
    if (cls == 126 || cls == 127) cost -= 10;
    match = 9;
  } else if (prsIsNounOr36(d)) {
    int direction = (!gCtx.special && hasParticles(*s) && !s->requiredFirst) ? 1 : 0;
    match = prsSlotCategoryMatch(d, s, direction, headMarks() ? 1 : 0);
  } else {
    match = 1;
  }
  if (match > (s->requiredFirst ? 3 : 0)) {
    gCtx.budget -= match;
    return cost + 10;
  }
  if (!hasParticles(*s) && gSearch.retry < 2) return 1000;
  if (gCtx.special) return 200;
  if (s->copulaSubjectMark) return cost + 30;
  int r = 20 - match + cost;
  return r > 999 ? 999 : r;
}

int prsAssignSlots(PrsNode* d, PrsFrame* reading, int x1, int x2) {
  if (!reading) return 0;
  int considered[kPrsSlotMax];
  int nc = 0;
  PrsNode* cands[kPrsSlotMax + 1];
  int ncand = 0;
  cands[ncand++] = d;
  int last = reading->slotCount < kPrsSlotMax ? reading->slotCount : kPrsSlotMax;
  if (gCtx.far && last > 0) --last;
  bool wrapperDep = d->state == 2;
  bool anyFree = false;
  for (int i = 0; i < last; ++i) {
    if (i == x1 || i == x2) continue;
    PrsSlot& s = reading->slots[i];
    if (s.taken || s.extraKind) continue;
    if (wrapperDep && s.laterTranslation) continue;
    bool ok;
    if (!hasParticles(s)) {
      ok = noFunctionWords(d) && !wrapperDep;
    } else {
      int p = s.particles[0];
      ok = p == 257 || p == 258 || p == 259 || p == 513 || (p == 1553 && wrapperDep && d->readingCode == 513);
    }
    if (!ok) continue;
    if (liveFiller(s)) {
      PrsNode* f = s.filler;
      if (f == d) continue;
      if (f->expressionCode == 3585) {
        s.filler = nullptr;
      } else if (f->caseParticle <= 256 || (f->caseParticle == 257 && gaFillerMovable(reading, i))) {
        if (ncand <= kPrsSlotMax) cands[ncand++] = f;
      } else {
        continue;  // keeps its slot
      }
    }
    if (!liveFiller(s)) anyFree = true;
    considered[nc++] = i;
  }
  if (!anyFree || ncand > nc) return 0;
  // Cost table: candidate x considered slot; the choice also weighs what is
  // left of the match budget, so that better category matches win.
  int cost[kPrsSlotMax + 1][kPrsSlotMax];
  int weight[kPrsSlotMax + 1][kPrsSlotMax];
  int mode = gCtx.matchMode;
  if (reading->relativeValue == 1) gCtx.matchMode |= 1;
  for (int a = 0; a < ncand; ++a)
    for (int j = 0; j < nc; ++j) {
      cost[a][j] = prsSlotCost(cands[a], &reading->slots[considered[j]]);
      weight[a][j] = cost[a][j] + gCtx.budget;
    }
  gCtx.matchMode = mode;
  int emptyCost[kPrsSlotMax];
  for (int j = 0; j < nc; ++j) {
    const PrsSlot& s = reading->slots[considered[j]];
    // An empty slot costs the same whether the reading may go without it or
    // not: were an optional slot dearer to leave empty, a topic would fill an
    // optional object before the subject (ファイルは存在しません, "exist a file").
    emptyCost[j] = s.slotCost - 20;
  }
  // Every assignment of the candidates to distinct slots.
  // The cheapest assignment whose total cost stays below 999 wins.
  int bestTotal = 0, best[kPrsSlotMax + 1];
  bool found = false;
  int pick[kPrsSlotMax + 1];
  int used = 0;
  auto rec = [&](auto&& self, int a, int total) -> void {
    if (a == ncand) {
      int t = total, plain = 0;
      for (int j = 0; j < nc; ++j)
        if (!(used & (1 << j))) t += emptyCost[j];
      for (int k = 0; k < ncand; ++k) plain += cost[k][pick[k]];
      for (int j = 0; j < nc; ++j)
        if (!(used & (1 << j))) plain += emptyCost[j];
      if (plain < 999 && (!found || t < bestTotal)) {
        bestTotal = t;
        std::memcpy(best, pick, sizeof(int) * static_cast<size_t>(ncand));
        found = true;
      }
      return;
    }
    for (int j = 0; j < nc; ++j) {
      if (used & (1 << j)) continue;
      if (cost[a][j] >= 1000) continue;
      used |= 1 << j;
      pick[a] = j;
      self(self, a + 1, total + weight[a][j]);
      used &= ~(1 << j);
    }
  };
  rec(rec, 0, 0);
  if (!found) return 0;
  for (int j = 0; j < nc; ++j) {
    PrsSlot& s = reading->slots[considered[j]];
    for (int a = 0; a < ncand; ++a)
      if (s.filler == cands[a]) s.filler = nullptr;
  }
  for (int a = 0; a < ncand; ++a) setFiller(reading->slots[considered[best[a]]], cands[a], cost[a][best[a]]);
  return 1;
}

namespace {

// The category match of a dependent with a slot, as the slot cost sees it.
int matchWith(PrsNode* d, PrsSlot* s) {
  int direction = (!gCtx.special && hasParticles(*s) && !s->requiredFirst) ? 1 : 0;
  return prsSlotCategoryMatch(d, s, direction, headMarks() ? 1 : 0);
}

// Places a filler that a new dependent pushes out of slot `from` into
// another slot of the reading; 0 when it finds none.
int replace(PrsNode* f, PrsFrame* reading, int from, int x) {
  SlotContext keep = gCtx;
  int placed = prsAssignSlots(f, reading, from, x);
  gCtx.budget = keep.budget;
  gCtx.matchMode = keep.matchMode;
  return placed;
}

}  // namespace

int prsFillBestSlot(PrsNode* d, PrsFrame* reading, int x, int flag) {
  if (!reading) return 0;
  int last = reading->slotCount < kPrsSlotMax ? reading->slotCount : kPrsSlotMax;
  if (gCtx.far && last > 0) --last;
  const PrsFrame* dr = prsReading(d);
  int firstCategory = dr && dr->categoryCount > 0 ? dr->categories[0] : 0;
  constexpr int kNotFound = -1, kRestart = -2;
  // One pass over the slots: 1 filled, 0 refused, or one of the two above.
  // Of the slots that are not passed over, the cheapest is taken (the first
  // of equally cheap ones).
  auto scan = [&](int pass) -> int {
    int chosen = -1, chosenCost = 1000;
    for (int i = 0; i < last; ++i) {
      if (i == x) continue;
      PrsSlot* s = &reading->slots[i];
      if (pass == 2 && s->role != 4) continue;
      if (s->taken == 1) continue;
      if (flag && d->caseParticle == 257 && s->nextGaSlot) return prsAssignSlots(d, reading, x, -1);
      int at = i;
      if (d->caseParticle == 259 && s->nextNiSlot > 0 && s->nextNiSlot < last && s->nextNiSlot != x &&
          !liveFiller(reading->slots[static_cast<int>(s->nextNiSlot)])) {
        // The alternative "に" slot, when this one is held, names a place
        // the dependent is not, or matches it less well.
        PrsSlot* alt = &reading->slots[static_cast<int>(s->nextNiSlot)];
        bool use = liveFiller(*s) || (slotHoldsCategory(*s, SEM_LOC) && prsNodeCategoryMatch(d, SEM_LOC) <= 0) ||
                   matchWith(d, alt) > matchWith(d, s);
        if (use) {
          at = s->nextNiSlot;
          s = alt;
        }
      }
      int c = prsSlotCost(d, s);
      if (c >= 1000) continue;
      if (s->role == 1 || s->role == 2) {
        // The agent of a passive is seldom a place or a quantity.
        if (firstCategory && semCompatible(SEM_LOC, firstCategory) && !semCompatible(SEM_ORG, firstCategory) &&
            gCtx.budget > 0)
          continue;
        if (d->nodeFlags & 0x3000) continue;
        // Nor is a "に" phrase the agent when it names nothing that acts (no
        // person, animal or organisation): ログに出力される, 既定値に設定された
        // say where, not by whom. によって still names any agent.
        if (d->caseParticle == 259 && !prsCanAct(firstCategory)) {
          if (gSearch.retry == 0) continue;
          c += 20;
        }
        // A phrase with a binding particle (には, からは) is the agent only
        // when nothing else fits. A "に" phrase that matches the agent well
        // is the agent (先生に読まれた): it is not passed over.
        if (d->bindingParticle) {
          if (gSearch.retry == 0) continue;
          c += 20;
        }
      }
      if (c < chosenCost) {
        chosenCost = c;
        chosen = at;
      }
    }
    if (chosen < 0) return kNotFound;
    {
      int at = chosen, c = chosenCost;
      PrsSlot* s = &reading->slots[at];
      if (liveFiller(*s)) {
        PrsNode* f = s->filler;
        if ((s->role == 1 || s->role == 2) && d->caseParticle == 267 && f->caseParticle == 259) {
          // により takes the agent slot from a に.
        } else if (pass == 3) {
          return 0;
        } else if (f->expressionCode == 3585) {
          // overwritten
        } else if (d->caseParticle == 258 && f->caseParticle == 259) {
          // The に filler moves on to the next に slot.
          int n = s->nextNiSlot;
          if (n <= 0 || n >= reading->slotCount) return 0;
          PrsSlot& ni = reading->slots[n];
          PrsNode* g = liveFiller(ni) ? ni.filler : nullptr;
          if (g && g->caseParticle > 256) return 0;
          int fc = prsSlotCost(f, &ni);
          if (fc >= 1000) return 0;
          ni.filler = nullptr;
          setFiller(ni, f, fc);
          s->filler = nullptr;
          if (g && !replace(g, reading, n, at)) return 0;
        } else if (f->caseParticle > 257) {
          return 0;
        } else if (f->caseParticle == 257) {
          return s->role == 3 && pass == 1 ? kRestart : 0;
        } else {
          // A topic or bare filler is placed anew.
          s->filler = nullptr;
          if (!replace(f, reading, at, x)) {
            s->filler = f;
            if (reading->relativeValue == 1 && (f->readingCode == 513 || f->readingCode == 515) && prsLive(gCtx.head))
              gSearch.deferredHead = gCtx.head;
            return 0;
          }
        }
      }
      setFiller(*s, d, c);
      return 1;
    }
  };
  int pass = 1;
  for (;;) {
    int r = scan(pass);
    if (r == kRestart) {
      pass = 2;
      continue;
    }
    if (r != kNotFound) return r;
    // A wrapper whose reading is still open may take an expression-code
    // dependent that is no person as its subject.
    const PrsNode* h = gCtx.head;
    const PrsFrame* hr = prsReading(h);
    bool third = pass != 3 && h && h->state == PRS_WRAPPER &&
                 ((hr && hr->relativeValue == 0) || h->relationType == 17 || h->relationType == 18) &&
                 d->expressionCode == 3585 && prsNodeCategoryMatch(d, SEM_HUM) <= 0;
    if (!third) return 0;
    pass = 3;
    gCtx.matchMode = 4;
  }
}

int prsFillSlot(PrsNode* d, PrsNode* head) {
  PrsFrame* r = prsReading(head);
  if (!d || !r || r->slotCount <= 0) return 0;
  gCtx = contextFor(head);
  gCtx.far = r->adjacentOnlyMark && d->phrase.end + 1 < head->phrase.start;
  if (gCtx.special) {
    // A prepositional reading takes only particle-marked dependents (and,
    // as a copula, a bare noun right before it).
    bool bareCopula = r->readingCode == 28674 && prsIsBareNoun(d) && (head->phrase.flags & 0x20) &&
                      head->phrase.funcCount == 0;
    if (d->caseParticle <= 256 && !bareCopula) {
      gCtx = SlotContext{};
      return 0;
    }
  }
  // The subject slot is not open to a node of attribute class 0x4x, nor to
  // a clause that is itself a gerund or infinitive slot filler.
  int excluded = -1;
  if (prsIs4x(head->attributeClass) || (head->slotAttribute == 126 && !r->passiveMark)) excluded = 0;
  int top = gSaveTop;
  push(d, r);
  int ok;
  bool topicLike = prsIsBareNoun(d) || prsOnlyComma(d) || (d->caseParticle == 256 && !d->conjunctiveWord) ||
                   (d->caseParticle == 0 && prsIsNounOr36(d) && !d->conjunctiveWord) ||
                   (d->caseParticle == 257 && r->passiveMark);
  if (topicLike) {
    ok = prsAssignSlots(d, r, excluded, -1);
  } else {
    bool flag = !(d->caseParticle == 257 && head->head && (head->head->relationFlags & 0x8000020));
    ok = prsFillBestSlot(d, r, excluded, flag ? 1 : 0);
  }
  if (!ok) {
    if (gSaveTop > top) popInto(gSaves[--gSaveTop]);
    gSaveTop = top;
  }
  gCtx = SlotContext{};
  return ok;
}

namespace {

int lastFreeSlot(PrsFrame* r) {
  for (int i = r->slotCount - 1; i >= 0; --i)
    if (!liveFiller(r->slots[i]) && !r->slots[i].taken) return i;
  return -1;
}

}  // namespace

int prsFillLastSlot(PrsNode* d, PrsNode* head) {
  PrsFrame* r = prsReading(head);
  if (!r) return 0;
  int i = lastFreeSlot(r);
  if (i < 0) return 0;
  gCtx = contextFor(head);
  int c = prsSlotCost(d, &r->slots[i]);
  if (c >= 1000) {
    gCtx = SlotContext{};
    return 0;
  }
  if (timeOrPlace(d)) {
    if (gCtx.budget > 0) c += 20;
  } else {
    c -= 10;
  }
  push(d, r);
  setFiller(r->slots[i], d, c);
  gCtx = SlotContext{};
  return 1;
}

int prsFillNounSlot(PrsNode* d, PrsNode* head) {
  PrsFrame* r = prsReading(head);
  if (!r) return 0;
  for (int i = r->slotCount - 1; i >= 0; --i) {
    PrsSlot& s = r->slots[i];
    if (hasParticles(s) || liveFiller(s)) continue;
    gCtx = contextFor(head);
    int c = prsSlotCost(d, &s);
    if (c >= 1000) {
      gCtx = SlotContext{};
      return 0;
    }
    if (c > 30) c = 30;
    if (timeOrPlace(d) && gCtx.budget > 0) c += 20;
    if (r->readingCode == 28674) c = gCtx.budget > 0 ? (c > 14 ? 14 : c) : 0;
    push(d, r);
    setFiller(s, d, c);
    gCtx = SlotContext{};
    return 1;
  }
  return 0;
}

int prsFillNounLastSlot(PrsNode* d, PrsNode* head) {
  PrsFrame* r = prsReading(head);
  if (!r || r->slotCount <= 0) return 1;
  return prsFillLastSlot(d, head);
}

void prsReleaseSlot(PrsNode* d, PrsNode* head) {
  (void)head;
  PrsNode* proxy = d ? static_cast<PrsNode*>(d->builderPointer) : nullptr;
  while (gSaveTop > 0 && (gSaves[gSaveTop - 1].dependent == d || (proxy && gSaves[gSaveTop - 1].dependent == proxy)))
    popInto(gSaves[--gSaveTop]);
  if (proxy) {
    d->builderPointer = nullptr;
    if (PrsFrame* r = prsReading(d))
      for (int i = 0; i < r->slotCount; ++i)
        if (r->slots[i].filler == proxy) setFiller(r->slots[i], nullptr, r->slots[i].slotCost);
    poolFreeNode(proxy);
  }
  if (PrsFrame* r = prsReading(head))
    for (int i = 0; i < r->slotCount; ++i)
      if (r->slots[i].filler == d) {
        r->slots[i].filler = nullptr;
        r->slots[i].fillerAux = 0;
        r->slots[i].currentCost = r->slots[i].optionalCode ? 0 : r->slots[i].slotCost;
      }
  if (d) {
    d->attached = 0;
    d->slotAttribute = 0;
  }
}

int prsTopicSlotCost(PrsNode* d, PrsSlot* s) {
  // The noun the dependent stands for (a proxy is a copy of it), and the slot
  // that noun fills in its own head.
  PrsNode* noun = d->head ? d->head : d->copiedFrom;
  PrsNode* upper = noun ? noun->head : nullptr;
  PrsFrame* ur = prsReading(upper);
  if (!ur) return 0;
  const PrsSlot* t = nullptr;
  for (int i = 0; i < ur->slotCount && !t; ++i)
    if (ur->slots[i].filler == noun) t = &ur->slots[i];
  if (!t) return 0;
  auto hasHum = [](const PrsSlot* x) {
    for (int i = 0; i < x->categoryCount; ++i)
      if (x->categories[i] == SEM_HUM) return true;
    return false;
  };
  if (hasHum(t) != hasHum(s)) return 100;
  if (prsLive(upper) && prsIsPredicate(upper) && upper->state != PRS_WRAPPER) {
    const PrsFrame* dr = prsReading(d);
    if (dr && dr->categoryCount > 0 && !semCompatible(SEM_CON, dr->categories[0])) return 100;
    if (s->categoryCount > 0 && !semCompatible(SEM_CON, s->categories[0])) return 100;
  }
  // Some pair of categories must match (none does when a side has none).
  for (int i = 0; i < t->categoryCount; ++i)
    for (int j = 0; j < s->categoryCount; ++j)
      if (semMatch(t->categories[i], s->categories[j]) > 0 || semMatch(s->categories[j], t->categories[i]) > 0)
        return 0;
  return 100;
}

int prsSetSlotLink(PrsNode* d, PrsNode* node) {
  PrsFrame* r = prsReading(d);
  if (!r || r->slotCount <= 0 || !node) return 0;
  SlotContext keep = gCtx;
  gCtx = contextFor(d);
  gCtx.adjectiveHead = true;
  int m = prsSlotCategoryMatch(node, &r->slots[0], 0, 0);
  gCtx = keep;
  push(node, r);
  setFiller(r->slots[0], node, m >= 9 ? 0 : (m > 0 ? 2 : 4));
  return 1;
}

int prsFillOpenSlot(PrsNode* d, PrsNode* head) {
  PrsFrame* r = prsReading(head);
  if (d && r && r->readingCode == 28679 && r->slotCount > 0) {
    PrsSlot& s = r->slots[r->slotCount - 1];
    bool d4x = prsIs4x(d->attributeClass);
    bool marksAllow = !(s.fillerMust4x && !d4x) && !(s.fillerMustNot4x && d4x);
    if (!liveFiller(s) && s.taken != 1 && marksAllow && (s.slotClass == 0 || prsSlotClass(d, &s, nullptr))) {
      push(d, r);
      setFiller(s, d, 40);
      return 1;
    }
  }
  return prsFillSlot(d, head);
}

int prsFillWrapperSlot(PrsNode* d, PrsNode* wrapper) {
  PrsFrame* r = prsReading(wrapper);
  if (!d || !r || r->slotCount < 2) return 0;
  PrsSlot& s = r->slots[0];
  if (liveFiller(s) || s.taken == 1 || !liveFiller(r->slots[1])) return 0;
  PrsNode* partner = r->slots[1].filler;
  int extra = 0;
  if (wrapper->phrase.flags & 0x800) {
    int words = d->phrase.funcCount;
    int pw = d->principalFunctionWord;
    if (words >= 1 && words <= 2) {
      if (pw == 259) return 0;
      if (pw == 257 || pw == 513 || pw == 514 || pw == 516 || pw == 517) extra = 20;
      else return gSearch.retry == 0 ? -1 : 0;
    }
  }
  gCtx = contextFor(wrapper);
  if (!(r->relativeValue && wrapper->relationType != 17 && wrapper->relationType != 18)) gCtx.matchMode = 4;
  int c = prsSlotCost(d, &s);
  if (c >= 1000) {
    gCtx = SlotContext{};
    return 0;
  }
  c += extra;
  if (partner->readingCode == 513 && d->readingCode != 513 && d->readingCode != 515 && d->attributeClass != 19)
    c += 60;
  if (timeOrPlace(d) && gCtx.budget > 0) c += 20;
  gCtx = SlotContext{};
  if (s.copulaSubjectMark) d->relationFlags |= 0x8000000;
  push(d, r);
  setFiller(s, d, c > 999 ? 999 : c);
  return 1;
}
