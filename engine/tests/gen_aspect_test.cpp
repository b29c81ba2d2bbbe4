// The aspect of ている in whole sentences: an action going on is
// progressive, what has not been done is the present perfect ("yet" with
// まだ), a change is the state it leaves, and a state keeps the simple form.
#include <gtest/gtest.h>

#include "engine/opt.h"
#include "gen_test_support.h"

using namespace gentest;

namespace {

class AspectTest : public SearchGenFixture {
 protected:
  void TearDown() override {
    optSetContraction(0);
    SearchGenFixture::TearDown();
  }
};

}  // namespace

// An action's ている goes on: the progressive, in the past too; a message
// without a subject names the action going on with its -ing form.
TEST_F(AspectTest, ActionsGoingOnAreProgressive) {
  expectEnglish(3, {
                       {"彼は本を読んでいます。", "he is reading a book ."},
                       {"彼は手紙を書いています。", "he is writing a letter ."},
                       {"彼は本を読んでいました。", "he was reading a book ."},
                       {"雨が降っています。", "rain is falling ."},
                       {"彼は寝ています。", "he is sleeping ."},
                       {"パッケージをインストールしています。", "installing a package ."},
                       {"ファイルを保存しています。", "saving a file ."},
                       // A joined clause without a subject prints no bare "be".
                       {"本を読んでおり、ファイルを保存しません。", "reading a book , and do not save a file ."},
                       {"サーバーが動作していますか。", "is the server running ?"},
                   });
}

// A change's ている is the state it has left: the perfect, or the
// participle where English names the state so.
TEST_F(AspectTest, ChangesAreTheirResultingState) {
  expectEnglish(3, {
                       {"サーバーが起動しています。", "the server has started ."},
                       {"サーバーが起動していません。", "the server has not started ."},
                       {"彼は来ています。", "he has come ."},
                       {"サーバーが接続しています。", "the server is connected ."},
                       {"サーバーが接続していません。", "the server is not connected ."},
                       // Done to an object, a change is an action.
                       {"ファイルを開いています。", "opening a file ."},
                       {"ファイルが開いています。", "the file is opened ."},
                   });
}

// What has not been done is the present perfect: with まだ "yet", and in a
// message without a subject. The perfect contracts like "do not".
TEST_F(AspectTest, WhatHasNotBeenDoneIsThePerfect) {
  expectEnglish(3, {
                       {"まだ保存していません。", "have not saved it yet ."},
                       {"彼はまだ来ていません。", "he has not come yet ."},
                       {"彼はまだ本を読んでいません。", "he has not read a book yet ."},
                       {"対象を指定していません。", "have not specified a target ."},
                       {"ファイルを保存していません。", "have not saved a file ."},
                   });
  optSetContraction(1);
  expectEnglish(3, {
                       {"まだ保存していません。", "haven't saved it yet ."},
                       {"彼はまだ来ていません。", "he hasn't come yet ."},
                       {"対象を指定していません。", "haven't specified a target ."},
                   });
}

// States keep the simple form; a passive's ている, a state going on since a
// time point, a prompt and a report without a subject stay as they were; a
// question of an action going on asks the hearer.
TEST_F(AspectTest, StatesPassivesAndPromptsKeepTheirForm) {
  expectEnglish(3, {
                       {"ファイルが本を含んでいます。", "a file contains a book ."},
                       {"彼はファイルをサポートしていません。", "he does not support a file ."},
                       {"彼は本を読んでいません。", "he does not read a book ."},
                       {"ファイルが指定されていません。", "the file is not specified ."},
                       {"ファイルが保存されています。", "the file is saved ."},
                       {"昨日から雨が降っています。", "rain has been falling since yesterday ."},
                       {"ファイルを保存していますか。", "are you saving a file ?"},
                       {"ファイルを保存していました。", "saved the file ."},
                   });
  optSetContraction(1);
  expectEnglish(3, {
                       {"ファイルが指定されていません。", "the file isn't specified ."},
                   });
}

// A relative clause or a clause of condition of an action going on
// shortens to its participle, as the simple present did.
TEST_F(AspectTest, ProgressiveClausesShorten) {
  expectEnglish(3, {
                       {"ファイルを保存しています、エラーを検出してください。", "please detect an error saving a file ."},
                       {"ファイルを保存している場合に、エラーを検出します。", "when saving a file , detect an error ."},
                   });
}
