// Example dictionaries and the key index: registration, search, deletion,
// the user dictionary made on first use, two processes registering at once,
// the English keys of a text, and the mends (a prefix is no match, CR LF
// lines, a key the index lacks).
#include <sys/wait.h>
#include <unistd.h>

#include "common/error_codes.h"
#include "dict/examdic.h"
#include "dict_test_util.h"

namespace {

using dict::CExamDic;
using dict::CExamDicSet;
using dict::ExamHit;

// Orders the test index by dict::keyCompare, which ignores case, so a form stored as "Went" is
// found again as "went".
class FormIndex : public dict::CRecordFile {
 public:
  int CompareKey(const char* a, const char* b) override { return dict::keyCompare(a, b); }
};

// A key index of form -> base lines; `eol` ends each .skd line.
void makeKeyIndex(const std::string& base, const std::vector<std::pair<std::string, std::string>>& forms,
                  const std::string& eol = "\n") {
  std::string skd;
  FormIndex idx;
  ASSERT_EQ(idx.Open(base + ".skx", "w+"), 0);
  for (const auto& [form, b] : forms) {
    // Taken before the line is appended, so it is the byte offset where this base line starts. The
    // fixture's four forms give "cat\n" at 0, "sit\n" at 4, "sate\n" at 8 and "go\n" at 13.
    int at = static_cast<int>(skd.size());
    skd += b + eol;
    // The result is dropped because a new form is expected to miss; the call is made for the
    // position it leaves before Insert.
    idx.Find(form.c_str());
    // The key length counts the closing NUL, and the data length counts the line end: "mouse" with
    // "\r\n" is stored as 7 bytes.
    ASSERT_EQ(idx.Insert(form.c_str(), static_cast<int>(form.size()) + 1, static_cast<int>(b.size() + eol.size()), at), 0);
  }
  ASSERT_EQ(idx.Close(), 0);
  dicttest::writeAll(base + ".skd", skd);
}

// Runs keyExtractEnglish with `capacity` as the buffer length and splits what comes back. The
// vector has one zeroed byte beyond the capacity, so reading the last key as a C string still ends
// inside it. The raw return code goes to `result` when the caller wants it.
std::vector<std::string> englishKeys(const char* text, int* result = nullptr, int capacity = 8194) {
  std::vector<char> buf(static_cast<std::size_t>(capacity) + 1);
  int count = 0, len = capacity;
  int r = dict::keyExtractEnglish(text, &count, &len, buf.data());
  if (result) *result = r;
  std::vector<std::string> v;
  // The keys lie end to end, each closed by a NUL. "cat\0sit\0" with count 2 is read at offsets 0
  // and 4.
  for (int i = 0, at = 0; i < count; ++i) {
    v.emplace_back(buf.data() + at);
    at += static_cast<int>(v.back().size()) + 1;
  }
  return v;
}

TEST(ExamText, Normalisation) {
  // With true a line break between words becomes one space; with false it vanishes, so "one\ntwo"
  // gives "onetwo". A space already before the break survives either way, and outer white space
  // goes in both.
  struct Case {
    const char *in, *joined, *plain;
  } cases[] = {
      {"  a b  ", "a b", "a b"},
      {"one\ntwo", "one two", "onetwo"},
      {"one \ntwo", "one two", "one two"},
      {"one\r\n\r\ntwo", "one two", "onetwo"},
      {"\t\nx\n", "x", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dict::examNormalizeText(c.in, true), c.joined) << c.in;
    EXPECT_EQ(dict::examNormalizeText(c.in, false), c.plain) << c.in;
  }
}

// Starts each test with two system examples that share the keys 座る and sit, and with an empty user
// dictionary in the same temporary folder.
class ExamFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    user_ = t_.file("user");
    sys_ = t_.file("corpus");
    CExamDic s;
    ASSERT_EQ(s.Create(sys_, false, 1000), 0);
    // AddRecord answers with the number of keys indexed, here two Japanese and two English.
    ASSERT_EQ(s.AddRecord("猫が座った。", "The cat sat.", "ねこ", {"猫", "座る"}, {"cat", "sit"}), 4);
    ASSERT_EQ(s.AddRecord("犬が座った。", "The dog sat.", nullptr, {"犬", "座る"}, {"dog", "sit"}), 4);
    ASSERT_EQ(s.Close(), 0);
    ASSERT_EQ(set_.OpenSystem(sys_), 0);
    ASSERT_EQ(set_.OpenUser(user_), 0);  // made on first use
  }
  // Reads the results not yet fetched and copies their texts. It uses them up, so a test needs a
  // new Search or ListUser before reading again.
  std::vector<std::string> japaneseOfResults() {
    std::vector<std::string> v;
    while (auto e = set_.NextResult()) v.push_back(e->japanese);
    return v;
  }
  dicttest::TempDir t_;
  std::string user_, sys_;
  CExamDicSet set_;
};

