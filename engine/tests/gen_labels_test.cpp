// Labels, settings and messages of software text whose English turns on a
// head noun or a construction: what a list holds, what is allowed, what a
// choice asks and what a setting makes happen. The driver runs the structure
// search and generation over dictionaries compiled from data/base.src and the
// words below, written as the EDICT import writes them.
#include <gtest/gtest.h>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class LabelSentencesTest : public SearchGenFixture {
 public:
  static void SetUpTestSuite() {
    SearchGenFixture::SetUpTestSuite();
    static const char8_t kImported[] =
        u8"関数 かんすう 名詞 : feat=関係 = function/英名詞/C | feat=関係 = function/英名詞/C\n"
        u8"パッケージ - 名詞 : feat=組織 = package/英名詞/C\n"
        u8"ファイル - 名詞 : feat=知的生産物 = file/英名詞/C\n"
        u8"変更 へんこう 名詞 : feat=現象 = change/英名詞/C ; modification/英名詞/C ; "
        u8"alteration/英名詞/C\n"
        u8"バイト - 名詞 : feat=数量 = byte/英名詞/C ; octet/英名詞 | feat=動き = \"part-time "
        u8"job\"/英名詞/C\n"
        u8"署名 しょめい 名詞 : feat=知的生産物 = signature/英名詞/C\n"
        u8"サーバー - 名詞 : feat=人間 = server/英名詞/C | feat=人工物 = dispenser/英名詞/C\n"
        u8"テーブル - 名詞 : feat=組織 = table/英名詞/C\n"
        u8"データ - 名詞 : feat=知的生産物 = data/英名詞/UC\n"
        u8"型 かた 名詞 : feat=抽象事 = type/英名詞/C\n"
        u8"数 かず 名詞 +すう : feat=抽象事 = number/英名詞/UC ; amount/英名詞/C | feat=制限なし = "
        u8"quantity/英名詞/C ; amount/英名詞/C\n"
        u8"リスト - 名詞 : feat=知的生産物 = list/英名詞/C | feat=具体物 = wrist/英名詞/C\n"
        u8"削除する さくじょする 動詞/サ変１ +さくじょする : @が:名詞 @を:名詞 = $1 delete/英動詞 $2 ; $1 "
        u8"eliminate/英動詞 $2\n"
        u8"許可する きょかする 動詞/サ変１ +きょかする : @が:名詞 @を:名詞 = $1 "
        u8"permit/英動詞/forms=permitted,permitted,permitting,permits $2 ; $1 authorize/英動詞 $2\n"
        u8"許す ゆるす 動詞/サ行五段 +ゆるす : @が:名詞 @を:名詞 = $1 "
        u8"permit/英動詞/forms=permitted,permitted,permitting,permits $2 ; $1 allow/英動詞 $2\n"
        u8"阻害する そがいする 動詞/サ変１ +そがいする : @が:名詞 @を:名詞 = $1 obstruct/英動詞 $2 ; $1 "
        u8"inhibit/英動詞 $2\n"
        u8"実行する じっこうする 動詞/サ変１ +じっこうする : @が:名詞 @を:名詞 = $1 execute/英動詞 $2\n"
        u8"アプリケーション - 名詞 : feat=動き = application/英名詞/C\n"
        u8"ユーザ - 名詞 : feat=人間 = user/英名詞/C\n"
        u8"プログラム - 名詞 : feat=知的生産物 = program/英名詞/C\n"
        u8"デバイス - 名詞 : feat=人工物 = device/英名詞/C\n"
        u8"システム - 名詞 : feat=人工物 = system/英名詞/C\n"
        u8"シャットダウン - 名詞 : feat=動き = shutdown/英名詞/C\n"
        u8"変更する へんこうする 動詞/サ変１ +へんこうする : @が:名詞 @を:名詞 = $1 change/英動詞 $2 ; $1 "
        u8"modify/英動詞 $2\n"
        u8"選択する せんたくする 動詞/サ変１ +せんたくする : @が:名詞 @を:名詞 = $1 select/英動詞 $2\n"
        u8"編集する へんしゅうする 動詞/サ変１ +へんしゅうする : @が:名詞 @を:名詞 = $1 edit/英動詞 $2\n"
        u8"ロックする - 動詞/サ変１ : @が:名詞 @を:名詞 = $1 lock/英動詞 $2\n"
        u8"切り離す きりはなす 動詞/サ行五段 +きりはなす : @が:名詞 @を:名詞 = $1 "
        u8"detach/英動詞/forms=detached,detached,detaching,detaches $2\n"
        u8"内容 ないよう 名詞 : feat=知的生産物 = content/英名詞/C\n"
        u8"メッセージ - 名詞 : feat=知的生産物 = message/英名詞/C\n"
        u8"メニュー - 名詞 : feat=知的生産物 = menu/英名詞/C\n"
        u8"画面 がめん 名詞 : feat=人工物 = screen/英名詞/C\n"
        u8"利用する りようする 動詞/サ変１ +りようする : @が:名詞 @を:名詞 = $1 use/英動詞 $2\n"
        u8"利用可能な りようかのうな 形容詞/形容動詞型 +りようかのうな : @が:名詞 = $1 be/英動詞 available/英形容詞\n"
        u8"読み込む よみこむ 動詞/マ行五段 +よみこむ : @が:名詞 @を:名詞 = $1 read/英動詞/forms=read,read,"
        u8"reading,reads $2\n";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
};

}  // namespace

