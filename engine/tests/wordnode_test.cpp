// Records decoded into WordNodes.
#include "engine/wordnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/val.h"
#include "test_support.h"

namespace {

int id(const char* name) {
  const ValuePair* p = valFind(name);
  return p && p->def ? p->def->id : -1;
}

RecItem V(int valueId) { return {VAL_TAG_VALUE, static_cast<unsigned>(valueId), ""}; }
RecItem V(const char* name) { return V(id(name)); }
RecItem N(unsigned n) { return {VAL_TAG_NUMBER, n, ""}; }
RecItem S(const std::string& s) { return {VAL_TAG_STRING, 0, s}; }

enum : int {
  PATTERN = 1222, PATTERN_END = 1223, PATTERN_NO = 1224, YAKU = 1225, YAKU_END = 1226, YAKU_NO = 1227,
  JKAKU = 1228, JKAKU_END = 1229, JKAKU_NO = 1230, EKAKU = 1231, EKAKU_END = 1232, EKAKU_NO = 1233,
  CASENO = 1136, EWORD = 1137,
};

// An English word item sequence.
std::vector<RecItem> englishWord(const std::string& word, int pos = 0) {
  std::vector<RecItem> items = {V(EKAKU), V(CASENO), N(0), V(EWORD), S(word)};
  if (pos) items.push_back(V(pos));
  items.push_back(V(EKAKU_END));
  return items;
}

class WordNodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(jdcOpen(&ctx, dir.file("d").c_str(), "w", 3, JDC_KIND_USER, 1), nullptr); }
  void TearDown() override { jdcClose(&ctx); }
  // Stores a record and reads it back as a handle.
  RecHandle* record(const std::string& head, int pos, int type, const std::vector<RecItem>& items) {
    RecSpec spec;
    spec.head = head;
    spec.pos = pos;
    spec.type = type;
    spec.items = items;
    std::vector<unsigned char> out(4096);
    int n = recBuild(&ctx, spec, out.data(), static_cast<int>(out.size()));
    EXPECT_GT(n, 0);
    int offset = -1;
    EXPECT_EQ(jdcAppend(&ctx, out.data(), n, &offset), 0);
    recResetAll();
    return recOpen(&ctx, offset, 1);
  }
  WordNode* decode(RecHandle* h) {
    WordNode* node = nullptr;
    unsigned char* end = recToWordNode(h, buffer.data(), static_cast<int>(buffer.size()), &node);
    EXPECT_NE(end, nullptr);
    EXPECT_EQ(static_cast<void*>(node), static_cast<void*>(buffer.data()));
    return node;
  }
  TempDir dir;
  DicContext ctx;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(8192);
};

}  // namespace

TEST_F(WordNodeTest, SensesCaseSlotsAndTranslations) {
  std::vector<RecItem> items = {V(PATTERN_NO), N(2)};
  // Sense 1: a が slot with features and a restriction interleaved with the
  // sense's own ones; one translation.
  std::vector<RecItem> sense1 = {V(PATTERN), V("CON"), V("PST"), V(JKAKU_NO), N(1), V(JKAKU), V(4), V("HUM"),
                                 V(id("が")), V(1135), V("ANI"), V(JKAKU_END), V("NAT"),
                                 V(YAKU_NO), N(1), V(YAKU), V(EKAKU_NO), N(1)};
  for (const RecItem& i : englishWord("eat", id("E_V"))) sense1.push_back(i);
  sense1.insert(sense1.end(), {V(YAKU_END), V(PATTERN_END)});
  items.insert(items.end(), sense1.begin(), sense1.end());
  // Senses 2 and 3: the count says 2, so the third is read and dropped.
  for (int i = 0; i < 2; ++i) items.insert(items.end(), {V(PATTERN), V("ING"), V(YAKU_NO), N(0), V(PATTERN_END)});
  WordNode* node = decode(record("食べ", 5, id("UL"), items));
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->head, "食べ");
  EXPECT_EQ(node->pos, 33);
  EXPECT_EQ(node->type, valCanonical(id("UL")));
  ASSERT_EQ(node->senseCount, 2);
  const WordSense& s = node->senses[0];
  ASSERT_EQ(s.featureCount, 2);
  EXPECT_EQ(s.features[0], valCanonical(id("CON")));
  EXPECT_EQ(s.features[1], valCanonical(id("NAT")));
  ASSERT_EQ(s.restrictionCount, 1);
  EXPECT_EQ(s.restrictions[0], valCanonical(id("PST")));
  ASSERT_EQ(s.caseSlotCount, 1);
  const WordCaseSlot& ga = s.caseSlots[0];
  EXPECT_EQ(ga.fillerPos, 16);
  EXPECT_EQ(ga.optional, valCanonical(1135));
  ASSERT_EQ(ga.particleCount, 1);
  EXPECT_EQ(ga.particles[0], 257);
  ASSERT_EQ(ga.featureCount, 2);
  EXPECT_EQ(ga.features[1], valCanonical(id("ANI")));
  ASSERT_EQ(s.translationCount, 1);
  ASSERT_EQ(s.translations[0].wordCount, 1);
  ASSERT_NE(s.translations[0].words[0].info, nullptr);
  EXPECT_STREQ(s.translations[0].words[0].info->text, "eat");
  EXPECT_EQ(s.translations[0].words[0].info->pos, 71);
  EXPECT_EQ(node->senses[1].restrictionCount, 1);
  EXPECT_EQ(node->next, nullptr);
}

