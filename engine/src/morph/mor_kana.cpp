// English for katakana words no dictionary holds (see mor_kana.h).
#include "engine/mor_kana.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint16_t kLongVowel = 0x815B;  // ー

std::string textOf(const std::vector<uint16_t>& chars) {
  std::string s;
  for (uint16_t c : chars) {
    s += static_cast<char>(c >> 8);
    s += static_cast<char>(c & 0xFF);
  }
  return s;
}

// ヴ and a small vowel after it: ヴァ バ, ヴィ ビ, ヴェ ベ, ヴォ ボ; ヴ alone ブ.
uint16_t vuAs(uint16_t small) {
  switch (small) {
    case 0x8340: return 0x836F;  // ァ: バ
    case 0x8342: return 0x8372;  // ィ: ビ
    case 0x8346: return 0x8378;  // ェ: ベ
    case 0x8348: return 0x837B;  // ォ: ボ
    default: return 0;
  }
}

// Kana of the e column: エ ケ ゲ セ ゼ テ デ ネ ヘ ベ ペ メ レ and ェ.
bool eColumn(uint16_t c) {
  static const uint16_t kE[] = {0x8347, 0x8350, 0x8351, 0x835A, 0x835B, 0x8365, 0x8366, 0x836C,
                                0x8377, 0x8378, 0x8379, 0x8381, 0x838C, 0x8346};
  return std::find(std::begin(kE), std::end(kE), c) != std::end(kE);
}

// Syllables: the kana other than ー and the small ones (ステッパ 3).
int syllables(const std::vector<uint16_t>& w, size_t from = 0, size_t to = SIZE_MAX) {
  const auto end = w.begin() + static_cast<long>(std::min(to, w.size()));
  return static_cast<int>(
      std::count_if(w.begin() + static_cast<long>(from), end, [](uint16_t c) { return c != kLongVowel && !kanaIsSmall(c); }));
}

// The spellings one change away from `w`; inner ー is dropped only from words
// of four syllables or more (a short name with ー, アルーバ, is rarely a
// misspelt アルバ).
void oneChange(const std::vector<uint16_t>& w, std::vector<std::vector<uint16_t>>& out) {
  const bool inner = syllables(w) >= 4;
  const size_t n = w.size();
  if (n == 0) return;
  if (w.back() == kLongVowel) out.emplace_back(w.begin(), w.end() - 1);
  else if (n >= 2) {
    std::vector<uint16_t> v = w;
    v.push_back(kLongVowel);
    out.push_back(v);
  }
  std::vector<uint16_t> noInner;
  for (size_t i = 0; i < n; ++i) {
    const uint16_t c = w[i], next = i + 1 < n ? w[i + 1] : 0;
    if (c == 0x8394) {  // ヴ
      std::vector<uint16_t> v = w;
      if (uint16_t full = vuAs(next)) {
        v[i] = full;
        v.erase(v.begin() + static_cast<long>(i) + 1);
      } else {
        v[i] = 0x8375;  // ブ
      }
      out.push_back(v);
    }
    if (c == 0x8345 && (next == 0x8342 || next == 0x8346 || next == 0x8348)) {  // ウィ ウェ ウォ
      std::vector<uint16_t> v = w;
      v[i + 1] = static_cast<uint16_t>(next + 1);
      out.push_back(v);
    }
    if (i > 0 && eColumn(w[i - 1]) && (c == 0x8343 || c == kLongVowel)) {  // エイ, エー
      std::vector<uint16_t> v = w;
      v[i] = c == kLongVowel ? 0x8343 : kLongVowel;
      out.push_back(v);
    }
    if (inner && c == kLongVowel && i + 1 < n) {
      std::vector<uint16_t> v = w;
      v.erase(v.begin() + static_cast<long>(i));
      out.push_back(v);
    }
    if (!(c == kLongVowel && i + 1 < n)) noInner.push_back(c);
  }
  if (inner && noInner.size() + 1 < n) out.push_back(noInner);
}

}  // namespace

std::vector<std::string> morKanaVariants(std::string_view word) {
  const std::vector<uint16_t> w = kanaChars(word);
  // Words of one or two syllables (ヴァイ, カラ) match other words by chance;
  // two changes at once only for words of four syllables or more.
  const int n = syllables(w);
  if (n < 3) return {};
  std::vector<std::vector<uint16_t>> first, second;
  oneChange(w, first);
  if (n >= 4)
    for (const auto& v : first) oneChange(v, second);
  std::vector<std::string> out;
  auto add = [&](const std::vector<uint16_t>& v) {
    std::string s = textOf(v);
    if (!v.empty() && v.front() != kLongVowel && s != word && std::find(out.begin(), out.end(), s) == out.end() &&
        out.size() < 48)
      out.push_back(s);
  };
  for (const auto& v : first) add(v);
  for (const auto& v : second) add(v);
  return out;
}

