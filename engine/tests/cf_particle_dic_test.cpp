// Particles that a dictionary defines: entries compiled with the dictionary
// build (the base vocabulary as the system dictionary, particle entries in a
// user dictionary), turned into particle entries and chosen like built-in ones.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dicbuild/compile.h"
#include "dicbuild/source.h"
#include "engine/cf_particle.h"
#include "engine/cf_special.h"
#include "engine/dic.h"
#include "engine/jdc.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/prs.h"
#include "engine/prs_prep.h"
#include "engine/rec.h"
#include "engine/sem.h"
#include "engine/trn.h"
#include "engine/val.h"
#include "engine/wordnode.h"
#include "platform/fs.h"

namespace {

// Checks how particle entries written in the dictionary source format become rows of conditions
// and English equivalents, and how a preposition is then chosen from them. The suite compiles its
// dictionaries once into a temporary directory; each test opens them, decodes words with word()
// and, where a choice is tested, wraps them in a parser node with node(). Many expected values
// follow from the entries in kParticles, so the two have to be changed together. The last test
// goes the whole way from a sentence through morphology and phrase preparation.
std::string sourceDir() {
  const char* d = std::getenv("WELM_SOURCE_DIR");
  return d ? d : ".";
}

short cat(const char* name) {
  const ValuePair* pair = valFind(name);
  return static_cast<short>(pair && pair->def ? pair->def->id : 0);
}

// An empty result means success. ASSERT_EQ leaves only this helper, so SetUpTestSuite runs on
// after a failure and has to look for it at its end.
void compileSource(const std::string& text, const std::string& base, int kind) {
  ASSERT_EQ(dicbuild::compileSourceText(text, base, kind, 981172800), "");
}

// Particle entries of a user dictionary (UTF-8, the source format's code).
const char* const kParticles = reinterpret_cast<const char*>(
    u8"にそって - 格助詞 : @に:名詞:LOC,GEO = along/E_P | rinfo=PRIO @に:名詞:ABS,ACT = "
    u8"\"according to\"/E_P/g=no_def ; \"in line with\"/E_P/g=sent_beg,plural | @に:名詞 = $1\n"
    u8"にかけては - 格助詞 : @に:名詞 = \"when it comes to\"/E_P/g=ing,that,must_indef\n"
    u8"にそった - 連体助詞 : @に:名詞:LOC = along/E_P ; beside/E_P\n"
    u8"にわたって - 格助詞 : @に:名詞 = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"/E_P \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\"/E_P\n");

class DicParticleTest : public ::testing::Test {
 protected:
  static std::string root_;
  static bool ready_;
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/cfdic-test-XXXXXX";
    root_ = mkdtemp(tmpl);
    std::optional<std::string> base = plat::readFile(sourceDir() + "/data/base.src");
    ASSERT_TRUE(base.has_value());
    ASSERT_TRUE(plat::makeDirs(root_ + "/sys"));
    compileSource(*base, root_ + "/sys/viruz2", JDC_KIND_SYSTEM);
    compileSource("", root_ + "/sys/jesys", JDC_KIND_SYSTEM);
    std::string idx(16, '\0');
    idx.replace(4, 4, "~~~~");
    ASSERT_TRUE(plat::writeFileAtomic(root_ + "/sys/gendic.idx", idx));
    ASSERT_TRUE(plat::writeFileAtomic(root_ + "/sys/gendic.dic", std::string(1024, '\0')));
    compileSource(kParticles, root_ + "/particles", JDC_KIND_USER);
    // Becomes true only if nothing failed: an assertion above that returns early never gets here,
    // and HasFailure catches those raised inside compileSource.
    ready_ = !::testing::Test::HasFailure();
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + root_ + "'").c_str()); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a failed build is reported
    // here and not as missing words.
    ASSERT_TRUE(ready_) << "the fixture dictionaries were not built";
    trnFreeWork();
    ASSERT_EQ(dicOpenSystem(root_.c_str()), 1);
    ASSERT_EQ(dicApplySpec("S\tU" + root_ + "/particles"), 0);
  }
  void TearDown() override {
    trnFreeWork();
    dicCloseAll();
    dicCloseSlots();
  }

  // The decoded word of a head word (Shift-JIS), or NULL.
  WordNode* word(const char* head) {
    int counter = 0;
    RecHandle* rec = dicLookup(-1, reinterpret_cast<const unsigned char*>(head), static_cast<int>(std::strlen(head)),
                               &counter);
    if (!rec) return nullptr;
    // The buffer is not freed here, because the returned node lives in it. Each call decodes anew,
    // so a test can change its word without touching another.
    unsigned char* buffer = static_cast<unsigned char*>(memWorkAlloc(kBuffer));
    WordNode* w = nullptr;
    if (!recToWordNode(rec, buffer, kBuffer, &w)) return nullptr;
    return w;
  }

  // A node of the given sense categories whose function word `code` is the word.
  struct Node {
    std::vector<short> features;
    WordSense sense{};
    WordNode content{};
    PrsNode node{};
  };
  Node* node(int code, WordNode* particle, std::vector<short> categories) {
    Node& n = nodes_.emplace_back();
    n.features = std::move(categories);
    n.sense.featureCount = static_cast<short>(n.features.size());
    n.sense.features = n.features.data();
    n.content.senseCount = 1;
    n.content.senses = &n.sense;
    n.node.state = PRS_IN_USE;
    n.node.phrase.word = &n.content;
    n.node.phrase.funcCount = 1;
    n.node.phrase.funcCodes[0] = static_cast<uint16_t>(code);
    n.node.phrase.funcWords[0] = particle;
    if (code == 511) n.node.caseParticle = 511;
    else n.node.adnominalWord = static_cast<short>(code);
    return &n;
  }
  // Null and empty text have to be told apart: an equivalent may be chosen and still be empty.
  static std::string text(const CfChoice* c) { return c->text ? c->text : "(none)"; }

  static constexpr int kBuffer = 16384;
  std::deque<Node> nodes_;
};
std::string DicParticleTest::root_;
bool DicParticleTest::ready_ = false;

