// Katakana words that no dictionary holds, inside sentences through
// engcli translate: other spellings of dictionary words, loanwords read back
// through the installation's loanword index, runs of two words and names.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engcli_test_support.h"

namespace {

using engclitest::u8;

class EngcliKanaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = std::string(std::getenv("WELM_TEST_BIN") ? std::getenv("WELM_TEST_BIN") : ".") + "/engcli";
    dir = engclitest::makeTempDir("engcli-kana");
    ASSERT_FALSE(dir.empty());
    tool = engclitest::dictionaryTool();
    if (tool.empty()) GTEST_SKIP() << "no dicbuild beside engcli";
    install = dir + "/install";
    ASSERT_NO_FATAL_FAILURE(engclitest::makeBaseInstall(tool, dir, install));
    // jesys: a few loanwords under their usual spellings.
    engclitest::writeFile(dir + "/jesys.src", u8(u8"ハンドラ - 名詞 : = handler/E_N/C\n"
                                                 u8"オブジェクト - 名詞 : = object/E_N/C\n"
                                                 u8"ページ - 名詞 : = page/E_N/C\n"
                                                 u8"バイオリン - 名詞 : = violin/E_N/C\n"
                                                 u8"ハイ - 名詞 : = high/E_N\n"));
    ASSERT_EQ(std::system(("'" + tool + "' compile '" + dir + "/jesys.src' '" + install + "/sys/jesys' >/dev/null").c_str()),
              0);
    // A small WordNet for the loanword index.
    const std::string wn = dir + "/wordnet";
    std::filesystem::create_directories(wn);
    engclitest::writeFile(wn + "/index.noun",
                          "publication n 2 0 2 4 00000001 00000002\n"
                          "surrogate n 2 0 2 1 00000003 00000004\n"
                          "large_object n 1 0 1 0 00000005\n"
                          "pudding n 2 0 2 1 00000006 00000007\n"
                          "padding n 2 0 2 0 00000011 00000012\n");
    engclitest::writeFile(wn + "/index.verb", "hibernate v 2 0 2 1 00000008 00000009\n");
    engclitest::writeFile(wn + "/index.adj", "large a 8 0 8 5 00000010\n");
    ASSERT_EQ(std::system(("'" + tool + "' loanwords '" + wn + "' '" + install + "/sys' >/dev/null").c_str()), 0);
    setenv("WELM_HOME", (dir + "/home").c_str(), 1);
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // The English of each text (UTF-8), one line each, in one run.
  std::vector<std::string> translate(const std::vector<std::string>& texts) {
    std::vector<std::string> args = {"translate", "--install", install};
    args.insert(args.end(), texts.begin(), texts.end());
    engclitest::Ran r = engclitest::runProgram(exe, args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = engclitest::splitLines(r.out);
    out.resize(texts.size());
    return out;
  }
  static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::string exe, dir, tool, install;
};

TEST_F(EngcliKanaTest, UnknownKatakanaWordsInSentences) {
  struct Case {
    const char8_t* text;
    const char* english;  // in the English (case aside: a sentence opens with a capital)
  };
  const Case cases[] = {
      {u8"ハンドラーを削除する。", "handler"},                // another spelling
      {u8"ヴァイオリンを削除する。", "violin"},
      {u8"パブリケーションを削除する。", "publication"},      // the loanword index
      {u8"サロゲートを削除する。", "surrogate"},
      {u8"システムをハイバネートする。", "hibernate"},         // a verb of the index
      {u8"ラージオブジェクトを削除する。", "large object"},   // two words in one run
      {u8"ハイサロゲートを削除する。", "high surrogate"},
      {u8"ラージオブジェクト %u を削除する。", "large object %u"},  // blanks around the word
      {u8"シチリアとナポリ", "Shichiria and Napori"},          // names
      {u8"タタールを削除する。", "Tataru"},
      {u8"パディングを削除する。", "Padingu"},                // padding or pudding: no guess
  };
  std::vector<std::string> texts;
  for (const Case& c : cases) texts.push_back(u8(c.text));
  const std::vector<std::string> out = translate(texts);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string want = cases[i].english;
    const bool name = std::isupper(static_cast<unsigned char>(want[0]));
    const bool found = name ? out[i].find(want) != std::string::npos : lower(out[i]).find(want) != std::string::npos;
    EXPECT_TRUE(found) << texts[i] << " -> " << out[i];
  }
}

TEST_F(EngcliKanaTest, WithoutTheIndexLoanwordsAreRomanized) {
  std::filesystem::remove(install + "/sys/loanword.idx");
  const std::vector<std::string> out =
      translate({u8(u8"パブリケーションを削除する。"), u8(u8"ハンドラーを削除する。")});
  EXPECT_NE(out[0].find("Paburikeshon"), std::string::npos) << out[0];
  EXPECT_NE(out[1].find("handler"), std::string::npos) << out[1];  // the dictionaries still serve
}

TEST_F(EngcliKanaTest, AWordTheDictionaryKnowsKeepsItsEntry) {
  // ページ is a dictionary word: the index and the romanization never see it.
  const std::vector<std::string> out = translate({u8(u8"ページを削除する。")});
  EXPECT_NE(lower(out[0]).find("page"), std::string::npos) << out[0];
}

}  // namespace
