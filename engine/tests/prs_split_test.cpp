// Node splits and the quantity passes, through the preparation driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/prs_prep.h"
#include "engine/sem.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

// Builds preparation input by hand, runs the engine on it and checks the resulting node graph.
// Split cases turn one phrase into a chain, pass it to prsPreparePhrases and walk the first
// alternative in gPrep, where a split shows up as a second node. Quantity cases bypass the chain:
// they install one finished node as the sole alternative and run prsFinishNodes over it.
// Everything goes through the global gPrep and the node pools, so the fixture sets the modes
// before each test, and trnFreeWork must run before another case is prepared in the same test.
class SplitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trnFreeWork();
    // gPrep is global and outlives a test, so each mode the splits may depend on is set here;
    // TearDown puts templateMode back to false for tests outside this fixture.
    gPrep.partsMode = false;
    gPrep.templateMode = true;
    gPrep.leadingBracket = 0;
    prsSetChoices(nullptr, 0);
    setSource("");
  }
  void TearDown() override {
    gPrep.templateMode = false;
    trnFreeWork();
  }
  // The nodes of the first alternative made from one phrase.
  std::vector<PrsNode*> prepare(int cls, std::vector<int> words) {
    ChainBuilder c;
    // The content always covers bytes 0 to 4 and each function word takes two more. With {0x103,
    // 0x7001} the words sit at 4 and 6 and the phrase ends at 8, which is why a split before the
    // first word gives a boundary of 4 and one after it gives 6.
    PhraseNode* p = c.add(cls, 0, 4);
    int pos = 4;
    for (int w : words) {
      p->funcCodes[p->funcCount] = static_cast<uint16_t>(w);
      p->funcPos[p->funcCount++] = static_cast<int16_t>(pos);
      pos += 2;
    }
    p->end = static_cast<int16_t>(pos);
    // The builder moves into the fixture so that its phrases outlive this call. Preparation
    // therefore starts from chains.back(), since the local builder has been moved from.
    chains.push_back(std::move(c));
    EXPECT_EQ(prsPreparePhrases(chains.back().first, nullptr), 0);
    std::vector<PrsNode*> v;
    for (PrsNode* n = gPrep.alts[0].first; n; n = n->nextInAlternative) v.push_back(n);
    return v;
  }
  // Reads the first sense only, and the first word of each of its translations. Codes are appended
  // in step with the texts and the vector is not cleared, so the caller passes an empty one.
  static std::vector<std::string> english(const PrsNode* n, std::vector<int>* codes = nullptr) {
    std::vector<std::string> out;
    const WordNode* w = n->phrase.word;
    if (!w || w->senseCount < 1) return out;
    const WordSense& s = w->senses[0];
    for (int i = 0; i < s.translationCount; ++i) {
      const WordEnglish& e = s.translations[i].words[0];
      out.push_back(e.info->text);
      if (codes) codes->push_back(e.generation[0]);
    }
    return out;
  }
  std::vector<ChainBuilder> chains;
};

// english and codes run in parallel, one entry per translation of the synthetic word.
struct SplitRow {
  const char* what;
  int cls;
  std::vector<int> words;
  const char* head;  // synthetic word's head text ("" none)
  std::vector<std::string> english;
  std::vector<int> codes;
};

