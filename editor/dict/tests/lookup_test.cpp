// The look-up service: its Open codes, the query syntax, reference queries
// in one and all dictionaries, example searches with their pages and
// notices, registration and deletion, example collections and the word
// history. The server's segment keys come from a table here; the real
// server's are tested in lookup_server_test.cpp.
#include <algorithm>
#include <map>

#include "dict/lookup.h"
#include "dict_test_util.h"
#include "platform/fs.h"

namespace {

using dict::CDicLookup;

// Stands in for the key server. Keys are looked up by the exact source text, and message boxes are
// collected in boxes so that a test can read them afterwards.
class TableServices : public dict::CDicServices {
 public:
  std::map<std::string, std::vector<std::string>> keys;
  std::vector<std::string> boxes;
  int failWith = 0;  // a code every call returns
  // On entry *length is the buffer's capacity, on return the bytes used. The keys lie one behind
  // another, each with its NUL: "ab" and "c" give a count of 2 and 5 bytes. A text that is not in
  // the table succeeds with count 0 and length 0.
  int GetSegKeys(int, const char* text, std::int32_t* count, std::int32_t* length, char* buffer) override {
    if (failWith) return failWith;
    std::string out;
    auto it = keys.find(text);
    *count = 0;
    if (it != keys.end())
      for (const std::string& k : it->second) {
        out += k;
        out.push_back('\0');
        ++*count;
      }
    if (static_cast<std::int32_t>(out.size()) > *length) return -1000;
    std::memcpy(buffer, out.data(), out.size());
    *length = static_cast<std::int32_t>(out.size());
    return 0;
  }
  void MessageBoxInfo(const std::string& text) override { boxes.push_back(text); }
};

// Writes one small dictionary with a single record per headword. The headword is both the key and
// field 10 of the record; the text goes into field 50.
void makeRef(const std::string& base, bool english, const std::string& title,
             const std::vector<std::pair<std::string, std::string>>& words) {
  std::unique_ptr<dict::CRefDic> d;
  if (english) d = std::make_unique<dict::CEiwaDic>();
  else d = std::make_unique<dict::CWaeiDic>();
  ASSERT_EQ(d->Open(base, dict::CRefDic::kCreate), 0);
  d->SetHeader(title, 1, 0, 0, 0, 0);
  // The 1 is the headword's record count, which is kept with its first record and comes back from
  // Find.
  for (const auto& [head, text] : words) ASSERT_EQ(d->AddRecord(head, 1, dict::refBuildRecord({{10, head}, {50, text}})), 0);
  ASSERT_EQ(d->Close(), 0);
}

std::vector<std::string> texts(const dict::CDicLineList& l, int from = 1, int to = 0) {
  std::vector<std::string> v;
  if (to == 0) to = l.GetLineCount();
  for (int i = from; i <= to; ++i) v.push_back(l.GetLine(i).text);
  return v;
}

// Builds a whole installation in a temporary folder: reference dictionaries, corpus and English
// key index under sys, and an empty dic folder for the user's examples.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::makeDirs(t_.file("sys")) && plat::makeDirs(t_.file("dic")));
    // bank stands in both English dictionaries with different texts, so a query limited to one of
    // them can be told from a query in all.
    makeRef(t_.file("sys/eiwa"), true, "英和", {{"bank", "銀行"}, {"river", "川"}});
    makeRef(t_.file("sys/eiwa2"), true, "専門", {{"bank", "バンク"}});
    makeRef(t_.file("sys/waei"), false, "和英", {{"銀行", "bank"}});
    dict::CExamDic s;
    ASSERT_EQ(s.Create(t_.file("sys/corpus"), false, 1), 0);
    // The 85 examples share one key to fill several pages. Odd numbers carry a note, which makes
    // 42 notes for 0 to 84.
    for (int i = 0; i < 85; ++i)
      ASSERT_GT(s.AddRecord("例" + std::to_string(i), "example " + std::to_string(i), i % 2 ? "note" : nullptr,
                            {"多い"}, {}),
                0);
    ASSERT_EQ(s.AddRecord("猫", "cat", nullptr, {"猫"}, {"cat"}), 2);
    ASSERT_EQ(s.Close(), 0);
    // The English key dictionary is there but holds nothing: an empty data file and an index
    // without records. That is enough for Open to succeed.
    dicttest::writeAll(t_.file("sys/eseg.skd"), "");
    {
      struct Idx : dict::CRecordFile {
        int CompareKey(const char* a, const char* b) override { return dict::keyCompare(a, b); }
      } idx;
      ASSERT_EQ(idx.Open(t_.file("sys/eseg.skx"), "w+"), 0);
      ASSERT_EQ(idx.Close(), 0);
    }
  }
  int open(CDicLookup& l) { return l.OpenFolders(t_.path(), t_.path()); }
  dicttest::TempDir t_;
  TableServices services_;
};

