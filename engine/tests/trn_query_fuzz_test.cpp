// Hostile dictionary data and arguments for the query services: equivalents
// too long, empty or cut by "|" (also one that is the second byte of a
// double-byte character), slot references outside the frame, more
// translations than a list holds, out-of-range current translations, a full
// string pool, and forms and lists asked for with bad sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gen.h"
#include "engine/mem.h"
#include "engine/out.h"
#include "engine/prs.h"
#include "engine/trn.h"
#include "engine/trn_query.h"

namespace {

// Dictionary words of a hand-made entry (no dictionary files involved).
struct Entry {
  // The entry sits at the front of a zeroed block, as the analysis' merged
  // entries do, so that looking for their bookkeeping behind it stays inside.
  union {
    WordNode word;
    unsigned char room[1024];
  };
  std::vector<EnglishWordInfo> infos;
  std::vector<std::vector<WordEnglish>> items;
  std::vector<WordTranslation> translations;
  std::vector<short> codes{38, 1, 6};
  WordSense sense{};
  Entry() { std::memset(room, 0, sizeof room); }
};

class QueryFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    trnFreeWork();
    trnResetLists();
    std::memset(&node_, 0, sizeof node_);
    node_.state = PRS_IN_USE;
    node_.phrase.cls = 16;
    segment_ = TrnSegment{};
    segment_.analysisNode = &node_;
    word_ = TrnWord{};
    word_.segment = &segment_;
  }
  void TearDown() override { trnFreeWork(); }

  // One translation per text; a text "$N" is a slot reference to slot N.
  void build(const std::vector<std::string>& texts) {
    entry_.infos.clear();
    entry_.items.clear();
    entry_.translations.clear();
    entry_.infos.reserve(texts.size());
    for (const std::string& t : texts) {
      std::vector<WordEnglish> items;
      WordEnglish item{};
      if (t.size() > 1 && t[0] == '$') {
        item.caseNo = static_cast<short>(std::atoi(t.c_str() + 1));
      } else {
        entry_.infos.push_back(EnglishWordInfo{});
        entry_.infos.back().text = t.c_str();
        entry_.infos.back().pos = 'A';
        item.info = &entry_.infos.back();
        item.generation = entry_.codes.data();
        item.generationCount = static_cast<short>(entry_.codes.size());
      }
      items.push_back(item);
      entry_.items.push_back(items);
    }
    texts_ = texts;
    for (size_t i = 0; i < entry_.items.size(); ++i) {
      // Point the infos at the kept copies.
      if (entry_.items[i][0].info) entry_.items[i][0].info->text = texts_[i].c_str();
      WordTranslation tr{};
      tr.wordCount = 1;
      tr.words = entry_.items[i].data();
      entry_.translations.push_back(tr);
    }
    entry_.sense.translationCount = static_cast<short>(entry_.translations.size());
    entry_.sense.translations = entry_.translations.data();
    entry_.word.senseCount = 1;
    entry_.word.senses = &entry_.sense;
    node_.phrase.word = &entry_.word;
  }
  std::vector<std::string> list(int maximum = kTrnListMax) {
    const char* texts[kTrnListMax] = {};
    int n = trnListEquivalents(&word_, maximum, texts);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(texts[i]);
    return out;
  }

  Entry entry_;
  std::vector<std::string> texts_;
  PrsNode node_;
  TrnSegment segment_{};
  TrnWord word_{};
};

TEST_F(QueryFuzz, EquivalentTextsThatAreSkippedCutOrKept) {
  entry_.codes = {};
  build({std::string(300, 'x'), "", "take-@", "hot|cold", "in||on", "a\x83|b", "$9", "$-1", "$0", "dog"});
  // Cut at "|" and "||"; the "|" inside a double-byte character stays.
  EXPECT_EQ(list(), (std::vector<std::string>{" take-", " hot", " in", " a\x83|b", " dog"}));
}

