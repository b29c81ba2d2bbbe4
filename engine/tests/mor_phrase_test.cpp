// The phrase chain: candidates, the best path, phrase nodes and their words,
// parts, forced spans and the text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/mem.h"
#include "mor_test_support.h"

using namespace mortest;

namespace {

// Words of the sentences below: verbs and adjectives by their stems.
const char kWords[] =
    "彼\t16\t0\n私\t16\t0\n食べ\t33\t1\n手紙\t16\t0\n書\t33\t2\nこの\t34\t0\n本\t16\t0\n読\t33\t8\n"
    "分か\t33\t9\n明日\t16\t0\n海\t16\t0\n行\t33\t11\n彼女\t16\t0\n美し\t34\t18\n花\t16\t0\n買\t33\t10\n"
    "部屋\t16\t0\nとても\t48\t0\n静か\t35\t19\nこれ\t16\t0\nペン\t16\t0\nすぐ\t48\t0\n言\t33\t10\n"
    "コンピュータ\t16\t0\n使\t33\t10\nプログラム\t16\t0\n東京\t16\t0\nタワー\t16\t0\n高\t34\t18\n猫\t16\t0\n"
    "魚\t16\t0\n子供\t16\t0\n公園\t16\t0\n遊\t33\t7\n先生\t16\t0\n褒め\t33\t1\n雨\t16\t0\n降\t33\t9\n"
    "家\t16\t0\nい\t33\t1\n駅\t16\t0\n歩\t33\t2\n十分\t16\t0\nかか\t33\t9\n日本語\t16\t0\n勉強\t33\t14\n"
    "問題\t16\t0\n難し\t34\t18\n医者\t16\t0\nコーヒー\t16\t0\n好き\t35\t19\n窓\t16\t0\n開け\t33\t1\n"
    "昨日\t16\t0\n友達\t16\t0\n映画\t16\t0\n見\t33\t1\n新し\t34\t18\nソフトウェア\t16\t0\n山田\t16\t0\n"
    "メモリ\t16\t0\n持\t33\t5\n会議\t16\t0\n午後\t16\t0\n始ま\t33\t9\n何\t16\t0\n料理\t16\t0\n"
    "美味し\t34\t18\n早\t34\t18\n寝\t33\t1\n車\t16\t0\n壊れ\t33\t1\n町\t16\t0\n住\t33\t8\n英語\t16\t0\n"
    "話\t33\t4\n人\t16\t0\n探\t33\t4\n電車\t16\t0\n乗り遅れ\t33\t1\n急\t33\t3\nさ\t33\t16\nし\t33\t16\n"
    "す\t33\t16\nせ\t33\t16\n近代\t16\t0\nゆっくり\t48\t0\n";

class PhraseTest : public MorFixture {
 protected:
  void SetUp() override {
    MorFixture::SetUp();
    useWords(kWords);
  }
  PhraseNode* analyse(const std::string& text, int type = 0, MorphEndInfo* end = nullptr) {
    text_ = text;
    morSetText(text_.c_str(), static_cast<int>(text_.size()));
    if (start(0, static_cast<int>(text_.size()), type) != 0) return nullptr;
    MorphEndInfo e{};
    return morBuildTree(end ? end : &e);
  }
  // The phrases' texts joined by '|'.
  std::string chain(PhraseNode* p) {
    std::string s;
    for (; p; p = p->right) {
      if (!s.empty()) s += '|';
      s += text_.substr(static_cast<size_t>(p->start), static_cast<size_t>(p->end - p->start));
    }
    return s;
  }
};

struct SentenceCase {
  const char* text;
  const char* phrases;
};

// Chains a reader of Japanese accepts: verbs in many forms, i- and
// na-adjectives, the copula, quotations, katakana loan words, mixed ASCII.
TEST_F(PhraseTest, SentencesBecomeAcceptableChains) {
  const SentenceCase cases[] = {
      {"彼は食べさせられなかった。", "彼は|食べさせられなかった|。"},
      {"私は手紙を書いています。", "私は|手紙を|書いています|。"},
      {"この本を読めば分かる。", "この|本を|読めば|分かる|。"},
      {"明日は海へ行こう。", "明日は|海へ|行こう|。"},
      {"彼女は美しい花を買った。", "彼女は|美しい|花を|買った|。"},
      {"部屋はとても静かだった。", "部屋は|とても|静かだった|。"},
      {"これは私のペンです。", "これは|私の|ペンです|。"},
      {"彼は「すぐ行く」と言った。", "彼は|「|すぐ|行く」と|言った|。"},
      {"コンピュータを使ってプログラムを書く。", "コンピュータを|使って|プログラムを|書く|。"},
      {"東京タワーは高くない。", "東京タワーは|高くない|。"},
      {"猫が魚を食べている。", "猫が|魚を|食べている|。"},
      {"子供が公園で遊んでいた。", "子供が|公園で|遊んでいた|。"},
      {"先生に褒められた。", "先生に|褒められた|。"},
      {"雨が降ったら、家にいます。", "雨が|降ったら、|家に|います|。"},
      {"駅まで歩いて十分かかる。", "駅まで|歩いて|十分|かかる|。"},
      {"日本語を勉強しています。", "日本語を|勉強しています|。"},
      {"この問題は難しすぎる。", "この|問題は|難しすぎる|。"},
      {"彼は医者である。", "彼は|医者である|。"},
      {"私はコーヒーが好きです。", "私は|コーヒーが|好きです|。"},
      {"窓を開けてください。", "窓を|開けてください|。"},
      {"昨日、友達と映画を見ました。", "昨日、|友達と|映画を|見ました|。"},
      {"新しいソフトウェアをインストールした。", "新しい|ソフトウェアを|インストールした|。"},
      {"山田はUSBメモリを持っている。", "山田は|USB|メモリを|持っている|。"},
      {"会議は午後に始まる。", "会議は|午後に|始まる|。"},
      {"彼は何も言わなかった。", "彼は|何も|言わなかった|。"},
      {"この料理は美味しそうだ。", "この|料理は|美味しそうだ|。"},
      {"早く寝なさい。", "早く|寝なさい|。"},
      {"車が壊れてしまった。", "車が|壊れてしまった|。"},
      {"彼女は静かな町に住んでいる。", "彼女は|静かな|町に|住んでいる|。"},
      {"英語を話せる人を探している。", "英語を|話せる|人を|探している|。"},
      {"本を読むのが好きだ。", "本を|読むのが|好きだ|。"},
      {"電車に乗り遅れないように急いだ。", "電車に|乗り遅れないように|急いだ|。"},
      {"ゆっくり歩こう", "ゆっくり|歩こう"},
      {"Windows 10を使う", "Windows 10を|使う"},
      // Nouns the dictionary does not mark as サ変 verbs still take する.
      {"彼は料理します。", "彼は|料理します|。"},
      {"友達と会議しました。", "友達と|会議しました|。"},
      {"先生に料理してください。", "先生に|料理してください|。"},
      // The potential できる attaches to such a noun's bare stem.
      {"彼は料理できない。", "彼は|料理できない|。"},
      {"私はプログラムを会議できません。", "私は|プログラムを|会議できません|。"},
      // ら makes a plural of the noun before it.
      {"子供らは本を読む。", "子供らは|本を|読む|。"},
      {"会議は午後に始まる。", "会議は|午後に|始まる|。"},
      // A blank between a Latin word and its particles does not cut them off;
      // after a Japanese word it still does.
      {"PC の本を読む。", "PC の|本を|読む|。"},
      {"彼は USB  を使う", "彼は |USB  を|使う"},
      {"Windows 10 で映画を見た。", "Windows 10 で|映画を|見た|。"},
      // A parenthesis may follow a verb's 終止形.
      {"本を読む（彼の本）", "本を|読む|（|彼の|本|）"},
      {"本を読みません（彼は）", "本を|読みません|（|彼は|）"},
      // Nor does a symbol right after a verb cut its negative ending off.
      {"窓を開けません: %s", "窓を|開けません|: |%s"},
      {"本を読みません; 彼", "本を|読みません|; |彼"},
      {"窓を開けません）", "窓を|開けません|）"},
  };
  for (const SentenceCase& c : cases) {
    SCOPED_TRACE(c.text);
    PhraseNode* p = analyse(c.text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(chain(p), c.phrases);
  }
}

// A conjunction in the dictionary beats reading its first kana as a particle
// of the word before and the rest as another word (猫も + しく(し-い)は).
TEST_F(PhraseTest, ConjunctionIsNotCutByAParticle) {
  useWords(std::string(kWords) + "もしくは\t96\t0\nし\t34\t18\n犬\t16\t0\n飼\t33\t10\n");
  const SentenceCase cases[] = {
      {"猫もしくは犬を飼う。", "猫|もしくは|犬を|飼う|。"},
      {"彼もしくは私が行く。", "彼|もしくは|私が|行く|。"},
      // Where the particle is right, it stays on its word.
      {"猫も犬を飼う。", "猫も|犬を|飼う|。"},
  };
  for (const SentenceCase& c : cases) {
    SCOPED_TRACE(c.text);
    PhraseNode* p = analyse(c.text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(chain(p), c.phrases);
  }
}

TEST_F(PhraseTest, HeadsFunctionWordsAndForms) {
  PhraseNode* p = analyse("彼は本を読んだ。");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cls, LC_NOUN);
  ASSERT_EQ(p->funcCount, 1);
  EXPECT_EQ(p->funcCodes[0], 0x201);  // は
  EXPECT_EQ(p->funcPos[0], 2);
  ASSERT_NE(p->word, nullptr);
  EXPECT_STREQ(morListWordOf(p->word)->head, "彼");
  PhraseNode* v = p->right->right;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->cls, LC_VERB);
  EXPECT_EQ(v->headForm, 0x20);  // 読ん
  ASSERT_EQ(v->funcCount, 1);
  EXPECT_EQ(v->funcCodes[0], 0x3002);  // だ
  PhraseNode* stop = v->right;
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->cls, 224);
  EXPECT_EQ(stop->connForm, 0x8142);
  EXPECT_EQ(stop->right, nullptr);
}

