// The next choice of the search (a relative clause tried again as a plain
// attachment, prepositional readings, verb alternatives passed over once the
// stored analysis is one piece), the bracket marker of a search, and the
// passes that complete a stored analysis.
//
// The next-choice cases take the nodes of a real sentence's search grid, set
// them into the situation of the rule and ask for the next choice directly.
#include "prs_search_test_support.h"

using namespace searchtest;

namespace {

// The node of the grid whose span is TEXT (Shift-JIS), in any alternative;
// `nth` picks among equal spans in grid order.
PrsNode* gridNode(const std::string& text, int nth = 0) {
  for (int q = 0; q <= gPrep.lastPos; ++q)
    for (int a = gPrep.positions[q].firstAlt; a <= gPrep.positions[q].lastAlt; ++a)
      for (PrsNode* m = gPrep.alts[a].first; m; m = m->nextInAlternative)
        if (spanText(m) == text && nth-- == 0) return m;
  return nullptr;
}

PrsNode* lastOfAlternative(int alt) {
  PrsNode* m = gPrep.alts[alt].first;
  while (m && m->nextInAlternative) m = m->nextInAlternative;
  return m;
}

// Every grid node back to its first choice and off the structure; every
// position back to its first alternative; the root without dependents.
void clearGrid() {
  for (int q = 0; q <= gPrep.lastPos; ++q) {
    PrsPosition& pos = gPrep.positions[q];
    pos.currentAlt = pos.firstAlt;
    for (int a = pos.firstAlt; a <= pos.lastAlt; ++a)
      for (PrsNode* m = gPrep.alts[a].first; m; m = m->nextInAlternative) {
        if (m->head) prsDetach(m);
        prsResetNode(m);
      }
  }
  PrsNode* root = gSearch.root;
  while (PrsNode* d = prsFirstDependent(root)) prsDetach(d);
  gSearch.stored = 0;
  gSearch.deferredHead = nullptr;
  gSearch.retry = 0;
}

class NextChoice : public SearchFixture {};

TEST_F(NextChoice, RelativeClauseIsTriedAgainAtItsHeadAsPlainAttachment) {
  Parsed& p = parse("私が読んだ本は面白い。");
  ASSERT_NE(p.root, nullptr);
  PrsNode* clause = gridNode("読んだ");
  PrsNode* noun = gridNode("本は");
  PrsNode* adjective = gridNode("面白い");
  PrsNode* stop = gridNode("。");
  ASSERT_TRUE(clause && noun && adjective && stop);
  clearGrid();
  prsAttach(stop, gSearch.root);
  prsAttach(adjective, gSearch.root);
  prsAttach(noun, adjective);
  prsAttach(clause, noun);
  prsReading(clause)->relativeValue = 1;

  // First the same head again, now as a plain attachment.
  PrsNode* head = nullptr;
  EXPECT_EQ(prsNextChoice(clause, &head), clause);
  EXPECT_EQ(head, noun);
  EXPECT_EQ(clause->head, nullptr);
  EXPECT_EQ(prsReading(clause)->relativeValue, 2);

  // Both attempts made: the next head up, undecided again.
  prsAttach(clause, noun);
  head = nullptr;
  EXPECT_EQ(prsNextChoice(clause, &head), clause);
  EXPECT_EQ(head, adjective);
  EXPECT_EQ(prsReading(clause)->relativeValue, 0);
}

// The plain attempt at the same head is made once: the builders keep the
// value that the retry set, so the search does not loop on the same choice.
TEST_F(NextChoice, RelativeClauseSentencesEndWellWithinTheBudget) {
  for (const char* text : {"私が読んだ本は面白い。", "昨日買った本を友達に貸した。", "彼が書いた手紙を母が読んだ。"}) {
    Parsed& p = parse(text);
    ASSERT_NE(p.root, nullptr) << plat::toUtf8(text);
    EXPECT_LT(p.evaluations, 20000) << plat::toUtf8(text);
  }
}

// A bare noun attached as part of a compound (relation 2 or 4) keeps to
// that noun: its next choice is never a head further up the chain.
TEST_F(NextChoice, CompoundPartDoesNotMoveUpToOtherHeads) {
  for (short relation : {short(2), short(4)}) {
    Parsed& p = parse("大学図書館で本を読んだ。");
    ASSERT_NE(p.root, nullptr);
    PrsNode* part = gridNode("大学");
    PrsNode* noun = gridNode("図書館で");
    PrsNode* object = gridNode("本を");
    PrsNode* verb = gridNode("読んだ");
    PrsNode* stop = gridNode("。");
    ASSERT_TRUE(part && noun && object && verb && stop);
    clearGrid();
    prsAttach(stop, gSearch.root);
    prsAttach(verb, gSearch.root);
    prsAttach(object, verb);
    prsAttach(noun, verb);
    prsAttach(part, noun);
    part->relation = relation;
    PrsNode* head = nullptr;
    PrsNode* next = prsNextChoice(part, &head);
    EXPECT_EQ(part->head, nullptr) << relation;
    EXPECT_FALSE(next == part && (head == verb || head == object)) << relation;
  }
}

TEST_F(NextChoice, ModifierOfAttributeClass4xIsNotTriedAgain) {
  Parsed& p = parse("赤い花が咲いた。");
  ASSERT_NE(p.root, nullptr);
  PrsNode* adjective = gridNode("赤い");
  PrsNode* noun = gridNode("花が");
  ASSERT_TRUE(adjective && noun);
  clearGrid();
  // A sense that makes the adjective a pure modifier (attribute class 0x4x
  // when its reading is taken up).
  ASSERT_NE(prsReading(adjective), nullptr);
  ASSERT_NE(prsReading(adjective)->sense, nullptr);
  const_cast<WordSense*>(prsReading(adjective)->sense)->attrB = 1;
  prsResetNode(adjective);
  ASSERT_TRUE(prsIs4x(adjective->attributeClass)) << adjective->attributeClass;
  prsAttach(noun, gSearch.root);
  prsAttach(adjective, noun);
  prsReading(adjective)->relativeValue = 1;
  PrsNode* head = nullptr;
  PrsNode* next = prsNextChoice(adjective, &head);
  // Not the same node at the same head: the walk went on past it.
  EXPECT_FALSE(next == adjective && head == noun);
  EXPECT_EQ(adjective->head, nullptr);
}

TEST_F(NextChoice, PrepositionalReadingIsNoLaterChoice) {
  struct Row {
    int nodeFlags;
    int readingAfter;  // -1: the walk found no further structure
  };
  const Row rows[] = {
      {0, -1},        // the marked second reading is skipped
      {0x400000, 1},  // unless the node allows all its readings
  };
  for (const Row& row : rows) {
    Parsed& p = parse("本を見る。");
    ASSERT_NE(p.root, nullptr);
    PrsNode* verb = gridNode("見る");
    ASSERT_NE(verb, nullptr);
    ASSERT_GE(verb->readingCount, 2);
    clearGrid();
    prsAttach(gridNode("。"), gSearch.root);
    verb->readings[1].prepositionalMark = 1;
    verb->nodeFlags = (verb->nodeFlags & ~0x400000) | row.nodeFlags;
    PrsNode* head = nullptr;
    PrsNode* next = prsNextChoice(verb, &head);
    if (row.readingAfter < 0) {
      EXPECT_EQ(next, nullptr) << row.nodeFlags;
    } else {
      EXPECT_EQ(next, verb) << row.nodeFlags;
      EXPECT_EQ(verb->currentReading, row.readingAfter) << row.nodeFlags;
    }
  }
}

// A position with two verb alternatives; the later one is made the kind of
// verb that the walk passes over once a one-piece analysis is stored.
struct PassRow {
  const char* what;
  const char* sentence;
  const char* verb;     // span of the verb alternatives
  const char* after;    // span of the node after them
  bool principalWord;   // the later alternative keeps a principal function word
  bool stored;
  int afterReadingCode;
  int afterFlags;       // phrase flags added to the node after
  bool twoPieces;       // the stored analysis has two top-level pieces
  bool wrapperOfTwo;    // its first top-level node is a wrapper with two dependents
  bool passedOver;
};

const PassRow kPassRows[] = {
    {"te-form verb once one piece is stored", "本を読んで、寝た。", "読んで、", "寝た", true, true, 0, 0, false, false,
     true},
    {"nothing stored yet", "本を読んで、寝た。", "読んで、", "寝た", true, false, 0, 0, false, false, false},
    {"dake after it", "本を読んで、寝た。", "読んで、", "寝た", true, true, 774, 0, false, false, false},
    {"a verb chain goes on", "本を読んで、寝た。", "読んで、", "寝た", true, true, 0, 2, false, false, false},
    {"the stored analysis is two pieces", "本を読んで、寝た。", "読んで、", "寝た", true, true, 0, 0, true, false, false},
    {"the stored piece is a wrapper of two", "本を読んで、寝た。", "読んで、", "寝た", true, true, 0, 0, false, true,
     false},
    {"a bare verb at the sentence end", "本を読んでいる。", "読んでいる", "。", false, true, 0, 0, false, false, false},
    {"a verb with its word at the sentence end", "本を読んでいる。", "読んでいる", "。", true, true, 0, 0, false, false,
     true},
};

void PrintTo(const PassRow& row, std::ostream* os) { *os << row.what; }

class PassOver : public SearchFixture, public ::testing::WithParamInterface<PassRow> {};

PrsNode* fakeNode(int state) {
  PrsNode* n = poolNewNode();
  n->state = state;
  return n;
}

TEST_P(PassOver, VerbAlternativeIsPassedOverOnlyWhereTheRuleSays) {
  const PassRow& row = GetParam();
  Parsed& p = parse(row.sentence);
  ASSERT_NE(p.root, nullptr) << row.what;
  PrsNode* first = gridNode(row.verb, 0);
  PrsNode* after = gridNode(row.after);
  ASSERT_TRUE(first && after) << row.what;
  PrsPosition& pos = gPrep.positions[first->positionIndex];
  ASSERT_GE(pos.lastAlt, pos.firstAlt + 1) << row.what;
  clearGrid();
  PrsNode* later = lastOfAlternative(pos.firstAlt + 1);
  later->phrase.cls = 33;
  later->phrase.flags |= 2;
  later->phrase.connForm = 0;
  later->builderFlags &= ~0x8000;
  later->principalFunctionWord = static_cast<short>(row.principalWord ? 787 : 0);
  later->punctuationCode = 0;
  after->readingCode = static_cast<short>(row.afterReadingCode);
  after->phrase.flags |= row.afterFlags;

  // The stored analysis: a root with one piece (and the sentence end), or two.
  PrsNode* best = fakeNode(PRS_ROOT);
  PrsNode* piece = fakeNode(row.wrapperOfTwo ? PRS_WRAPPER : PRS_IN_USE);
  if (row.wrapperOfTwo) {
    piece->phrase.flags |= 0x800;
    prsAttach(fakeNode(PRS_IN_USE), piece);
    prsAttach(fakeNode(PRS_IN_USE), piece);
  }
  if (row.twoPieces) prsAttach(fakeNode(PRS_IN_USE), best);
  prsAttach(piece, best);
  gSearch.best = best;
  gSearch.stored = row.stored ? 1 : 0;

  PrsNode* head = nullptr;
  PrsNode* next = prsNextChoice(lastOfAlternative(pos.firstAlt), &head);
  if (row.passedOver)
    EXPECT_NE(next, later) << row.what;
  else
    EXPECT_EQ(next, later) << row.what;
  gSearch.best = nullptr;
  gSearch.stored = 0;
}

INSTANTIATE_TEST_SUITE_P(Rows, PassOver, ::testing::ValuesIn(kPassRows));

class BracketMarker : public SearchFixture {};

TEST_F(BracketMarker, LeadingBracketOfOneSentenceDoesNotSwallowTheNext) {
  Parsed& first = parse("（注）これは本です。");
  ASSERT_NE(first.root, nullptr);
  // The bracket group that opened the sentence stands beside it, its ends
  // marked with the bracket's kind.
  PrsNode* group = gPrep.root ? gPrep.root->continuation : nullptr;
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->nodeFlags & 0x18, 0x18);

