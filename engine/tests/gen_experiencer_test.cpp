// Subjects and tense of statements about a person's state: liking, wanting,
// knowing and being able have an experiencer even where the subject mode
// leaves top-level subjects out, a present question about the hearer's state
// asks "you" while a prompt for the program's action keeps the imperative
// order, and a state or action continuing since a time point is said in the
// perfect. The driver runs the structure search and generation over
// dictionaries compiled from data/base.src, in subject mode 3, which the
// translation service puts in force.
#include <gtest/gtest.h>

#include <string>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class ExperiencerTest : public SearchGenFixture {};

}  // namespace

// A statement of liking, wanting or knowing tells the speaker's own state:
// its experiencer is "I". Messages that report what the program cannot do,
// does not know or needs, and reports of completed actions, keep their
// subject out.
TEST_F(ExperiencerTest, FeelingsAreTheSpeakers) {
  expectEnglish(3, {
                       {"猫が好きです。", "I like cats ."},
                       {"犬が嫌いです。", "I dislike dogs ."},
                       {"音楽が好きだ。", "I like music ."},
                       {"水が欲しい。", "I want water ."},
                       {"新しい車が欲しい。", "I want a new car ."},
                       {"英語が分かります。", "I understand English ."},
                       {"英語を勉強したい。", "I want to study English ."},
                       {"東京に行きたい。", "I want to go to Tokyo ."},
                       {"ファイルを保存しました。", "saved the file ."},
                       {"保存できません。", "cannot save it ."},
                       {"ファイルが必要です。", "a file is required ."},
                       {"猫が好きでした。", "I liked cats ."},
                       {"英語が分かりません。", "do not understand English ."},
                       {"手紙を書きたい。", "I want to write a letter ."},
                       {"新しい本が欲しいです。", "I want a new book ."},
                       {"彼は猫が好きです。", "he likes cats ."},
                   });
}

// A present question about the hearer's state or ability asks "you" (only
// someone wants, so a slot without category is the hearer's there); a
// question offering an action that the program would take stays a prompt,
// while an action going on is asked of the hearer. Where
// a joined clause before it shows no subject either, no "do" leads an empty
// subject.
TEST_F(ExperiencerTest, QuestionsAboutTheHearersState) {
  expectEnglish(3, {
                       {"英語が分かりますか。", "do you understand English ?"},
                       {"猫が好きですか。", "do you like cats ?"},
                       {"水が欲しいですか。", "do you want water ?"},
                       {"東京に行きたいですか。", "do you want to go to Tokyo ?"},
                       {"車を持っていますか。", "do you have a car ?"},
                       {"本が好きですか。", "do you like books ?"},
                       {"本を読みたいですか。", "do you want to read a book ?"},
                       {"英語ができますか。", "can you do English ?"},
                       {"東京に住んでいますか。", "do you live in Tokyo ?"},
                       {"英語を勉強していますか。", "are you studying English ?"},
                       {"ファイルを削除したいですか?", "do you want to delete a file ?"},
                       {"ファイルを保存していますか?", "are you saving a file ?"},
                       {"本を読み、手紙を書きたいですか?", "read a book and want to write a letter ?"},
                       {"本を読み、手紙を書きましたか?", "read a book and wrote a letter ?"},
                       {"ファイルを削除しますか?", "delete a file ?"},
                       {"ファイルを保存しますか?", "save a file ?"},
                       {"ファイルを開きますか?", "open a file ?"},
                       {"設定を変更しますか?", "change a setting ?"},
                       {"本を読みますか。", "read a book ?"},
                       {"彼は英語が分かりますか。", "does he understand English ?"},
                   });
}

// A state or action that began at a time point and goes on (から with
// ている) is in the present perfect progressive, what has not happened
// since then in the present perfect, and one begun so long ago lasts "for"
// that long; without ている から stays "from".
TEST_F(ExperiencerTest, ContinuingSinceATimePoint) {
  expectEnglish(3, {
                       {"昨日から雨が降っている。", "rain has been falling since yesterday ."},
                       {"彼は昨日から本を読んでいる。", "he has been reading a book since yesterday ."},
                       {"彼は去年から東京に住んでいる。", "he has been living in Tokyo since last year ."},
                       {"彼は3年前から東京に住んでいる。", "he has been living in Tokyo for 3 years ."},
                       {"彼は昨日から本を読んでいない。", "he has not read a book since yesterday ."},
                       {"昨日から雨が降っていない。", "rain has not fallen since yesterday ."},
                       {"先週から彼を待っている。", "I have been waiting for him since last week ."},
                       {"昨日から手紙を書いている。", "I have been writing a letter since yesterday ."},
                       {"昨日から雨が降る。", "rain falls from yesterday ."},
                       {"昨日から東京に住んでいる。", "I have been living in Tokyo since yesterday ."},
                   });
  // Where subjects are supplied anyway (subject mode 1) the English is the
  // same.
  expectEnglish(1, {
                       {"昨日から雨が降っている。", "rain has been falling since yesterday ."},
                       {"先週から彼を待っている。", "I have been waiting for him since last week ."},
                       {"英語が分かりますか。", "do you understand English ?"},
                       {"猫が好きです。", "I like cats ."},
                   });
}

// A question of an action going on (…していますか) with no subject of its
// own asks what the hearer is doing, whatever its subject slot names; one
// with its own subject, a prompt in the plain present and a report keep
// theirs.
TEST_F(ExperiencerTest, QuestionsOfAnActionGoingOnAskTheHearer) {
  expectEnglish(3, {
                       {"ファイルを開いていますか?", "are you opening a file ?"},
                       {"設定を変更していますか?", "are you changing a setting ?"},
                       {"ファイルを削除していますか?", "are you deleting a file ?"},
                       {"本を読んでいますか?", "are you reading a book ?"},
                       {"手紙を書いていますか?", "are you writing a letter ?"},
                       {"東京で働いていますか?", "are you working in Tokyo ?"},
                       {"ファイルを保存していますか?", "are you saving a file ?"},
                       {"音楽を聞いていますか?", "are you hearing music ?"},
                       {"英語を教えていますか?", "are you teaching English ?"},
                       {"彼は本を読んでいますか?", "is he reading a book ?"},
                       {"ファイルを開きますか?", "open a file ?"},
                       {"ファイルを保存しています。", "saving a file ."},
                   });
}