TEST_F(WordNodeTest, HeadOfANounTranslationWithoutPartsOfSpeech) {
  std::vector<RecItem> items = {V(PATTERN_NO), N(1), V(PATTERN), V(YAKU_NO), N(1), V(YAKU), V(EKAKU_NO), N(2)};
  for (const char* w : {"green", "tea"})
    for (const RecItem& i : englishWord(w)) items.push_back(i);
  items.insert(items.end(), {V(YAKU_END), V(PATTERN_END)});
  WordNode* node = decode(record("緑茶", 4, 20, items));
  ASSERT_EQ(node->senseCount, 1);
  const WordTranslation& t = node->senses[0].translations[0];
  EXPECT_EQ(t.head, 1);
  EXPECT_EQ(t.words[1].info->pos, 65);
  EXPECT_EQ(t.words[0].info->pos, 0);
}

TEST_F(WordNodeTest, CategoryCodedWord) {
  WordNode* node = decode(record("千葉", 4, 20,
                                 {V(id("CAT_KEN")), V(EWORD), S("Chiba Prefecture"), V(PATTERN), V(PATTERN_END)}));
  EXPECT_EQ(node->pos, -1);
  EXPECT_EQ(node->type, 4);
  EXPECT_STREQ(node->english, "Chiba Prefecture");
  EXPECT_EQ(node->senseCount, 0);
}

TEST_F(WordNodeTest, SmallBuffersNeverOverrun) {
  std::vector<RecItem> items = {V(PATTERN_NO), N(1), V(PATTERN), V(YAKU_NO), N(1), V(YAKU), V(EKAKU_NO), N(1)};
  for (const RecItem& i : englishWord("a rather long English rendering", id("E_N"))) items.push_back(i);
  items.insert(items.end(), {V(YAKU_END), V(PATTERN_END)});
  RecHandle* h = record("本", 4, 20, items);
  unsigned char* full = recToWordNode(h, buffer.data(), static_cast<int>(buffer.size()), nullptr);
  ASSERT_NE(full, nullptr);
  int need = static_cast<int>(full - buffer.data());
  for (int size = 0; size <= need + 8; ++size) {
    std::vector<unsigned char> small(static_cast<size_t>(size) + 16, 0xAB);
    unsigned char* end = recToWordNode(h, small.data(), size, nullptr);
    if (end) {
      EXPECT_LE(end, small.data() + size) << size;
    }
    for (size_t i = static_cast<size_t>(size); i < small.size(); ++i) ASSERT_EQ(small[i], 0xAB) << size;
  }
}

// A word decoded again comes from its kept copy with every pointer moved to
// the new buffer; the number of pointers varies with the English words (two
// each) and the sense's features, so every length of the list is covered.
TEST_F(WordNodeTest, CopiesPointIntoTheirOwnBuffer) {
  for (int words = 1; words <= 5; ++words) {
    for (bool feature : {false, true}) {
      SCOPED_TRACE(testing::Message() << words << " words, feature " << feature);
      std::vector<RecItem> items = {V(PATTERN_NO), N(1), V(PATTERN)};
      if (feature) items.push_back(V("CON"));
      items.insert(items.end(), {V(YAKU_NO), N(1), V(YAKU), V(EKAKU_NO), N(static_cast<unsigned>(words))});
      for (int k = 0; k < words; ++k)
        for (const RecItem& i : englishWord("w" + std::to_string(k))) items.push_back(i);
      items.insert(items.end(), {V(YAKU_END), V(PATTERN_END)});
      RecHandle* h = record("語", 4, 20, items);
      std::vector<unsigned char> other(buffer.size() + 64, 0);
      for (unsigned char* at : {buffer.data(), other.data() + 24, buffer.data()}) {
        WordNode* node = nullptr;
        unsigned char* end = recToWordNode(h, at, 4096, &node);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(static_cast<void*>(node), static_cast<void*>(at));
        auto inside = [&](const void* p) {
          const auto* b = static_cast<const unsigned char*>(p);
          return b >= at && b < end;
        };
        EXPECT_STREQ(node->head, "語");
        ASSERT_EQ(node->senseCount, 1);
        ASSERT_TRUE(inside(node->senses));
        const WordSense& sense = node->senses[0];
        EXPECT_EQ(sense.featureCount, feature ? 1 : 0);
        if (feature) {
          ASSERT_TRUE(inside(sense.features));
          EXPECT_EQ(sense.features[0], valCanonical(id("CON")));
        }
        ASSERT_EQ(sense.translationCount, 1);
        ASSERT_TRUE(inside(sense.translations));
        const WordTranslation& t = sense.translations[0];
        ASSERT_EQ(t.wordCount, words);
        ASSERT_TRUE(inside(t.words));
        for (int k = 0; k < words; ++k) {
          ASSERT_TRUE(inside(t.words[k].info));
          ASSERT_TRUE(inside(t.words[k].info->text));
          EXPECT_EQ(std::string(t.words[k].info->text), "w" + std::to_string(k));
        }
      }
    }
  }
}

TEST(SymbolTable, FullWidthCodes) {
  EXPECT_EQ(symFullWidthCode("【"), 13);
  EXPECT_EQ(symFullWidthCode("［"), 13);
  EXPECT_EQ(symFullWidthCode("。です"), 1);
  EXPECT_EQ(symFullWidthCode("」"), -1);
  EXPECT_EQ(symFullWidthCode(""), -1);
}
