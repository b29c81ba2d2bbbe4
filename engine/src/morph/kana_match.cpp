// Romanization of katakana words, their consonant skeletons, and the cost of
// reading an English spelling from them (the loanword index and its matcher).
#include "engine/kana.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/mor_lattice.h"

namespace {

constexpr uint16_t kKatakanaFirst = 0x8340;  // ァ
constexpr uint16_t kKatakanaLast = 0x8396;   // ヶ
constexpr uint16_t kSmallTsu = 0x8362;       // ッ

// Romaji of ァ .. ヶ in code order; "" for the gap at 0x837F and for ッ.
const char* const kRomaji[kKatakanaLast - kKatakanaFirst + 1] = {
    "a",  "a",  "i",  "i",  "u",  "u",  "e",   "e",  "o",  "o",                                  // ァ .. オ
    "ka", "ga", "ki", "gi", "ku", "gu", "ke",  "ge", "ko", "go",                                 // カ .. ゴ
    "sa", "za", "shi", "ji", "su", "zu", "se", "ze", "so", "zo",                                 // サ .. ゾ
    "ta", "da", "chi", "ji", "",  "tsu", "zu", "te", "de", "to", "do",                           // タ .. ド
    "na", "ni", "nu", "ne", "no",                                                                // ナ .. ノ
    "ha", "ba", "pa", "hi", "bi", "pi", "fu", "bu", "pu", "he", "be", "pe", "ho", "bo", "po",     // ハ .. ポ
    "ma", "mi", "",   "mu", "me", "mo",                                                          // マ .. モ
    "ya", "ya", "yu", "yu", "yo", "yo",                                                          // ャ .. ヨ
    "ra", "ri", "ru", "re", "ro",                                                                // ラ .. ロ
    "wa", "wa", "i",  "e",  "o",  "n",  "vu", "ka", "ke"};                                       // ヮ .. ヶ

// The small vowels ァィゥェォ and the small ャュョ.
bool isSmallVowel(uint16_t c) { return c == 0x8340 || c == 0x8342 || c == 0x8344 || c == 0x8346 || c == 0x8348; }
bool isSmallY(uint16_t c) { return c == 0x8383 || c == 0x8385 || c == 0x8387; }

bool isVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }

// The consonant part of a syllable's romaji ("sh" of "shi", "ts" of "tsu");
// ウ gives w, イ gives y: ウィ wi, イェ ye.
std::string consonantOf(const std::string& syllable) {
  if (syllable == "u") return "w";
  if (syllable == "i") return "y";
  std::string c = syllable;
  while (!c.empty() && isVowel(c.back())) c.pop_back();
  return c;
}

}  // namespace

std::vector<uint16_t> kanaChars(std::string_view s) {
  std::vector<uint16_t> out;
  if (s.size() < 2 || s.size() % 2) return {};
  bool other = false;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    const uint16_t c = static_cast<uint16_t>(static_cast<unsigned char>(s[i]) << 8 | static_cast<unsigned char>(s[i + 1]));
    if (sjisIsLongVowel(c)) {
      if (out.empty()) return {};  // ー cannot open a word
    } else if (!sjisIsKatakana(c) || c == 0x837F) {
      return {};
    } else if (c != kSmallTsu) {
      other = true;  // ッ alone has no sound of its own
    }
    out.push_back(c);
  }
  return other ? out : std::vector<uint16_t>{};
}

bool kanaIsKatakanaWord(std::string_view sjis) { return !kanaChars(sjis).empty(); }

bool kanaIsSmall(uint16_t c) { return isSmallVowel(c) || isSmallY(c) || c == kSmallTsu || c == 0x838E; }

