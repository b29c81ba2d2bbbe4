// The memo of subtree costs: a structure costed again after a change made the
// way the search makes it (a dependent detached with its slot given back, a
// dependent moved, a reading changed, a node reset, a mark a costing leaves
// on its head) costs what the same structure costs with the memo off; and
// whole searches come out the same with and without it.
#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

constexpr int kNoun = 16, kVerb = 33;

PrsNode* makeNode(int cls, int start, int end, int readings = 1) {
  PrsNode* n = poolNewNode();
  n->phrase.cls = static_cast<int16_t>(cls);
  n->phrase.start = static_cast<int16_t>(start);
  n->phrase.end = static_cast<int16_t>(end);
  n->readings = poolNewFrame(readings);
  n->readingCount = static_cast<short>(readings);
  for (int i = 0; i < readings; ++i) n->readings[i].bonusCache = 1;
  return n;
}

PrsSlot& addSlot(PrsFrame* r, int particle, PrsNode* filler, int cost) {
  PrsSlot& s = r->slots[r->slotCount++];
  s.slotClass = 16;
  s.particleCount = 1;
  s.particles[0] = static_cast<short>(particle);
  s.slotCost = static_cast<short>(cost);
  s.currentCost = static_cast<short>(filler ? 0 : cost);
  s.filler = filler;
  return s;
}

// A small sentence: a root over verb v, which has the nouns a (in its が
// slot) and b (in its を slot) as dependents; a second verb w stands beside
// v at the top level. v and b have two readings of different preference.
struct Sentence {
  PrsNode* root;
  PrsNode* v;
  PrsNode* w;
  PrsNode* a;
  PrsNode* b;
};

Sentence build() {
  Sentence s{};
  s.root = poolNewNode();
  s.root->state = PRS_ROOT;
  s.v = makeNode(kVerb, 10, 14, 2);
  s.w = makeNode(kVerb, 16, 20);
  s.a = makeNode(kNoun, 0, 4);
  s.b = makeNode(kNoun, 5, 9, 2);
  s.b->readings[0].preference = 2;
  s.b->readings[1].preference = 9;
  prsResetReading(s.b, 0);
  s.a->caseParticle = 257;
  s.b->caseParticle = 260;
  s.v->readings[0].preference = 3;
  s.v->readings[1].preference = 11;
  addSlot(&s.v->readings[0], 257, s.a, 20);
  addSlot(&s.v->readings[0], 260, s.b, 20);
  addSlot(&s.v->readings[1], 257, nullptr, 30);
  prsResetReading(s.v, 0);
  prsAttach(s.w, s.root);
  prsAttach(s.v, s.root);
  prsAttach(s.b, s.v);
  prsAttach(s.a, s.v);
  return s;
}

// The top-level cost, as the search sums it.
int total(const Sentence& s) {
  gSearch.limit = 1 << 30;
  gSearch.depth = 0;
  gSearch.slotCheck = 0;
  int sum = 0;
  for (PrsNode* n = prsFirstDependent(s.root); n; n = prsNextDependent(n)) sum += prsScoreAttachment(n, nullptr, -1);
  return sum;
}

struct Step {
  const char* change;
  void (*apply)(Sentence&);
};

// What the search does when it takes a dependent back from its head.
void takeBack(PrsNode* d) {
  PrsNode* h = d->head;
  prsReleaseSlot(d, h);
  prsDetach(d);
  d->attached = 0;
}

const Step kSteps[] = {
    {"costed again unchanged", [](Sentence&) {}},
    {"a dependent detached with its slot given back", [](Sentence& s) { takeBack(s.a); }},
    {"a detached dependent attached to another head", [](Sentence& s) { prsAttach(s.a, s.w); }},
    {"a dependent's other reading taken up", [](Sentence& s) { prsResetReading(s.b, 1); }},
    {"the head's other reading taken up", [](Sentence& s) { prsResetReading(s.v, 1); }},
    {"the first reading taken up again", [](Sentence& s) { prsResetReading(s.v, 0); }},
    {"a dependent moved back, its slot filled again",
     [](Sentence& s) {
       prsDetach(s.a);
       prsAttach(s.a, s.v);
       prsReading(s.v)->slots[0].filler = s.a;
       prsReading(s.v)->slots[0].currentCost = 0;
     }},
    {"a dependent taken back and reset",
     [](Sentence& s) {
       takeBack(s.b);
       prsResetNode(s.b);
     }},
    {"costed again after the reset", [](Sentence&) {}},
};