  // A closing bracket without an opener in a later sentence keeps the rest.
  Parsed& second = parse("１）本を読む。");
  ASSERT_NE(second.root, nullptr);
  EXPECT_NE(heads(second).find("本を>読む"), std::string::npos) << plat::toUtf8(heads(second));
}

// ---- Passes over a stored analysis ----

PrsNode* storedNode(const Parsed& p, const std::string& span) {
  const Placed* n = placedAt(p, span);
  return n ? n->node : nullptr;
}

// Runs the passes once more over the stored analysis.
PrsNode* rerunPasses() {
  gSearch.passesRun = 0;
  return prsGetAnalysis(0);
}

class Passes : public SearchFixture {};

TEST_F(Passes, CountedNounGetsAnInsertedNoCopyOfTheNumber) {
  struct Row {
    const char* what;
    int numberState;
    int numberReadingCode;
    int nounRelation;
    bool inserted;
  };
  const Row rows[] = {
      {"number after its noun", 1, 0, 2, true},
      {"a noun that is no compound part", 1, 0, 0, false},
      {"a number whose reading is 28674", 1, 28674, 2, false},
      {"a number node of state 2", 2, 0, 2, false},
  };
  for (const Row& row : rows) {
    Parsed& p = parse("りんご三個を食べた。");
    ASSERT_NE(p.root, nullptr);
    PrsNode* number = storedNode(p, "三個を");
    PrsNode* noun = storedNode(p, "りんご");
    ASSERT_TRUE(number && noun) << row.what;
    ASSERT_EQ(prsFirstDependent(number), noun) << row.what;
    ASSERT_EQ(prsNextDependent(noun), nullptr) << row.what;
    ASSERT_NE(number->currentFrame, nullptr) << row.what;
    number->attributeClass = 24;
    number->state = row.numberState;
    number->currentFrame->readingCode = static_cast<short>(row.numberReadingCode);
    noun->relation = static_cast<short>(row.nounRelation);
    number->nodeFlags &= ~0x2000000;
    ASSERT_NE(rerunPasses(), nullptr);
    PrsNode* copy = prsFirstDependent(noun);
    if (!row.inserted) {
      EXPECT_EQ(copy, nullptr) << row.what;
      EXPECT_FALSE(number->nodeFlags & 0x2000000) << row.what;
      continue;
    }
    ASSERT_NE(copy, nullptr) << row.what;
    EXPECT_TRUE(number->nodeFlags & 0x2000000) << row.what;
    EXPECT_EQ(copy->state, 2) << row.what;
    EXPECT_EQ(copy->caseParticle, 265) << row.what;
    EXPECT_EQ(copy->principalFunctionWord, 265) << row.what;
    EXPECT_EQ(copy->phrase.funcCount, 1) << row.what;
    EXPECT_EQ(copy->phrase.funcCodes[0], 265) << row.what;
    EXPECT_EQ(copy->phrase.start, 0) << row.what;
    EXPECT_EQ(copy->phrase.end, 0) << row.what;
    EXPECT_EQ(copy->head, noun) << row.what;
  }
}