std::string kanaRomaji(std::string_view sjis) {
  const std::vector<uint16_t> chars = kanaChars(sjis);
  std::string out;
  bool doubleNext = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    const uint16_t c = chars[i];
    if (sjisIsLongVowel(c)) {
      if (!out.empty() && out.back() != ':') out += ':';
      continue;
    }
    if (c == kSmallTsu) {
      doubleNext = true;
      continue;
    }
    std::string syllable = kRomaji[c - kKatakanaFirst];
    // A small kana after a full one joins it into one syllable: シャ sha,
    // キャ kya, ファ fa, ティ ti, ウィ wi. A small kana alone reads as it is.
    const uint16_t next = i + 1 < chars.size() ? chars[i + 1] : 0;
    if (!isSmallVowel(c) && !isSmallY(c)) {
      if (isSmallY(next) && syllable.size() >= 2 && syllable.back() == 'i') {
        const std::string vowel = kRomaji[next - kKatakanaFirst] + 1;  // "a" of "ya"
        const std::string stem = syllable.substr(0, syllable.size() - 1);
        syllable = (stem == "sh" || stem == "ch" || stem == "j" ? stem : stem + "y") + vowel;
        ++i;
      } else if (isSmallY(next) && (syllable == "te" || syllable == "de" || syllable == "fu" || syllable == "vu")) {
        syllable = syllable.substr(0, 1) + kRomaji[next - kKatakanaFirst];  // テュ tyu, フュ fyu
        ++i;
      } else if (isSmallVowel(next)) {
        const std::string consonant = consonantOf(syllable);
        const char* vowel = kRomaji[next - kKatakanaFirst];
        // イィ, ウゥ: the small one only lengthens.
        if (!(consonant == "y" && vowel[0] == 'i') && !(consonant == "w" && vowel[0] == 'u')) {
          syllable = (consonant.empty() ? std::string() : consonant) + vowel;
          ++i;
        }
      }
    }
    if (doubleNext && !syllable.empty() && !isVowel(syllable[0])) {
      out += syllable.compare(0, 2, "ch") == 0 ? 't' : syllable[0];
    }
    doubleNext = false;
    out += syllable;
  }
  return out;
}

std::string kanaDisplayName(std::string_view sjis) {
  std::string r = kanaRomaji(sjis);
  r.erase(std::remove(r.begin(), r.end(), ':'), r.end());
  if (!r.empty()) r[0] = static_cast<char>(r[0] - 'a' + 'A');
  return r;
}

std::string kanaKeyOfRomaji(std::string_view r) {
  std::string key;
  auto put = [&](char k) {
    if (key.empty() || key.back() != k) key += k;
  };
  for (size_t i = 0; i < r.size(); ++i) {
    const char c = r[i];
    const char n = i + 1 < r.size() ? r[i + 1] : 0;
    switch (c) {
      case 's':
        if (n == 'h') ++i;
        put('S');
        break;
      case 'c':  // ch
        if (n == 'h') ++i;
        put('T');
        break;
      case 't':
        if (n == 's') ++i;
        put('T');
        break;
      case 'd': put('T'); break;
      case 'j': case 'z': put('S'); break;
      case 'f': case 'h': put('H'); break;
      case 'b': case 'v': put('B'); break;
      case 'p': put('P'); break;
      case 'k': put('K'); break;
      case 'g': put('G'); break;
      case 'm': put('M'); break;
      case 'n': put(n == 'p' || n == 'b' || n == 'm' ? 'M' : 'N'); break;
      case 'r': case 'l': put('R'); break;
      default: break;  // vowels, y, w, ':'
    }
  }
  return key;
}

namespace {

bool isEnglishVowel(char c) { return isVowel(c) || c == 'y'; }

// Builds the keys of an English spelling letter by letter; a letter that
// reads two ways forks every key built so far.
struct EnglishKeys {
  std::vector<std::string> keys{std::string()};
  void put(char k) {
    for (std::string& s : keys)
      if (s.empty() || s.back() != k) s += k;
  }
  void fork(char a, char b) {  // b == 0: nothing
    if (keys.size() >= 8) {
      put(a);
      return;
    }
    std::vector<std::string> other = keys;
    put(a);
    for (std::string& s : other)
      if (b && (s.empty() || s.back() != b)) s += b;
    keys.insert(keys.end(), other.begin(), other.end());
  }
};

}  // namespace

