// Verbal nouns (する-nouns: 取得, 設定, ロード) under the light constructions of
// messages, which English says with the noun's verb: …に失敗しました "failed
// to get …", …に成功しました "succeeded in loading …", …を行う "load …". The driver runs the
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
        u8"成功 せいこう 名詞 : feat=動き = hit/英名詞/C ; success/英名詞/C\n"
        u8"成功する せいこうする 動詞/サ変１ +せいこうする : @が:名詞 @を:名詞 = $1 hit/英動詞/forms=hit,hit,hitting,hits $2\n"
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
        u8"エラー - 名詞 : feat=現象 = error/英名詞/C\n"
        u8"待機 たいき 名詞 : = \"standing by\"/英名詞 ; \"awaiting an opportunity\"/英名詞/C\n"
        u8"ヘッダ - 名詞 : feat=知的生産物 = header/英名詞/C\n"
        u8"壊れる こわれる 動詞/一段 +こわれる : @が:名詞 = $1 be/英動詞 broken/英形容詞\n"
        u8"テーブル - 名詞 : feat=人工物 = table/英名詞/C\n"
        u8"返す かえす 動詞/サ行五段 +かえす : @が:名詞 @を:名詞 = $1 return/英動詞 $2\n"
        u8"選ぶ えらぶ 動詞/バ行五段 +えらぶ : @が:名詞 @を:名詞 = $1 choose/英動詞/forms=chose,chosen,choosing,chooses $2\n"
        u8"行う おこなう 動詞/ワ行五段 +おこなう : @が:名詞 @を:名詞 = $1 perform/英動詞 $2 ; "
        u8"$1 do/英動詞/forms=did,done,doing,does $2\n";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
};

}  // namespace

// Xの VN に失敗しました: the verb of the noun in the to-infinitive, its の
// phrase the object, a phrase with another particle after it; 成功 takes
// "in" and the -ing form.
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
      // A clause under こと is what failed too.
      {"画像を保存することに失敗しました。", "it failed to save an image ."},
      {"ドライバを初期化することに失敗しました。", "it failed to initialize a driver ."},
      // The reason after a colon is a piece of its own.
      {"モジュールのロードに失敗しました: %s", "it failed to load the module : %s"},
      {"画像の保存に失敗しました: エラー", "it failed to save the image : error"},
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
      {"初期化中…", "initializing ..."},
      {"ヘッダの待機中です", "waiting for the header"},
      {"待機中", "waiting"},
      {"モジュールのロード中…", "loading the module ..."},
      {"エラーの発生中", "occurrence of error"},
  });
}

// A clause before 場合があります holds in some cases: it may hold, as before
// 可能性があります ("may be broken", not "there is a case to be broken").
TEST_F(VerbalNounTest, ClauseThatMayHold) {
  expectEnglish(1, {
      {"ドライバが壊れる場合もあります。", "the driver may be broken ."},
      {"エラーが発生する場合があります。", "an error may occur ."},
      {"画像が壊れる場合があります。", "the image may be broken ."},
      {"サーバーはモジュールをロードする場合があります。", "the server may load a module ."},
      {"サーバーが画像を削除する場合もあります。", "the server may delete an image ."},
      {"パスワードを変更する場合があります。", "it may change a password ."},
      {"テーブルが壊れている可能性があります。", "the table may be broken ."},
      {"エラーが発生する可能性があります。", "an error may occur ."},
      {"サーバーがドライバを初期化する可能性があります。", "the server may initialize a driver ."},
      {"画像の転送に失敗する場合があります。", "it may fail to transfer the image ."},
  });
}

// VN を行う is the noun's verb, with the noun's の phrase as its object and
// the tense, negation and request of 行う. A focus word on the noun keeps
// "perform" and the noun.
TEST_F(VerbalNounTest, PerformedVerbalNoun) {
  expectEnglish(1, {
      {"モジュールのロードを行います。", "it loads the module ."},
      {"プロパティの取得を行う。", "it gets the property ."},
      {"ディレクトリの削除を行いました。", "it deleted the directory ."},
      {"パスワードの変更を行ってください。", "please change the password ."},
      {"ドライバの初期化を行いません。", "it does not initialize the driver ."},
      {"サーバーからの画像の転送を行う。", "it transfers the image from a server ."},
      {"画像の保存を行いました。", "it saved the image ."},
      {"ディレクトリの作成を行うことができません。", "it cannot create the directory ."},
      {"サーバーはライブラリのロードを行う。", "the server loads the library ."},
      {"接続を行います。", "it connects ."},
      {"画像の保存のみを行う。", "it performs only the saving of the image ."},
  });
}

