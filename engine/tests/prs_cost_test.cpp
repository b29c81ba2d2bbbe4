// Costs of a node with its dependents, rule by rule: small structures made of
// pool nodes, each costed once with the fact that a rule reads and once
// without it; the difference is what the rule adds. Then sentences through
// the real search where those rules decide the structure.
#include <functional>

#include "engine/sem.h"
#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

// These values go into phrase.cls through makeNode. Rows swap them when a rule depends on word
// class, so a changed value here would touch nearly all the structures below.
constexpr int kNoun = 16, kVerb = 33, kAdjective = 34, kAdverb = 48;
constexpr short kComma = 0xC01;

// A node of class cls over the bytes [start, end) with one reading of base
// cost 0 whose particle-row bonus is already known to be none.
PrsNode* makeNode(int cls, int start, int end) {
  // Fields not set here keep whatever poolNewNode gives. A row can therefore set just the fields
  // its rule reads, and both of its builds start from the same state.
  PrsNode* n = poolNewNode();
  n->phrase.cls = static_cast<int16_t>(cls);
  n->phrase.start = static_cast<int16_t>(start);
  n->phrase.end = static_cast<int16_t>(end);
  // The frame count, readingCount and currentReading have to agree: one frame, count 1, index 0.
  // rd() and the slot and category helpers work on that single frame.
  n->readings = poolNewFrame(1);
  n->readingCount = 1;
  n->currentReading = 0;
  n->readings[0].bonusCache = 1;
  return n;
}

// Takes reading 0 without looking at currentReading, which is right for nodes from makeNode
// because they have one reading. A node with several readings would need another accessor.
PrsFrame* rd(PrsNode* n) { return &n->readings[0]; }

// Appends, so the order of calls is the order of the codes, and the first call fills funcCodes[0].
// There is no bounds check here; the rows add at most one code to a node. The phrase fields such
// as caseParticle or secondConjunctiveWord are not derived from the code, so a row that needs both
// sets both.
void funcWord(PrsNode* n, int code) {
  n->phrase.funcCodes[n->phrase.funcCount++] = static_cast<uint16_t>(code);
}

// Dependents in sentence order.
void depend(PrsNode* head, std::initializer_list<PrsNode*> deps) {
  // The list is walked backwards: for {a, v, b} the calls to prsAttach come as b, v, a. Rows about
  // a clause between two fillers, or about a second dependent, rely on the resulting order, so the
  // direction must not be changed without them.
  std::vector<PrsNode*> v(deps);
  for (auto it = v.rbegin(); it != v.rend(); ++it) prsAttach(*it, head);
}

// Adds one slot with a single particle to the node's reading. A null filler leaves the slot empty.
// Naming a filler just stores the pointer and does not attach the node, so a row that wants the
// filler among the dependents also calls depend. The default class 16 equals kNoun; clause slots
// pass 127 instead.
PrsSlot& addSlot(PrsNode* n, int particle, PrsNode* filler = nullptr, int slotClass = 16, int cost = 20) {
  PrsFrame* r = rd(n);
  // The slot index comes from the order of the calls, starting at 0. Rows about a further filler
  // depend on this, since the slot added second is the one they are about.
  PrsSlot& s = r->slots[r->slotCount++];
  s.slotClass = static_cast<short>(slotClass);
  s.particleCount = 1;
  s.particles[0] = static_cast<short>(particle);
  s.slotCost = static_cast<short>(cost);
  // The running cost starts equal to the slot's listed cost, so a fresh slot carries no discount
  // or surcharge from earlier scoring.
  s.currentCost = static_cast<short>(cost);
  s.filler = filler;
  return s;
}

// Sets the count to 1 and writes entry 0, so a second call on the same node replaces the category
// instead of adding one.
void category(PrsNode* n, int c) {
  rd(n)->categories[0] = static_cast<short>(c);
  rd(n)->categoryCount = 1;
}

// Attribute lists end with 0.
short kAttr401[] = {401, 0};
// Nodes are given a pointer to these arrays, not a copy. Both builds of a row share the same
// static storage, so it must outlive the nodes and stay unchanged.
short kAttr402[] = {402, 0};
short kAttr407[] = {407, 0};

// Scores the structure whose top is the given node. By the rows' own terms, options -1 means the
// top level, while 1, 4 and 8 stand for places below it with different allowances. previous is a
// neighbouring node that is not attached; the last row of Dependents is the one that passes it.
int cost(PrsNode* top, PrsNode* previous = nullptr, int options = -1) {
  // The search state is global, so counters left by an earlier call are cleared before scoring.
  // Otherwise the second build of a row could start from different state than the first, and the
  // difference would no longer be the rule alone.
  gSearch.evaluations = 0;
  gSearch.depth = 0;
  gSearch.slotCheck = 0;
  // A limit of 1073741824 evaluations is far above what these few nodes need, so the budget does
  // not come into play.
  gSearch.limit = 1 << 30;
  return prsScoreAttachment(top, previous, options);
}