// Texts alone do not tell the cases apart, so the generation codes are compared too: 0x2002 yields
// "have" twice, with 41 and 42, while 0x2004 and 0x2006 both yield "want" but with 43 and 44.
TEST_F(SplitTest, SplitWordsAndTheirEnglish) {
  const SplitRow rows[] = {
      {"読ませる", 33, {0x2002}, "させる", {"let", "make", "have", "have"}, {41, 41, 41, 42}},
      {"読んでもらう", 33, {0x2003}, "もらう", {"have", "have"}, {41, 42}},
      {"読んでほしい", 33, {0x2004}, "", {"want"}, {43}},
      {"読んでほしい (0x2006)", 33, {0x2006}, "", {"want"}, {44}},
      {"読んでもらいたい", 33, {0x2005}, "", {"would like"}, {43}},
      {"学生だ", 16, {0x7001}, "", {"be"}, {0}},
      {"問題にすぎない", 16, {0x7004}, "", {"be", "only"}, {0, 0}},
      {"問題のことだ", 16, {0x7003}, "", {"be", "about"}, {0, 0}},
      {"読むのが", 33, {0xB01, 0x101}, "", {"thing"}, {0}},
      {"買うためだ", 33, {0x607, 0x7001}, "", {"be"}, {16}},
      {"買うためにだ", 33, {0x523, 0x7001}, "", {"be"}, {15}},
  };
  for (const SplitRow& r : rows) {
    SCOPED_TRACE(r.what);
    trnFreeWork();
    auto nodes = prepare(r.cls, r.words);
    ASSERT_GE(nodes.size(), 2u);
    PrsNode* n = nodes[0];
    PrsNode* m = nodes[1];
    // Both halves share one position, and the new node's reading points back to the node it was
    // split from.
    EXPECT_EQ(m->positionIndex, n->positionIndex);
    std::vector<int> codes;
    EXPECT_EQ(english(m, &codes), r.english);
    EXPECT_EQ(codes, r.codes);
    ASSERT_NE(m->phrase.word, nullptr);
    // An empty expected head still needs a real empty string: EXPECT_STREQ treats a null pointer
    // as different from "".
    EXPECT_STREQ(m->phrase.word->head, r.head);
    ASSERT_GT(m->readingCount, 0);
    EXPECT_EQ(m->readings[0].partner, n);
    EXPECT_EQ(m->phrase.start, 4);
    EXPECT_EQ(n->phrase.end, 4);
  }
}

TEST_F(SplitTest, CopulaNodeSlotsAndTheNounKeepsNoWords) {
  auto nodes = prepare(16, {0x7001});
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->phrase.funcCount, 0);
  EXPECT_EQ(nodes[0]->caseParticle, 256);
  const WordSense& s = nodes[1]->phrase.word->senses[0];
  ASSERT_EQ(s.caseSlotCount, 2);
  // 257 is が, and 256 is the value the bare noun carries as its caseParticle above, so the second
  // slot matches the noun left by the split.
  EXPECT_EQ(s.caseSlots[0].particles[0], 257);
  EXPECT_EQ(s.caseSlots[1].particles[0], 256);
  EXPECT_EQ(nodes[1]->state, 3);
  EXPECT_EQ(nodes[1]->phrase.funcCount, 1);  // the copula word stays with the "be" node
  // With a case particle the noun keeps it and the "be" node drops it.
  trnFreeWork();
  auto kept = prepare(16, {0x103, 0x7001});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]->phrase.funcCount, 1);
  EXPECT_EQ(kept[0]->caseParticle, 0x103);
  // The noun now ends after its particle: four content bytes plus two make 6, leaving the copula
  // word to the new node.
  EXPECT_EQ(kept[0]->phrase.end, 6);
  EXPECT_EQ(kept[1]->phrase.funcCount, 1);
  EXPECT_EQ(kept[1]->phrase.funcCodes[0], 0x7001);
}

// Unlike the copula, which stays on the "be" node, the causative word is gone from both halves;
// the embedded verb is marked through relationType instead.
TEST_F(SplitTest, CausativeLeavesTheEmbeddedVerb) {
  auto nodes = prepare(33, {0x2002});
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->relationType, 19);
  EXPECT_EQ(nodes[0]->builderFlags, 0);
  EXPECT_EQ(nodes[0]->phrase.funcCount, 0);
  EXPECT_EQ(nodes[1]->state, 4);
  EXPECT_EQ(nodes[1]->phrase.funcCount, 0);
}

