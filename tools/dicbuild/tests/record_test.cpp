// Entries written as records by the engine's record writer and read back by
// the engine's reader: the shapes the analysis and generation rely on.
#include <gtest/gtest.h>

#include "dic_fixture.h"
#include "dicbuild/source.h"
#include "dicbuild/vocab.h"

namespace dicbuild {
namespace {

using test::slotsText;
using test::wordsText;

// Parses one source line that is expected to be valid. A parse error is reported without stopping
// the test, so the caller then goes on with whatever e holds.
Entry parse(const char8_t* text) {
  Entry e;
  bool isEntry = false;
  ParseError err;
  EXPECT_TRUE(parseSourceLine(reinterpret_cast<const char*>(text), "r.src", 1, e, isEntry, err)) << err.text();
  return e;
}
// The u8 literals are char8_t in C++20 and do not convert to const char*, hence this overload.
std::string S(const char8_t* utf8) { return test::S(reinterpret_cast<const char*>(utf8)); }

using RecordTest = test::DictionaryFixture;

TEST_F(RecordTest, VerbCarriesSlotsAndItsEnglishInOrder) {
  Entry e = parse(u8"読む よむ 動詞/マ行五段 +よむ +讀む : @が:名詞:HUM @を:名詞:CON = $1 read/E_V/forms=read,read,reading,reads $2");
  RecHandle* h = store(e);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->bytes[JDC_R_HEAD], 16);
  EXPECT_EQ(str(h, JDC_R_HEAD), "読");  // the stem
  EXPECT_EQ(str(h, JDC_R_READING), "よ");
  // The む of 読む is the ending, so head, reading and both extra keys are stored without it: よむ
  // becomes よ and 讀む becomes 讀. Further keys sit in the slots after JDC_R_KEYS.
  EXPECT_EQ(str(h, JDC_R_KEYS), "よ");
  EXPECT_EQ(str(h, JDC_R_KEYS + 1), "讀");
  // The byte in the record is not the global value id itself; dicGlobalValueId has to map it
  // through the handle before the two can be compared.
  EXPECT_EQ(dicGlobalValueId(h, h->bytes[JDC_R_POS]), globalValueId(4, "動詞"));
  EXPECT_EQ(dicGlobalValueId(h, h->bytes[JDC_R_TYPE]), globalValueId(5, "マ行五段"));
  WordNode* n = decode(h);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->pos, test::codeOf(4, "動詞"));
  EXPECT_EQ(n->type, test::codeOf(5, "マ行五段"));
  ASSERT_EQ(n->senseCount, 1);
  // The short category codes of the source come back as the engine's names: HUM as 人間 and CON as
  // 具体物.
  EXPECT_EQ(slotsText(n->senses[0]), S(u8"が:名詞:人間 を:名詞:具体物"));
  ASSERT_EQ(n->senses[0].translationCount, 1);
  const WordTranslation& t = n->senses[0].translations[0];
  EXPECT_EQ(wordsText(t), S(u8"[1] read/英動詞 [2]"));
  // The verb item heads the translation; what stands before it is the subject.
  EXPECT_EQ(t.head, 1);
  // The forms keep their source order, each with a tab in front, including the first.
  EXPECT_STREQ(t.words[1].info->forms, "\tread\tread\treading\treads");
}

TEST_F(RecordTest, SuruIsOneRecordPerStem) {
  Entry e = parse(u8"する - 動詞/サ変３ : @が:名詞 @を?:名詞 = $1 do/E_V $2");
  // The stem of する changes with its inflection, so the one source entry is split into four, with
  // the heads す, さ, し and せ, and each is stored separately.
  const std::vector<Entry> all = recordEntries(e);
  ASSERT_EQ(all.size(), 4u);
  std::string heads;
  for (const Entry& one : all) {
    RecHandle* h = store(one);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->bytes[JDC_R_KEYS], 0);  // found under its head only
    EXPECT_EQ(dicGlobalValueId(h, h->bytes[JDC_R_TYPE]), globalValueId(5, "サ変３"));
    heads += str(h, JDC_R_HEAD);
  }
  EXPECT_EQ(heads, S(u8"すさしせ"));
  // Other words are written as they are.
  Entry yomu = parse(u8"読む よむ 動詞/マ行五段 : @が:名詞 = $1 read/E_V");
  EXPECT_EQ(recordEntries(yomu).size(), 1u);
}

TEST_F(RecordTest, AdjectiveNounAndTemplateShapes) {
  struct Case {
    const char8_t* line;
    const char8_t* slots;
    const char8_t* words;  // first translation of the first sense
    const char8_t* feats;
  };
  // The feat= part stands before the colon for 本 and after it for 駅, and both must end up in the
  // features of the sense. A question mark after a particle, as in に?, survives the trip.
  const Case cases[] = {
      {u8"美しい うつくしい 形容詞/形容詞型 : @が:名詞 = $1 be/E_V beautiful/E_A", u8"が:名詞",
       u8"[1] be/英動詞 beautiful/英形容詞", u8""},
      {u8"静かな しずかな 形容詞/形容動詞型 : @が:名詞 = $1 be/E_V quiet/E_A", u8"が:名詞",
       u8"[1] be/英動詞 quiet/英形容詞", u8""},
      {u8"本 ほん 名詞 feat=CON : = book/E_N/C", u8"", u8"book/英名詞/可算", u8"具体物"},
      {u8"駅 えき 名詞 : feat=POI = station/E_N/C/de=at", u8"", u8"station/英名詞/可算", u8"点"},
      {u8"行く いく 動詞/カ行五段 : @が:名詞:HUM @に?:名詞:LOC = $1 go/E_V to/E_P $2", u8"が:名詞:人間 に?:名詞:場所",
       u8"[1] go/英動詞 to/英前置詞 [2]", u8""},
      {u8"__unknown_v - 動詞 : @が:名詞 @を:名詞 = $1 unknown/E_V $2", u8"が:名詞 を:名詞",
       u8"[1] unknown/英動詞 [2]", u8""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.line));
    RecHandle* h = store(parse(c.line));
    ASSERT_NE(h, nullptr);
    WordNode* n = decode(h);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->senseCount, 1);
    EXPECT_EQ(slotsText(n->senses[0]), S(c.slots));
    ASSERT_GE(n->senses[0].translationCount, 1);
    EXPECT_EQ(wordsText(n->senses[0].translations[0]), S(c.words));
    EXPECT_EQ(test::listText(9, n->senses[0].features, n->senses[0].featureCount), S(c.feats));
  }
}