TEST_F(PhraseTest, NumericExpressionIsOneNoun) {
  PhraseNode* p = analyse("３時に始まる");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(chain(p), "３時に|始まる");
  EXPECT_EQ(p->cls, LC_NOUN);
  EXPECT_TRUE(p->flags & PF_LOCT);
}

// A format placeholder is one noun-like word, whatever its neighbours: no
// reading splits it into a symbol and letters.
TEST_F(PhraseTest, FormatPlaceholderIsOneWord) {
  // Letters that are words of their own, as the system dictionary has them.
  morWordListClear();
  useWords(std::string(kWords) + "s\t16\t0\nd\t16\t0\nf\t16\t0\n");
  struct Case {
    const char* text;
    const char* phrases;
  } cases[] = {
      {"%sを話す", "%sを|話す"},
      {"%dの人", "%dの|人"},
      {"%5.2fを話す", "%5.2fを|話す"},
      {"%1$sと%2$sを話す", "%1$sと|%2$sを|話す"},
      {"`%s'を話す", "`%s'を|話す"},
      {"%-*.*sを話す", "%-*.*sを|話す"},
      {"%lldを話す", "%lldを|話す"},
      {"%Bを話す", "%Bを|話す"},
      // ASCII glued to a placeholder goes with it; a full stop after it is the sentence's.
      {"0x%lxを話す", "0x%lxを|話す"},
      {"%s.%sを話す", "%s.%sを|話す"},
      {"--%sを話す", "--%sを|話す"},
      {"%A+0x%lxを話す", "%A+0x%lxを|話す"},
      {"%s%s%sを話す", "%s%s%sを|話す"},
      {"%d%%を話す", "%d%%を|話す"},
      {"%s:%dを話す", "%s:%dを|話す"},
      {"`%s.%s'を話す", "`%s.%s'を|話す"},
  };
  for (const Case& c : cases) {
    PhraseNode* p = analyse(c.text);
    ASSERT_NE(p, nullptr) << c.text;
    EXPECT_EQ(chain(p), c.phrases) << c.text;
    EXPECT_EQ(p->cls, LC_NOUN) << c.text;
  }
  // A full stop that ends the glued run, or a space, stays apart from it.
  for (const char* text : {"%s.", "0x %x", "%s:", "%s: %s"}) {
    PhraseNode* q = analyse(text);
    ASSERT_NE(q, nullptr) << text;
    EXPECT_NE(chain(q).find('|'), std::string::npos) << text << ": " << chain(q);
  }
  // A percent sign that starts no placeholder stays what it was.
  PhraseNode* p = analyse("%を話す");
  ASSERT_NE(p, nullptr);
  EXPECT_NE(chain(p).rfind("%", 0), std::string::npos);
}