// Each row spoils one or two of the four paths. Status bits 0x30 go with a failed system or user
// dictionary, 0x40 with a failed key index, and both low reference bits with a missing reference
// folder.
TEST_F(Install, OpenCodes) {
  std::string sys = t_.file("sys/corpus"), user = t_.file("dic/user"), key = t_.file("sys/eseg"), ref = t_.file("sys");
  struct Case {
    const char *sys, *user, *key, *ref;
    int result, exam, refBits;
  } cases[] = {
      {sys.c_str(), user.c_str(), key.c_str(), ref.c_str(), 0, 0, 0},
      {sys.c_str(), "", key.c_str(), ref.c_str(), -2, 0x30, 0},
      {nullptr, user.c_str(), key.c_str(), ref.c_str(), -1, 0x30, 0},
      {"/nonexistent/corpus", user.c_str(), key.c_str(), ref.c_str(), -3, 0x30, 0},
      {sys.c_str(), user.c_str(), "", ref.c_str(), -5, 0x40, 0},
      {sys.c_str(), user.c_str(), key.c_str(), "/nonexistent", -12, 0, 0x3},
      {"", user.c_str(), key.c_str(), "/nonexistent", -12, 0x30, 0x3},  // the later failure's code
  };
  for (const Case& c : cases) {
    CDicLookup l(&services_);
    EXPECT_EQ(l.Open(c.sys, c.user, c.key, c.ref), c.result) << (c.sys ? c.sys : "null");
    EXPECT_EQ(l.GetStatus() & 0x70, c.exam);
    EXPECT_EQ(l.GetReferenceStatus(), c.refBits);
  }
  CDicLookup l(&services_);
  // After a failed Open the object can still be queried: the example query returns -1 and leaves a
  // notice in the list where the results would stand.
  EXPECT_EQ(l.Open(sys.c_str(), "", key.c_str(), ref.c_str()), -2);
  EXPECT_EQ(l.Query(dict::kQueryExamples, "/猫/"), -1);
  EXPECT_EQ(texts(l.ExampleList()), (std::vector<std::string>{"【 例文システム辞書が開けません 】", ""}));
  CDicLookup none(&services_);
  EXPECT_EQ(none.Open(sys.c_str(), user.c_str(), key.c_str(), "/nonexistent"), -12);
  EXPECT_EQ(none.Query(dict::kQueryEJ, "bank"), -1);
  EXPECT_EQ(none.Query(dict::kQueryJE, "銀行"), -1);
}

// A key list begins and ends with its delimiter. Runs of delimiters count as one, a text without
// the full frame gives 0, and delimiters with nothing between them give -1.
TEST(QuerySyntax, KeyLists) {
  struct Case {
    const char* text;
    int count;
    std::vector<std::string> keys;
  } cases[] = {
      {"/bank/river/", 2, {"bank", "river"}},
      {"//bank//river//", 2, {"bank", "river"}},
      {"///", -1, {}},
      {"bank", 0, {}},
      {"/bank", 0, {}},
      {"/銀行/土手/", 2, {"銀行", "土手"}},
      {"|表|ソ|", 2, {"表", "ソ"}},  // trail bytes 0x7C and 0x5C are no delimiters
      {"ab", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDicLookup::CountKeys(c.text), c.count) << c.text;
    // GetKey counts from 1, hence the + 1. Rows without keys check the count only.
    for (std::size_t i = 0; i < c.keys.size(); ++i)
      EXPECT_EQ(CDicLookup::GetKey(c.text, static_cast<int>(i) + 1), c.keys[i]) << c.text;
  }
}

