/*
 * Checks how a parse node's particle code, the semantic categories of its word, the slot it fills
 * and a user's mark lead to an English preposition. NodeFixture builds one node by hand, and the
 * tests send it through cfChoosePreposition or cfChooseRow and compare the text, article, code or
 * row that comes back. Other tests read the particle tables through cfFindParticle and the two
 * index functions, so their counts and texts must change together with the tables. The remaining
 * tests cover the queries built around that choice: comparing two nodes, the row bonus kept in a
 * frame, and the candidate lists.
 */
#include "engine/cf_particle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/prs.h"
#include "engine/sem.h"
#include "engine/val.h"
#include "engine/wordnode.h"

namespace {

// Gives 0 both for an unknown name and for a pair without a definition. A misspelt category
// therefore does not stop a test by itself: it becomes a feature of 0.
int cat(const char* name) {
  const ValuePair* pair = valFind(name);
  return pair && pair->def ? pair->def->id : 0;
}

// A node whose dictionary word has one sense in the given categories.
struct NodeFixture {
  // Owns the storage that sense.features points to. Overwriting an element changes what the sense
  // holds, but adding one may move the storage and leave that pointer stale.
  std::vector<short> features;
  WordSense sense{};
  WordNode word{};
  EnglishWordInfo info{};
  WordEnglish english{};
  WordTranslation translation{};
  PrsNode node{};

