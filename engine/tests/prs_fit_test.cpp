// Case-slot fitting over real sentences: which slot of its head's reading a
// dependent fills (named by the slot's first particle), for topics of
// potential and passive verbs, agents, and dependents without a slot.
#include <initializer_list>

#include "engine/sem.h"
#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

class SlotFitting : public SearchFixture {};

struct FitRow {
  const char* text;
  const char* dependent;  // the dependent phrase
  const char* head;       // its head
  int particle;           // first particle of the slot it fills; 0: no slot
};

// First particle of the slot the dependent fills in its head's reading, 0
// when it fills none.
int slotParticle(const Parsed& p, const Placed& dep) {
  if (dep.head < 0) return 0;
  const PrsFrame* f = p.nodes[static_cast<size_t>(dep.head)].node->currentFrame;
  for (int i = 0; f && i < f->slotCount; ++i)
    if (f->slots[i].filler == dep.node) return f->slots[i].particleCount > 0 ? f->slots[i].particles[0] : 0;
  return 0;
}

void expectRows(const FitRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FitRow& row = rows[i];
    Parsed& p = parse(row.text);
    ASSERT_NE(p.root, nullptr) << plat::toUtf8(row.text);
    const Placed* dep = placedAt(p, row.dependent);
    const Placed* head = placedAt(p, row.head);
    ASSERT_NE(dep, nullptr) << plat::toUtf8(row.text) << ": " << plat::toUtf8(heads(p));
    ASSERT_NE(head, nullptr) << plat::toUtf8(row.text) << ": " << plat::toUtf8(heads(p));
    EXPECT_EQ(dep->head >= 0 ? p.nodes[static_cast<size_t>(dep->head)].span : std::string(), row.head)
        << plat::toUtf8(row.text) << ": " << plat::toUtf8(heads(p));
    EXPECT_EQ(slotParticle(p, *dep), row.particle) << plat::toUtf8(row.text) << ": " << plat::toUtf8(row.dependent);
  }
}

// A topic of a potential verb: the verb's object slot takes "が" too and is
// a further "が" slot, so a topic that is no better subject than object is
// the object (このファイルは削除できない: the file cannot be deleted).
TEST_F(SlotFitting, TopicOfAPotentialVerb) {
  const FitRow rows[] = {
      {"ポモドーロは料理できません。", "ポモドーロは", "料理できません", 258},
      {"私は運転できません。", "私は", "運転できません", 257},
      {"車は運転できません。", "車は", "運転できません", 258},
  };
  expectRows(rows, sizeof rows / sizeof rows[0]);
  // The を slot that takes が too is the が slot's next が slot.
  Parsed& p = parse("ポモドーロは料理できません。");
  const Placed* verb = placedAt(p, "料理できません");
  ASSERT_NE(verb, nullptr);
  const PrsFrame* f = verb->node->currentFrame;
  ASSERT_NE(f, nullptr);
  ASSERT_GE(f->slotCount, 2);
  EXPECT_EQ(f->slots[0].particles[0], 257);
  EXPECT_EQ(f->slots[1].particles[0], 258);
  EXPECT_EQ(f->slots[0].nextGaSlot, 1);
}

// An adnominal modifies the noun after it and fills no slot of the verb.
TEST_F(SlotFitting, AdnominalModifiesTheNextNoun) {
  const FitRow rows[] = {
      {"この本を読んだ。", "この", "本を", 0},
      {"その先生は来た。", "その", "先生は", 0},
      {"あの学校へ行った。", "あの", "学校へ", 0},
  };
  expectRows(rows, sizeof rows / sizeof rows[0]);
}

