// Inflection-ending tables: the forms each type spells and the form bits.
#include <gtest/gtest.h>

#include <string>

#include "engine/inf.h"

namespace {

// The written form of stem in the first form that carries one of the bits:
// stem + ending, the bare stem when only its bits fit, "" when none.
std::string spell(const char* stem, unsigned type, uint32_t bits) {
  const char* e = infGetEnding(type, bits);
  if (*e) return std::string(stem) + e;
  const InfEnding* t = infGetTable(type == 16 ? 37 : type);
  if (!t) return "";
  while (t->text) ++t;
  return (t->bits & bits) ? stem : "";
}

struct FormCase {
  const char* stem;
  unsigned type;
  uint32_t bits;
  const char* expected;
};

class InfFormsTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(InfFormsTest, SpellsTheForm) {
  const FormCase& c = GetParam();
  EXPECT_EQ(spell(c.stem, c.type, c.bits), c.expected) << c.stem << " type " << c.type << " bits 0x" << std::hex << c.bits;
}

INSTANTIATE_TEST_SUITE_P(
    EveryRow, InfFormsTest,
    ::testing::Values(
        // 一段
        FormCase{"食べ", 1, INF_RENTAI, "食べる"}, FormCase{"食べ", 1, INF_MIZEN_NAI, "食べ"},
        FormCase{"食べ", 1, INF_TA, "食べ"}, FormCase{"食べ", 1, INF_VOLITIONAL, "食べよ"},
        FormCase{"食べ", 1, INF_KATEI, "食べれ"}, FormCase{"食べ", 1, INF_MIZEN_SERU, ""},
        // every 五段 row
        FormCase{"書", 2, INF_MIZEN_NAI, "書か"}, FormCase{"書", 2, INF_RENYO, "書き"},
        FormCase{"書", 2, INF_TA, "書い"}, FormCase{"書", 2, INF_VOLITIONAL, "書こ"},
        FormCase{"書", 2, INF_KATEI, "書け"}, FormCase{"書", 2, INF_TA_VOICED, ""},
        FormCase{"泳", 3, INF_TA_VOICED, "泳い"}, FormCase{"泳", 3, INF_TA, ""},
        FormCase{"話", 4, INF_TA, "話し"}, FormCase{"話", 4, INF_RENYO, "話し"},
        FormCase{"待", 5, INF_TA, "待っ"}, FormCase{"待", 5, INF_MEIREI, "待て"},
        FormCase{"死", 6, INF_TA_VOICED, "死ん"}, FormCase{"死", 6, INF_VOLITIONAL, "死の"},
        FormCase{"飛", 7, INF_TA_VOICED, "飛ん"}, FormCase{"飛", 7, INF_RENYO, "飛び"},
        FormCase{"読", 8, INF_TA_VOICED, "読ん"}, FormCase{"読", 8, INF_KATEI, "読め"},
        FormCase{"取", 9, INF_TA, "取っ"}, FormCase{"取", 9, INF_MIZEN_ZU, "取ら"},
        FormCase{"買", 10, INF_TA, "買っ"}, FormCase{"買", 10, INF_RENYO, "買い"},
        FormCase{"買", 10, INF_MIZEN_NAI, "買わ"},
        // 行く: 行った, 行って
        FormCase{"行", 11, INF_TA, "行っ"}, FormCase{"行", 11, INF_RENYO, "行き"},
        // カ変
        FormCase{"来", 12, INF_STEM_RARERU, "来"}, FormCase{"来", 12, INF_MEIREI, "来い"},
        FormCase{"", 13, INF_RENTAI, "くる"}, FormCase{"", 13, INF_MIZEN_NAI, "こ"},
        FormCase{"", 13, INF_TA, "き"}, FormCase{"", 13, INF_MEIREI, "こい"},
        // サ変
        FormCase{"勉強", 14, INF_RENTAI, "勉強する"}, FormCase{"勉強", 14, INF_MIZEN_SERU, "勉強さ"},
        FormCase{"勉強", 14, INF_MIZEN_ZU, "勉強せ"}, FormCase{"勉強", 14, INF_MIZEN_NAI, "勉強し"},
        FormCase{"勉強", 14, INF_VOLITIONAL, "勉強しよ"}, FormCase{"勉強", 14, INF_STEM, "勉強"},
        FormCase{"愛", 15, INF_VOLITIONAL, ""}, FormCase{"信", 17, INF_RENYO, "信じ"},
        // 形容詞
        FormCase{"高", 18, INF_RENTAI, "高い"}, FormCase{"高", 18, INF_RENYO, "高く"},
        FormCase{"高", 18, INF_TA, "高かっ"}, FormCase{"高", 18, INF_KATEI, "高けれ"},
        FormCase{"高", 18, INF_VOLITIONAL, "高かろ"}, FormCase{"高", 18, INF_STEM, "高"},
        // 形容動詞 and the copula
        FormCase{"静か", 19, INF_SHUSHI, "静かだ"}, FormCase{"静か", 19, INF_RENTAI, "静かな"},
        FormCase{"静か", 19, INF_RENYO, "静かで"}, FormCase{"静か", 19, INF_KEIDOU_NI, "静かに"},
        FormCase{"静か", 19, INF_TA, "静かだっ"}, FormCase{"静か", 19, INF_KATEI, "静かなら"},
        FormCase{"特別", 20, INF_RENTAI, "特別の"}, FormCase{"", 25, INF_TA, "っ"},
        FormCase{"た", 26, INF_KATEI, "たら"}, FormCase{"で", 27, INF_RENTAI, "です"},
        FormCase{"ま", 28, INF_MIZEN_ZU, "ませ"}, FormCase{"くださ", 29, INF_MEIREI, "ください"},
        FormCase{"べ", 23, INF_RENTAI, "べき"}, FormCase{"あ", 21, INF_TA, "あっ"}));

TEST(InfDictFormTest, FirstRowWithTheRentaiBit) {
  EXPECT_STREQ(infDictFormEnding(9), "る");
  EXPECT_STREQ(infDictFormEnding(18), "い");
  EXPECT_STREQ(infDictFormEnding(19), "な");  // だ has only the 終止形 bit
  EXPECT_STREQ(infDictFormEnding(16), "る");  // type 16 reads table 37
  EXPECT_STREQ(infDictFormEnding(14), "する");
  EXPECT_STREQ(infDictFormEnding(2), "く");
}

TEST(InfGetEndingTest, TypesWithoutEndingsGiveEmptyText) {
  for (unsigned bits : {0x1u, 0x4u, 0x50u, 0xFFFFFu}) {
    EXPECT_STREQ(infGetEnding(30, bits), "");
    EXPECT_STREQ(infGetEnding(35, bits), "");
    EXPECT_STREQ(infGetEnding(24, bits), "");  // no table at all
    EXPECT_STREQ(infGetEnding(43, bits), "");  // damaged type
  }
}

TEST(InfGetTableTest, WhichTypesHaveTables) {
  for (unsigned t = 0; t <= kInfTypeMax; ++t) {
    int status = 1;
    const InfEnding* table = infGetTable(t, &status);
    EXPECT_EQ(status, INF_OK);
    bool none = t == 0 || t == 24 || t == 33 || t == 34 || t == 41 || t == 42;
    EXPECT_EQ(table == nullptr, none) << "type " << t;
  }
  EXPECT_EQ(infGetTable(14), infGetTable(16));
}

TEST(InfGetTableTest, TypeAbove42IsAStatusNotAnExit) {
  for (unsigned t : {43u, 99u, 0xFFFFu, 0xFFFFFFFFu}) {
    int status = 0;
    EXPECT_EQ(infGetTable(t, &status), nullptr);
    EXPECT_EQ(status, INF_ERR_BAD_TYPE);
  }
}

uint32_t bareBits(unsigned type) {
  const InfEnding* t = infGetTable(type);
  while (t->text) ++t;
  return t->bits;
}

TEST(InfGetTableTest, BareStemBits) {
  EXPECT_EQ(bareBits(1), 0x1053u);
  EXPECT_EQ(bareBits(2), 0u);  // 書 alone is no form
  EXPECT_EQ(bareBits(14), 0x800u);
  EXPECT_EQ(bareBits(25), 0x180u);
  EXPECT_EQ(bareBits(27), 0x40u);
  EXPECT_EQ(bareBits(30), 0x50u);
  EXPECT_EQ(bareBits(35), 0x4u);
  EXPECT_EQ(bareBits(40), 0x1003u);
}

TEST(InfSecondLevelTest, PotentialFormEndings) {
  const InfEnding* t = infSecondLevelTable();
  ASSERT_STREQ(t[0].text, "る");
  EXPECT_EQ(t[0].bits, 0x180u);
  EXPECT_STREQ(t[1].text, "よ");
  EXPECT_STREQ(t[2].text, "れ");
  EXPECT_EQ(t[3].text, nullptr);
  EXPECT_EQ(t[3].bits, 0x53u);
  // 書け carries 0x4000: it is the stem of 書ける.
  const InfEnding* t2 = infGetTable(2);
  EXPECT_STREQ(t2[5].text, "け");
  EXPECT_TRUE(t2[5].bits & INF_SECOND_LEVEL);
}

// Each row's lead is the first character of its text as the lattice reads a
// cell (both bytes of a double-byte one), so that a row is passed over only
// where its text cannot match; the end row has none.
TEST(InfTablesTest, EveryRowLeadsWithItsTextsFirstCharacter) {
  auto firstChar = [](const char* text) -> unsigned {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    if (!b[0]) return 0;
    const bool lead = (b[0] >= 0x81 && b[0] <= 0x9F) || (b[0] >= 0xE0 && b[0] <= 0xFC);
    return lead && b[1] ? b[0] << 8 | b[1] : b[0];
  };
  int rows = 0;
  auto check = [&](const InfEnding* t) {
    for (; t->text; ++t, ++rows) EXPECT_EQ(t->lead, firstChar(t->text)) << t->text;
    EXPECT_EQ(t->lead, 0);
  };
  for (unsigned type = 0; type <= kInfTypeMax; ++type)
    if (const InfEnding* t = infGetTable(type)) check(t);
  check(infSecondLevelTable());
  EXPECT_GT(rows, 150);
  EXPECT_EQ(infLeadOf("る"), 0x82E9);
  EXPECT_EQ(infLeadOf("a"), 'a');
  EXPECT_EQ(infLeadOf(""), 0);
  EXPECT_EQ(infLeadOf(nullptr), 0);
}

TEST(InfTablesTest, EveryBuiltInTableIsConsistent) {
  const char* what = nullptr;
  EXPECT_EQ(infCheckTables(&what), INF_OK) << what;
}

}  // namespace