// Several rows are near misses of splitting ones: a passive after 0x2002 blocks the causative
// split, 0x201 before the copula blocks it where 0x103 does not, and 0xB01 or 0x101 alone after a
// noun does nothing.
TEST_F(SplitTest, WordsThatMustNotSplit) {
  struct Row {
    const char* what;
    int cls;
    std::vector<int> words;
  } rows[] = {
      {"読む", 33, {}},
      {"読まれる (passive)", 33, {0x1001}},
      {"読ませられる (causative passive)", 33, {0x2002, 0x1001}},
      {"学生はだ", 16, {0x201, 0x7001}},
      {"学生の", 16, {0xB01}},
      {"学生が", 16, {0x101}},
      {"読んだ", 33, {0x3001}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    trnFreeWork();
    EXPECT_EQ(prepare(r.cls, r.words).size(), 1u);
  }
}

TEST_F(SplitTest, HighestBitAndDropFuncWords) {
  EXPECT_EQ(prsHighestBit(0), 0);
  EXPECT_EQ(prsHighestBit(0x13), 0x10);
  // The top bit makes the int negative, so the search must not rely on the value being positive.
  EXPECT_EQ(prsHighestBit(static_cast<int>(0x80000001u)), static_cast<int>(0x80000000u));
  PrsNode* n = poolNewNode();
  n->phrase.funcCount = 3;
  n->phrase.funcCodes[0] = 1;
  n->phrase.funcCodes[1] = 2;
  n->phrase.funcCodes[2] = 3;
  // A last argument far beyond the three words is tolerated and leaves just the word at index 0; a
  // start beyond the remaining words, as in the next call, changes nothing.
  prsDropFuncWords(n, 1, 99);
  EXPECT_EQ(n->phrase.funcCount, 1);
  prsDropFuncWords(n, 5, 6);
  EXPECT_EQ(n->phrase.funcCount, 1);
}

TEST_F(SplitTest, PassiveAndCausativeSlotsAreRewritten) {
  auto verb = [](int aux) {
    PrsNode* n = poolNewNode();
    n->phrase.cls = 33;
    n->phrase.funcCount = 1;
    n->phrase.funcCodes[0] = static_cast<uint16_t>(aux);
    n->phrase.funcPos[0] = 4;
    n->phrase.end = 6;
    n->readings = poolNewFrame(1);
    n->readingCount = 1;
    PrsFrame& f = n->readings[0];
    f.slotCount = 2;
    f.slots[0].particleCount = 1;
    f.slots[0].particles[0] = 257;  // が
    f.slots[1].particleCount = 1;
    f.slots[1].particles[0] = 258;  // を
    return n;
  };
  // A passive verb without causative: no split; が becomes によって/に/から, role 1.
  PrsNode* p = verb(0x1001);
  // The features have to be computed from the function words before prsSplitCausative is called.
  // Getting the same node back means no split; the slots are then rewritten in place.
  prsNodeFeatures(p);
  EXPECT_EQ(prsSplitCausative(p), p);
  const PrsFrame& f = p->readings[0];
  EXPECT_EQ(f.passiveMark, 1);
  ASSERT_EQ(f.slots[0].particleCount, 3);
  EXPECT_EQ(f.slots[0].particles[0], 267);
  EXPECT_EQ(f.slots[0].particles[1], 259);
  EXPECT_EQ(f.slots[0].particles[2], 263);
  EXPECT_EQ(f.slots[0].role, 1);
  EXPECT_EQ(f.slots[0].optionalCode, 1);
  EXPECT_EQ(f.slots[1].role, 3);
  EXPECT_EQ(f.slots[1].particles[1], 257);
  // Causative passive: a slot is added, が gets role 5.
  PrsNode* cp = verb(0x2002);
  cp->phrase.funcCount = 2;
  cp->phrase.funcCodes[1] = 0x1001;
  cp->phrase.funcPos[1] = 6;
  prsNodeFeatures(cp);
  EXPECT_EQ(prsSplitCausative(cp), cp);
  ASSERT_EQ(cp->readings[0].slotCount, 3);
  EXPECT_EQ(cp->readings[0].slots[0].role, 5);
  EXPECT_EQ(cp->readings[0].slots[2].role, 2);
  EXPECT_EQ(cp->readings[0].slots[2].particles[0], 267);
  // Causative: the causee (が) takes に when there is a を slot.
  gPrep.lastAlt = -1;
  gPrep.lastPos = -1;
  PrsNode* c = prsNewNode(nullptr);
  PrsNode* v = verb(0x2002);
  *c = *v;
  // The struct copy overwrote the position and link of c, so both are set again before c becomes
  // the only node of the alternative. The copy is shallow: c and v share one frame.
  c->positionIndex = 0;
  c->nextInAlternative = nullptr;
  gPrep.alts[0] = PrsAlternative{c, c};
  prsNodeFeatures(c);
  PrsNode* m = prsSplitCausative(c);
  ASSERT_NE(m, c);
  ASSERT_EQ(c->readings[0].slots[0].particleCount, 1);
  EXPECT_EQ(c->readings[0].slots[0].particles[0], 259);
  EXPECT_EQ(c->readings[0].slots[0].causeeMark, 1);
}

// ---- Quantities ----

struct QtyRow {
  const char* what;
  const char* source;  // the source text of the node's content
  int category;
  const char* english;
  int caseParticle;
  const char* want;
  int preferenceChange;
  int flags;  // node flags that must be set
};

class QuantityTest : public SplitTest {
 protected:
  PrsNode* numberNode(const QtyRow& r) {
    setSource(r.source);
    PrsNode* n = poolNewNode();
    n->phrase.cls = 16;
    n->phrase.flags = PF_LOCT;
    n->phrase.start = 0;
    n->phrase.end = static_cast<int16_t>(std::strlen(r.source));
    prsContentLength(&n->phrase) = n->phrase.end;
    n->caseParticle = static_cast<short>(r.caseParticle);
    // calloc leaves the unset fields zero, including the translation's head index, which then
    // selects the single word. These structs belong to owned and last until TearDown, across the
    // trnFreeWork calls between rows; the text itself is borrowed from the row.
    auto* info = static_cast<EnglishWordInfo*>(calloc(1, sizeof(EnglishWordInfo)));
    info->text = r.english;
    auto* we = static_cast<WordEnglish*>(calloc(1, sizeof(WordEnglish)));
    we->info = info;
    auto* tr = static_cast<WordTranslation*>(calloc(1, sizeof(WordTranslation)));
    tr->wordCount = 1;
    tr->words = we;
    auto* sense = static_cast<WordSense*>(calloc(1, sizeof(WordSense)));
    sense->translationCount = 1;
    sense->translations = tr;
    owned.push_back(info);
    owned.push_back(we);
    owned.push_back(tr);
    owned.push_back(sense);
    n->readings = poolNewFrame(1);
    n->readingCount = 1;
    n->readings[0].sense = sense;
    n->readings[0].categories[0] = static_cast<short>(r.category);
    n->readings[0].categoryCount = 1;
    n->readings[0].preference = 100;
    gPrep.lastAlt = 0;
    gPrep.alts[0] = PrsAlternative{n, n};
    return n;
  }
  void TearDown() override {
    for (void* p : owned) free(p);
    SplitTest::TearDown();
  }
  std::vector<void*> owned;
};

// A lone one-digit number becomes a word unless the source wrote a digit, so 五 gives "five" but ５
// stays "5". Commas appear in 12345 but not in 1234. Tens of percent are multiplied out: "2 * 10
// %" gives 20%, and "2 or 3 * 10 percent" gives 20-30%. The case particle can move the preference:
// "3 years" loses 1 without one and gains 1 with 259.
TEST_F(QuantityTest, NumbersQuantitiesAndPercentages) {
  const int TAT = 159, DUR = 163;
  const QtyRow rows[] = {
      {"三冊の本", "三冊", SEM_CON, "3 volumes", 0, "three volumes", 0, 0x4000000},
      {"約20%", "約２０％", SEM_QUA, "approximately 2 * 10 %", 0, "approximately 20%", 0, 0x2000},
      {"約20", "約２０", SEM_CON, "about 20", 0, "about 20", 0, 0x8000000},
      // Longer than nine bytes: no leading number, so nothing is re-spelled.
      {"5〜6人", "５〜６人", SEM_CON, "5 or 6 people", 0, "5 or 6 people", 0, 0},
      {"5〜6人 (short)", "５〜６人", SEM_CON, "5 or 6", 0, "5 or 6", 0, 0},
      {"3時間", "三時間", DUR, "3 hours", 0, "three hours", 0, 0x4000000},
      {"3時間で", "三時間", DUR, "3 hours", 260, "three hours", -1, 0},
      {"五 (kanji)", "五", SEM_CON, "5", 0, "five", 0, 0},
      {"11", "十一", SEM_CON, "11", 0, "11", 0, 0},
      {"5 (digits)", "５", SEM_CON, "5", 0, "5", 0, 0},
      {"4:30", "四時三十分", TAT, "4:30", 0, "4:30", -10, 0},
      {"4.30", "四・三〇", TAT, "4.30", 0, "4.30", 2, 0},
      {"12345", "一万二千三百四十五", SEM_CON, "12345", 0, "12,345", 0, 0},
      {"1234567", "x", SEM_CON, "1234567", 0, "1,234,567", 0, 0},
      {"1234", "千二百三十四", SEM_CON, "1234", 0, "1234", 0, 0},
      {"less than 3", "三未満", SEM_CON, "less than 3", 0, "less than three", 0, 0x8000000},
      {"less than 30", "三十未満", SEM_CON, "less than 30", 0, "less than 30", 0, 0x8000000},
      {"3 years", "三年間", DUR, "3 years", 0, "three years", -1, 0},
      {"1990 years", "千九百九十年間", DUR, "1990 years", 0, "1990 years", 0, 0},
      {"3 years with に", "三年間", DUR, "3 years", 259, "three years", 1, 0},
      {"2 * 10 %", "二割", SEM_QUA, "2 * 10 %", 0, "20%", 0, 0},
      {"2 or 3 * 10 percent", "二三割", SEM_QUA, "2 or 3 * 10 percent", 0, "20-30%", 0, 0},
      {"1 step", "一歩", SEM_CON, "1 step", 0, "one step", 0, 0},
      {"3 pairs", "三組", SEM_CON, "3 pairs", 0, "three pairs", 0, 0x8000000},
  };
  for (const QtyRow& r : rows) {
    SCOPED_TRACE(r.what);
    trnFreeWork();
    PrsNode* n = numberNode(r);
    prsFinishNodes();
    // The English is looked up again through the reading's sense, so the check holds whether the
    // pass edits the word or replaces it.
    const EnglishWordInfo* w = prsChosenEnglish(n->readings[0].sense);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->text, r.want);
    EXPECT_EQ(n->readings[0].preference, 100 + r.preferenceChange);
    EXPECT_EQ(n->nodeFlags & r.flags, r.flags);
    EXPECT_EQ(gPrep.nodeCount, 1);
    EXPECT_EQ(gPrep.readingCount, 1);
  }
}

TEST_F(QuantityTest, DigitsInTheSourceStayDigits) {
  QtyRow r{"5", "５", SEM_CON, "5", 0, "5", 0, 0};
  PrsNode* n = numberNode(r);
  prsFinishNodes();
  EXPECT_EQ(prsChosenEnglish(n->readings[0].sense)->countability, 2);
  EXPECT_EQ(prsSourceAllDigits(n), 1);
}

TEST_F(QuantityTest, CharKindsAndChosenEnglishBounds) {
  EXPECT_EQ(prsNumCharKind('7'), 1);
  for (char c : std::string("$%+-./:\\")) EXPECT_EQ(prsNumCharKind(c), -1);
  EXPECT_EQ(prsNumCharKind('a'), 0);
  EXPECT_EQ(prsChosenEnglish(nullptr), nullptr);
  WordSense s{};
  EXPECT_EQ(prsChosenEnglish(&s), nullptr);
  WordTranslation t{};
  t.wordCount = 1;
  // Head index 3 lies outside the one-word list, and words is null here, so the range check has to
  // come before any access to the list.
  t.head = 3;
  s.translationCount = 1;
  s.translations = &t;
  EXPECT_EQ(prsChosenEnglish(&s), nullptr);
}

}  // namespace
