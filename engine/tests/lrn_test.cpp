/*
 * Exercises the learning of a chosen translation: how a reading becomes a key, and how a choice is
 * stored, recalled, replaced and forgotten. A test builds a VerbFixture, puts the index of the
 * chosen translation in readingMarks[0] and calls lrnLearn; a fresh fixture then stands for a
 * later use of the same word, and lrnRecall must put the stored words into its spare translation.
 * The two nodes are linked by the key alone, so another particle finds nothing. Learning needs
 * both an open store and a source lookup, which are set up first and released at the end.
 */
#include "engine/lrn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/error_codes.h"
#include "engine/ks.h"
#include "engine/mem.h"
#include "engine/prs.h"
#include "engine/wordnode.h"
#include "test_support.h"

namespace {

const PrsEntrySource kSystemSource{0, "jesys"};
const PrsEntrySource* systemSource(const WordNode*, int) { return &kSystemSource; }
const PrsEntrySource* noSource(const WordNode*, int) { return nullptr; }

// A verb 読む with the frame が(human) を, two translations ("read",
// "peruse <obj>"), read with its only reading.
struct VerbFixture {
  // The nodes below point at members of the same object, so a fixture must stay where it was
  // built; a copy would still point into the first one.
  EnglishWordInfo readInfo{}, peruseInfo{};
  short codes[2] = {17, 23};
  WordEnglish readWords[1]{};
  WordEnglish peruseWords[3]{};
  WordTranslation translations[3]{};
  WordSense sense{};
  WordNode entry{};
  PrsFrame reading{};
  PrsNode node{};