// build is called twice and has to make new nodes each time. Attaching and scoring write to the
// nodes, for example to linkBits, so a structure kept from the first call would carry its results
// into the second.
struct Row {
  const char* rule;
  std::function<int(bool)> build;  // makes the structure and costs it
  int delta;                       // cost with the fact less cost without
};

// Adds the comparison of two builds to the shared fixture. check can be protected because TEST_F
// bodies are members of classes derived from the fixture.
class CostRows : public SearchFixture {
 protected:
  void check(const std::vector<Row>& rows) {
    // Subtracting the two totals cancels what the builds have in common, such as slot costs or
    // flags set in both. The expected numbers are thus independent of the base cost. The check is
    // an EXPECT, so one failing row does not hide the rows after it, and the rule text tells which
    // row failed.
    for (const Row& row : rows) {
      int without = row.build(false);
      int with = row.build(true);
      EXPECT_EQ(with - without, row.delta) << row.rule;
    }
  }
};

// Rules about the costed node itself. Dependents or a head appear where a rule looks at them, and
// then they are the same in both builds unless they are the fact under test.
TEST_F(CostRows, NodeAdjustments) {
  check({
      {"a number as a bare noun",
       [](bool on) {
         // The same attribute class 24 is priced in three settings: -2 for the bare noun, -4 when
         // the phrase has flag 4, and +4 when function word 257 follows.
         PrsNode* n = makeNode(kNoun, 0, 4);
         if (on) n->attributeClass = 24;
         return cost(n);
       },
       -2},
      {"a number as a bare noun of a numeric phrase",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         // The flag is set in both builds, so its own cost, if it has one, cancels. The -4 is what
         // class 24 adds given the flag, not the cost of the two together.
         n->phrase.flags = 4;
         if (on) n->attributeClass = 24;
         return cost(n);
       },
       -4},
      {"a number with a case particle",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         funcWord(n, 257);
         if (on) n->attributeClass = 24;
         return cost(n);
       },
       4},
      {"copula reading without a complement",
       [](bool on) {
         // With no dependent the reading adds 196, while the next row's attached noun brings it to
         // -4. The gap is 200, which fits a reading bonus of -4 and a charge of 200 when no
         // complement is found.
         PrsNode* n = makeNode(kNoun, 0, 4);
         if (on) n->readingCode = 28674;
         return cost(n);
       },
       196},
      {"copula reading over a noun",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->attached = 1;
         depend(n, {d});
         if (on) n->readingCode = 28674;
         return cost(n);
       },
       -4},
      {"copula reading over a clause predicate",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         // A dependent is present, yet the result is the same 196 as with none: this loose verb
         // does not count as the complement.
         depend(n, {makeNode(kVerb, 0, 4)});
         if (on) n->readingCode = 28674;
         return cost(n);
       },
       196},
      {"copula reading at the top level with a flag byte above 15",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         // 0x10 is 16, the lowest value above 15. Together with relationType 5 it takes away the
         // -4 that the attached noun would otherwise earn, so the difference is 0.
         rd(n)->frameFlags = 0x10;
         n->relationType = 5;
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->attached = 1;
         depend(n, {d});
         if (on) n->readingCode = 28674;
         return cost(n);
       },
       0},
      {"copula reading below the top level with a flag byte above 15",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         rd(n)->frameFlags = 0x10;
         n->relationType = 5;
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->attached = 1;
         depend(n, {d});
         if (on) n->readingCode = 28674;
         // The structure is the same as in the row before; options 4 is the sole change. It brings
         // the -4 back, which shows that the exception holds for the top level.
         return cost(n, nullptr, 4);
       },
       -4},
      {"のに opening a verb",
       [](bool on) {
         // The head is attached but not costed: scoring starts at n with options 1, so n is judged
         // as a dependent. The function word 1544 is there in both builds, and the field is the
         // fact.
         PrsNode* h = makeNode(kVerb, 8, 12);
         PrsNode* n = makeNode(kVerb, 0, 6);
         funcWord(n, 1544);
         depend(h, {n});
         if (on) n->secondConjunctiveWord = 1544;
         return cost(n, nullptr, 1);
       },
       -20},
      {"のに on a noun",
       [](bool on) {
         PrsNode* h = makeNode(kVerb, 8, 12);
         // The same field value on a noun turns the -20 bonus into a charge of 10. The word class
         // decides the sign.
         PrsNode* n = makeNode(kNoun, 0, 6);
         depend(h, {n});
         if (on) n->secondConjunctiveWord = 1544;
         return cost(n, nullptr, 1);
       },
       10},
      {"conjunctive のに with builder flag 0x400",
       [](bool on) {
         PrsNode* h = makeNode(kVerb, 8, 12);
         PrsNode* n = makeNode(kVerb, 0, 6);
         n->builderFlags = 0x400;
         depend(h, {n});
         if (on) n->conjunctiveWord = 1308;
         return cost(n, nullptr, 1);
       },
       -10},
      {"reading 515 with に over a dependent with relation flag 0x400",
       [](bool on) {
         // Reading 515, relation flag 0x10 and case particle 259 form the setting and stay on in
         // both builds. The fact sits on the dependent, although the rule is about its combination
         // with the node.
         PrsNode* n = makeNode(kNoun, 4, 8);
         n->readingCode = 515;
         n->relationFlags = 0x10;
         n->caseParticle = 259;
         PrsNode* d = makeNode(kNoun, 0, 4);
         depend(n, {d});
         if (on) d->relationFlags = 0x400;
         return cost(n);
       },
       14},
      {"plain link to a verb with function words",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 6, 10);
         PrsNode* d = makeNode(kVerb, 0, 6);
         funcWord(d, 0x3001);
         depend(n, {d});
         if (on) n->relationFlags = 2;
         int c = cost(n);
         // Scoring also records the link on the dependent, so linkBits is read after cost() has
         // run. The expected value is 3 with the link and 0 without, and it is tested in both
         // builds.
         EXPECT_EQ(d->linkBits, on ? 3 : 0);
         return c;
       },
       -12},
      {"copy link to a bare verb",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 6, 10);
         PrsNode* d = makeNode(kVerb, 0, 6);
         depend(n, {d});
         // This verb has no function words, unlike the one in the row before, and the link uses
         // flag 0x20 instead of 2. The bonus is -24 where the plain link gave -12.
         if (on) n->relationFlags = 0x20;
         return cost(n);
       },
       -24},
      {"copy link with relation flag 0x8000000",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 6, 10);
         n->relationFlags = 0x8000000;
         depend(n, {makeNode(kVerb, 0, 6)});
         // The flag is added with |= to keep 0x8000000, which both builds need. A plain assignment
         // would drop it and mix two effects in one difference. With it the bonus shrinks from -24
         // to -16.
         if (on) n->relationFlags |= 0x20;
         return cost(n);
       },
       -16},
      {"どうしの on a time noun",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         category(n, SEM_TIM);
         if (on) n->adnominalWord = 2347;
         return cost(n);
       },
       100},
      {"と noun with relation flag 0x80",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         n->caseParticle = 262;
         if (on) n->relationFlags = 0x80;
         return cost(n);
       },
       -4},
      {"clause whose cheap slot its head fills",
       [](bool on) {
         PrsNode* h = makeNode(kNoun, 8, 12);
         funcWord(h, 257);
         // The stand-by filler has the same class, span and function word as the head. Both builds
         // therefore have a filled slot of cost 4, and what changes is whether the filler is the
         // very node that n depends on. Leaving the slot empty instead would have measured the
         // cost of an empty slot as well.
         PrsNode* other = makeNode(kNoun, 8, 12);
         funcWord(other, 257);
         PrsNode* n = makeNode(kVerb, 0, 8);
         n->attributeClass = 0x43;
         depend(h, {n});
         addSlot(n, 258, on ? h : other, 16, 4);
         return cost(n, nullptr, 1);
       },
       -4},
      {"state 8 without relation flag 0x8000000",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         if (on) n->state = 8;
         return cost(n);
       },
       100},
      {"state 8 with relation flags 4 and 0x8000000",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         // 0x8000004 combines flags 0x8000000 and 4. With both present, state 8 goes from a charge
         // of 100 to a bonus of 18, a swing of 118.
         n->relationFlags = 0x8000004;
         if (on) n->state = 8;
         return cost(n);
       },
       -18},
      {"こそ over a clause-ending verb",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         // Reading 516 earns -30 over this verb. The next two rows show +30 for a noun dependent
         // and for no dependent at all, so a missing clause costs as much as a wrong one.
         depend(n, {makeNode(kVerb, 0, 4)});
         if (on) n->readingCode = 516;
         return cost(n);
       },
       -30},
      {"こそ over a noun",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         depend(n, {makeNode(kNoun, 0, 4)});
         if (on) n->readingCode = 516;
         return cost(n);
       },
       30},
      {"こそ without a dependent",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         if (on) n->readingCode = 516;
         return cost(n);
       },
       30},
      {"excluded reading without trailing punctuation",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         if (on) rd(n)->prepositionalMark = 1;
         return cost(n);
       },
       -16},
      {"excluded reading before a comma",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         // The comma is in both builds, so its own cost cancels. It removes the -16 that the mark
         // earns in the row before.
         n->punctuationCode = kComma;
         if (on) rd(n)->prepositionalMark = 1;
         return cost(n);
       },
       0},
      {"でも on a place",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         category(n, SEM_LOC);
         if (on) n->principalFunctionWord = 771;
         return cost(n);
       },
       20},
      {"reading flag 1 with も",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         rd(n)->frameFlags = 1;
         if (on) n->bindingParticle = 514;
         return cost(n);
       },
       -10},
      {"reading wanting builder flag 1 at the top level",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         // Frame flag 0x20 makes the reading ask for builder flag 1. The node lacks it here, which
         // costs 100; the next row sets builderFlags to 1 and the charge is gone.
         if (on) rd(n)->frameFlags = 0x20;
         return cost(n);
       },
       100},
      {"reading wanting builder flag 1 on a node that has it",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         n->builderFlags = 1;
         if (on) rd(n)->frameFlags = 0x20;
         return cost(n);
       },
       0},
      {"reading wanting attribute 401 below the top level, excused",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         if (on) rd(n)->frameFlags = 0x40;
         // Options 8 lets the unmet requirement pass, for a difference of 0. The next row builds
         // the same node with options 1 and pays the full 100.
         return cost(n, nullptr, 8);
       },
       0},
      {"reading wanting attribute 401 below the top level, not excused",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         if (on) rd(n)->frameFlags = 0x40;
         return cost(n, nullptr, 1);
       },
       100},
      {"reading wanting attribute 401 on a node that has it",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         n->conjunctiveAttributes = kAttr401;
         if (on) rd(n)->frameFlags = 0x40;
         return cost(n);
       },
       0},
      {"node flag 0x200000 with reading flag 2",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         rd(n)->frameFlags = 2;
         if (on) n->nodeFlags = 0x200000;
         return cost(n);
       },
       -10},
      {"reading flag 4 with an adverbial particle",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         rd(n)->frameFlags = 4;
         if (on) n->adverbialParticle = 772;
         return cost(n);
       },
       20},
      {"reading flag 4 with adverbial particle 785",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         rd(n)->frameFlags = 4;
         // 785 is an exception among adverbial particles: 772 costs 20 with this frame flag, and
         // 785 costs nothing.
         if (on) n->adverbialParticle = 785;
         return cost(n);
       },
       0},
      {"reading 28683 with も",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 0, 4);
         n->readingCode = 28683;
         if (on) n->bindingParticle = 514;
         return cost(n);
       },
       20},
      {"bare clause predicate of kind 2 with relation flag 0x80",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 0, 4);
         n->phrase.connForm = 2;
         if (on) n->relationFlags = 0x80;
         return cost(n);
       },
       10},
      {"attribute class 18 with の over a dependent",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         n->caseParticle = 265;
         n->attached = 1;
         depend(n, {makeNode(kNoun, 0, 4)});
         if (on) n->attributeClass = 18;
         return cost(n);
       },
       100},
      {"phrase flag 0x40000 over a dependent of another relation than 4",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         depend(n, {makeNode(kNoun, 0, 4)});
         if (on) n->phrase.flags = 0x40000;
         return cost(n);
       },
       100},
  });
}

