// Katakana words that no dictionary holds: their romanization, the keys under
// which the loanword index files English words, and the cost of reading an
// English spelling from a katakana one. The dictionary build writes the index
// with these keys and the engine reads it with them, so both sides share this
// code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The characters of a katakana word (kanaIsKatakanaWord) as 16-bit Shift-JIS
// codes; none when the text is not one.
std::vector<uint16_t> kanaChars(std::string_view sjis);

// Small kana (ァィゥェォ ッ ャュョ ヮ), which join the kana before them.
bool kanaIsSmall(uint16_t c);

// Whether the Shift-JIS text is katakana alone (ァ to ヶ and ー), not opening
// with ー, with a kana other than ッ.
bool kanaIsKatakanaWord(std::string_view sjis);

// The romanization of a katakana word (kanaIsKatakanaWord): lower-case
// Hepburn (シチリア "shichiria", ッ doubles the next consonant, ッチ "tch",
// ン "n"), with ':' where ー lengthens the vowel before it. Empty when the text
// is not a katakana word.
std::string kanaRomaji(std::string_view sjis);

// The romanization as a reader meets it: ー dropped, the first letter a
// capital (ナポリ "Napori", タタール "Tataru").
std::string kanaDisplayName(std::string_view sjis);

// The consonant skeleton of a romanization: one class letter per consonant
// (B b v, P p, H h f, T t d ch ts, K k, G g, S s z sh j, M m, N n, R r l),
// vowels, y, w and ':' left out, repeats merged; ン before p, b or m is M.
std::string kanaKeyOfRomaji(std::string_view romaji);

// The skeletons an English spelling may take in katakana (lower-case letters;
// anything else gives none): r before a consonant or at the end is not
// heard (server サーバ), -tion and -sion are S N, c before e, i, y is S and
// else K, and the letters that read two ways (th, ch, g before e, i, y) give
// a key for each way. At most 8 keys, without repeats.
std::vector<std::string> kanaKeysOfEnglish(std::string_view english);

// The cost of reading the English spelling from the romanization: a
// weighted edit distance in which the usual correspondences (l for r, v for
// b, a vowel katakana adds after a consonant, a final ー for -er, a doubled
// letter) cost little and other changes much. 0 for equal texts. A reading
// found to cost more than `bound` gives up early with some cost above it.
double kanaMatchCost(std::string_view romaji, std::string_view english, double bound = 1e9);

// The loanword index: English words filed under the skeletons they may take
// in katakana. The file (sys "loanword.idx") is text: a first line
// "# loanword index 1", then one line a word, "KEY\tWORD\tWEIGHT\n" sorted by
// key and word, where WEIGHT (0 or more) tells how common the word is and
// WORD is one lower-case word or two joined by a blank.
constexpr const char* kKanaIndexFile = "loanword.idx";
constexpr const char* kKanaIndexHead = "# loanword index 1";

struct KanaIndexRow {
  std::string_view key, word;
  int weight;
};

// What the matcher answers for a katakana word: the English word, the cost of
// reading it, and the cost of the next best candidate (a large value when
// there is none).
struct KanaMatch {
  std::string english;
  double cost = 0, runnerUp = 0;
};

class KanaIndex {
 public:
  // Reads the file; false (and an empty index) when it is missing or not an
  // index. Bad lines are skipped.
  bool load(const std::string& path);
  bool parse(std::string text);
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // The rows filed under a key.
  std::vector<KanaIndexRow> rowsOf(std::string_view key) const;
  // The English of a katakana word when one candidate is clearly best: its
  // reading costs little for the word's length and the next candidate
  // costs clearly more. False, and nothing in `out`, otherwise. With
  // `beside` (the word is one piece of a run whose other piece a dictionary
  // knows) a smaller lead will do.
  bool match(std::string_view katakana, KanaMatch* out, bool beside = false) const;
  // Every candidate of a katakana word with its cost, cheapest first
  // (runnerUp unset); none for a word the matcher does not read.
  std::vector<KanaMatch> candidates(std::string_view katakana) const;

 private:
  std::string data_;
  std::vector<KanaIndexRow> rows_;
};
