/*
 * Checks the gendic format from both ends: entries go through layoutGendic or the dicbuild program
 * into an index and a block file, and GendicReader finds them again with its own binary searches.
 * Stored entries hold rule numbers instead of inflected words, so the rules are tested on their
 * own first and applyRule later turns looked-up numbers back into words. Words whose forms
 * fallbackClass already gets right, such as walk and box, are expected to be absent from the built
 * dictionary. The last test covers the article list whose exceptions go into gendicEntries.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>

#include "dicbuild/english.h"
#include "dicbuild/gendic.h"
#include "test_util.h"
#include "wordnet_fixture.h"

namespace dicbuild {
namespace {

// A reader that follows the engine's look-up: binary search of the 16-byte
// index records over 12-byte keys, then of the block's sorted entries.
class GendicReader {
 public:
  GendicReader(std::string idx, std::string dic) : idx_(std::move(idx)), dic_(std::move(dic)) {}
  int records() const { return static_cast<int>(idx_.size() / 16); }
  // Reads a big-endian signed 16-bit number: bytes 01 02 give 258, FF FF give -1. The unsigned
  // casts keep a byte of 80 hex or more from spreading its sign into the high half.
  int be16(const std::string& s, size_t at) const {
    return static_cast<int16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
  }
  // A record is the block number (2 bytes), the entry count (2 bytes) and then this key, hence the
  // offset of 4.
  std::string key(int rec) const { return idx_.substr(static_cast<size_t>(rec) * 16 + 4, 12); }

  // Finds the last record whose key is not above the word, then searches that record's block.
  // False means the word, or the word under this letter, is not stored; out is written only on
  // success.
  bool lookup(const std::string& word, char letter, GendicEntry& out) const {
    int n = records();
    int lo = 0, hi = n, mid = hi / 2;
    while (mid != lo) {
      // Only 12 bytes take part, so a longer word that agrees with a key that far counts as a hit.
      // With 4 records and a word between keys 1 and 2, mid goes 2, 1, 1 and stops because it has
      // met lo.
      int c = std::strncmp(word.c_str(), key(mid).c_str(), 12);
      if (c == 0) break;
      if (c < 0) hi = mid;
      else lo = mid;
      mid = (lo + hi) / 2;
    }
    // The last record only closes the index and has no block of its own, so landing on it is a
    // miss. A word below the first key ends at record 0 and fails in the entry search instead.
    if (mid == n - 1 || mid < 0) return false;
    int block = be16(idx_, static_cast<size_t>(mid) * 16);
    int count = be16(idx_, static_cast<size_t>(mid) * 16 + 2);
    // The whole 1024-byte block must lie inside the file before substr takes it.
    if (block < 0 || static_cast<size_t>(block + 1) * 1024 > dic_.size()) return false;
    std::string b = dic_.substr(static_cast<size_t>(block) * 1024, 1024);
    // A block starts with count entries of 8 bytes each, and the texts follow. An entry's offset
    // counts from the end of that table, not from the start of the block.
    auto wordAt = [&](int i) { return std::string(b.c_str() + 8 * count + be16(b, 8 * i)); };
    int elo = 0, ehi = count, emid = count / 2;
    if (count == 0) return false;
    for (;;) {
      int c = std::strcmp(word.c_str(), wordAt(emid).c_str());
      if (c == 0) break;
      if (c > 0) {
        // When elo and emid meet, the word would fall between two neighbours and is absent.
        // Without this test the loop would go on with the same bounds forever.
        if (elo >= emid) return false;
        elo = emid;
      } else {
        if (emid >= ehi) return false;
        ehi = emid;
      }
      emid = (elo + ehi) / 2;
    }
    auto take = [&](int i) {
      out.word = wordAt(i);
      out.letter = b[8 * i + 2];
      // Article and rules are single signed bytes, so a rule number has to stay below 128 to come
      // back unchanged; the largest set checked here has 103 rules.
      out.article = static_cast<signed char>(b[8 * i + 3]);
      for (int k = 0; k < 4; ++k) out.rules[k] = static_cast<signed char>(b[8 * i + 4 + k]);
    };
    if (b[8 * emid + 2] == letter) return take(emid), true;
    // One word can stand under several letters, as run does under G and A, and the search may hit
    // any of them. Equal words are adjacent and lie between elo and ehi, so scanning both ways
    // from the hit covers them.
    for (int i = emid - 1; i >= elo && wordAt(i) == word; --i)
      if (b[8 * i + 2] == letter) return take(i), true;
    for (int i = emid + 1; i < ehi && wordAt(i) == word; ++i)
      if (b[8 * i + 2] == letter) return take(i), true;
    return false;
  }

 private:
  std::string idx_, dic_;
};

GendicEntry entry(const std::string& w, char letter, int article, int r0, int r1 = 0, int r2 = 0, int r3 = 0) {
  GendicEntry e;
  e.word = w;
  e.letter = letter;
  e.article = article;
  e.rules[0] = r0;
  e.rules[1] = r1;
  e.rules[2] = r2;
  e.rules[3] = r3;
  return e;
}

TEST(SuffixRules, ApplyAndFind) {
  struct Case {
    const char* word;
    int set, rule;
    const char* result;
  };
  // Set 0 is the past, 1 the past participle, 2 the -ing form, 3 and 4 the comparative and
  // superlative, 6 the pronoun forms and 7 the plural. The walk rows expect the word back
  // unchanged, as with rule 500, which is past the 103 rules of set 0.
  const Case cases[] = {
      {"stop", 0, 4, "stopped"}, {"study", 0, 3, "studied"}, {"make", 2, 2, "making"}, {"run", 0, 13, "ran"},
      {"go", 0, 90, "went"},     {"go", 1, 98, "gone"},      {"good", 3, 7, "better"}, {"good", 4, 7, "best"},
      {"child", 7, 8, "children"}, {"man", 7, 15, "men"},    {"wolf", 7, 13, "wolves"}, {"I", 6, 1, "my"},
      {"they", 6, 24, "themselves"}, {"walk", 0, 102, "walk"}, {"walk", 0, 500, "walk"}, {"walk", 9, 1, "walk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(applyRule(c.word, c.set, c.rule), c.result);
  }
  EXPECT_EQ(findRule("go", 0, "went"), 90);
  // A form equal to the word itself is rule 0, while -1 says that no rule of the set yields the
  // form.
  EXPECT_EQ(findRule("walk", 0, "walk"), 0);
  EXPECT_EQ(findRule("be", 0, "xyzzy"), -1);
  EXPECT_EQ(ruleCount(0), 103);
  EXPECT_EQ(ruleCount(2), 7);
  EXPECT_EQ(ruleCount(5), 28);
  EXPECT_EQ(ruleCount(6), 27);
}

TEST(SuffixRules, FallbackClasses) {
  struct Case {
    const char* word;
    char letter;
    int article;
    int r[4];
  };
  // Article 2 stands for "an" and 0 for the plain case. Spelling decides here, so hour gets 0 and
  // needs the exception list to become 2. For verbs the four rules are past, participle, third
  // person and -ing: cry takes 3, 3, 3 for cried and cries but 1 for crying.
  const Case cases[] = {
      {"box", 'A', 0, {1, 0, 0, 0}},  {"city", 'A', 0, {3, 0, 0, 0}}, {"day", 'A', 0, {2, 0, 0, 0}},
      {"hour", 'A', 0, {2, 0, 0, 0}}, {"unit", 'A', 0, {2, 0, 0, 0}}, {"one", 'A', 0, {2, 0, 0, 0}},
      {"euro", 'A', 0, {2, 0, 0, 0}}, {"apple", 'A', 2, {2, 0, 0, 0}}, {"egg", 'A', 2, {2, 0, 0, 0}},
      {"idea", 'A', 2, {2, 0, 0, 0}}, {"owl", 'A', 2, {2, 0, 0, 0}}, {"Uncle", 'A', 2, {2, 0, 0, 0}},
      {"bake", 'G', 0, {2, 2, 2, 2}}, {"pass", 'G', 0, {1, 1, 1, 1}}, {"cry", 'G', 0, {3, 3, 3, 1}},
      {"walk", 'G', 0, {1, 1, 2, 1}}, {"quick", 'K', 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    WordClassInfo w = fallbackClass(c.word, c.letter);
    EXPECT_EQ(w.article, c.article);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.rules[i], c.r[i]) << i;
  }
}

TEST(GendicLayout, BlocksIndexAndClosingRecord) {
  // The entries are deliberately out of order, and run appears under two letters, so the layout
  // has to sort them and keep both.
  std::vector<GendicEntry> entries = {entry("run", 'G', 0, 13, 0, 2, 4), entry("run", 'A', 0, 2),
                                      entry("child", 'A', 0, 8), entry("hour", 'A', 2, 2),
                                      entry("I", 'C', 0, 1, 2, 3, 19)};
  // Enough words for many blocks, with a run of words that agree in their
  // first 12 bytes so that a block boundary would fall inside it.
  for (int i = 0; i < 3000; ++i) {
    // Each of these takes 17 bytes, 8 for the entry and 9 for the text with its NUL. A block holds
    // 60 of them, so 3000 need about 50 blocks.
    char w[32];
    std::snprintf(w, sizeof w, "w%05dxx", i);
    entries.push_back(entry(w, 'A', 0, 1));
  }
  for (int i = 0; i < 30; ++i) {  // 30 x 27 bytes: fits one block, not the rest of one
    char w[40];
    // These words share the 12-byte key "internationa", which the index cannot tell apart. If they
    // were split over two blocks, a lookup would reach just one of the two and miss the rest.
    std::snprintf(w, sizeof w, "internationalize%02d", i);
    entries.push_back(entry(w, 'G', 2, 2, 2, 2, 2));
  }
  std::string idx, dic, err;
  GendicReport rep;
  ASSERT_TRUE(layoutGendic(entries, idx, dic, rep, err)) << err;
  ASSERT_EQ(idx.size() % 16, 0u);
  GendicReader rd(idx, dic);
  int n = rd.records();
  EXPECT_GT(n, 3);
  EXPECT_LE(n, kGendicMaxRecords);
  // There is one record per block plus the closing one, so the block count is n - 1.
  EXPECT_EQ(dic.size(), static_cast<size_t>(n - 1) * 1024);
  EXPECT_EQ(rep.blocks, n - 1);
  EXPECT_EQ(rep.entries, static_cast<long>(entries.size()));
  for (int i = 0; i + 1 < n; ++i) {
    EXPECT_EQ(rd.be16(idx, static_cast<size_t>(i) * 16), i);
    if (i > 0) {
      // Keys must rise strictly, because two equal keys would leave one block unreachable for some
      // words.
      EXPECT_LT(rd.key(i - 1), rd.key(i));
    }
  }
  EXPECT_EQ(rd.key(n - 1), std::string(12, '\xFF'));  // after every word

  for (const GendicEntry& e : entries) {
    GendicEntry got;
    ASSERT_TRUE(rd.lookup(e.word, e.letter, got)) << e.word << " " << e.letter;
    EXPECT_EQ(got.word, e.word);
    EXPECT_EQ(got.article, e.article);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got.rules[k], e.rules[k]);
  }
  GendicEntry got;
  // The misses end in different places: run is found but has no K entry, absent fails inside a
  // block, and the last two sort after w02999xx and so end in the last real block.
  EXPECT_FALSE(rd.lookup("run", 'K', got));
  EXPECT_FALSE(rd.lookup("absent", 'A', got));
  EXPECT_FALSE(rd.lookup("zzzz", 'A', got));
  EXPECT_FALSE(rd.lookup("w99999", 'A', got));
}

TEST(GendicLayout, TooManyWordsIsAnError) {
  std::vector<GendicEntry> entries;
  // At 14 to 18 bytes a word these 61440 entries come to about 1.09 million bytes, or at least
  // 1070 blocks, which is more than the index can hold.
  for (int i = 0; i < 1024 * 60; ++i) entries.push_back(entry("word" + std::to_string(i), 'A', 0, 1));
  std::string idx, dic, err;
  GendicReport rep;
  EXPECT_FALSE(layoutGendic(entries, idx, dic, rep, err));
  EXPECT_NE(err.find("blocks needed"), std::string::npos) << err;
}

TEST(GendicEntries, FromWordNetListsAndExceptions) {
  test::MiniWordNet m;
  WordNet wn;
  m.load(wn);
  EnglishForms forms;
  forms.addVerbExceptions(m.verbExc);
  forms.addNounExceptions(m.nounExc);
  forms.addAdjExceptions(m.adjExc);
  std::vector<ArticleException> articles;
  std::string err;
  ASSERT_TRUE(parseArticleExceptions(test::readFile(test::sourceDir() + "/data/article_exceptions.txt"),
                                     "article_exceptions.txt", articles, err))
      << err;
  GendicReport rep;
  std::vector<GendicEntry> entries = gendicEntries(forms, wn, articles, rep);
  std::string idx, dic;
  ASSERT_TRUE(layoutGendic(entries, idx, dic, rep, err)) << err;
  GendicReader rd(idx, dic);

  struct Case {
    const char* word;
    char letter;
    bool present;
    int article;
    int r[4];
    const char* forms;  // the rules applied: past/pp/3sg/ing, plural, comparative/superlative
  };
  // The rule -1 for eat means that its numbers are not compared, only the forms they produce. The
  // rows with present set to false are words that must not be stored.
  const Case cases[] = {
      {"go", 'G', true, 0, {90, 98, 1, 1}, "went gone goes going"},
      {"eat", 'G', true, 2, {-1, -1, -1, -1}, "ate eaten eats eating"},
      {"stop", 'G', true, 0, {4, 4, 2, 4}, "stopped stopped stops stopping"},
      {"watch", 'G', true, 0, {1, 1, 1, 1}, "watched watched watches watching"},
      {"agree", 'G', true, 2, {2, 2, 2, 1}, "agreed agreed agrees agreeing"},
      {"die", 'G', true, 0, {2, 2, 2, 3}, "died died dies dying"},
      {"read", 'G', true, 0, {0, 0, 2, 1}, "read read reads reading"},
      {"walk", 'G', false, 0, {0, 0, 0, 0}, ""},
      {"child", 'A', true, 0, {8, 0, 0, 0}, "children"},
      {"church", 'A', true, 0, {1, 0, 0, 0}, "churches"},
      {"wolf", 'A', true, 0, {13, 0, 0, 0}, "wolves"},
      {"hour", 'A', true, 2, {2, 0, 0, 0}, "hours"},
      {"box", 'A', false, 0, {0, 0, 0, 0}, ""},
      {"good", 'K', true, 0, {7, 7, 0, 0}, "better best"},
      {"big", 'K', true, 0, {4, 4, 0, 0}, "bigger biggest"},
      {"tall", 'K', true, 0, {1, 1, 0, 0}, "taller tallest"},
      {"honest", 'K', true, 2, {0, 0, 0, 0}, ""},
      {"beautiful", 'K', false, 0, {0, 0, 0, 0}, ""},
      {"I", 'C', true, 2, {1, 2, 3, 19}, "my me mine myself"},
      {"they", 'C', true, 0, {14, 15, 16, 24}, "their them theirs themselves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    GendicEntry got;
    bool found = rd.lookup(c.word, c.letter, got);
    EXPECT_EQ(found, c.present);
    // After a miss got still has its initial values, so there is nothing to compare.
    if (!found) continue;
    EXPECT_EQ(got.article, c.article);
    std::string out;
    auto add = [&](int set, int rule) { out += (out.empty() ? "" : " ") + applyRule(c.word, set, rule); };
    if (c.letter == 'G') {
      add(0, got.rules[0]);
      add(1, got.rules[1]);
      // The third slot is the third person and uses set 5, the fourth is the -ing form and uses
      // set 2; set numbers do not follow the order of the slots.
      add(5, got.rules[2]);
      add(2, got.rules[3]);
    } else if (c.letter == 'A') {
      add(7, got.rules[0]);
    } else if (c.letter == 'K') {
      // Two zero rules mean an adjective without -er and -est forms. Honest is stored for its
      // article alone, and out stays empty to match its row.
      if (got.rules[0] || got.rules[1]) {
        add(3, got.rules[0]);
        add(4, got.rules[1]);
      }
    } else {
      for (int k = 0; k < 4; ++k) add(6, got.rules[k]);
    }
    EXPECT_EQ(out, c.forms);
    if (c.r[0] >= 0) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(got.rules[k], c.r[k]) << k;
    }
  }
}

// The full WordNet of the machine, when it is installed, fits the index.
TEST(GendicEntries, FullWordNetFits) {
  WordNet wn;
  std::string err;
  if (!wn.load("/usr/share/wordnet", err)) GTEST_SKIP() << "WordNet not installed";
  EnglishForms forms;
  ASSERT_TRUE(forms.load("/usr/share/wordnet"));
  GendicReport rep;
  // The exception list is left empty, so this run measures size and irregular forms, not articles.
  std::vector<ArticleException> articles;
  std::vector<GendicEntry> entries = gendicEntries(forms, wn, articles, rep);
  std::string idx, dic;
  ASSERT_TRUE(layoutGendic(entries, idx, dic, rep, err)) << err;
  GendicReader rd(idx, dic);
  GendicEntry got;
  ASSERT_TRUE(rd.lookup("go", 'G', got));
  EXPECT_EQ(applyRule("go", 0, got.rules[0]), "went");
  ASSERT_TRUE(rd.lookup("mouse", 'A', got));
  EXPECT_EQ(applyRule("mouse", 7, got.rules[0]), "mice");
}

TEST(DicbuildProgram, GendicWritesBothFilesAndKeepsThemOnFailure) {
  // mkdtemp writes the final name into this buffer, so it has to be a writable array.
  char tmpl[] = "/tmp/dicbuild-gendic-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  test::MiniWordNet().writeTo(dir);
  std::string bin = "'" + test::binDir() + "/dicbuild'";
  std::string q = "'" + dir + "'";
  ASSERT_EQ(std::system((bin + " gendic " + q + " " + q + "/out >/dev/null 2>&1").c_str()), 0);
  std::string idx = test::readFile(dir + "/out/gendic.idx"), dic = test::readFile(dir + "/out/gendic.dic");
  // Two records of 16 bytes are the minimum: one block and the closing record.
  EXPECT_GE(idx.size(), 32u);
  EXPECT_EQ(dic.size() % 1024, 0u);
  GendicReader rd(idx, dic);
  GendicEntry got;
  EXPECT_TRUE(rd.lookup("hour", 'A', got));
  EXPECT_EQ(got.article, 2);
  // No exception list: an error, and the files stay as they were.
  int st = std::system((bin + " gendic /nonexistent " + q + "/out >/dev/null 2>&1").c_str());
  // The status from system is packed, so the exit code counts only once WIFEXITED confirms a
  // normal end.
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1);
  EXPECT_EQ(test::readFile(dir + "/out/gendic.idx"), idx);
  EXPECT_EQ(test::readFile(dir + "/out/gendic.dic"), dic);
  std::system(("rm -rf " + q).c_str());
}

}  // namespace
}  // namespace dicbuild

namespace dicbuild {
namespace {

TEST(ArticleExceptions, ParseAndRejectBadLines) {
  std::vector<ArticleException> out;
  std::string err;
  // A comment may fill a line or follow the three fields, and neither kind adds an entry.
  ASSERT_TRUE(parseArticleExceptions("# c\nhour A 2  # an hour\nuser A 0\n", "a.txt", out, err)) << err;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].word, "hour");
  EXPECT_EQ(out[0].letter, 'A');
  EXPECT_EQ(out[0].article, 2);
  EXPECT_EQ(out[1].article, 0);
  // In order: no class, a lower-case letter, class 1, two letters, and a fourth word. Since err is
  // compared whole, each failure must replace the earlier message and not append to it.
  for (const char* bad : {"hour A\n", "hour a 2\n", "hour A 1\n", "hour AB 2\n", "hour A 2 x\n"}) {
    std::vector<ArticleException> v;
    EXPECT_FALSE(parseArticleExceptions(bad, "a.txt", v, err)) << bad;
    EXPECT_EQ(err, "a.txt:1: expected WORD LETTER CLASS (letter A-Z, class 0 or 2)");
  }
}

}  // namespace
}  // namespace dicbuild
