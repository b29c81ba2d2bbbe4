// Inflection-ending tables, one per inflection type. Each row is an ending and
// the forms it stands in; the end row (null text) carries the bits of the bare
// stem. Row order matters: infGetEnding returns the first row that fits.
#include <array>
#include <cstddef>

#include "inf_internal.h"

namespace {

constexpr const char* kEnd = nullptr;

// The rows as written, each with the first character of its text.
template <size_t N>
constexpr std::array<InfEnding, N> withLeads(const InfEnding (&rows)[N]) {
  std::array<InfEnding, N> out{};
  for (size_t i = 0; i < N; ++i) {
    out[i] = rows[i];
    out[i].lead = infLeadOf(rows[i].text);
  }
  return out;
}

// 1 一段 (食べ): 食べる, 食べよう/食べよ, 食べれば, 食べろ; the stem takes ない, ず, た, ます, られる
constexpr auto kT1 = withLeads({{"る", 0x180}, {"よ", 0x408}, {"れ", 0x200}, {"ろ", 0x400}, {kEnd, 0x1053}});
// 2 五段 カ行 (書く)
constexpr auto kT2 = withLeads({{"く", 0x180}, {"か", 0x7}, {"こ", 0x8}, {"き", 0x40}, {"い", 0x10}, {"け", 0x4600}, {kEnd, 0}});
// 3 五段 ガ行 (泳ぐ)
constexpr auto kT3 = withLeads({{"ぐ", 0x180}, {"が", 0x7}, {"ご", 0x8}, {"ぎ", 0x40}, {"い", 0x20}, {"げ", 0x4600}, {kEnd, 0}});
// 4 五段 サ行 (話す)
constexpr auto kT4 = withLeads({{"す", 0x180}, {"さ", 0x7}, {"そ", 0x8}, {"し", 0x50}, {"せ", 0x4600}, {kEnd, 0}});
// 5 五段 タ行 (待つ)
constexpr auto kT5 = withLeads({{"つ", 0x180}, {"た", 0x7}, {"と", 0x8}, {"ち", 0x40}, {"っ", 0x10}, {"て", 0x4600}, {kEnd, 0}});
// 6 五段 ナ行 (死ぬ)
constexpr auto kT6 = withLeads({{"ぬ", 0x180}, {"な", 0x7}, {"の", 0x8}, {"に", 0x40}, {"ん", 0x20}, {"ね", 0x4600}, {kEnd, 0}});
// 7 五段 バ行 (飛ぶ)
constexpr auto kT7 = withLeads({{"ぶ", 0x180}, {"ば", 0x7}, {"ぼ", 0x8}, {"び", 0x40}, {"ん", 0x20}, {"べ", 0x4600}, {kEnd, 0}});
// 8 五段 マ行 (読む)
constexpr auto kT8 = withLeads({{"む", 0x180}, {"ま", 0x7}, {"も", 0x8}, {"み", 0x40}, {"ん", 0x20}, {"め", 0x4600}, {kEnd, 0}});
// 9 五段 ラ行 (取る)
constexpr auto kT9 = withLeads({{"る", 0x180}, {"ら", 0x7}, {"ろ", 0x8}, {"り", 0x40}, {"っ", 0x10}, {"れ", 0x4600}, {kEnd, 0}});
// 10 五段 ワ行 (買う)
constexpr auto kT10 = withLeads({{"う", 0x180}, {"わ", 0x7}, {"お", 0x8}, {"い", 0x40}, {"っ", 0x10}, {"え", 0x4600}, {kEnd, 0}});
// 11 行く: 行った, 行って (not 行いた)
constexpr auto kT11 = withLeads({{"く", 0x180}, {"か", 0x7}, {"こ", 0x8}, {"き", 0x40}, {"っ", 0x10}, {"け", 0x4600}, {kEnd, 0}});
// 12 カ変, kanji stem (来る)
constexpr auto kT12 = withLeads({{"る", 0x180}, {"よ", 0x8}, {"れ", 0x4200}, {"い", 0x400}, {kEnd, 0x1053}});
// 13 カ変 in kana (くる)
constexpr auto kT13 = withLeads({{"くる", 0x180}, {"こよ", 0x8}, {"こい", 0x400}, {"こ", 0x1003}, {"き", 0x50}, {"くれ", 0x200}, {kEnd, 0}});
// 14 and 16 サ変 (勉強する, する)
constexpr auto kT14 = withLeads({{"する", 0x180}, {"すれ", 0x200}, {"しろ", 0x400}, {"せよ", 0x400}, {"さ", 0x4},
                          {"せ", 0x1}, {"しよ", 0x8}, {"し", 0x52}, {kEnd, 0x800}});
// 15 サ変 without しよう
constexpr auto kT15 = withLeads({{"する", 0x180}, {"すれ", 0x200}, {"しろ", 0x400}, {"せよ", 0x400}, {"さ", 0x4},
                          {"せ", 0x1}, {"し", 0x52}, {kEnd, 0x800}});
// 17 ザ変 (信じる, 信ずる)
constexpr auto kT17 = withLeads({{"じる", 0x180}, {"ずる", 0x180}, {"じれ", 0x200}, {"ずれ", 0x200}, {"じろ", 0x400},
                          {"じよ", 0x400}, {"ぜよ", 0x400}, {"ぜ", 0x1}, {"じ", 0x1053}, {kEnd, 0x800}});
// 18 形容詞 (高い)
constexpr auto kT18 = withLeads({{"い", 0x180}, {"き", 0x100}, {"から", 0x1}, {"かろ", 0x8}, {"く", 0x42},
                          {"かっ", 0x10}, {"けれ", 0x200}, {kEnd, 0x800}});
// 19 形容動詞 (静か) and the copula forms
constexpr auto kT19 = withLeads({{"だ", 0x80}, {"だろ", 0x8}, {"だっ", 0x10}, {"で", 0x8042}, {"でし", 0x10},
                          {"でしょ", 0x8}, {"です", 0x80}, {"に", 0x10040}, {"な", 0x100}, {"なる", 0x100},
                          {"なら", 0x200}, {"であら", 0x1}, {"である", 0x180}, {"であろ", 0x8}, {"であり", 0x40},
                          {"であっ", 0x10}, {"であれ", 0x200}, {kEnd, 0x800}});
// 20 形容動詞 that also takes の (特別の)
constexpr auto kT20 = withLeads({{"だ", 0x80}, {"だろ", 0x8}, {"だっ", 0x10}, {"で", 0x8042}, {"でし", 0x10},
                          {"でしょ", 0x8}, {"です", 0x80}, {"に", 0x10040}, {"の", 0x100}, {"な", 0x100},
                          {"なる", 0x100}, {"なら", 0x200}, {"であら", 0x1}, {"である", 0x180}, {"であろ", 0x8},
                          {"であり", 0x40}, {"であっ", 0x10}, {"であれ", 0x200}, {kEnd, 0x800}});
// 21 ある
constexpr auto kT21 = withLeads({{"る", 0x180}, {"ら", 0x1}, {"ろ", 0x8}, {"り", 0x40}, {"っ", 0x10}, {"れ", 0x600}, {kEnd, 0}});
// 22 negative ぬ (ん, ず, ね)
constexpr auto kT22 = withLeads({{"ぬ", 0x180}, {"ん", 0x180}, {"ず", 0x40}, {"ね", 0x200}, {kEnd, 0}});
// 23 classical adjective (べし, まじ)
constexpr auto kT23 = withLeads({{"し", 0x80}, {"から", 0x1}, {"く", 0x40}, {"かり", 0x40}, {"き", 0x100},
                          {"かる", 0x100}, {"けれ", 0x200}, {kEnd, 0}});
// 25 copula だ: だ, だった, だろう
constexpr auto kT25 = withLeads({{"っ", 0x10}, {"ろ", 0x8}, {kEnd, 0x180}});
// 26 past た (だ): た, たら, たろう
constexpr auto kT26 = withLeads({{"ら", 0x200}, {"ろう", 0x8}, {kEnd, 0x180}});
// 27 copula で: です, でしょう, でした, である ...; で alone is 連用形
constexpr auto kT27 = withLeads({{"す", 0x180}, {"しょ", 0x8}, {"し", 0x10}, {"あら", 0x7}, {"ある", 0x180},
                          {"あろ", 0x8}, {"あり", 0x40}, {"あっ", 0x10}, {"あれ", 0x200}, {kEnd, 0x40}});
// 28 ます: ます, ません, ましょう, ました
constexpr auto kT28 = withLeads({{"す", 0x180}, {"せ", 0x401}, {"しょ", 0x8}, {"し", 0x10}, {kEnd, 0}});
// 29 くださる, なさる: ください, なさい
constexpr auto kT29 = withLeads({{"る", 0x180}, {"ら", 0x7}, {"ろ", 0x8}, {"り", 0x40}, {"い", 0x440}, {"っ", 0x10},
                          {"れ", 0x257}, {kEnd, 0}});
// 30 き of a 来 written in kana stem (き-ます, き-た)
constexpr auto kT30 = withLeads({{kEnd, 0x50}});
// 31 形容動詞 that takes の after なる
constexpr auto kT31 = withLeads({{"だ", 0x80}, {"だろ", 0x8}, {"だっ", 0x10}, {"で", 0x8042}, {"でし", 0x10},
                          {"でしょ", 0x8}, {"です", 0x80}, {"に", 0x10040}, {"な", 0x100}, {"なる", 0x100},
                          {"の", 0x100}, {"なら", 0x200}, {"であら", 0x1}, {"である", 0x180}, {"であろ", 0x8},
                          {"であり", 0x40}, {"であっ", 0x10}, {"であれ", 0x200}, {kEnd, 0x800}});
// 32 タリ adjective (堂々たる)
constexpr auto kT32 = withLeads({{"る", 0x100}, {"れ", 0x600}, {kEnd, 0}});
// 35 さ of a サ変 verb (さ-せる, さ-れる)
constexpr auto kT35 = withLeads({{kEnd, 0x4}});
// 36 し of a サ変 verb
constexpr auto kT36 = withLeads({{"ろ", 0x400}, {"よ", 0x8}, {kEnd, 0x52}});
// 37 す of a サ変 verb
constexpr auto kT37 = withLeads({{"る", 0x180}, {"れ", 0x200}, {kEnd, 0}});
// 38 せ of a サ変 verb
constexpr auto kT38 = withLeads({{"よ", 0x400}, {kEnd, 0x1}});
// 39 く of a カ変 verb
constexpr auto kT39 = withLeads({{"る", 0x180}, {"れ", 0x200}, {kEnd, 0}});
// 40 こ of a カ変 verb
constexpr auto kT40 = withLeads({{"よ", 0x8}, {"い", 0x400}, {kEnd, 0x1003}});

// After an ending with 0x4000 (書け-る: the potential form, an 一段 verb).
constexpr auto kSecondLevel = withLeads({{"る", 0x180}, {"よ", 0x8}, {"れ", 0x200}, {kEnd, 0x53}});

const InfEnding* const kTables[kInfTypeMax + 1] = {
    nullptr,     kT1.data(),  kT2.data(),  kT3.data(),  kT4.data(),  // 0-4
    kT5.data(),  kT6.data(),  kT7.data(),  kT8.data(),  kT9.data(),  // 5-9
    kT10.data(), kT11.data(), kT12.data(), kT13.data(), kT14.data(), // 10-14
    kT15.data(), kT14.data(), kT17.data(), kT18.data(), kT19.data(), // 15-19
    kT20.data(), kT21.data(), kT22.data(), kT23.data(), nullptr,     // 20-24
    kT25.data(), kT26.data(), kT27.data(), kT28.data(), kT29.data(), // 25-29
    kT30.data(), kT31.data(), kT32.data(), nullptr,     nullptr,     // 30-34
    kT35.data(), kT36.data(), kT37.data(), kT38.data(), kT39.data(), // 35-39
    kT40.data(), nullptr,     nullptr,                               // 40-42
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

const InfEnding* infSecondLevelTable() { return kSecondLevel.data(); }

const char* infGetEnding(unsigned infType, uint32_t wanted) {
  const InfEnding* table = infGetTable(infType == 16 ? 37 : infType);
  if (!table) return "";
  for (const InfEnding* row = table; row->text; ++row)
    if (row->bits & wanted) return row->text;
  return "";
}

const char* infDictFormEnding(unsigned infType) { return infGetEnding(infType, INF_RENTAI); }