TEST_F(PhraseTest, PotentialFormSetsCan) {
  PhraseNode* p = analyse("英語を話せる人");
  ASSERT_NE(p, nullptr);
  PhraseNode* v = p->right;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->cls, LC_VERB);
  EXPECT_TRUE(v->flags & PF_CAN);
}

TEST_F(PhraseTest, SahenAndAdjectivalNounFlags) {
  PhraseNode* p = analyse("勉強する");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flags & PF_SAHEN);
  p = analyse("勉強");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flags & PF_GOKAN);
  p = analyse("静かな町");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flags & PF_KEIDOU);
}

TEST_F(PhraseTest, EmptyOrBlankSpanGivesOneEmptyNoun) {
  for (const char* text : {"", " ", "　 　"}) {
    SCOPED_TRACE(text);
    MorphEndInfo end{};
    PhraseNode* p = analyse(text, 0, &end);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cls, LC_NOUN);
    EXPECT_EQ(p->start, 0);
    EXPECT_EQ(p->end, 0);
    EXPECT_EQ(p->right, nullptr);
    EXPECT_EQ(end.cls, LC_NOUN);
    EXPECT_EQ(end.leftClass, 3);
    EXPECT_EQ(end.rightClass, 3);
  }
}

TEST_F(PhraseTest, TenFunctionWordsAtMost) {
  std::string text = "本";
  for (int i = 0; i < 11; ++i) text += "」";
  PhraseNode* p = analyse(text);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->funcCount, 10);
  EXPECT_EQ(p->end, 22);
  ASSERT_NE(p->right, nullptr);
  EXPECT_EQ(p->right->start, 22);
  EXPECT_EQ(p->right->funcCount, 0);
}

