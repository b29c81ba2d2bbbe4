// The reference dictionaries built from a few EDICT lines: headwords in both
// directions, homographs by part of speech, common words first, and a walk
// of each built file that meets its keys in order with consistent counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "dict/refdic.h"
#include "dict/examdic.h"
#include "dicbuild/refbuild.h"
#include "test_dic.h"
#include "test_util.h"
#include "wordnet_fixture.h"
#include <cstring>

namespace {

using namespace dicbuild;

// The literals are passed through sjisToUtf8 first, so the builder receives its lines as UTF-8.
std::vector<std::string> utf8Lines(std::initializer_list<const char*> sjis) {
  std::vector<std::string> v;
  for (const char* s : sjis) {
    std::string u;
    sjisToUtf8(s, u);
    v.push_back(u);
  }
  return v;
}

// Sense counts for nouns (0) and verbs (1). They decide which homograph comes first: bank has 10
// as a noun and 8 as a verb, run has 16 and 41. Phrases are joined with an underscore, as in
// live_on.
WordNetSenses senses() {
  WordNetSenses wn;
  wn.addIndex(0, "bank n 10\nbook n 11\nlove n 6\neye n 5\nembankment n 1\nrun n 16\n");
  wn.addIndex(1, "bank v 8\neat v 6\ndeposit v 4\nrun v 41\nlive_on v 2\n");
  return wn;
}

// Walks a built file: keys never go backwards, and the count byte of each
// headword's first key covers exactly the records under it.
void walk(dict::CRefDic& d, long records, long headwords, std::function<int(const char*, const char*)> cmp) {
  ASSERT_EQ(d.First(), 1);
  std::string prev;
  long recs = 0, heads = 0, expect = 0, inHead = 0;
  do {
    ASSERT_EQ(d.ReadKey(), 0);
    const std::string& k = d.KeyBuffer();
    // The key buffer holds more than the text, so the copy stops at the first NUL.
    std::string text(k.c_str());
    ++recs;
    // A key that compares equal to the previous one belongs to the same headword; a different one
    // closes the previous headword and checks its total.
    if (heads == 0 || cmp(prev.c_str(), text.c_str()) != 0) {
      if (heads > 0) {
        EXPECT_EQ(inHead, expect) << prev;
      }
      ASSERT_TRUE(heads == 0 || cmp(prev.c_str(), text.c_str()) < 0) << prev << " / " << text;
      ++heads;
      // The count byte follows the NUL of the text, hence the + 1. It is read at the first key
      // only: for たべる it must say 2, and two keys must then follow before the headword changes.
      expect = static_cast<unsigned char>(k[text.size() + 1]);
      inHead = 0;
    }
    ++inHead;
    ASSERT_TRUE(d.ReadRecord()) << text;
    prev = text;
  } while (d.Next() == 1);
  // No later key closes the last headword, so its count is checked after the loop.
  EXPECT_EQ(inHead, expect);
  EXPECT_EQ(recs, records);
  EXPECT_EQ(heads, headwords);
}

class RefBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/refbuild.XXXXXX";
    dir_ = mkdtemp(tmpl);
    lines_ = utf8Lines({
        "　？？？ /EDICT, EDICT_SUB(P), EDICT2 Japanese-English Electronic Dictionary Files/Copyright Electronic "
        "Dictionary Research & Development Group - 2011/",
        "食べる [たべる] /(v1,vt) to eat/to live on (e.g. on a salary)/(P)/",
        "喰べる [たべる] /(v1,vt) to eat/",
        "銀行 [ぎんこう] /(n) bank/(P)/",
        "土手 [どて] /(n) bank (of a river)/embankment/",
        "預ける [あずける] /(v1,vt) to bank/to deposit/",
        "本 [ほん] /(n) book/(P)/",
        "愛 [あい] /(n) love/(P)/",
        "アイ /(n) eye/",
        "走る [はしる] /(v5r,vi) to run/(P)/",
        "run [ラン] /(n) run/",
    });
    opt_.waeiTitle = "和英 EDICT (CC BY-SA 3.0)";
    opt_.eiwaTitle = "英和 EDICT (CC BY-SA 3.0)";
    std::string err;
    ASSERT_TRUE(buildReferenceDictionaries(lines_, senses(), dir_ + "/waei", dir_ + "/eiwa", opt_, waei_, eiwa_, err))
        << err;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
  std::vector<std::string> lines_;
  RefBuildOptions opt_;
  RefBuildReport waei_, eiwa_;
};

