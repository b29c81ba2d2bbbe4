// The loanword index: WordNet's lemmas in, the keys their katakana may take
// out; names left out; the program's file and its failures; the check on
// EDICT lines.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dicbuild/loanword.h"
#include "test_util.h"

namespace dicbuild {
namespace {

// Lines of WordNet index files: lemma pos synset_cnt p_cnt [ptrs] sense_cnt tagsense_cnt offsets.
const char* const kIndexNoun =
    "  1 This software and database is being provided to you, the LICENSEE, by\n"
    "padding n 2 1 @ 2 0 00000001 00000002\n"
    "handler n 3 1 @ 3 2 00000003 00000004 00000005\n"
    "large_object n 1 0 1 0 00000006\n"
    "edison n 1 0 1 0 00000007\n"
    "ad n 1 0 1 0 00000008\n"
    "u.s. n 1 0 1 0 00000009\n"
    "post_office_box n 1 0 1 0 00000010\n";
const char* const kIndexVerb = "map v 4 1 @ 4 3 00000011 00000012 00000013 00000014\n";
// Edison is written only with a capital, handler in lower case.
const char* const kDataNoun =
    "00000007 18 n 01 Edison 0 000 | American inventor\n"
    "00000003 18 n 02 handler 0 animal_handler 0 000 | someone who handles\n";

std::string dirWithWordNet() {
  char tmpl[] = "/tmp/dicbuild-loanword-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  test::writeFile(dir + "/index.noun", kIndexNoun);
  test::writeFile(dir + "/index.verb", kIndexVerb);
  test::writeFile(dir + "/data.noun", kDataNoun);
  return dir;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
  return out;
}

TEST(LoanwordIndex, LemmasBecomeRowsUnderTheirKeys) {
  const std::string dir = dirWithWordNet();
  std::vector<LoanwordLemma> lemmas;
  std::string err;
  ASSERT_TRUE(readLoanwordLemmas(dir, lemmas, err)) << err;
  auto has = [&](const char* w) {
    return std::any_of(lemmas.begin(), lemmas.end(), [&](const LoanwordLemma& l) { return l.word == w; });
  };
  // Words of letters, three or more; two-word compounds with a blank; a
  // verb's -ing form; no names, no abbreviations, no three-word phrases.
  EXPECT_TRUE(has("padding"));
  EXPECT_TRUE(has("large object"));
  EXPECT_TRUE(has("mapping"));
  EXPECT_FALSE(has("edison"));
  EXPECT_FALSE(has("ad"));
  EXPECT_FALSE(has("u.s."));
  EXPECT_FALSE(has("post office box"));
  LoanwordReport rep;
  const std::vector<std::string> rows = lines(loanwordIndexText(lemmas, rep));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], kKanaIndexHead);
  // Weights: senses and tagged senses.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "PTNG\tpadding\t2"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "HNTR\thandler\t5"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "RSBSKT\tlarge object\t1"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "RGBSKT\tlarge object\t1"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "MP\tmap\t7"), rows.end());
  EXPECT_TRUE(std::is_sorted(rows.begin() + 1, rows.end()));
  EXPECT_EQ(rep.twoWords, 1);
  EXPECT_EQ(rep.rows, static_cast<long>(rows.size()) - 1);
  // What the build writes, the engine reads and matches.
  KanaIndex index;
  ASSERT_TRUE(index.parse(loanwordIndexText(lemmas, rep)));
  KanaMatch m;
  ASSERT_TRUE(index.match("ハンドラー", &m));
  EXPECT_EQ(m.english, "handler");
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(LoanwordIndex, MissingWordNetIsAnError) {
  std::vector<LoanwordLemma> lemmas;
  std::string err;
  EXPECT_FALSE(readLoanwordLemmas("/nonexistent", lemmas, err));
  EXPECT_NE(err.find("no WordNet index file"), std::string::npos);
}

TEST(LoanwordIndex, CheckCountsRightAndWrongAnswersOnKatakanaEntries) {
  KanaIndex index;
  ASSERT_TRUE(index.parse(std::string(kKanaIndexHead) + "\nHNTR\thandler\t5\nPTNG\tpadding\t2\nTN\tdinner\t3\n"));
  std::vector<std::string> edict = {
      "ハンドラー /(n) (comp) handler/EntL1/",                   // right
      "ディナー /(n) supper/evening meal/EntL2/",                 // answered dinner: wrong
      "漢字 [かんじ] /(n) Chinese character/EntL3/",             // not katakana
      "パディング /(n) something padded/EntL4/",                  // no one-word gloss
  };
  for (std::string& line : edict) ASSERT_TRUE(sjisToUtf8(std::string(line), line));
  LoanwordCheck c = checkLoanwords(edict, index, -1);
  EXPECT_EQ(c.entries, 2);
  EXPECT_EQ(c.answered, 2);
  EXPECT_EQ(c.right, 1);
  ASSERT_EQ(c.wrong.size(), 1u);
  std::string expected;  // the report is UTF-8
  ASSERT_TRUE(sjisToUtf8("ディナー: dinner (supper)", expected));
  EXPECT_EQ(c.wrong[0], expected);
  // Halves: every second entry.
  EXPECT_EQ(checkLoanwords(edict, index, 0).entries, 1);
  EXPECT_EQ(checkLoanwords(edict, index, 1).entries, 1);
}

TEST(DicbuildProgram, LoanwordsWritesTheIndexAndKeepsItOnFailure) {
  const std::string dir = dirWithWordNet();
  const std::string bin = "'" + test::binDir() + "/dicbuild'", q = "'" + dir + "'";
  ASSERT_EQ(std::system((bin + " loanwords " + q + " " + q + "/out >/dev/null 2>&1").c_str()), 0);
  const std::string idx = test::readFile(dir + "/out/loanword.idx");
  EXPECT_EQ(idx.rfind(kKanaIndexHead, 0), 0u);
  const int st = std::system((bin + " loanwords /nonexistent " + q + "/out >/dev/null 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1);
  EXPECT_EQ(test::readFile(dir + "/out/loanword.idx"), idx);
  std::system(("rm -rf " + q).c_str());
}

}  // namespace
}  // namespace dicbuild
