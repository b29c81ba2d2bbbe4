// Inflection-ending tables, one per inflection type. Each row is an ending and
// the forms it stands in; the end row (null text) carries the bits of the bare
// stem. Row order matters: infGetEnding returns the first row that fits.
#include <cstddef>

#include "inf_internal.h"

namespace {

constexpr const char* kEnd = nullptr;

// 1 一段 (食べ): 食べる, 食べよう/食べよ, 食べれば, 食べろ; the stem takes ない, ず, た, ます, られる
const InfEnding kT1[] = {{"る", 0x180}, {"よ", 0x408}, {"れ", 0x200}, {"ろ", 0x400}, {kEnd, 0x1053}};
// 2 五段 カ行 (書く)
const InfEnding kT2[] = {{"く", 0x180}, {"か", 0x7}, {"こ", 0x8}, {"き", 0x40}, {"い", 0x10}, {"け", 0x4600}, {kEnd, 0}};
// 3 五段 ガ行 (泳ぐ)
const InfEnding kT3[] = {{"ぐ", 0x180}, {"が", 0x7}, {"ご", 0x8}, {"ぎ", 0x40}, {"い", 0x20}, {"げ", 0x4600}, {kEnd, 0}};
// 4 五段 サ行 (話す)
const InfEnding kT4[] = {{"す", 0x180}, {"さ", 0x7}, {"そ", 0x8}, {"し", 0x50}, {"せ", 0x4600}, {kEnd, 0}};
// 5 五段 タ行 (待つ)
const InfEnding kT5[] = {{"つ", 0x180}, {"た", 0x7}, {"と", 0x8}, {"ち", 0x40}, {"っ", 0x10}, {"て", 0x4600}, {kEnd, 0}};
// 6 五段 ナ行 (死ぬ)
const InfEnding kT6[] = {{"ぬ", 0x180}, {"な", 0x7}, {"の", 0x8}, {"に", 0x40}, {"ん", 0x20}, {"ね", 0x4600}, {kEnd, 0}};
// 7 五段 バ行 (飛ぶ)
const InfEnding kT7[] = {{"ぶ", 0x180}, {"ば", 0x7}, {"ぼ", 0x8}, {"び", 0x40}, {"ん", 0x20}, {"べ", 0x4600}, {kEnd, 0}};
// 8 五段 マ行 (読む)
const InfEnding kT8[] = {{"む", 0x180}, {"ま", 0x7}, {"も", 0x8}, {"み", 0x40}, {"ん", 0x20}, {"め", 0x4600}, {kEnd, 0}};
// 9 五段 ラ行 (取る)
const InfEnding kT9[] = {{"る", 0x180}, {"ら", 0x7}, {"ろ", 0x8}, {"り", 0x40}, {"っ", 0x10}, {"れ", 0x4600}, {kEnd, 0}};
// 10 五段 ワ行 (買う)
const InfEnding kT10[] = {{"う", 0x180}, {"わ", 0x7}, {"お", 0x8}, {"い", 0x40}, {"っ", 0x10}, {"え", 0x4600}, {kEnd, 0}};
// 11 行く: 行った, 行って (not 行いた)
const InfEnding kT11[] = {{"く", 0x180}, {"か", 0x7}, {"こ", 0x8}, {"き", 0x40}, {"っ", 0x10}, {"け", 0x4600}, {kEnd, 0}};
// 12 カ変, kanji stem (来る)
const InfEnding kT12[] = {{"る", 0x180}, {"よ", 0x8}, {"れ", 0x4200}, {"い", 0x400}, {kEnd, 0x1053}};
// 13 カ変 in kana (くる)
const InfEnding kT13[] = {{"くる", 0x180}, {"こよ", 0x8}, {"こい", 0x400}, {"こ", 0x1003}, {"き", 0x50}, {"くれ", 0x200}, {kEnd, 0}};
// 14 and 16 サ変 (勉強する, する)
const InfEnding kT14[] = {{"する", 0x180}, {"すれ", 0x200}, {"しろ", 0x400}, {"せよ", 0x400}, {"さ", 0x4},
                          {"せ", 0x1}, {"しよ", 0x8}, {"し", 0x52}, {kEnd, 0x800}};
// 15 サ変 without しよう
const InfEnding kT15[] = {{"する", 0x180}, {"すれ", 0x200}, {"しろ", 0x400}, {"せよ", 0x400}, {"さ", 0x4},
                          {"せ", 0x1}, {"し", 0x52}, {kEnd, 0x800}};
// 17 ザ変 (信じる, 信ずる)
const InfEnding kT17[] = {{"じる", 0x180}, {"ずる", 0x180}, {"じれ", 0x200}, {"ずれ", 0x200}, {"じろ", 0x400},
                          {"じよ", 0x400}, {"ぜよ", 0x400}, {"ぜ", 0x1}, {"じ", 0x1053}, {kEnd, 0x800}};
// 18 形容詞 (高い)
const InfEnding kT18[] = {{"い", 0x180}, {"き", 0x100}, {"から", 0x1}, {"かろ", 0x8}, {"く", 0x42},
                          {"かっ", 0x10}, {"けれ", 0x200}, {kEnd, 0x800}};
// 19 形容動詞 (静か) and the copula forms
const InfEnding kT19[] = {{"だ", 0x80}, {"だろ", 0x8}, {"だっ", 0x10}, {"で", 0x8042}, {"でし", 0x10},
                          {"でしょ", 0x8}, {"です", 0x80}, {"に", 0x10040}, {"な", 0x100}, {"なる", 0x100},
                          {"なら", 0x200}, {"であら", 0x1}, {"である", 0x180}, {"であろ", 0x8}, {"であり", 0x40},
                          {"であっ", 0x10}, {"であれ", 0x200}, {kEnd, 0x800}};
// 20 形容動詞 that also takes の (特別の)
const InfEnding kT20[] = {{"だ", 0x80}, {"だろ", 0x8}, {"だっ", 0x10}, {"で", 0x8042}, {"でし", 0x10},
                          {"でしょ", 0x8}, {"です", 0x80}, {"に", 0x10040}, {"の", 0x100}, {"な", 0x100},
                          {"なる", 0x100}, {"なら", 0x200}, {"であら", 0x1}, {"である", 0x180}, {"であろ", 0x8},
                          {"であり", 0x40}, {"であっ", 0x10}, {"であれ", 0x200}, {kEnd, 0x800}};
// 21 ある
const InfEnding kT21[] = {{"る", 0x180}, {"ら", 0x1}, {"ろ", 0x8}, {"り", 0x40}, {"っ", 0x10}, {"れ", 0x600}, {kEnd, 0}};
// 22 negative ぬ (ん, ず, ね)
const InfEnding kT22[] = {{"ぬ", 0x180}, {"ん", 0x180}, {"ず", 0x40}, {"ね", 0x200}, {kEnd, 0}};
// 23 classical adjective (べし, まじ)
const InfEnding kT23[] = {{"し", 0x80}, {"から", 0x1}, {"く", 0x40}, {"かり", 0x40}, {"き", 0x100},
                          {"かる", 0x100}, {"けれ", 0x200}, {kEnd, 0}};
// 25 copula だ: だ, だった, だろう
const InfEnding kT25[] = {{"っ", 0x10}, {"ろ", 0x8}, {kEnd, 0x180}};
// 26 past た (だ): た, たら, たろう
const InfEnding kT26[] = {{"ら", 0x200}, {"ろう", 0x8}, {kEnd, 0x180}};
// 27 copula で: です, でしょう, でした, である ...; で alone is 連用形
const InfEnding kT27[] = {{"す", 0x180}, {"しょ", 0x8}, {"し", 0x10}, {"あら", 0x7}, {"ある", 0x180},
                          {"あろ", 0x8}, {"あり", 0x40}, {"あっ", 0x10}, {"あれ", 0x200}, {kEnd, 0x40}};
// 28 ます: ます, ません, ましょう, ました
const InfEnding kT28[] = {{"す", 0x180}, {"せ", 0x401}, {"しょ", 0x8}, {"し", 0x10}, {kEnd, 0}};
// 29 くださる, なさる: ください, なさい
const InfEnding kT29[] = {{"る", 0x180}, {"ら", 0x7}, {"ろ", 0x8}, {"り", 0x40}, {"い", 0x440}, {"っ", 0x10},
                          {"れ", 0x257}, {kEnd, 0}};
// 30 き of a 来 written in kana stem (き-ます, き-た)
const InfEnding kT30[] = {{kEnd, 0x50}};
// 31 形容動詞 that takes の after なる
const InfEnding kT31[] = {{"だ", 0x80}, {"だろ", 0x8}, {"だっ", 0x10}, {"で", 0x8042}, {"でし", 0x10},
                          {"でしょ", 0x8}, {"です", 0x80}, {"に", 0x10040}, {"な", 0x100}, {"なる", 0x100},
                          {"の", 0x100}, {"なら", 0x200}, {"であら", 0x1}, {"である", 0x180}, {"であろ", 0x8},
                          {"であり", 0x40}, {"であっ", 0x10}, {"であれ", 0x200}, {kEnd, 0x800}};
// 32 タリ adjective (堂々たる)
const InfEnding kT32[] = {{"る", 0x100}, {"れ", 0x600}, {kEnd, 0}};
// 35 さ of a サ変 verb (さ-せる, さ-れる)
const InfEnding kT35[] = {{kEnd, 0x4}};
// 36 し of a サ変 verb
const InfEnding kT36[] = {{"ろ", 0x400}, {"よ", 0x8}, {kEnd, 0x52}};
// 37 す of a サ変 verb
const InfEnding kT37[] = {{"る", 0x180}, {"れ", 0x200}, {kEnd, 0}};
// 38 せ of a サ変 verb
const InfEnding kT38[] = {{"よ", 0x400}, {kEnd, 0x1}};
// 39 く of a カ変 verb
const InfEnding kT39[] = {{"る", 0x180}, {"れ", 0x200}, {kEnd, 0}};
// 40 こ of a カ変 verb
const InfEnding kT40[] = {{"よ", 0x8}, {"い", 0x400}, {kEnd, 0x1003}};

// After an ending with 0x4000 (書け-る: the potential form, an 一段 verb).
const InfEnding kSecondLevel[] = {{"る", 0x180}, {"よ", 0x8}, {"れ", 0x200}, {kEnd, 0x53}};

const InfEnding* const kTables[kInfTypeMax + 1] = {
    nullptr, kT1,  kT2,  kT3,  kT4,  kT5,  kT6,  kT7,  kT8,  kT9,     // 0-9
    kT10,    kT11, kT12, kT13, kT14, kT15, kT14, kT17, kT18, kT19,    // 10-19
    kT20,    kT21, kT22, kT23, nullptr, kT25, kT26, kT27, kT28, kT29, // 20-29
    kT30,    kT31, kT32, nullptr, nullptr, kT35, kT36, kT37, kT38, kT39,  // 30-39
    kT40,    nullptr, nullptr,                                       // 40-42
};

}  // namespace

const InfEnding* infGetTable(unsigned infType, int* status) {
  if (infType > kInfTypeMax) {
    if (status) *status = INF_ERR_BAD_TYPE;
    return nullptr;
  }
  if (status) *status = INF_OK;
  return kTables[infType];
}

const InfEnding* infSecondLevelTable() { return kSecondLevel; }

const char* infGetEnding(unsigned infType, uint32_t wanted) {
  const InfEnding* table = infGetTable(infType == 16 ? 37 : infType);
  if (!table) return "";
  for (const InfEnding* row = table; row->text; ++row)
    if (row->bits & wanted) return row->text;
  return "";
}

const char* infDictFormEnding(unsigned infType) { return infGetEnding(infType, INF_RENTAI); }