// The copula follows a verbal noun, never its verb's stem: 成功です is the
// noun "success", as the base vocabulary gives it, not "succeed".
TEST_F(VerbalNounTest, CopulaAfterAVerbalNoun) {
  expectEnglish(1, {
      {"成功です。", "success ."},
      {"失敗です。", "failure ."},
      {"接続です。", "connection ."},
      {"変更です。", "change ."},
  });
}

// A clause that ends in か before a comma, with no か after it, is the first
// of two choices, "A or B", not an embedded question ("it may be broken
// whether the file is not an image").
TEST_F(VerbalNounTest, ClausesJoinedByKa) {
  expectEnglish(1, {
      {"ファイルは画像ではないか、壊れている可能性があります。", "a file is not an image or may be broken ."},
      {"画像が壊れているか、ファイルが存在しません。", "the image is broken , or the file does not exist ."},
      {"サーバーが画像を削除したか、ドライバが壊れています。", "the server deleted an image , or the driver is broken ."},
      {"モジュールのロードに失敗したか、画像が壊れている可能性があります。", "it failed to load the module , or the image may be broken ."},
      {"テーブルが壊れているか、存在しません。", "the table is broken or does not exist ."},
      {"サーバーがライブラリをロードしたか、ドライバを初期化した可能性があります。", "the server loaded a library or may have initialized a driver ."},
      {"ドライバが壊れているか、サーバーがエラーを返しました。", "the driver was broken , or the server returned an error ."},
      {"ディレクトリが存在しないか、画像が壊れています。", "the directory does not exist , or the image is broken ."},
      {"サーバーがエラーを返したか、接続に失敗しました。", "the server returned an error or failed to connect ."},
      {"モジュールが存在しないか、ロードに失敗しました。", "the module did not exist or failed to load ."},
  });
}

// VN中に beside a predicate says when: "while" and the -ing phrase, for the
// noun (Xの VN中に) and for the verb's stem with its を phrase (Xを VN中に)
// alike, not "if it was loading".
TEST_F(VerbalNounTest, WhileAVerbalNounGoesOn) {
  expectEnglish(1, {
      {"モジュールのロード中にエラーが発生しました。", "an error occurred while loading the module ."},
      {"プロパティの取得中にエラーが発生しました。", "an error occurred while getting the property ."},
      {"ディレクトリの削除中にエラーが発生しました。", "an error occurred while deleting the directory ."},
      {"ディレクトリの作成中にエラーが発生しました。", "an error occurred while creating the directory ."},
      {"パスワードの変更中にエラーが発生しました。", "an error occurred while changing the password ."},
      {"ドライバの初期化中にエラーが発生しました。", "an error occurred while initializing the driver ."},
      {"サーバーからの画像の転送中にエラーが発生しました。", "an error occurred while transferring the image from a server ."},
      {"画像の保存中にエラーが発生しました。", "an error occurred while saving the image ."},
      {"接続中にエラーが発生しました。", "an error occurred while connecting ."},
      {"初期化中にエラーが発生しました。", "an error occurred while initializing ."},
  });
}

// Left out: where the search reads the verbal noun before 中に as a noun
// rather than its verb's stem (取得, 作成, 送信, 検索 …), its を phrase fills
// the optional を slot of 発生する ("an error occurred a property while
// getting").
TEST_F(VerbalNounTest, WhileAVerbGoesOn) {
  expectEnglish(1, {
      {"モジュールをロード中にエラーが発生しました。", "an error occurred while loading a module ."},
      {"ディレクトリを変更中にエラーが発生しました。", "an error occurred while changing a directory ."},
      {"パスワードを変更中にエラーが発生しました。", "an error occurred while changing a password ."},
      {"ドライバを初期化中にエラーが発生しました。", "an error occurred while initializing a driver ."},
      {"モジュールを初期化中にエラーが発生しました。", "an error occurred while initializing a module ."},
      {"画像を保存中にエラーが発生しました。", "an error occurred while saving an image ."},
      {"ライブラリをロード中にサーバーがエラーを返しました。", "the server returned an error while loading a library ."},
      {"画像を削除中にサーバーがエラーを返しました。", "the server returned an error while deleting an image ."},
  });
}