  explicit VerbFixture(int pos = 33) {
    readInfo.text = "read";
    readInfo.pos = 71;
    peruseInfo.text = "peruse";
    peruseInfo.pos = 71;
    peruseInfo.forms = "";
    peruseInfo.countability = 4;
    readWords[0].info = &readInfo;
    peruseWords[0].info = &peruseInfo;
    peruseWords[0].generationCount = 2;
    peruseWords[0].generation = codes;
    peruseWords[1].caseNo = 2;  // the object
    peruseWords[2].caseNo = 9;  // no such slot: not recorded
    translations[0] = {0, 0, nullptr, 1, readWords};
    translations[1] = {0, 0, nullptr, 3, peruseWords};
    // Two of the three translations are in use; the third stays zeroed as the place that lrnRecall
    // fills.
    sense.translationCount = 2;
    sense.translations = translations;
    entry.head = "読む";
    entry.pos = static_cast<short>(pos);
    entry.type = 1;
    entry.senseCount = 1;
    entry.senses = &sense;
    reading.sense = &sense;
    reading.slotCount = 2;
    reading.slots[0].slotClass = 1;
    reading.slots[0].categoryCount = 1;
    reading.slots[0].categories[0] = 66;
    reading.slots[0].particleCount = 1;
    reading.slots[0].particles[0] = 257;
    reading.slots[0].sourceSlot = 1;
    reading.slots[1].slotClass = 2;
    reading.slots[1].particleCount = 1;
    reading.slots[1].particles[0] = 258;
    reading.slots[1].sourceSlot = 2;
    node.state = PRS_IN_USE;
    node.phrase.word = &entry;
    node.readings = &reading;
    node.readingCount = 1;
  }
};

class Learning : public ::testing::Test {
 protected:
  void SetUp() override {
    lrnSetSourceLookup(systemSource);
    path_ = dir_.file("learn.dic");
    // The file does not exist yet, and opening it still gives 0, unlike a path whose folder is
    // missing.
    ASSERT_EQ(lrnOpenRead(path_.c_str()), 0);
  }
  void TearDown() override {
    lrnClose();
    lrnSetSourceLookup(nullptr);
    memWorkFree();
  }
  void restart() {
    // With the store closed and opened again, what is recalled has to come from the file.
    lrnClose();
    ASSERT_EQ(lrnOpenRead(path_.c_str()), 0);
  }
  TempDir dir_;
  std::string path_;
};

TEST(LearnKey, VerbCarriesSlotsNounDoesNot) {
  VerbFixture verb;
  char key[kLrnKeyMax];
  ASSERT_EQ(lrnFormatKey(&verb.entry, &verb.reading, key), 1);
  // The head, then pos and type as (33,1), then each slot with its number, category and particle:
  // the first gives /1,H,257 and the second, which has no category, /2,258.
  EXPECT_STREQ(key, "読む(33,1)/1,H,257/2,258/");
  verb.reading.readingCode = 0x7001;
  ASSERT_EQ(lrnFormatKey(&verb.entry, &verb.reading, key), 1);
  EXPECT_STREQ(key, "読む(33,1)P/1,H,257/2,258/");
  VerbFixture noun(16);
  ASSERT_EQ(lrnFormatKey(&noun.entry, &noun.reading, key), 1);
  EXPECT_STREQ(key, "読む(16,1)");
  EXPECT_EQ(lrnFormatKey(nullptr, &noun.reading, key), 0);
  EXPECT_EQ(lrnFormatKey(&noun.entry, nullptr, key), 0);
}

TEST(LearnStrings, DupMarksMissingAndEmpty) {
  // The one-character strings "\1" and "\2" stand for a null pointer and an empty string, so the
  // two can be told apart in text. Longer text is cut: the 400 letters below come back as 255.
  EXPECT_EQ(lrnDupString("\1"), nullptr);
  EXPECT_STREQ(lrnDupString("\2"), "");
  EXPECT_STREQ(lrnDupString("word"), "word");
  std::string longText(400, 'a');
  EXPECT_EQ(std::string(lrnDupString(longText.c_str())).size(), 255u);
  memWorkFree();
}

TEST_F(Learning, LearnedChoiceSurvivesRestartAndIsForgotten) {
  {
    VerbFixture f;
    f.node.readingMarks[0] = 1;
    EXPECT_EQ(lrnLearn(&f.node), 1);
  }
  restart();
  VerbFixture g;
  EXPECT_EQ(lrnRecall(&g.node), 1);
  // The translation chosen was 1, but the mark is 2, the index of the place that now holds the
  // recalled words.
  EXPECT_EQ(g.node.readingMarks[0], 2);
  EXPECT_EQ(g.node.readingMarkBytes[1], 1);  // chosen by the user
  EXPECT_EQ(g.node.readingMarkBytes[2], 1);  // learned place filled
  EXPECT_EQ(g.node.readingMarkBytes[0], 0);  // the relative-word byte is left alone
  const WordTranslation& t = g.sense.translations[2];
  ASSERT_EQ(t.wordCount, 2);  // the slot-9 word was not recorded
  ASSERT_NE(t.words[0].info, nullptr);
  EXPECT_STREQ(t.words[0].info->text, "peruse");
  EXPECT_STREQ(t.words[0].info->forms, "");
  EXPECT_EQ(t.words[0].info->countability, 4);
  ASSERT_EQ(t.words[0].generationCount, 2);
  EXPECT_EQ(t.words[0].generation[1], 23);
  EXPECT_EQ(t.words[1].caseNo, 2);
  EXPECT_EQ(t.words[1].info, nullptr);
  EXPECT_STREQ(g.sense.translations[0].words[0].info->text, "read");

  EXPECT_EQ(lrnForget(&g.node), 0);
  EXPECT_EQ(g.node.readingMarks[0], 0);
  // The first forget removed the record, so a second has nothing to find; the fresh node below
  // shows that the record itself is gone and not just this node's mark.
  EXPECT_EQ(lrnForget(&g.node), common::kErrEntryNotFound);
  VerbFixture h;
  EXPECT_EQ(lrnRecall(&h.node), 0);
  EXPECT_EQ(h.node.readingMarks[0], 0);
}

TEST_F(Learning, SecondLearnReplacesFirstAndContextMatters) {
  VerbFixture f;
  f.node.readingMarks[0] = 1;
  ASSERT_EQ(lrnLearn(&f.node), 1);
  f.node.readingMarks[0] = 0;
  ASSERT_EQ(lrnLearn(&f.node), 1);
  VerbFixture g;
  ASSERT_EQ(lrnRecall(&g.node), 1);
  EXPECT_STREQ(g.sense.translations[2].words[0].info->text, "read");
  // Another particle in the first slot is another key.
  VerbFixture other;
  other.reading.slots[0].particles[0] = 259;
  EXPECT_EQ(lrnRecall(&other.node), 0);
}

TEST_F(Learning, NothingLearnedWithoutSourceOrNode) {
  VerbFixture f;
  lrnSetSourceLookup(noSource);
  EXPECT_EQ(lrnLearn(&f.node), 0);
  // Put back first, so that the next 0 comes from the node's state and not from the missing
  // source.
  lrnSetSourceLookup(systemSource);
  f.node.state = PRS_FREE;
  EXPECT_EQ(lrnLearn(&f.node), 0);
  EXPECT_EQ(lrnForget(&f.node), common::kErrOther);
  EXPECT_EQ(lrnLearn(nullptr), 0);
  EXPECT_EQ(lrnRecall(nullptr), 0);
}

TEST(LearnStore, FailedOpenIsRetriedOnNextLearn) {
  TempDir dir;
  lrnSetSourceLookup(systemSource);
  std::string folder = dir.file("later");
  std::string path = folder + "/learn.dic";
  // The folder is missing, so the open fails, but the path is kept: once the folder exists,
  // lrnLearn opens the store itself.
  EXPECT_EQ(lrnOpenRead(path.c_str()), common::kErrLearnDict);
  EXPECT_EQ(lrnIsReady(), 0);
  EXPECT_EQ(lrnClose(), -1);
  std::filesystem::create_directory(folder);
  VerbFixture f;
  f.node.readingMarks[0] = 1;
  EXPECT_EQ(lrnLearn(&f.node), 1);
  EXPECT_EQ(lrnIsReady(), 1);
  EXPECT_EQ(lrnClose(), 0);
  // Closed on purpose: a learn does not reopen it.
  EXPECT_EQ(lrnLearn(&f.node), 0);
  EXPECT_EQ(lrnClose(), -1);
  lrnSetSourceLookup(nullptr);
  memWorkFree();
}

TEST(LearnStore, DamagedValuesRecallNothingOrWholeWords) {
  TempDir dir;
  lrnSetSourceLookup(systemSource);
  std::string path = dir.file("learn.dic");
  struct Case {
    std::string value;
    int result;
    int words;
  };
  // Fields end in "\b". A value that breaks off or goes out of range within its first word recalls
  // nothing; whole words before a later cut are kept.
  const Case cases[] = {
      {"", 0, 0},                                     // no fields
      {"unknown\b0\b0\b1\b0\b0\b", 0, 0},             // dictionary not consulted
      {"!@#$\b0\b", 0, 0},                            // cut before the restriction count
      {"!@#$\b0\b0\b1\b0\b3\b5\b", 0, 0},             // generation codes cut short
      {"!@#$\b0\b0\b0\b1\bword\b71\b", 0, 0},         // info cut short
      {"!@#$\b0\b99999\b", 0, 0},                     // number out of range
      {"!@#$\b0\b0\b1\b0\b0\b2\b1\b", 1, 1},         // one whole word, then a cut one
      {"!@#$\b0\b0\b1\b0\b-1\b2\b0\b0\b", 1, 1},     // a slot placeholder is stepped over
      {"!@#$\b0\b0\b1\b0\b0\bno separator", 1, 1},    // trailing bytes without "\b"
  };
  for (const Case& c : cases) {
    // Built anew for each case, because a recall fills the third translation and sets the mark.
    VerbFixture f;
    char key[kLrnKeyMax];
    ASSERT_EQ(lrnFormatKey(&f.entry, &f.reading, key), 1);
    int store = kvsOpen(KVS_UNIQUE, path.c_str(), nullptr, 4096, nullptr, nullptr, 1200, 65536, 0);
    ASSERT_GE(store, 0);
    // Bypasses lrnLearn to put damaged text under the key that lrnRecall forms for the same
    // reading. The key is the same in each round, so the value replaces the previous one.
    ASSERT_EQ(kvsInsert(store, key, lrnKeyLength(key), c.value.c_str(), static_cast<int>(c.value.size()) + 1), 0);
    ASSERT_EQ(kvsClose(store), 0);
    ASSERT_EQ(lrnOpenRead(path.c_str()), 0);
    EXPECT_EQ(lrnRecall(&f.node), c.result) << c.value;
    if (c.result) {
      EXPECT_EQ(f.sense.translations[2].wordCount, c.words) << c.value;
    }
    lrnClose();
  }
  lrnSetSourceLookup(nullptr);
  memWorkFree();
}

}  // namespace