// Rules that read the slots of a reading. A filled slot usually needs two steps, depend for the
// tree and addSlot for the pointer, and both must name the same node.
TEST_F(CostRows, CaseSlots) {
  check({
      {"しか over a filler with と",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 6, 10);
         n->readingCode = 772;
         PrsNode* f = makeNode(kVerb, 0, 6);
         funcWord(f, 1553);
         depend(n, {f});
         addSlot(n, 258, f);
         if (on) f->secondConjunctiveWord = 1553;
         return cost(n);
       },
       20},
      {"が filler of a clause with a second conjunctive word",
       [](bool on) {
         PrsNode* h = makeNode(kVerb, 12, 16);
         PrsNode* n = makeNode(kVerb, 6, 10);
         PrsNode* f = makeNode(kNoun, 0, 6);
         funcWord(f, 257);
         depend(h, {n});
         depend(n, {f});
         addSlot(n, 257, f);
         if (on) n->secondConjunctiveWord = 1556;
         return cost(n, nullptr, 1);
       },
       -10},
      {"topic filler of state 2 in a に slot",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 6, 10);
         PrsNode* f = makeNode(kNoun, 0, 6);
         f->state = 2;
         f->readingCode = 513;
         funcWord(f, 513);
         depend(n, {f});
         // The slot's particle is the fact, so both builds have a filled slot. The -20 is the
         // advantage of particle 259 over 257 for this filler, not the full cost of either slot.
         addSlot(n, on ? 259 : 257, f);
         return cost(n);
       },
       -20},
      {"empty が slot with second conjunctive attribute 407",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 0, 4);
         addSlot(n, 257);
         if (on) n->secondConjunctiveAttributes = kAttr407;
         return cost(n);
       },
       -20},
      {"empty が slot of a verb opening with のに",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 0, 4);
         // Both builds have one function word, so having a word at all cancels and its code
         // decides: 1308 costs 20 more than 1281.
         funcWord(n, on ? 1308 : 1281);
         addSlot(n, 257);
         return cost(n);
       },
       20},
      {"empty が slot of an adjective of attribute class 66",
       [](bool on) {
         PrsNode* n = makeNode(kAdjective, 0, 4);
         addSlot(n, 257);
         // The other build uses 0x43, which is 67, instead of leaving the class unset. The two
         // neighbouring classes show that the charge of 100 belongs to 66 itself.
         n->attributeClass = on ? 66 : 0x43;
         return cost(n);
       },
       100},
      {"empty が slot of an adjective that fills the last slot of a 28679 head",
       [](bool on) {
         PrsNode* h = makeNode(kNoun, 4, 8);
         h->readingCode = 28679;
         PrsNode* n = makeNode(kAdjective, 0, 4);
         depend(h, {n});
         // The adjective is both the dependent of h and the filler of h's last slot. With h's
         // reading 28679 this waives the 100 of the row before, although the adjective's own が
         // slot is still empty.
         addSlot(h, 265, n);
         addSlot(n, 257);
         n->attributeClass = on ? 66 : 0x43;
         return cost(n, nullptr, 1);
       },
       0},
      {"further filler of a node with node flag 1",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 12, 16);
         PrsNode* a = makeNode(kNoun, 0, 6);
         funcWord(a, 257);
         PrsNode* b = makeNode(kNoun, 6, 12);
         funcWord(b, 258);
         // The two fillers are needed because the rule spares the first one. With node flag 1 the
         // total rises by 10 for the second filler alone.
         depend(n, {a, b});
         addSlot(n, 257, a);
         addSlot(n, 258, b);
         if (on) n->nodeFlags = 1;
         return cost(n);
       },
       10},
      {"verb filler of a further clause slot",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 12, 16);
         PrsNode* a = makeNode(kNoun, 0, 6);
         funcWord(a, 257);
         PrsNode* v = makeNode(kVerb, 6, 12);
         funcWord(v, 0x3001);
         depend(n, {a, v});
         addSlot(n, 257, a);
         // Slot class 127 is matched by slotAttribute 127 on the filler in the second build. This
         // slot's particle 1537 gives 10; the next row differs in using 1544 and gives 20.
         addSlot(n, 1537, v, 127);
         if (on) v->slotAttribute = 127;
         return cost(n);
       },
       10},
      {"verb filler of a further のに slot",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 12, 16);
         PrsNode* a = makeNode(kNoun, 0, 6);
         funcWord(a, 257);
         PrsNode* v = makeNode(kVerb, 6, 12);
         funcWord(v, 0x3001);
         depend(n, {a, v});
         addSlot(n, 257, a);
         addSlot(n, 1544, v, 127);
         if (on) v->slotAttribute = 127;
         return cost(n);
       },
       20},
  });
}