TEST_F(Passes, EveryReadingKeepsHowTheRelativeClauseAttached) {
  Parsed& p = parse("私が見た本は面白い。");
  ASSERT_NE(p.root, nullptr);
  PrsNode* clause = storedNode(p, "見た");
  ASSERT_NE(clause, nullptr);
  ASSERT_NE(clause->currentFrame, nullptr);
  ASSERT_GE(clause->readingCount, 2);
  int value = clause->currentFrame->relativeValue;
  EXPECT_NE(value, 0);
  for (int r = 0; r < clause->readingCount; ++r) EXPECT_EQ(clause->readings[r].relativeValue, value) << r;
}

TEST_F(Passes, YouNiClauseIsPurposeOrInOrderTo) {
  struct Row {
    const char* what;
    int subjectParticle;  // case particle of the clause's subject filler
    int builderFlags;
    int relationType;     // expected
    bool purposeRecord;   // the second conjunctive list becomes "so that"
  };
  const Row rows[] = {
      {"ga subject", 257, 0, 12, true},
      {"no subject", 265, 0, 13, false},
      {"builder flag 0x400", 257, 0x400, 0, false},
  };
  for (const Row& row : rows) {
    Parsed& p = parse("彼が来るように祈った。");
    ASSERT_NE(p.root, nullptr);
    PrsNode* clause = storedNode(p, "来るように");
    PrsNode* subject = storedNode(p, "彼が");
    ASSERT_TRUE(clause && subject) << row.what;
    ASSERT_TRUE(prsIsClausePredicate(clause)) << row.what;
    ASSERT_NE(clause->currentFrame, nullptr) << row.what;
    ASSERT_GT(clause->currentFrame->slotCount, 0) << row.what;
    clause->secondConjunctiveWord = 1546;
    clause->secondConjunctiveAttributes = nullptr;
    clause->relationType = 0;
    clause->builderFlags = row.builderFlags;
    clause->currentFrame->slots[0].filler = subject;
    subject->caseParticle = static_cast<short>(row.subjectParticle);
    subject->relationFlags |= 0x10000;
    ASSERT_NE(rerunPasses(), nullptr);
    EXPECT_EQ(clause->relationType, row.relationType) << row.what;
    const short* codes = clause->secondConjunctiveAttributes;
    if (row.purposeRecord) {
      ASSERT_NE(codes, nullptr) << row.what;
      EXPECT_EQ(codes[0], 405) << row.what;
      EXPECT_EQ(codes[1], 308) << row.what;
    } else {
      EXPECT_EQ(codes, nullptr) << row.what;
    }
  }
}

}  // namespace
