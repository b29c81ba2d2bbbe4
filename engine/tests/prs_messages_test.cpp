// Sentences of messages and manuals whose English turns on the analysis: the
// reading of a negated potential, which slot a topic fills, the case frame of
// a verbal noun and the particles around it. The driver runs the structure
// search and generation over dictionaries compiled from data/base.src and the
// words below, written as the EDICT import writes them.
#include <gtest/gtest.h>

#include <string>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class MessageSentencesTest : public SearchGenFixture {
 public:
  static void SetUpTestSuite() {
    SearchGenFixture::SetUpTestSuite();
    static const char8_t kImported[] =
        // Potentials that are verbs of their own beside a godan verb.
        u8"解く とく 動詞/カ行五段 +とく : @が:名詞 @を:名詞 = $1 solve/英動詞 $2\n"
        u8"解ける とける 動詞/一段 +とける : @が:名詞 = $1 be/英動詞 solved/英形容詞\n"
        u8"取り除く とりのぞく 動詞/カ行五段 +とりのぞく : @が:名詞 @を:名詞 = $1 remove/英動詞 $2\n"
        u8"取り除ける とりのける 動詞/一段 +とりのける : @が:名詞 @を:名詞 = $1 remove/英動詞 $2 ; "
        u8"$1 except/英動詞 $2\n"
        u8"使う つかう 動詞/ワ行五段 +つかう : @が:名詞 @を:名詞 = $1 use/英動詞 $2\n"
        u8"使える つかえる 動詞/一段 +つかえる : @が:名詞 = $1 be/英動詞 usable/英形容詞\n"
        u8"含める ふくめる 動詞/一段 +ふくめる : @が:名詞 @を:名詞 = $1 include/英動詞 $2\n"
        u8"問題 もんだい 名詞 : feat=抽象事 = problem/英名詞/C\n"
        u8"箱 はこ 名詞 : feat=人工物 = box/英名詞/C\n"
        u8"画像 がぞう 名詞 : feat=知的生産物 = image/英名詞/C\n"
        u8"オプション - 名詞 : = option/英名詞/C\n"
        // Verbal nouns whose English verb mostly goes without an object: the
        // import leaves their object slot optional.
        u8"存在する そんざいする 動詞/サ変１ +そんざいする : @が:名詞 @を?:名詞 = $1 exist/英動詞 $2\n"
        u8"一致する いっちする 動詞/サ変１ +いっちする : @が:名詞 @を?:名詞 = $1 agree/英動詞 $2\n"
        u8"失敗する しっぱいする 動詞/サ変１ +しっぱいする : @が:名詞 @を?:名詞 = $1 fail/英動詞 $2\n"
        u8"消失する しょうしつする 動詞/サ変１ +しょうしつする : @が:名詞 @を?:名詞 = $1 disappear/英動詞 $2\n"
        u8"テーブル - 名詞 : feat=人工物 = table/英名詞/C\n"
        u8"ディレクトリ - 名詞 : feat=知的生産物 = directory/英名詞/C\n"
        u8"型 かた 名詞 : feat=抽象事 = type/英名詞/C\n"
        u8"データベース - 名詞 : feat=知的生産物 = database/英名詞/C\n"
        // Verbal nouns of messages as the import writes them (a required
        // object); the base vocabulary's frames come first.
        u8"接続する せつぞくする 動詞/サ変１ +せつぞくする : @が:名詞 @を:名詞 = $1 connect/英動詞 $2\n"
        u8"応答する おうとうする 動詞/サ変１ +おうとうする : @が:名詞 @を:名詞 = $1 reply/英動詞 $2\n"
        u8"不足する ふそくする 動詞/サ変１ +ふそくする : @が:名詞 @を:名詞 = $1 short/英動詞 $2\n"
        u8"ネットワーク - 名詞 : feat=組織 = network/英名詞/C\n"
        u8"プリンタ - 名詞 : feat=人工物 = printer/英名詞/C\n"
        u8"メモリ - 名詞 : feat=知的生産物 = memory/英名詞/UC\n"
        u8"容量 ようりょう 名詞 : feat=抽象事 = capacity/英名詞/UC\n"
        // Times and predicates of the weather and of plans.
        u8"晴れる はれる 動詞/一段 +はれる : @が:名詞 = $1 clear/英動詞 up/英副詞小辞\n"
        u8"休む やすむ 動詞/マ行五段 +やすむ : @が:名詞 = $1 rest/英動詞\n"
        u8"忙しい いそがしい 形容詞/形容詞型 +いそがしい : @が:名詞 = $1 be/英動詞 busy/英形容詞\n"
        u8"延期する えんきする 動詞/サ変１ +えんきする : @が:名詞 @を:名詞 = $1 postpone/英動詞 $2\n"
        u8"月曜日 げつようび 名詞 : feat=日にち type=固有名詞 rinfo=NO_CASE = Monday/英名詞\n"
        u8"金曜日 きんようび 名詞 : feat=日にち type=固有名詞 rinfo=NO_CASE = Friday/英名詞\n"
        u8"三月 さんがつ 名詞 : feat=年月 type=固有名詞 = March/英名詞\n"
        // An adjectival noun beside the adverb まだ.
        u8"未だな まだな 形容詞/形容動詞型 +まだな : @が:名詞 = $1 be/英動詞 unfinished/英形容詞\n"
        // Verbs whose potential forms name their object with が; 開く opens
        // by itself first, as the import writes it.
        u8"開く ひらく 動詞/カ行五段 +ひらく : @が:名詞 = $1 open/英動詞 | @が:名詞 @を:名詞 = $1 open/英動詞 $2\n"
        u8"保存する ほぞんする 動詞/サ変１ +ほぞんする : @が:名詞 @を:名詞 = $1 save/英動詞 $2\n"
        u8"関数 かんすう 名詞 : feat=知的生産物 = function/英名詞/C\n"
        u8"漢字 かんじ 名詞 : feat=知的生産物 = kanji/英名詞/UC\n"
        u8"コマンド - 名詞 : feat=知的生産物 = command/英名詞/C | feat=人間 = commando/英名詞/C\n";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
};

}  // namespace