  // An empty list gives a sense with featureCount 0. The members point at one another, so a copied
  // fixture would still point into the one it was copied from.
  NodeFixture(int particle, std::vector<const char*> categories) {
    for (const char* c : categories) features.push_back(static_cast<short>(cat(c)));
    sense.featureCount = static_cast<short>(features.size());
    // Taken only after the last push_back, since growing the vector can move its data.
    sense.features = features.data();
    word.senseCount = 1;
    word.senses = &sense;
    node.phrase.word = &word;
    node.caseParticle = static_cast<short>(particle);
    node.state = PRS_IN_USE;
  }
  // Links text, word, translation and sense so that the node's word has one translation of one
  // word. A second call just replaces the two texts, which lets a test change them on the same
  // node.
  void withEnglish(const char* ni, const char* de) {
    info.text = "station";
    info.withNi = ni;
    info.withDe = de;
    english.info = &info;
    translation.wordCount = 1;
    translation.words = &english;
    sense.translationCount = 1;
    sense.translations = &translation;
  }
  // Maps a null text to "(none)" so that both outcomes compare as strings. The returned pointer is
  // used unchecked: a node without a preposition must still yield a CfChoice.
  std::string choose(const PrsSlot* slot = nullptr, int deFlag = 0) {
    const CfChoice* c = cfChoosePreposition(&node, slot, deFlag);
    return c->text ? c->text : "(none)";
  }
};

TEST(ParticleTables, IndexesHoldEveryCodeOnce) {
  const CfParticleEntry* cases = cfCaseParticleIndex();
  int n = 0;
  for (; cases[n].code; ++n) {
    EXPECT_GT(cases[n].rowCount, 0) << cases[n].code;
    for (int r = 0; r < cases[n].rowCount; ++r) {
      EXPECT_GT(cases[n].rows[r].equivalentCount, 0) << cases[n].code;
      // A row has room for four categories and a 0 ends a shorter list, so both limits are needed.
      for (int c = 0; c < 4 && cases[n].rows[r].categories[c]; ++c)
        EXPECT_GE(cases[n].rows[r].categories[c], kSemFirst) << cases[n].code;
    }
  }
  // The codes 259 to 360 are 102 numbers; without 268 and 273 that leaves 100. The count and the
  // lookups below together show that no code is missing or doubled.
  EXPECT_EQ(n, 100);
  const CfParticleEntry* adn = cfAdnominalIndex();
  n = 0;
  while (adn[n].code) ++n;
  EXPECT_EQ(n, 45);
  for (int code = 259; code <= 360; ++code) {
    if (code != 268 && code != 273) {
      EXPECT_NE(cfFindParticle(nullptr, code), nullptr) << code;
    }
  }
  for (int code = 2305; code <= 2349; ++code) EXPECT_NE(cfFindParticle(nullptr, code), nullptr) << code;
  // 258 has no entry here, although cfListEquivalents gives a list for it in CandidateLists.
  EXPECT_EQ(cfFindParticle(nullptr, 258), nullptr);
  EXPECT_EQ(cfFindParticle(nullptr, 513), nullptr);
  EXPECT_EQ(cfFindParticle(nullptr, 0), nullptr);
}

TEST(ParticleTables, SharedRowsAndFourConditions) {
  // Compares addresses, not contents: 259 and 269 use one row array, so an edit to a row affects
  // both particles.
  EXPECT_EQ(cfFindParticle(nullptr, 259)->rows, cfFindParticle(nullptr, 269)->rows);
  EXPECT_EQ(cfFindParticle(nullptr, 270)->rows, cfFindParticle(nullptr, 260)->rows);
  const CfRow& about = cfFindParticle(nullptr, 285)->rows[0];
  EXPECT_EQ(about.categories[0], cat("ABS"));
  EXPECT_EQ(about.categories[3], cat("LOC"));
  EXPECT_EQ(about.equivalentCount, 9);
  EXPECT_STREQ(about.equivalents[7].text, "concerning 1");
  const CfRow& dur = cfFindParticle(nullptr, 2321)->rows[1];
  EXPECT_EQ(dur.priority, 1);
  const CfEquivalent& start = cfFindParticle(nullptr, 295)->rows[0].equivalents[0];
  EXPECT_EQ(start.placement, 242);
  EXPECT_EQ(start.article, 5);
}

struct CategoryCase {
  int particle;
  const char* category;
  const char* expected;
};

class ChooseByCategory : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(ChooseByCategory, GivesRowOfFirstMatchingCondition) {
  const CategoryCase& c = GetParam();
  NodeFixture f(c.particle, {c.category});
  EXPECT_EQ(f.choose(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooseByCategory,
    ::testing::Values(CategoryCase{260, "VEH", "by"}, CategoryCase{260, "POI", "at"},
                      CategoryCase{260, "LOC", "in"}, CategoryCase{260, "INS", "with"},
                      CategoryCase{258, "VEH", "(none)"},  // a direct object: no preposition
                      CategoryCase{264, "TIM", "since"}, CategoryCase{264, "XLOC", "from"},
                      CategoryCase{264, "HUM", "than"}, CategoryCase{259, "TAT", "at"},
                      CategoryCase{259, "DUR", "for"}, CategoryCase{259, "HUM", "to"},
                      CategoryCase{261, "HUM", "to"}, CategoryCase{262, "HUM", "with"},
                      CategoryCase{263, "TIM", "since"}, CategoryCase{263, "HUM", "from"},
                      // Rows that all have conditions, none matching: the first row.
                      CategoryCase{336, "HUM", "between"}, CategoryCase{360, "HUM", "over"}),
    [](const ::testing::TestParamInfo<CategoryCase>& info) {
      // The index keeps names unique even if a particle and category pair is listed twice, as the
      // test framework demands. The first case becomes p260_VEH_0.
      return "p" + std::to_string(info.param.particle) + "_" + info.param.category + "_" +
             std::to_string(info.index);
    });

TEST(ChoosePreposition, VehicleGivesByWithoutArticle) {
  NodeFixture f(260, {"VEH"});
  const CfChoice* c = cfChoosePreposition(&f.node, nullptr, 0);
  ASSERT_NE(c->text, nullptr);
  EXPECT_STREQ(c->text, "by");
  EXPECT_EQ(c->article, 3);
  EXPECT_EQ(c->code, 260);
}

TEST(ChoosePreposition, PassiveAgentGivesBy) {
  NodeFixture f(259, {"POI"});
  PrsSlot slot{};
  // The role decides before the table does: 259 in role 1 and 263 in role 2 both give "by". With
  // role 0 the same node returns to the table's "from".
  slot.role = 1;
  EXPECT_EQ(f.choose(&slot), "by");
  slot.role = 2;
  f.node.caseParticle = 263;
  EXPECT_EQ(f.choose(&slot), "by");
  slot.role = 0;
  EXPECT_EQ(f.choose(&slot), "from");
}

// readingMarks[1] is a number starting at 1 that counts the particle's equivalents row after row,
// whatever the category. A HUM noun with 263 gives "from" unmarked, yet mark 1 gives "since".
TEST(ChoosePreposition, UserChoiceCountsThroughRows) {
  NodeFixture f(263, {"HUM"});
  const char* expected[] = {"since", "from", "by", "as"};
  for (int b = 1; b <= 4; ++b) {
    f.node.readingMarks[1] = static_cast<short>(b);
    EXPECT_EQ(f.choose(), expected[b - 1]) << b;
  }
  // A number past the last equivalent yields no preposition; it does not fall back to the "from"
  // of the category.
  f.node.readingMarks[1] = 5;
  EXPECT_EQ(f.choose(), "(none)");
}

// A direct object gets no preposition, also when a topic fills a を slot;
// only a user's choice picks one of the listed equivalents.
TEST(ChoosePreposition, DirectObjectTakesNone) {
  NodeFixture f(258, {"INS"});
  EXPECT_EQ(f.choose(), "(none)");
  EXPECT_EQ(f.choose(nullptr, 1), "(none)");
  PrsSlot slot{};
  slot.particleCount = 1;
  slot.particles[0] = 258;
  // With 256 the particle is taken from the slot, here 258, so the result is again none.
  f.node.caseParticle = 256;
  f.node.bindingParticle = 513;
  EXPECT_EQ(f.choose(&slot), "(none)");
  f.node.caseParticle = 258;
  f.node.readingMarks[1] = 1;
  EXPECT_EQ(f.choose(), cfListEquivalents(258, nullptr)[0]);  // the first listed equivalent
}

// The ni text serves particle 259 and the de text serves 260; either one goes ahead of the table.
TEST(ChoosePreposition, WordTextsForNiAndDe) {
  NodeFixture f(259, {"POI"});
  f.withEnglish("into", "inside");
  EXPECT_EQ(f.choose(), "into");
  f.node.caseParticle = 260;
  EXPECT_EQ(f.choose(), "inside");
  f.withEnglish(nullptr, "");
  EXPECT_EQ(f.choose(), "at");  // empty word text: the table row
}

// The word's own text keeps the settings the same text has in the row chosen
// for the node: a vehicle's "by" takes no article, elsewhere it has none.
TEST(ChoosePreposition, WordTextTakesTheSettingsOfItsRow) {
  struct Case {
    const char* category;
    const char* de;
    int article;
  } cases[] = {{"VEH", "by", 3}, {"VEH", "with", 0}, {"HUM", "by", 0}};
  for (const Case& c : cases) {
    NodeFixture f(260, {c.category});
    f.withEnglish(nullptr, c.de);
    const CfChoice* choice = cfChoosePreposition(&f.node, nullptr, 0);
    ASSERT_NE(choice->text, nullptr);
    EXPECT_STREQ(choice->text, c.de);
    EXPECT_EQ(choice->article, c.article) << c.category << " " << c.de;
  }
}

// A noun whose sense carries no category matches no condition: the first
// unconditional row, never one of the category rows ahead of it.
TEST(ChoosePreposition, SenseWithoutCategoryTakesDefaultRow) {
  struct Case {
    int particle;
    const char* expected;
  } cases[] = {{260, "in"}, {270, "in"}, {259, "to"}, {269, "to"}, {263, "from"}, {264, "than"}, {265, "of"}};
  for (const Case& c : cases) {
    NodeFixture f(c.particle, {});
    EXPECT_EQ(f.choose(), c.expected) << c.particle;
    // A missing word must end at the same row as a sense without features. For 264 both give
    // "than", where a TIM sense would give "since".
    f.node.phrase.word = nullptr;  // no dictionary word at all
    EXPECT_EQ(f.choose(), c.expected) << c.particle;
  }
}

TEST(ChoosePreposition, DeWithTopicRowOnlyWhenAsked) {
  NodeFixture f(260, {"HUM"});
  f.node.bindingParticle = 513;
  EXPECT_EQ(f.choose(nullptr, 1), "in");
  // The text cannot show which row was used, since 260 also gives "in" for a sense without a
  // category. The rows are fetched directly and told apart by deFlag.
  const CfRow* flagged = cfChooseRow(cfFindParticle(nullptr, 260), &f.node, 1, 260);
  EXPECT_EQ(flagged->deFlag, 1);
  const CfRow* plain = cfChooseRow(cfFindParticle(nullptr, 260), &f.node, 0, 260);
  EXPECT_EQ(plain->deFlag, 0);
}

TEST(ChoosePreposition, NoParticleAndBindingOnly) {
  NodeFixture f(0, {"HUM"});
  EXPECT_EQ(f.choose(), "(none)");
  // Without a case particle, the code in adnominalWord is looked up instead.
  f.node.adnominalWord = 2317;
  EXPECT_EQ(f.choose(), "after");
  // A node with only は takes the slot's own particle.
  NodeFixture g(256, {"HUM"});
  PrsSlot slot{};
  slot.particleCount = 1;
  slot.particles[0] = 262;
  EXPECT_EQ(g.choose(&slot), "with");
  // The reported code stays the node's own 256, although the text came from the slot's 262.
  EXPECT_EQ(cfChoosePreposition(&g.node, &slot, 0)->code, 256);
  // With this flag set the slot's 262 no longer decides, and "with" turns into "to".
  g.node.relationFlags = 0x40000;
  EXPECT_EQ(g.choose(&slot), "to");
  EXPECT_EQ(cfChoosePreposition(nullptr, nullptr, 0)->text, nullptr);
}

TEST(ParticleQueries, SameAndIs) {
  NodeFixture a(260, {"VEH"}), b(260, {"VEH"}), c(260, {"POI"}), d(259, {"POI"});
  EXPECT_EQ(cfSamePreposition(&a.node, &b.node), 1);
  EXPECT_EQ(cfSamePreposition(&a.node, &c.node), 0);
  EXPECT_EQ(cfSamePreposition(&c.node, &d.node), 0);  // both "at", other particles
  // Two nodes without any preposition count as having the same one.
  NodeFixture e(0, {}), g(0, {});
  EXPECT_EQ(cfSamePreposition(&e.node, &g.node), 1);
  EXPECT_EQ(cfPrepositionIs(&c.node, "at"), 1);
  EXPECT_EQ(cfPrepositionIs(&c.node, "in"), 0);
  // The sense is tagged POI but also answers to LOC, so a match is more than equality of category
  // ids.
  EXPECT_EQ(cfSenseMatches(&c.node, cat("LOC")), 1);
  EXPECT_EQ(cfSenseMatches(&c.node, cat("TIM")), 0);
}

TEST(ParticleQueries, RowBonusIsCached) {
  NodeFixture f(0, {"DUR"});
  f.node.adnominalWord = 2321;
  PrsFrame frame{};
  EXPECT_EQ(cfRowBonus(&f.node, &frame), 20);
  EXPECT_EQ(frame.bonusCache, 20);
  // The sense reads this same storage, so the node now differs from the one the frame's bonus was
  // computed for.
  f.features[0] = static_cast<short>(cat("HUM"));
  EXPECT_EQ(cfRowBonus(&f.node, &frame), 20);  // cached
  PrsFrame fresh{};
  EXPECT_EQ(cfRowBonus(&f.node, &fresh), 0);
  // A bonus of 0 is stored as 1, which keeps it apart from the 0 of a frame that has not been
  // computed yet.
  EXPECT_EQ(fresh.bonusCache, 1);
}

TEST(ParticleQueries, CandidateLists) {
  const char* const* list = cfListEquivalents(265, nullptr);
  int n = 0;
  while (list[n]) ++n;
  EXPECT_EQ(n, 8);
  EXPECT_STREQ(list[0], "of");
  EXPECT_STREQ(list[7], "to");
  list = cfListEquivalents(258, nullptr);
  n = 0;
  while (list[n]) ++n;
  EXPECT_EQ(n, 21);  // で has 22 texts; the list stops at 21
  // An unknown code gives an empty list, not a null pointer, so callers can read the first element
  // at once.
  EXPECT_EQ(cfListEquivalents(999, nullptr)[0], nullptr);
  // A dictionary-made entry lists its dictionary's name.
  CfEquivalent eq{"via", 0, 0, 0, 0, 0};
  CfRow row{{0, 0, 0, 0}, 0, 0, 1, &eq, "mywords"};
  // Entries passed in by a caller end with code 0, like the built-in index.
  CfParticleEntry entries[] = {{511, 1, &row}, {0, 0, nullptr}};
  list = cfListEquivalents(511, entries);
  ASSERT_NE(list[0], nullptr);
  EXPECT_STREQ(list[0], "via  << mywords");
  EXPECT_EQ(list[1], nullptr);
}

}  // namespace