// Rules that look at a dependent together with its node or its neighbours. Costing starts at the
// upper node, so a difference can join the dependent's own adjustments with those made for its
// place in the structure.
TEST_F(CostRows, Dependents) {
  check({
      {"requirement taken from the head chain",
       [](bool on) {
         PrsNode* h = makeNode(kVerb, 8, 12);
         PrsNode* v = makeNode(kVerb, 4, 8);
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->readingCode = 28682;
         rd(d)->frameFlags = 0x20;
         depend(h, {v});
         depend(v, {d});
         // The flag is put two levels above d, and v between them does not have it. The
         // requirement can thus be met only by looking up the chain. Costing starts at h so that
         // the whole chain is in view.
         if (on) h->builderFlags = 1;
         return cost(h);
       },
       // -10 for the fitting head instead of +20, and the reading's own
       // +100 excused.
       -130},
      {"relation flag 8 on the node, per dependent",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 8, 12);
         depend(n, {makeNode(kNoun, 0, 4), makeNode(kNoun, 4, 8)});
         // Two dependents make the charge visible as a multiple: 2 times 16 is 32. The next row
         // sets 9, which is flags 8 and 1, and each dependent then brings -16, giving -32.
         if (on) n->relationFlags = 8;
         return cost(n);
       },
       32},
      {"relation flags 8 and 1 on the node, per dependent",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 8, 12);
         depend(n, {makeNode(kNoun, 0, 4), makeNode(kNoun, 4, 8)});
         if (on) n->relationFlags = 9;
         return cost(n);
       },
       -32},
      {"a loose clause between the fillers of a prepositional reading",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 12, 16);
         rd(n)->prepositionalMark = 1;
         PrsNode* a = makeNode(kNoun, 0, 4);
         PrsNode* v = makeNode(kVerb, 4, 8);
         PrsNode* b = makeNode(kNoun, 8, 12);
         a->attached = b->attached = 1;
         // The fact is turned round here: relation flag 8 is set in the build without the fact and
         // left out in the other. The clause v is loose in both, and the flag spares it the 40 for
         // standing between a and b.
         if (!on) v->relationFlags = 8;
         depend(n, {a, v, b});
         return cost(n);
       },
       40},
      {"clause-slot filler past a loose case dependent",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 12, 16);
         PrsNode* b = makeNode(kVerb, 0, 6);
         b->attached = 1;
         PrsNode* a = makeNode(kNoun, 6, 12);
         a->caseParticle = 263;
         depend(n, {b, a});
         // The order matters: b comes first in the sentence and a, with case particle 263, lies
         // between it and the verb. b is attached and a is not, so the filler has to reach past a
         // loose dependent.
         if (on) b->slotAttribute = 126;
         return cost(n);
       },
       10},
      {"relative clause under a 515 noun",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         PrsNode* d = makeNode(kAdjective, 0, 4);
         rd(d)->relativeValue = 1;
         depend(n, {d});
         if (on) n->readingCode = 515;
         return cost(n);
       },
       10},
      {"plain modifier with builder flags 0x83E0 under a 513 noun",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         n->readingCode = 513;
         PrsNode* d = makeNode(kVerb, 0, 4);
         rd(d)->relativeValue = 2;
         depend(n, {d});
         // 0x20 is the lowest bit of 0x83E0 and stands in for the whole mask; the other bits of
         // the mask are not tried here.
         if (on) d->builderFlags = 0x20;
         return cost(n);
       },
       20},
      {"plain modifier whose first filler has の",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 10, 14);
         PrsNode* d = makeNode(kVerb, 6, 10);
         rd(d)->relativeValue = 2;
         PrsNode* f = makeNode(kNoun, 0, 6);
         funcWord(f, 265);
         addSlot(d, 258, f);
         depend(n, {d});
         // f is reached through d's slot and is never attached to d. Its function word 265 is
         // present in both builds, so it is caseParticle that brings the -6.
         if (on) f->caseParticle = 265;
         return cost(n);
       },
       -6},
      {"topic under a node of a relative reading",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         rd(n)->relativeValue = 1;
         PrsNode* d = makeNode(kNoun, 0, 4);
         depend(n, {d});
         if (on) d->bindingParticle = 513;
         return cost(n);
       },
       20},
      {"topic filler inside a clause of attribute 402",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         n->conjunctiveAttributes = kAttr402;
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->attached = 1;
         depend(n, {d});
         // The topic belongs to the clause that has attribute 402, which costs 40. In the next row
         // the attribute is on a sibling clause and the topic hangs on the main verb, so nothing
         // is added.
         if (on) d->principalFunctionWord = 513;
         return cost(n);
       },
       40},
      {"topic of the main clause after a clause of attribute 402",
       [](bool on) {
         PrsNode* h = makeNode(kVerb, 8, 12);
         PrsNode* t = makeNode(kNoun, 0, 4);
         t->attached = 1;
         t->principalFunctionWord = 513;
         PrsNode* c = makeNode(kVerb, 4, 8);
         depend(h, {t, c});
         if (on) c->conjunctiveAttributes = kAttr402;
         return cost(h);
       },
       0},
      {"expression 3585 with a comma in a wrapper with a comma",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         n->state = PRS_WRAPPER;
         // The five rows on code 3585 can be read together. In a wrapper the result is 20 without
         // commas, -20 with one on the dependent and -50 with one on the wrapper too, so the
         // commas are worth 40 and 30. Outside a wrapper a loose dependent costs 30 and an
         // attached one earns 10.
         n->punctuationCode = kComma;
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->punctuationCode = kComma;
         depend(n, {d});
         if (on) d->expressionCode = 3585;
         return cost(n);
       },
       -50},
      {"expression 3585 with a comma in a wrapper",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         n->state = PRS_WRAPPER;
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->punctuationCode = kComma;
         depend(n, {d});
         if (on) d->expressionCode = 3585;
         return cost(n);
       },
       -20},
      {"expression 3585 without a comma in a wrapper",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         n->state = PRS_WRAPPER;
         PrsNode* d = makeNode(kNoun, 0, 4);
         depend(n, {d});
         if (on) d->expressionCode = 3585;
         return cost(n);
       },
       20},
      {"expression 3585 not attached",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         PrsNode* d = makeNode(kNoun, 0, 4);
         depend(n, {d});
         if (on) d->expressionCode = 3585;
         return cost(n);
       },
       30},
      {"expression 3585 attached without a comma",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->attached = 1;
         depend(n, {d});
         if (on) d->expressionCode = 3585;
         return cost(n);
       },
       -10},
      {"loose と clause",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 6, 10);
         PrsNode* d = makeNode(kVerb, 0, 6);
         depend(n, {d});
         if (on) d->secondConjunctiveWord = 1553;
         return cost(n);
       },
       10},
      {"case dependent past a conjunctive clause",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 12, 16);
         PrsNode* a = makeNode(kNoun, 0, 6);
         a->caseParticle = 258;
         a->attached = 1;
         PrsNode* c = makeNode(kVerb, 6, 12);
         depend(n, {a, c});
         // The clause c stands between the attached noun and the verb. The charge arises once c
         // has a conjunctive word, so the noun is then linked across a clause boundary.
         if (on) c->conjunctiveWord = 1313;
         return cost(n);
       },
       20},
      {"reading 28673 away from its node",
       [](bool on) {
         // The dependent ends at 4 and the node starts at 10, so they do not touch and the reading
         // costs 2000. In the next row the node starts at 4, directly at the dependent's end, and
         // the charge is 0.
         PrsNode* n = makeNode(kVerb, 10, 14);
         PrsNode* d = makeNode(kNoun, 0, 4);
         depend(n, {d});
         if (on) d->readingCode = 28673;
         return cost(n);
       },
       2000},
      {"reading 28673 next to its node",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         PrsNode* d = makeNode(kNoun, 0, 4);
         depend(n, {d});
         if (on) d->readingCode = 28673;
         return cost(n);
       },
       0},
      {"reading 28682 under a node without requirements",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         PrsNode* d = makeNode(kNoun, 0, 4);
         rd(d)->frameFlags = 0x40;
         depend(n, {d});
         if (on) d->readingCode = 28682;
         return cost(n);
       },
       20},
      {"reading 28682 with frame flag 8 under a node without R4",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         // The node does meet one requirement, builder flag 1, in both builds. Frame flag 8 asks
         // for a different one, so the charge of 20 is for a mismatch and not for a node that has
         // nothing to offer.
         n->builderFlags = 1;
         PrsNode* d = makeNode(kNoun, 0, 4);
         rd(d)->frameFlags = 8;
         depend(n, {d});
         if (on) d->readingCode = 28682;
         return cost(n);
       },
       20},
      {"reading 28683 wanting attribute 401 under a node that has it",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         n->conjunctiveAttributes = kAttr401;
         PrsNode* d = makeNode(kNoun, 0, 4);
         rd(d)->frameFlags = 0x40;
         depend(n, {d});
         if (on) d->readingCode = 28683;
         return cost(n);
       },
       -10},
      {"second dependent with position flag 1",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 8, 12);
         PrsNode* a = makeNode(kNoun, 0, 4);
         PrsNode* b = makeNode(kNoun, 4, 8);
         rd(b)->positionFlag = 1;
         depend(n, {a, b});
         // The later dependent b has the flag in both builds. Setting it on a as well makes two
         // under one node, and that costs 60.
         if (on) rd(a)->positionFlag = 1;
         return cost(n);
       },
       60},
      {"clause of attribute 0x4x with frame flag 1 under も",
       [](bool on) {
         PrsNode* n = makeNode(kNoun, 4, 8);
         n->bindingParticle = 514;
         PrsNode* d = makeNode(kVerb, 0, 4);
         d->attributeClass = 0x43;
         depend(n, {d});
         if (on) rd(d)->frameFlags = 1;
         return cost(n);
       },
       -8},
      {"restriction 26 after an attached dependent",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 8, 12);
         PrsNode* d = makeNode(kNoun, 0, 4);
         PrsNode* e = makeNode(kNoun, 4, 8);
         e->attached = 1;
         depend(n, {d, e});
         if (on) rd(d)->restriction26Mark = 1;
         return cost(n);
       },
       200},
      {"が dependent of an adjective, an adverb too",
       [](bool on) {
         PrsNode* n = makeNode(kAdjective, 4, 8);
         PrsNode* d = makeNode(kAdverb, 0, 4);
         depend(n, {d});
         if (on) d->caseParticle = 257;
         return cost(n);
       },
       4},
      {"より on an adverb whose neighbour is an adjective",
       [](bool on) {
         // The neighbour is handed to cost() as previous and is not attached. It starts at 8,
         // where n ends, and its class is the fact, so both builds have a neighbour and just the
         // adjective adds 14.
         PrsNode* neighbour = makeNode(on ? kAdjective : kNoun, 8, 12);
         PrsNode* n = makeNode(kAdverb, 4, 8);
         PrsNode* d = makeNode(kNoun, 0, 4);
         d->caseParticle = 264;
         d->attached = 1;
         depend(n, {d});
         return cost(n, neighbour);
       },
       14},
  });
}