TEST_F(Install, ReferenceQueries) {
  CDicLookup l(&services_);
  ASSERT_EQ(open(l), 0);
  EXPECT_EQ(l.Query(dict::kQueryEJ, ":?"), 1);
  EXPECT_EQ(l.GetLine(2), std::string("▼ 使用中の英和辞書情報"));
  // bank:1 looks in dictionary 1 only; bank:5 looks up the whole text everywhere.
  EXPECT_EQ(l.Query(dict::kQueryEJ, "bank:1"), 1);
  EXPECT_EQ(texts(l.ReferenceList()), (std::vector<std::string>{"『専門 :1』", "", "◆ bank", "  ・バンク", ""}));
  EXPECT_EQ(l.Query(dict::kQueryEJ, "bank:5"), 0);  // bank5 compares equal to no headword; river follows
  EXPECT_EQ(texts(l.ReferenceList())[2], "◆ river");
  // A key list: bank, then river appended.
  EXPECT_EQ(l.Query(dict::kQueryEJ, "/bank/river/"), 1);
  auto v = texts(l.ReferenceList());
  // Both English dictionaries hold bank, so its heading appears twice.
  EXPECT_EQ(std::count(v.begin(), v.end(), "◆ bank"), 2);
  EXPECT_EQ(v.back() == "" && std::find(v.begin(), v.end(), "◆ river") != v.end(), true);
  EXPECT_EQ(l.LastReferenceKind() & 0x20, 0x20);
  EXPECT_EQ(l.Query(dict::kQueryEJ, "///"), -1);
  EXPECT_EQ(l.Query(dict::kQueryJE, "銀行"), 1);
  EXPECT_EQ(l.LastReferenceKind() & 0x10, 0x10);  // begins with a kanji
  EXPECT_EQ(l.NextWord(), -1);                    // nothing after it
}

TEST_F(Install, ExampleSearchPagesAndNotices) {
  CDicLookup l(&services_);
  ASSERT_EQ(open(l), 0);
  auto& list = l.ExampleList();
  EXPECT_EQ(l.Query(dict::kQueryExamples, "猫"), 0);  // no delimiter frame
  EXPECT_EQ(texts(list), (std::vector<std::string>{"『例文辞書』 (Total = 0, Page 0/0)", "",
                                                    "【 キーワードに検索キーがありません 】", ""}));
  EXPECT_EQ(l.Query(dict::kQueryExamples, "/犬/"), 0);
  EXPECT_EQ(texts(list)[2], "【 該当する例文が見つかりません 】");
  EXPECT_EQ(l.Query(dict::kQueryExamples, "/多い/"), 0);
  // A page takes 40 examples, so 85 make pages of 40, 40 and 5.
  EXPECT_EQ(list.GetPageCount(), 3);
  EXPECT_EQ(texts(list)[0], "『例文辞書』 (Total = 85, Page 1/3)");
  // Only page 1 is laid out so far, so its closing notice is the third line from the end, with two
  // empty lines after it.
  int n1 = list.GetLineCount();
  EXPECT_EQ(list.GetLine(n1 - 2).text, std::string("《次頁へ続く》"));
  EXPECT_EQ(list.GetLine(3).kind, dict::kLineExamJapanese);
  EXPECT_EQ(list.GetLine(3).item, 0);
  EXPECT_GT(list.GetPageLength(3), 0);  // lays out pages 2 and 3
  EXPECT_EQ(list.GetLine(list.GetPageStart(2)).text, std::string("『例文辞書』 (Total = 85, Page 2/3)"));
  EXPECT_EQ(list.GetLine(list.GetLineCount() - 2).text, std::string("《次頁はありません》"));
  // Items count from 0 through all pages. Two title lines precede the first example of page 3,
  // which is item 2 * 40 = 80.
  EXPECT_EQ(list.GetLine(list.GetPageStart(3) + 2).item, 80);
  // Asking for page 3 has laid out the rest, so there is no further page to show.
  EXPECT_EQ(l.Examples().ShowPage(), -1);
  int notes = 0;
  for (int i = 1; i <= list.GetLineCount(); ++i) notes += list.GetLine(i).text == std::string("【 note 】");
  EXPECT_EQ(notes, 42);
}

