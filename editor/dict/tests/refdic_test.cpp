// Reference dictionary files: the English and Japanese collations and key
// forms as tables, headwords with several records, missing headwords, damaged
// records and the header.
#include <memory>

#include "common/error_codes.h"
#include "dict/refdic.h"
#include "dict_test_util.h"

namespace {

using dict::CEiwaDic;
using dict::CWaeiDic;

// The comparisons are judged by their sign only, so any negative or positive value matches -1 or 1
// in the tables.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Case, spaces and hyphens do not count, nor does anything from \x01 on, so numbered homographs
// equal the bare word. Digits do count. The literals are split behind \x01 because the escape
// would otherwise take in the digit that follows.
TEST(RefCollation, EnglishTable) {
  struct Case {
    const char *a, *b;
    int want;
  } cases[] = {
      {"New York", "new-york", 0}, {"New York", "NEWYORK", 0}, {"bank", "bank\x01" "2", 0},
      {"bank\x01" "1", "bank\x01" "2", 0}, {"bank", "banks", -1}, {"banks", "bank", 1},
      {"a", "b", -1},  {"Zebra", "apple", 1},  {"e-mail", "email", 0}, {"x1", "x2", -1},
      {"", "", 0},     {"", "a", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sign(dict::refCompareEnglish(c.a, c.b)), c.want) << c.a << " / " << c.b;
}

// Hiragana, katakana and half-width forms compare alike, and a long mark reads as the vowel before
// it. Voicing decides only when the rest is equal: かき is before がき, but かきb is after がきa because
// the letters differ. Latin letters come before kana, and kana before kanji.
TEST(RefCollation, JapaneseTable) {
  struct Case {
    const char *a, *b;
    int want;
  } cases[] = {
      {"あい", "アイ", 0},     {"かき", "がき", -1},     {"がき", "かき", 1},   {"かきb", "がきa", 1},
      {"カー", "かぁ", 0},     {"ヴァ", "ば", 0},        {"ヴォ", "ぶぉ", 0},   {"ヴ", "ぶ", 0},
      {"う゛", "ヴ", 0},       {"か゛", "が", 0},        {"は゜", "ぱ", 0},     {"ヵ", "か", 0},
      {"abc", "あ", -1},       {"あ", "亜", -1},         {"亜", "abc", 1},      {"ＡＢ", "ab", 0},
      {"ｶﾞｷ", "がき", 0},     {"ｶｷ", "かき", 0},       {"食べる", "食べる", 0}, {"た・べる", "たべる", 0},
      {"あ", "ああ", -1},      {"", "あ", -1},           {"い", "あ", 1},       {"つ", "っ", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sign(dict::refCompareJapanese(c.a, c.b)), c.want) << c.a << " / " << c.b;
}

TEST(RefCollation, FirstCharacterClass) {
  // Starts at -1, a value that is no answer, so the first check fails if the function does not
  // write through the pointer.
  int kanji = -1;
  dict::refFirstCharClass("食べる", &kanji);
  EXPECT_EQ(kanji, 1);
  dict::refFirstCharClass("たべる", &kanji);
  EXPECT_EQ(kanji, 0);
  dict::refFirstCharClass("", &kanji);
  EXPECT_EQ(kanji, 0);
}

// A number in brackets becomes \x01 and the digits in the key, and ToDisplay turns it back. A
// backslash keeps a bracket literal and is dropped, so "a\[b" is shown as "a[b" and not as it was
// typed.
TEST(RefKeys, EnglishKeyAndDisplayForms) {
  CEiwaDic d;
  struct Case {
    const char *typed, *key, *display;
  } cases[] = {
      {"bank[2]", "bank\x01" "2", "bank[2]"},
      {"bank", "bank", "bank"},
      {"a\\[b", "a[b", "a[b"},
      {"東京[3]", "東京\x01" "3", "東京[3]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.ToKey(c.typed), c.key) << c.typed;
    EXPECT_EQ(d.ToDisplay(c.key), c.display) << c.typed;
  }
}

TEST(RefRecord, ScrambleRoundTrip) {
  const char raw[] = "\0\0\x0a" "bank\0\x14" "銀行\0\0";
  // The record starts with NULs and has more inside, so its length is given; the - 1 leaves out
  // the NUL the compiler adds.
  std::string plain(raw, sizeof raw - 1);
  std::string s = plain;
  dict::refScramble(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
  // Without this a scramble that changes nothing would pass the round trip.
  EXPECT_NE(s, plain);
  dict::refUnscramble(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
  EXPECT_EQ(s, plain);
}

// A small English-Japanese dictionary: bank with two homographs (three
// records), book, eat.
class EiwaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = t_.file("eiwa");
    CEiwaDic w;
    ASSERT_EQ(w.Open(base_, CEiwaDic::kCreate), 0);
    // 1 and 5 come back as Major and Minor. The next numbers match what is added below: 5 records
    // under 3 headwords.
    w.SetHeader("『テスト英和』", 1, 5, 5, 3, 0);
    auto rec = [](const char* form, const char* gloss) {
      return dict::refBuildRecord({{10, form}, {20, gloss}});
    };
    // The first record of a headword carries the count for all three, and the others pass 0. The
    // key with \x01 compares equal to "bank", so it joins the same headword.
    ASSERT_EQ(w.AddRecord("bank", 3, rec("bank", "銀行")), 0);
    ASSERT_EQ(w.AddRecord("bank\x01" "2", 0, rec("bank[2]", "土手")), 0);
    ASSERT_EQ(w.AddRecord("bank", 0, rec("bank", "堤")), 0);
    ASSERT_EQ(w.AddRecord("book", 1, rec("book", "本")), 0);
    ASSERT_EQ(w.AddRecord("eat", 1, rec("eat", "食べる")), 0);
    ASSERT_EQ(w.Close(), 0);
  }
  dicttest::TempDir t_;
  std::string base_;
};

// Find returns the number of records, and Next is called only between them, twice for three
// records.
TEST_F(EiwaFixture, HeadwordCountsAndRecordOrder) {
  CEiwaDic d;
  ASSERT_EQ(d.Open(base_, CEiwaDic::kRead), 0);
  EXPECT_EQ(d.Title(), "『テスト英和』");
  EXPECT_EQ(d.Major(), 1);
  EXPECT_EQ(d.Minor(), 5);
  ASSERT_EQ(d.Find("bank"), 3);
  std::vector<std::string> glosses;
  for (int i = 0; i < 3; ++i) {
    auto e = d.ReadRecord();
    ASSERT_TRUE(e);
    glosses.push_back(e->Fields()[0].text);
    if (i < 2) {
      ASSERT_EQ(d.Next(), 1);
    }
  }
  // the first record, then the others newest first
  EXPECT_EQ(glosses, (std::vector<std::string>{"銀行", "堤", "土手"}));
  EXPECT_EQ(d.Find("BANK"), 3);
  // The list key puts the record count in front of the headword.
  EXPECT_EQ(d.GetListKey(), "3bank");
}

TEST_F(EiwaFixture, MissingHeadwordStandsOnTheNext) {
  CEiwaDic d;
  ASSERT_EQ(d.Open(base_, CEiwaDic::kRead), 0);
  // Find returns 0, but the cursor now stands on the next headword, so ReadRecord still gives an
  // entry.
  EXPECT_EQ(d.Find("bat"), 0);
  auto e = d.ReadRecord();
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->Forms()[0].text, "book");
  EXPECT_EQ(d.Find("zebra"), 0);  // after the last headword: no move
}

TEST_F(EiwaFixture, SelectedFormFollowsTheKey) {
  CEiwaDic d;
  ASSERT_EQ(d.Open(base_, CEiwaDic::kRead), 0);
  ASSERT_EQ(d.Find("bank"), 3);
  // Two steps lead to the third record, the numbered homograph, which was added before the second
  // one read.
  d.Next();
  d.Next();
  auto e = d.ReadRecord();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetJoinedForms(), "bank[2]");
}

// A dictionary is a .wex index and a .wed data file with the same base. Each damaged copy changes
// only one of them, so the code returned belongs to that part.
TEST(RefDicFiles, OpenErrors) {
  dicttest::TempDir t;
  CWaeiDic d;
  EXPECT_EQ(d.Open(t.file("none"), CWaeiDic::kRead), common::kErrFileOpen);
  {
    CWaeiDic w;
    ASSERT_EQ(w.Open(t.file("waei"), CWaeiDic::kCreate), 0);
    w.SetHeader("和英", 1, 0, 1, 1, 0);
    ASSERT_EQ(w.AddRecord("あい", 1, dict::refBuildRecord({{10, "愛"}, {15, "あい"}, {20, "love"}})), 0);
    ASSERT_EQ(w.Close(), 0);
  }
  std::string data = dicttest::readAll(t.file("waei.wed"));
  dicttest::writeAll(t.file("short.wex"), dicttest::readAll(t.file("waei.wex")));
  // The index is whole, but 100 bytes do not hold the data file's header.
  dicttest::writeAll(t.file("short.wed"), data.substr(0, 100));
  EXPECT_EQ(d.Open(t.file("short"), CWaeiDic::kRead), common::kErrFileRead);
  dicttest::writeAll(t.file("magic.wex"), dicttest::readAll(t.file("waei.wex")));
  dicttest::writeAll(t.file("magic.wed"), "XXREFDIC" + data.substr(8));
  EXPECT_EQ(d.Open(t.file("magic"), CWaeiDic::kRead), common::kErrFileFormat);
  // No index: the record-file code.
  dicttest::writeAll(t.file("noidx.wed"), data);
  EXPECT_EQ(d.Open(t.file("noidx"), CWaeiDic::kRead), common::kErrFileOpen);
  ASSERT_EQ(d.Open(t.file("waei"), CWaeiDic::kRead), 0);
  // The katakana form finds the hiragana key through the collation.
  EXPECT_EQ(d.Find("アイ"), 1);
  auto e = d.ReadRecord();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetJoinedForms(), "愛《あい》");
}

TEST(RefDicFiles, DamagedRecordsGiveNoEntry) {
  dicttest::TempDir t;
  // A record is two bytes, then fields of a type byte and a text with NUL, then a closing zero
  // type. The rows break one rule each: a type that is not accepted, a text whose 9 bytes end
  // before its NUL, and 5 bytes that stop where the closing type should follow.
  struct Case {
    std::string record;
    int code;
  } cases[] = {
      {dict::refBuildRecord({{10, "x"}, {12, "bad type"}}), common::kErrOther},
      {std::string("\0\0\x0a" "no nul", 9), common::kErrOther},
      {std::string("\0\0\x0a" "x\0", 5), common::kErrOther},  // no closing type byte
  };
  for (const Case& c : cases) {
    {
      CWaeiDic w;
      ASSERT_EQ(w.Open(t.file("w"), CWaeiDic::kCreate), 0);
      ASSERT_EQ(w.AddRecord("あ", 1, c.record), 0);
      ASSERT_EQ(w.Close(), 0);
    }
    CWaeiDic d;
    ASSERT_EQ(d.Open(t.file("w"), CWaeiDic::kRead), 0);
    ASSERT_EQ(d.Find("あ"), 1);
    // The index is intact, so Find succeeds and the damage shows only when the record is read;
    // LastResult then holds the reason.
    EXPECT_FALSE(d.ReadRecord());
    EXPECT_EQ(d.LastResult(), c.code);
  }
  // A record that reaches past the end of the data file.
  std::string data = dicttest::readAll(t.file("w.wed"));
  // The files of the last round are still there. With two bytes cut off, the length in the index
  // reaches past the end, and the read error replaces the format error this record gave before.
  dicttest::writeAll(t.file("w.wed"), data.substr(0, data.size() - 2));
  CWaeiDic d;
  ASSERT_EQ(d.Open(t.file("w"), CWaeiDic::kRead), 0);
  ASSERT_EQ(d.Find("あ"), 1);
  EXPECT_FALSE(d.ReadRecord());
  EXPECT_EQ(d.LastResult(), common::kErrWordFormDictRead);
}

}  // namespace