// 一覧 (and の before リスト or 数) gathers or counts what comes after its
// "of": a countable noun there is plural and takes no article. A noun
// compounded before 一覧 or 数 is what is listed or counted; one compounded
// before リスト, or a compound that modifies another noun, stays a modifier.
// 一覧する and 一覧表示する list what they take.
TEST_F(LabelSentencesTest, ListOfNouns) {
  expectEnglish(3, {
      {"関数一覧", "list of functions"},
      {"設定一覧", "list of settings"},
      {"テーブル一覧", "list of tables"},
      {"データ型一覧", "list of data types"},
      {"スキーマ一覧", "list of schemas"},
      {"インデックスの一覧", "list of indexes"},
      {"パッケージの一覧", "list of packages"},
      {"パッケージの一覧を表示する", "show the list of packages"},
      {"変更の一覧を削除する。", "delete the list of changes ."},
      {"署名の一覧にファイルを表示する", "show a file in the list of signatures"},
      {"変更のリストを削除する", "delete the list of changes"},
      {"データの一覧", "list of data"},
      {"インストールされたパッケージの一覧を表示する", "show the list of packages which were installed"},
      {"サーバーのファイル一覧", "list of files of server"},
      {"ファイル一覧ファイルを削除する", "delete a file list file"},
      {"インストール済みのパッケージ一覧", "list of installed packages"},
      {"インストール済みパッケージ一覧", "list of installed packages"},
      {"インストールされたパッケージ一覧を表示する", "show the list of packages that were installed"},
      {"ファイル数", "number of files"},
      {"バイト数を読み込む", "read the number of bytes"},
      {"テーブルのファイルリストを削除する", "delete the file list of the table"},
      {"ファイルを一覧表示する", "list a file"},
      {"テーブルの内容を一覧表示します。", "list the content of the table ."},
      {"鍵を一覧する", "list a key"},
      {"一覧表示", "listing"},
  });
}