// Commas are read two ways each; a long run of them stays within the arena.
TEST_F(PhraseTest, LongRunOfAmbiguousFunctionWordsEnds) {
  std::string text = "本";
  for (int i = 0; i < 40; ++i) text += "、";
  PhraseNode* p = analyse(text);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->start, 0);
  int phrases = 0;
  for (PhraseNode* q = p; q; q = q->right) ++phrases;
  EXPECT_GE(phrases, 1);
}

TEST_F(PhraseTest, AdjacentFallbacksMakeOnePhrase) {
  morWordListClear();
  PhraseNode* p = analyse("ゑゐ");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(chain(p), "ゑゐ");
  EXPECT_EQ(p->cls, LC_NOUN);
  ASSERT_NE(p->word, nullptr);
  EXPECT_TRUE(morListWordOf(p->word)->unknown);
}

TEST_F(PhraseTest, UnknownKatakanaVerbTakesTemplateWord) {
  PhraseNode* p = analyse("ログインした");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cls, LC_VERB);
  EXPECT_TRUE(p->flags & PF_UNKNOWN);
  ASSERT_NE(p->word, nullptr);
  EXPECT_STREQ(morListWordOf(p->word)->head, "ログイン");  // the stem, without し
  EXPECT_EQ(morListWordOf(p->word)->infType, 14);
}