// The polite negative of a potential whose stem is also a verb of its own
// (開ける beside 開く) says what cannot be done; the plain verb keeps its other
// forms, and the plain negative stays with it.
TEST_F(MessageSentencesTest, PoliteNegativePotential) {
  expectEnglish(1, {
      {"ファイルを開けません。", "it cannot open a file ."},
      {"ファイルを開けませんでした。", "it could not open a file ."},
      {"この問題は解けません。", "this problem cannot be solved ."},
      {"ファイルを取り除けません。", "it cannot remove a file ."},
      {"箱を開けてください。", "please open the box ."},
      {"箱を開けないでください。", "please do not open the box ."},
      {"画像を含めない。", "it does not include an image ."},
  });
}

// A topic before a verb whose object is optional is its subject: leaving the
// optional object empty costs no more than leaving the subject empty.
TEST_F(MessageSentencesTest, TopicOfAVerbWithAnOptionalObject) {
  expectEnglish(1, {
      {"ファイルは存在しません。", "the file does not exist ."},
      {"テーブルは存在しない。", "the table does not exist ."},
      {"ディレクトリは存在します。", "the directory exists ."},
      {"型は一致しません。", "the type does not match ."},
      {"データベースは消失しました。", "the database disappeared ."},
      // With a が subject the topic is no subject: it stays the object.
      {"ファイルは私が含める。", "I include a file ."},
  });
}

// A compound verb (終わる, 続ける) follows a verb's 連用形 only: まだ before a
// verb is the adverb, not an adjectival noun's stem taking 終わる.
TEST_F(MessageSentencesTest, CompoundVerbsFollowVerbsOnly) {
  expectEnglish(1, {
      {"まだ終わっていません。", "it has not ended yet ."},
      {"まだ終わっていない。", "it has not ended yet ."},
      {"会議はまだ終わっていません。", "the meeting has not ended yet ."},
  });
}

