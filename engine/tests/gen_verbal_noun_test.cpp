// Verbal nouns (する-nouns: 取得, 設定, ロード) under the light constructions of
// messages, which English says with the noun's verb: …に失敗しました "failed
// to get …", …に成功しました "succeeded in loading …". The driver runs the
// structure search and generation over dictionaries compiled from
// data/base.src and the words below, written as the EDICT import writes them:
// a noun of nominalised English beside its サ変 verb.
#include <gtest/gtest.h>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class VerbalNounTest : public SearchGenFixture {
 public:
  static void SetUpTestSuite() {
    SearchGenFixture::SetUpTestSuite();
    static const char8_t kImported[] =
        u8"失敗 しっぱい 名詞 : feat=動き = failure/英名詞/C ; mistake/英名詞/C\n"
        u8"失敗する しっぱいする 動詞/サ変１ +しっぱいする : @が:名詞 @を?:名詞 = $1 fail/英動詞 $2\n"
        u8"取得 しゅとく 名詞 : feat=動き = acquisition/英名詞 ; obtaining/英名詞\n"
        u8"削除 さくじょ 名詞 : feat=現象 = deletion/英名詞 ; elimination/英名詞\n"
        u8"ロード - 名詞 : feat=人工物 = road/英名詞/C | feat=人工物 = load/英名詞/C\n"
        u8"ロードする - 動詞/サ変１ : @が:名詞 @を:名詞 = $1 load/英動詞 $2\n"
        u8"転送 てんそう 名詞 : feat=動き = transfer/英名詞/C ; transmission/英名詞\n"
        u8"転送する てんそうする 動詞/サ変１ +てんそうする : @が:名詞 @を:名詞 = "
        u8"$1 transfer/英動詞/forms=transferred,transferred,transferring,transfers $2\n"
        u8"変更 へんこう 名詞 : feat=現象 = change/英名詞/C ; modification/英名詞/C\n"
        u8"変更する へんこうする 動詞/サ変１ +へんこうする : @が:名詞 @を:名詞 = $1 change/英動詞 $2\n"
        u8"保存 ほぞん 名詞 : feat=動き = saving/英名詞/C\n"
        u8"保存する ほぞんする 動詞/サ変１ +ほぞんする : @が:名詞 @を:名詞 = $1 save/英動詞 $2\n"
        u8"接続 せつぞく 名詞 : feat=関係 = connection/英名詞/C ; link/英名詞/C\n"
        u8"初期化 しょきか 名詞 : feat=動き = initialization/英名詞/UC\n"
        u8"初期化する しょきかする 動詞/サ変１ +しょきかする : @が:名詞 @を:名詞 = $1 initialize/英動詞 $2\n"
        u8"モジュール - 名詞 : feat=人工物 = module/英名詞/C\n"
        u8"プロパティ - 名詞 : feat=抽象事 = property/英名詞/C\n"
        u8"ディレクトリ - 名詞 : feat=知的生産物 = directory/英名詞/C\n"
        u8"サーバー - 名詞 : feat=人工物 = server/英名詞/C\n"
        u8"画像 がぞう 名詞 : feat=知的生産物 = image/英名詞/C\n"
        u8"パスワード - 名詞 : feat=知的生産物 = password/英名詞/C\n"
        u8"ライブラリ - 名詞 : feat=知的生産物 = library/英名詞/C\n"
        u8"ドライバ - 名詞 : feat=人工物 = driver/英名詞/C\n"
        u8"発生 はっせい 名詞 : feat=動き = occurrence/英名詞/C\n"
        u8"発生する はっせいする 動詞/サ変１ +はっせいする : @が:名詞 @を?:名詞 = "
        u8"$1 occur/英動詞/forms=occurred,occurred,occurring,occurs $2\n"
        u8"エラー - 名詞 : feat=現象 = error/英名詞/C\n";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
};

}  // namespace

// Xの VN に失敗しました: the verb of the noun in the to-infinitive, its の
// phrase the object, a phrase with another particle after it; 成功 takes
// "in" and the -ing form. A noun that names no action stays a phrase.
TEST_F(VerbalNounTest, FailedOrSucceededInAVerbalNoun) {
  expectEnglish(1, {
      {"モジュールのロードに失敗しました。", "it failed to load the module ."},
      {"プロパティの取得に失敗しました。", "it failed to get the property ."},
      {"ディレクトリの削除に失敗しました。", "it failed to delete the directory ."},
      {"ディレクトリの作成に失敗しました。", "it failed to create the directory ."},
      {"パスワードの変更に失敗しました。", "it failed to change the password ."},
      {"ドライバの初期化に失敗しました。", "it failed to initialize the driver ."},
      {"サーバーからの画像の転送に失敗しました。", "it failed to transfer the image from a server ."},
      {"サーバーへの接続に失敗しました。", "it failed to connect to the server ."},
      {"保存に失敗しました。", "it failed to save ."},
      {"ライブラリのロードに成功しました。", "it succeeded in loading the library ."},
      {"接続に成功しました。", "it succeeded in connecting ."},
      {"ファイルを開くのに失敗しました。", "it failed to open a file ."},
  });
}

// VN中です after a を phrase: 中 after a verb's stem is an action going on,
// said with the -ing form ("setting", "is loading"), not the case word "in"
// that left the bare verb ("set the time stamp").
TEST_F(VerbalNounTest, VerbalNounGoingOn) {
  expectEnglish(1, {
      {"モジュールをロード中です。", "it is loading a module ."},
      {"プロパティを取得中です。", "it is getting a property ."},
      {"ディレクトリを削除中です。", "it is deleting a directory ."},
      {"ディレクトリを作成中です。", "it is creating a directory ."},
      {"パスワードを変更中です。", "it is changing a password ."},
      {"ドライバを初期化中です。", "it is initializing a driver ."},
      {"画像を転送中です。", "it is transferring an image ."},
      {"画像を保存中です。", "it is saving an image ."},
      {"サーバーはライブラリをロード中です。", "the server is loading a library ."},
      {"サーバーは画像を削除中です。", "the server is deleting an image ."},
      {"モジュールをロード中。", "it is loading a module ."},
  });
}

// Xの VN中(です) as a label or a predicate: the action going on, its の
// phrase the object ("loading the module"). The の phrase of a verb of
// happening is what happens, and stays with the noun.
TEST_F(VerbalNounTest, VerbalNounGoingOnAsALabel) {
  expectEnglish(1, {
      {"モジュールのロード中", "loading the module"},
      {"プロパティの取得中", "getting the property"},
      {"ディレクトリの削除中", "deleting the directory"},
      {"ディレクトリの作成中です", "creating the directory"},
      {"パスワードの変更中です", "changing the password"},
      {"ドライバの初期化中", "initializing the driver"},
      {"サーバーからの画像の転送中", "transferring the image from a server"},
      {"画像の保存中です", "saving the image"},
      {"ロード中", "loading"},
      {"初期化中です", "initializing"},
      {"エラーの発生中", "occurrence of error"},
  });
}