TEST_F(DicParticleTest, OneRowPerSenseWithItsConditionsEquivalentsAndSettings) {
  WordNode* w = word("にそって");
  ASSERT_NE(w, nullptr);
  // The result points into an array closed by code 0, and a row's category list ends with 0 in the
  // same way. Rows keep the order of the senses in the source.
  const CfParticleEntry* e = cfMakeEquivalent(511, w);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code, 511);
  EXPECT_EQ(e[1].code, 0);  // an end entry follows
  ASSERT_EQ(e->rowCount, 3);
  const CfRow& along = e->rows[0];
  EXPECT_EQ(along.categories[0], SEM_LOC);
  EXPECT_EQ(along.categories[1], SEM_GEO);
  EXPECT_EQ(along.categories[2], 0);
  EXPECT_EQ(along.priority, 0);
  ASSERT_EQ(along.equivalentCount, 1);
  EXPECT_STREQ(along.equivalents[0].text, "along");
  ASSERT_NE(along.dictionary, nullptr);
  EXPECT_STREQ(along.dictionary, "particles");

  const CfRow& according = e->rows[1];
  EXPECT_EQ(according.priority, 1);
  ASSERT_EQ(according.equivalentCount, 2);
  EXPECT_STREQ(according.equivalents[0].text, "according to");
  // The source's no_def becomes article 2; below, sent_beg becomes placement 242 and plural
  // becomes number 2.
  EXPECT_EQ(according.equivalents[0].article, 2);
  EXPECT_STREQ(according.equivalents[1].text, "in line with");
  EXPECT_EQ(according.equivalents[1].placement, 242);
  EXPECT_EQ(according.equivalents[1].number, 2);

  // A sense whose translation has no English text: one empty equivalent.
  const CfRow& bare = e->rows[2];
  EXPECT_EQ(bare.categories[0], 0);  // a slot without categories: unconditional
  ASSERT_EQ(bare.equivalentCount, 1);
  EXPECT_STREQ(bare.equivalents[0].text, "");
}