TEST_F(PhraseTest, OneCellVerbNeedsAFunctionWord) {
  PhraseNode* p = analyse("見た");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(chain(p), "見た");
  EXPECT_EQ(p->cls, LC_VERB);
  // 見 alone cannot end the sentence as a verb.
  p = analyse("見");
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->cls, LC_VERB);
}

TEST_F(PhraseTest, HeadChangingFunctionWord) {
  PhraseNode* p = analyse("近代化");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(chain(p), "近代化");
  EXPECT_EQ(p->cls, LC_NOUN);
  EXPECT_TRUE(p->flags & PF_UNKNOWN);
  EXPECT_EQ(p->funcCount, 0);
}

TEST_F(PhraseTest, PreferredAdverbClass) {
  useWords("はっきり\t16\t0\n");
  PhraseNode* p = analyse("はっきり", 11);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cls, LC_ADVERB);  // a sentence-final noun under type 11 is made an adverb
  useWords("はっきり\t16\t0\nはっきり\t48\t0\n");
  p = analyse("はっきり", 11);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cls, LC_ADVERB);
  EXPECT_EQ(morPreferredClass(), LC_ADVERB);
}

TEST_F(PhraseTest, AlternativesOfTheSameStretch) {
  useWords("橋\t16\t0\t18\n橋\t48\t0\t19\n");
  PhraseNode* p = analyse("橋");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->left, nullptr);
  EXPECT_EQ(p->left->start, p->start);
  EXPECT_EQ(p->left->end, p->end);
  EXPECT_NE(p->left->cls, p->cls);
  EXPECT_EQ(p->left->right, nullptr);
}

TEST_F(PhraseTest, ForcedTypesMakeOneWord) {
  PhraseNode* p = analyse("彼は本を読んだ", 12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(chain(p), "彼は本を読んだ");
  EXPECT_EQ(p->cls, LC_NOUN);
  EXPECT_EQ(p->funcCount, 0);
  int obj = 0;
  MorphEndInfo info{LC_NOUN, 0, 3, 3, 0};
  EXPECT_EQ(set_part(0, 2, &obj, &info), -1);  // no parts in forced mode
  p = analyse("\r\n本\r\n", 13);  // bytes without cells at the ends
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cls, LC_ADVERB);
  EXPECT_EQ(p->start, 2);
  EXPECT_EQ(p->end, 4);
  EXPECT_EQ(start(0, 2, 12), -1);  // no character at all: nothing to force
}

TEST_F(PhraseTest, PartsStandAsOnePhrase) {
  text_ = "彼は本を読んだ";
  morSetText(text_.c_str(), static_cast<int>(text_.size()));
  ASSERT_EQ(start(0, static_cast<int>(text_.size()), 0), 0);
  int obj = 0;
  MorphEndInfo info{LC_NOUN, 0, 3, 3, 0};
  EXPECT_EQ(set_part(4, 4, &obj, &info), 0);   // 本を
  EXPECT_EQ(set_part(20, 2, &obj, &info), -1);  // outside the span
  MorphEndInfo end{};
  PhraseNode* p = morBuildTree(&end);
  EXPECT_EQ(chain(p), "彼は|本を|読んだ");
  ASSERT_NE(p->right, nullptr);
  EXPECT_EQ(p->right->partObject, &obj);
  EXPECT_EQ(p->right->cls, LC_NOUN);
  EXPECT_EQ(end.cls, LC_VERB);
  EXPECT_EQ(end.rightClass, 3);
}