std::vector<std::string> kanaKeysOfEnglish(std::string_view w) {
  if (w.empty()) return {};
  for (char c : w)
    if (c < 'a' || c > 'z') return {};
  EnglishKeys k;
  const size_t n = w.size();
  auto at = [&](size_t i) -> char { return i < n ? w[i] : 0; };
  for (size_t i = 0; i < n; ++i) {
    const char c = w[i], next = at(i + 1);
    if (isEnglishVowel(c) || c == 'w') {
      // wh: white ホワイト, or what ワット
      if (c == 'w' && next == 'h') {
        k.fork('H', 0);
        ++i;
      }
      continue;
    }
    // -tion, -sion, -cial, -tial: シャ, ション
    if ((c == 't' || c == 's' || c == 'c') && next == 'i' && (at(i + 2) == 'o' || at(i + 2) == 'a') && i > 0) {
      k.put('S');
      continue;
    }
    switch (c) {
      case 't':
        if (next == 'h') {
          k.fork('S', 'T');
          ++i;
        } else if (next == 'c' && at(i + 2) == 'h') {
          k.put('T');
          i += 2;
        } else {
          k.put('T');
        }
        break;
      case 'd':
        // dg before e, i, y is one sound: widget ウィジェット, edge エッジ
        if (!(next == 'g' && (at(i + 2) == 'e' || at(i + 2) == 'i' || at(i + 2) == 'y'))) k.put('T');
        break;
      case 'c':
        if (next == 'h') {
          k.fork('T', 'K');
          ++i;
        } else if (next == 'k') {
          k.put('K');
          ++i;
        } else if (next == 'c' && (at(i + 2) == 'e' || at(i + 2) == 'i')) {
          k.put('K');
          k.put('S');
          ++i;
        } else {
          k.put(next == 'e' || next == 'i' || next == 'y' ? 'S' : 'K');
        }
        break;
      case 'g':
        if (next == 'h') {  // night ナイト; ghost ゴースト
          if (i == 0) k.put('G');
          ++i;
        } else if (next == 'e' || next == 'i' || next == 'y') {
          k.fork('S', 'G');
        } else {
          k.put('G');
        }
        break;
      case 'k':
        if (!(i == 0 && next == 'n')) k.put('K');
        break;
      case 'q':
        k.put('K');
        if (next == 'u') ++i;
        break;
      case 'x':
        if (i > 0) k.put('K');
        k.put('S');
        break;
      case 's':
        if (next == 'h') ++i;
        k.put('S');
        break;
      case 'j': case 'z': k.put('S'); break;
      case 'p':
        if (next == 'h') {
          k.put('H');
          ++i;
        } else if (!(i == 0 && (next == 's' || next == 'n'))) {
          k.put('P');
        }
        break;
      case 'f': case 'h': k.put('H'); break;
      case 'b':
        if (!(i + 1 == n && i > 0 && w[i - 1] == 'm')) k.put('B');
        break;
      case 'v': k.put('B'); break;
      case 'm': k.put('M'); break;
      case 'n': k.put('N'); break;
      case 'l': k.put('R'); break;
      case 'r': {
        // Heard before a vowel, but not before the silent e that ends the
        // word (store ストア, pure ピュア), nor before a consonant or at the end.
        const bool heard = isEnglishVowel(next) && !(next == 'e' && i + 2 == n);
        if (heard || i == 0) k.put('R');
        // A final -or is often written as it is spelt: cursor カーソル.
        else if (i + 1 == n && i > 0 && w[i - 1] == 'o') k.fork('R', 0);
        break;
      }
      default: break;
    }
  }
  std::vector<std::string> out;
  for (const std::string& s : k.keys)
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  return out;
}

