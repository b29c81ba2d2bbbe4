// Damaged loanword index files and arbitrary text through the katakana
// matcher: nothing reads outside its input, and every answer is well formed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/kana.h"
#include "engine/mor_kana.h"

namespace {

// Mixes katakana and small kana with hiragana, a Latin letter and raw byte pairs, so that the
// random strings include both words the matcher accepts and strings it must turn down.
const char* const kKana[] = {"ア", "ー", "ッ", "ン", "ャ", "ィ", "ヴ", "ウ", "シ", "チ", "パ", "ル", "ヶ", "ヵ",
                             "ァ", "ョ", "ヮ", "\x83\x7F", "\x83\x97", "あ", "A", "\x81\x5B"};

std::string randomKatakana(std::mt19937& rng) {
  std::string s;
  const int n = static_cast<int>(rng() % 12);
  for (int i = 0; i < n; ++i) s += kKana[rng() % std::size(kKana)];
  // About one string in seven ends in an odd byte, which can look like half of a two-byte
  // character with nothing behind it.
  if (rng() % 7 == 0) s += static_cast<char>(rng() % 256);  // a lone byte
  return s;
}

std::string noLookup(std::string_view) { return {}; }
// Finds a word for keys whose length is a multiple of four bytes, so that some variants and pieces
// hit and others miss; an empty result means not found.
std::string anyLookup(std::string_view key) { return key.size() % 4 == 0 ? "page" : ""; }

TEST(KanaFuzz, DamagedIndexFilesAreReadSafely) {
  const std::string good = std::string(kKanaIndexHead) + "\nHNTR\thandler\t5\nPTNG\tpadding\t2\nRS\tlarge\t13\n";
  std::mt19937 rng(2027);
  for (int round = 0; round < 2000; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // The position may be one past the end, which suits an insertion. The other two edits need
      // an existing byte and check for it, which also covers a text that has become empty.
      const size_t at = rng() % (text.size() + 1);
      switch (rng() % 3) {
        case 0: text.insert(at, 1, static_cast<char>(rng() % 256)); break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = static_cast<char>(rng() % 256);
          break;
      }
    }
    // One round in four is cut at a random place, possibly down to nothing or inside the header
    // line.
    if (rng() % 4 == 0) text.resize(rng() % (text.size() + 1));
    KanaIndex index;
    // Damage may leave the file readable or not, and both are accepted; a refused file must leave
    // no rows behind.
    if (!index.parse(text)) {
      EXPECT_TRUE(index.empty());
      continue;
    }
    KanaMatch m;
    if (index.match("ハンドラー", &m)) {
      EXPECT_FALSE(m.english.empty());
    }
    for (const KanaIndexRow& r : index.rowsOf("HNTR")) EXPECT_EQ(r.key, "HNTR");
  }
}

TEST(KanaFuzz, ArbitraryTextThroughTheMatcher) {
  KanaIndex index;
  ASSERT_TRUE(index.parse(std::string(kKanaIndexHead) + "\nHNTR\thandler\t5\nPTNG\tpadding\t2\nSR\tsure\t4\n"));
  std::mt19937 rng(31);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomKatakana(rng);
    const std::string romaji = kanaRomaji(text);
    // An empty romanization and a refused word must always go together. The long-vowel mark
    // appears as ':' in the result.
    EXPECT_EQ(romaji.empty(), !kanaIsKatakanaWord(text)) << text;
    for (char c : romaji) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == ':') << text;
    const std::string key = kanaKeyOfRomaji(romaji);
    for (char c : key) EXPECT_NE(std::string("BPHTKGSMNR").find(c), std::string::npos);
    for (const std::string& v : morKanaVariants(text)) EXPECT_FALSE(v.empty());
    const MorKanaEnglish e = morKanaEnglish(text, rng() % 2 ? noLookup : anyLookup, index);
    // A katakana word gets at least its romanized name, so having no answer is allowed just for
    // text that is no katakana word.
    if (e.source == MOR_KANA_NONE) {
      EXPECT_FALSE(kanaIsKatakanaWord(text));
    } else {
      EXPECT_FALSE(e.text.empty()) << text;
    }
  }
}

}  // namespace