TEST_F(QueryFuzz, PatternMarksFollowTheWord) {
  entry_.codes = {38, 1, 6, 99};
  build({"know"});
  // Code 38 without a word-form dictionary keeps the word as it is.
  EXPECT_EQ(list(), (std::vector<std::string>{" know/PAS/that/原/"}));
}

TEST_F(QueryFuzz, MoreTranslationsThanAListHolds) {
  entry_.codes = {};
  std::vector<std::string> many;
  for (int i = 0; i < 80; ++i) many.push_back("word" + std::to_string(i));
  build(many);
  std::vector<std::string> l = list();
  ASSERT_EQ(l.size(), static_cast<size_t>(kTrnListMax));
  EXPECT_EQ(l[0], " word0");
  EXPECT_EQ(list(3).size(), 3u);
  EXPECT_EQ(list(-4).size(), 0u);
  EXPECT_EQ(list(1000).size(), static_cast<size_t>(kTrnListMax));
}

TEST_F(QueryFuzz, CurrentTranslationOutOfRange) {
  entry_.codes = {};
  build({"one", "two", "three"});
  for (short t : {short(-5), short(3), short(1000), short(32767)}) {
    node_.readingMarks[0] = t;
    node_.readingMarkBytes[2] = 0;
    EXPECT_EQ(list(), (std::vector<std::string>{" one", " two", " three"})) << t;
  }
  node_.readingMarks[0] = 2;
  EXPECT_EQ(list(), (std::vector<std::string>{" three", " one", " two"}));
}

TEST_F(QueryFuzz, NodesWithoutAList) {
  build({"one"});
  node_.nodeFlags = 1;
  EXPECT_EQ(trnListEquivalents(&word_, 10, nullptr), 0);
  // Nothing to choose from: a following choice is refused.
  TrnResult* none = nullptr;
  EXPECT_EQ(trnSetWord(&none, 0), -1001);
  node_.nodeFlags = 0;
  node_.phrase.word = nullptr;
  EXPECT_EQ(trnListEquivalents(&word_, 10, nullptr), 0);
  WordNode empty{};
  node_.phrase.word = &empty;
  EXPECT_EQ(trnListEquivalents(&word_, 10, nullptr), 0);
}

// A result block whose words fill the string pool.
TrnResult* fullBlock(int words, int length) {
  GenNode* root = genNewNode();
  root->kind = GEN_ROOT;
  for (int i = 0; i < words; ++i) {
    GenNode* w = genNewNode();
    w->kind = 'A';
    w->letter = 'A';
    char* t = static_cast<char*>(memWorkAlloc(length + 1));
    std::memset(t, 'a' + i % 26, static_cast<size_t>(length));
    t[length] = 0;
    w->text = t;
    genAppendChild(w, root);
  }
  return outBuildResult(root, 0);
}

TEST_F(QueryFuzz, FormChoiceWithAFullPoolChangesNothing) {
  TrnResult* block = fullBlock(200, 100);
  ASSERT_NE(block, nullptr);
  TrnWord* first = &block->words[0];
  ASSERT_EQ(trnGetInflList(first, nullptr), 2);
  const char* before = first->text;
  EXPECT_EQ(trnSetInfl(block, first, 1), 0);
  EXPECT_EQ(first->text, before);
  // Words stay inside the block's pool.
  for (int i = 0; i < block->wordCount; ++i) {
    const char* t = block->words[i].text;
    ASSERT_TRUE(t >= block->pool && t < block->pool + kTrnPoolSize);
    ASSERT_LE(t + std::strlen(t), block->pool + kTrnPoolSize - 1);
  }
  outFreeResult(block);
}