TEST_F(DicParticleTest, GenerationCodesGiveComplementVerbFormAndArticle) {
  WordNode* w = word("にかけては");
  ASSERT_NE(w, nullptr);
  const CfParticleEntry* e = cfMakeEquivalent(511, w);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->rowCount, 1);
  const CfEquivalent& q = e->rows[0].equivalents[0];
  EXPECT_STREQ(q.text, "when it comes to");
  EXPECT_EQ(q.verbForm, 18);
  EXPECT_EQ(q.complement, 1);
  EXPECT_EQ(q.article, 6);
}

TEST_F(DicParticleTest, AJoinedTextIsCutAt126Bytes) {
  WordNode* w = word("にわたって");
  ASSERT_NE(w, nullptr);
  const CfParticleEntry* e = cfMakeEquivalent(511, w);
  ASSERT_NE(e, nullptr);
  std::string joined = e->rows[0].equivalents[0].text;
  // 70 letters, a joining space and 55 letters make 126; the rest of the second word is cut off.
  EXPECT_EQ(joined, std::string(70, 'a') + " " + std::string(55, 'b'));
}

TEST_F(DicParticleTest, AChainOfWordsGivesTheRowsOfEveryWord) {
  WordNode* first = word("にそって");
  WordNode* second = word("にかけては");
  ASSERT_TRUE(first && second);
  // Three senses of the first word plus one of the second give 4 rows, so index 3 belongs to the
  // second word.
  first->next = second;
  const CfParticleEntry* e = cfMakeEquivalent(511, first);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->rowCount, 4);
  EXPECT_STREQ(e->rows[3].equivalents[0].text, "when it comes to");
  EXPECT_EQ(cfMakeEquivalent(511, nullptr), nullptr);
}

TEST_F(DicParticleTest, ANodeWithADictionaryParticleGetsItsEnglish) {
  struct Case {
    std::vector<short> categories;
    // 0 leaves the choice to the conditions. Other values count equivalents from 1 across the
    // rows: 1 is along, 2 according to, 3 in line with; 9 lies beyond the last, so nothing is
    // chosen.
    int choice;
    const char* text;
  } cases[] = {
      {{SEM_LOC}, 0, "along"},         // the row whose condition matches
      {{SEM_ABS}, 0, "according to"},  // the second row
      {{SEM_HUM}, 0, ""},              // no condition matches: the unconditional row
      {{SEM_LOC}, 3, "in line with"},  // a user choice counts through the rows
      {{SEM_LOC}, 9, "(none)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // A fresh word for each case, because choosing replaces the node's word by its converted form.
    WordNode* w = word("にそって");
    ASSERT_NE(w, nullptr);
    Node* n = node(511, w, k.categories);
    n->node.readingMarks[1] = static_cast<short>(k.choice);
    EXPECT_EQ(text(cfChoosePreposition(&n->node, nullptr, 0)), k.text);
    // The node keeps the converted word: its entry is made once.
    WordNode* converted = n->node.phrase.funcWords[0];
    EXPECT_EQ(converted->type, 511);
    cfChoosePreposition(&n->node, nullptr, 0);
    EXPECT_EQ(n->node.phrase.funcWords[0], converted);
  }
}

TEST_F(DicParticleTest, AdnominalParticleAndPriorityBonus) {
  WordNode* w = word("にそった");
  ASSERT_NE(w, nullptr);
  Node* n = node(2559, w, {SEM_LOC});
  EXPECT_EQ(text(cfChoosePreposition(&n->node, nullptr, 0)), "along");
  // The entry for にそった has no priority setting and earns no bonus; the ACT row of にそって carries
  // rinfo=PRIO and gives 20.
  EXPECT_EQ(cfRowBonus(&n->node, nullptr), 0);
  Node* prio = node(511, word("にそって"), {cat("ACT")});
  EXPECT_EQ(cfRowBonus(&prio->node, nullptr), 20);
}

TEST_F(DicParticleTest, CandidatesNameTheUserDictionary) {
  WordNode* w = word("にそった");
  ASSERT_NE(w, nullptr);
  const CfParticleEntry* e = cfSpecialWordEntry(cfSpecialWord(w, 2559), 2559);
  ASSERT_NE(e, nullptr);
  const char* const* list = cfListEquivalents(2559, e);
  std::vector<std::string> got;
  // The list ends with a null pointer. An item joins the equivalent and the dictionary's name with
  // two spaces, << and one space.
  for (int i = 0; list[i]; ++i) got.push_back(list[i]);
  EXPECT_EQ(got, (std::vector<std::string>{"along  << particles", "beside  << particles"}));
}

// The node-entry pass converts a dictionary particle once: the converted word
// carries the entry, a second conversion returns it unchanged, and a word of
// another code is left as it is.
TEST_F(DicParticleTest, NodeEntryConversionCarriesTheEntry) {
  WordNode* w = word("にそって");
  ASSERT_NE(w, nullptr);
  WordNode* converted = cfConvertSpecialWord(w, 511);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->type, 511);
  const CfParticleEntry* e = cfSpecialWordEntry(converted, 511);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->rowCount, 3);
  EXPECT_EQ(cfConvertSpecialWord(converted, 511), converted);
  WordNode* adnominal = word("にそった");
  ASSERT_NE(adnominal, nullptr);
  EXPECT_NE(cfSpecialWordEntry(cfConvertSpecialWord(adnominal, 2559), 2559), nullptr);
  EXPECT_EQ(cfConvertSpecialWord(w, 259), w);
  EXPECT_EQ(cfConvertSpecialWord(nullptr, 511), nullptr);
}