// Passive verbs: the agent slot (role 1) takes the に phrase, the object slot
// the topic; a phrase with a binding particle is no agent in the first
// attempt.
TEST_F(SlotFitting, PassiveAgentAndTopic) {
  const FitRow rows[] = {
      {"本は先生に読まれた。", "本は", "読まれた", 258},
      {"先生には本が読まれた。", "先生には", "読まれた", 0},
      {"先生には本が読まれた。", "本が", "読まれた", 258},
      {"本は先生に読まれた。", "先生に", "読まれた", 267},
      {"手紙は母に書かれた。", "母に", "書かれた", 267},
  };
  expectRows(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace

// ---- The rules one by one, on hand-made nodes and readings ----

namespace {

// A node with one reading of its own.
struct Node {
  PrsNode n{};
  PrsFrame r{};
  explicit Node(int cls = 16, int category = 0) {
    n.state = 1;
    n.phrase.cls = static_cast<int16_t>(cls);
    n.readings = &r;
    n.readingCount = 1;
    if (category) {
      r.categories[0] = static_cast<short>(category);
      r.categoryCount = 1;
    }
  }
  Node& at(int start, int end) {
    n.phrase.start = static_cast<int16_t>(start);
    n.phrase.end = static_cast<int16_t>(end);
    return *this;
  }
  Node& particle(int caseParticle, int binding = 0) {
    n.caseParticle = static_cast<short>(caseParticle);
    n.principalFunctionWord = static_cast<short>(binding ? binding : caseParticle);
    n.bindingParticle = static_cast<short>(binding);
    n.phrase.funcCount = 1;
    return *this;
  }
  PrsSlot& slot(std::initializer_list<int> particles, std::initializer_list<int> categories = {}) {
    PrsSlot& s = r.slots[r.slotCount++];
    s.slotCost = 20;
    s.currentCost = 20;
    for (int p : particles) s.particles[s.particleCount++] = static_cast<short>(p);
    if (s.particleCount == 0) {
      s.particles[0] = -1;
      s.particleCount = 1;
    }
    for (int c : categories) s.categories[s.categoryCount++] = static_cast<short>(c);
    return s;
  }
};

class SlotRules : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gSearch;
    gSearch.retry = 0;
    gSearch.deferredHead = nullptr;
    prsSlotSavesClear();
  }
  void TearDown() override {
    prsSlotSavesClear();
    gSearch = saved_;
  }
  PrsSearchState saved_{};
};

int filledSlot(const Node& head, const Node& d) {
  for (int i = 0; i < head.r.slotCount; ++i)
    if (head.r.slots[i].filler == &d.n) return i;
  return -1;
}

// The particle table of a topic or bare dependent: the cheapest slot
// particle decides, and a topic chooses "が" over "を" (2 against 6).
TEST_F(SlotRules, TopicParticleTable) {
  struct Row {
    int binding, adverbial, slotParticle, headFlags, cost;
  } rows[] = {
      {513, 0, 257, 0, 2 + 10},      {513, 0, 258, 0, 6 + 10},      {513, 0, 259, 0, 30 + 10},
      {513, 0, 257, 0x8000, 12 + 10}, {0, 0, 258, 0, 2 + 10},       {0, 0, 257, 0, 4 + 10},
      {514, 0, 259, 0, 20 + 10},     {514, 0, 513, 0, 8 + 10},      {514, 0, 257, 0x8000, 16 + 10},
      {0, 0x301, 258, 0, 4 + 10},    {513, 0, 513, 0, 0 + 10},      {513, 0, 0x521, 0, 1000},
  };
  for (const Row& row : rows) {
    Node head(33);
    head.n.nodeFlags = row.headFlags;
    head.at(10, 14);
    PrsSlot& s = head.slot({row.slotParticle}, {SEM_CON});
    Node d(16, SEM_CON);
    d.at(0, 4).particle(256, row.binding);
    d.n.adverbialParticle = static_cast<short>(row.adverbial);
    ASSERT_EQ(prsFillSlot(&d.n, &head.n), row.cost < 1000 ? 1 : 0) << row.binding << " " << row.slotParticle;
    if (row.cost < 1000) {
      EXPECT_EQ(s.currentCost, row.cost) << row.binding << " " << row.slotParticle;
    }
  }
}

TEST_F(SlotRules, TopicGoesToTheSubjectSlotOfAnOrdinaryVerb) {
  Node head(33);
  head.at(10, 14);
  head.slot({257});
  head.slot({258});
  Node d(16);
  d.at(0, 4).particle(256, 513);
  ASSERT_EQ(prsFillSlot(&d.n, &head.n), 1);
  EXPECT_EQ(filledSlot(head, d), 0);
}

// A potential verb's object slot also takes "が" and is the subject slot's
// next "が" slot (cheaper by 2): a topic that fits both alike is the object.
TEST_F(SlotRules, TopicOfAPotentialVerbIsItsObject) {
  Node head(33);
  head.at(10, 14);
  PrsSlot& ga = head.slot({257, 259});
  head.slot({258, 257});
  ga.slotCost = 18;
  ga.nextGaSlot = 1;
  Node d(16);
  d.at(0, 4).particle(256, 513);
  ASSERT_EQ(prsFillSlot(&d.n, &head.n), 1);
  EXPECT_EQ(filledSlot(head, d), 1);
}

// Slots without categories (frames made from a plain word list) say nothing
// of their fillers: a person topic stays the subject of a potential verb
// (私は使用できません: I cannot use it), a thing is still its object.
TEST_F(SlotRules, PersonTopicOfAPotentialVerbWithoutSlotCategoriesIsItsSubject) {
  struct Row {
    int category;
    int slot;
  } rows[] = {{SEM_HUM, 0}, {SEM_CON, 1}, {0, 1}};
  for (const Row& row : rows) {
    Node head(33);
    head.at(10, 14);
    PrsSlot& ga = head.slot({257, 259});
    PrsSlot& wo = head.slot({258, 257});
    ga.slotCost = 18;
    wo.slotCost = 22;
    ga.nextGaSlot = 1;
    Node d(16, row.category);
    d.at(0, 4).particle(256, 513);
    ASSERT_EQ(prsFillSlot(&d.n, &head.n), 1) << row.category;
    EXPECT_EQ(filledSlot(head, d), row.slot) << row.category;
  }
  // A slot that names a person keeps its say: the object slot of a verb
  // whose object is a person takes the person topic.
  Node head(33);
  head.at(10, 14);
  PrsSlot& ga = head.slot({257, 259}, {SEM_CON});
  head.slot({258, 257}, {SEM_HUM});
  ga.nextGaSlot = 1;
  Node d(16, SEM_HUM);
  d.at(0, 4).particle(256, 513);
  ASSERT_EQ(prsFillSlot(&d.n, &head.n), 1);
  EXPECT_EQ(filledSlot(head, d), 1);
}

// A topic that arrives where a "が" filler sits: both are assigned anew
// when the filler may move to another "が" slot.
TEST_F(SlotRules, TopicDisplacesAMovableSubject) {
  Node head(33);
  head.at(10, 14);
  PrsSlot& ga = head.slot({257, 259}, {SEM_HUM});
  head.slot({258, 257}, {SEM_CON});
  ga.slotCost = 18;
  ga.nextGaSlot = 1;
  Node thing(16, SEM_CON);
  thing.at(5, 9).particle(257);
  ga.filler = &thing.n;
  Node person(16, SEM_HUM);
  person.at(0, 4).particle(256, 513);
  ASSERT_EQ(prsFillSlot(&person.n, &head.n), 1);
  EXPECT_EQ(filledSlot(head, person), 0);
  EXPECT_EQ(filledSlot(head, thing), 1);
}

// "へ" goes into a "に" slot at 2 more, unless the slot is a causee's.
TEST_F(SlotRules, HeRetriedAsNi) {
  for (int causee = 0; causee < 2; ++causee) {
    Node head(33);
    head.at(10, 14);
    PrsSlot& s = head.slot({259}, {SEM_LOC});
    s.causeeMark = static_cast<char>(causee);
    Node d(16, SEM_LOC);
    d.at(0, 4).particle(261);
    EXPECT_EQ(prsFillSlot(&d.n, &head.n), causee ? 0 : 1);
    if (!causee) {
      EXPECT_EQ(s.currentCost, 2 + 10);
    }
  }
}

// The agent slot of a passive (role 1) is no place for a phrase with a
// binding particle in the first attempt; in a retry it costs 20 more.
TEST_F(SlotRules, AgentSlotAndBindingParticles) {
  for (int retry = 0; retry < 2; ++retry) {
    gSearch.retry = retry;
    Node head(33);
    head.at(10, 14);
    PrsSlot& agent = head.slot({267, 259, 263}, {SEM_HUM});
    agent.role = 1;
    Node d(16, SEM_HUM);
    d.at(0, 6).particle(259, 513);
    EXPECT_EQ(prsFillSlot(&d.n, &head.n), retry);
    if (retry) {
      EXPECT_EQ(agent.currentCost, 10 + 20);
    }
  }
  gSearch.retry = 0;
  Node head(33);
  head.at(10, 14);
  head.slot({267, 259, 263}, {SEM_HUM}).role = 1;
  Node d(16, SEM_HUM);
  d.at(0, 4).particle(259);
  EXPECT_EQ(prsFillSlot(&d.n, &head.n), 1) << "a plain に phrase is the agent";
  // A place is no agent (位置に配置される: placed in a position).
  Node passive(33);
  passive.at(10, 14);
  passive.slot({267, 259, 263}, {SEM_HUM}).role = 1;
  Node place(16, SEM_LOC);
  place.at(0, 4).particle(259);
  EXPECT_EQ(prsFillSlot(&place.n, &passive.n), 0);
}

// A case-marked filler keeps its slot: a second phrase with the same
// particle gets no slot of that head.
TEST_F(SlotRules, CaseMarkedFillerKeepsItsSlot) {
  Node head(33);
  head.at(20, 24);
  PrsSlot& s = head.slot({258});
  Node first(16, SEM_CON);
  first.at(10, 14).particle(258);
  s.filler = &first.n;
  Node second(16, SEM_CON);
  second.at(0, 4).particle(258);
  EXPECT_EQ(prsFillSlot(&second.n, &head.n), 0);
  EXPECT_EQ(s.filler, &first.n);
}

// A "を" phrase takes a causee slot from a "に" phrase, which moves on to
// the slot's next "に" slot.
TEST_F(SlotRules, WoMovesNiToTheNextNiSlot) {
  Node head(33);
  head.at(20, 24);
  PrsSlot& causee = head.slot({258, 259});
  PrsSlot& ni = head.slot({259});
  causee.nextNiSlot = 1;
  Node niPhrase(16);
  niPhrase.at(10, 14).particle(259);
  causee.filler = &niPhrase.n;
  Node wo(16);
  wo.at(0, 4).particle(258);
  ASSERT_EQ(prsFillSlot(&wo.n, &head.n), 1);
  EXPECT_EQ(causee.filler, &wo.n);
  EXPECT_EQ(ni.filler, &niPhrase.n);
}

// A clause predicate that itself fills a gerund or infinitive slot (class
// 126) has no subject slot of its own, unless it is passive.
TEST_F(SlotRules, SubjectSlotClosedUnderAClauseSlot) {
  for (int passive = 0; passive < 2; ++passive) {
    Node head(33);
    head.at(10, 14);
    head.n.slotAttribute = 126;
    head.r.passiveMark = static_cast<char>(passive);
    head.slot({257});
    Node d(16);
    d.at(0, 4).particle(257);
    EXPECT_EQ(prsFillSlot(&d.n, &head.n), passive);
  }
}

// The proxy of a nominalised clause (state 2, reading code 515) fills a
// slot of its clause only in the slot assignment of a relative clause, at
// 10, and 100 more when it is a person on one side only.
TEST_F(SlotRules, ProxyOfANominalisedClause) {
  Node upper(33);
  upper.at(20, 24);
  PrsSlot& upperSlot = upper.slot({258}, {SEM_CON});
  Node noun(16, SEM_CON);
  noun.at(10, 14);
  noun.n.readingCode = 515;
  noun.n.head = &upper.n;
  upperSlot.filler = &noun.n;
  Node proxy(16, SEM_CON);
  proxy.n.state = 2;
  proxy.n.readingCode = 515;
  proxy.n.caseParticle = 256;
  proxy.n.copiedFrom = &noun.n;
  proxy.at(10, 14);

  Node clause(33);
  clause.at(4, 10);
  PrsSlot& ga = clause.slot({257}, {SEM_HUM});
  PrsSlot& wo = clause.slot({258}, {SEM_CON});
  EXPECT_EQ(prsSlotCost(&proxy.n, &wo), 1000) << "outside a relative clause";
  EXPECT_EQ(prsTopicSlotCost(&proxy.n, &ga), 100);
  EXPECT_EQ(prsTopicSlotCost(&proxy.n, &wo), 0);
  clause.r.relativeValue = 1;
  ASSERT_EQ(prsFillSlot(&proxy.n, &clause.n), 1);
  EXPECT_EQ(filledSlot(clause, proxy), 1);
  EXPECT_EQ(wo.currentCost, 10);
}

// The proxy's two slots agree only through a matching pair of categories:
// a side without categories has none to offer.
TEST_F(SlotRules, ProxySlotsWithoutCategoriesDisagree) {
  struct Row {
    int upperCategory, clauseCategory, cost;
  } rows[] = {{SEM_CON, SEM_CON, 0}, {0, SEM_CON, 100}, {SEM_CON, 0, 100}, {0, 0, 100}, {SEM_CON, SEM_LOC, 100}};
  for (const Row& row : rows) {
    Node upper(16);
    PrsSlot& upperSlot = row.upperCategory ? upper.slot({258}, {row.upperCategory}) : upper.slot({258});
    Node noun(16, SEM_CON);
    noun.n.head = &upper.n;
    upperSlot.filler = &noun.n;
    Node proxy(16, SEM_CON);
    proxy.n.state = 2;
    proxy.n.readingCode = 515;
    proxy.n.copiedFrom = &noun.n;
    Node clause(33);
    PrsSlot& s = row.clauseCategory ? clause.slot({258}, {row.clauseCategory}) : clause.slot({258});
    EXPECT_EQ(prsTopicSlotCost(&proxy.n, &s), row.cost) << row.upperCategory << " " << row.clauseCategory;
  }
}

// Category matching: a person slot, a place slot, a slot that takes any
// pair (extra kind 2), and the person filler of a marked head.
TEST_F(SlotRules, CategoryMatchKinds) {
  struct Row {
    int dependentCategory, slotCategory, extraKind, human, match;
  } rows[] = {
      {SEM_CON, SEM_HUM, 0, 0, -4},  {SEM_HUM, SEM_HUM, 0, 0, 9}, {SEM_HUM, SEM_HUM, 0, 1, -8},
      {SEM_CON, SEM_LOC, 0, 0, -20}, {SEM_CON, SEM_CON, 0, 0, 9}, {SEM_TIM, SEM_CON, 2, 0, -40},
  };
  for (const Row& row : rows) {
    Node head(33);
    PrsSlot& s = head.slot({258}, {row.slotCategory});
    s.extraKind = static_cast<char>(row.extraKind);
    Node d(16, row.dependentCategory);
    EXPECT_EQ(prsSlotCategoryMatch(&d.n, &s, 0, row.human), row.match)
        << row.dependentCategory << " " << row.slotCategory << " " << row.extraKind;
  }
  // The category that matched is recorded in the reading and in the slot.
  Node head(33);
  PrsSlot& s = head.slot({258}, {SEM_HUM});
  Node d(16, SEM_CON);
  d.r.categories[1] = SEM_HUM;
  d.r.categoryCount = 2;
  EXPECT_EQ(prsSlotCategoryMatch(&d.n, &s, 0, 0), 9);
  EXPECT_EQ(d.r.matchedCategory, SEM_HUM);
  EXPECT_EQ(s.fillerAux, SEM_HUM);
}

// Without categories on one side or both nothing matches, yet the kind of
// the pair still counts: a person for a marked head, a person slot, a slot
// that takes any pair (extra kind 2), a strict "に" filler.
TEST_F(SlotRules, CategoryMatchWithoutCategories) {
  struct Row {
    int dependentCategory, slotCategory1, slotCategory2, extraKind, human, flags, match;
  } rows[] = {
      {SEM_HUM, 0, 0, 0, 1, 0, -8},      {SEM_HUM, 0, 0, 0, 0, 0, 0}, {0, SEM_HUM, 0, 0, 0, 0, -4},
      {0, SEM_HUM, SEM_CON, 0, 0, 0, -2}, {0, SEM_LOC, 0, 0, 0, 0, -20}, {SEM_CON, 0, 0, 2, 0, 0, -40},
      {0, 0, 0, 0, 0, 0, 0},             {SEM_CON, 0, 0, 0, 0, 0x1000, -1000},
  };
  for (const Row& row : rows) {
    Node head(33);
    PrsSlot& s = head.slot({259});
    if (row.slotCategory1) s.categories[s.categoryCount++] = static_cast<short>(row.slotCategory1);
    if (row.slotCategory2) s.categories[s.categoryCount++] = static_cast<short>(row.slotCategory2);
    s.extraKind = static_cast<char>(row.extraKind);
    Node d(16, row.dependentCategory);
    d.particle(259);
    d.n.nodeFlags = row.flags;
    EXPECT_EQ(prsSlotCategoryMatch(&d.n, &s, 0, row.human), row.match)
        << row.dependentCategory << " " << row.slotCategory1 << " " << row.extraKind << " " << row.flags;
  }
}

// A quantity (node flag 0x2000) fills a slot without particles only when
// the slot asks for a number.
TEST_F(SlotRules, QuantityInASlotWithoutParticles) {
  Node head(33);
  PrsSlot& any = head.slot({}, {SEM_CON});
  PrsSlot& number = head.slot({}, {SEM_NUM});
  Node d(16, SEM_NUM);
  d.n.nodeFlags = 0x2000;
  EXPECT_EQ(prsSlotCategoryMatch(&d.n, &any, 1, 0), -1);
  EXPECT_GT(prsSlotCategoryMatch(&d.n, &number, 1, 0), 0);
}

// The wrapper (copula) fills its subject slot once its partner is in place;
// the open slot of a formal noun takes any fitting filler at 40; the slot
// link makes a node the first slot's filler.
TEST_F(SlotRules, WrapperOpenSlotAndLink) {
  Node wrapper(34);
  wrapper.n.state = PRS_WRAPPER;
  wrapper.at(10, 14);
  PrsSlot& subject = wrapper.slot({257});
  subject.copulaSubjectMark = 1;
  PrsSlot& partnerSlot = wrapper.slot({256});
  Node d(16, SEM_CON);
  d.at(0, 4).particle(256, 513);
  EXPECT_EQ(prsFillWrapperSlot(&d.n, &wrapper.n), 0) << "no partner yet";
  Node partner(16, SEM_CON);
  partner.at(5, 9);
  partnerSlot.filler = &partner.n;
  ASSERT_EQ(prsFillWrapperSlot(&d.n, &wrapper.n), 1);
  EXPECT_EQ(subject.filler, &d.n);
  EXPECT_TRUE(d.n.relationFlags & 0x8000000);

  Node formal(16);
  formal.r.readingCode = 28679;
  PrsSlot& open = formal.slot({265});
  Node filler(33);
  filler.at(0, 4);
  ASSERT_EQ(prsFillOpenSlot(&filler.n, &formal.n), 1);
  EXPECT_EQ(open.filler, &filler.n);
  EXPECT_EQ(open.currentCost, 40);

  Node clause(33);
  PrsSlot& first = clause.slot({258}, {SEM_CON});
  Node proxy(16, SEM_CON);
  ASSERT_EQ(prsSetSlotLink(&clause.n, &proxy.n), 1);
  EXPECT_EQ(first.filler, &proxy.n);
  EXPECT_EQ(first.currentCost, 0);
  Node bare(16);
  EXPECT_EQ(prsSetSlotLink(&bare.n, &proxy.n), 0);
}

// "XとはYだ": a と phrase followed by は (expression code 3585) has no slot
// of its own in the copula; when no slot takes it, a wrapper whose reading
// is still open, or that stands in a quoting relation (17, 18), reads it as
// its "が" subject, unless it names a person or the slot is held.
TEST_F(SlotRules, ToWaPhraseIsTheSubjectOfAnOpenWrapper) {
  struct Row {
    int state, relativeValue, relationType, category, expression, held, filled;
  } rows[] = {
      {PRS_WRAPPER, 0, 0, SEM_CON, 3585, 0, 1},  {PRS_WRAPPER, 1, 0, SEM_CON, 3585, 0, 0},
      {PRS_WRAPPER, 1, 17, SEM_CON, 3585, 0, 1}, {PRS_WRAPPER, 2, 18, SEM_CON, 3585, 0, 1},
      {PRS_WRAPPER, 0, 0, SEM_HUM, 3585, 0, 0},  {PRS_IN_USE, 0, 0, SEM_CON, 3585, 0, 0},
      {PRS_WRAPPER, 0, 0, SEM_CON, 0, 0, 0},     {PRS_WRAPPER, 0, 0, SEM_CON, 3585, 1, 0},
  };
  for (const Row& row : rows) {
    Node head(33);
    head.n.state = row.state;
    head.n.relationType = static_cast<short>(row.relationType);
    head.r.relativeValue = static_cast<short>(row.relativeValue);
    head.at(10, 14);
    PrsSlot& subject = head.slot({257}, {SEM_CON});
    Node other(16, SEM_CON);
    other.at(6, 9).particle(257);
    if (row.held) subject.filler = &other.n;
    Node d(16, row.category);
    d.at(0, 4).particle(262, 513);
    d.n.phrase.funcCount = 2;
    d.n.expressionCode = static_cast<short>(row.expression);
    EXPECT_EQ(prsFillSlot(&d.n, &head.n), row.filled)
        << row.state << " " << row.relativeValue << " " << row.relationType << " " << row.category;
    if (row.filled) {
      EXPECT_EQ(filledSlot(head, d), 0);
      EXPECT_EQ(subject.currentCost, 10);
    } else {
      EXPECT_EQ(filledSlot(head, d), -1);
      EXPECT_EQ(subject.filler, row.held ? &other.n : nullptr);
    }
    // The relaxed matching holds for that one fill only.
    Node plain(33);
    plain.at(10, 14);
    plain.slot({257}, {SEM_CON});
    EXPECT_EQ(prsFillSlot(&d.n, &plain.n), 0);
  }
}

}  // namespace
