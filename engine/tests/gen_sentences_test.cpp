// Japanese sentences to English end to end: the driver with the structure
// search and generation installed as its stages, dictionaries compiled from
// data/base.src, and the words of the result block.
#include <gtest/gtest.h>

#include <string>

#include "engine/opt.h"
#include "engine/prs_search.h"
#include "gen_test_support.h"

using namespace gentest;

namespace {

class SentencesTest : public GenFixture {
 public:
  void SetUp() override {
    GenFixture::SetUp();
    trnSetStages(TrnStages{prsAnalyzeStage, genGenerate});
  }
  std::string english(const char* text) {
    last_ = nullptr;
    return translate(text, nullptr);
  }
  const TrnResult* lastResult() const { return last_; }
};

void expectEnglish(SentencesTest& t, const SentenceCase* cases, size_t count) {
  expectSentences(cases, count, [&](const char* text, const TrnResult** r) {
    std::string got = t.english(text);
    *r = t.lastResult();
    return got;
  });
}

}  // namespace

// Sentences the search analyses as a Japanese reader does.
TEST_F(SentencesTest, OrdinarySentences) {
  const SentenceCase cases[] = {
      {"私は本を読む。", "I read a book ."},
      {"彼は手紙を書いた。", "he wrote a letter ."},
      {"山が美しい。", "the mountain is beautiful ."},
      {"今日は寒い。", "it is cold today ."},
      {"私は図書館で本を読む。", "I read a book at a library ."},
      {"私は彼に本をあげた。", "I gave a book to him ."},
      {"私は彼に会う。", "I meet him ."},
      {"彼女は学校に行った。", "she went to a school ."},
      {"子供が寝た。", "a child slept ."},
      {"私は東京に住んでいる。", "I live in Tokyo ."},
      {"本は机の上にある。", "the book is on a desk ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

TEST_F(SentencesTest, SuppliedSubjectAndQuestion) {
  const SentenceCase cases[] = {
      {"本を読む。", "I read a book ."},
      {"彼は本を読みますか？", "does he read a book ?"},
      {"窓を開けてください。", "please open the window ."},
      {"私も行く。", "I go , too ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

TEST_F(SentencesTest, TenseNegationAndModality) {
  const SentenceCase cases[] = {
      {"今日私は本を読んだ。", "I read a book today ."},
      {"私は本を読まなかった。", "I did not read a book ."},
      {"彼は来なかった。", "he did not come ."},
      {"私は本を読むことができる。", "I can read a book ."},
      {"彼は毎日学校で英語を教える。", "he teaches English at a school every day ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

TEST_F(SentencesTest, SubordinateAndCoordinateClauses) {
  const SentenceCase cases[] = {
      {"雨が降ったから、家に帰る。", "because rain fell , I return to a house ."},
      {"雨が降っても、学校に行く。", "even if rain falls , I go to a school ."},
      {"本を読めば分かる。", "if I read a book , I understand it ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A coordinate clause keeps its own topic when the clause after it has one.
TEST_F(SentencesTest, CoordinateClausesWithTheirOwnSubjects) {
  const SentenceCase cases[] = {
      {"彼は本を読み、私は手紙を書く。", "he reads a book , and I write a letter ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The topic is the copula's subject, the noun split off before です its
// complement.
TEST_F(SentencesTest, Copula) {
  const SentenceCase cases[] = {
      {"私は学生です。", "I am a student ."},
      {"彼は先生です。", "he is a teacher ."},
      {"彼は医者ですか？", "is he a doctor ?"},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A clause quoted with と that fills a slot of 思う or 言う is a that-clause:
// not the "when" of a conditional と, and without the slot's preposition
// ("think of").
TEST_F(SentencesTest, QuotedClause) {
  const SentenceCase cases[] = {
      {"私は彼が来ると思う。", "I think that he comes ."},
      {"彼は子供が寝たと言った。", "he said that a child slept ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// たら makes a conditional clause, not a coordinated one; under a main
// clause not told in the past the condition is in the present.
TEST_F(SentencesTest, ConditionalClause) {
  const SentenceCase cases[] = {
      {"雨が降ったら、家に帰る。", "if rain falls , I return to a house ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A sentence-final ない is the negative, not the prohibitive な of a request.
TEST_F(SentencesTest, Negation) {
  const SentenceCase cases[] = {
      {"彼は本を読まない。", "he does not read a book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Words outside the dictionaries are rendered by their own text without the
// particles after them or the blanks around them (a blank between a Latin
// word and its particle keeps the particle with the word).
TEST_F(SentencesTest, WordsOutsideTheDictionaries) {
  const SentenceCase cases[] = {
      {"FooBarは本を読む。", "FooBar reads a book ."},
      {"XYZ の本を読む。", "I read the book of XYZ ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The head of a relative clause is not repeated inside the clause.
TEST_F(SentencesTest, RelativeClauseHeadLeftOut) {
  const SentenceCase cases[] = {
      {"本を読んだ学生が来た。", "the student who read a book came ."},
      {"彼が書いた手紙を読む。", "I read the letter which he wrote ."},
      {"手紙を書く子供。", "the child who writes a letter ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A verb written "be able" takes negation and agreement on "be": no
// do-support ("does not be able").
TEST_F(SentencesTest, BeAbleNegated) {
  const SentenceCase cases[] = {
      {"彼はできない。", "he is not able ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Headlines: a noun phrase alone, or a copula with a noun and nothing else.
TEST_F(SentencesTest, Headlines) {
  const SentenceCase cases[] = {
      {"料理の本。", "book of cooking ."},
      {"山です。", "mountain ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A one-kanji prefix before a noun (kanji, katakana, Latin letters, a
// number, with or without a blank) leads that noun with its prefix English;
// a bound form ("non-") carries the mark that joins it to the word after it.
// With a particle the kanji is the noun.
TEST_F(SentencesTest, OneKanjiPrefixLeadsTheNounAfterIt) {
  const SentenceCase cases[] = {
      {"非標準タグ。", "non-@ standard tag ."},
      {"非標準のタグ。", "tag of non-@ standard ."},
      {"非 TLS シンボル。", "non-@ TLS symbol ."},
      {"非TLSシンボル。", "non-@ TLS symbol ."},
      {"非　TLS シンボル。", "non-@ TLS symbol ."},
      {"非NULLの値。", "value of non-@ NULL ."},
      {"非 NULL の値。", "value of non-@ NULL ."},
      {"非標準。", "non-@ standard ."},
      {"非ユーザー。", "non-@ user ."},
      {"全ユーザー。", "all users ."},
      {"全 ユーザー。", "all users ."},
      {"全ファイル。", "all files ."},
      {"全標準タグ。", "all standard tags ."},
      {"全バージョンを保存する。", "it saves all versions ."},
      {"新バージョン。", "new version ."},
      {"新 バージョン。", "new version ."},
      {"新ファイル。", "new file ."},
      {"新バージョンを開く。", "it opens a new version ."},
      {"未対応の形式。", "unsupported format ."},
      {"未対応。", "unsupported ."},
      {"未削除の形式。", "un+@ deleted format ."},
      {"旧バージョン。", "old version ."},
      {"旧 TLS。", "old TLS ."},
      {"旧形式のファイル。", "file of old format ."},
      {"汎ユーザー。", "pan-@ user ."},
      {"各ユーザー。", "each user ."},
      {"両バージョン。", "both versions ."},
      {"全3ファイル。", "all 3 files ."},
      {"非0の値。", "value of non-@ 0 ."},
      {"非を認める。", "it admits a fault ."},
      {"全を保存する。", "it saves complete ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// 済み and 済 after a verbal noun: the verb's past participle, before the
// noun it modifies and as a predicate; without a verbal noun 済み keeps its
// noun.
TEST_F(SentencesTest, CompletedAction) {
  const SentenceCase cases[] = {
      {"インストール済みのパッケージ。", "installed package ."},
      {"更新済みの値を削除する。", "it deletes an updated value ."},
      {"設定済みのファイル。", "set file ."},
      {"更新済みのファイルを確認する。", "it checks an updated file ."},
      {"削除済みの値。", "deleted value ."},
      {"インストール済み。", "installed ."},
      {"削除済み。", "deleted ."},
      {"ファイルは削除済みです。", "the file is deleted ."},
      {"ファイルは更新済です。", "the file is updated ."},
      {"値は設定済みです。", "the value is set ."},
      {"設定済みファイルを削除する。", "it deletes a set file ."},
      {"更新済みファイル。", "updated file ."},
      {"削除済みのファイルと設定済みの値。", "deleted files and set values ."},
      {"インストール済みの (古い) ファイル。", "file of installation completion ( old ) ."},
      {"済みの値。", "value of completion ."},
      {"更新済。", "updated ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The prefix 未 before a verbal noun: "un-" and the verb's past participle
// before a noun, "not" and the participle as a predicate; a verbal noun
// without a verb keeps the prefix's own English.
TEST_F(SentencesTest, ActionNotDone) {
  const SentenceCase cases[] = {
      {"未更新のファイル。", "un+@ updated file ."},
      {"ファイルは未更新です。", "the file is not updated ."},
      {"未更新。", "not updated ."},
      {"未インストールのパッケージ。", "un+@ installed package ."},
      {"パッケージは未インストールです。", "the package is not installed ."},
      {"未設定の値。", "unset value ."},
      {"値は未設定です。", "the value is unset ."},
      {"未削除のファイル。", "un+@ deleted file ."},
      {"未対応の形式。", "unsupported format ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The bound nouns 付き and 無し after a noun: "with" and "without" and that
// noun after the noun they modify, "with" and "no" before it on its own;
// marks before the noun keep their place.
TEST_F(SentencesTest, BoundNounWithAndWithout) {
  const SentenceCase cases[] = {
      {"引数付きのオプション。", "option with argument ."},
      {"引数付きのオプションを削除する。", "it deletes an option with an argument ."},
      {"タグ付きの値。", "value with tag ."},
      {"タグ付きシンボル。", "symbol with tag ."},
      {"引数付き。", "with argument ."},
      {"オプションは引数付きです。", "the option is with an argument ."},
      {"付きの値。", "value of including ."},
      {"タグ無し。", "no tag ."},
      {"引数なし。", "no argument ."},
      {"タグ無しシンボル。", "symbol without tag ."},
      {"引数なしのオプション。", "option without argument ."},
      {"[タグ無し]", "[ no tag ]"},
      {"(引数なし)", "( no argument )"},
      {"<無し>", "< without >"},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Subject mode 3 leaves a missing top-level subject out: commands and
// headlines, and no unconjugated "be" in front of a complement.
TEST_F(SentencesTest, SubjectLeftOut) {
  const int saved = optGetSubjectMode();
  optSetSubjectMode(3);
  const SentenceCase cases[] = {
      {"本を読む。", "read a book ."},
      {"美しい。", "beautiful ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
  optSetSubjectMode(saved);
}

// The topic of a statement is definite; a subject with が keeps "a".
TEST_F(SentencesTest, TopicIsDefinite) {
  const SentenceCase cases[] = {
      {"子供は寝た。", "the child slept ."},
      {"子供が寝た。", "a child slept ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// ある and いる with only the thing that exists filled introduce it with
// "there"; the verb agrees with it, and a negation goes on the noun phrase.
TEST_F(SentencesTest, Existence) {
  const SentenceCase cases[] = {
      {"問題がある。", "there is a problem ."},
      {"問題がありません。", "there is no problem ."},
      {"子供がいる。", "there is a child ."},
      {"子供がいなかった。", "there was no child ."},
      {"料理の本がある。", "there is a book of cooking ."},
      {"彼がいる。", "he is ."},
      {"本は机の上にある。", "the book is on a desk ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// より with an adjective is the standard of a comparison: "than", and the
// adjective takes its comparative.
TEST_F(SentencesTest, ComparisonWithYori) {
  const SentenceCase cases[] = {
      {"東京は大阪より大きい。", "Tokyo is larger than Osaka ."},
      {"本は山より多い。", "the book is more than a mountain ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// できる whose only filler is an action is what someone can do; a person
// (or someone in another slot) stays the one who is able.
TEST_F(SentencesTest, PotentialWithoutAgent) {
  const SentenceCase cases[] = {
      {"仕事ができない。", "I cannot do work ."},
      {"仕事ができた。", "I was able to do work ."},
      {"彼ができる。", "he is able ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// 足りる with only the thing filled tells how much of it there is.
TEST_F(SentencesTest, SufficientAmount) {
  const SentenceCase cases[] = {
      {"お金が足りない。", "there is not enough money ."},
      {"水が足りた。", "there was enough water ."},
      {"問題がありません。", "there is no problem ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A preposition written before two alternative slots ("go to $2 $3") goes
// with whichever of them is filled.
TEST_F(SentencesTest, SharedPrepositionOfAlternativeSlots) {
  const SentenceCase cases[] = {
      {"彼は駅へ行った。", "he went to a station ."},
      {"彼は駅に行った。", "he went to a station ."},
      {"子供は公園へ来た。", "the child came to a park ."},
      {"彼は行った。", "he went ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The formal noun こと filling a slot with a clause before it is that
// clause as a that-clause, not "the thing that ...".
TEST_F(SentencesTest, NominalisedClauseAsThatClause) {
  const SentenceCase cases[] = {
      {"私は彼が来たことを知っている。", "I know that he came ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// と before a comma is the conditional "when", even under a verb whose object
// is left out.
TEST_F(SentencesTest, ConditionalToBeforeAComma) {
  const SentenceCase cases[] = {
      {"彼が来ると、私は書く。", "when he comes , I write it ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Words taken over from the source text stay as written in a plural phrase.
TEST_F(SentencesTest, WordsOutsideTheDictionariesInAPluralPhrase) {
  const SentenceCase cases[] = {
      {"FooBarとBazQuxが来た。", "FooBar and BazQux came ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A relative clause that leaves its subject out and whose head is its
// object turns passive around the head: no pronoun is supplied for the
// missing subject.
TEST_F(SentencesTest, RelativeClauseWithoutSubjectIsPassive) {
  const SentenceCase cases[] = {
      {"書いた手紙を読む。", "I read the letter which was written ."},
      {"彼が書いた手紙を読む。", "I read the letter which he wrote ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// An adjective in its adverbial form before a verb, which the analysis
// coordinates as a clause "be ADJ": with する the state it results in, with
// another verb its adverb.
TEST_F(SentencesTest, AdverbialFormOfAnAdjective) {
  const SentenceCase cases[] = {
      {"私は部屋を暖かくする。", "I make a room warm ."},
      {"彼は静かに歩く。", "he walks quietly ."},
      {"静かで、彼は歩く。", "it is quiet , and he walks ."},
      {"彼は速く走る。", "he runs fast ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Something that exists somewhere comes in after "there", the place after
// it; a topic keeps its place as the subject.
TEST_F(SentencesTest, ExistenceInAPlace) {
  const SentenceCase cases[] = {
      {"机の上に本がある。", "there is a book on a desk ."},
      {"机の上に本がありません。", "there is no book on a desk ."},
      {"部屋に子供がいる。", "there is a child in a room ."},
      {"本は机の上にある。", "the book is on a desk ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// ので after a past form is the conjunctive "because", not a final の and the
// copula で.
TEST_F(SentencesTest, CauseClauseAfterAPastForm) {
  const SentenceCase cases[] = {
      {"雨が降ったので、家に帰った。", "because rain fell , I returned to a house ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A headline drops the indefinite articles inside it too.
TEST_F(SentencesTest, HeadlineWithoutArticles) {
  const SentenceCase cases[] = {
      {"学校の先生の本。", "book of teacher of school ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// An adjectival noun joined to the verb by its adverbial に modifies the verb.
TEST_F(SentencesTest, AdverbialNiOfAnAdjectivalNoun) {
  const SentenceCase cases[] = {
      {"静かに本を読んでください。", "please read the book quietly ."},
      {"私は静かに手紙を書いた。", "I wrote a letter quietly ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The sentence's stop follows a closing quote unless the source wrote its own
// stop inside the quote.
TEST_F(SentencesTest, StopAndClosingQuote) {
  const SentenceCase cases[] = {
      {"私は「本」を読む。", "I read \"a book\" ."},
      {"「彼は本を読む。」", "\"he reads a book.\""},
      {"彼は「手紙」を書いた。", "he wrote \"a letter\" ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// An adnominal demonstrative is the noun's determiner and takes the place of
// its article; another adnominal keeps the article.
TEST_F(SentencesTest, DemonstrativeAdnominal) {
  const SentenceCase cases[] = {
      {"この本は美しい。", "this book is beautiful ."},
      {"私はその手紙を読んだ。", "I read that letter ."},
      {"彼はこの学校に行った。", "he went to this school ."},
      {"私は大きな本を読む。", "I read a big book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A thing named with が and no を phrase is what the verb tells about: no
// object "it" is supplied. A person with が, or a topic, keeps it.
TEST_F(SentencesTest, ThingSubjectWithoutObject) {
  const SentenceCase cases[] = {
      {"仕事が完了した。", "work completed ."},
      {"問題が完了した。", "the problem completed ."},
      {"彼が完了した。", "he completed it ."},
      {"仕事を完了した。", "it completed work ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// XをYにする: the noun with に names what the object is made, not a place.
TEST_F(SentencesTest, ResultativeNiWithSuru) {
  const SentenceCase cases[] = {
      {"私は彼を先生にする。", "I make him teacher ."},
      {"私は学校で本を読む。", "I read a book at a school ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A の phrase after the noun picks out which one: "the", as a possessive
// would; "there is" and a headline keep their own article.
TEST_F(SentencesTest, NounWithNoPhraseIsDefinite) {
  const SentenceCase cases[] = {
      {"私は料理の本を読む。", "I read the book of cooking ."},
      {"彼は学校の先生に会った。", "he met the teacher of the school ."},
      {"料理の本がある。", "there is a book of cooking ."},
      {"料理の本。", "book of cooking ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A vehicle with で goes "by" with no article, also when the word's own
// equivalent of で gives the "by".
TEST_F(SentencesTest, VehicleWithDeTakesNoArticle) {
  const SentenceCase cases[] = {
      {"私は電車で行く。", "I go by train ."},
      {"彼は自転車で学校に行った。", "he went to a school by bicycle ."},
      {"私はペンで手紙を書いた。", "I wrote a letter with a pen ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A passive with an object and no が-phrase: the object is what the passive
// speaks of and becomes its subject; an English passive keeps no object.
TEST_F(SentencesTest, PassiveObjectBecomesSubject) {
  const SentenceCase cases[] = {
      {"手紙を書かれた。", "a letter was written ."},
      {"本を読まれた。", "a book was read ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A thing as the は-topic of a verb with an empty を slot is what the verb
// acts on: the English is passive with the topic as subject, and no "it" is
// supplied. A person as topic stays the agent.
TEST_F(SentencesTest, ThingTopicWithoutObjectIsPassive) {
  const SentenceCase cases[] = {
      {"この手紙は削除しない。", "this letter is not deleted ."},
      {"手紙は削除した。", "the letter was deleted ."},
      {"彼は削除しなかった。", "he did not delete it ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The clause under a causative is the bare infinitive after "let", also
// when the causative ends in a purpose には: the purpose is the causative's.
TEST_F(SentencesTest, CausativeInAPurposeClause) {
  const SentenceCase cases[] = {
      {"子供に本を読ませる。", "I let a child read a book ."},
      {"子供に本を読ませるには時間がある。", "there is time to let a child read a book ."},
      {"子供に本を読ませるには難しい。", "it is difficult to let a child read a book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// ため gives a reason after a past, a negation, an adjective or a clause
// with its own が-subject, and a purpose after a plain present verb whose
// doer is the main clause's.
TEST_F(SentencesTest, ReasonOrPurposeWithTame) {
  const SentenceCase cases[] = {
      {"彼が来たため、私は帰った。", "I returned because he came ."},
      {"寒いため、窓を閉めた。", "because I was cold , I closed a window ."},
      {"本を読むために図書館に行った。", "I went to a library to read a book ."},
      {"彼は本を読むために来た。", "he came to read a book ."},
      {"子供が寝るため、窓を閉めた。", "I closed a window because a child slept ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A statement ending in かどうか names a choice: "whether", in statement
// order, "whether to" without a subject; a question mark keeps the question.
TEST_F(SentencesTest, WhetherHeadline) {
  const SentenceCase cases[] = {
      {"本を読むかどうか。", "whether you read a book ."},
      {"彼が来るかどうか。", "whether he comes ."},
      {"彼が来たら窓を開けるかどうか。", "whether you open a window if he comes ."},
      {"彼は来るかどうか？", "does he come ?"},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
  const int saved = optGetSubjectMode();
  optSetSubjectMode(3);
  const SentenceCase leftOut[] = {
      {"本を読むかどうか。", "whether to read a book ."},
      {"窓を開けないかどうか", "whether not to open a window"},
      {"本を読めるかどうか", "whether a book can be read"},
      {"彼が来たら窓を開けるかどうか。", "whether to open a window if he comes ."},
  };
  expectEnglish(*this, leftOut, sizeof leftOut / sizeof *leftOut);
  optSetSubjectMode(saved);
}

// 〜する必要がある says that something has to be done: "need to", with
// the endings of ある on "need".
TEST_F(SentencesTest, NeedToDoSomething) {
  const int saved = optGetSubjectMode();
  optSetSubjectMode(3);
  const SentenceCase cases[] = {
      {"本を読む必要がある。", "need to read a book ."},
      {"本を読む必要はありません。", "do not need to read a book ."},
      {"手紙を書く必要があった。", "needed to write a letter ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
  optSetSubjectMode(saved);
}

// A purpose with its own subject ("so that") says what is made possible:
// its verb takes "can".
TEST_F(SentencesTest, SoThatCan) {
  const SentenceCase cases[] = {
      {"子供が本を読むには時間がある。", "there is time so that a child can read a book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A predicate that counts its subject ("many", "few") makes it plural, and
// "there" brings it in.
TEST_F(SentencesTest, CountingPredicateMakesItsSubjectPlural) {
  const SentenceCase cases[] = {
      {"本が多い。", "there are many books ."},
      {"本が少ない。", "there are few books ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Without a subject in either clause, a clause of time or condition reads
// as a participle, with no pronoun made up for it.
TEST_F(SentencesTest, ParticipleClauseWithoutSubjects) {
  const int saved = optGetSubjectMode();
  optSetSubjectMode(3);
  const SentenceCase cases[] = {
      {"本を読むとき、窓を開ける。", "when reading a book , open a window ."},
      {"本を読まないとき、窓を開ける。", "when not reading a book , open a window ."},
      {"本を読む前に窓を開ける。", "open a window before reading a book ."},
      {"彼が本を読むとき、窓を開ける。", "when he reads a book , open a window ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
  optSetSubjectMode(saved);
}

// A quantity before the noun stands where the article would, and the noun
// (and the verb of a subject) agree with it.
TEST_F(SentencesTest, QuantityBeforeTheNoun) {
  const SentenceCase cases[] = {
      // A dictionary numeral and a numeric expression with a counter.
      {"二つの本を読む。", "I read two books ."},
      {"一つの本を読む。", "I read one book ."},
      {"3個の本がある。", "there are three books ."},
      {"1個の本がある。", "there is one book ."},
      // Quantity nouns and the adjective of the の type take their quantifier.
      {"複数の本を読む。", "I read multiple books ."},
      {"全ての本を読む。", "I read all books ."},
      {"すべての本を読む。", "I read all books ."},
      {"一部の本を読む。", "I read some books ."},
      {"各本を読む。", "I read each book ."},
      {"両本を読む。", "I read both books ."},
      // An ordinal picks out one of them.
      {"二番目の本を読む。", "I read the second book ."},
      {"3つ目の本を読む。", "I read the third book ."},
      // A person's word keeps its own English: everyone's book.
      {"皆の本を読む。", "I read the book of everyone ."},
      // An adjective of the の type whose first English needs no quantifier
      // keeps it.
      {"別の本を読む。", "I read a separate book ."},
      {"少数の本を読む。", "I read few books ."},
      // A quantity word counts the noun after it.
      {"いくつかの本を読む。", "I read some books ."},
      {"ほとんどの本を読む。", "I read most books ."},
      // A counter that only counts gives the number alone; 以上 bounds it.
      {"3冊の本を読む。", "I read three books ."},
      {"3人の学生が来る。", "three students come ."},
      {"2冊以上の本を読む。", "I read two or more books ."},
      // "every" of ごと counts by itself.
      {"全ての本ごとに読む。", "I read it in every book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A conjunction word between two nouns coordinates them like か and や:
// または, もしくは, あるいは, 又は give "or"; および, 及び, ならびに, 並びに
// give "and", and an "and" pair counts both of its members.
TEST_F(SentencesTest, NounsJoinedByAConjunctionWord) {
  const SentenceCase cases[] = {
      {"本または新聞を読む。", "I read a book or a newspaper ."},
      {"本もしくは新聞を読む。", "I read a book or a newspaper ."},
      {"本あるいは新聞を読む。", "I read a book or a newspaper ."},
      {"本又は新聞を読む。", "I read a book or a newspaper ."},
      {"本か新聞を読む。", "I read a book or a newspaper ."},
      {"本および新聞を読む。", "I read books and newspapers ."},
      {"本及び新聞を読む。", "I read books and newspapers ."},
      {"本ならびに新聞を読む。", "I read books and newspapers ."},
      {"本並びに新聞を読む。", "I read books and newspapers ."},
      {"父または母が来た。", "a father or a mother came ."},
      {"本または新聞の写真", "photograph of book or newspaper"},
      {"本または新聞の削除", "deletion of book or newspaper"},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Two verbal-noun stems joined before one する: the first is a second verb
// of the clause, with the tense, negation and object of the last.
TEST_F(SentencesTest, VerbStemsJoinedByAConjunctionWord) {
  const SentenceCase cases[] = {
      {"手紙を削除または変更する。", "it deletes or changes a letter ."},
      {"手紙を削除または変更した。", "it deleted or changed a letter ."},
      {"彼は手紙を削除または変更する。", "he deletes or changes a letter ."},
      {"手紙を削除または変更しない。", "it does not delete or change a letter ."},
      {"手紙を削除または変更してください。", "please delete or change the letter ."},
      {"彼が手紙を削除または変更した。", "he deleted or changed a letter ."},
      {"削除または変更された手紙", "the letter which was deleted or changed"},
      // A stem with an object of its own keeps it.
      {"手紙を削除または本を変更する。", "it deletes a letter or changes a book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Between two clauses: after one that has its own connective (か) the
// conjunction word adds nothing, after a continuative form it joins the two.
TEST_F(SentencesTest, ConjunctionWordAfterAClause) {
  const SentenceCase cases[] = {
      {"本を読むか、または手紙を書く。", "I read a book or write a letter ."},
      {"本を読み、または手紙を書く。", "I read a book or write a letter ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A question ending in か (ますか, か?) asks: no "or" from the conjunctive
// か, and a bracket after the end mark follows it ("... ? (y / N)").
TEST_F(SentencesTest, QuestionsEndingInKa) {
  const SentenceCase cases[] = {
      {"本を読みますか?", "do you read a book ?"},
      {"本を読みますか？（本）", "do you read a book ? ( a book )"},
      {"彼は本を読みますか? (本)", "does he read a book ? ( a book )"},
      {"本を読む。(本)", "I read a book . ( a book )"},
      {"本を読む (彼は本を読みますか?)。", "I read a book ( does he read a book ? ) ."},
      // A letter keeps the case it is written in.
      {"本を読みますか？（y/N）", "do you read a book ? ( y / N )"},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// No hiragana reaches the English: the copula and particles after a word
// outside the dictionaries or after a symbol are not copied with it.
TEST_F(SentencesTest, NoKanaAfterCopiedWords) {
  const SentenceCase cases[] = {
      {"本は TRUE です。", "the book is TRUE ."},
      {"本はTRUEです。", "the book is TRUE ."},
      {"本は // で始まる。", "the book begins in / / ."},
      {"ひとつの本を読む。", "I read one book ."},
      {"1 つの本を読む。", "I read one book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Each source word of a bracketed insertion is said once.
TEST_F(SentencesTest, BracketedClauseSaysItsWordsOnce) {
  const SentenceCase cases[] = {
      {"本を読む (手紙を書く)。", "I read a book ( I write a letter ) ."},
      {"本を読む (または手紙を書く)。", "I read a book ( or I write a letter ) ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A verbal noun ending the sentence without する: with its を-object it is
// the active verb; alone it stays what a headline says.
TEST_F(SentencesTest, SentenceFinalVerbalNoun) {
  const SentenceCase cases[] = {
      {"本を削除。", "it deletes a book ."},
      {"手紙を削除。", "it deletes a letter ."},
      {"本を勉強。", "I study a book ."},
      {"本を削除する。", "it deletes a book ."},
      {"本を設定。", "it sets a book ."},
      {"本を設定した。", "it set a book ."},
      {"本を作成した。", "it created a book ."},
      {"本を取得した。", "it got a book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Words of the base vocabulary that the EDICT import reads otherwise:
// adjectival nouns, predicative and before a noun, and nouns.
TEST_F(SentencesTest, BaseVocabularyWords) {
  const SentenceCase cases[] = {
      {"本の型を読む。", "I read the type of the book ."},
      {"本の一覧を読む。", "I read the list of books ."},
      {"本を確認する。", "it checks a book ."},
      {"本を検討する。", "it considers a book ."},
      {"本を破棄する。", "it discards a book ."},
      {"本を保持する。", "it keeps a book ."},
      {"本が家を超過した。", "the book exceeded a house ."},
      {"本を読み込む。", "it reads a book ."},
      {"本を表示する。", "it shows a book ."},
      {"コンピュータが動作する。", "the computer runs ."},
      {"以下の本を読む。", "I read the following books ."},
      {"以下の水を飲む。", "I drink the following water ."},
      {"現在の本を読む。", "I read the current book ."},
      {"その他の水を飲む。", "I drink other water ."},
      {"デフォルトの本を読む。", "I read the default book ."},
      {"元の本を読む。", "I read the original book ."},
      {"本の元を読む。", "I read the source of the book ."},
      {"本の最大値を読む。", "I read the maximum of the book ."},
      {"本の最小値を読む。", "I read the minimum of the book ."},
      {"本の最大数を読む。", "I read the maximum number of books ."},
      {"本のロックを読む。", "I read the lock of the book ."},
      {"本の衝突を読む。", "I read the conflict of the book ."},
      {"本の文字列を読む。", "I read the string of the book ."},
      {"空文字列を読む。", "I read an empty string ."},
      {"本の検索を読む。", "I read the search of the book ."},
      {"本を検索する。", "it searches for a book ."},
      {"本の間隔を読む。", "I read the interval of the book ."},
      {"本の設定を読む。", "I read the setting of the book ."},
      {"本の見積もりを読む。", "I read the estimate of the book ."},
      {"本の見積りを読む。", "I read the estimate of the book ."},
      {"本が不正です。", "the book is invalid ."},
      {"不正な本を読む。", "I read an invalid book ."},
      {"本が不明です。", "the book is unknown ."},
      {"不明な本を読む。", "I read an unknown book ."},
      {"本が便利です。", "the book is convenient ."},
      {"本が必要です。", "a book is required ."},
      {"必要な本を読む。", "I read a required book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The same words as the EDICT import writes them into "jesys", in the order
// of its senses: line before column, power before privilege, renewal before
// update, boot up before start. The base vocabulary must win over them.
const char8_t kImportedSoftwareWords[] =
    u8"列 れつ 名詞 : feat=組織 = line/英名詞/C ; file/英名詞/C ; column/英名詞/C | feat=組織 = "
    u8"company/英名詞/C ; group/英名詞/C ; ranks/英名詞/C/PL | feat=組織 = "
    u8"sequence/英名詞/C\n"
    u8"権限 けんげん 名詞 : feat=抽象事 = power/英名詞/UC ; authority/英名詞/UC ; "
    u8"jurisdiction/英名詞/UC\n"
    u8"更新 こうしん 名詞 : feat=動き = renewal/英名詞 ; update/英名詞/C ; innovation/英名詞/C\n"
    u8"更新する こうしんする 動詞/サ変１ +こうしんする : @が:名詞 @を:名詞 = $1 renew/英動詞 $2 ; $1 "
    u8"update/英動詞 $2 ; $1 innovate/英動詞 $2\n"
    u8"変換 へんかん 名詞 : feat=現象 = change/英名詞/C ; conversion/英名詞/C ; "
    u8"transformation/英名詞/C | feat=現象 = transformation/英名詞/C\n"
    u8"変換する へんかんする 動詞/サ変１ +へんかんする : @が:名詞 @を:名詞 = $1 change/英動詞 $2 ; $1 "
    u8"convert/英動詞 $2 ; $1 transform/英動詞 $2 | @が:名詞 @を:名詞 = $1 transform/英動詞 "
    u8"$2\n"
    u8"入力する にゅうりょくする 動詞/サ変１ +にゅうりょくする : @が:名詞 @を:名詞 = $1 "
    u8"input/英動詞/forms=input,input,inputing,inputs $2\n"
    u8"起動 きどう 名詞 : feat=動き = startup/英名詞/C ; activation/英名詞 ; starting/英名詞\n"
    u8"起動する きどうする 動詞/サ変１ +きどうする : @が:名詞 @を:名詞 = $1 boot/英動詞 up/英副詞小辞 $2 ; $1 "
    u8"activate/英動詞 $2 ; $1 start/英動詞 $2\n"
    u8"制約 せいやく 名詞 : feat=知的生産物 = restriction/英名詞/C ; condition/英名詞/C ; "
    u8"limitation/英名詞/C\n"
    u8"要求 ようきゅう 名詞 : feat=知的生産物 = demand/英名詞/C ; requirement/英名詞/C ; "
    u8"requisition/英名詞\n"
    u8"要求する ようきゅうする 動詞/サ変１ +ようきゅうする : @が:名詞 @を:名詞 = $1 demand/英動詞 $2 ; $1 "
    u8"require/英動詞 $2 ; $1 requisition/英動詞 $2\n"
    u8"競合する きょうごうする 動詞/サ変１ +きょうごうする : @が:名詞 @を:名詞 = $1 contend/英動詞 $2\n"
    u8"一致する いっちする 動詞/サ変１ +いっちする : @が:名詞 @を?:名詞 = $1 "
    u8"agree/英動詞/forms=agreed,agreed,agreeing,agrees $2 ; $1 coincide/英動詞 $2 "
    u8"| @が:名詞 @を?:名詞 = $1 cooperate/英動詞 $2\n"
    u8"無視する むしする 動詞/サ変１ +むしする : @が:名詞 @を:名詞 = $1 disregard/英動詞 $2 ; $1 "
    u8"ignore/英動詞 $2\n"
    u8"特定する とくていする 動詞/サ変１ +とくていする : @が:名詞 @を:名詞 = $1 specify/英動詞 $2 ; $1 "
    u8"designate/英動詞 $2 ; $1 identify/英動詞 $2\n"
    u8"移動する いどうする 動詞/サ変１ +いどうする : @が:名詞 @を:名詞 = $1 "
    u8"transfer/英動詞/forms=transferred,transferred,transferring,transfers $2 ; "
    u8"$1 remove/英動詞 $2 ; $1 move/英動詞 $2\n"
    u8"配置する はいちする 動詞/サ変１ +はいちする : @が:名詞 @を:名詞 = $1 configure/英動詞 $2 ; $1 "
    u8"arrange/英動詞 $2 ; $1 deploy/英動詞 $2\n"
    u8"文字 もじ 名詞 +もんじ : feat=知的生産物 = letter/英名詞/C ; character/英名詞/C | feat=動き "
    u8"= writing/英名詞/C\n"
    u8"形式 けいしき 名詞 : feat=知的生産物 = form/英名詞/C ; formality/英名詞/C | feat=知的生産物 = "
    u8"method/英名詞/C ; system/英名詞/C ; style/英名詞/UC | feat=知的生産物 = format/英名詞/C "
    u8"; mode/英名詞/UC ; form/英名詞/C\n"
    u8"集合 しゅうごう 名詞 : feat=人工物 = assembly/英名詞/C ; gathering/英名詞/C ; \"meeting "
    u8"up\"/英名詞 | feat=組織 = set/英名詞/C\n"
    u8"集約 しゅうやく 名詞 : feat=抽象事 = intensiveness/英名詞/UC | feat=動き = "
    u8"collecting/英名詞/UC ; summarizing/英名詞 ; aggregating/英名詞\n"
    u8"族 ぞく 名詞 : feat=組織 = band/英名詞/C ; family/英名詞/C ; tribe/英名詞/C | feat=組織 "
    u8"= tribe/英名詞/C | feat=制限なし = group/英名詞/C\n"
    u8"句 く 名詞 : feat=知的生産物 = section/英名詞/C ; sentence/英名詞/C ; passage/英名詞/C | "
    u8"feat=知的生産物 = phrase/英名詞/C | feat=知的生産物 = verse/英名詞/C\n"
    u8"終端 しゅうたん 名詞 : feat=人工物 = terminal/英名詞/C ; terminus/英名詞/C/forms=termini "
    u8"; \"end edge\"/英名詞/C\n"
    u8"数値 すうち 名詞 : = numerics/英名詞 ; \"numerical value\"/英名詞/C | feat=知的生産物 = "
    u8"reading/英名詞/C\n"
    u8"ロール - 名詞 : feat=現象 = roll/英名詞/C\n"
    u8"内部 ないぶ 名詞 : feat=場所 = interior/英名詞/C ; inside/英名詞 ; internal/英名詞\n"
    u8"内部の ないぶの 形容詞/形容動詞の型 +ないぶの : @が:名詞 = $1 be/英動詞 interior/英形容詞 ; $1 "
    u8"be/英動詞 inside/英形容詞 ; $1 be/英動詞 internal/英形容詞\n"
    u8"外部 がいぶ 名詞 : feat=場所 = outside/英名詞 ; exterior/英名詞/C | feat=場所 = "
    u8"outside/英名詞 ; \"outside world\"/英名詞/C\n"
    u8"外部の がいぶの 形容詞/形容動詞の型 +がいぶの : @が:名詞 = $1 be/英動詞 outside/英形容詞 ; $1 be/英動詞 "
    u8"exterior/英形容詞\n"
    u8"一時 いちじ 名詞 : rinfo=NO_CASE = once/英名詞 ; formerly/英名詞 ; before/英名詞 | "
    u8"rinfo=NO_CASE = temporarily/英名詞 ; \"for a time\"/英名詞/C ; \"for a "
    u8"while\"/英名詞/UC | = once/英名詞 ; time/英名詞/C ; \"one time\"/英名詞/C\n"
    u8"最大 さいだい 名詞 : = biggest/英名詞 ; greatest/英名詞 ; largest/英名詞\n"
    u8"最大の さいだいの 形容詞/形容動詞の型 +さいだいの : @が:名詞 = $1 be/英動詞 greatest/英形容詞 ; $1 "
    u8"be/英動詞 maximum/英形容詞\n"
    u8"下部 かぶ 名詞 : feat=人工物 = substructure/英名詞/C ; \"lower part\"/英名詞/C | "
    u8"feat=人間 = subordinate/英名詞/C ; \"good and faithful servant\"/英名詞/C\n"
    u8"同時に どうじに 副詞 : = while/英副詞 ; simultaneously/英副詞 ; \"coincident "
    u8"with\"/英副詞\n"
    u8"先 さき 名詞 : = previous/英名詞 ; prior/英名詞/C ; former/英名詞/C | feat=知的生産物 = "
    u8"point/英名詞/C ; end/英名詞/C ; tip/英名詞/C | feat=具体物 = head/英名詞/C ; "
    u8"front/英名詞\n"
    u8"先の さきの 形容詞/形容動詞の型 +さきの : @が:名詞 = $1 be/英動詞 previous/英形容詞 ; $1 be/英動詞 "
    u8"prior/英形容詞 ; $1 be/英動詞 former/英形容詞\n"
    u8"先 さき 接頭語 : = previous/英無品詞 ; prior/英無品詞 ; former/英無品詞 | = point/英無品詞 ; "
    u8"tip/英無品詞 ; end/英無品詞 | = head/英無品詞 ; front/英無品詞\n"
    u8"先に さきに 副詞 : = before/英副詞 ; first/英副詞 ; ahead/英副詞\n"
    u8"先に さきに 名詞 : = before/英名詞 ; first/英名詞 ; ahead/英名詞\n"
    u8"副 ふく 名詞 : feat=人間 = assistant/英名詞/C ; associate/英名詞/C ; vice-/英名詞 | "
    u8"feat=知的生産物 = copy/英名詞/C ; duplicate/英名詞/C | feat=知的生産物 = adverb/英名詞/C\n"
    u8"副 ふく 接頭語 : = assistant/英無品詞 ; associate/英無品詞 ; vice-/英無品詞\n"
    u8"用 よう 名詞 : feat=組織 = business/英名詞/C ; task/英名詞/C ; errand/英名詞/C | "
    u8"feat=動き = use/英名詞/C ; purpose/英名詞/C | = \"used for\"/英名詞 ; \"made "
    u8"for\"/英名詞 ; \"for the use of\"/英名詞\n"
    u8"チェックポイント - 名詞 : feat=知的生産物 = \"important point\"/英名詞/C ; \"point to "
    u8"check\"/英名詞/C ; \"point not to miss\"/英名詞/C | feat=場所 = checkpoint/英名詞\n"
    u8"ピクセル - 名詞 : feat=人工物 = PEL/英名詞/C ; pixel/英名詞/C ; \"picture "
    u8"element\"/英名詞/C\n"
    u8"専用 せんよう 名詞 : feat=動き = \"exclusive use\"/英名詞/C ; \"private use\"/英名詞/C\n"
    u8"出力 しゅつりょく 名詞 : feat=動き = output/英名詞/UC\n"
    u8"プログラム - 名詞 : feat=知的生産物 = program/英名詞/C\n"
    u8"ヘッダ - 名詞 : feat=知的生産物 = header/英名詞/C\n"
    u8"空間 くうかん 名詞 : feat=場所 = space/英名詞/C\n"
    u8"メモリ - 名詞 : feat=人工物 = memory/英名詞/C\n"
    u8"シンボル - 名詞 : feat=知的生産物 = symbol/英名詞/C\n"
    u8"ロード - 名詞 : feat=人工物 = road/英名詞/C | feat=人工物 = load/英名詞/C | feat=人間 = lord/英名詞/C\n"
    u8"ロードする - 動詞/サ変１ : @が:名詞 @を:名詞 = $1 load/英動詞 $2\n"
    u8"押下 おうか 名詞 : = depressing/英名詞 ; \"pressing down\"/英名詞/C ; \"forcing down\"/英名詞/C\n"
    u8"押下する おうかする 動詞/サ変１ +おうかする : @が:名詞 @を:名詞 = $1 press/英動詞 down/英副詞小辞 $2 ; $1 depress/英動詞 $2 ; "
    u8"$1 force/英動詞 down/英副詞小辞 $2\n"
    u8"埋め込む うめこむ 動詞/マ行五段 +うめこむ : @が:名詞 = $1 bury/英動詞 ; $1 "
    u8"embed/英動詞/forms=embedded,embedded,embedding,embeds ; $1 implant/英動詞\n"
    u8"埋め込み うめこみ 名詞 : = embedding/英名詞 ; implantation/英名詞 | = embedding/英名詞\n"
    u8"組み込み くみこみ 名詞 : feat=動き = cut-in/英名詞 ; insertion/英名詞/C ; inclusion/英名詞/C\n"
    u8"合致 がっち 名詞 : feat=知的生産物 = agreement/英名詞/C ; conformance/英名詞/UC ; concurrence/英名詞\n"
    u8"合致する がっちする 動詞/サ変１ +がっちする : @が:名詞 @を?:名詞 = $1 agree/英動詞/forms=agreed,agreed,agreeing,agrees "
    u8"$2 ; $1 conform/英動詞 $2 ; $1 concur/英動詞/forms=concurred,concurred,concurring,concurs $2\n"
    u8"正 せい 名詞 : feat=抽象事 = true/英名詞/UC ; regular/英名詞/C | feat=人工物 = original/英名詞/C | feat=知的生産物 "
    u8"= positive/英名詞 ; \"greater than zero\"/英名詞\n"
    u8"正の せいの 形容詞/形容動詞の型 +せいの : @が:名詞 = $1 be/英動詞 true/英形容詞/forms=truer,truest ; $1 be/英動詞 "
    u8"regular/英形容詞\n"
    u8"探査 たんさ 名詞 : feat=知的生産物 = investigation/英名詞/C ; probe/英名詞/C ; inquiry/英名詞/C\n"
    u8"探査する たんさする 動詞/サ変１ +たんさする : @が:名詞 @を:名詞 = $1 investigate/英動詞 $2 ; $1 probe/英動詞 $2\n"
    u8"衝突する しょうとつする 動詞/サ変１ +しょうとつする : @が:名詞 @を?:名詞 = $1 "
    u8"crash/英動詞/forms=crashed,crashed,crashing,crashes $2 | @が:名詞 @を?:名詞 = $1 conflict/英動詞 $2 ; "
    u8"$1 quarrel/英動詞/forms=quarrelled,quarrelled,quarrelling,quarrels $2 ; $1 "
    u8"clash/英動詞/forms=clashed,clashed,clashing,clashes $2\n"
    u8"満了 まんりょう 名詞 : feat=時間 = termination/英名詞 ; expiration/英名詞\n"
    u8"満了する まんりょうする 動詞/サ変１ +まんりょうする : @が:名詞 @を:名詞 = $1 terminate/英動詞 $2\n"
    u8"追跡 ついせき 名詞 : feat=動き = chase/英名詞/C ; pursuit/英名詞/C ; tracking/英名詞 | feat=動き = "
    u8"tracing/英名詞/C ; \"following up\"/英名詞\n"
    u8"追跡する ついせきする 動詞/サ変１ +ついせきする : @が:名詞 @を:名詞 = $1 chase/英動詞 $2 ; $1 track/英動詞 $2 ; $1 "
    u8"stalk/英動詞 $2 | @が:名詞 @を:名詞 = $1 follow/英動詞 up/英副詞小辞 $2 ; $1 trace/英動詞 $2\n"
    u8"括る くくる 動詞/ラ行五段 +くくる : @が:名詞 @を:名詞 = $1 tie/英動詞/forms=tied,tied,tying,ties up/英副詞小辞 $2 ; $1 "
    u8"tie/英動詞/forms=tied,tied,tying,ties together/英副詞小辞 $2 ; $1 "
    u8"bind/英動詞/forms=bound,bound,binding,binds $2 | @が:名詞 @を:名詞 = $1 "
    u8"hang/英動詞/forms=hung,hung,hanging,hangs $2 | @が:名詞 @を:名詞 = $1 summarize/英動詞 $2 ; $1 "
    u8"put/英動詞/forms=put,put,putting,puts together/英副詞小辞 $2 ; $1 consolidate/英動詞 $2\n"
    u8"周回 しゅうかい 名詞 : = orbiting/英名詞 ; circling/英名詞 ; \"going around\"/英名詞 | feat=抽象事 = "
    u8"circumference/英名詞/UC ; girth/英名詞/UC ; surroundings/英名詞\n"
    u8"取得 しゅとく 名詞 : feat=動き = acquisition/英名詞 ; obtaining/英名詞 ; purchase/英名詞/C\n"
    u8"有効化 ゆうこうか 名詞 : feat=動き = validation/英名詞\n"
    u8"正規化 せいきか 名詞 : feat=抽象事 = standardization/英名詞 ; normalization/英名詞 ; normalisation/英名詞\n"
    u8"正規化する せいきかする 動詞/サ変１ +せいきかする : @が:名詞 @を:名詞 = $1 standardize/英動詞 $2 ; $1 normalize/英動詞 $2 ; "
    u8"$1 normalise/英動詞 $2\n"
    u8"実体化 じったいか 名詞 : feat=知的生産物 = instantiation/英名詞/C | feat=知的生産物 = substantiation/英名詞 ; "
    u8"materialization/英名詞 ; materialisation/英名詞\n"
    u8"実体化する じったいかする 動詞/サ変１ +じったいかする : @が:名詞 @を:名詞 = $1 instantiate/英動詞 $2 | @が:名詞 @を:名詞 = $1 "
    u8"substantiate/英動詞 $2\n"
    u8"テーマ - 名詞 : feat=動き = project/英名詞/C ; theme/英名詞/C ; topic/英名詞/C\n"
    u8"スタイル - 名詞 : feat=抽象事 = build/英名詞/UC ; figure/英名詞/C ; physique/英名詞/UC | feat=抽象事 = "
    u8"style/英名詞/UC\n"
    u8"背景 はいけい 名詞 : feat=場所 = setting/英名詞/C ; background/英名詞/UC ; scenery/英名詞/UC | feat=知的生産物 = "
    u8"context/英名詞/C ; background/英名詞/UC ; circumstances/英名詞/UC | feat=動き = support/英名詞/C ; "
    u8"backing/英名詞/UC\n"
    u8"履歴 りれき 名詞 : feat=抽象事 = background/英名詞/UC ; career/英名詞/C ; \"personal history\"/英名詞/UC | "
    u8"feat=物質 = history/英名詞/UC ; log/英名詞/UC ; record/英名詞/C | feat=自然現象 = hysteresis/英名詞\n"
    u8"候補 こうほ 名詞 : feat=知的生産物 = list/英名詞/C ; candidate/英名詞/C ; contender/英名詞/C | feat=動き = "
    u8"candidacy/英名詞 ; candidature/英名詞 ; nomination/英名詞\n"
    u8"目標 もくひょう 名詞 : feat=知的生産物 = mark/英名詞/C ; target/英名詞/C ; objective/英名詞/C\n"
    u8"成功 せいこう 名詞 : feat=動き = hit/英名詞/C ; success/英名詞/C\n"
    u8"成功する せいこうする 動詞/サ変１ +せいこうする : @が:名詞 @を:名詞 = $1 hit/英動詞/forms=hit,hit,hitting,hits $2\n"
    u8"相対 あいたい 名詞 +そうたい : feat=知的生産物 = tete-a-tete/英名詞 ; \"involving only the parties "
    u8"concerned\"/英名詞 | feat=知的生産物 = relativity/英名詞\n"
    u8"相対の あいたいの 形容詞/形容動詞の型 +あいたいの : @が:名詞 = $1 be/英動詞 tete-a-tete/英形容詞\n"
    u8"局所 きょくしょ 名詞 : feat=関係 = part/英名詞/C ; section/英名詞/C | feat=関係 = \"affected part\"/英名詞/C ; "
    u8"\"part of the body\"/英名詞/C | feat=具体物 = genitals/英名詞/C ; \"private parts\"/英名詞/UC\n"
    u8"大域 たいいき 名詞 : feat=場所 = \"wide area\"/英名詞/C\n"
    u8"合計 ごうけい 名詞 : feat=組織 = \"sum total\"/英名詞/C ; \"total amount\"/英名詞/C\n"
    u8"カラー - 名詞 : feat=人工物 = collar/英名詞/C | feat=抽象事 = color/英名詞/UC ; colour/英名詞/UC | feat=具体物 = "
    u8"\"hair colouring\"/英名詞\n"
    u8"定数 ていすう 名詞 : feat=知的生産物 = literal/英名詞 | feat=組織 = quorum/英名詞/C ; \"fixed number\"/英名詞/UC | "
    u8"feat=知的生産物 = constant/英名詞/C ; invariable/英名詞\n"
    u8"優先度 ゆうせんど 名詞 : feat=抽象事 = \"degree of relative priority\"/英名詞/C\n"
    u8"確保 かくほ 名詞 : = securing/英名詞 ; obtaining/英名詞 ; ensuring/英名詞 | feat=自然物 = belay/英名詞/C ; "
    u8"belaying/英名詞\n"
    u8"確保する かくほする 動詞/サ変１ +かくほする : @が:名詞 @を:名詞 = $1 secure/英動詞 $2 ; $1 obtain/英動詞 $2 ; $1 "
    u8"ensure/英動詞 $2 | @が:名詞 @を:名詞 = $1 belay/英動詞 $2\n"
    u8"切り詰め きりつめ 名詞 : feat=人工物 = retrenchment/英名詞/C ; curtailment/英名詞/UC\n"
    u8"切り詰める きりつめる 動詞/一段 +きりつめる : @が:名詞 @を:名詞 = $1 shorten/英動詞 $2 ; $1 "
    u8"cut/英動詞/forms=cut,cut,cutting,cuts short/英無品詞 $2 ; $1 "
    u8"trim/英動詞/forms=trimmed,trimmed,trimming,trims $2 | @が:名詞 @を:名詞 = $1 reduce/英動詞 $2 ; $1 "
    u8"economize/英動詞 $2 ; $1 economise/英動詞 $2\n"
    u8"置換 ちかん 名詞 : feat=現象 = substitution/英名詞/C ; replacement/英名詞/C | feat=現象 = permutation/英名詞/C "
    u8"| feat=現象 = substitution/英名詞/C ; displacement/英名詞/C\n"
    u8"置換する ちかんする 動詞/サ変１ +ちかんする : @が:名詞 @を:名詞 = $1 substitute/英動詞 $2 ; $1 replace/英動詞 $2 | @が:名詞 "
    u8"@を:名詞 = $1 permute/英動詞 $2 | @が:名詞 @を:名詞 = $1 substitute/英動詞 $2 ; $1 displace/英動詞 $2\n"
    u8"失効 しっこう 名詞 : feat=動き = lapse/英名詞/C ; abatement/英名詞/C ; invalidation/英名詞\n"
    u8"以前 いぜん 名詞 : rinfo=NO_CASE = ago/英名詞 ; since/英名詞 ; before/英名詞\n"
    u8"扱う あつかう 動詞/ワ行五段 +あつかう : @が:名詞 @を:名詞 = $1 deal/英動詞/forms=dealt,dealt,dealing,deals "
    u8"with/英前置詞 $2 ; $1 treat/英動詞 $2 ; $1 handle/英動詞 $2 | @が:名詞 @を:名詞 = $1 "
    u8"deal/英動詞/forms=dealt,dealt,dealing,deals with/英前置詞 $2 ; $1 handle/英動詞 $2 ; $1 manage/英動詞 "
    u8"$2 | @が:名詞 @を:名詞 = $1 operate/英動詞 $2 ; $1 handle/英動詞 $2 ; $1 "
    u8"work/英動詞/forms=wrought,wrought,working,works $2\n"
    u8"代替 だいたい 名詞 : feat=現象 = substitution/英名詞/C ; alternation/英名詞/C\n"
    u8"分割 ぶんかつ 名詞 : feat=人工物 = partition/英名詞/C ; separation/英名詞/UC ; division/英名詞/C\n"
    u8"分割する ぶんかつする 動詞/サ変１ +ぶんかつする : @が:名詞 @を:名詞 = $1 partition/英動詞 $2 ; $1 separate/英動詞 $2 ; $1 "
    u8"divide/英動詞 $2\n"
    u8"同期 どうき 名詞 : feat=時間 = \"same period\"/英名詞/C ; \"corresponding period\"/英名詞/C | feat=人間 = "
    u8"contemporary/英名詞/C ; classmate/英名詞/C ; \"same year\"/英名詞/C | feat=関係 = synchronization/英名詞 "
    u8"; synchronism/英名詞\n"
    u8"並列 へいれつ 名詞 : feat=組織 = \"arranging in a line\"/英名詞/C ; \"standing in a row\"/英名詞/C | "
    u8"feat=抽象事 = parallel/英名詞/UC\n"
    u8"再帰 さいき 名詞 : feat=現象 = recurrence/英名詞/C ; recursion/英名詞/C\n"
    u8"例 れい 名詞 : feat=動き = custom/英名詞/C ; practice/英名詞/C ; habit/英名詞/C | = said/英名詞 ; "
    u8"aforementioned/英名詞 | feat=現象 = instance/英名詞/C ; case/英名詞/C ; example/英名詞/C\n"
    u8"返却 へんきゃく 名詞 : feat=動き = repayment/英名詞 ; \"return of something\"/英名詞\n"
    u8"パース - 名詞 : feat=知的生産物 = \"perspective drawing\"/英名詞/C ; \"perspective view\"/英名詞/C | "
    u8"feat=知的生産物 = perspective/英名詞/C | feat=人工物 = purse/英名詞/C ; wallet/英名詞/C ; \"change "
    u8"purse\"/英名詞/C\n"
    u8"一意 いちい 名詞 : feat=知的生産物 = \"one meaning\"/英名詞/C ; \"one thought\"/英名詞/C\n"
    u8"発行 はっこう 名詞 : feat=制限なし = \"raising an event\"/英名詞/C | feat=知的生産物 = publication/英名詞/C ; "
    u8"issue/英名詞/C | feat=知的生産物 = issue/英名詞/C\n"
    u8"想定する そうていする 動詞/サ変１ +そうていする : @が:名詞 @を:名詞 = $1 suppose/英動詞 $2\n"
    u8"強制 きょうせい 名詞 : feat=精神活動 = compulsion/英名詞 ; coercion/英名詞 ; forcing/英名詞\n"
    u8"対象 たいしょう 名詞 : feat=制限なし = object/英名詞/C ; target/英名詞/C ; subject/英名詞/C\n"
    u8"指示 しじ 名詞 : feat=知的生産物 = indication/英名詞/C ; denotation/英名詞 ; designation/英名詞 | feat=知的生産物 = "
    u8"instructions/英名詞/UC ; directions/英名詞/C/PL\n"
    u8"結合 けつごう 名詞 : feat=抽象事 = binding/英名詞/UC ; combination/英名詞/C ; union/英名詞/C | feat=自然現象 = "
    u8"bond/英名詞/C\n"
    u8"部分 ぶぶん 名詞 : feat=関係 = section/英名詞/C ; portion/英名詞/C ; part/英名詞/C\n"
    u8"見つける みつける 動詞/一段 +みつける : @が:名詞 @を:名詞 = $1 discover/英動詞 $2 ; $1 "
    u8"find/英動詞/forms=found,found,finding,finds $2 ; $1 come/英動詞/forms=came,come,coming,comes "
    u8"across/英無品詞 $2 | @が:名詞 @を:名詞 = $1 locate/英動詞 $2 ; $1 "
    u8"find/英動詞/forms=found,found,finding,finds $2 ; $1 find/英動詞/forms=found,found,finding,finds "
    u8"fault/英無品詞 $2 | @が:名詞 @を:名詞 = $1 be/英動詞 \"used to seeing\"/英無品詞 $2 ; $1 be/英動詞 \"familiar "
    u8"with\"/英無品詞 $2\n"
    u8"検査 けんさ 名詞 : feat=動き = scan/英名詞/C ; inspection/英名詞/C ; examination/英名詞/C\n"
    u8"検査する けんさする 動詞/サ変１ +けんさする : @が:名詞 @を:名詞 = $1 scan/英動詞/forms=scanned,scanned,scanning,scans "
    u8"$2 ; $1 inspect/英動詞 $2 ; $1 examine/英動詞 $2\n"
    u8"リストア - 名詞 : feat=現象 = recovery/英名詞/C ; restore/英名詞 | feat=時間 = restoration/英名詞/C\n"
    u8"プロバイダ - 名詞 : = ISP/英名詞 ; \"Internet service provider\"/英名詞\n"
    u8"実際の じっさいの 形容詞/形容動詞の型 +じっさいの : @が:名詞 = $1 be/英動詞 practical/英形容詞\n"
    u8"待機 たいき 名詞 : = \"standing by\"/英名詞 ; \"awaiting an opportunity\"/英名詞/C ; \"being on "
    u8"alert\"/英名詞/C\n"
    u8"停止 ていし 名詞 : feat=抽象事 = stoppage/英名詞/C ; halt/英名詞/C ; standstill/英名詞/C | = ceasing/英名詞 ; "
    u8"suspension/英名詞/UC ; interruption/英名詞/C | feat=物質 = suspension/英名詞/UC ; prohibition/英名詞 ; "
    u8"ban/英名詞/C/forms=bani\n"
    u8"停止する ていしする 動詞/サ変１ +ていしする : @が:名詞 @を:名詞 = $1 halt/英動詞 $2 | @が:名詞 @を:名詞 = $1 cease/英動詞 $2 ; "
    u8"$1 suspend/英動詞 $2 ; $1 interrupt/英動詞 $2 | @が:名詞 @を:名詞 = $1 suspend/英動詞 $2 ; $1 "
    u8"prohibit/英動詞 $2 ; $1 ban/英動詞/forms=banned,banned,banning,bans $2\n"
    u8"提供する ていきょうする 動詞/サ変１ +ていきょうする : @が:名詞 @を:名詞 = $1 offer/英動詞 $2 ; $1 tender/英動詞 $2 ; $1 "
    u8"provide/英動詞 $2 | @が:名詞 @を:名詞 = $1 sponsor/英動詞 $2\n"
    u8"不可 ふか 名詞 : feat=抽象事 = wrong/英名詞/UC ; bad/英名詞/UC ; improper/英名詞 | = \"not "
    u8"allowed\"/英名詞 ; \"not possible\"/英名詞 | feat=組織 = \"failing grade\"/英名詞/C\n"
    u8"設定ファイル せっていファイル 名詞 : feat=知的生産物 = \"setup file\"/英名詞/C\n"
    u8"並び ならび 名詞 : feat=組織 = list/英名詞/C ; line/英名詞/C ; row/英名詞/C\n"
    u8"並び替える ならびかえる 動詞/一段 +ならびかえる : @が:名詞 = $1 reorganize/英動詞 ; $1 rearrange/英動詞 ; $1 "
    u8"put/英動詞/forms=put,put,putting,puts \"in order\"/英無品詞\n"
    u8"並べ替え ならべかえ 名詞 : feat=知的生産物 = sort/英名詞/C ; sorting/英名詞\n"
    u8"結合する けつごうする 動詞/サ変１ +けつごうする : @が:名詞 @を:名詞 = $1 bind/英動詞/forms=bound,bound,binding,binds $2 "
    u8"; $1 combine/英動詞 $2 ; $1 catenate/英動詞 $2 | @が:名詞 @を:名詞 = $1 bond/英動詞 $2\n"
    u8"阻害する そがいする 動詞/サ変１ +そがいする : @が:名詞 @を:名詞 = $1 obstruct/英動詞 $2 ; $1 inhibit/英動詞 $2\n"
    u8"アクセス権 アクセスけん 名詞 : feat=抽象事 = \"right of access\"/英名詞/UC ; \"access permission\"/英名詞/UC ; "
    u8"\"access right\"/英名詞/UC\n"
    u8"ホーム - 名詞 : feat=人工物 = platform/英名詞/C | feat=場所 = home/英名詞/C | feat=人工物 = \"home "
    u8"base\"/英名詞/C ; \"home plate\"/英名詞/C\n"
    u8"追記する ついきする 動詞/サ変１ +ついきする : @が:名詞 @を:名詞 = $1 add/英動詞 $2 ; $1 append/英動詞 $2\n"
    u8"引用 いんよう 名詞 : feat=知的生産物 = quotation/英名詞/C ; reference/英名詞/C ; citation/英名詞/C\n"
    u8"引用の いんようの 形容詞/形容動詞の型 +いんようの : @が:名詞 = $1 be/英動詞 referent/英形容詞\n";

class SoftwareTextTest : public SentencesTest {
 public:
  static void SetUpTestSuite() {
    SentencesTest::SetUpTestSuite();
    compileSource(reinterpret_cast<const char*>(kImportedSoftwareWords), root() + "/sys/jesys");
  }
};

// Words of messages and manuals in the sense they have there, the one the
// base vocabulary gives first: a column, not a line; a privilege, not power;
// an update, not a renewal; start a program, not boot it up.
TEST_F(SoftwareTextTest, SoftwareTextSenses) {
  const SentenceCase cases[] = {
      {"列が少なすぎます。", "there are too few columns ."},
      {"本の列を削除する。", "it deletes the column of the book ."},
      {"権限がありません。", "there is no privilege ."},
      {"本の権限を削除する。", "it deletes the privilege of the book ."},
      {"本を更新する。", "it updates a book ."},
      {"本の更新を削除する。", "it deletes the update of the book ."},
      {"本を変換する。", "it converts a book ."},
      {"本の変換を削除する。", "it deletes the conversion of the book ."},
      {"本を入力する。", "it enters a book ."},
      {"本を起動する。", "it starts a book ."},
      {"本の起動を削除する。", "it deletes the startup of the book ."},
      {"本の制約を削除する。", "it deletes the constraint of the book ."},
      {"本を要求する。", "it requests a book ."},
      {"本の要求を削除する。", "it deletes the request of the book ."},
      {"本が競合する。", "the book conflicts ."},
      {"本の競合を削除する。", "it deletes the conflict of the book ."},
      {"本が一致しません。", "the book does not match ."},
      {"本を無視する。", "it ignores a book ."},
      {"本を特定する。", "it determines a book ."},
      {"本を移動する。", "it moves a book ."},
      {"本を配置する。", "it places a book ."},
      {"本の文字を削除する。", "it deletes the character of the book ."},
      {"本の形式を削除する。", "it deletes the format of the book ."},
      {"本の集合を削除する。", "it deletes the set of the book ."},
      {"本の集約を削除する。", "it deletes the aggregate of the book ."},
      {"本の族を削除する。", "it deletes the family of the book ."},
      {"本の句を削除する。", "it deletes the clause of the book ."},
      {"本の終端を削除する。", "it deletes the end of the book ."},
      {"本を終端する。", "it terminates a book ."},
      {"本の数値を削除する。", "it deletes the number of books ."},
      {"本のロールを削除する。", "it deletes the role of the book ."},
      {"内部エラー。", "internal error ."},
      {"内部のファイル。", "internal file ."},
      {"本の内部を削除する。", "it deletes the inside of the book ."},
      {"外部ファイル。", "external file ."},
      {"外部の本を削除する。", "it deletes an external book ."},
      {"本の外部を削除する。", "it deletes the outside of the book ."},
      {"一時ファイル。", "temporary file ."},
      {"一時の本を削除する。", "it deletes a temporary book ."},
      {"最大ファイル。", "maximum file ."},
      {"最大の本を削除する。", "it deletes a maximum book ."},
      {"本の最大を削除する。", "it deletes the maximum of the book ."},
      {"正準ファイル。", "canonical file ."},
      {"本の下部を削除する。", "it deletes the bottom of the book ."},
      {"本を最前面に移動する。", "it moves a book in the front ."},
      {"想定外のエラー。", "unexpected error ."},
      {"本を同時に読む。", "I read a book at the same time ."},
      {"外部キーを削除する。", "it deletes a foreign key ."},
      {"外部テーブルを削除する。", "it deletes a foreign table ."},
      {"外部サーバーを削除する。", "it deletes a foreign server ."},
      {"外部データラッパを削除する。", "it deletes a foreign-data wrapper ."},
      {"ピクセルを削除する。", "it deletes a pixel ."},
      {"チェックポイントを削除する。", "it deletes a checkpoint ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A bound noun (先 "destination", 元 "source") bare after a noun or the stem
// of a サ変 verb heads the compound they make; with a particle before it, or
// at the start, it is the word of its own.
TEST_F(SoftwareTextTest, BoundNounsEndACompound) {
  const SentenceCase cases[] = {
      {"変換先。", "conversion destination ."},
      {"変換元。", "conversion source ."},
      {"移動先を削除する。", "it deletes a move destination ."},
      {"作成先のファイル。", "file of creation destination ."},
      {"更新元のファイルを削除する。", "it deletes the file of the update source ."},
      {"ファイル先を削除する。", "it deletes a file destination ."},
      {"サーバー元のファイル。", "file of server source ."},
      {"変換先に本を送る。", "I send a book to a conversion destination ."},
      {"本の元を削除する。", "it deletes the source of the book ."},
      {"本の先を削除する。", "it deletes the previous of the book ."},
      {"先の本を削除する。", "it deletes the previous book ."},
      {"元の本を削除する。", "it deletes the original book ."},
      {"先に本を削除する。", "it deletes a book before ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// 用 after a bare noun says what the thing is for ("for N" after the noun it
// modifies), 専用 what it is only for; the whole compound before it is the
// N, with no article; with a particle of its own (出力用に) it still says
// "for". With a particle before it, 用 is the noun "use".
TEST_F(SoftwareTextTest, UseAfterANounSaysWhatFor) {
  const SentenceCase cases[] = {
      {"ファイル用ボタン。", "button for file ."},
      {"本用のファイル。", "file for book ."},
      {"ファイル用。", "for file ."},
      {"出力用のファイルを削除する。", "it deletes a file for output ."},
      {"プログラムヘッダ用の空間を削除する。", "it deletes a space for program header ."},
      {"シンボル %s 用のメモリ。", "memory for symbol %s ."},
      {"本専用のファイル。", "file only for book ."},
      {"本の用を削除する。", "it deletes the use of the book ."},
      {"ファイル `%s' 用のボタン。", "button for file `%s' ."},
      {"%s ファイル用のボタン。", "button for %s file ."},
      {"本を出力用に開く。", "it opens a book for output ."},
      {"本用としては不正です。", "it is invalid for book ."},
      {"外部ファイル用のボタン。", "button for external file ."},
      {"読み込み専用ファイル。", "read-only file ."},
      {"読み取り専用の本を削除する。", "it deletes a read-only book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Compounds of the prefix 未 and the suffix 済み that software text uses as
// states: "unsupported", "not set", "retrieved".
TEST_F(SoftwareTextTest, StatesOfSoftware) {
  const SentenceCase cases[] = {
      {"未対応のファイル。", "unsupported file ."},
      {"本は未対応です。", "the book is unsupported ."},
      {"未設定。", "not set ."},
      {"未設定の本を削除する。", "it deletes an unset book ."},
      {"取得済みのファイル。", "retrieved file ."},
      {"本は取得済みです。", "the book is retrieved ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The second round of words of software text: the import leads with another
// sense (road, depressing, bury, cut-in, agree, true, investigation, crash,
// termination, chase, tie up, orbiting, acquisition).
TEST_F(SoftwareTextTest, SoftwareTextSensesSecondRound) {
  const SentenceCase cases[] = {
      {"本をロードする。", "it loads a book ."},
      {"本のロードを削除する。", "it deletes the load of the book ."},
      {"本を押下する。", "it presses a book ."},
      {"本の押下を削除する。", "it deletes the press of the book ."},
      {"本を埋め込む。", "it embeds a book ."},
      {"本の埋め込みを削除する。", "it deletes the embedding of the book ."},
      {"組み込みのファイル。", "built-in file ."},
      {"本の組み込みを削除する。", "it deletes the built-in of the book ."},
      {"本が合致する。", "the book matches ."},
      {"正の本を削除する。", "it deletes a positive book ."},
      {"本を探査する。", "it seeks a book ."},
      {"本の探査を削除する。", "it deletes the seek of the book ."},
      {"本が衝突する。", "the book conflicts ."},
      {"本が満了する。", "the book expires ."},
      {"本の満了を削除する。", "it deletes the expiry of the book ."},
      {"本を追跡する。", "it tracks a book ."},
      {"本の追跡を削除する。", "it deletes the tracking of the book ."},
      {"本を括る。", "it encloses a book ."},
      {"本の周回を削除する。", "it deletes the wraparound of the book ."},
      {"本の取得を削除する。", "it deletes the retrieval of the book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// Nouns and verbs of 化 in their software sense: enable, normalize,
// materialize, serialize; a loanword with 化 is the loanword's own verb
// (クラスタ化する "cluster") and its -ing noun.
TEST_F(SoftwareTextTest, NounsOfKaInTheirSoftwareSense) {
  const SentenceCase cases[] = {
      {"本を有効化する。", "it enables a book ."},
      {"本の有効化を削除する。", "it deletes the enabling of the book ."},
      {"本の無効化を削除する。", "it deletes the disabling of the book ."},
      {"本を正規化する。", "it normalizes a book ."},
      {"本の正規化を削除する。", "it deletes the normalization of the book ."},
      {"実体化ビューを削除する。", "it deletes a materialized view ."},
      {"本の実体化を削除する。", "it deletes the materialization of the book ."},
      {"本を直列化する。", "it serializes a book ."},
      {"本をクラスタ化する。", "it clusters a book ."},
      {"本のインデックス化を削除する。", "it deletes the indexing of the book ."},
      {"本をハッシュ化できません。", "it cannot hash a book ."},
      {"本のインライン化を削除する。", "it deletes the inlining of the book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// 不可 after a verbal noun says it cannot be done (削除不可 "cannot delete
// it", 削除不可の本 "the book which cannot be deleted"), as 可能 says it can;
// 利用不可にする and 利用可能にする turn a use off and on; on its own 不可 is
// "not allowed", not "wrong".
TEST_F(SoftwareTextTest, CannotAfterAVerbalNoun) {
  const SentenceCase cases[] = {
      {"削除不可。", "it cannot delete it ."},
      {"削除不可の本。", "the book which cannot be deleted ."},
      {"本は削除不可です。", "it cannot delete a book ."},
      {"削除可能の本。", "the book which can be deleted ."},
      {"本を利用不可にする。", "it disables a book ."},
      {"本は不可です。", "the book is not allowed ."},
      {"本を利用可能にする。", "it enables a book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// The next tranche of frequent words, each in the sense software text uses.
TEST_F(SoftwareTextTest, SoftwareTextSensesNextTranche) {
  const SentenceCase cases[] = {
      {"本のテーマを削除する。", "it deletes the theme of the book ."},
      {"本のスタイルを削除する。", "it deletes the style of the book ."},
      {"本の背景を削除する。", "it deletes the background of the book ."},
      {"本の履歴を削除する。", "it deletes the history of the book ."},
      {"本の候補を削除する。", "it deletes the candidate of the book ."},
      {"本の目標を削除する。", "it deletes the target of the book ."},
      {"本の成功を削除する。", "it deletes the success of the book ."},
      {"本に成功した。", "it succeeded in a book ."},
      {"相対の本を削除する。", "it deletes a relative book ."},
      {"局所の本を削除する。", "it deletes a local book ."},
      {"大域の本を削除する。", "it deletes a global book ."},
      {"本の合計を削除する。", "it deletes the total of the book ."},
      {"本のカラーを削除する。", "it deletes the color of the book ."},
      {"本の定数を削除する。", "it deletes the constant of the book ."},
      {"本の優先度を削除する。", "it deletes the priority of the book ."},
      {"本の確保を削除する。", "it deletes the allocation of the book ."},
      {"本を確保する。", "it allocates a book ."},
      {"本の切り詰めを削除する。", "it deletes the truncation of the book ."},
      {"本を切り詰める。", "it truncates a book ."},
      {"本の置換を削除する。", "it deletes the replacement of the book ."},
      {"本を置換する。", "it replaces a book ."},
      {"本の失効を削除する。", "it deletes the revocation of the book ."},
      {"以前の本を削除する。", "it deletes the previous book ."},
      {"本を扱う。", "it handles a book ."},
      {"本の代替を削除する。", "it deletes the alternative of the book ."},
      {"本の分割を削除する。", "it deletes the split of the book ."},
      {"本を分割する。", "it splits a book ."},
      {"本の同期を削除する。", "it deletes the synchronization of the book ."},
      {"本の並列を削除する。", "it deletes the parallel of the book ."},
      {"本の再帰を削除する。", "it deletes the recursion of the book ."},
      {"本の例を削除する。", "it deletes the example of the book ."},
      {"本の返却を削除する。", "it deletes the return of the book ."},
      {"本のパースを削除する。", "it deletes the parsing of the book ."},
      {"本は一意ではありません。", "the book is not unique ."},
      {"本の発行を削除する。", "it deletes the publication of the book ."},
      {"本を想定する。", "it expects a book ."},
      {"本の強制を削除する。", "it deletes the force of the book ."},
      {"本の対象を削除する。", "it deletes the target of the book ."},
      {"本の指示を削除する。", "it deletes the directive of the book ."},
      {"本の結合を削除する。", "it deletes the join of the book ."},
      {"本の部分を削除する。", "it deletes the part of the book ."},
      {"本を見つける。", "it finds a book ."},
      {"本の検査を削除する。", "it deletes the check of the book ."},
      {"本を検査する。", "it checks a book ."},
      {"本のリストアを削除する。", "it deletes the restore of the book ."},
      {"本のプロバイダを削除する。", "it deletes the provider of the book ."},
      {"実際の本を削除する。", "it deletes an actual book ."},
      {"本の待機を削除する。", "it deletes the waiting of the book ."},
      {"本の停止を削除する。", "it deletes the stop of the book ."},
      {"本を停止する。", "it stops a book ."},
      {"本が停止した。", "the book stopped ."},
      {"本を提供する。", "it provides a book ."},
      {"設定ファイルを削除する。", "it deletes a configuration file ."},
      {"本の並びを削除する。", "it deletes the sequence of the book ."},
      {"本の並べ替えを削除する。", "it deletes the sorting of the book ."},
      {"本を並び替える。", "it sorts a book ."},
      {"本を結合する。", "it combines a book ."},
      {"本の低速化を削除する。", "it deletes the slowdown of the book ."},
      {"本を阻害する。", "it inhibits a book ."},
      {"本のアクセス権を削除する。", "it deletes the permission of the book ."},
      {"本のホームを削除する。", "it deletes the home of the book ."},
      {"本を追記する。", "it appends a book ."},
      {"引用の本を削除する。", "it deletes a quoted book ."},
      {"本の引用記号を削除する。", "it deletes the quotation mark of the book ."},
      {"対象ファイルを削除する。", "it deletes a target file ."},
      {"本を切りつめる。", "it truncates a book ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// 副 before a noun is "sub-" (副ディレクトリ "subdirectory"), not the
// "assistant" of a person's title.
TEST_F(SoftwareTextTest, SubBeforeANoun) {
  const SentenceCase cases[] = {
      {"副ファイル。", "sub-@ file ."},
      {"副ファイルを削除する。", "it deletes a sub-@ file ."},
      {"副 ユーザー。", "sub-@ user ."},
      {"副パッケージ。", "sub-@ package ."},
  };
  expectEnglish(*this, cases, sizeof cases / sizeof *cases);
}

// A text of several sentences: each is analysed on its own, so no word of one
// fills a slot of the next, and each keeps its own end mark.
TEST_F(SentencesTest, EachSentenceOfATextStandsAlone) {
  const char* const texts[][2] = {
      {"私は本を読む。", "彼は手紙を書いた。"},
      {"彼は本を読みますか？", "窓を開けてください。"},
      {"山が美しい！", "今日は寒い。"},
      {"子供が寝た。", "私は東京に住んでいる"},
  };
  for (const auto& t : texts) {
    std::string alone = english(t[0]) + " " + english(t[1]);
    std::string joined = english((std::string(t[0]) + t[1]).c_str());
    EXPECT_EQ(joined, alone) << t[0] << t[1];
  }
}

// A colon or semicolon that is full-width or followed by a blank ends a piece
// of its own, as a sentence end does ("エラー: %s" is "Error: %s", not "%s
// an error"); one glued between words ("%s:%s", "10:30") does not.
TEST_F(SentencesTest, AColonWithABlankOrFullWidthEndsAPiece) {
  const char* const texts[][3] = {
      {"本: ", "彼は手紙を書いた。", "book : he wrote a letter ."},
      {"本：", "彼は手紙を書いた。", "book : he wrote a letter ."},
      {"私は本を読む; ", "彼は手紙を書いた。", ""},
  };
  for (const auto& t : texts) {
    std::string joined = english((std::string(t[0]) + t[1]).c_str());
    EXPECT_EQ(joined, english(t[0]) + " " + english(t[1])) << t[0] << t[1];
    if (*t[2]) {
      EXPECT_EQ(joined, t[2]) << t[0] << t[1];
    }
  }
  // Glued, the colon stays inside the sentence's one search.
  std::string glued = english("本:彼は手紙を書いた。");
  EXPECT_EQ(glued.find(" : "), std::string::npos) << glued;
}

// The search of a text of many short sentences stays that of its sentences:
// together they would multiply their choices past the evaluation budget.
TEST_F(SentencesTest, SentencesOfATextAreSearchedApart) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += "私は図書館で本を読む。彼は手紙を書いた。";
  english(text.c_str());
  EXPECT_LT(gSearch.evaluations, gPrsParams.evalBudget / 100);
}