namespace {

// Substitution of an English letter e for a romaji letter r.
double substitution(char r, char e) {
  if (r == e) return 0;
  auto pair = [&](char a, char b) { return (r == a && e == b) || (r == b && e == a); };
  if (isVowel(r) && isEnglishVowel(e)) {
    if (r == 'i' && e == 'y') return 0.05;
    if (pair('a', 'u') || pair('a', 'e') || pair('a', 'o')) return 0.25;
    return 0.35;
  }
  if (r == ':' && (e == 'r' || e == 'y')) return 0.1;  // entry エントリー
  if (pair('r', 'l') || pair('b', 'v') || pair('k', 'c')) return 0.05;
  if (pair('s', 'c') || pair('k', 'q') || pair('j', 'g') || pair('z', 's') || pair('f', 'p')) return 0.15;
  if (pair('k', 'x') || pair('j', 'z') || pair('h', 'f') || pair('s', 'x')) return 0.25;
  if (pair('s', 't') || pair('j', 's') || pair('t', 'c')) return 0.35;
  if (pair('t', 'd')) return 0.5;
  return 1.0;
}

// An English letter with no romaji letter for it.
double englishOnly(std::string_view e, size_t i) {
  const char c = e[i];
  const char prev = i > 0 ? e[i - 1] : 0;
  const char next = i + 1 < e.size() ? e[i + 1] : 0;
  if (c == prev) return 0.05;                       // a doubled letter
  if (c == 'e' && i + 1 == e.size()) return 0.05;   // silent e
  if (c == 'r' && prev && isEnglishVowel(prev) && !isEnglishVowel(next)) return 0.15;  // server サーバ
  if (c == 'h' && (prev == 'g' || prev == 'w' || prev == 'r' || prev == 'k')) return 0.15;
  if (c == 'c' && next == 'k') return 0.05;
  if (c == 'u' && prev == 'q') return 0.1;
  if (c == 'g' && next == 'h') return 0.2;
  if (c == 'w' || c == 'y') return 0.3;
  if (isEnglishVowel(c)) return 0.35;
  return 0.9;
}

// A romaji letter with no English letter for it.
double romajiOnly(std::string_view r, size_t i) {
  const char c = r[i];
  const char prev = i > 0 ? r[i - 1] : 0;
  if (c == ':') return 0.25;
  if (c == prev) return 0.05;  // ッ
  if ((c == 'u' || c == 'o' || c == 'i') && prev && !isVowel(prev) && prev != ':' && prev != 'n') return 0.1;
  if (c == 'y') return 0.2;
  if (c == 'h' && (prev == 's' || prev == 'c')) return 0.15;
  if (c == 'w') return 0.3;
  if (c == 's' && prev == 't') return 0.3;
  if (isVowel(c)) return 0.7;
  return 0.9;
}

// Correspondences of several letters: a romaji text for an English one,
// and what the pair costs. They add to the letter-by-letter edits.
struct Correspondence {
  std::string_view romaji;
  std::string_view english;
  double cost;
};
const Correspondence kCorrespondences[] = {
    {"s", "th", 0.1},    {"z", "th", 0.15},  {"t", "th", 0.15},  {"d", "th", 0.2},   {"f", "ph", 0},
    {"sh", "ti", 0.05},  {"sh", "si", 0.1},  {"sh", "ssi", 0.05}, {"sh", "ci", 0.1}, {"j", "si", 0.15},
    {"ch", "t", 0.2},    {"k", "ch", 0.1},   {"kus", "x", 0.1},  {"ks", "x", 0.1},   {"kw", "qu", 0.05},
    {"ku", "qu", 0.1},   {"k", "ck", 0},     {"ts", "t", 0.3},   {"e:", "a", 0.1},   {"ei", "a", 0.1},
    {"ai", "i", 0.05},   {"ai", "y", 0.05},  {"a:", "ar", 0.05}, {"a:", "er", 0.05}, {"a:", "or", 0.05},
    {"a:", "ur", 0.1},   {"a", "er", 0.1},   {"a", "or", 0.1},   {"a", "ar", 0.1},   {"ji", "ge", 0.05},
    {"ji", "dge", 0.1},  {"ji", "gi", 0.1},  {"i:", "ee", 0.05}, {"i:", "ea", 0.05}, {"i:", "e", 0.1},
    {"i:", "y", 0.1},    {"o:", "oa", 0.05}, {"o:", "au", 0.1},  {"o:", "aw", 0.1},  {"o:", "or", 0.05},
    {"o:", "o", 0.05},   {"u:", "oo", 0.05}, {"u:", "ew", 0.1},  {"yu:", "u", 0.1},  {"yu", "u", 0.1},
    {"au", "ou", 0.05},  {"au", "ow", 0.05}, {"a", "u", 0.2},    {"ea", "ai", 0.1},  {"e", "ai", 0.15},
    {"ei", "ay", 0.05},  {"e:", "ay", 0.05}, {"oi", "oy", 0.05}, {"fu", "f", 0.1},   {"u:", "woo", 0.05},
    {"u", "w", 0.15},    {"ru", "r", 0.1},   {"i:", "ey", 0.05}, {"u:", "u", 0.1},   {"yu:", "iew", 0.05}, {"yu:", "ue", 0.05},
    {"e:", "ai", 0.05},  {"o:", "ou", 0.1},  {"o:", "oo", 0.1},  {"a:", "ir", 0.05}, {"a:", "ear", 0.05},
    {"e", "ea", 0.1},    {"j", "dg", 0.05},
    {"i:", "i", 0.15},
};

bool endsWith(std::string_view s, size_t end, std::string_view tail) {
  return tail.size() <= end && s.substr(end - tail.size(), tail.size()) == tail;
}

// A romanization prepared for reading many English words from it: the
// correspondences whose romaji ends at each of its positions.
struct Reading {
  std::string_view romaji;
  std::vector<std::vector<const Correspondence*>> endingAt;
};

Reading readingOf(std::string_view r) {
  Reading reading{r, std::vector<std::vector<const Correspondence*>>(r.size() + 1)};
  for (size_t i = 1; i <= r.size(); ++i)
    for (const Correspondence& c : kCorrespondences)
      if (endsWith(r, i, c.romaji)) reading.endingAt[i].push_back(&c);
  return reading;
}

double readingCost(const Reading& reading, std::string_view e, double bound) {
  const std::string_view r = reading.romaji;
  const size_t m = r.size(), n = e.size();
  std::vector<double> d((m + 1) * (n + 1));
  auto at = [&](size_t i, size_t j) -> double& { return d[i * (n + 1) + j]; };
  // The least cost of each of the last three rows: a correspondence skips
  // at most two rows, so every reading passes through one of any three.
  double recent[3] = {0, 0, 0};
  for (size_t i = 0; i <= m; ++i) {
    double rowLeast = 1e9;
    for (size_t j = 0; j <= n; ++j) {
      if (i == 0 && j == 0) {
        at(0, 0) = rowLeast = 0;
        continue;
      }
      double best = 1e9;
      if (i > 0 && j > 0) best = at(i - 1, j - 1) + substitution(r[i - 1], e[j - 1]);
      if (i > 0) best = std::min(best, at(i - 1, j) + romajiOnly(r, i - 1));
      if (j > 0) best = std::min(best, at(i, j - 1) + englishOnly(e, j - 1));
      // A final ー (or a vowel and ー) for -er, -or, -ar, -y: サーバー server.
      if (i > 0 && j >= 2 && r[i - 1] == ':' && e[j - 1] == 'r' && isEnglishVowel(e[j - 2]))
        best = std::min(best, at(i - 1, j - 2) + 0.05);
      for (const Correspondence* c : reading.endingAt[i])
        if (endsWith(e, j, c->english)) best = std::min(best, at(i - c->romaji.size(), j - c->english.size()) + c->cost);
      at(i, j) = best;
      rowLeast = std::min(rowLeast, best);
    }
    recent[i % 3] = rowLeast;
    if (i >= 2 && recent[0] > bound && recent[1] > bound && recent[2] > bound) return bound + 1;
  }
  return at(m, n);
}

}  // namespace