namespace {

std::string variantEnglish(std::string_view word, MorKanaLookup lookup) {
  if (!lookup) return {};
  for (const std::string& v : morKanaVariants(word)) {
    std::string e = lookup(v);
    // An acronym's katakana (フリアー FLIR) is no spelling of another word.
    const bool acronym = e.size() >= 2 && std::all_of(e.begin(), e.end(), [](char c) { return c < 'a' || c > 'z'; });
    if (!e.empty() && !acronym) return e;
  }
  return {};
}

// Where a katakana word may be cut: not before ー, a small kana or ン.
bool canCut(const std::vector<uint16_t>& w, size_t at) {
  const uint16_t c = w[at];
  return c != kLongVowel && !kanaIsSmall(c) && c != 0x8393;
}

// One piece of a two-word run: its English, whether the index gave it, and
// its cost.
struct Piece {
  std::string english;
  bool fromIndex = false;
  double cost = 0;
};

// A piece a dictionary knows as it is, whose English is one word that reads
// like the piece: a loanword (ページ page, ハイ high), not a word that only
// shares the sound (サンボ self-defence in サンボアンガ). Other spellings are
// not tried: a piece of a name matches too many of them (アンダ under).
bool dictionaryPiece(const std::string& piece, int syllableCount, MorKanaLookup lookup, Piece* out) {
  if (!lookup || syllableCount < 2) return false;
  const std::string e = lookup(piece);
  if (e.empty() || !std::all_of(e.begin(), e.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  const double cost = kanaMatchCost(kanaRomaji(piece), e);
  if (cost > 0.15 * static_cast<double>(piece.size() / 2) + 0.2) return false;
  *out = Piece{e, false, cost};
  return true;
}

// A piece the index reads: one of four syllables at least (shorter pieces
// of names fit some word by chance: ブロコ block), or beside a dictionary
// word of four syllables or more one of two or more, by a smaller lead.
bool indexPiece(const std::string& piece, int syllableCount, const KanaIndex& index, bool beside, Piece* out) {
  KanaMatch m;
  if (syllableCount < 2 || (syllableCount < 4 && !beside) || !index.match(piece, &m, beside) ||
      m.english.find(' ') != std::string::npos)
    return false;
  *out = Piece{m.english, true, m.cost};
  return true;
}

}  // namespace

MorKanaEnglish morKanaEnglish(std::string_view word, MorKanaLookup lookup, const KanaIndex& index) {
  MorKanaEnglish out;
  if (!kanaIsKatakanaWord(word)) return out;
  if (std::string e = variantEnglish(word, lookup); !e.empty()) return {e, MOR_KANA_VARIANT};
  KanaMatch m;
  if (index.match(word, &m)) return {m.english, MOR_KANA_LOANWORD};
  // Two words in one run: each piece a dictionary word or an index word;
  // fewer index pieces first, then the cheaper reading.
  const std::vector<uint16_t> w = kanaChars(word);
  bool found = false;
  int bestIndexPieces = 3;
  double bestCost = 0;
  std::string best;
  for (size_t cut = 2; cut + 2 <= w.size(); ++cut) {
    if (!canCut(w, cut)) continue;
    const int left = syllables(w, 0, cut), right = syllables(w, cut);
    if (left < 2 || right < 2) continue;
    const std::string first(word.substr(0, cut * 2)), second(word.substr(cut * 2));
    Piece a, b;
    const bool knownA = dictionaryPiece(first, left, lookup, &a), knownB = dictionaryPiece(second, right, lookup, &b);
    // Beside a long dictionary word (オブジェクト) the index may read a piece
    // by a smaller lead (ラージ large, not rage).
    if (!knownA && !indexPiece(first, left, index, knownB && right >= 4, &a)) continue;
    if (!knownB && !indexPiece(second, right, index, knownA && left >= 4, &b)) continue;
    const int pieces = a.fromIndex + b.fromIndex;
    const double cost = a.cost + b.cost;
    if (!found || pieces < bestIndexPieces || (pieces == bestIndexPieces && cost < bestCost)) {
      found = true;
      bestIndexPieces = pieces;
      bestCost = cost;
      best = a.english + " " + b.english;
    }
  }
  if (found) return {best, bestIndexPieces ? MOR_KANA_LOANWORD : MOR_KANA_VARIANT};
  return {kanaDisplayName(word), MOR_KANA_NAME};
}

// ---- The index of the installation ----

namespace {

struct KanaState {
  std::string folder;
  bool loaded = false;
  KanaIndex index;
};
KanaState& kanaState() {
  static KanaState* s = new KanaState();  // lives for the process
  return *s;
}

}  // namespace

void morKanaSetFolder(const char* folder) {
  KanaState& s = kanaState();
  const std::string f = folder ? folder : "";
  if (f == s.folder && s.loaded) return;
  s.folder = f;
  s.loaded = false;
  s.index = KanaIndex();
}

const KanaIndex& morKanaIndex() {
  KanaState& s = kanaState();
  if (!s.loaded) {
    s.loaded = true;
    if (!s.folder.empty()) s.index.load(s.folder + kKanaIndexFile);
  }
  return s.index;
}
