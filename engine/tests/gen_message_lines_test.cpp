// Lines of messages: clauses joined by a conjunctive particle (…ますが、… is a
// contrast, "…, but …", not a plain coordination), and lines of two
// sentences, each searched on its own, whose first keeps the rules of its
// words (the verb of a verbal noun, 済み, 未). The driver runs the
// structure search and generation over dictionaries compiled from
// data/base.src and the words below, written as the EDICT import writes them.
#include <gtest/gtest.h>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class MessageLinesTest : public SearchGenFixture {
 public:
  static void SetUpTestSuite() {
    SearchGenFixture::SetUpTestSuite();
    static const char8_t kImported[] =
        u8"削除 さくじょ 名詞 : feat=現象 = deletion/英名詞 ; elimination/英名詞\n"
        u8"削除する さくじょする 動詞/サ変１ +さくじょする : @が:名詞 @を:名詞 = $1 delete/英動詞 $2\n"
        u8"無効な むこうな 形容詞/形容動詞型 +むこうな : @が:名詞 = $1 be/英動詞 invalid/英形容詞\n"
        u8"ファイル - 名詞 : feat=知的生産物 = file/英名詞/C\n"
        u8"パッケージ - 名詞 : feat=人工物 = package/英名詞/C\n"
        u8"保存する ほぞんする 動詞/サ変１ +ほぞんする : @が:名詞 @を:名詞 = $1 save/英動詞 $2\n"
        u8"変更する へんこうする 動詞/サ変１ +へんこうする : @が:名詞 @を:名詞 = $1 change/英動詞 $2\n"
        u8"再起動する さいきどうする 動詞/サ変１ +さいきどうする : @が:名詞 @を:名詞 = $1 restart/英動詞 $2\n"
        u8"接続する せつぞくする 動詞/サ変１ +せつぞくする : @が:名詞 @に:名詞 = $1 connect/英動詞 to/英前置詞 $2\n"
        u8"ロードする - 動詞/サ変１ : @が:名詞 @を:名詞 = $1 load/英動詞 $2\n"
        u8"入力する にゅうりょくする 動詞/サ変１ +にゅうりょくする : @が:名詞 @を:名詞 = $1 enter/英動詞 $2\n"
        u8"発生する はっせいする 動詞/サ変１ +はっせいする : @が:名詞 @を?:名詞 = "
        u8"$1 occur/英動詞/forms=occurred,occurred,occurring,occurs $2\n"
        u8"続ける つづける 動詞/一段 +つづける : @が:名詞 @を:名詞 = $1 continue/英動詞 $2\n"
        u8"設定 せってい 名詞 : feat=抽象事 = setting/英名詞/C\n"
        u8"サーバー - 名詞 : feat=人工物 = server/英名詞/C\n"
        u8"画像 がぞう 名詞 : feat=知的生産物 = image/英名詞/C\n"
        u8"モジュール - 名詞 : feat=人工物 = module/英名詞/C\n"
        u8"ライブラリ - 名詞 : feat=知的生産物 = library/英名詞/C\n"
        u8"ディレクトリ - 名詞 : feat=知的生産物 = directory/英名詞/C\n"
        u8"パスワード - 名詞 : feat=知的生産物 = password/英名詞/C\n"
        u8"エラー - 名詞 : feat=現象 = error/英名詞/C\n"
        u8"処理 しょり 名詞 : feat=動き = processing/英名詞\n"
        // Verbal nouns as the import writes them: a noun of nominalised
        // English beside its サ変 verb.
        u8"失敗 しっぱい 名詞 : feat=動き = failure/英名詞/C ; mistake/英名詞/C\n"
        u8"失敗する しっぱいする 動詞/サ変１ +しっぱいする : @が:名詞 @を?:名詞 = $1 fail/英動詞 $2\n"
        u8"取得 しゅとく 名詞 : feat=動き = acquisition/英名詞 ; obtaining/英名詞\n"
        u8"ロード - 名詞 : feat=人工物 = road/英名詞/C | feat=人工物 = load/英名詞/C\n"
        u8"転送 てんそう 名詞 : feat=動き = transfer/英名詞/C ; transmission/英名詞\n"
        u8"転送する てんそうする 動詞/サ変１ +てんそうする : @が:名詞 @を:名詞 = "
        u8"$1 transfer/英動詞/forms=transferred,transferred,transferring,transfers $2\n"
        u8"変更 へんこう 名詞 : feat=現象 = change/英名詞/C ; modification/英名詞/C\n"
        u8"保存 ほぞん 名詞 : feat=動き = saving/英名詞/C\n"
        u8"初期化 しょきか 名詞 : feat=動き = initialization/英名詞/UC\n"
        u8"初期化する しょきかする 動詞/サ変１ +しょきかする : @が:名詞 @を:名詞 = $1 initialize/英動詞 $2\n"
        u8"接続 せつぞく 名詞 : feat=関係 = connection/英名詞/C ; link/英名詞/C\n"
        u8"プロパティ - 名詞 : feat=抽象事 = property/英名詞/C\n"
        u8"ドライバ - 名詞 : feat=人工物 = driver/英名詞/C\n";
    compileSource(reinterpret_cast<const char*>(kImported), root() + "/sys/jesys");
  }
};

}  // namespace

