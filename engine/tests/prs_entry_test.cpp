// Node entries and readings: merged senses, prepared equivalents, the
// preference of each reading and its case slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <memory>

#include "engine/dic.h"
#include "engine/jdc.h"
#include "engine/num.h"
#include "engine/rec.h"
#include "engine/prs.h"
#include "engine/trn.h"
#include "frame_test_support.h"

using namespace frametest;

namespace {

// Checks how a parsed phrase node is turned into readings with numeric preferences. Most tests
// build dictionary words by hand, hang them on a pool node and call prsPrepareNode, or
// prsFetchEntries when the merged entry is the point, then inspect what was written back into the
// node. prsResetReading comes after preparation, because it takes up a reading that must already
// exist. Preference behaves as a cost: what favours a reading is subtracted from it. Tests that
// alter the globals gDicSet or gPrsBuildCount must leave them restored for later tests.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override { trnFreeWork(); }
  void TearDown() override {
    // SmallTests sets this global to 33, and prsBitRank depends on it, so it is put back even when
    // an assertion has ended the test early.
    gPrsBuildCount = 0;
    trnFreeWork();
  }
  // The phrase spans 0 to 4 and gets no function words here. Whatever is not set keeps the value
  // poolNewNode gave it, so tests needing function words, flags or a case particle must set them
  // before preparing the node.
  PrsNode* node(int cls, WordNode* word) {
    PrsNode* n = poolNewNode();
    n->phrase.cls = static_cast<int16_t>(cls);
    n->phrase.start = 0;
    n->phrase.end = 4;
    n->phrase.word = word;
    return n;
  }
  WordCaseSlot slot(short filler, std::vector<short> particles, std::vector<short> categories, short optional = 0) {
    WordCaseSlot c{};
    c.fillerPos = filler;
    c.optional = optional;
    // The count is read before the vector is moved on the next line; in the other order it could
    // come out as 0.
    c.particleCount = static_cast<short>(particles.size());
    c.particles = b_.shorts(std::move(particles));
    c.featureCount = static_cast<short>(categories.size());
    c.features = b_.shorts(std::move(categories));
    return c;
  }
  WordBuilder b_;
};