// The に of a verb of connecting or answering names where the action goes:
// "to", in the active and the passive alike (no agent); used without an
// object such a verb supplies none, and a shortage is a state.
TEST_F(MessageSentencesTest, DestinationOfAVerbalNoun) {
  expectEnglish(1, {
      {"データベースに接続できませんでした。", "it could not connect to a database ."},
      {"サーバーに接続しました。", "it connected to a server ."},
      {"ネットワークに接続されていません。", "it is not connected to a network ."},
      {"プリンタをネットワークに接続してください。", "please connect the printer to a network ."},
      {"サーバーが応答しません。", "the server does not respond ."},
      {"サーバーはネットワークに応答しない。", "the server does not respond to a network ."},
      {"メモリが不足しています。", "memory is insufficient ."},
      {"容量が不足しています。", "capacity is insufficient ."},
  });
}

// A time word with は is when, not who: it fills no subject slot of a verb
// (the copula and a potential keep theirs); a named day takes "on", a named
// month "in".
TEST_F(MessageSentencesTest, TimeTopicAndNamedDays) {
  expectEnglish(1, {
      {"明日は晴れるでしょう。", "it will clear up tomorrow ."},
      {"明日は休みます。", "it will rest tomorrow ."},
      {"来週は忙しい。", "I will be busy next week ."},
      {"昨日は雨でした。", "yesterday was rain ."},
      {"会議は月曜日に延期されました。", "the meeting was postponed on Monday ."},
      {"会議は金曜日に延期された。", "the meeting was postponed on Friday ."},
      {"会議は三月に延期された。", "the meeting was postponed in March ."},
  });
}

// A request speaks to the listener: its topic is the thing asked about, the
// object rather than the subject.
TEST_F(MessageSentencesTest, TopicOfARequest) {
  expectEnglish(1, {
      {"値は形式にしてください。", "please make the value format ."},
      {"ファイルは保存してください。", "please save the file ."},
      {"ディレクトリは含めてください。", "please include the directory ."},
  });
}

// The に of a passive names the agent only when it names something that can
// act (a person, an animal, an organisation); else it says where.
TEST_F(MessageSentencesTest, PassiveNiOfAThingIsNoAgent) {
  expectEnglish(1, {
      {"値はファイルに保存されました。", "the value was saved in a file ."},
      {"画像はディレクトリに保存された。", "the image was saved in a directory ."},
      {"画像はテーブルに含められた。", "the image was included to a table ."},
      {"本は先生に読まれた。", "the book was read by a teacher ."},
      {"ファイルは会社に削除された。", "the file was deleted by a company ."},
  });
}

// The が before the potential form of a verb (使える, 書ける, 開ける as the
// potential of 開く, 保存できる) names what the action is done to when it names nothing
// that acts; a person with が or は stays the one who can. A thing as the
// topic of such a form is the object where the verb's subject must act
// (使う), and stays the subject elsewhere (この問題は解けません above).
TEST_F(MessageSentencesTest, GaObjectOfAPotential) {
  expectEnglish(1, {
      {"この関数が使えません。", "I cannot use this function ."},
      {"関数が使えます。", "the function is usable ."},
      {"ファイルが開けません。", "it cannot open a file ."},
      {"ファイルが開けませんでした。", "it could not open a file ."},
      {"漢字が書けません。", "I cannot write kanji ."},
      {"漢字が書けます。", "I can write kanji ."},
      {"手紙が書けない。", "I cannot write a letter ."},
      {"英語が読めます。", "I can read English ."},
      {"本が読めません。", "I cannot read a book ."},
      {"日本語が話せます。", "I can speak Japanese ."},
      {"写真が送れません。", "I cannot send a photograph ."},
      {"ファイルが保存できません。", "it cannot save a file ."},
      {"ファイルが削除できません。", "it cannot delete a file ."},
      {"このコマンドは使えません。", "I cannot use this command ."},
      // Persons and animals can act: they stay the subjects.
      {"彼が英語を話せる。", "he can speak English ."},
      {"彼は英語が話せる。", "he can speak English ."},
      {"私は漢字が書けます。", "I can write kanji ."},
      {"先生が本を読めます。", "a teacher can read a book ."},
      {"彼は手紙が書けない。", "he cannot write a letter ."},
  });
}