TEST_F(RefBuild, EnglishHeadwordsByPartOfSpeech) {
  dict::CEiwaDic d;
  ASSERT_EQ(d.Open(dir_ + "/eiwa", dict::CRefDic::kRead), 0);
  EXPECT_EQ(d.Title(), "英和 EDICT (CC BY-SA 3.0)");
  // Find returns the number of records under the headword and leaves the dictionary on the first,
  // which ReadRecord reads; Next then moves to the second.
  ASSERT_EQ(d.Find("bank"), 2);  // the noun (10 senses) before the verb (8)
  auto noun = d.ReadRecord();
  ASSERT_TRUE(noun);
  EXPECT_EQ(noun->GetJoinedForms(), "bank");
  ASSERT_GE(noun->Fields().size(), 3u);
  // The first field names the part of speech and the Japanese words follow, one to a field.
  EXPECT_STREQ(noun->Fields()[0].text, "【名詞】");
  EXPECT_STREQ(noun->Fields()[1].text, "銀行《ぎんこう》 bank");  // the common word first
  EXPECT_STREQ(noun->Fields()[2].text, "土手《どて》 bank");
  ASSERT_EQ(d.Next(), 1);
  auto verb = d.ReadRecord();
  ASSERT_TRUE(verb);
  // The second homograph carries its number in the joined form, while the first stands bare.
  EXPECT_EQ(verb->GetJoinedForms(), "bank[2]");
  EXPECT_STREQ(verb->Fields()[1].text, "預ける《あずける》 to bank");
  ASSERT_EQ(d.Find("eat"), 1);
  auto eat = d.ReadRecord();
  ASSERT_TRUE(eat);
  // Both verbs mean to eat, and 食べる comes first because its line is marked (P).
  EXPECT_STREQ(eat->Fields()[1].text, "食べる《たべる》 to eat");
  EXPECT_STREQ(eat->Fields()[2].text, "喰べる《たべる》 to eat");
  // "live on (e.g. on a salary)" is a phrase WordNet knows.
  EXPECT_EQ(d.Find("live on"), 1);
  // run: the verb (41 senses) before the noun.
  ASSERT_EQ(d.Find("run"), 2);
  auto run = d.ReadRecord();
  ASSERT_TRUE(run);
  EXPECT_STREQ(run->Fields()[0].text, "【動詞】");
}

TEST_F(RefBuild, JapaneseHeadwordsBySpellingAndReading) {
  dict::CWaeiDic d;
  ASSERT_EQ(d.Open(dir_ + "/waei", dict::CRefDic::kRead), 0);
  // 食べる and 喰べる share this reading, so it leads to two records, while a spelling such as 喰べる leads
  // to one.
  ASSERT_EQ(d.Find("たべる"), 2);
  auto e = d.ReadRecord();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetJoinedForms(), "食べる《たべる》");
  ASSERT_GE(e->Fields().size(), 3u);
  EXPECT_EQ(e->Fields()[0].type, 20);
  EXPECT_STREQ(e->Fields()[0].text, "(v1,vt)");
  // Glosses of one sense are joined with semicolons behind the sense number, and the (P) mark does
  // not appear among them.
  EXPECT_STREQ(e->Fields()[1].text, "1. to eat; to live on (e.g. on a salary)");
  EXPECT_EQ(e->Fields().back().type, 80);
  ASSERT_EQ(d.Find("喰べる"), 1);
  ASSERT_EQ(d.Find("あい"), 2);  // 愛 (common) and アイ
  e = d.ReadRecord();
  ASSERT_TRUE(e);
  // The hiragana search also reaches アイ; 愛 is read first because it is the one marked common.
  EXPECT_EQ(e->GetJoinedForms(), "愛《あい》");
}

TEST_F(RefBuild, WalksMeetKeysInOrderWithConsistentCounts) {
  {
    dict::CWaeiDic d;
    ASSERT_EQ(d.Open(dir_ + "/waei", dict::CRefDic::kRead), 0);
    // The walk has to use the ordering that belongs to the file, as the Japanese and English
    // comparisons can treat the same pair of keys differently.
    walk(d, waei_.keys, waei_.headwords, dict::refCompareJapanese);
  }
  dict::CEiwaDic d;
  ASSERT_EQ(d.Open(dir_ + "/eiwa", dict::CRefDic::kRead), 0);
  walk(d, eiwa_.keys, eiwa_.headwords, dict::refCompareEnglish);
  // The header line is not counted, which leaves ten entries. This differs from the number of
  // keys, since a word can be listed under its spelling and its reading.
  EXPECT_EQ(waei_.records, 10);
  EXPECT_EQ(waei_.skipped.size(), 0u);
}

TEST_F(RefBuild, SameInputSameBytes) {
  // The bytes are read before the second build, which writes to the same paths.
  std::string first = test::readFile(dir_ + "/waei.wex") + test::readFile(dir_ + "/eiwa.ewd");
  RefBuildReport a, b;
  std::string err;
  ASSERT_TRUE(buildReferenceDictionaries(lines_, senses(), dir_ + "/waei", dir_ + "/eiwa", opt_, a, b, err));
  EXPECT_EQ(test::readFile(dir_ + "/waei.wex") + test::readFile(dir_ + "/eiwa.ewd"), first);
}