TEST_F(EntryTest, VerbWithTwoSensesGetsTwoReadingsWithTheirSlots) {
  // Sense 1 (no code): が HUM, を DIV; "eat". Sense 2 (code 0x7001): と, に with a
  // clause filler, で with a clause filler; "go" with clause slot 2 as a
  // that-clause (generation code 17).
  WordSense s1 = b_.sense({104}, {});
  WordTranslation eat{};
  eat.wordCount = 3;
  eat.head = 1;
  // Each entry gives the case number, the word, and the count and list of generation codes.
  // Numbers 1 and 2 without a word stand for the case slots around "eat", which is why head is 1:
  // the verb is the second entry.
  eat.words = b_.english({{1, nullptr, 0, nullptr}, {0, b_.info("eat", 71), 0, nullptr}, {2, nullptr, 0, nullptr}});
  s1.translationCount = 1;
  s1.translations = b_.translations({eat});
  s1.caseSlotCount = 2;
  s1.caseSlots = b_.slots({slot(16, {257}, {66}), slot(16, {258}, {61})});
  WordSense s2 = b_.sense({157}, {}, 0x7001);
  WordTranslation go{};
  go.wordCount = 2;
  go.words = b_.english({{0, b_.info("go", 71), 0, nullptr}, {2, nullptr, 1, b_.shorts({17})}});
  s2.translationCount = 1;
  s2.translations = b_.translations({go});
  s2.caseSlotCount = 3;
  s2.caseSlots = b_.slots({slot(16, {262}, {66}), slot(33, {259}, {104}), slot(127, {260}, {104}, 1135)});
  PrsNode* n = node(33, b_.word("行", 33, {s1, s2}));

  prsPrepareNode(n);
  ASSERT_EQ(n->readingCount, 2);
  const PrsFrame& r1 = n->readings[0];
  const PrsFrame& r2 = n->readings[1];
  // Node penalty: a verb without function words, -4.
  EXPECT_EQ(r1.preference, -4 + 220);
  EXPECT_EQ(r2.preference, -4 + 20);
  EXPECT_EQ(r1.baseCost, r1.preference);
  EXPECT_EQ(r1.readingCode, 0);
  EXPECT_EQ(r2.readingCode, 0x7001);
  EXPECT_EQ(r1.categoryCount, 1);
  EXPECT_EQ(r1.categories[0], 104);
  EXPECT_EQ(r1.sense, &n->phrase.word->senses[0]);

  ASSERT_EQ(r1.slotCount, 2);
  // Both slots count as required because slot() leaves optional at 0. The second reading has three
  // slots but also counts 2, since its last one carries the optional code 1135.
  EXPECT_EQ(r1.requiredSlots, 2);
  EXPECT_EQ(r1.slots[0].particles[0], 257);
  EXPECT_EQ(r1.slots[0].slotCost, 20 - 4);  // が slot of a HUM filler
  EXPECT_EQ(r1.slots[1].particles[0], 258);
  EXPECT_EQ(r1.slots[1].slotCost, 20 - 2);  // first sense: を slot of DIV
  EXPECT_EQ(r1.slots[0].slotClass, 16);
  EXPECT_EQ(r1.slots[0].requiredFirst, 0);  // it has が
  EXPECT_EQ(r1.slots[0].extraKind, 0);

  ASSERT_EQ(r2.slotCount, 3);
  EXPECT_EQ(r2.requiredSlots, 2);
  EXPECT_EQ(r2.slots[0].particles[0], 262);  // と stays with a noun filler
  // No slot of this sense has が (257), so its first slot is marked; the first reading has one and
  // stays at 0.
  EXPECT_EQ(r2.slots[0].requiredFirst, 1);
  EXPECT_EQ(r2.requiredFirstSlot, 1);
  EXPECT_EQ(r2.slots[0].extraKind, 2);
  // The particle code depends on the filler class as well as the particle: 259 with filler 33
  // becomes 1537 and 260 with filler 127 becomes 1313, while 262 with the noun filler 16 is
  // unchanged.
  EXPECT_EQ(r2.slots[1].particles[0], 1537);  // に with a verb filler
  EXPECT_EQ(r2.slots[1].slotClass, 126);      // slot 2 is rendered as a that-clause
  EXPECT_EQ(r2.slots[2].particles[0], 1313);  // で with a clause filler
  EXPECT_EQ(r2.slots[2].slotClass, 127);
  // The field is a char, so just the low byte survives: 1135 is 0x46F, which leaves 0x6F, or 111.
  EXPECT_EQ(r2.slots[2].optionalCode, static_cast<char>(1135 & 0xFF));

  // Taking up reading 2: optional slots cost nothing, required ones their cost.
  prsResetReading(n, 1);
  // Readings are indexed from 0, so the second reading is number 1 here.
  EXPECT_EQ(n->currentReading, 1);
  EXPECT_EQ(n->readings[1].slots[0].currentCost, 20);
  EXPECT_EQ(n->readings[1].slots[2].currentCost, 0);
}

// Taking up a reading sets the attribute class: an adnominal (class 65,
// この) is a pure modifier like an adjective that only modifies; a noun or a
// verb keeps 0.
TEST_F(EntryTest, AdnominalIsAPureModifier) {
  struct Row {
    int cls, attributeClass;
  } rows[] = {{65, 65}, {16, 0}, {33, 0}};
  for (const Row& row : rows) {
    WordSense s = b_.sense({104}, {});
    PrsNode* n = node(row.cls, b_.word("此", static_cast<short>(row.cls), {s}));
    prsPrepareNode(n);
    // Stops the test before prsResetReading is asked for a reading that does not exist.
    ASSERT_GE(n->readingCount, 1) << row.cls;
    prsResetReading(n, 0);
    EXPECT_EQ(n->attributeClass, row.attributeClass) << row.cls;
  }
}

TEST_F(EntryTest, NodeWithoutWordsGetsOneVagueReading) {
  PrsNode* n = node(16, nullptr);
  prsPrepareNode(n);
  ASSERT_EQ(n->readingCount, 1);
  // A vague reading standing alone keeps the full 220. In UserDictionarySensesAreFavoured the
  // vague first reading has a second one beside it and loses 6.
  EXPECT_EQ(n->readings[0].preference, 220);
  EXPECT_TRUE(prsVagueCategories(&n->readings[0]));
  EXPECT_EQ(n->phrase.word->type, -1);
}