// The costs after each step, and the evaluations each costing counted.
std::vector<std::pair<int, int>> run(bool memo) {
  poolReset();
  prsSetCostMemo(memo);
  std::vector<std::pair<int, int>> out;
  {
    PrsCostMemoScope scope;
    Sentence s = build();
    for (const Step& step : kSteps) {
      step.apply(s);
      gSearch.evaluations = 0;
      int cost = total(s);
      out.emplace_back(cost, gSearch.evaluations);
    }
  }
  prsSetCostMemo(true);
  poolReset();
  return out;
}

class CostMemo : public SearchFixture {};

TEST_F(CostMemo, ChangesTheSearchMakesAreCostedAnew) {
  long hitsBefore = gSearch.memoHits;
  std::vector<std::pair<int, int>> withMemo = run(true);
  long hits = gSearch.memoHits - hitsBefore;
  std::vector<std::pair<int, int>> without = run(false);
  ASSERT_EQ(withMemo.size(), without.size());
  for (size_t i = 0; i < without.size(); ++i) {
    EXPECT_EQ(withMemo[i].first, without[i].first) << kSteps[i].change;
    EXPECT_EQ(withMemo[i].second, without[i].second) << kSteps[i].change;
  }
  // The steps change the structure: the costs are not all the same.
  EXPECT_NE(without[0].first, without[1].first);
  EXPECT_NE(without[2].first, without[3].first);
  EXPECT_NE(without[3].first, without[4].first);
  // The unchanged parts were taken from the memo.
  EXPECT_GT(hits, 0);
}

TEST_F(CostMemo, OutsideASearchCostsAreTakenInFull) {
  poolReset();
  Sentence s = build();
  int first = total(s);
  // A field written without a mark: outside a search the memo is not asked.
  s.a->caseParticle = 513;
  long hits = gSearch.memoHits;
  int second = total(s);
  EXPECT_EQ(gSearch.memoHits, hits);
  poolReset();
  Sentence fresh = build();
  fresh.a->caseParticle = 513;
  EXPECT_EQ(second, total(fresh));
  (void)first;
  poolReset();
}

// Sentences with relative clauses (a clause whose slot its head noun fills),
// topics, several readings and budgets: the search gives the same structure,
// cost and evaluation count with the memo as without it.
TEST_F(CostMemo, SearchesComeOutTheSameWithAndWithoutIt) {
  const char* sentences[] = {
      "私が昨日買った本を友達が読んだ。",
      "彼は母の料理を食べる。",
      "東京に住んでいる友達が来た。",
      "彼が来ると、私は書く。",
      "大学図書館で借りた本を返す前に読みたい。",
      "彼は本を読みますか。",
      "雨が降ったので、私たちは家で映画を見ながら友達を待った。",
  };
  long hitsBefore = gSearch.memoHits;
  for (const char* text : sentences) {
    prsSetCostMemo(true);
    Parsed a = parse(text);
    std::string aHeads = heads(a);
    prsSetCostMemo(false);
    Parsed b = parse(text);
    std::string bHeads = heads(b);
    prsSetCostMemo(true);
    EXPECT_EQ(a.rc, b.rc) << text;
    EXPECT_EQ(a.cost, b.cost) << text;
    EXPECT_EQ(a.evaluations, b.evaluations) << text;
    EXPECT_EQ(aHeads, bHeads) << text;
  }
  EXPECT_GT(gSearch.memoHits, hitsBefore);
}

}  // namespace
