// Sentences of messages and manuals whose English turns on generation: the
// article of what a statement reports on. The search and generation
// installed as the driver's stages, the dictionaries compiled from
// data/base.src and the test words.
#include <gtest/gtest.h>

#include "engine/opt.h"
#include "gen_test_support.h"

using namespace gentest;

namespace {

class ReportsTest : public SearchGenFixture {};

}  // namespace

// A statement about a thing named with が reports on the one in question:
// its state, a failure, what becomes of it. A predicate that brings its
// subject in (occurring, existing, being needed) keeps "a", and so does a
// person who merely acts.
TEST_F(ReportsTest, WhatAStatementReportsOnIsDefinite) {
  expectEnglish(3, {
                       {"パスワードが間違っています。", "the password is incorrect ."},
                       {"ファイルが見つかりませんでした。", "the file was not found ."},
                       {"ソースが見つかりません。", "the source is not found ."},
                       {"ファイルが壊れています。", "the file is broken ."},
                       {"値が不正です。", "the value is invalid ."},
                       {"ファイルが存在しません。", "the file does not exist ."},
                       {"このボタンを押すと、画面が閉じます。", "when you press this button , the screen closes ."},
                       {"ウィンドウが閉じました。", "the window closed ."},
                       {"パスワードは間違っています。", "the password is incorrect ."},
                       {"学生が来なかった。", "the student did not come ."},
                       {"ファイルが本ではありません。", "the file is not a book ."},
                   });
  expectEnglish(3, {
                       {"エラーが発生しました。", "an error occurred ."},
                       {"ファイルが存在します。", "a file exists ."},
                       {"新しいバージョンがあります。", "there is a new version ."},
                       {"ファイルがありません。", "there is no file ."},
                       {"名前が必要です。", "a name is required ."},
                       {"ファイルが見つかりました。", "a file was found ."},
                       {"ファイルが指定されました。", "a file was specified ."},
                       {"子供が寝た。", "a child slept ."},
                       {"ファイルが机の上にある。", "there is a file on a desk ."},
                   });
}

// The は-topic of a verb that English gives no object, which the import's
// optional を slot took, is the verb's subject.
TEST_F(ReportsTest, TopicOfExistIsItsSubject) {
  expectEnglish(3, {
                       {"ファイルは存在しません。", "the file does not exist ."},
                       {"ユーザーはもう存在しません。", "the user does not exist any longer ."},
                       {"エラーは発生しなかった。", "the error did not occur ."},
                       {"ファイルが存在しません。", "the file does not exist ."},
                   });
}

// A condition or a reason reports on its thing as a statement does; a
// relative clause and a clause of time that brings its subject in keep "a".
TEST_F(ReportsTest, ConditionsAndReasonsReportOnTheThing) {
  expectEnglish(3, {
                       {"ファイルが見つからなければ、本を読む。", "if the file is not found , read a book ."},
                       {"パスワードが間違っていると、ファイルが削除されます。",
                        "when the password is incorrect , the file is deleted ."},
                       {"ファイルが壊れているので、本を読む。", "because the file is broken , read a book ."},
                       {"エラーが発生すると、ファイルが削除されます。", "when an error occurs , the file is deleted ."},
                       {"壊れたファイルを削除した。", "deleted the broken file ."},
                   });
}

// A message that trails off with "..." or an ellipsis keeps it in place of
// its full stop, whatever stands before it; a single period stays one, and
// an ellipsis with words after it is not an end.
TEST_F(ReportsTest, TrailingDotsStay) {
  expectEnglish(3, {
                       {"ファイルを保存しています...", "saving a file ..."},
                       {"ファイルを保存しています…", "saving a file ..."},
                       {"ファイルを保存しています…。", "saving a file ..."},
                       {"本を読んでいます．．．", "reading a book ..."},
                       {"ファイルを削除しています..", "deleting a file .."},
                       {"本を読んでください...", "please read the book ..."},
                       {"ファイルを保存しています。", "saving a file ."},
                   });
}

// A verb that English uses without an object gets no "it" for the を slot
// the import gave it; a verb of converting goes without one when the clause
// says into what or from what. A verb that needs its object keeps "it", and
// a stated object stays.
TEST_F(ReportsTest, NoObjectForVerbsThatStandAlone) {
  expectEnglish(3, {
                       {"サーバーが応答しません。", "the server does not respond ."},
                       {"応答しません。", "do not respond ."},
                       {"彼が応答しなかった。", "he did not respond ."},
                       {"警告しない。", "do not warn ."},
                       {"サーバーと通信できません。", "cannot communicate with a server ."},
                       {"テキストへ変換してください。", "please convert to text ."},
                       {"ファイルから変換できません。", "cannot convert from a file ."},
                       {"変換してください。", "please convert it ."},
                       {"ファイルを変換してください。", "please convert the file ."},
                       {"保存できません。", "cannot save it ."},
                   });
}

// An adverb of how often stands before the verb, or after "be"; other
// adverbs keep their place at the end. What is not so any more (もう…ない)
// is "not ... any longer".
TEST_F(ReportsTest, HowOftenGoesBeforeTheVerb) {
  expectEnglish(1, {
                       {"私はもう本を読まない。", "I do not read a book any longer ."},
                       {"私はもう本を読むことができない。", "I cannot read a book any longer ."},
                       {"私はもう本を読んだ。", "I already read a book ."},
                       {"彼はもう本を読みませんか。", "does he not already read a book ?"},
                       {"私はいつも本を読む。", "I always read a book ."},
                       {"彼はよく学校に行く。", "he often goes to a school ."},
                       {"時々エラーが発生します。", "an error sometimes occurs ."},
                       {"本はいつも机の上にある。", "the book is always on a desk ."},
                       {"彼はすぐ学校に行く。", "he goes to a school soon ."},
                   });
}