TEST_F(EntryTest, MergedWordsContributeTheirSensesAndTheEntryIsPrivate) {
  WordNode* a = b_.word("本", 16, {b_.sense({62}, {b_.one("book")})});
  WordNode* empty = b_.word("本", 16, {});
  WordNode* c = b_.word("本", 16, {b_.sense({104}, {b_.one("origin")}), b_.sense({}, {b_.one("true")})});
  // The words are chained through next with a senseless one in the middle, to show that the merge
  // goes on past it.
  a->next = empty;
  empty->next = c;
  PrsNode* n = node(16, a);
  WordNode* e = prsFetchEntries(n);
  EXPECT_NE(e, a);
  EXPECT_EQ(n->phrase.word, e);
  // 1 + 0 + 2 senses in chain order, so index 1 is the first sense of the third word.
  ASSERT_EQ(e->senseCount, 3);
  EXPECT_STREQ(e->senses[1].translations[0].words[0].info->text, "origin");
  // An empty feature list of a noun becomes {103, 155}.
  EXPECT_EQ(e->senses[2].featureCount, 2);
  EXPECT_EQ(e->senses[2].features[0], 103);
  // The equivalents are copies; changing them leaves the dictionary's alone.
  EXPECT_NE(e->senses[0].translations[0].words[0].info, a->senses[0].translations[0].words[0].info);
  EXPECT_EQ(e->senses[0].translations[0].words[0].info->countability, 2);
  EXPECT_EQ(prsSenseSource(e, 0), nullptr);  // no dictionary behind these words
  EXPECT_EQ(prsSenseSource(a, 0), nullptr);  // not an entry made here
  EXPECT_STREQ(prsContentText(n), "本");
}

TEST_F(EntryTest, SensesAreOrderedByTheDictionaryList) {
  // gDicSet is global. The copy goes back right after the fetch and before the assertions, since a
  // failing ASSERT returns at once and would leave the altered list to later tests. The source
  // names checked below must therefore come out right with the old list already in place.
  DicSetState saved = gDicSet;
  gDicSet.count = 2;
  std::strcpy(gDicSet.rows[0].shortName, "first");
  std::strcpy(gDicSet.rows[1].shortName, "second");
  auto firstDic = std::make_unique<DicContext>();
  auto secondDic = std::make_unique<DicContext>();
  // The last part of the path is the short name of row 0; the second context matches row 1 in the
  // same way.
  std::strcpy(firstDic->pathTail, "/dic/first");
  firstDic->kind = JDC_KIND_SYSTEM;
  std::strcpy(secondDic->pathTail, "/dic/second");
  secondDic->kind = JDC_KIND_USER;
  RecHandle firstRecord{};
  firstRecord.context = firstDic.get();
  RecHandle secondRecord{};
  secondRecord.context = secondDic.get();

  WordNode* fromSecond = b_.word("橋", 16, {b_.sense({62}, {b_.one("bridge")})});
  WordNode* fromFirst = b_.word("橋", 16, {b_.sense({62}, {b_.one("chopsticks")})});
  fromSecond->record = &secondRecord;
  fromFirst->record = &firstRecord;
  // The chain starts with the word from the second dictionary, so finding "chopsticks" first shows
  // that the list order overrides the chain order.
  fromSecond->next = fromFirst;
  PrsNode* n = node(16, fromSecond);
  WordNode* e = prsFetchEntries(n);
  gDicSet = saved;
  ASSERT_EQ(e->senseCount, 2);
  EXPECT_STREQ(e->senses[0].translations[0].words[0].info->text, "chopsticks");
  ASSERT_NE(prsSenseSource(e, 0), nullptr);
  EXPECT_EQ(prsSenseSource(e, 0)->kind, JDC_KIND_SYSTEM);
  EXPECT_STREQ(prsSenseSource(e, 0)->name, "first");
  EXPECT_EQ(prsSenseSource(e, 1)->kind, JDC_KIND_USER);
  EXPECT_STREQ(prsSenseSource(e, 1)->name, "second");
}