// Xが…することを許可する, 許す: "allow X to ...", the が noun being who is
// allowed even where it stands before the whole clause; without one, "allow"
// and the gerund. Negation and questions stay on "allow". A label permits
// with "allow" too; the passive keeps "permitted".
TEST_F(LabelSentencesTest, AllowSomeoneToDoSomething) {
  expectEnglish(3, {
      {"アプリケーションがシステムのシャットダウンを阻害することを許可",
       "allow applications to inhibit the shutdown of the system"},
      {"ユーザがプログラムを実行することを許可", "allow users to execute a program"},
      {"ユーザがファイルを削除することを許可する", "allow users to delete a file"},
      {"ユーザがファイルを削除することを許す", "allow users to delete a file"},
      {"アプリケーションがファイルを読み込むことを許可します。", "allow applications to read a file ."},
      {"ユーザがファイルを削除することを許可しない", "do not allow users to delete a file"},
      {"ユーザがファイルを削除することを許可しますか？", "allow users to delete a file ?"},
      {"ファイルを削除することを許可する", "allow deleting a file"},
      {"デバイスを接続することを許可", "allow connecting a device"},
      {"プログラムを実行することを許可しない", "do not allow executing a program"},
      {"ファイルの削除を許可する", "allow the deletion of the file"},
      {"プログラムを許可しない", "do not allow a program"},
      {"ファイルの削除は許可されていません", "the deletion of the file is not permitted"},
  });
  expectEnglish(1, {
      {"私はユーザがファイルを削除することを許可する。", "I allow users to delete a file ."},
  });
}

// A かどうか choice of what can be done to a thing tells of the thing:
// "whether a message can be shown", not "whether to be able to show a
// message", and one of a state is the thing's: "whether it is invalid"; a
// choice of what to do, or one with a subject, keeps its words.
TEST_F(LabelSentencesTest, WhetherSomethingCanBeDone) {
  expectEnglish(3, {
      {"メッセージを表示できるかどうか", "whether a message can be shown"},
      {"ファイルを削除できるかどうか", "whether a file can be deleted"},
      {"ファイルの内容を変更できるかどうか", "whether the content of the file can be changed"},
      {"メニューを切り離せるかどうか", "whether a menu can be detached"},
      {"画面をロックできるかどうか。", "whether a screen can be locked ."},
      {"ファイルを読み込めるかどうか", "whether a file can be read"},
      {"ファイルを選択できないかどうか", "whether a file cannot be selected"},
      {"編集できるかどうか", "whether it can be edited"},
      {"アプリケーションがファイルを削除できるかどうか", "whether the application can delete a file"},
      {"ファイルを削除するかどうか", "whether to delete a file"},
      {"メッセージを表示しないかどうか", "whether not to show a message"},
      {"不正かどうか", "whether it is invalid"},
      {"ファイルが不正かどうか", "whether the file is invalid"},
  });
}

// 〜できるようにする, 〜可能にする, 〜できないようにする make something
// possible or impossible: "allow ... to be shown", "prevent ... from being
// locked", and with a subject of its own, "allow the application to select a
// file". Neither the negation nor the sense is lost; ようにする without a
// potential keeps the verb's own words.
TEST_F(LabelSentencesTest, MakeSomethingPossibleOrImpossible) {
  expectEnglish(3, {
      {"画面をロックできないようにします", "prevent a screen from being locked"},
      {"メッセージを表示できるようにする", "allow a message to be shown"},
      {"ファイルを削除できるようにします。", "allow a file to be deleted ."},
      {"メニューを切り離せるようにする", "allow a menu to be detached"},
      {"ファイルを変更できないようにする", "prevent a file from being changed"},
      {"アプリケーションがファイルを選択できるようにする", "allow the application to select a file"},
      {"アプリケーションがファイルを削除できないようにする", "prevent the application from deleting a file"},
      {"ファイルを変更することができないようにする", "prevent a file from being changed"},
      {"メッセージを表示できるようにするかどうか", "whether to allow a message to be shown"},
      {"画面をロックできないようにするかどうか", "whether to prevent a screen from being locked"},
      {"ファイルを削除可能にする", "allow a file to be deleted"},
      {"メッセージを表示可能にするかどうか", "whether to allow a message to be shown"},
      {"ファイルを削除しないようにします", "do not delete a file"},
      {"ファイルを確認するようにしてください。", "please check the file ."},
  });
}