double kanaMatchCost(std::string_view r, std::string_view e, double bound) {
  return readingCost(readingOf(r), e, bound);
}

// ---- The loanword index ----

bool KanaIndex::load(const std::string& path) {
  data_.clear();
  rows_.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok && parse(std::move(text));
}

bool KanaIndex::parse(std::string text) {
  rows_.clear();
  data_ = std::move(text);
  const std::string_view all(data_);
  const size_t head = std::strlen(kKanaIndexHead);
  if (all.compare(0, head, kKanaIndexHead) != 0 || (all.size() > head && all[head] != '\n' && all[head] != '\r')) {
    data_.clear();
    return false;
  }
  size_t at = all.find('\n');
  while (at != std::string_view::npos && at + 1 < all.size()) {
    const size_t from = at + 1;
    at = all.find('\n', from);
    std::string_view line = all.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t t1 = line.find('\t');
    const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos || t1 == 0 || t2 == t1 + 1) continue;
    int weight = 0;
    bool digits = t2 + 1 < line.size();
    for (size_t i = t2 + 1; i < line.size() && digits; ++i) {
      if (line[i] < '0' || line[i] > '9') digits = false;
      else weight = std::min(weight * 10 + (line[i] - '0'), 1000000);
    }
    if (!digits) continue;
    rows_.push_back({line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), weight});
  }
  // Sorted already when the build wrote it; a file edited by hand still works.
  if (!std::is_sorted(rows_.begin(), rows_.end(), [](const KanaIndexRow& a, const KanaIndexRow& b) { return a.key < b.key; }))
    std::stable_sort(rows_.begin(), rows_.end(), [](const KanaIndexRow& a, const KanaIndexRow& b) { return a.key < b.key; });
  return true;
}