TEST_F(Install, RegisterAndDeleteUserExamples) {
  CDicLookup l(&services_);
  ASSERT_EQ(open(l), 0);
  // The server's answers must be in the table before RegisterExample, which takes the Japanese
  // keys from them.
  services_.keys["犬が走る。"] = {"犬", "走る"};
  services_.keys["猫が寝る。"] = {"猫", "寝る"};
  EXPECT_EQ(l.Examples().RegisterExample("犬が走る。", "A dog runs.", nullptr, ""), 0);
  // The last argument adds the user's own keys, written in the same delimiter frame as a query.
  EXPECT_EQ(l.Examples().RegisterExample("猫が寝る。", "A cat sleeps.", "メモ", "/ペット/"), 0);
  // Nothing the server extracts and no key of the user's: refused.
  EXPECT_EQ(l.Examples().RegisterExample("ああ", "Ah.", nullptr, ""), -1);
  EXPECT_EQ(services_.boxes.back(), "和文キーがありません。\nどうしても登録したい場合はキーを指定して下さい。");
  EXPECT_EQ(l.Query(dict::kQueryExamples, "/猫/"), 0);
  auto v = texts(l.ExampleList());
  // The total of 2 is the user's sentence and the corpus entry for the same key.
  EXPECT_EQ(v[0], "『例文辞書』 (Total = 2, Page 1/1)");
  EXPECT_EQ(v[2], "猫が寝る。");  // the user's first
  EXPECT_EQ(v[6], "【 メモ 】");
  EXPECT_EQ(l.Query(dict::kQueryExamples, "/ペット/"), 0);
  EXPECT_EQ(texts(l.ExampleList())[2], "猫が寝る。");
  // With the user-only flag an empty text lists the whole user dictionary.
  EXPECT_EQ(l.Query(dict::kQueryExamples | dict::kQueryUserOnly, ""), 0);
  EXPECT_EQ(texts(l.ExampleList())[0], "『例文ユーザ辞書』 (Total = 2, Page 1/1)");
  EXPECT_EQ(l.ExampleList().GetLine(3).kind, dict::kLineUserJapanese);
  // Deleting also refreshes the shown list: the title read next already says 1, without a new
  // query.
  EXPECT_EQ(l.Examples().DeleteUserExample(0), 1);
  v = texts(l.ExampleList());
  EXPECT_EQ(v[0], "『例文ユーザ辞書』 (Total = 1, Page 1/1)");
  // One example is left, so number 7 is out of range and gives an error code.
  EXPECT_EQ(l.Examples().DeleteUserExample(7), -1001);
}

// Shows which failures stop a registration and which only warn. Trouble with the server, an
// unopened dictionary or the write returns a negative code; trouble with the English keys shows a
// notice but still registers with result 0.
TEST_F(Install, RegistrationNotices) {
  services_.keys["犬が走る。"] = {"犬", "走る"};
  std::string sys = t_.file("sys/corpus"), user = t_.file("dic/user"), key = t_.file("sys/eseg"), ref = t_.file("sys");
  // No index exists under sys/none, and 300 letters exceed the 256 bytes a word may have.
  std::string noKey = t_.file("sys/none"), longWord(300, 'x');
  struct Case {
    const char* keyIndex;  // the key index base given to Open
    int serverFails;       // what GetSegKeys returns
    std::string english;
    bool breakUser;  // the user dictionary cannot be opened for update
    int result;
    const char* notice;  // the last information box, or none
  } cases[] = {
      {key.c_str(), 0, "A dog runs.", false, 0, nullptr},
      {"", 0, "A dog runs.", false, -1, "例文辞書が開けません。"},
      {key.c_str(), -1000, "A dog runs.", false, -1000, "原文からのキー抽出時にエラーがありました。\n登録に失敗しました。"},
      {noKey.c_str(), 0, "A dog runs.", false, 0, "訳文からのキー抽出時にエラーがありました。\n原文キーのみで登録します。"},
      {key.c_str(), 0, longWord, false, 0,
       "訳文からのキー抽出時に単語文字数が制限(256バイト)をオーバーしました。\nオーバーした分は切り捨てられます。"},
      {key.c_str(), 0, "A dog runs.", true, -2000, "例文登録にエラーがありました。"},
  };
  for (const Case& c : cases) {
    // Each case starts without a user dictionary, so the files must go before Open.
    std::system(("rm -rf " + user + ".cbx " + user + ".cdu").c_str());
    CDicLookup l(&services_);
    // The result is not checked, because the row with an empty key base is meant to fail here.
    l.Open(sys.c_str(), user.c_str(), c.keyIndex, ref.c_str());
    // Cleared after Open, so that the boxes seen below come from the registration alone.
    services_.boxes.clear();
    services_.failWith = c.serverFails;
    if (c.breakUser) {
      // A directory in place of the index file makes the open for update fail. The file must be
      // removed first, because a directory cannot be made over it, and this happens after Open so
      // that Open itself still succeeds.
      std::remove((user + ".cbx").c_str());
      ASSERT_TRUE(plat::makeDirs(user + ".cbx"));
    }
    EXPECT_EQ(l.Examples().RegisterExample("犬が走る。", c.english.c_str(), nullptr, ""), c.result) << c.english;
    if (c.notice) {
      ASSERT_FALSE(services_.boxes.empty()) << c.notice;
      EXPECT_EQ(services_.boxes.back(), c.notice);
    } else {
      EXPECT_TRUE(services_.boxes.empty());
    }
    services_.failWith = 0;
  }
}