TEST_F(DicParticleTest, WordsWithoutConversionOrTranslationsGiveNoEntry) {
  WordNode plain{};
  // The type number alone does not make a converted word: with no entry and no senses, lookup,
  // building and choice all come back empty.
  plain.type = 511;  // not made by the conversion
  EXPECT_EQ(cfSpecialWordEntry(&plain, 511), nullptr);
  EXPECT_EQ(cfMakeEquivalent(511, &plain), nullptr);
  Node* n = node(511, &plain, {SEM_LOC});
  EXPECT_EQ(text(cfChoosePreposition(&n->node, nullptr, 0)), "(none)");
  Node* none = node(511, nullptr, {SEM_LOC});
  EXPECT_EQ(text(cfChoosePreposition(&none->node, nullptr, 0)), "(none)");
}

// The road through the morphology: the engine's class remap makes a 格助詞
// word a case particle of code 511, and the prepared node of the noun before
// it takes its English from the word's entry.
TEST_F(DicParticleTest, ASentenceWithADictionaryParticle) {
  // The third column holds the particle code expected back in funcCodes, 511 for the first row.
  // The zero row closes the table.
  static const PosRemapRow remap[] = {{195, 193, 511, 61, 76}, {196, 193, 2559, 62, 7}, {0, 0, 0, 0, 0}};
  morSetDicHooks(nullptr);
  morSetPosRemap(remap);
  morSetExpandFlag(1);
  morResetPreload();
  static char sentence[] = "川にそって歩く";
  // Has to come before the tree is built, because it releases the working memory. It also rewrites
  // the sentence in place, hence the writable array.
  ASSERT_GE(trnPrepareInput(sentence, static_cast<int>(std::strlen(sentence)), nullptr), 0);
  morSetText(gTrnInput.workingText, static_cast<int>(std::strlen(gTrnInput.workingText)));
  ASSERT_EQ(start(0, static_cast<int>(std::strlen(gTrnInput.workingText)), 0), 0);
  MorphEndInfo end{};
  PhraseNode* chain = morBuildTree(&end);
  // Taken back before the next assertions, which could otherwise leave the test with the table
  // still set.
  morSetPosRemap(nullptr);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->funcCount, 1);
  EXPECT_EQ(chain->funcCodes[0], 511);
  ASSERT_NE(chain->funcWords[0], nullptr);
  gPrep.partsMode = gPrep.templateMode = false;
  gPrep.leadingBracket = 0;
  prsSetChoices(nullptr, 0);
  ASSERT_EQ(prsPreparePhrases(chain, nullptr), 0);
  // The first position is 川, with にそって attached as its function word. It gets along because it
  // meets the LOC or GEO condition of the first row.
  PrsNode* river = gPrep.alts[gPrep.positions[0].firstAlt].first;
  EXPECT_EQ(river->caseParticle, 511);
  EXPECT_EQ(text(cfChoosePreposition(river, nullptr, 0)), "along");
}

}  // namespace
