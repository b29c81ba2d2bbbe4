// Katakana words no dictionary holds: romanization, other spellings and the
// choice of English over a small dictionary of words.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(KanaRomaji, OnlyKatakanaWords) {
  for (const char* text : {"", "ー", "ーア", "ひらがな", "カナ漢字", "ABC", "アイ・ウ", "\x83"})
    EXPECT_FALSE(kanaIsKatakanaWord(text)) << text;
  EXPECT_TRUE(kanaIsKatakanaWord("アー"));
  EXPECT_EQ(kanaRomaji("カナ漢字"), "");
}

TEST(KanaRomaji, DisplayNameDropsLongVowels) {
  EXPECT_EQ(kanaDisplayName("シチリア"), "Shichiria");
  EXPECT_EQ(kanaDisplayName("タタール"), "Tataru");
  EXPECT_EQ(kanaDisplayName("クリミア"), "Kurimia");
  EXPECT_EQ(kanaDisplayName("漢字"), "");
}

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
  EXPECT_FALSE(hasVariant("ヴァージョン", "バジョン"));
  EXPECT_TRUE(morKanaVariants("").empty());
}

// A dictionary of a few words for the look-ups.
std::map<std::string, std::string>& testDictionary() {
  static std::map<std::string, std::string> d = {
      {"ハンドラ", "handler"}, {"バイオリン", "violin"}, {"オブジェクト", "object"},
      {"ページ", "page"},      {"ハイ", "high"},        {"プランナー", "planner"},
      {"フリアー", "FLIR"},
  };
  return d;
}

std::string testLookup(std::string_view key) {
  auto it = testDictionary().find(std::string(key));
  return it == testDictionary().end() ? std::string() : it->second;
}

TEST(KanaEnglish, VariantOfADictionaryWord) {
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

}  // namespace
