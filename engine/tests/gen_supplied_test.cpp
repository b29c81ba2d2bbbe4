// Supplied subjects, questions, tense and articles of whole sentences: the
// search and generation installed as the driver's stages, the dictionaries
// compiled from data/base.src. Most tables run in subject mode 3, which the
// translation service puts in force for the messages, commands and headings
// it meets most.
#include <gtest/gtest.h>

#include <string>

#include "engine/opt.h"
#include "engine/prs_search.h"
#include "gen_test_support.h"

using namespace gentest;

namespace {

class SuppliedTest : public SearchGenFixture {};

}  // namespace

// A question in the past asks the hearer even where top-level subjects are
// left out: a bare past verb ("read this book?") asks nothing. A present
// question keeps the prompt's order, and a question with its own subject
// keeps it.
TEST_F(SuppliedTest, PastQuestionsAskYou) {
  expectEnglish(3, {
                       {"この本を読みましたか。", "did you read this book ?"},
                       {"手紙を書きましたか。", "did you write a letter ?"},
                       {"映画を見ましたか。", "did you watch a movie ?"},
                       {"昨日学校に行きましたか。", "did you go to a school yesterday ?"},
                       {"ファイルを削除しましたか。", "did you delete a file ?"},
                       {"ファイルを保存しましたか。", "did you save a file ?"},
                       {"本を読みますか。", "read a book ?"},
                       {"彼は本を読みましたか。", "did he read a book ?"},
                   });
}

// A negated question's "not" follows the subject unless word output joins
// it to the "do" in front.
TEST_F(SuppliedTest, NegatedQuestionKeepsNotAfterTheSubject) {
  expectEnglish(1, {
                       {"本を読みませんでしたか。", "did you not read a book ?"},
                       {"彼は本を読みませんか。", "does he not read a book ?"},
                   });
  optSetContraction(1);
  expectEnglish(1, {
                       {"本を読みませんでしたか。", "didn't you read a book ?"},
                   });
}

// In a condition or time clause of a text that addresses its reader, the
// action of a verb whose subject slot names no category is the reader's:
// "you", not "it" taken from a thing that is the main clause's subject. The
// reader acts on what is at hand, so its object is definite. A subject of
// the clause's own is kept, and an action in progress (中に, "while")
// names no reader.
TEST_F(SuppliedTest, ConditionsOfMessagesTellWhatTheReaderDoes) {
  expectEnglish(3, {
                       {"設定を変更すると、再起動が必要です。", "when you change the setting , restart is required ."},
                       {"このボタンを押すと、ファイルが削除されます。", "when you press this button , the file is deleted ."},
                       {"ファイルを作成すると、名前が必要です。", "when you create the file , a name is required ."},
                       {"本を削除すると、ファイルが削除されます。", "when you delete the book , the file is deleted ."},
                       {"彼がボタンを押すと、ファイルが削除される。", "when he presses a button , the file is deleted ."},
                       {"ファイルを保存中に、本が必要です。", "a book is required while saving a file ."},
                   });
  // Subject mode 1 supplies pronouns as before: a slot without category is
  // a thing's.
  expectEnglish(1, {
                       {"設定を変更すると、再起動が必要です。", "when it changes a setting , restart is required ."},
                   });
}

// A person's plan dated by a time still to come is a statement in the
// future with its subject, whatever the subject mode: no message or command
// is dated so. A verb whose subject may be a thing, a request and an undated
// sentence keep the subject out.
TEST_F(SuppliedTest, FutureStatementsOfAPerson) {
  for (int mode : {1, 3})
    expectEnglish(mode, {
                            {"明日東京へ行きます。", "I will go to Tokyo tomorrow ."},
                            {"来週友達に会います。", "I will meet a friend next week ."},
                            {"来年英語を勉強します。", "I will study English next year ."},
                            {"明日手紙を書きます。", "I will write a letter tomorrow ."},
                            {"明日学校に来ます。", "I will come to a school tomorrow ."},
                        });
  expectEnglish(3, {
                       {"明日ファイルを削除します。", "will delete a file tomorrow ."},
                       {"本を読む。", "read a book ."},
                       {"ファイルを保存してください。", "please save the file ."},
                   });
}

// A request, and a report of a completed action that shows no subject, act
// on the thing at hand: "the". A demonstrative keeps its place, a list keeps
// its members alike, a verb of coming upon something introduces it, and a
// statement with a subject keeps "a".
TEST_F(SuppliedTest, ObjectsAtHandAreDefinite) {
  expectEnglish(3, {
                       {"ファイルを保存しました。", "saved the file ."},
                       {"ファイルを削除しました。", "deleted the file ."},
                       {"設定を変更しました。", "changed the setting ."},
                       {"ファイルを開いた。", "opened the file ."},
                       {"本を読んでください。", "please read the book ."},
                       {"ボタンを押してください。", "please press the button ."},
                       {"この本を読んでください。", "please read this book ."},
                       {"本または手紙を読んでください。", "please read a book or a letter ."},
                       {"彼はファイルを保存した。", "he saved a file ."},
                       {"エラーを検出しました。", "detected an error ."},
                       {"私は本を読んだ。", "I read a book ."},
                   });
}

// After a verb of liking a countable noun names its kind: the plural,
// without "a". Uncountable nouns and a noun with a determiner stay.
TEST_F(SuppliedTest, LikingNamesAKindInThePlural) {
  expectEnglish(1, {
                       {"私は猫が好きです。", "I like cats ."},
                       {"彼は犬が嫌いです。", "he dislikes dogs ."},
                       {"彼女は花が好きだ。", "she likes flowers ."},
                       {"彼は映画が好きだ。", "he likes movies ."},
                       {"私は大きい犬が好きです。", "I like large dogs ."},
                       {"私は水が好きです。", "I like water ."},
                       {"私は音楽が好きです。", "I like music ."},
                       {"私はこの本が好きです。", "I like this book ."},
                   });
}
