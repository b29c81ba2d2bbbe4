/*
 * Writes small dictionaries to a temporary folder, opens them and checks the English forms that
 * result: verb forms, plurals, degrees, pronoun cases and the choice between a and an. The work
 * has two steps: wfGetWordClass or wfLookup turns a word and a letter for its part of speech into
 * rule numbers and an article class, then the inflecting functions apply those numbers to the end
 * of the word. Words without an entry get rules chosen by their spelling. The open dictionary is
 * shared by the whole process, so tests that need one open it first and close it when done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/err.h"
#include "engine/wf.h"
#include "test_support.h"
#include "wf_test_support.h"

namespace {

// Irregular words carry their rule numbers; regular ones are left to the
// fall-back rules unless listed.
std::vector<GendicWord> smallDictionary() {
  // An entry has a word, a letter, an article class and four rule numbers, where 0 leaves the word
  // as it is. For G they serve past, participle, present and ing in that order: run has 13, 0, 2,
  // 4 for ran, run, runs, running. K uses the first two, for comparative and superlative.
  return {
      {"child", 'A', 0, {8, 0, 0, 0}},
      {"go", 'G', 0, {90, 98, 1, 1}},
      {"run", 'A', 0, {2, 0, 0, 0}},
      {"run", 'G', 0, {13, 0, 2, 4}},
      {"run", 'K', 0, {0, 0, 0, 0}},
      {"good", 'K', 0, {7, 7, 0, 0}},
      {"stop", 'G', 0, {4, 4, 2, 4}},
      {"big", 'K', 0, {4, 4, 0, 0}},
      {"make", 'G', 0, {10, 10, 2, 2}},
      {"hour", 'A', 2, {2, 0, 0, 0}},
      {"honest", 'K', 2, {0, 0, 0, 0}},
      {"ice cream", 'A', 0, {2, 0, 0, 0}},
      {"man", 'A', 0, {15, 0, 0, 0}},
      {"i", 'C', 2, {0, 2, 1, 3}},
      {"he", 'C', 0, {0, 10, 9, 9}},
  };
}

class WfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeGendic(dir_.path(), buildGendic(smallDictionary())));
    ASSERT_EQ(wfOpenGendic((dir_.path() + "/").c_str()), 0);
  }
  void TearDown() override { wfCloseGendic(); }

  // Ignores whether the word was found, because wfGetWordClass fills in fall-back rules if it was
  // not. The last argument, 1, also allows a phrase to be found by its last words.
  static std::string form(const char* word, char letter, int form, int number, int person) {
    WordClass c;
    wfGetWordClass(word, letter, &c, 1);
    char out[kWfOutSize];
    wfInflect(word, c.rules, form, number, person, out);
    return out;
  }
  static std::string plural(const char* word) {
    WordClass c;
    wfGetWordClass(word, 'A', &c, 1);
    char out[kWfOutSize];
    wfPlural(word, c.rules, 2, out);
    return out;
  }
  static std::string degree(const char* word, int d) {
    WordClass c;
    wfGetWordClass(word, 'K', &c, 1);
    char out[kWfOutSize];
    wfCompare(word, c.rules, d, out);
    return out;
  }
  static std::string article(const char* word, char letter) {
    WordClass c;
    wfGetWordClass(word, letter, &c, 1);
    return c.articleClass == 2 ? "an" : "a";
  }

  TempDir dir_;
};

TEST_F(WfTest, VerbForms) {
  struct Case {
    const char* word;
    // In the present only the third person singular takes an ending, and a number of 0 counts as
    // singular. Number 3 is out of range and gives the plain word even in the past.
    int form, number, person;
    const char* expected;
  } cases[] = {
      {"go", WF_FORM_PAST, 1, 1, "went"},         {"go", WF_FORM_PARTICIPLE, 1, 1, "gone"},
      {"go", WF_FORM_ING, 1, 1, "going"},         {"go", WF_FORM_PRESENT, 1, 3, "goes"},
      {"go", WF_FORM_PRESENT, 2, 3, "go"},        {"go", WF_FORM_PRESENT, 1, 1, "go"},
      {"go", WF_FORM_PRESENT, 0, 3, "goes"},      {"go", WF_FORM_BASE, 1, 3, "go"},
      {"go", WF_FORM_PAST, 3, 1, "go"},           {"run", WF_FORM_PAST, 1, 1, "ran"},
      {"run", WF_FORM_PARTICIPLE, 1, 1, "run"},   {"run", WF_FORM_ING, 1, 1, "running"},
      {"run", WF_FORM_PRESENT, 1, 3, "runs"},     {"stop", WF_FORM_PAST, 1, 1, "stopped"},
      {"stop", WF_FORM_PARTICIPLE, 1, 1, "stopped"}, {"stop", WF_FORM_ING, 1, 1, "stopping"},
      {"stop", WF_FORM_PRESENT, 1, 3, "stops"},   {"study", WF_FORM_PAST, 1, 1, "studied"},
      {"study", WF_FORM_PARTICIPLE, 1, 1, "studied"}, {"study", WF_FORM_ING, 1, 1, "studying"},
      {"study", WF_FORM_PRESENT, 1, 3, "studies"}, {"make", WF_FORM_PAST, 1, 1, "made"},
      {"make", WF_FORM_ING, 1, 1, "making"},      {"box", WF_FORM_PAST, 1, 1, "boxed"},
      {"box", WF_FORM_PRESENT, 1, 3, "boxes"},    {"love", WF_FORM_PAST, 1, 1, "loved"},
      {"love", WF_FORM_ING, 1, 1, "loving"},      {"walk", WF_FORM_PRESENT, 1, 3, "walks"},
      {"walk", WF_FORM_ING, 1, 1, "walking"},     {"play", WF_FORM_PAST, 1, 1, "played"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(form(c.word, 'G', c.form, c.number, c.person), c.expected)
        << c.word << " form " << c.form << " number " << c.number << " person " << c.person;
}

TEST_F(WfTest, BeForms) {
  struct Case {
    int form, number, person;
    const char* expected;
  } cases[] = {
      {1, 1, 1, "am"},   {1, 1, 2, "are"},   {1, 1, 3, "is"},     {1, 2, 1, "are"},   {1, 2, 3, "are"},
      {1, 0, 3, "is"},   {1, 0, 0, "is"},    {2, 1, 1, "was"},    {2, 1, 2, "were"},  {2, 2, 3, "were"},
      {2, 0, 0, "was"},  {3, 1, 1, "been"},  {4, 2, 1, "being"},  {9, 1, 1, "be"},    {5, 1, 1, "be"},
      {-1, 1, 1, "is"},  {1, 3, 1, "be"},
  };
  for (const Case& c : cases) {
    char out[kWfOutSize];
    // be needs no rule numbers, so a null pointer is allowed. A person of 0 is taken as third.
    // Form -1 gives is even for person 1, where the present form gives am.
    wfInflect("be", nullptr, c.form, c.number, c.person, out);
    EXPECT_STREQ(out, c.expected) << c.form << " " << c.number << " " << c.person;
  }
}

TEST_F(WfTest, NounAndAdjectiveForms) {
  struct Case {
    const char* word;
    int kind;  // 0 plural, 1 comparative, 2 superlative
    const char* expected;
  } cases[] = {
      {"child", 0, "children"}, {"box", 0, "boxes"},   {"city", 0, "cities"}, {"day", 0, "days"},
      {"man", 0, "men"},        {"study", 0, "studies"}, {"stop", 0, "stops"}, {"hour", 0, "hours"},
      {"x", 0, "xs"},           {"good", 1, "better"}, {"good", 2, "best"},   {"big", 1, "bigger"},
      {"big", 2, "biggest"},    {"tall", 1, "tall"},   {"tall", 2, "tall"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.kind == 0 ? plural(c.word) : degree(c.word, c.kind), c.expected) << c.word << " " << c.kind;
  char out[kWfOutSize];
  // Number 1 and degree 3 select no rule, so both words come back unchanged whatever the rules
  // hold.
  const short rules[4] = {8, 0, 0, 0};
  wfPlural("child", rules, 1, out);
  EXPECT_STREQ(out, "child");
  wfCompare("good", rules, 3, out);
  EXPECT_STREQ(out, "good");
}

TEST_F(WfTest, PronounCaseForms) {
  struct Case {
    const char* word;
    int caseIndex;
    const char* expected;
  } cases[] = {{"i", 2, "me"}, {"i", 3, "my"}, {"i", 4, "mine"}, {"i", 1, "i"},
               {"he", 2, "him"}, {"he", 3, "his"}, {"he", 0, "he"}, {"he", 5, "he"}};
  for (const Case& c : cases) {
    WordClass wc;
    // The result is 1 for a word with an entry and 0 for fall-back rules. Cases 1 to 4 use
    // rules[0] to rules[3]: case 2 of i takes rule 2 and gives me. Cases 0 and 5 lie outside and
    // return the word.
    ASSERT_EQ(wfGetWordClass(c.word, 'C', &wc, 0), 1) << c.word;
    char out[kWfOutSize];
    wfCaseForm(c.word, wc.rules, c.caseIndex, out);
    EXPECT_STREQ(out, c.expected) << c.word << " " << c.caseIndex;
  }
}

TEST_F(WfTest, ArticleChoice) {
  struct Case {
    // hour and honest take an because of class 2 in their entries; spelling alone would give a, as
    // for house. unit, one, euro and university begin with a vowel letter but a consonant sound,
    // and the spelling rules must know that.
    const char* word;
    char letter;
    const char* expected;
  } cases[] = {
      {"hour", 'A', "an"},  {"honest", 'K', "an"}, {"house", 'A', "a"},  {"apple", 'A', "an"},
      {"egg", 'A', "an"},   {"idea", 'A', "an"},   {"owl", 'A', "an"},   {"uncle", 'A', "an"},
      {"unit", 'A', "a"},   {"one", 'A', "a"},     {"euro", 'A', "a"},   {"university", 'A', "a"},
      {"Apple", 'A', "an"}, {"child", 'A', "a"},   {"box", 'A', "a"},    {"", 'A', "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(article(c.word, c.letter), c.expected) << c.word;
}

TEST_F(WfTest, LookupTakesTheEntryOfTheRequestedLetter) {
  WordClass c;
  // run is listed three times, and the first rule number shows which entry was taken. A rule of 0
  // is valid, so only the return value tells found from not found. ru and runs must miss, since
  // neither a prefix nor a longer word counts as a match.
  ASSERT_EQ(wfLookup("run", 'G', 0, &c), 1);
  EXPECT_EQ(c.rules[0], 13);
  ASSERT_EQ(wfLookup("run", 'A', 0, &c), 1);
  EXPECT_EQ(c.rules[0], 2);
  ASSERT_EQ(wfLookup("run", 'K', 0, &c), 1);
  EXPECT_EQ(c.rules[0], 0);
  EXPECT_EQ(wfLookup("run", 'C', 0, &c), 0);
  EXPECT_EQ(wfLookup("ru", 'G', 0, &c), 0);
  EXPECT_EQ(wfLookup("runs", 'G', 0, &c), 0);
}

TEST_F(WfTest, FallBackRulesForUnknownWords) {
  struct Case {
    const char* word;
    char letter;
    // The rules are usable although the result is 0. A final y after a consonant gives rule 3, as
    // in city, but day gets the regular 2. Upper case makes no difference. The one-letter word e
    // is treated like walk, not like love.
    short rules[4];
  } cases[] = {
      {"box", 'A', {1, 0, 0, 0}},  {"city", 'A', {3, 0, 0, 0}}, {"day", 'A', {2, 0, 0, 0}},
      {"s", 'A', {2, 0, 0, 0}},    {"fuzz", 'A', {1, 0, 0, 0}}, {"CITY", 'A', {3, 0, 0, 0}},
      {"love", 'G', {2, 2, 2, 2}}, {"fix", 'G', {1, 1, 1, 1}},  {"study", 'G', {3, 3, 3, 1}},
      {"play", 'G', {1, 1, 2, 1}}, {"e", 'G', {1, 1, 2, 1}},    {"walk", 'G', {1, 1, 2, 1}},
      {"tall", 'K', {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    WordClass wc;
    EXPECT_EQ(wfGetWordClass(c.word, c.letter, &wc, 0), 0) << c.word;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(wc.rules[k], c.rules[k]) << c.word << " rule " << k;
  }
}

TEST_F(WfTest, TailRetryDropsLeadingWords) {
  WordClass c;
  EXPECT_EQ(wfLookup("ice cream", 'A', 0, &c), 1);
  EXPECT_EQ(wfLookup("vanilla ice cream", 'A', 0, &c), 0);
  EXPECT_EQ(wfLookup("vanilla ice cream", 'A', 1, &c), 1);
  // Three words: whole, then without the first, then the last alone.
  EXPECT_EQ(wfLookup("one tall child", 'A', 1, &c), 1);
  EXPECT_EQ(c.rules[0], 8);
  // Several spaces in a row count as one separator. A trailing space stays part of the tail, so
  // the next look-up finds nothing.
  EXPECT_EQ(wfLookup("one  tall   child", 'A', 1, &c), 1);
  EXPECT_EQ(wfLookup("tall child ", 'A', 1, &c), 0);
  // Rule 8, found for child, is applied to the end of the whole phrase, so little stays in front.
  EXPECT_EQ(plural("little child"), "little children");
}

TEST_F(WfTest, WordsAfterTheLastIndexKeyAreNotFound) {
  WordClass c;
  // Bytes of 0xFF sort after ordinary words when compared as unsigned. The look-up of run at the
  // end shows that these misses do not disturb later searches.
  std::string high(13, static_cast<char>(0xFF));
  EXPECT_EQ(wfLookup(high.c_str(), 'A', 0, &c), 0);
  EXPECT_EQ(wfLookup("zzz", 'A', 0, &c), 0);
  EXPECT_EQ(wfLookup("run", 'G', 0, &c), 1);
}

TEST(WfRuleTest, ApplyRule) {
  struct Case {
    const char* word;
    int set, rule;
    // The result is 0 only for a set that does not exist, 8 or -1 here. A rule number such as 103
    // or -4 still gives 1, and in both cases the word is copied. The same number differs by set:
    // rule 4 makes stopped in set 0 and stopping in set 2. An empty word has no letter to double,
    // so rule 4 leaves just ed.
    int result;
    const char* expected;
  } cases[] = {
      {"stop", 0, 4, 1, "stopped"}, {"study", 0, 3, 1, "studied"},  {"make", 2, 2, 1, "making"},
      {"go", 0, 90, 1, "went"},     {"child", 7, 8, 1, "children"}, {"good", 3, 7, 1, "better"},
      {"good", 4, 7, 1, "best"},    {"we", 6, 5, 1, "us"},          {"stop", 0, 0, 1, "stop"},
      {"stop", 0, 102, 1, "stop"},  {"stop", 0, 103, 1, "stop"},    {"stop", 0, -4, 1, "stop"},
      {"stop", 8, 1, 0, "stop"},    {"stop", -1, 1, 0, "stop"},     {"a", 0, 93, 1, "en"},
      {"", 0, 4, 1, "ed"},          {"go", 5, 24, 1, "eese"},       {"stop", 2, 4, 1, "stopping"},
  };
  for (const Case& c : cases) {
    char out[kWfOutSize];
    EXPECT_EQ(wfApplyRule(c.word, c.set, c.rule, out), c.result) << c.word << " " << c.set << "/" << c.rule;
    EXPECT_STREQ(out, c.expected) << c.word << " " << c.set << "/" << c.rule;
  }
}

TEST(WfRuleTest, OutputIsCutToItsBuffer) {
  char out[6];
  EXPECT_EQ(wfApplyRule("stopwatch", 0, 1, out, sizeof out), 1);
  EXPECT_STREQ(out, "stopw");
  const short rules[4] = {1, 1, 1, 1};
  // Form 4 makes being, and three bytes leave room for two characters and the terminator, so this
  // is a cut form and not the base form.
  wfInflect("be", rules, 4, 1, 1, out, 3);
  EXPECT_STREQ(out, "be");
  std::string longWord(2000, 'a');
  char big[kWfOutSize];
  wfPlural(longWord.c_str(), rules, 2, big);
  EXPECT_EQ(std::string(big), std::string(kWfOutSize - 1, 'a'));
}

TEST(WfOpenTest, OpenErrors) {
  TempDir dir;
  std::string folder = dir.path() + "/";
  // Both files are missing here, and the index is the one reported. The steps below add one file
  // at a time to reach each later error.
  EXPECT_EQ(wfOpenGendic(folder.c_str()), WF_ERR_NO_INDEX);
  std::filesystem::create_directory(dir.file("gendic.idx"));
  EXPECT_EQ(wfOpenGendic(folder.c_str()), WF_ERR_NO_INDEX);
  std::filesystem::remove(dir.file("gendic.idx"));
  // 15 bytes are less than one 16-byte index record, so the index counts as empty.
  ASSERT_TRUE(gendicWriteFile(dir.file("gendic.idx"), std::vector<unsigned char>(15, 0)));
  EXPECT_EQ(wfOpenGendic(folder.c_str()), WF_ERR_EMPTY_INDEX);
  GendicFiles f = buildGendic(smallDictionary());
  ASSERT_TRUE(gendicWriteFile(dir.file("gendic.idx"), f.idx));
  EXPECT_EQ(wfOpenGendic(folder.c_str()), WF_ERR_NO_DIC);
  // A failed open leaves no dictionary open, and a look-up then reports not found.
  EXPECT_EQ(wfIsOpen(), 0);
  WordClass c;
  EXPECT_EQ(wfLookup("run", 'G', 0, &c), 0);
  ASSERT_TRUE(gendicWriteFile(dir.file("gendic.dic"), f.dic));
  EXPECT_EQ(wfOpenGendic(folder.c_str()), 0);
  EXPECT_EQ(wfLookup("run", 'G', 0, &c), 1);
  wfCloseGendic();
}

TEST(WfOpenTest, ReopenReplacesTheDictionary) {
  TempDir a, b;
  ASSERT_TRUE(writeGendic(a.path(), buildGendic({{"alpha", 'A', 0, {1, 0, 0, 0}}})));
  ASSERT_TRUE(writeGendic(b.path(), buildGendic({{"beta", 'A', 0, {1, 0, 0, 0}}})));
  WordClass c;
  ASSERT_EQ(wfOpenGendic((a.path() + "/").c_str()), 0);
  EXPECT_EQ(wfLookup("alpha", 'A', 0, &c), 1);
  // Opened without closing the first folder. alpha must be gone, or the words of two dictionaries
  // would mix.
  ASSERT_EQ(wfOpenGendic((b.path() + "/").c_str()), 0);
  EXPECT_EQ(wfLookup("alpha", 'A', 0, &c), 0);
  EXPECT_EQ(wfLookup("beta", 'A', 0, &c), 1);
  wfCloseGendic();
}

TEST(WfOpenTest, ManyBlocksAllWordsFound) {
  std::vector<GendicWord> words;
  for (int i = 0; i < 3000; ++i) {
    char w[32];
    // The numbers go up in steps of 7, so w00001 is sure to be missing. Every third word becomes a
    // compound, and every fifth also gets a G entry with the same spelling.
    std::snprintf(w, sizeof w, "w%05d%s", i * 7, i % 3 ? "" : " long compound");
    words.push_back({w, 'A', i % 3, {i % 28, 0, 0, 0}});
    if (i % 5 == 0) words.push_back({w, 'G', 0, {i % 103, 1, 2, 3}});
  }
  GendicFiles f = buildGendic(words);
  ASSERT_LT(f.idx.size() / 16, static_cast<size_t>(kWfIndexMax));
  // The data must fill more than 20 blocks of 1024 bytes, so that finding a word depends on
  // choosing the right block through the index.
  ASSERT_GT(f.dic.size() / 1024, 20u);
  TempDir dir;
  ASSERT_TRUE(writeGendic(dir.path(), f));
  ASSERT_EQ(wfOpenGendic((dir.path() + "/").c_str()), 0);
  for (const GendicWord& w : words) {
    WordClass c;
    ASSERT_EQ(wfLookup(w.word.c_str(), w.letter, 0, &c), 1) << w.word << " " << w.letter;
    EXPECT_EQ(c.articleClass, w.articleClass);
    EXPECT_EQ(c.rules[0], w.rules[0]);
  }
  WordClass c;
  EXPECT_EQ(wfLookup("w00001", 'A', 0, &c), 0);
  EXPECT_EQ(wfLookup("w00000", 'G', 0, &c), 0);  // only the compound has a verb entry
  EXPECT_EQ(wfLookup("v", 'A', 0, &c), 0);
  wfCloseGendic();
}

TEST(WfOpenTest, UnreadableBlockIsFatalOnlyInsideATranslation) {
  TempDir dir;
  GendicFiles f = buildGendic({{"alpha", 'A', 0, {1, 0, 0, 0}}, {"beta", 'A', 0, {1, 0, 0, 0}}});
  f.idx[0] = 0;
  f.idx[1] = 50;  // the first record's block lies beyond the file
  ASSERT_TRUE(writeGendic(dir.path(), f));
  ASSERT_EQ(wfOpenGendic((dir.path() + "/").c_str()), 0);
  WordClass c;
  // Opening succeeded, so the bad block shows only now. A plain call treats it as not found, while
  // the same call under errRecover ends with the error code.
  EXPECT_EQ(wfLookup("alpha", 'A', 0, &c), 0);
  EXPECT_EQ(errRecover([&] { return wfLookup("alpha", 'A', 0, &c); }), ERRAPI_WORDFORM_DIC);
  wfCloseGendic();
}

}  // namespace