TEST_F(QueryFuzz, FormChoiceWithRoomWritesIntoThePool) {
  TrnResult* block = fullBlock(3, 5);
  ASSERT_NE(block, nullptr);
  TrnWord* second = &block->words[1];
  ASSERT_EQ(trnGetInflList(second, nullptr), 2);
  ASSERT_EQ(trnSetInfl(block, second, 1), 0);
  EXPECT_STREQ(second->text, "bbbbbs");
  EXPECT_STREQ(block->words[2].text, "ccccc");
  // A second change does not overwrite the first one's bytes.
  ASSERT_EQ(trnGetInflList(&block->words[2], nullptr), 2);
  ASSERT_EQ(trnSetInfl(block, &block->words[2], 1), 0);
  EXPECT_STREQ(second->text, "bbbbbs");
  EXPECT_STREQ(block->words[2].text, "ccccc" "s");
  // A word of another block is refused.
  TrnResult* other = fullBlock(1, 3);
  EXPECT_EQ(trnSetInfl(block, &other->words[0], 0), -1001);
  EXPECT_EQ(trnSetInfl(nullptr, second, 0), -1001);
  outFreeResult(other);
  outFreeResult(block);
}

TEST_F(QueryFuzz, FormsOfOddWords) {
  std::string longWord(2000, 'z');
  const char* forms[kTrnFormMax];
  for (int letter : {int('A'), int('C'), int('G'), int('H'), int('K'), int('Q'), 0, -1, 255}) {
    int n = trnListForms(letter, longWord.c_str(), forms);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, kTrnFormMax);
    for (int i = 0; i < n; ++i) ASSERT_LT(std::strlen(forms[i]), static_cast<size_t>(kTrnFormBuffer));
  }
  EXPECT_EQ(trnListForms('A', "-@", forms), 2);  // too short to lose its "@"
  EXPECT_STREQ(forms[0], " -@ ");
  char buffer[8];
  for (int size : {-5, 0, 1, 2, 7, 8}) {
    int s = size;
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(trnGetConjList("V", "be", &s, size > 0 ? buffer : nullptr), 8) << size;
    EXPECT_GE(s, 0);
    EXPECT_LT(s, size > 0 ? size : 1);
    if (size > 0) {
      EXPECT_EQ(buffer[s], 0);
    }
  }
}

TEST_F(QueryFuzz, PartOfSpeechOfOddSegments) {
  const char* name = nullptr;
  TrnSegment bare{};
  EXPECT_EQ(trnGetHinshiName(&bare, 16, &name), 0);
  node_.phrase.cls = 999;
  EXPECT_EQ(trnGetHinshiName(&segment_, 16, &name), 0);
  node_.phrase.cls = 33;
  for (int size : {-1, 0, 1, 2, 100}) {
    ASSERT_EQ(trnGetHinshiName(&segment_, size, &name), 1);
    EXPECT_LT(std::strlen(name), 16u);
  }
  EXPECT_EQ(trnGetHinshiName(&segment_, 16, nullptr), 0);
}

TEST_F(QueryFuzz, RangeMarksWithOddWords) {
  TrnMarks saved = gTrnInput.markCopy;
  TrnMarks* savedPointer = gTrnInput.marks;
  gTrnInput.markCopy = TrnMarks{};
  gTrnInput.markCopy.count = 40;  // more than are read
  for (int i = 0; i < kTrnMarkMax; ++i) gTrnInput.markCopy.marks[i] = TrnMark{1, short(-i), short(i * 3)};
  gTrnInput.marks = &gTrnInput.markCopy;
  PrsNode a{};
  a.enclosingLevelMask = -1;
  a.markKind = 4;
  GenNode e{};
  e.kind = 'A';
  e.source = &a;
  std::vector<TrnWord> words(5);
  for (size_t i = 0; i < words.size(); ++i) {
    words[i].englishNode = &e;
    words[i].outputPosition = static_cast<short>(i * 4);
    words[i].outputLength = 3;
  }
  TrnMarks out{};
  ASSERT_EQ(trnMapRangeMarks(words.data(), static_cast<int>(words.size()), &out), 0);
  EXPECT_EQ(out.count, kTrnMarkMax);
  EXPECT_EQ(trnMapRangeMarks(words.data(), -3, &out), -1);
  EXPECT_EQ(trnMapRangeMarks(nullptr, 3, &out), -1);
  gTrnInput.markCopy = saved;
  gTrnInput.marks = savedPointer;
}

}  // namespace
