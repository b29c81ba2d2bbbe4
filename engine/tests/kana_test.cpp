// Katakana words no dictionary holds: romanization, other spellings and the
// choice of English over a small dictionary of words.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/kana.h"
#include "engine/mor_kana.h"

namespace {

TEST(KanaRomaji, HepburnWithLongVowelMarks) {
  struct Case {
    const char* kana;
    const char* romaji;
  };
  const Case cases[] = {
      {"シチリア", "shichiria"},   {"ナポリ", "napori"},       {"タタール", "tata:ru"},
      {"パディング", "padingu"},   {"ハンドラー", "handora:"}, {"ステッパ", "suteppa"},
      {"マッチ", "matchi"},        {"ヴァイオリン", "vaiorin"}, {"ウィンドウ", "windou"},
      {"ファイル", "fairu"},       {"ティー", "ti:"},          {"キャッシュ", "kyasshu"},
      {"ジェネレータ", "jenere:ta"}, {"フュージョン", "fyu:jon"}, {"イェール", "ye:ru"},
      {"ヒュージページ", "hyu:jipe:ji"},
  };
  for (const Case& c : cases) EXPECT_EQ(kanaRomaji(c.kana), c.romaji) << c.romaji;
}

// A word needs a real syllable: marks and ッ alone do not make one, and a word may not start with
// ー. The last text is a single byte, half of a two-byte character.
TEST(KanaRomaji, OnlyKatakanaWords) {
  for (const char* text : {"", "ー", "ーア", "ッ", "ッー", "ひらがな", "カナ漢字", "ABC", "アイ・ウ", "\x83"})
    EXPECT_FALSE(kanaIsKatakanaWord(text)) << text;
  EXPECT_TRUE(kanaIsKatakanaWord("アー"));
  EXPECT_EQ(kanaRomaji("カナ漢字"), "");
}

// The name is the romanization with its ':' marks removed and a capital at the front: tata:ru
// becomes Tataru. Text that is not katakana gives an empty name.
TEST(KanaRomaji, DisplayNameDropsLongVowels) {
  EXPECT_EQ(kanaDisplayName("シチリア"), "Shichiria");
  EXPECT_EQ(kanaDisplayName("タタール"), "Tataru");
  EXPECT_EQ(kanaDisplayName("クリミア"), "Kurimia");
  EXPECT_EQ(kanaDisplayName("漢字"), "");
}

// Looks for one spelling anywhere in the list, so these tests do not fix the order or the number
// of variants.
bool hasVariant(const char* word, const char* variant) {
  const std::vector<std::string> v = morKanaVariants(word);
  return std::find(v.begin(), v.end(), variant) != v.end();
}

TEST(KanaVariants, UsualOtherSpellings) {
  struct Case {
    const char* word;
    const char* variant;
  };
  const Case cases[] = {
      {"ハンドラー", "ハンドラ"},         // final ー dropped
      {"プランナ", "プランナー"},         // final ー added
      {"ヴァイオリン", "バイオリン"},     // ヴァ バ
      {"ヴィデオ", "ビデオ"},             // ヴィ ビ
      {"ヴォーカル", "ボーカル"},         // ヴォ ボ
      {"ヴェランダ", "ベランダ"},         // ヴェ ベ
      {"ヴルカン", "ブルカン"},           // ヴ alone
      {"コンピューター", "コンピュータ"},
      {"インタフェース", "インタフェス"}, // one inner ー dropped
      {"メイル", "メール"},               // エイ エー
      {"ウェブサイト", "ウエブサイト"},   // ウェ ウエ
      {"ヴァージョン", "バージョン"},
      {"ヴァリエーション", "バリエション"},  // two changes
  };
  for (const Case& c : cases) EXPECT_TRUE(hasVariant(c.word, c.variant)) << c.variant;
  EXPECT_FALSE(hasVariant("ハンドラ", "ハンドラ"));  // never the word itself
  // Short words take no variants; three syllables lose no inner ー and
  // take one change only.
  EXPECT_TRUE(morKanaVariants("ヴァイ").empty());
  EXPECT_TRUE(morKanaVariants("カラ").empty());
  EXPECT_FALSE(hasVariant("アルーバ", "アルバ"));
  // Getting there takes two changes, ヴァ to バ and the loss of the inner ー, and this word is allowed
  // one. ヴァリエーション above is longer and does get both.
  EXPECT_FALSE(hasVariant("ヴァージョン", "バジョン"));
  EXPECT_TRUE(morKanaVariants("").empty());
}

// A dictionary of a few words for the look-ups.
std::map<std::string, std::string>& testDictionary() {
  static std::map<std::string, std::string> d = {
      {"ハンドラ", "handler"}, {"バイオリン", "violin"}, {"オブジェクト", "object"},
      {"ページ", "page"},      {"ハイ", "high"},        {"プランナー", "planner"},
      {"フリアー", "FLIR"},    {"アンダー", "under"},   {"マン", "man"},
  };
  return d;
}

// Follows the contract morKanaEnglish expects of a look-up: an empty string means that the key is
// not in the dictionary.
std::string testLookup(std::string_view key) {
  auto it = testDictionary().find(std::string(key));
  return it == testDictionary().end() ? std::string() : it->second;
}

TEST(KanaEnglish, VariantOfADictionaryWord) {
  // With an empty index no answer can come from the loanwords, so each hit must come from another
  // spelling found in the dictionary.
  const KanaIndex none;
  struct Case {
    const char* word;
    const char* english;
  };
  const Case cases[] = {{"ハンドラー", "handler"}, {"ヴァイオリン", "violin"}, {"プランナ", "planner"}};
  for (const Case& c : cases) {
    MorKanaEnglish e = morKanaEnglish(c.word, testLookup, none);
    EXPECT_EQ(e.text, c.english) << c.english;
    EXPECT_EQ(e.source, MOR_KANA_VARIANT) << c.english;
  }
  EXPECT_EQ(morKanaEnglish("漢字", testLookup, none).source, MOR_KANA_NONE);
  // An acronym is no other spelling's English.
  EXPECT_NE(morKanaEnglish("フリア", testLookup, none).source, MOR_KANA_VARIANT);
}

// Both sides are reduced to a consonant key so that a loanword can be found from its sound.
// Related sounds share a letter: the d of padding and padingu becomes T in PTNG, and l and r both
// become R. A spelling that can be read in two ways gets two keys, as large gets RS and RG, and
// ra:ji needs to meet just one of them. Capitals and digits give no key.
TEST(KanaKeys, EnglishSpellingsAndTheirSkeletons) {
  struct Case {
    const char* english;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"padding", {"PTNG"}},         {"handler", {"HNTR"}},     {"server", {"SB"}},
      {"large", {"RS", "RG"}},       {"publication", {"PBRKSN"}}, {"store", {"ST"}},
      {"theme", {"SM", "TM"}},       {"check", {"TK", "K"}},    {"box", {"BKS"}},
      {"knife", {"NH"}},             {"night", {"NT"}},         {"phone", {"HN"}},
      {"error", {"R"}},              {"scalar", {"SKR"}},       {"access", {"KS"}},
      {"thumb", {"SM", "TM"}},       {"abc1", {}},              {"", {}},
      {"Large", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(kanaKeysOfEnglish(c.english), c.keys) << c.english;
  struct Romaji {
    const char* romaji;
    const char* key;
  };
  const Romaji romaji[] = {{"padingu", "PTNG"}, {"handora:", "HNTR"}, {"ra:ji", "RS"},   {"konpyu:ta:", "KMPT"},
                           {"shichiria", "STR"}, {"tsu:ru", "TR"},     {"fairu", "HR"}, {"matchi", "MT"}};
  for (const Romaji& r : romaji) EXPECT_EQ(kanaKeyOfRomaji(r.romaji), r.key) << r.romaji;
}

// Lower is closer, and an exact match costs 0. Apart from the bound 0.5, the tests compare costs
// with each other, so the weights inside may shift as long as the order holds.
TEST(KanaCost, UsualCorrespondencesCostLittle) {
  EXPECT_EQ(kanaMatchCost("abc", "abc"), 0);
  // server サーバー, stepper ステッパ, page ページ, hibernate ハイバネート
  for (const auto& [r, e] : std::vector<std::pair<const char*, const char*>>{
           {"sa:ba:", "server"}, {"suteppa", "stepper"}, {"pe:ji", "page"}, {"haibane:to", "hibernate"}})
    EXPECT_LT(kanaMatchCost(r, e), 0.5) << e;
  EXPECT_GT(kanaMatchCost("sa:ba:", "saber"), kanaMatchCost("sa:ba:", "server"));
  EXPECT_GT(kanaMatchCost("padingu", "pudding"), kanaMatchCost("padingu", "padding"));
  // A bound gives up only on readings that cost more than it.
  for (const auto& [r, e] : std::vector<std::pair<const char*, const char*>>{
           {"paburike:shon", "publication"}, {"kusu", "x"}, {"hyu:ji", "huge"}, {"shichiria", "sicily"}}) {
    const double cost = kanaMatchCost(r, e);
    // A bound just above the cost must not change the result at all.
    EXPECT_EQ(kanaMatchCost(r, e, cost + 0.01), cost) << e;
    // With a bound below the cost the result may be something other than the true cost, but it
    // must still exceed the bound, so the caller can tell that the word is out.
    EXPECT_GT(kanaMatchCost(r, e, cost - 0.2), cost - 0.2) << e;
  }
}

// The fixture index: a few words of software text and words that look like
// them, with how common each is.
KanaIndex fixtureIndex() {
  const std::pair<const char*, int> words[] = {
      {"padding", 2},     {"pudding", 3},    {"handler", 5},  {"handle", 20},   {"publication", 6},
      {"planner", 3},     {"plane", 20},     {"scalar", 3},   {"hibernate", 3}, {"introspect", 1},
      {"surrogate", 3},   {"capability", 4}, {"huge", 2},     {"large", 13},    {"rage", 10},
      {"object", 12},     {"page", 11},      {"server", 5},   {"serve", 30},    {"buffer", 8},
      {"cluster", 6},     {"socket", 5},     {"thread", 10},  {"token", 5},     {"vector", 6},
      {"trigger", 6},     {"parser", 2},     {"cursor", 4},   {"kernel", 5},    {"schema", 3},
      {"mapping", 3},     {"logging", 2},    {"widget", 2},   {"stepper", 3},   {"steeper", 2},
      {"steppe", 2},      {"filter", 10},     {"canon", 4},      {"cancan", 1},   {"sicily", 3},    {"large object", 1},
  };
  std::vector<std::string> rows;
  for (const auto& [w, weight] : words) {
    std::string letters = w;
    // The key is made from the letters alone, so "large object" is filed under the key of
    // "largeobject" while its row keeps the space.
    letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
    // A word with two keys gets two rows with the same weight, so it can be reached by either
    // reading.
    for (const std::string& k : kanaKeysOfEnglish(letters)) rows.push_back(k + "\t" + w + "\t" + std::to_string(weight));
  }
  std::sort(rows.begin(), rows.end());
  std::string text = std::string(kKanaIndexHead) + "\n";
  for (const std::string& r : rows) text += r + "\n";
  KanaIndex index;
  // EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
  // that returns one.
  EXPECT_TRUE(index.parse(text));
  return index;
}

// The source is checked along with the text, since it tells which path gave the answer. In runs of
// two words one loanword piece makes the whole a loanword: ハイサロゲート joins a dictionary word with an
// index word, while ハイページ has both pieces in the dictionary and counts as a variant. Where several
// index words lie close together, as padding and pudding do, the answer falls back to the
// romanized name.
TEST(KanaEnglish, LoanwordsVariantsTwoWordRunsAndNames) {
  const KanaIndex index = fixtureIndex();
  struct Case {
    const char* word;
    const char* english;
    int source;
  };
  const Case cases[] = {
      // English loanwords read back through the index
      {"パブリケーション", "publication", MOR_KANA_LOANWORD},
      {"ハイバネート", "hibernate", MOR_KANA_LOANWORD},
      {"イントロスペクト", "introspect", MOR_KANA_LOANWORD},
      {"サロゲート", "surrogate", MOR_KANA_LOANWORD},
      {"ケイパビリティ", "capability", MOR_KANA_LOANWORD},
      {"バッファ", "buffer", MOR_KANA_LOANWORD},
      {"フィルタ", "filter", MOR_KANA_LOANWORD},
      {"ソケット", "socket", MOR_KANA_LOANWORD},
      {"スレッド", "thread", MOR_KANA_LOANWORD},
      {"トークン", "token", MOR_KANA_LOANWORD},
      {"ベクター", "vector", MOR_KANA_LOANWORD},
      {"トリガー", "trigger", MOR_KANA_LOANWORD},
      {"パーサ", "parser", MOR_KANA_LOANWORD},
      {"カーソル", "cursor", MOR_KANA_LOANWORD},
      {"カーネル", "kernel", MOR_KANA_LOANWORD},
      {"スキーマ", "schema", MOR_KANA_LOANWORD},
      {"マッピング", "mapping", MOR_KANA_LOANWORD},
      {"ロギング", "logging", MOR_KANA_LOANWORD},
      {"ウィジェット", "widget", MOR_KANA_LOANWORD},
      // other spellings of dictionary words
      {"ハンドラー", "handler", MOR_KANA_VARIANT},
      {"ヴァイオリン", "violin", MOR_KANA_VARIANT},
      {"プランナ", "planner", MOR_KANA_VARIANT},
      // two words in one run
      {"ラージオブジェクト", "large object", MOR_KANA_LOANWORD},
      {"ハイサロゲート", "high surrogate", MOR_KANA_LOANWORD},
      {"ハイページ", "high page", MOR_KANA_VARIANT},
      // names, romanized; and words the matcher must not read as English
      {"シチリア", "Shichiria", MOR_KANA_NAME},
      {"ナポリ", "Napori", MOR_KANA_NAME},
      {"タタール", "Tataru", MOR_KANA_NAME},
      {"スラウェシ", "Suraweshi", MOR_KANA_NAME},
      {"クリミア", "Kurimia", MOR_KANA_NAME},
      {"アラゴン", "Aragon", MOR_KANA_NAME},
      {"カンカン", "Kankan", MOR_KANA_NAME},          // a Japanese doubling, not cancan
      {"ヒュージページ", "Hyujipeji", MOR_KANA_NAME},  // huge beside a short word needs a clear lead
      {"アンダマン", "Andaman", MOR_KANA_NAME},       // no under man: pieces take no other spellings
      {"パディング", "Padingu", MOR_KANA_NAME},       // padding or pudding: no guess
      {"ステッパ", "Suteppa", MOR_KANA_NAME},         // stepper, steeper or steppe
  };
  for (const Case& c : cases) {
    const MorKanaEnglish e = morKanaEnglish(c.word, testLookup, index);
    EXPECT_EQ(e.text, c.english) << c.english;
    EXPECT_EQ(e.source, c.source) << c.english;
  }
}

TEST(KanaIndexFile, MissingBadAndHandEditedFiles) {
  KanaIndex index;
  EXPECT_FALSE(index.load("/nonexistent/loanword.idx"));
  EXPECT_TRUE(index.empty());
  // The first line decides: the row below it is well formed, but without the right heading the
  // whole text is refused.
  EXPECT_FALSE(index.parse("# something else\nPTNG\tpadding\t2\n"));
  EXPECT_TRUE(index.empty());
  EXPECT_FALSE(index.match("ハンドラー", nullptr));
  // Bad lines are skipped; rows out of order are sorted.
  ASSERT_TRUE(index.parse(std::string(kKanaIndexHead) +
                          "\r\nPTNG\tpadding\r\n\tx\t1\nK\t\t1\nHNTR\thandler\tfive\nHNTR\thandler\t5\r\nBH\tbuffer\t8\n"));
  EXPECT_EQ(index.size(), 2u);
  ASSERT_EQ(index.rowsOf("HNTR").size(), 1u);
  EXPECT_EQ(index.rowsOf("HNTR")[0].word, "handler");
  EXPECT_EQ(index.rowsOf("HNTR")[0].weight, 5);
  KanaMatch m;
  EXPECT_TRUE(index.match("ハンドラー", &m));
  EXPECT_EQ(m.english, "handler");
  // An installation folder without the file has an empty index.
  morKanaSetFolder("/nonexistent/sys/");
  EXPECT_TRUE(morKanaIndex().empty());
  // mkdtemp writes the chosen name over the X's, so the template must be a writable array and not
  // a string literal.
  char tmpl[] = "/tmp/kana-index-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  FILE* f = std::fopen((dir + "/loanword.idx").c_str(), "wb");
  ASSERT_TRUE(f);
  const std::string text = std::string(kKanaIndexHead) + "\nHNTR\thandler\t5\n";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  // The folder is given with a slash at its end, like the one above. Setting it must also replace
  // the empty index of the earlier folder, or the size below would be 0.
  morKanaSetFolder((dir + "/").c_str());
  EXPECT_EQ(morKanaIndex().size(), 1u);
  // The file goes first, because a folder can be removed only when it is empty.
  std::remove((dir + "/loanword.idx").c_str());
  std::remove(dir.c_str());
  // Takes the setting back, so that later tests in the same process do not look into a folder that
  // is gone.
  morKanaSetFolder(nullptr);
}

}  // namespace