TEST_F(RecordTest, CategoryCodedWordCarriesItsRendering) {
  RecHandle* h = store(parse(u8"神奈川 かながわ 名詞 cat=CAT_KEN : = Kanagawa"));
  ASSERT_NE(h, nullptr);
  WordNode* n = decode(h);
  ASSERT_NE(n, nullptr);
  // A word with a category code has no part of speech (-1) and no senses. The category becomes its
  // type, CAT_KEN reading back as CAT_県, and the rendering sits directly on the node.
  EXPECT_EQ(n->pos, -1);
  EXPECT_EQ(n->type, test::codeOf(42, "CAT_県"));
  EXPECT_STREQ(n->english, "Kanagawa");
  EXPECT_EQ(n->senseCount, 0);
}

TEST_F(RecordTest, RefusedEntriesSayWhy) {
  std::string err;
  Entry e = parse(u8"本 ほん 名詞 : feat=CON = book");
  // The category is replaced after parsing so that the record writer, not the parser, meets the
  // unknown name.
  e.senses[0].attr.feat = {"no-such-category"};
  EXPECT_EQ(store(e, &err), nullptr);
  EXPECT_NE(err.find("no FEAT value"), std::string::npos) << err;

  // Keys that end past the record's first 128 bytes cannot be indexed.
  Entry longKeys = parse(u8"本 ほん 名詞 : = book");
  // Six keys of 20 letters make 120 bytes. With the head and reading stored too, the last key
  // cannot end within 128.
  for (int i = 0; i < 6; ++i) longKeys.keys.push_back(std::string(20, 'a' + i));
  EXPECT_EQ(store(longKeys, &err), nullptr);
  EXPECT_NE(err.find("128"), std::string::npos) << err;
}

TEST_F(RecordTest, LongWordKeepsItsKeyAndLosesTheUnindexedReading) {
  Entry e = parse(u8"特定独立行政法人等の労働関係に関する法律 とくていどくりつぎょうせいほうじんとうのろうどうかんけいにかんするほうりつ 名詞 : = law/E_N");
  RecHandle* h = store(e);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(str(h, JDC_R_HEAD), e.head);
  // Unlike keys that do not fit, an overlong reading does not refuse the entry: the head is stored
  // whole and the reading comes back empty.
  EXPECT_EQ(str(h, JDC_R_READING), "");
}

// Every entry of the base vocabulary is written and reads back to its own shape.
TEST_F(RecordTest, BaseVocabularyRoundTrips) {
  std::vector<Entry> entries;
  ParseError perr;
  ASSERT_TRUE(parseSourceFile(test::sourceDir() + "/data/base.src", entries, perr)) << perr.text();
  for (const Entry& e : entries) {
    SCOPED_TRACE(u8(e.head));
    std::string err;
    RecHandle* h = store(e, &err);
    ASSERT_NE(h, nullptr) << err;
    // The head is stored as a stem, so the expected text has to lose its ending in the same way.
    EXPECT_EQ(str(h, JDC_R_HEAD), stemOf(e.head, e.ending));
    WordNode* n = decode(h);
    ASSERT_NE(n, nullptr);
    // Entries with a category code have no senses to compare, so the loops below would not apply
    // to them.
    if (!e.catcode.empty()) {
      EXPECT_EQ(n->pos, -1);
      continue;
    }
    // The counts are asserted before the loops because those index the decoded node with the sizes
    // of the source entry, and a shorter node would be read past its end.
    ASSERT_EQ(n->senseCount, static_cast<int>(e.senses.size()));
    for (size_t i = 0; i < e.senses.size(); ++i) {
      ASSERT_EQ(n->senses[i].caseSlotCount, static_cast<int>(e.senses[i].slots.size()));
      ASSERT_EQ(n->senses[i].translationCount, static_cast<int>(e.senses[i].translations.size()));
      for (size_t j = 0; j < e.senses[i].translations.size(); ++j) {
        const auto& ws = e.senses[i].translations[j].words;
        const WordTranslation& t = n->senses[i].translations[j];
        ASSERT_EQ(t.wordCount, static_cast<int>(ws.size()));
        for (size_t k = 0; k < ws.size(); ++k) {
          EXPECT_EQ(t.words[k].caseNo, ws[k].caseNo);
          // A case placeholder such as $1 has no info, so it is compared as empty text and
          // identified by caseNo.
          EXPECT_EQ(t.words[k].info ? std::string(t.words[k].info->text) : std::string(), ws[k].text);
        }
      }
    }
  }
  // The values used by the whole vocabulary share one local table, which must still have room
  // after the last entry.
  EXPECT_LT(ctx->localCount, kJdcValueTableSize);
}

}  // namespace
}  // namespace dicbuild