std::vector<KanaIndexRow> KanaIndex::rowsOf(std::string_view key) const {
  auto lower = std::lower_bound(rows_.begin(), rows_.end(), key,
                                [](const KanaIndexRow& r, std::string_view k) { return r.key < k; });
  std::vector<KanaIndexRow> out;
  for (auto it = lower; it != rows_.end() && it->key == key; ++it) out.push_back(*it);
  return out;
}

namespace {

// A blank between two words of the index costs nothing against the romaji.
std::string lettersOf(std::string_view word) {
  std::string s;
  for (char c : word)
    if (c != ' ') s += c;
  return s;
}

}  // namespace

namespace {

// The skeleton and romanization of a word the matcher reads; empty when it
// reads none.
bool readable(std::string_view katakana, std::string* romaji, std::string* key) {
  *romaji = kanaRomaji(katakana);
  *key = kanaKeyOfRomaji(*romaji);
  // Two consonants at least: shorter skeletons fit too many words.
  if (key->size() < 2 || romaji->size() < 4) return false;
  // A word that says its half twice (カンカン, モコモコ) is Japanese.
  const size_t half = katakana.size() / 2;
  return !(katakana.size() % 4 == 0 && katakana.substr(0, half) == katakana.substr(half));
}

// What a row's word gains or pays beside its reading: a common word wins
// over a rare one; a compound of two words wins only by far (a run of two
// words is read as two).
double rowAdjustment(const KanaIndexRow& row) {
  double a = -0.05 * std::log2(1.0 + std::min(row.weight, 1000));
  if (row.word.find(' ') != std::string_view::npos) a += 0.5;
  return a;
}

}  // namespace

std::vector<KanaMatch> KanaIndex::candidates(std::string_view katakana) const {
  std::vector<KanaMatch> out;
  std::string romaji, key;
  if (!readable(katakana, &romaji, &key)) return out;
  const Reading reading = readingOf(romaji);
  for (const KanaIndexRow& row : rowsOf(key))
    out.push_back({std::string(row.word), readingCost(reading, lettersOf(row.word), 1e9) + rowAdjustment(row), 0});
  std::stable_sort(out.begin(), out.end(), [](const KanaMatch& a, const KanaMatch& b) { return a.cost < b.cost; });
  return out;
}

bool KanaIndex::match(std::string_view katakana, KanaMatch* out, bool beside) const {
  std::string romaji, key;
  if (!readable(katakana, &romaji, &key)) return false;
  // Limits chosen on one half of EDICT's katakana words with a one-word
  // English gloss so that 95% of the answers are right.
  const double limit = 0.07 * static_cast<double>(katakana.size() / 2) + 0.1;
  const Reading reading = readingOf(romaji);
  double best = 1e9, second = 1e9;
  std::string_view bestWord;
  for (const KanaIndexRow& row : rowsOf(key)) {
    // Only the two cheapest readings matter, and none dearer than the
    // limit and the lead an answer at the limit needs.
    const double adjust = rowAdjustment(row);
    const double bound = std::min(second, 0.6 + 2.5 * limit) - adjust;
    const bool blank = row.word.find(' ') != std::string_view::npos;
    const double cost = readingCost(reading, blank ? std::string_view(lettersOf(row.word)) : row.word, bound) + adjust;
    if (cost < best) {
      second = best;
      best = cost;
      bestWord = row.word;
    } else if (cost < second) {
      second = cost;
    }
  }
  if (bestWord.empty()) return false;
  // The dearer the best reading, the clearer its lead must be.
  const double lead = beside ? 0.1 : 0.5 + 1.5 * std::max(best, 0.0);
  if (best > limit || second - best < lead) return false;
  if (out) {
    out->english = std::string(bestWord);
    out->cost = best;
    out->runnerUp = second;
  }
  return true;
}
