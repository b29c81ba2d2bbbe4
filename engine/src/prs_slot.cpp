// Case-slot fitting: which slot of a head's reading a dependent fills and at
// what cost, from the slot class, the particle table and the category match,
// with the joint assignment of topic-like dependents and the undo stack that
// gives the slots back when the search detaches a dependent.
#include <cstring>

#include "engine/prs_search.h"
#include "engine/sem.h"

namespace {

// Matching context of one prsFillSlot call.
struct SlotContext {
  // The public fill functions set the context before pricing and reset it afterwards, so this
  // pointer is meaningful only while one of them runs. prsSlotCost reads the head's flags, phrase
  // position and current reading through it.
  PrsNode* head;
  // Set when the reading wants an adjacent dependent but a gap lies between the two phrases. The
  // slot searches then leave out the reading's last slot.
  bool far;
  bool special;
  int matchMode;
  // Reset to 9 by prsSlotCost once the class check passes, then lowered by the category match: a
  // match of 5 leaves 4, a match of 9 leaves 0. prsFillLastSlot and prsFillNounSlot read it right
  // after pricing, so no other slot may be priced in between.
  int budget;
};
SlotContext gCtx;

// Slot states saved before a fill, given back in reverse order on detach.
struct SlotSave {
  PrsNode* dependent;
  // A raw pointer that popInto writes through, so the frame must stay alive as long as its save is
  // on the stack.
  PrsFrame* frame;
  PrsNode* fillers[kPrsSlotMax];
  short costs[kPrsSlotMax];
  char taken[kPrsSlotMax];
};
constexpr int kSaveMax = 4096;
SlotSave gSaves[kSaveMax];
int gSaveTop = 0;

// A first entry of -1 counts as no particles at all, even when particleCount is positive.
bool hasParticles(const PrsSlot& s) { return s.particleCount > 0 && s.particles[0] != -1; }

// Case particle 256 counts as no case particle here, the same as 0.
bool noFunctionWords(const PrsNode* d) {
  return !d->principalFunctionWord && (d->caseParticle == 0 || d->caseParticle == 256) && !d->bindingParticle &&
         !d->adverbialParticle && !d->conjunctiveWord && !d->secondConjunctiveWord;
}

// A filler whose state has dropped to 0 or below no longer holds its slot, so a leftover pointer
// to such a node does not block a new fill.
bool liveFiller(const PrsSlot& s) { return s.filler && s.filler->state > 0; }

// Saves every slot of the frame rather than one, because a single fill may also move earlier
// topic-like fillers to other slots.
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

// A null dependent empties the slot; the cost is still stored, so callers pass the price of the
// empty slot. The attached mark is set here and cleared in prsReleaseSlot.
void setFiller(PrsSlot& s, PrsNode* d, int cost) {
  s.filler = d;
  s.currentCost = static_cast<short>(cost);
  if (d) d->attached = 1;
}

// Cost of a topic or bare dependent (case particle 256, no conjunctive word)
// against one slot particle.
int topicCost(const PrsNode* d, int particle) {
  int b = d->bindingParticle, a = d->adverbialParticle;
  // A slot that names the dependent's own binding particle is a perfect fit and comes before all
  // the tables below.
  if (b && particle == b) return 0;
  bool headCoord = gCtx.head && (gCtx.head->nodeFlags & 0x8000);
  int group = particle & 0xF00;
  // Groups 0x100 to 0x300 cover codes such as 257 (0x101), 513 (0x201) and 769 (0x301). The low
  // byte picks the particle within its group.
  bool caseLike = group == 0x100 || group == 0x200 || group == 0x300;
  // With neither a binding nor an adverbial particle nothing marks the role, so slot particle 258
  // is slightly preferred (2) over the other case-like ones (4).
  if (!b && !a) {
    if (particle == 258) return 2;
    if (caseLike) return 4;
    return 1000;
  }
  // 513 is 0x201 and would also pass the group test further down, so its own table has to come
  // first. Against slot particle 257 it costs 2, or 12 when the head carries flag 0x8000; against
  // 259 it costs 30.
  if (b == 513) {
    if (particle == 259) return 30;
    if (particle == 257) return headCoord ? 12 : 2;
    if (particle == 258) return 6;
    if (group == 0x200 || group == 0x300) return 6;
    return 1000;
  }
  if ((b & 0xF00) == 0x200 || (a & 0xF00) == 0x300) {
    if (particle == 259) return 20;
    if (particle == 513) return 8;
    if (particle == 257) return headCoord ? 16 : 6;
    if (caseLike) return 4;
  }
  return 1000;
}

}  // namespace