// Rules for adverbs, chosen by the reading's position code, its flags and the distance to the
// node. An adverb at bytes 0 to 4 is adjacent to a node starting at 4 and apart from one starting
// at 10.
TEST_F(CostRows, AdverbDependents) {
  check({
      {"sentence adverb first in the sentence before a comma",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 10, 14);
         PrsNode* a = makeNode(kAdverb, 0, 2);
         a->punctuationCode = kComma;
         depend(n, {a});
         if (on) rd(a)->positionCode = 5;
         return cost(n);
       },
       // -8 and -6 as the verb's dependent, -6 for its own place.
       -20},
      {"degree adverb next to an adjective",
       [](bool on) {
         PrsNode* n = makeNode(kAdjective, 4, 8);
         PrsNode* a = makeNode(kAdverb, 0, 4);
         depend(n, {a});
         // Position code 2 earns -10 when the adverb touches the adjective. The next row moves the
         // adjective to byte 10, and the bonus falls to -2 but does not become a charge.
         if (on) rd(a)->positionCode = 2;
         return cost(n);
       },
       -10},
      {"degree adverb away from an adjective",
       [](bool on) {
         PrsNode* n = makeNode(kAdjective, 10, 14);
         PrsNode* a = makeNode(kAdverb, 0, 4);
         depend(n, {a});
         if (on) rd(a)->positionCode = 2;
         return cost(n);
       },
       -2},
      {"adverb of adverbs on a verb",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         PrsNode* a = makeNode(kAdverb, 0, 4);
         depend(n, {a});
         if (on) rd(a)->positionCode = 3;
         return cost(n);
       },
       20},
      {"noun adverb on a verb",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         PrsNode* a = makeNode(kAdverb, 0, 4);
         depend(n, {a});
         if (on) rd(a)->positionCode = 4;
         return cost(n);
       },
       20},
      {"restriction 33 adverb away from its node",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 10, 14);
         PrsNode* a = makeNode(kAdverb, 0, 4);
         depend(n, {a});
         if (on) rd(a)->restriction33Mark = 1;
         return cost(n);
       },
       20},
      {"adverb without position flag under a node with R2",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         PrsNode* a = makeNode(kAdverb, 0, 4);
         depend(n, {a});
         if (on) n->builderFlags = 1;
         return cost(n);
       },
       2},
      {"adverb with position flag 1 under a node with R2",
       [](bool on) {
         PrsNode* n = makeNode(kVerb, 4, 8);
         PrsNode* a = makeNode(kAdverb, 0, 4);
         rd(a)->positionFlag = 1;
         depend(n, {a});
         // The adverb keeps position flag 1 in both builds, and builder flag 1 on the node is the
         // fact. The pair earns -30, where the same node flag costs 2 with an adverb that lacks
         // the position flag.
         if (on) n->builderFlags = 1;
         return cost(n);
       },
       -30},
  });
}