TEST_F(PhraseTest, SpanInsideTheText) {
  text_ = "ABC本を読んだ";
  morSetText(text_.c_str(), static_cast<int>(text_.size()));
  ASSERT_EQ(start(3, static_cast<int>(text_.size()) - 3, 0), 0);
  MorphEndInfo end{};
  PhraseNode* p = morBuildTree(&end);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->start, 3);
  EXPECT_EQ(p->end, 7);
  EXPECT_EQ(p->funcPos[0], 5);
  EXPECT_EQ(start(-1, 2, 0), -1);
  EXPECT_EQ(start(100, 2, 0), -1);  // past the text
}

// Phrase offsets are 16-bit: a span reaching past 32767 bytes is refused.
TEST_F(PhraseTest, OverlongTextIsRefused) {
  std::string big(40000, 'a');
  morSetText(big.c_str(), static_cast<int>(big.size()));
  EXPECT_EQ(start(0, static_cast<int>(big.size()), 0), -1);
  EXPECT_EQ(gMorLattice, nullptr);
  MorphEndInfo end{};
  PhraseNode* p = morBuildTree(&end);  // no lattice: the empty noun
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cls, LC_NOUN);
  EXPECT_EQ(start(32000, 100, 0), 0);
}

TEST_F(PhraseTest, SecondBuildReusesTheCandidates) {
  text_ = "彼は本を読んだ。";
  morSetText(text_.c_str(), static_cast<int>(text_.size()));
  ASSERT_EQ(start(0, static_cast<int>(text_.size()), 0), 0);
  MorphEndInfo end{};
  std::string first = chain(morBuildTree(&end));
  std::string second = chain(morBuildTree(&end));
  EXPECT_EQ(first, second);
  EXPECT_EQ(gMorLattice->runCount, 2u);
}

// Everything read from the phrase chain: each phrase, its function words and
// its alternatives.
std::string describe(const PhraseNode* p) {
  std::string s;
  for (; p; p = p->right) {
    for (const PhraseNode* a = p; a; a = a->left) {
      s += std::to_string(a->start) + '-' + std::to_string(a->end) + ' ' + std::to_string(a->cls) + ' ' +
           std::to_string(a->flags) + ' ' + std::to_string(a->connForm) + ' ' + std::to_string(a->headForm) + ' ' +
           (a->word ? morListWordOf(a->word)->head : "-");
      for (int i = 0; i < a->funcCount; ++i) s += ' ' + std::to_string(a->funcCodes[i]) + '@' + std::to_string(a->funcPos[i]);
      s += a->left ? " / " : "";
    }
    s += '\n';
  }
  return s;
}

// Fills the arena's free part, where candidates, links and phrase nodes are
// taken from next.
void fillFreeArena(unsigned char byte) {
  auto* at = static_cast<unsigned char*>(memMark());
  std::memset(at, byte, static_cast<size_t>(memAvail()));
}