TEST_F(ExamFixture, SearchNeedsEveryKey) {
  EXPECT_EQ(set_.Search({"座る"}), 2);
  EXPECT_EQ(set_.Search({"座る", "猫"}), 1);
  auto e = set_.NextResult();
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->japanese, "猫が座った。");
  EXPECT_STREQ(e->english, "The cat sat.");
  ASSERT_TRUE(e->note);
  EXPECT_STREQ(e->note, "ねこ");
  EXPECT_EQ(e->keys.size(), 4u);
  // 座る alone matches both records, but one key found nowhere empties the whole result.
  EXPECT_EQ(set_.Search({"座る", "鳥"}), 0);
  EXPECT_EQ(set_.Search({"sit", "dog"}), 1);  // extra keys index the record too
}

TEST_F(ExamFixture, UserExamplesComeFirstAndRepeatedKeysIndexOnce) {
  // 猫 is given three times over the two key lists and must be indexed once. The note has a
  // full-width and a plain space before it, and both are trimmed.
  ASSERT_EQ(set_.Register("猫が寝た。", "The cat slept.", "　 note ", {"猫", "寝る", "猫"}, {"cat", "猫"}), 0);
  EXPECT_EQ(set_.Search({"猫"}), 2);
  EXPECT_EQ(japaneseOfResults(), (std::vector<std::string>{"猫が寝た。", "猫が座った。"}));
  // An empty key list means every user example. The call also replaces the results of the search
  // above.
  set_.ListUser({});
  auto e = set_.NextResult();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->keys.size(), 3u);  // 猫 寝る cat
  EXPECT_STREQ(e->note, "note");
  EXPECT_FALSE(set_.NextResult());
}

