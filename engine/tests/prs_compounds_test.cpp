// Compounds of software text whose English turns on how the analysis cuts
// and reads them: a word that is both an adverbial noun and an adjective of
// the の type before a noun, a potential inside a compound, the causative
// of a verbal noun. The driver runs the structure search and
// generation over dictionaries compiled from data/base.src and the words
// below, written as the EDICT import writes them.
#include <gtest/gtest.h>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class CompoundSentencesTest : public SearchGenFixture {
 public:
  static void SetUpTestSuite() {
    SearchGenFixture::SetUpTestSuite();
    static const char8_t kImported[] =
        // A temporal noun the import marks as used bare beside the predicate.
        u8"一時 いちじ 名詞 : rinfo=NO_CASE = once/英名詞 ; formerly/英名詞 ; before/英名詞 | rinfo=NO_CASE = "
        u8"temporarily/英名詞 ; \"for a time\"/英名詞/C | = once/英名詞 ; time/英名詞/C\n"
        u8"ファイル - 名詞 : feat=知的生産物 = file/英名詞/C\n"
        u8"テーブル - 名詞 : feat=組織 = table/英名詞/C\n"
        u8"ディレクトリ - 名詞 : feat=知的生産物 = directory/英名詞/C\n"
        u8"バッファ - 名詞 : feat=知的生産物 = buffer/英名詞/C\n"
        u8"セッション - 名詞 : feat=抽象事 = session/英名詞/C\n"
        u8"開く ひらく 動詞/カ行五段 +ひらく : @が:名詞 = $1 open/英動詞 | @が:名詞 @を:名詞 = $1 open/英動詞 $2\n"
        u8"保存する ほぞんする 動詞/サ変１ +ほぞんする : @が:名詞 @を:名詞 = $1 save/英動詞 $2\n"
        u8"書き換える かきかえる 動詞/一段 +かきかえる : @が:名詞 @を:名詞 = $1 rewrite/英動詞 $2\n"
        u8"変更する へんこうする 動詞/サ変１ +へんこうする : @が:名詞 @を:名詞 = $1 change/英動詞 $2\n"
        u8"使用する しようする 動詞/サ変１ +しようする : @が:名詞 @を:名詞 = $1 use/英動詞 $2\n"
        // Verbal nouns before 可能 and 不可, and the nouns such compounds end in.
        u8"遅延 ちえん 名詞 : feat=時間 = delay/英名詞/C ; latency/英名詞\n"
        u8"遅延する ちえんする 動詞/サ変１ +ちえんする : @が:名詞 @を:名詞 = $1 delay/英動詞 $2\n"
        u8"ロードする - 動詞/サ変１ : @が:名詞 @を:名詞 = $1 load/英動詞 $2\n"
        u8"更新する こうしんする 動詞/サ変１ +こうしんする : @が:名詞 @を:名詞 = $1 update/英動詞 $2\n"
        u8"表示する ひょうじする 動詞/サ変１ +ひょうじする : @が:名詞 @を:名詞 = $1 display/英動詞 $2\n"
        u8"利用可能な りようかのうな 形容詞/形容動詞型 +りようかのうな : @が:名詞 = $1 be/英動詞 available/英形容詞\n"
        u8"インデックス - 名詞 : feat=関係 = index/英名詞/C/forms=indexes\n"
        u8"カーソル - 名詞 : feat=人工物 = cursor/英名詞/C\n"
        u8"セグメント - 名詞 : feat=人工物 = segment/英名詞/C\n"
        u8"メモリ - 名詞 : feat=知的生産物 = memory/英名詞/UC\n"
        // Verbal nouns met with させる, and the things they act on.
        u8"点滅する てんめつする 動詞/サ変１ +てんめつする : @が:名詞 @を:名詞 = $1 "
        u8"flash/英動詞/forms=flashed,flashed,flashing,flashes $2 ; $1 blink/英動詞 $2\n"
        u8"終了する しゅうりょうする 動詞/サ変１ +しゅうりょうする : @が:名詞 @を:名詞 = $1 end/英動詞 $2 ; $1 "
        u8"terminate/英動詞 $2\n"
        u8"完了する かんりょうする 動詞/サ変１ +かんりょうする : @が:名詞 @を:名詞 = $1 complete/英動詞 $2\n"
        u8"回転する かいてんする 動詞/サ変１ +かいてんする : @が:名詞 @を:名詞 = $1 rotate/英動詞 $2\n"
        u8"待機する たいきする 動詞/サ変１ +たいきする : @が:名詞 @を?:名詞 = $1 wait/英動詞 $2\n"
        u8"プロセス - 名詞 : feat=動き = process/英名詞/C/forms=processes\n"
        u8"シャットダウン - 名詞 : feat=動き = shutdown/英名詞/C\n"
        u8"ラベル - 名詞 : feat=知的生産物 = label/英名詞/C\n"
        u8"バックアップ - 名詞 : feat=現象 = backup/英名詞/C\n"
        u8"アプリケーション - 名詞 : feat=動き = application/英名詞/C\n"
        u8"ローダ - 名詞 : feat=人工物 = loader/英名詞/C\n";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
};

}  // namespace