TEST_F(RefBuild, FailedBuildKeepsTheOldFiles) {
  std::string before = test::readFile(dir_ + "/waei.wed");
  RefBuildReport a, b;
  std::string err;
  // The English side cannot be written: nothing is renamed into place.
  EXPECT_FALSE(buildReferenceDictionaries(lines_, senses(), dir_ + "/waei", dir_ + "/missing/eiwa", opt_, a, b, err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(test::readFile(dir_ + "/waei.wed"), before);
  // grep exits with 0 when it finds a match, so any other status means that no file with "part" in
  // its name was left behind.
  EXPECT_NE(std::system(("ls " + dir_ + " | grep -q part").c_str()), 0);
}

}  // namespace

namespace {

using namespace dicbuild;

class ExamBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/exambuild.XXXXXX";
    dir_ = mkdtemp(tmpl);
    test::MiniWordNet wn;
    wn.nounExc += "saws saw\n";
    wn.verbExc += "saw see\nseen see\n";
    // The word saw is ambiguous: a noun with 3 senses, a verb with 2, and a past form of see,
    // which has 24. The high count lets the test expect see.
    wn.indexNoun += "saw n 3 0 3 0 00000000\ncat n 8 0 8 0 00000000\n";
    wn.indexVerb += "see v 24 0 24 0 00000000\nsaw v 2 0 2 0 00000000\nsit v 10 0 10 0 00000000\n";
    wn.verbExc += "sat sit\n";
    wn.writeTo(dir_);
    test::writeFile(dir_ + "/index.adv", "");
    std::string err;
    ASSERT_TRUE(buildEseg(dir_, dir_ + "/eseg", rep_, err)) << err;
    std::string skx = dir_ + "/eseg.skx", skd = dir_ + "/eseg.skd";
    // The index files are set for the library as a whole and keyExtractEnglish takes no path, so
    // this must happen before keys is called.
    ASSERT_EQ(dict::keySetIndexFiles(skx.c_str(), skd.c_str()), 1);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  // Returns the keys extracted from a text, joined with blanks. The library packs them one after
  // another, each ending in NUL: for cat and sit the second starts at offset 4. An error gives a
  // text that matches no expected result.
  std::string keys(const char* text) {
    char buf[512];
    int count = 0, len = sizeof buf;
    if (dict::keyExtractEnglish(text, &count, &len, buf) < 0) return "<error>";
    std::string s;
    for (int i = 0, at = 0; i < count; ++i) {
      s += std::string(i ? " " : "") + (buf + at);
      at += static_cast<int>(std::strlen(buf + at)) + 1;
    }
    return s;
  }
  std::string dir_;
  EsegReport rep_;
};

TEST_F(ExamBuild, WordFormsReachTheirBaseForms) {
  struct Case {
    const char *text, *keys;
  } cases[] = {
      {"The cats sat.", "cat sit"},       {"The mice went", "mouse go"},     {"books ran swimming", "book run swim"},
      {"I saw it", "i see it"},           {"data", "data"},                  {"better teeth", "good tooth"},
  };
  for (const Case& c : cases) EXPECT_EQ(keys(c.text), c.keys) << c.text;
  EXPECT_GT(rep_.forms, 20);
  EXPECT_GE(rep_.keptAsLemma, 1);  // data stays data
}

TEST_F(ExamBuild, CorpusFromExpressions) {
  std::string install = dir_ + "/install";
  // A failed ASSERT inside the helper would only leave the helper; this wrapper makes it end the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install));
  std::vector<std::string> lines = utf8Lines({
      "犬が走る [いぬがはしる] /(exp) the dog runs/a dog is running/",
      "猫 [ねこ] /(n) cat/",
      "猫を借りる [ねこをかりる] /(exp,id) to borrow a cat/",
  });
  CorpusReport rep;
  std::string err;
  ASSERT_TRUE(buildCorpus(lines, install, dir_ + "/eseg", dir_ + "/corpus", 7, rep, err)) << err;
  // Only the two (exp) lines become examples; the plain noun 猫 does not.
  EXPECT_EQ(rep.examples, 2);
  dict::CExamDic d;
  ASSERT_EQ(d.OpenRead(dir_ + "/corpus", false), 0);
  // The 7 passed to buildCorpus is stored as the creation time. A fixed value is what allows the
  // byte comparison at the end.
  EXPECT_EQ(d.CreationTime(), 7u);
  // A record has to contain every key given. Japanese and English keys may be mixed, as in the
  // search for 猫, borrow and cat below.
  auto hits = d.Search({"犬", "走る"});
  ASSERT_EQ(hits.size(), 1u);
  auto e = d.ReadRecordAt(hits[0]);
  ASSERT_TRUE(e);
  // The first gloss becomes the English side, and the reading from the brackets becomes the note.
  EXPECT_STREQ(e->english, "the dog runs");
  ASSERT_TRUE(e->note);
  EXPECT_STREQ(e->note, "いぬがはしる");
  EXPECT_EQ(d.Search({"dog", "run"}).size(), 1u);
  EXPECT_EQ(d.Search({"猫", "borrow", "cat"}).size(), 1u);
  // Same input, same bytes.
  std::string first = test::readFile(dir_ + "/corpus.cdt") + test::readFile(dir_ + "/corpus.cbx");
  ASSERT_TRUE(buildCorpus(lines, install, dir_ + "/eseg", dir_ + "/corpus", 7, rep, err)) << err;
  EXPECT_EQ(test::readFile(dir_ + "/corpus.cdt") + test::readFile(dir_ + "/corpus.cbx"), first);
}

}  // namespace