void prsSlotSavesClear() { gSaveTop = 0; }

int prsSlotClass(PrsNode* d, PrsSlot* s, int* strict) {
  // Cleared on entry, so every early return leaves the caller with a defined value.
  if (strict) *strict = 0;
  bool d4x = prsIs4x(d->attributeClass);
  if (s->fillerMust4x && !d4x) return 0;
  if (s->fillerMustNot4x && d4x) return 0;
  // A slot without a class is treated as an ordinary noun slot, class 16.
  int sc = s->slotClass ? s->slotClass : 16;
  int cls = d->phrase.cls;
  if (prsIsNounOr36(d) || cls == 224) {
    if (sc == 16) return 16;
    // A noun enters a clause slot only with one of these two reading codes. The strict flag then
    // tells prsSlotCost to skip the category comparison.
    if (sc == 126 || sc == 127) {
      if (d->readingCode == 513 || d->readingCode == 515) {
        if (strict) *strict = 1;
        return sc;
      }
    }
    return 0;
  }
  if (cls == 33) {
    if (sc == 126 || sc == 127) return sc;
    // A clause may take a noun slot whose first particle is 258. Returning 127 instead of 16 sends
    // it through the clause-slot rules of prsSlotCost.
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

int prsSlotCategoryMatch(PrsNode* d, PrsSlot* s, int direction, int human) {
  PrsFrame* r = prsReading(d);
  if (!r || r->categoryCount == 0 || s->categoryCount == 0) return 0;
  // For a place reading the direction is dropped, so a negative match is not lifted to 1 below and
  // the place penalty can still apply.
  if (r->categories[0] == SEM_LOC) direction = 0;
  int kind = 0;
  // The kind records which side is human and selects how the raw match is judged at the end: 4 and
  // 3 when the dependent is human, 2 when the slot accepts humans only, 1 when human is just its
  // first category.
  if (r->categories[0] == SEM_HUM) kind = human ? 4 : 3;
  else if (s->categories[0] == SEM_HUM) kind = s->categoryCount == 1 ? 2 : 1;
  bool place = s->categoryCount == 1 && s->categories[0] == SEM_LOC;
  int best = 0;
  // Both loops stop once the best match exceeds 8, since a better one would not change the outcome
  // enough to matter for the thresholds below.
  for (int i = 0; i < r->categoryCount && best <= 8; ++i)
    for (int j = 0; j < s->categoryCount && best <= 8; ++j) {
      int m;
      if (direction == -1) m = semMatch(r->categories[i], s->categories[j]);
      else {
        m = semMatch(s->categories[j], r->categories[i]);
        // In this direction a negative match still counts as weakly compatible, so it is raised to
        // 1.
        if (direction == 1 && m < 0) m = 1;
      }
      if (m > best) {
        best = m;
        // Side effect on the dependent's reading: it remembers which of its categories matched
        // best in the latest comparison that found one.
        r->matchedCategory = r->categories[i];
      }
    }
  // best starts at 0 and only grows, so failures are turned into penalties here. A slot for humans
  // only needs more than 8: a match of 6 gives -4, while a slot that merely lists humans first
  // keeps the 6.
  if (kind == 4) return best > 0 ? best : -8;
  if (kind == 2) return best > 8 ? best : -4;
  if (kind == 1) return best > 0 ? best : -2;
  if (kind == 3) return best >= 1 && best <= 8 ? 1 : best;
  if (place && best <= 0) return -20;
  return best;
}

int prsSlotCost(PrsNode* d, PrsSlot* s) {
  ++gSearch.slotEvaluations;
  int strict = 0;
  int cls = prsSlotClass(d, s, &strict);
  // 1000 means the dependent cannot fill the slot; callers test for it with >= 1000. Lower values
  // are costs to compare, and the smaller one wins.
  if (!cls) return 1000;
  gCtx.budget = 9;
  int c = d->caseParticle;
  PrsFrame* dr = prsReading(d);
  // A reading with this mark is priced as topic-like even when it has no case particle.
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
  // The second conjunctive word is consulted only when the first is absent.
  int k = d->conjunctiveWord ? d->conjunctiveWord : d->secondConjunctiveWord;
  int cost = 0;
  if ((c == 256 || (c == 0 && prsIsNounOr36(d))) && !k) {
    // A bare time noun (昨日, 毎日) is an adverbial of time: it fills no slot
    // that does not ask for a time.
    if (!d->bindingParticle && !d->adverbialParticle && dr && dr->categoryCount > 0 &&
        semMatch(SEM_TIM, dr->categories[0]) > 0 && semBestMatch(SEM_TIM, s->categoryCount, s->categories) <= 0)
      return 1000;
    // A slot without particles sets no particle condition, so only the category match decides
    // later.
    if (!hasParticles(*s)) {
      cost = 0;
    } else {
      int best = 1000;
      for (int i = 0; i < s->particleCount; ++i) {
        int t = topicCost(d, s->particles[i]);
        if (t < best) best = t;
      }
      if (best >= 1000) return 1000;
      cost = best;
      // A bare noun right before another noun is the first part of a
      // compound (データディレクトリを) far more often than a subject or
      // object without its particle.
      if (c == 0 && !d->bindingParticle && !d->adverbialParticle && d->phrase.funcCount == 0 && prsIsNoun(d)) {
        PrsNode* next = prsNextNode(d);
        // The surcharge needs the next noun to be live, to touch this phrase and not to be the
        // head itself. A cost of 4 becomes 24, which leaves the slot possible but unattractive.
        if (prsLive(next) && next != gCtx.head && prsIsNoun(next) && next->phrase.start == d->phrase.end) cost += 20;
      }
    }
  } else if (c < 257) {
    // A clause.
    if (cls == 127) {
      // With a conjunctive word the slot must list it, apart from the quoted-clause exception
      // below. Without one, the slot's first particle must be 257 or 258.
      if (k) {
        bool found = false;
        for (int i = 0; i < s->particleCount; ++i) found = found || s->particles[i] == k;
        // A quoted clause (と) or an embedded question (か, かどうか) is the
        // object of a verb that has no slot of its own for it: its を slot
        // became a clause slot for just that.
        if (!found && hasParticles(*s) && s->particles[0] == 258 && (k == 0x611 || k == 0x614 || k == 0x615) &&
            (d->relationType == 1 || d->relationType == 5))
          found = true;
        if (!found) return 1000;
      } else if (!hasParticles(*s) || (s->particles[0] != 257 && s->particles[0] != 258)) {
        return 1000;
      }
    } else {
      if (c != 0 && c != 256) return 1000;
      if (hasParticles(*s)) {
        if (d->nodeFlags & 0x1000) return 1000;
        int first = s->particles[0];
        if (first == 257 || first == 258) {
          // Example for first particle 258: the base is 12, or 42 with flag 0x2000. If the
          // dependent ends at phrase position 3 and the head starts at 5, then 5 > 4 adds 20,
          // giving 32. The next test can add another 120.
          cost = first == 257 ? ((d->nodeFlags & 0x2000) ? 54 : 24) : ((d->nodeFlags & 0x2000) ? 42 : 12);
          if (gCtx.head && gCtx.head->phrase.start > d->phrase.end + 1) cost += 20;
          if (d->state != 2 && (!prsIsNoun(d) || (gCtx.head && gCtx.head->phrase.cls == 33))) cost += 120;
        } else {
          bool found = false;
          for (int i = 0; i < s->particleCount; ++i)
            found = found || (d->adnominalWord && s->particles[i] == d->adnominalWord);
          if (!found && k) {
            for (int i = 0; i < s->particleCount; ++i) found = found || s->particles[i] == k;
          }
          if (!found) return 1000;
          // The slot names the clause's own adnominal or conjunctive word, so the fit is explicit.
          // Together with the 10 added for a category match the cost becomes 4.
          cost = -6;
        }
      }
    }
  } else {
    int t = c;
    if (!(gCtx.matchMode & 2)) {
      int marks = gCtx.head ? (((gCtx.head->relationFlags & 0x800000) ? 1 : 0) | ((gCtx.head->nodeFlags & 0x10000) ? 2 : 0)) : 0;
      // The marks on the head change which slot particle is looked for: with the first mark 257 is
      // sought as 258, and with either mark 265 is sought as 258.
      if ((marks & 1) && t == 257) t = 258;
      if (marks && t == 265) t = 258;
    }
    if ((gCtx.matchMode & 4) && d->expressionCode == 3585) t = 257;
    int at = -1;
    for (int i = 0; i < s->particleCount && at < 0; ++i)
      if (s->particles[i] == t) at = i;
    // No exact particle was found. Substitutes are tried only for 265 (a 257 slot) and 261 (a 259
    // slot, at 2 extra), and not at all for reading code 28679 or a special head.
    if (at < 0) {
      if (gCtx.head && prsReading(gCtx.head) && prsReading(gCtx.head)->readingCode == 28679) return 1000;
      if (gCtx.special) return 1000;
      if (t == 265) {
        for (int i = 0; i < s->particleCount && at < 0; ++i)
          if (s->particles[i] == 257) at = i;
      } else if (t == 261 && !s->causeeMark) {
        for (int i = 0; i < s->particleCount && at < 0; ++i)
          if (s->particles[i] == 259) at = i;
        if (at >= 0) cost += 2;
      }
      if (at < 0) return 1000;
    }
    // 257 in third place or later of the slot's list is a secondary use and costs 20 more.
    if (t == 257 && at >= 2) cost += 20;
  }
  if (s->role == 4) cost += 4;
  int match;
  if (strict) {
    d->relationFlags |= 0x10;
    // This cancels the 10 added below for a match, so a strict filler pays just its particle cost.
    // The match of 9 passes either threshold and brings the budget to 0.
    if (cls == 126 || cls == 127) cost -= 10;
    match = 9;
  } else if (prsIsNounOr36(d)) {
    int direction = (!gCtx.special && hasParticles(*s) && !s->requiredFirst) ? 1 : 0;
    int human = gCtx.head && (gCtx.head->relationFlags & 0x800000) ? 1 : 0;
    match = prsSlotCategoryMatch(d, s, direction, human);
  } else {
    // A non-noun has no categories to compare. Its nominal match of 1 is enough for a normal slot
    // but not for one with requiredFirst, which needs more than 3.
    match = 1;
  }
  if (match > (s->requiredFirst ? 3 : 0)) {
    gCtx.budget -= match;
    return cost + 10;
  }
  // A slot without particles has only its categories to go by, so a mismatch rules it out until
  // the search reaches its second retry.
  if (!hasParticles(*s) && gSearch.retry < 2) return 1000;
  if (gCtx.special) return 200;
  if (s->copulaSubjectMark) return cost + 30;
  // A mismatch stays possible but dear: with particle cost 2 and match -4 the result is 20 + 4 + 2
  // = 26, against 12 for a match. The cap at 999 keeps a heavy penalty from reading as impossible.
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
  int last = reading->slotCount;
  // The last slot is the one reserved for an adjacent dependent.
  if (gCtx.far && last > 0) --last;
  bool anyFree = false;
  for (int i = 0; i < last && i < kPrsSlotMax; ++i) {
    if (i == x1 || i == x2) continue;
    PrsSlot& s = reading->slots[i];
    if (s.taken || s.extraKind) continue;
    bool ok;
    // A slot without particles is offered only to a dependent that has no function words and is
    // not in state 2.
    if (!hasParticles(s)) ok = noFunctionWords(d) && d->state != 2;
    else {
      int p = s.particles[0];
      ok = p == 257 || p == 258 || p == 259 || p == 513;
    }
    if (!ok) continue;
    if (liveFiller(s)) {
      PrsNode* f = s.filler;
      if (f == d) continue;
      if (f->expressionCode == 3585) {
        // A filler with expression code 3585 gives way without being placed again.
        s.filler = nullptr;
      } else if (f->caseParticle <= 256 || f->caseParticle == 257) {
        // A live filler with case particle 257 or lower joins the candidates, so it may move to
        // another slot to make room. Other fillers keep theirs, and their slots are not
        // considered.
        if (ncand <= kPrsSlotMax) cands[ncand++] = f;
      } else {
        continue;  // keeps its slot
      }
    }
    if (!liveFiller(s)) anyFree = true;
    considered[nc++] = i;
  }
  // Each candidate needs a slot of its own: three candidates for two slots cannot succeed, so the
  // search is not started.
  if (!anyFree || ncand > nc) return 0;
  // Cost table: candidate x considered slot.
  int cost[kPrsSlotMax + 1][kPrsSlotMax];
  int mode = gCtx.matchMode;
  if (reading->relativeValue == 1) gCtx.matchMode |= 1;
  for (int a = 0; a < ncand; ++a)
    for (int j = 0; j < nc; ++j) cost[a][j] = prsSlotCost(cands[a], &reading->slots[considered[j]]);
  gCtx.matchMode = mode;
  int emptyCost[kPrsSlotMax];
  for (int j = 0; j < nc; ++j) {
    const PrsSlot& s = reading->slots[considered[j]];
    // Leaving a slot empty has a price too, so assignments that cover the slots with high slotCost
    // win. With slotCost 30 an empty slot adds 10, or 16 if it has an optional code.
    emptyCost[j] = s.slotCost - 20 + (s.optionalCode ? 6 : 0);
  }
  // Every assignment of the candidates to distinct slots.
  int bestTotal = 999, best[kPrsSlotMax + 1];
  bool found = false;
  int pick[kPrsSlotMax + 1];
  int used = 0;
  // Depth-first search over the candidates, with one bit of used for each considered slot. The
  // strict comparison keeps the first of equally cheap assignments, which favours lower slot
  // indexes for earlier candidates.
  auto rec = [&](auto&& self, int a, int total) -> void {
    if (a == ncand) {
      int t = total;
      for (int j = 0; j < nc; ++j)
        if (!(used & (1 << j))) t += emptyCost[j];
      if (t < bestTotal) {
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
      self(self, a + 1, total + cost[a][j]);
      used &= ~(1 << j);
    }
  };
  rec(rec, 0, 0);
  if (!found) return 0;
  // All old positions are cleared before any new one is written; otherwise a candidate that moves
  // would be left in two slots or wipe out another's new place.
  for (int j = 0; j < nc; ++j) {
    PrsSlot& s = reading->slots[considered[j]];
    for (int a = 0; a < ncand; ++a)
      if (s.filler == cands[a]) s.filler = nullptr;
  }
  for (int a = 0; a < ncand; ++a) setFiller(reading->slots[considered[best[a]]], cands[a], cost[a][best[a]]);
  return 1;
}

int prsFillBestSlot(PrsNode* d, PrsFrame* reading, int x, int flag) {
  (void)flag;
  if (!reading) return 0;
  int last = reading->slotCount;
  if (gCtx.far && last > 0) --last;
  int bestSlot = -1, bestCost = 1000;
  for (int i = 0; i < last && i < kPrsSlotMax; ++i) {
    if (i == x) continue;
    PrsSlot& s = reading->slots[i];
    if (s.taken == 1) continue;
    // A dependent with particle 257 that meets a slot linked to another such slot goes to the
    // joint assignment, so both slots are weighed together.
    if (d->caseParticle == 257 && s.nextGaSlot) return prsAssignSlots(d, reading, x, -1);
    int c = prsSlotCost(d, &s);
    if (c >= 1000) continue;
    if (liveFiller(s)) {
      PrsNode* f = s.filler;
      if (f->expressionCode == 3585) {
        // overwritten below
      } else if (d->caseParticle == 258 && f->caseParticle == 259 && s.nextNiSlot &&
                 !liveFiller(reading->slots[static_cast<int>(s.nextNiSlot)])) {
        // the に filler moves on below
      } else if (f->caseParticle >= 257) {
        continue;
      }
      // a topic or bare filler is placed anew below
    }
    // Ties go to the earlier slot.
    if (c < bestCost) {
      bestCost = c;
      bestSlot = i;
    }
  }
  if (bestSlot < 0) return 0;
  PrsSlot& s = reading->slots[bestSlot];
  if (liveFiller(s) && d->caseParticle == 258 && s.filler->caseParticle == 259 && s.nextNiSlot) {
    PrsSlot& ni = reading->slots[static_cast<int>(s.nextNiSlot)];
    setFiller(ni, s.filler, prsSlotCost(s.filler, &ni));
  } else if (liveFiller(s) && s.filler->expressionCode != 3585) {
    // The earlier filler (a topic or bare noun) goes to another slot.
    PrsNode* f = s.filler;
    s.filler = nullptr;
    // Pricing inside prsAssignSlots overwrites the budget, so the context is put back afterwards.
    // The slot just vacated and the excluded one are both barred as targets.
    SlotContext keep = gCtx;
    int placed = prsAssignSlots(f, reading, bestSlot, x);
    gCtx = keep;
    if (!placed) {
      s.filler = f;
      return 0;
    }
  }
  setFiller(s, d, bestCost);
  return 1;
}

int prsFillSlot(PrsNode* d, PrsNode* head) {
  PrsFrame* r = prsReading(head);
  if (!d || !r || r->slotCount <= 0) return 0;
  gCtx = SlotContext{head, false, false, 0, 9};
  // Phrase positions 3 and 4 are adjacent because 3 + 1 < 4 is false; from 3 to 5 there is a gap
  // and the flag is set.
  gCtx.far = r->adjacentOnlyMark && d->phrase.end + 1 < head->phrase.start;
  gCtx.special = r->prepositionalMark != 0;
  if (gCtx.special && d->caseParticle <= 256) return 0;
  int excluded = -1;
  // A head of this class keeps its first slot out of reach of this function.
  if (prsIs4x(head->attributeClass)) excluded = 0;
  int top = gSaveTop;
  // The snapshot must precede the attempt: on failure it undoes partial moves, and on success it
  // stays on the stack for prsReleaseSlot.
  push(d, r);
  int ok;
  // Dependents whose role is not fixed by a particle are placed jointly with earlier ones of the
  // same sort; the rest go to their cheapest slot. With a passive reading, particle 257 also
  // counts as open.
  bool topicLike = prsIsBareNoun(d) || (d->caseParticle == 256 && !d->conjunctiveWord) ||
                   (d->caseParticle == 0 && prsIsNounOr36(d) && !d->conjunctiveWord) ||
                   (d->caseParticle == 257 && r->passiveMark);
  if (topicLike) ok = prsAssignSlots(d, r, excluded, -1);
  else ok = prsFillBestSlot(d, r, excluded, 0);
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

bool timeOrPlace(const PrsNode* d) {
  const PrsFrame* r = prsReading(d);
  if (!r || r->categoryCount == 0) return false;
  int c = r->categories[0];
  // Only the first category is looked at, and one that also matches an organisation does not count
  // as time or place.
  return (semMatch(SEM_TIM, c) > 0 || semMatch(SEM_LOC, c) > 0) && semMatch(SEM_ORG, c) <= 0;
}

}  // namespace

int prsFillLastSlot(PrsNode* d, PrsNode* head) {
  PrsFrame* r = prsReading(head);
  if (!r) return 0;
  int i = lastFreeSlot(r);
  if (i < 0) return 0;
  gCtx = SlotContext{head, false, r->prepositionalMark != 0, 0, 9};
  // Pricing comes before push, so a refusal leaves nothing to undo.
  int c = prsSlotCost(d, &r->slots[i]);
  if (c >= 1000) {
    gCtx = SlotContext{};
    return 0;
  }
  if (timeOrPlace(d)) {
    // A time or place with less than a full match pays 20 more, since it may be a plain adverbial.
    // Other dependents get 10 off.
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
    // Only the last unfilled slot without particles is tried; if the dependent does not fit it,
    // earlier ones are not looked at.
    if (hasParticles(s) || liveFiller(s)) continue;
    gCtx = SlotContext{head, false, r->prepositionalMark != 0, 0, 9};
    int c = prsSlotCost(d, &s);
    if (c >= 1000) {
      gCtx = SlotContext{};
      return 0;
    }
    if (c > 30) c = 30;
    if (timeOrPlace(d) && gCtx.budget > 0) c += 20;
    // For this reading code the cap comes last and overrides the additions: 35 is cut to 30,
    // raised to 50 for a time or place, then ends at 14. With the budget used up the cost is 0.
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
  // A head without slots counts as success, and nothing is pushed on the undo stack.
  if (!r || r->slotCount <= 0) return 1;
  return prsFillLastSlot(d, head);
}

void prsReleaseSlot(PrsNode* d, PrsNode* head) {
  (void)head;
  PrsNode* proxy = d ? static_cast<PrsNode*>(d->builderPointer) : nullptr;
  // Saves come off from the top only while they belong to this dependent or its proxy, so
  // dependents must be detached in the reverse order of their fills. Popping in that order also
  // returns displaced fillers to their earlier slots.
  while (gSaveTop > 0 && (gSaves[gSaveTop - 1].dependent == d || (proxy && gSaves[gSaveTop - 1].dependent == proxy)))
    popInto(gSaves[--gSaveTop]);
  if (proxy) {
    d->builderPointer = nullptr;
    if (PrsFrame* r = prsReading(d))
      for (int i = 0; i < r->slotCount; ++i)
        if (r->slots[i].filler == proxy) setFiller(r->slots[i], nullptr, r->slots[i].slotCost);
    // Freed only after the slots that pointed to it have been emptied, so no slot keeps a dangling
    // pointer.
    poolFreeNode(proxy);
  }
  // Catches a slot of the head that still names the dependent after the saves are popped. An
  // emptied optional slot costs 0, another one its slotCost.
  if (PrsFrame* r = prsReading(head))
    for (int i = 0; i < r->slotCount; ++i)
      if (r->slots[i].filler == d) {
        r->slots[i].filler = nullptr;
        r->slots[i].currentCost = r->slots[i].optionalCode ? 0 : r->slots[i].slotCost;
      }
  if (d) d->attached = 0;
}