// Deletion takes the example out of the index only; the .cdu data file must stay the same byte for
// byte.
TEST_F(ExamFixture, DeletedUserExampleIsGoneButItsBytesStay) {
  ASSERT_EQ(set_.Register("a", "b", nullptr, {"k1"}, {}), 0);
  ASSERT_EQ(set_.Register("c", "d", nullptr, {"k1", "k2"}, {}), 0);
  std::string before = dicttest::readAll(user_ + ".cdu");
  EXPECT_EQ(set_.ListUser({"k1"}), 2);
  // The number is a position in the list ListUser has just made, so the list must come first.
  // Position 5 below lies outside its two entries and is refused.
  EXPECT_EQ(set_.DeleteUser(0), 1);  // c (the newest match first)
  EXPECT_EQ(set_.DeleteUser(5), common::kErrBadArgument);
  EXPECT_EQ(set_.Search({"k2"}), 0);
  EXPECT_EQ(set_.ListUser({}), 1);
  EXPECT_EQ(japaneseOfResults(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(dicttest::readAll(user_ + ".cdu"), before);
}

// A .cdu file without its .cbx index must make OpenUser fail. Treating it as a first use would
// start a new dictionary over the user's examples.
TEST_F(ExamFixture, ExamplesWhoseIndexIsLostAreNotWrittenOver) {
  ASSERT_EQ(set_.Register("a", "b", nullptr, {"k1"}, {}), 0);
  set_.CloseUser();
  std::string data = dicttest::readAll(user_ + ".cdu");
  std::remove((user_ + ".cbx").c_str());
  EXPECT_EQ(set_.OpenUser(user_), common::kErrFileOpen);
  EXPECT_EQ(dicttest::readAll(user_ + ".cdu"), data);
}

TEST_F(ExamFixture, NoKeyIsRefused) {
  // The extra key "x" does not make up for an empty main key list, and the refused example leaves
  // nothing to list.
  EXPECT_EQ(set_.Register("a", "b", nullptr, {}, {"x"}), common::kErrBadArgument);
  EXPECT_EQ(set_.ListUser({}), 0);
}

// A record whose key the index lacks: deletion ends and reports it.
TEST(ExamDic, DeleteWithAKeyTheIndexLacks) {
  dicttest::TempDir t;
  std::string base = t.file("u");
  // Kept outside the blocks because the hit found in the first opening is used for deletion in a
  // later one.
  ExamHit hit;
  {
    CExamDic d;
    ASSERT_EQ(d.Create(base, true), 0);
    ASSERT_EQ(d.AddRecord("x", "y", nullptr, {"b"}, {}), 1);
    ASSERT_EQ(d.AddRecord("x", "y", nullptr, {"a", "c"}, {}), 2);
    ASSERT_EQ(d.Close(), 0);
    ASSERT_EQ(d.OpenRead(base, true), 0);
    auto hits = d.Search({"a"});
    ASSERT_EQ(hits.size(), 1u);
    hit = hits[0];
  }
  // Drop key "c" from the index by rebuilding it with "a" alone.
  {
    CExamDic d;
    ASSERT_EQ(d.OpenUpdate(base, true), 0);
    // Find makes "c" the current entry and Delete removes that entry alone. The data record still
    // names "a" and "c", while the index now holds only "a" and "b".
    ASSERT_EQ(d.Find("c"), 1);
    ASSERT_EQ(d.Delete(), 1);
    ASSERT_EQ(d.Close(), 0);
  }
  CExamDic d;
  ASSERT_EQ(d.OpenUpdate(base, true), 0);
  // The missing "c" is reported, yet the deletion of "a" still takes effect. The other record's
  // "b" must not be taken in place of "c".
  EXPECT_EQ(d.DeleteRecord(hit), common::kErrEntryNotFound);
  ASSERT_EQ(d.Close(), 0);
  ASSERT_EQ(d.OpenRead(base, true), 0);
  EXPECT_TRUE(d.Search({"a"}).empty());  // the key it has is deleted
  EXPECT_EQ(d.Search({"b"}).size(), 1u);
}

TEST(ExamDic, TwoProcessesRegisteringFiftyEachLeaveAHundred) {
  dicttest::TempDir t;
  std::string base = t.file("user");
  {
    CExamDicSet s;
    // Makes the files before the fork, so both children open an existing dictionary and the test
    // is about registering alone.
    ASSERT_EQ(s.OpenUser(base), 0);
  }
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      CExamDicSet s;
      // _exit ends the child without running the destructors of this test or the test runner's own
      // closing work, which belong to the parent. Code 1 means the opening failed, 2 a
      // registration.
      if (s.OpenUser(base) != 0) _exit(1);
      for (int i = 0; i < 50; ++i) {
        // Each example has a key of its own, such as 例1-49, beside the shared one, so a lost
        // record shows in the totals.
        std::string j = "例" + std::to_string(k) + "-" + std::to_string(i);
        if (s.Register(j, "e", nullptr, {"共通", j}, {}) != 0) _exit(2);
      }
      _exit(0);
    }
  }
  for (pid_t p : kids) {
    int st = 0;
    waitpid(p, &st, 0);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
  }
  CExamDicSet s;
  ASSERT_EQ(s.OpenUser(base), 0);
  // Two times fifty: an update that overwrote the other process's would leave fewer, either in the
  // full list or under the shared key.
  EXPECT_EQ(s.ListUser({}), 100);
  EXPECT_EQ(s.ListUser({"共通"}), 100);
  EXPECT_EQ(s.ListUser({"例1-49"}), 1);
}

class KeyIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = t_.file("eseg");
    makeKeyIndex(base_, {{"cats", "cat"}, {"sat", "sit"}, {"sated", "sate"}, {"Went", "go"}});
    // The paths stay set for later calls in the process, so each test sets them anew. Success is 1
    // here, not 0.
    ASSERT_EQ(dict::keySetIndexFiles((base_ + ".skx").c_str(), (base_ + ".skd").c_str()), 1);
  }
  dicttest::TempDir t_;
  std::string base_;
};

TEST_F(KeyIndex, EnglishKeysOfATextAsTable) {
  // A word of 40 letters comes back with its capitals, whereas "They" and "U.S." come back in
  // lower case.
  std::string forty(40, 'Q');
  struct Case {
    std::string text;
    std::vector<std::string> keys;
  } cases[] = {
      {"The cats sat.", {"cat", "sit"}},
      {"the CATS sat, the cats sat", {"cat", "sit"}},
      {"A dog (an old one) went.", {"dog", "old", "one", "go"}},
      {"They sated it", {"they", "sate", "it"}},
      {"e.g. U.S.", {"e.g", "u.s"}},
      {forty + " x", {forty, "x"}},
      {"", {}},
      {"\"quoted\"\tand;separated", {"quoted", "and", "separated"}},
  };
  // The table shows the articles the, a and an left out, repeats dropped after the base form is
  // found (cats and CATS give one "cat"), and a final full stop removed while inner ones stay.
  for (const Case& c : cases) EXPECT_EQ(englishKeys(c.text.c_str()), c.keys) << c.text;
  int r = 0;
  // An overlong word is cut to 256 characters and still counts as one key, without an error.
  std::string long300(300, 'z');
  auto keys = englishKeys(long300.c_str(), &r);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].size(), 256u);
  // "cat" and "and" with their NULs already fill the 8 bytes, so "more" cannot fit.
  englishKeys("cats cats and more words", &r, 8);
  EXPECT_EQ(r, common::kErrBufferTooSmall);
}

TEST_F(KeyIndex, PrefixOfAStoredFormIsNoMatch) {
  char out[32];
  ASSERT_EQ(dict::keyOpen(), 1);
  // The answer is the length of the base form, without its NUL.
  EXPECT_EQ(dict::keyLookupBase("sat", sizeof out, out), 3);
  EXPECT_STREQ(out, "sit");
  // A miss answers 0 and still fills the buffer, with the word as given.
  EXPECT_EQ(dict::keyLookupBase("sa", sizeof out, out), 0);  // not "sat" nor "sated"
  EXPECT_STREQ(out, "sa");
  EXPECT_EQ(dict::keyLookupBase("SATED", sizeof out, out), 4);
  EXPECT_STREQ(out, "sate");
  // "cat" needs 4 bytes with its NUL, one more than the size given.
  EXPECT_EQ(dict::keyLookupBase("cats", 3, out), common::kErrBufferTooSmall);
  EXPECT_EQ(dict::keyClose(), 1);
  EXPECT_EQ(dict::keyCompare("sat", "sated") < 0, true);
  EXPECT_EQ(dict::keyCompare("Sat", "sAT"), 0);
}

TEST_F(KeyIndex, CrLfLinesAndMissingFiles) {
  // Rewrites the fixture's own files, so the paths set in SetUp still hold. The CR must not become
  // part of the base form.
  makeKeyIndex(base_, {{"mice", "mouse"}}, "\r\n");
  EXPECT_EQ(englishKeys("mice"), (std::vector<std::string>{"mouse"}));
  // Setting paths does not check that the files exist; the error comes only when a text is read
  // for keys. A name of 300 characters, however, is refused at once.
  ASSERT_EQ(dict::keySetIndexFiles(t_.file("none.skx").c_str(), t_.file("none.skd").c_str()), 1);
  int r = 0;
  englishKeys("mice", &r);
  EXPECT_EQ(r, common::kErrFileOpen);
  std::string longName(300, 'n');
  EXPECT_EQ(dict::keySetIndexFiles(longName.c_str(), "x"), -1);
}

}  // namespace