// The result joins one bit per section line: 1 for =SMPL, 2 for =JPN, 4 for =ENG, so the second
// text gives 1 + 2 = 3. The text behind =SMPL becomes the title. Lines with - alone make no
// example; + or * starts one, and @ gives a note in brackets.
TEST_F(Install, Collections) {
  CDicLookup l(&services_);
  ASSERT_EQ(open(l), 0);
  struct Case {
    std::string text;
    int flags;
    std::vector<std::string> lines;
  } cases[] = {
      {"=SMPL\n-only\n-lines\n", 1, {"『例文集』  (Total = 0, Page 0/0)", "", "【 例文情報がありません 】", ""}},
      {"=JPN\n=SMPL Idioms\n+猫の手も借りたい\n-extremely busy\n@いそがしい\n\n*項目\n%more\n",
       3,
       {"『例文集』 Idioms (Total = 2, Page 1/1)", "", "猫の手も借りたい", "", "extremely busy", "", "【 いそがしい 】", "",
        "項目", "more", "", "《次頁はありません》", "", ""}},
      {"no samples here\n=ENG\n", 4, {"『例文集』  (Total = 0, Page 0/0)", "", "【 例文情報がありません 】", ""}},
  };
  for (const Case& c : cases) {
    // The same file is rewritten for each case, so the query has to read it again each time.
    dicttest::writeAll(t_.file("c.epl"), c.text);
    EXPECT_EQ(l.Query(dict::kQueryCollection, t_.file("c.epl").c_str()), c.flags);
    EXPECT_EQ(texts(l.ExampleList()), c.lines) << c.text;
  }
  EXPECT_EQ(l.Query(dict::kQueryCollection, t_.file("none.epl").c_str()), -2000);
}

// The history is limited both in words and in bytes, and drops the oldest words first. The last
// words take 7 bytes each with their NUL ("w39999"), so at most 32767 / 7 = 4681 of them fit and
// the byte limit is reached long before the word limit.
TEST(WordHistory, KeepsTheNewestPastItsLimits) {
  CDicLookup l(nullptr);
  for (int i = 0; i < 40000; ++i) l.AddHistoryWord(("w" + std::to_string(i)).c_str());
  EXPECT_LE(l.GetHistoryCount(), 32767);
  // Words count from 1, oldest first, so the count is also the index of the newest. Index 0 gives
  // an empty string.
  EXPECT_STREQ(l.GetHistoryWord(l.GetHistoryCount()), "w39999");
  int text = 0;
  for (int i = 1; i <= l.GetHistoryCount(); ++i) text += static_cast<int>(std::strlen(l.GetHistoryWord(i))) + 1;
  EXPECT_LE(text, 32767);
  EXPECT_STREQ(l.GetHistoryWord(0), "");
}

}  // namespace