// The dependent and head texts are spans as the parse yields them, particles included, so a noun
// head is written 料理を and not 料理.
struct HeadRow {
  const char* text;
  const char* dependent;
  const char* head;
};

// Adds nothing to the fixture; the separate name keeps the sentence tests apart from the rows on
// hand-made nodes in test output and filters.
class CostSentences : public SearchFixture {};

// Here the real search picks the structure, so a row tests how the costs weigh against each other
// rather than a single amount. A changed cost may pass the rows above once their numbers are
// adapted and still move a head here.
TEST_F(CostSentences, DependentsTakeTheHeadTheirCostsPrefer) {
  const HeadRow rows[] = {
      // Verb adverbs go to the verb, not to the adjective that stands
      // between them and the verb.
      {"彼はすぐ大きい家を買った。", "すぐ", "買った"},
      {"彼はいつも古い本を読む。", "いつも", "読む"},
      {"父はよく長い手紙を書く。", "よく", "書く"},
      {"もう新しい車を買った。", "もう", "買った"},
      // An adjective adverb stays with the adjective next to it.
      {"とても大きい家を見た。", "とても", "大きい"},
      // The adnominal の modifies the noun after it, not the verb.
      {"母の料理を食べる。", "母の", "料理を"},
      {"先生の名前を書く。", "先生の", "名前を"},
  };
  for (const HeadRow& r : rows) {
    Parsed& p = parse(r.text);
    ASSERT_NE(p.root, nullptr) << r.text;
    const Placed* dep = placedAt(p, r.dependent);
    ASSERT_NE(dep, nullptr) << r.text;
    // head is an index into p.nodes. It has to be checked before the cast, because a negative
    // value would become a huge size_t and read outside the list. The ASSERTs end the test at the
    // first sentence without a usable parse, whereas a wrong head is reported and the loop goes
    // on.
    ASSERT_GE(dep->head, 0) << r.text;
    EXPECT_EQ(p.nodes[static_cast<size_t>(dep->head)].span, r.head) << r.text;
  }
}

}  // namespace