// …ますが、… / …ましたが、… / …ませんが、…: the polite clause before the
// comma is contrasted with the one after it ("…, but …"); the が is not the
// sentence-final particle of a softened statement.
TEST_F(MessageLinesTest, PoliteClauseBeforeACommaIsContrasted) {
  expectEnglish(1, {
      {"パッケージを削除しますが、削除が無効です。", "it deletes a package , but deletion is invalid ."},
      {"パッケージを削除しましたが、ファイルを削除しませんでした。", "it deleted a package , but did not delete a file ."},
      {"ファイルを保存しますが、画像は保存しません。", "it saves a file , but an image is not saved ."},
      {"設定を変更しましたが、サーバーを再起動していません。", "it changed a setting , but does not restart a server ."},
      {"ファイルが見つかりましたが、読めませんでした。", "a file was found , but could not read it ."},
      {"サーバーに接続しましたが、エラーが発生しました。", "it connected to a server , but an error occurred ."},
      {"モジュールをロードしませんが、ライブラリはロードします。", "it does not load a module , but a library is loaded ."},
      {"ディレクトリがありますが、ファイルがありません。", "a directory is , but a file is not ."},
      {"パスワードを入力しましたが、設定を保存しませんでした。", "it entered a password , but did not save a setting ."},
      {"エラーが発生しましたが、処理を続けます。", "an error occurred , but continues processing ."},
      {"画像を削除しませんが、ファイルを削除します。", "it does not delete an image , but deletes a file ."},
      // A quote before the next word, and ません inside a longer auxiliary.
      {"ファイルを保存しましたが、「画像」を保存しませんでした。", "it saved a file , but did not save \"an image\" ."},
      {"パッケージを削除しなければなりませんが、削除が無効です。", "it must delete a package , but deletion is invalid ."},
  });
}

// A final が or けど with nothing after it but the full stop stays the softened
// statement, and けど before a comma keeps its own "though".
TEST_F(MessageLinesTest, FinalParticleAndOtherConjunctives) {
  expectEnglish(1, {
      {"パッケージを削除しますが。", "it deletes a package ."},
      {"ファイルを保存しましたけど、画像を保存しませんでした。", "though it saved a file , it did not save an image ."},
  });
}

// A line of two sentences: each sentence is searched on its own, and the
// verbal noun of the first keeps its verb when the second is prepared; so do
// the completion suffix 済み and the prefix 未.
TEST_F(MessageLinesTest, FirstOfTwoSentencesKeepsTheRulesOfItsWords) {
  expectEnglish(1, {
      {"モジュールのロードに失敗しました。エラーが発生しました。", "it failed to load the module . an error occurred ."},
      {"プロパティの取得に失敗しました。画像を保存しました。", "it failed to get the property . it saved an image ."},
      {"画像の転送に失敗しました。サーバーに接続しました。", "it failed to transfer the image . it connected to a server ."},
      {"パスワードの変更に失敗しました。エラーが発生しました。", "it failed to change the password . an error occurred ."},
      {"ライブラリの初期化に失敗しました。モジュールをロードしました。", "it failed to initialize the library . it loaded a module ."},
      {"画像の保存に失敗しました。ディレクトリを変更しました。", "it failed to save the image . it changed a directory ."},
      {"ドライバのロードに成功しました。エラーが発生しました。", "it succeeded in loading the driver . an error occurred ."},
      {"サーバーへの接続に失敗しました。画像を転送しました。", "it failed to connect to the server . it transferred an image ."},
      {"エラーが発生しました。モジュールのロードに失敗しました。", "an error occurred . it failed to load the module ."},
      {"ディレクトリの取得に失敗しました。プロパティの変更に失敗しました。",
       "it failed to get the directory . it failed to change the property ."},
      {"パッケージはインストール済みです。エラーが発生しました。", "the package is installed . an error occurred ."},
      {"エラーが発生しました。未設定のパスワードです。", "an error occurred . unset password ."},
      {"未設定のパスワードです。エラーが発生しました。", "unset password . an error occurred ."},
  });
}
