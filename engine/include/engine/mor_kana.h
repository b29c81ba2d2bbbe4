// The English of a katakana word that no dictionary holds: another spelling
// of a word a dictionary knows (ハンドラー for ハンドラ, ヴァイオリン for
// バイオリン), an English loanword read back from its katakana through the
// loanword index (パディング padding), two of these in one run (ラージ
// オブジェクト large object), and else the word romanized as a name
// (シチリア Shichiria).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/kana.h"

// The English of the first dictionary word whose key is exactly the text,
// "" when none.
using MorKanaLookup = std::string (*)(std::string_view key);

enum MorKanaSource {
  MOR_KANA_NONE = 0,     // not a katakana word: the caller keeps the text
  MOR_KANA_VARIANT = 1,  // another spelling a dictionary knows
  MOR_KANA_LOANWORD = 2, // the loanword index (one or two words)
  MOR_KANA_NAME = 3,     // romanized
};

struct MorKanaEnglish {
  std::string text;
  int source = MOR_KANA_NONE;
};

// The usual other spellings of a katakana word, the word itself not among
// them: a final ー added or dropped, ヴ as ブ, バ, ビ, ベ, ボ, one inner ー
// dropped or all of them, ウィ ウェ ウォ with a full-size vowel, エイ-type
// syllables with ー (メイル メール) and the other way round.
std::vector<std::string> morKanaVariants(std::string_view word);

// The English of a katakana word (kanaIsKatakanaWord), in the order above;
// source MOR_KANA_NONE for other text.
MorKanaEnglish morKanaEnglish(std::string_view word, MorKanaLookup lookup, const KanaIndex& index);

// The loanword index of the system dictionaries' folder (folder ends with
// '/'), read on first use; an installation without one has an empty index.
void morKanaSetFolder(const char* folder);
const KanaIndex& morKanaIndex();