TEST_F(EntryTest, UserDictionarySensesAreFavoured) {
  DicSetState saved = gDicSet;
  gDicSet.count = 1;
  std::strcpy(gDicSet.rows[0].shortName, "mine");
  auto dic = std::make_unique<DicContext>();
  std::strcpy(dic->pathTail, "/dic/mine");
  dic->kind = JDC_KIND_USER;
  RecHandle record{};
  record.context = dic.get();
  // The first reading's categories are the vague pair: step 25, and 6 more.
  WordNode* w = b_.word("猫", 16, {b_.sense({103, 155}, {b_.one("cat")}), b_.sense({62}, {b_.one("puss")})});
  w->record = &record;
  PrsNode* n = node(16, w);
  prsPrepareNode(n);
  gDicSet = saved;
  // 164 here and 170 for the other reading: the 50 for a user dictionary comes off both, the 6 off
  // the vague one alone.
  EXPECT_EQ(n->readings[0].preference, 220 - 6 - 50);
  EXPECT_EQ(n->readings[1].preference, 220 - 50);
}

TEST_F(EntryTest, PrepositionFirstMarksTheReading) {
  WordTranslation t{};
  t.wordCount = 2;
  t.head = 1;
  t.words = b_.english({{0, b_.info("in", 78), 0, nullptr}, {1, b_.info("front", 65), 0, nullptr}});
  PrsNode* n = node(16, b_.word("前", 16, {b_.sense({165}, {t})}));
  prsPrepareNode(n);
  // Read through the node, because preparing it replaced phrase.word with a private entry; the
  // marks are looked for there and not in the word built above.
  const WordSense& s = n->phrase.word->senses[0];
  // With no restrictions the index on the next line would be -1.
  ASSERT_GE(s.restrictionCount, 1);
  EXPECT_EQ(s.restrictions[s.restrictionCount - 1], 999);
  EXPECT_EQ(s.translations[0].words[0].caseNo, 1);  // the preposition takes the next number
  EXPECT_EQ(n->readings[0].prepositionalMark, 2);  // one translation only
}

