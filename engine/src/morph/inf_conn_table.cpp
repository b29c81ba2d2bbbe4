// The connection matrix ConnTable: entry [left class of the preceding node]
// [right class of the following node], non-zero when the pair may connect.
// Row 0 is all zero: inflecting words connect through the form lists (the
// rows 12-46 and 59-64 their forms select). Every row below says what it
// allows; inf_conn_table.md explains the design.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/inf_conn.h"
#include "inf_internal.h"

namespace {

// A set of columns, written as single columns and ranges.
struct Cols {
  uint64_t lo = 0, hi = 0;  // columns 0-63, 64-127
  constexpr Cols() = default;
  constexpr Cols(std::initializer_list<unsigned> list) {
    for (unsigned c : list) add(c);
  }
  constexpr void add(unsigned c) {
    if (c < 64) lo |= uint64_t{1} << c;
    else hi |= uint64_t{1} << (c - 64);
  }
  constexpr bool has(unsigned c) const { return c < 64 ? (lo >> c) & 1 : (hi >> (c - 64)) & 1; }
  constexpr Cols operator|(const Cols& o) const {
    Cols r;
    r.lo = lo | o.lo;
    r.hi = hi | o.hi;
    return r;
  }
};

constexpr Cols span(unsigned a, unsigned b) {
  Cols r;
  for (unsigned c = a; c <= b; ++c) r.add(c);
  return r;
}

using Matrix = std::array<std::array<int8_t, kConnCols>, kConnRows>;

constexpr void allow(Matrix& m, unsigned row, const Cols& cols) {
  for (unsigned c = 0; c < kConnCols; ++c)
    if (cols.has(c)) m[row][c] = 1;
}

// Rows fixed by the engine's other modules.
constexpr Cols kRowBos = {K_EOS, K_SYM2, K_NOUN, K_CONTENT, 6};            // row 1 (value 2 in column 2)
constexpr Cols kRowNoun = span(1, 3) | Cols{5, 9} | span(24, 26) | span(31, 32) | Cols{55, 59} |
                          span(61, 74) | Cols{77, 79} | span(81, 83);      // row 3
constexpr Cols kRowShushi = Cols{1, 2} | span(21, 26) | Cols{28} | span(41, 45) | Cols{64, 68, 70, 75, 77} |
                            span(79, 81) | Cols{83};                       // row 19

// 連体形: nouns, の, こと/ため/はず/ように..., だけ/ほど, んだ, and the final の/ね.
constexpr Cols kRowRentai = {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_FINAL, K_NDA, K_ADV, K_RENTAI, K_NO, K_COMMA};
// What may follow a noun-like stem (サ変 noun, stems of other サ変 types): as a noun, plus
// the サ変 continuations (すべき, できる, 中), polite ください and 致す.
constexpr Cols kRowSahenStem = kRowNoun | Cols{K_RENYO_AUX, K_TE_AUX, K_SAHEN_AUX};
// What may follow a word that closes a phrase and opens the next (case particles...).
constexpr Cols kRowParticle = {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_COPULA,
                               K_FINAL, K_BIND, K_ADV, K_NO, K_COMMA};

constexpr Matrix build() {
  Matrix m{};
  // 1 BOS, EOS, sentence punctuation: a word, EOS (an empty sentence), symbols.
  allow(m, R_BOS, kRowBos);
  m[R_BOS][K_SYM2] = 2;
  // 2 「 and class-2 symbols: the quoted words, EOS, other symbols.
  allow(m, R_OPEN, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_COMMA});
  // 3 nouns, unknown words, symbols: EOS, symbols, nouns, words, case and binding
  //   particles, の, や, the copula, compound particles, 化/的, になる, らしい.
  allow(m, R_NOUN, kRowNoun);
  // 4 stem of a サ変 noun (勉強): as a noun, plus すべき, できる, 中, ください, 致す.
  allow(m, R_SAHEN_STEM, kRowSahenStem);
  // 6 adverbs: words, EOS, と/に, は/も, だけ, の, だ, か, ね, ください, ありがとう.
  allow(m, R_ADVERB, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_CASE, K_COPULA, K_FINAL, K_BIND,
                      K_ADV, K_TE_AUX, K_NO, K_Q, K_NOUN_AUX, K_COMMA});
  // 7 adnominals (uninflected adjectives, dictionary adnominal particles, による): what they modify.
  allow(m, R_ADNOMINAL, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_COMMA});

  // Form rows of inflecting words, chosen by the form bits through the form lists.
  // 12 未然形 before ず (0x1): ず, ぬ, ん; ずに, ざるを得ない.
  allow(m, 12, {K_SYM2, K_ZU, K_ZUNI, K_COMMA});
  // 13 未然形 before ない (0x2): ない; まい.
  allow(m, 13, {K_SYM2, K_NAI, K_MAI, K_COMMA});
  // 14 未然形 before れる, せる (0x4).
  allow(m, 14, {K_SYM2, K_SERU, K_COMMA});
  // 15 volitional (0x8): う, うと; たろう and でしょう also end here, so EOS, と, か, ね, が.
  allow(m, 15, {K_EOS, K_SYM2, K_QUOTE, K_FINAL, K_SHUSHI, K_VOL, K_Q, K_COMMA});
  // 16 連用形 before た, て (0x10).
  allow(m, 16, {K_SYM2, K_TE, K_COMMA});
  // 17 連用形 before だ, で (0x20).
  allow(m, 17, {K_SYM2, K_DE, K_COMMA});
  // 18 連用形 (0x40): ます, たい, そう, ながら, compound verbs, すぎる, はしない, は/も/さえ,
  //    ください, and a following word (連用中止).
  allow(m, 18, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_MASU, K_RENYO_AUX, K_COMPOUND, K_BIND_NEG, K_BIND,
                K_ADV, K_TE_AUX, K_SUGI, K_COMMA});
  // 19 終止形 (0x80) and uninflected verbs: EOS, と, か, ね, から, けど, まい, そうだ, べき, らしい.
  allow(m, R_SHUSHI, kRowShushi);
  // 20 連体形 (0x100).
  allow(m, 20, kRowRentai);
  // 21 連体形 of べし (べき): nouns, だ, は, こと.
  allow(m, 21, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_COPULA, K_BIND, K_RENTAI, K_NO, K_COMMA});
  // 22 仮定形 (0x200): ば; after たら and なら a following word.
  allow(m, 22, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_BA, K_COMMA});
  // 23 命令形 (0x400): EOS, と (quotation), よ.
  allow(m, 23, {K_EOS, K_SYM2, K_QUOTE, K_FINAL, K_COMMA});
  // 24 bare stem (0x800) of サ変 and ザ変 types other than 14: as a サ変 noun stem.
  allow(m, 24, kRowSahenStem | Cols{K_NSUF});
  // 25 stem before られる, させる (0x1000).
  allow(m, 25, {K_SYM2, K_RARERU, K_COMMA});
  // 26 second own row (0x2000): no ending uses it.
  allow(m, 26, {K_SYM2, K_COMMA});

  // Adjectives (type 18).
  // 29 stem (高): そう, すぎる.
  allow(m, 29, {K_SYM2, K_RENYO_AUX, K_SUGI, K_COMMA});
  // 30 から (高からず).
  allow(m, 30, {K_SYM2, K_ZU, K_ZUNI, K_COMMA});
  // 31 く before ない.
  allow(m, 31, {K_SYM2, K_NAI, K_COMMA});
  // 32 かろ (高かろう).
  allow(m, 32, {K_SYM2, K_VOL, K_COMMA});
  // 33 く (連用形): て, ても, なる, はない, も, とも, a following word.
  allow(m, 33, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_NARU, K_BIND_NEG, K_TE, K_BIND, K_ADV, K_TOMO, K_COMMA});
  // 34 かっ (高かった).
  allow(m, 34, {K_SYM2, K_TE, K_COMMA});
  // 35 終止形 of a dictionary adjective: as row 19.
  allow(m, 35, kRowShushi);
  // 36 連体形 of a dictionary adjective: as row 20.
  allow(m, 36, kRowRentai);
  // 37 けれ (高ければ).
  allow(m, 37, {K_SYM2, K_BA, K_COMMA});
  // 59, 60 終止形 and 連体形 of an adjective-type auxiliary (ない, たい, らしい): as 19 and 20.
  allow(m, 59, kRowShushi);
  allow(m, 60, kRowRentai);

  // Adjectival nouns and the copula (types 19, 20, 25, 32).
  // 38 stem (静か): as a noun, plus そう, すぎる.
  allow(m, 38, kRowNoun | Cols{K_RENYO_AUX});
  // 39 で before ない.
  allow(m, 39, {K_SYM2, K_NAI, K_COMMA});
  // 40 だろ, でしょ, であろ: う.
  allow(m, 40, {K_SYM2, K_VOL, K_COMMA});
  // 41 で, に, であり (連用形): なる, はない, は, も, a following word.
  allow(m, 41, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_NARU, K_BIND_NEG, K_BIND, K_ADV, K_COMMA});
  // 42 だっ, でし, であっ: た.
  allow(m, 42, {K_SYM2, K_TE, K_COMMA});
  // 44 だ, です (終止形): as row 19.
  allow(m, 44, kRowShushi);
  // 45 な, なる, である (連体形): nouns, の, こと, んだ.
  allow(m, 45, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_NDA, K_RENTAI, K_NO, K_COMMA});
  // 46 なら, であれ: ば, a following word.
  allow(m, 46, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_BA, K_COMMA});

  // Past た (type 26). 62 終止形, 63 連体形: as 19 and 20, plus ら (たら written apart).
  allow(m, 62, kRowShushi | Cols{K_TARA});
  allow(m, 63, kRowRentai | Cols{K_TARA});
  // 64 で of the copula alone (本で, 本ではない, 本でない): a following word, は, も, さえ,
  //    はない, ない.
  allow(m, 64, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_NAI, K_BIND_NEG, K_BIND, K_ADV, K_COMMA});

  // Function words of class 193.
  // 47 other case particles: a word, EOS, は/も (には), だけ, の (からの), だ (からだ), ね.
  allow(m, R_CASE, kRowParticle);
  // 58 が, を: a word, EOS, ね; nothing stacks on them (がは, をの).
  allow(m, R_GA_WO, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_FINAL, K_COMMA});
  // 48 compound case particles (について): as after a case particle.
  allow(m, R_CCASE, kRowParticle);
  // 49 は, も, こそ: a word, EOS, ね.
  allow(m, R_BIND, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_FINAL, K_COMMA});
  // 50 だけ, ばかり, ほど: a word, EOS, case and binding particles, の, だ, について, による.
  allow(m, R_ADV, kRowParticle | Cols{K_CASE, K_CCASE, K_ADN});
  // 51 や, やら, か (parallel): a word, case and binding particles.
  allow(m, R_PARA, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_CASE, K_FINAL, K_BIND, K_COMMA});
  // 52 の: a word, EOS (question の), が/を, は, だ/です (のだ), か, ね.
  allow(m, R_NO, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_CASE, K_COPULA, K_FINAL, K_BIND, K_ADV,
                  K_Q, K_COMMA});
  // 53 conjunctive particles and clause-linking nominals (から, けど, ば, 時, ため): a new
  //    clause, EOS (…から。), だ (ためだ), は/も (ためには), ね.
  allow(m, R_CONJ, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_COPULA, K_FINAL, K_BIND, K_ADV, K_COMMA});
  // 54 adnominal conjunctives (という, ための): what they modify, の (というのは).
  allow(m, R_ADNCONJ, {K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_NO, K_COMMA});
  // 55 sentence-final particles: EOS, another final particle, だ (のだ), a new clause.
  allow(m, R_FINAL, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_COPULA, K_FINAL, K_COMMA});
  // 56 と of quotation: 言う, 思う (words), は, も, だけ.
  allow(m, R_QUOTE, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_BIND, K_ADV, K_COMMA});
  // 57 て, で, ても: いる, みる (words), EOS (request), は/も, さえ, ね, いいか, ください.
  allow(m, R_TE, {K_EOS, K_SYM2, K_NOUN, K_PRONOUN, K_CONTENT, K_FINAL, K_BIND, K_ADV, K_TE_AUX, K_COMMA});
  // 76 dictionary case particles (the class remap of subsystem 2): as a case particle.
  allow(m, R_REMAP_CASE, kRowParticle);
  // 89 words after which anything may follow (、 read as a request word, 、しかし).
  allow(m, R_ANY, span(1, 83));
  // 91-97 bound pairs: reserved, no built-in word uses them yet.
  for (unsigned r = 91; r <= 96; ++r) allow(m, r, {r - 7});  // 91→84 … 96→89
  allow(m, 97, span(84, 89));
  return m;
}

constexpr Matrix kConnTable = build();

// The fixed cells the rest of the engine relies on.
static_assert(kConnTable[1][1] != 0, "BOS followed by EOS is a valid path");
static_assert(kConnTable[1][2] == 2, "BOS before a class-2 symbol");

}  // namespace

int infConnValue(unsigned leftClass, unsigned rightClass) {
  if (leftClass >= static_cast<unsigned>(kConnRows) || rightClass >= static_cast<unsigned>(kConnCols)) return 0;
  return kConnTable[leftClass][rightClass];
}
