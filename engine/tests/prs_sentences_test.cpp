// Sentences whose English depends on the analysis: which case slot a が
// phrase fills, a noun + になる, a weather verb's subject and the から of a
// time point. The driver runs the structure search and generation over
// dictionaries compiled from data/base.src.
#include <gtest/gtest.h>

#include <string>

#include "engine/prs_search.h"
#include "gen_test_support.h"

using namespace gentest;

namespace {

class AnalysisSentencesTest : public GenFixture {
 public:
  // The second system dictionary holds these predicates as the EDICT import
  // writes them: one が slot, the English a "be" + participle or a verb
  // without its object. Their readings compete with the base vocabulary's.
  static void SetUpTestSuite() {
    GenFixture::SetUpTestSuite();
    static const char8_t kImported[] =
        u8"分かる わかる 動詞/ラ行五段 +わかる : @が:名詞 = $1 understand/英動詞 ; $1 grasp/英動詞 | "
        u8"@が:名詞 = $1 be/英動詞 known/英形容詞\n"
        u8"好きな すきな 形容詞/形容動詞型 +すきな : @が:名詞 = $1 be/英動詞 liked/英形容詞 ; "
        u8"$1 be/英動詞 favorite/英形容詞\n"
        u8"嫌いな きらいな 形容詞/形容動詞型 +きらいな : @が:名詞 = $1 be/英動詞 disliked/英形容詞\n"
        u8"欲しい ほしい 形容詞/形容詞型 +ほしい : @が:名詞 = $1 be/英動詞 wanted/英形容詞\n"
        u8"上手な じょうずな 形容詞/形容動詞型 +じょうずな : @が:名詞 = $1 be/英動詞 skillful/英形容詞\n"
        u8"降る ふる 動詞/ラ行五段 +ふる : @が:名詞 = $1 fall/英動詞 ; $1 "
        u8"come/英動詞 down/英副詞小辞\n"
        u8"できる - 動詞/一段 +出来る : @が:名詞 = $1 be/英動詞 possible/英形容詞\n"
        u8"料理 りょうり 名詞 : feat=ACT = cooking/英名詞\n"
        u8"病気 びょうき 名詞 : feat=ABS = illness/英名詞\n"
        u8"病気の びょうきの 形容詞/形容動詞の型 : @が:名詞 = $1 be/英動詞 ill/英形容詞\n"
        u8"病気になる びょうきになる 動詞/ラ行五段 : @が:名詞 = $1 fall/英動詞 ill/英無品詞\n"
        u8"無効な むこうな 形容詞/形容動詞型 : @が:名詞 = $1 be/英動詞 invalid/英形容詞\n"
        u8"無効の むこうの 形容詞/形容動詞の型 : @が:名詞 = $1 be/英動詞 invalid/英形容詞\n";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
  void SetUp() override {
    GenFixture::SetUp();
    trnSetStages(TrnStages{prsAnalyzeStage, genGenerate});
  }
  std::string english(const char* text, const TrnResult** result) {
    last_ = nullptr;
    std::string s = translate(text, nullptr);
    *result = last_;
    return s;
  }
};

void expectEnglish(AnalysisSentencesTest& t, const SentenceCase* cases, size_t count) {
  expectSentences(cases, count, [&](const char* text, const TrnResult** r) { return t.english(text, r); });
}

}  // namespace

// A noun before になる is the complement of "become"; the clause keeps its verb
// through desire, negation and tense.
TEST_F(AnalysisSentencesTest, NounBecome) {
  const SentenceCase cases[] = {
      {"彼は医者になりたい。", "he wants to become a doctor ."},
      {"私は先生になる。", "I become a teacher ."},
      {"彼女は医者になる。", "she becomes a doctor ."},
      {"彼は学生にならなかった。", "he did not become a student ."},
      {"私は先生になりたくない。", "I do not want to become a teacher ."},
      // A dictionary word that holds the whole phrase comes first.
      {"彼は病気になる。", "he falls ill ."},
      {"設定が無効になる。", "the setting becomes invalid ."},
      // The change has come about and holds: the state is said with "be".
      {"彼は医者になっている。", "he is a doctor ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Predicates whose が marks the object: with a は-topic or no experiencer at
// all the が phrase is the object, not the subject.
TEST_F(AnalysisSentencesTest, GaMarksTheObject) {
  const SentenceCase cases[] = {
      {"私は英語が分かる。", "I understand English ."},
      {"英語が分かりますか。", "do you understand English ?"},
      {"日本語が分かる。", "I understand Japanese ."},
      {"彼は音楽が好きだ。", "he likes music ."},
      {"猫が好きです。", "I like cats ."},
      {"コーヒーが好きですか。", "do you like coffee ?"},
      {"彼女は猫が嫌いです。", "she dislikes cats ."},
      {"水が欲しい。", "I want water ."},
      {"私は車が欲しい。", "I want a car ."},
      {"私はお金が必要です。", "I need money ."},
      {"彼は時間が必要だ。", "he needs time ."},
      // Without an experiencer 必要 keeps its "be required".
      {"お金が必要です。", "money is required ."},
      {"彼女は英語が上手です。", "she is good at English ."},
      {"彼女は英語が得意だ。", "she is good at English ."},
      {"私は料理が苦手です。", "I am weak at cooking ."},
      {"日本語が分かりますか。", "do you understand Japanese ?"},
      // できる with an action as its object says "can do" it.
      {"削除ができません。", "I cannot do deletion ."},
      {"彼は料理ができる。", "he can do cooking ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A weather verb keeps its が subject.
TEST_F(AnalysisSentencesTest, WeatherVerbKeepsItsSubject) {
  const SentenceCase cases[] = {
      {"雨が降る。", "rain falls ."},
      {"雪が降った。", "snow fell ."},
      {"明日は雨が降るだろう。", "rain will fall tomorrow ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// から after a time point is "from"; "since" only with a continuing state.
TEST_F(AnalysisSentencesTest, FromATimePoint) {
  const SentenceCase cases[] = {
      {"会議は十時から始まる。", "the meeting begins from 10:00 ."},
      {"明日から学校に行く。", "I will go to a school from tomorrow ."},
      {"東京から来た。", "I came from Tokyo ."},
      {"会議は昨日から始まった。", "the meeting began from yesterday ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// With ている the time point is where the state began. (The form of the verb
// group is generation's; only the preposition is looked at here.)
TEST_F(AnalysisSentencesTest, SinceWithAContinuingState) {
  const char* const cases[] = {
      "昨日から雨が降っている。",
      "私は昨日から東京に住んでいる。",
      "彼は昨日から本を読んでいる。",
  };
  for (const char* japanese : cases) {
    const TrnResult* r = nullptr;
    std::string got = english(japanese, &r);
    EXPECT_NE(got.find("since yesterday"), std::string::npos) << japanese << ": " << got;
  }
}

// A bare quantity counts a noun: it does not become the person of a
// person's slot (1つ needing money).
TEST_F(AnalysisSentencesTest, BareQuantityIsNoExperiencer) {
  const struct {
    const char* japanese;
    const char* quantity;
  } cases[] = {
      {"お金が1つ必要です。", "one "},
      {"本が3冊必要です。", "3 "},
  };
  for (const auto& c : cases) {
    const TrnResult* r = nullptr;
    std::string got = english(c.japanese, &r);
    EXPECT_NE(got.rfind(c.quantity, 0), 0u) << c.japanese << ": " << got;
  }
}