TEST_F(EntryTest, NodePenaltyRules) {
  struct Case {
    const char* name;
    int cls;
    std::vector<uint16_t> codes;
    // Runs parallel to codes and must be as long, as the loop below indexes both by the size of
    // codes.
    std::vector<int16_t> positions;
    int expected;  // preference of a reading without code
    int caseParticle = 0;
  };
  // Each sum is the node penalty plus the 220 of a sense without a code. One function word costs 4
  // and two cost 6; a word at position 1 adds 100, so that row expects 4 + 100 + 220 = 324.
  const Case cases[] = {
      {"noun, no function words", 16, {}, {}, 220},
      {"adverb", 48, {}, {}, 220 - 4 - 4},
      {"20481 then 1537 resets to 40", 33, {20481, 1537}, {2, 4}, 40 + 220},
      {"two function words", 33, {257, 513}, {4, 6}, 6 + 220},
      {"function word at the start", 33, {257}, {1}, 4 + 100 + 220},
      {"0xBxxx word", 33, {0xB001}, {4}, 4 + 10 + 220},
      {"57390", 33, {57390}, {4}, 4 + 40 + 220},
      // Every class 0x10..0x1F is a noun: counters and numerals pay for a
      // case particle as nouns do, and get no bare-word bonus.
      {"noun with a case particle", 16, {258}, {4}, 4 + 6 + 220, 258},
      {"counter with a case particle", 25, {258}, {4}, 4 + 6 + 220, 258},
      {"counter, no function words", 25, {}, {}, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The word has class 16 in every row, so differences between classes come from the class of
    // the node.
    PrsNode* n = node(c.cls, b_.word("x", 16, {b_.sense({104}, {b_.one("x")})}));
    // Widened from the 4 set by node(), so that function words at positions 4 and 6 lie inside the
    // phrase.
    n->phrase.end = 8;
    n->phrase.funcCount = static_cast<int16_t>(c.codes.size());
    n->caseParticle = static_cast<short>(c.caseParticle);
    for (size_t i = 0; i < c.codes.size(); ++i) {
      n->phrase.funcCodes[i] = c.codes[i];
      n->phrase.funcPos[i] = c.positions[i];
    }
    prsPrepareNode(n);
    EXPECT_EQ(n->readings[0].preference, c.expected);
  }
}

TEST_F(EntryTest, NumericPlaceholders) {
  // Room for 1000 characters and the terminator; the 3000-character text below is cut to that and
  // the call returns 1000.
  char out[1001];
  prsExpandPlaceholders("? years", out, sizeof out, 0);
  EXPECT_STREQ(out, "several years");
  char a[512];
  char b[512];
  numToWords("?", a);
  numToWords("3", b);
  prsExpandPlaceholders("from ?-3", out, sizeof out, 0);
  // Both sides of the hyphen are put into words separately and the hyphen becomes " to ". The
  // expected text is built with numToWords, so it follows that function's wording.
  EXPECT_EQ(std::string(out), std::string("from ") + a + " to " + b);
  // With 1 as the last argument the trailing blank is dropped.
  prsExpandPlaceholders("x ", out, sizeof out, 1);
  EXPECT_STREQ(out, "x");
  std::string longText(3000, 'y');
  EXPECT_EQ(prsExpandPlaceholders(longText.c_str(), out, sizeof out, 0), 1000);

  // Applied to the equivalents of a numeric phrase only.
  PrsNode* n = node(16, b_.word("数", 16, {b_.sense({142}, {b_.one("? people")})}));
  // The flag must be set before the fetch, since the placeholders are expanded while the entry is
  // made.
  n->phrase.flags = PF_LOCT;
  prsFetchEntries(n);
  EXPECT_STREQ(n->phrase.word->senses[0].translations[0].words[0].info->text, "several people");
}

TEST_F(EntryTest, SmallTests) {
  WordTranslation t{};
  t.wordCount = 3;
  t.words = b_.english({{0, b_.info("look", 71), 0, nullptr}, {1, nullptr, 0, nullptr}, {2, nullptr, 0, nullptr}});
  WordSense s = b_.sense({104}, {t});
  s.translations[0].words[1].info = nullptr;
  EXPECT_EQ(prsLaterTranslation(1, &s), 0);  // after a verb
  // Case 2 follows an entry without a word, so the answer is 1; case 1 comes directly after
  // "look", and case 5 does not occur in the translation.
  EXPECT_EQ(prsLaterTranslation(2, &s), 1);
  EXPECT_EQ(prsLaterTranslation(5, &s), 0);
  EXPECT_EQ(prsSlotCode(33, 1, &s), 127);
  EXPECT_EQ(prsSlotCode(16, 1, &s), 16);

  gPrsBuildCount = 0;
  EXPECT_EQ(prsBitRank(1), 0);
  EXPECT_EQ(prsBitRank(8), 2);
  // The expected ranks fit the exponent minus 1, held between 0 and 10: 8 is 2 to the 3rd and
  // gives 2, 1024 gives 9, and 1 << 20 stops at 10.
  EXPECT_EQ(prsBitRank(1024), 9);
  EXPECT_EQ(prsBitRank(1 << 20), 10);
  gPrsBuildCount = 33;  // k = 1
  EXPECT_EQ(prsBitRank(2), 0);
  // With k = 1 the rank drops by one more: 16 has exponent 4 and gives 4 - 1 - 1 = 2, while 2
  // would fall to -1 and is held at 0.
  EXPECT_EQ(prsBitRank(16), 2);
}

TEST_F(EntryTest, WordNodeForGeneration) {
  EnglishWordInfo* it = b_.info("it", 67);
  short codes[] = {22, 26};
  PrsNode* dependent = poolNewNode();
  PrsNode* n = prsMakeWordNode(it, 2, codes, 6, dependent);
  EXPECT_EQ(n->state, 2);
  EXPECT_EQ(n->phrase.cls, 16);
  EXPECT_EQ(n->phrase.start, 6);
  // Start and end are equal, so the made node covers no source text.
  EXPECT_EQ(n->phrase.end, 6);
  const WordEnglish& w = n->phrase.word->senses[0].translations[0].words[0];
  // The word info is used by pointer, unlike in prsFetchEntries, which copies it, so a change made
  // through this node would reach the original.
  EXPECT_EQ(w.info, it);
  EXPECT_EQ(w.generationCount, 2);
  EXPECT_EQ(w.generation[1], 26);
  EXPECT_EQ(n->readingCount, 1);
  EXPECT_EQ(prsFirstDependent(n), dependent);
}

}  // namespace