// A word that is an adverbial noun ("once") and an adjective of the の type
// ("temporary"), written bare before a noun, modifies that noun: it does not
// stand apart as a time or the subject. With a particle, or before a verb,
// it keeps its other readings.
TEST_F(CompoundSentencesTest, AdverbialNounBeforeANounModifiesIt) {
  expectEnglish(1, {
      {"一時ファイルを作成できません。", "it cannot create a temporary file ."},
      {"一時ファイルを開けません。", "it cannot open a temporary file ."},
      {"一時テーブルを書き換えられません。", "it cannot rewrite a temporary table ."},
      {"一時テーブルを削除できません。", "it cannot delete a temporary table ."},
      {"一時ディレクトリを作成できませんでした。", "it could not create a temporary directory ."},
      {"一時バッファを保存します。", "it saves a temporary buffer ."},
      {"一時ファイルを削除しています。", "it is deleting a temporary file ."},
      {"セッションの一時テーブルを変更できません。", "it cannot change the temporary table of the session ."},
      {"一時テーブルでのみ使用できます。", "it can use it only in a temporary table ."},
      {"一時ファイルは削除できません。", "it cannot delete a temporary file ."},
      {"内部テーブルを削除できません。", "it cannot delete an internal table ."},
      {"一時の本を削除する。", "it deletes a temporary book ."},
  });
}

// A verbal noun with 可能 or 不可 written straight before a noun names a kind
// of that noun: the potential modifies it as it does with の, and the
// compound stays one noun phrase. A compound the dictionaries hold whole
// (利用可能) keeps its own reading.
TEST_F(CompoundSentencesTest, PotentialInsideACompoundModifiesTheNoun) {
  expectEnglish(1, {
      {"遅延可能インデックスを作成する。", "it creates the index that can be delayed ."},
      {"遅延不可制約を作成できません。", "it cannot create the constraint that cannot be delayed ."},
      {"ロード可能セグメントを表示する。", "it shows the segment which can be loaded ."},
      {"本はロード可能セグメントを持っていません。", "the book does not have the segment which can be loaded ."},
      {"更新可能カーソルを削除する。", "it deletes the cursor which can be updated ."},
      {"削除不可ファイルを表示する。", "it shows the file which cannot be deleted ."},
      {"表示可能文字を削除する。", "it deletes the character that can be shown ."},
      {"本は遅延可能インデックスです。", "the book is the index that can be delayed ."},
      {"更新不可テーブルを削除できません。", "it cannot delete the table which cannot be updated ."},
      {"遅延不可インデックスを削除する。", "it deletes the index that cannot be delayed ."},
      {"遅延可能のインデックスを作成する。", "it creates the index that can be delayed ."},
      {"利用可能メモリを表示する。", "it shows available memory ."},
      {"インデックスは遅延可能です。", "it can delay an index ."},
      {"削除不可。", "it cannot delete it ."},
  });
}

// A verbal noun with させる and an object in its clause says the action of
// its transitive verb on that object: flash the cursor, end the process.
// A causee with に keeps the causative, and so does a verb that takes no
// required object.
TEST_F(CompoundSentencesTest, CausativeOfAVerbalNounWithAnObject) {
  expectEnglish(1, {
      {"カーソルを点滅させる。", "it flashes a cursor ."},
      {"カーソルを点滅させるかどうか。", "whether you flash a cursor ."},
      {"プロセスを終了させてください。", "please end the process ."},
      {"プロセスを終了させる。", "it ends a process ."},
      {"シャットダウンを遅延させる。", "it delays a shutdown ."},
      {"アプリケーションがシャットダウンを遅延させる。", "the application delays a shutdown ."},
      {"バックアップを完了させることができません。", "it cannot complete a backup ."},
      {"ラベルを回転させる。", "it rotates a label ."},
      {"ファイルを移動させた。", "it moved a file ."},
      {"本を削除させないでください。", "please do not delete the book ."},
      {"ローダに本を表示させる。", "I let a loader show a book ."},
      {"プロセスを待機させる。", "I let you wait for a process ."},
      {"プロセスを終了する。", "it ends a process ."},
  });
}