// Candidates, their links and successor entries are taken from the arena
// without clearing: whatever the arena held before, the chain is the same,
// on the first build and on a second one over the kept candidates.
TEST_F(PhraseTest, ChainDoesNotDependOnWhatTheArenaHeld) {
  useWords(std::string(kWords) +
           "もしくは\t96\t0\n犬\t16\t0\n橋\t16\t0\t18\n橋\t48\t0\t19\n化学\t16\t0\n学\t16\t0\n");
  const struct {
    const char* text;
    int type;
  } cases[] = {
      {"彼は食べさせられなかった。", 0}, {"猫もしくは犬を食べる。", 0},  {"彼は「すぐ行く」と言った。", 0},
      {"Windows 10 で映画を見た。", 0},  {"橋を渡る", 0},                {"橋", 9},
      {"本を読む（彼の本）", 0},         {"３時に始まる", 0},            {"ログインした", 0},
      {"彼は静かに歩こう", 11},          {"近代化学を学ぶ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string described[2];
    for (int poisoned = 0; poisoned < 2; ++poisoned) {
      text_ = c.text;
      morSetText(text_.c_str(), static_cast<int>(text_.size()));
      fillFreeArena(poisoned ? 0xA5 : 0);
      ASSERT_EQ(start(0, static_cast<int>(text_.size()), c.type), 0);
      fillFreeArena(poisoned ? 0x5A : 0);
      MorphEndInfo end{};
      described[poisoned] = describe(morBuildTree(&end));
      fillFreeArena(poisoned ? 0xFF : 0);
      EXPECT_EQ(describe(morBuildTree(&end)), described[poisoned]);
    }
    EXPECT_EQ(described[1], described[0]);
  }
}

// Readings that end at the same place and link to the same words go on the
// same way, but each connects in its own form: 時間がかかる (a verb) and
// かかる (a noun) both end the sentence; the verb, taken when verbs are
// preferred, keeps its own connecting form.
TEST_F(PhraseTest, ReadingsWithTheSameSuccessorsKeepTheirOwnForms) {
  useWords("とても\t48\t0\nとても時間\t16\t0\n時間\t16\t0\n時間がかか\t33\t9\nかかる\t16\t0\n");
  const struct {
    const char* text;
    int type;
    const char* phrases;
    int cls;       // of the last phrase before 。
    int connForm;  // its connecting form
  } cases[] = {
      {"とても時間がかかる", 0, "とても時間が|かかる", LC_NOUN, 0},
      {"とても時間がかかる", 9, "とても|時間がかかる", LC_VERB, 4},
      {"とても時間がかかる。", 9, "とても|時間がかかる|。", LC_VERB, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type));
    PhraseNode* p = analyse(c.text, c.type);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(chain(p), c.phrases);
    const PhraseNode* last = p->right;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->cls, c.cls);
    EXPECT_EQ(last->connForm, c.connForm);
  }
}

TEST_F(PhraseTest, SpanText) {
  text_ = "本を　 読む";
  PhraseNode p{};
  p.start = 0;
  p.end = 7;
  char buf[64];
  EXPECT_STREQ(morSpanText(&p, text_.c_str(), buf, sizeof buf, 0), "本を");  // trailing blanks dropped
  p.funcCount = 1;
  p.funcPos[0] = 2;
  EXPECT_STREQ(morSpanText(&p, text_.c_str(), buf, sizeof buf, 1), "本");
  EXPECT_STREQ(morSpanText(&p, text_.c_str(), buf, 3, 0), "本");  // never half a character
  p.end = 100;
  EXPECT_STREQ(morSpanText(&p, text_.c_str(), buf, sizeof buf, 0), "本を　 読む");
  EXPECT_STREQ(morSpanText(nullptr, text_.c_str(), buf, sizeof buf, 0), "");
}

TEST_F(PhraseTest, NormalisedTextAndClassNames) {
  EXPECT_STREQ(morNormalizeText("Ａｂ１　（￥）＠漢", -1), "Ab1 (\\)@漢");
  EXPECT_STREQ(morClassName(16), "N");
  EXPECT_STREQ(morClassName(255), "UNKNOWN");
  EXPECT_STREQ(morClassName(300), "0x12c");
  EXPECT_EQ(morSymbolCode("!", 1), 0x8149);
  EXPECT_EQ(morSymbolCode("", 0), -1);
}

// Every full-width symbol has its ASCII form; characters under other lead
// bytes keep theirs, also where their second byte is that of a symbol
// (ァ and 　, ド and ”).
TEST_F(PhraseTest, NormalisedSymbolsAndOtherCharacters) {
  struct Case {
    const char* text;
    const char* normalised;
  } const cases[] = {
      {"，．：；？！＾￣＿―‐／｜", ",.:;?!^~_--/|"},
      {"‘’”（）［］｛｝＋－＝＜＞", "`'\"()[]{}+-=<>"},
      {"￥＄％＃＆＊＠", "\\$%#&*@"},
      {"ァド　かな漢字", "ァド かな漢字"},
      {"ｱｲ　Ｘ", "ｱｲ X"},
  };
  for (const Case& c : cases) EXPECT_STREQ(morNormalizeText(c.text, -1), c.normalised) << c.normalised;
}

}  // namespace
