// Documents and file translation through a real server process: a document
// with the server's information blocks and the settings store's blocks
// saved, opened in a fresh model and saved again byte for byte; files
// translated to HTML over the server client's callbacks; the messages of a
// refused document through the editor's message functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "doc_util.h"
#include "editor_app/document_links.h"
#include "editor_app/quillsrv.h"
#include "editor_app/settings.h"
#include "message_double.h"
#include "platform/fs.h"
#include "quillsrv_env.h"
#include "test_dic.h"
#include "test_env.h"
#include "textlib/htmlblock.h"
#include "textlib/phrasetable.h"
#include "textlib/sentencestore.h"
#include "textlib/workstore.h"

namespace {

using namespace editor;
using editortest::RecordingPresenter;

// The model of a control with the application's messages and blocks.
struct AppHost : textlib_test::ModelHost<MessageDocumentHost> {
  // The round trip builds two hosts with different numbers, 1 and 2, over the same settings
  // object, so the blocks written and the blocks read back come from one store.
  AppHost(std::uint32_t number, CEditorSettings& settings) : ModelHost(number), blocks(settings) {}
  // The host owns the blocks: the pointer is good as long as the host lives.
  textlib::DocumentSettings* Settings() override { return &blocks; }
  SettingsDocumentBlocks blocks;
};

// Each test starts a server on an install built in its own private folder. Members are destroyed
// in reverse order, so settings_, which was handed a raw pointer to the server, goes before q_,
// and both go before the folders.
class DocumentServer : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.root() + "/inst";
    // An ASSERT inside a helper returns from that helper alone; the wrapper makes SetUp stop as
    // well, so Init does not run on a half-made install.
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    ASSERT_TRUE(plat::makeDirs(install_ + "/work"));
    // This folder is a global setting of the work store, not part of the fixture, which is why
    // TearDown resets it to the empty string.
    textlib::WorkStoreSetFolder((install_ + "/").c_str());
    ASSERT_NO_FATAL_FAILURE(editortest::registerServer("vexa1je3.srv"));
    q_ = std::make_unique<Quillsrv>(editortest::optionsIn(""));
    ASSERT_EQ(q_->Init(install_.c_str(), 60000), 0);
    // The settings get the server after Init has succeeded; q_ keeps ownership.
    settings_.SetServer(q_.get());
    ASSERT_TRUE(plat::makeDirs(install_ + "/dic"));
    settings_.m_root = install_ + "/";
    settings_.m_learningDictionary = install_ + "/dic/learn";
    // One real dictionary, then an entry with kDicEnd that closes the list.
    settings_.m_dictionaries = {{"基本語辞書", kDicBasic}, {"", kDicEnd}};
  }
  void TearDown() override { textlib::WorkStoreSetFolder(""); }
  std::string Path(const char* name) const { return folders_.root() + "/" + name; }

  testenv::PrivateFolders folders_;
  RecordingPresenter boxes_;
  std::string install_;
  std::unique_ptr<Quillsrv> q_;
  CEditorSettings settings_;
};

// The same four sentences go through save, read and save. Comparing the work blocks and then the
// two files separates a loss while reading from a difference in writing.
TEST_F(DocumentServer, ADocumentWithTheServersInformationComesBackByteForByte) {
  const char* sentences[] = {"犬が走る。", "猫が寝る。", "私は本を読む。", "先生が手紙を書いた。"};
  std::vector<std::string> infos;
  const std::string a = Path("a.jdp"), b = Path("b.jdp");
  {
    // The first host lives in this inner scope, so it is gone before the file is read; the second
    // host can get its sentences from the file alone.
    AppHost h(1, settings_);
    for (const char* s : sentences) {
      char english[1024];
      LONG len = sizeof english;
      ASSERT_EQ(q_->TranslateSimple(0, s, &len, english, nullptr, 0), 0) << s;
      std::vector<std::uint8_t> info(10240);
      // The length goes in as the buffer's size and comes back as the number of bytes filled, so
      // it must be set again before each call.
      len = static_cast<LONG>(info.size());
      ASSERT_EQ(q_->GetInfo(&len, info.data(), nullptr), 0);
      ASSERT_GT(len, 0);
      // Built with an explicit length because the block is binary and may hold zero bytes.
      infos.emplace_back(reinterpret_cast<char*>(info.data()), static_cast<std::size_t>(len));
      textlib::LineString src(s), trn(english);
      textlib::SentenceItem item{0, 0x4};
      // The count before the insert is the position to insert after, so the new pair becomes
      // sentence n + 1. The first sentence goes in with n = 0 and its work block is stored under
      // 1.
      const int n = h.store.GetCount();
      ASSERT_EQ(h.store.InsertPair(n, &src, &trn, &item, 0, 0), 0);
      ASSERT_EQ(h.store.WorkUpdate(n + 1, infos.back().data(), static_cast<std::uint32_t>(len), "", 0), 1);
    }
    ASSERT_EQ(textlib::SaveDocument(h, a.c_str(), 0, 9999), 0);
  }
  AppHost g(2, settings_);
  EXPECT_EQ(textlib::ReadTranslationFile(g, a.c_str(), 0, 0), 4);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts().front();
  for (int n = 1; n <= 4; ++n) {
    std::vector<char> info(10240);
    std::uint32_t len = 0, plen = 0;
    std::int16_t key = 0;
    ASSERT_EQ(g.store.WorkRead(n, &key, info.data(), 10240, &len, nullptr, 0, &plen), 1);
    // Sentence numbers start at 1 and the vector at 0: sentence 4 is compared with infos[3].
    EXPECT_EQ(std::string(info.data(), len), infos[static_cast<std::size_t>(n - 1)]) << n;
  }
  // The first save asked for 0 to 9999, this one for exactly 1 to 4; both must give the same
  // bytes.
  ASSERT_EQ(textlib::SaveDocument(g, b.c_str(), 1, 4), 0);
  EXPECT_EQ(textlib_test::ReadFile(b), textlib_test::ReadFile(a));
  ASSERT_FALSE(boxes_.statuses.empty());
  EXPECT_EQ(boxes_.statuses.back(), "翻訳ファイルへ保存しました。");
}

TEST_F(DocumentServer, ARefusedDocumentShowsTheFileErrorText) {
  // 300 bytes of plain text instead of a document: the read reports 0 sentences and shows one
  // message box.
  textlib_test::WriteAll(Path("bad.jdp"), std::string(300, 'x'));
  AppHost g(2, settings_);
  EXPECT_EQ(textlib::ReadTranslationFile(g, Path("bad.jdp").c_str(), 0, 0), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "ファイルを読み込む時に異常がありました。");
}

// A nonzero return from the callback cancels the translation.
int StopAtOnce(int, void*) { return 1; }

TEST_F(DocumentServer, FilesTranslateToHtmlThroughTheServer) {
  const std::string out = Path("out.htm");
  const textlib::FileTranslateSetup plain = ServerFileTranslateSetup(*q_, 0, 0);
  textlib_test::WriteAll(Path("in.txt"), "犬が走る。\n\n猫が寝る。\n");
  ASSERT_EQ(textlib::TranslateFileToHtml(Path("in.txt").c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr,
                                         textlib::kHtmlOutsideText, plain),
            1);
  std::string text = textlib_test::ReadFile(out);
  // rfind with position 0 can match only at the start, so this is a "starts with" test.
  EXPECT_EQ(text.rfind("<PLAINTEXT>\n", 0), 0u) << text;
  EXPECT_NE(text.find("dog"), std::string::npos) << text;
  EXPECT_NE(text.find("cat"), std::string::npos) << text;
  EXPECT_EQ(text.find("犬"), std::string::npos) << text;

  // A page with a link: the link markup around the translated words.
  textlib_test::WriteAll(Path("in.htm"), "<HTML><BODY><P><A HREF=\"dog.htm\">犬</A>が走る。</P></BODY></HTML>\n");
  // The address passed here is what the BASE line at the head of the output must carry.
  ASSERT_EQ(textlib::TranslateFileToHtml(Path("in.htm").c_str(), out.c_str(), "http://x.org/", nullptr, nullptr,
                                         nullptr, textlib::kHtmlOutsideText, plain),
            1);
  text = textlib_test::ReadFile(out);
  EXPECT_EQ(text.rfind("<BASE HREF=\"http://x.org/\">\n", 0), 0u) << text;
  const std::size_t link = text.find("<A HREF=\"dog.htm\">");
  ASSERT_NE(link, std::string::npos) << text;
  const std::size_t close = text.find("</A>", link);
  ASSERT_NE(close, std::string::npos) << text;
  // Only the text between the opening link tag and its closing tag is searched, so a "dog"
  // elsewhere in the page cannot satisfy this.
  EXPECT_NE(text.substr(link, close - link).find("dog"), std::string::npos) << text;
  EXPECT_EQ(text.find("犬"), std::string::npos) << text;

  // Bilingual: the source, then the English in the translation colour.
  const textlib::FileTranslateSetup bilingual = ServerFileTranslateSetup(*q_, 1, 0x008000);
  ASSERT_EQ(textlib::TranslateFileToHtml(Path("in.htm").c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr,
                                         textlib::kHtmlOutsideText, bilingual),
            1);
  text = textlib_test::ReadFile(out);
  const std::size_t font = text.find("\n<BR><FONT COLOR=\"#008000\">\n");
  ASSERT_NE(font, std::string::npos) << text;
  // A missing source gives npos, the largest value, so this fails both when the source is absent
  // and when it comes after the font tag.
  EXPECT_LT(text.find("<A HREF=\"dog.htm\">犬</A>が走る。"), font) << text;
  EXPECT_NE(text.find("dog", font), std::string::npos) << text;
  EXPECT_NE(text.find("</FONT>\n", font), std::string::npos) << text;

  // A binary file is refused and the last output stays.
  std::string binary(2000, '\0');
  binary += "犬";
  textlib_test::WriteAll(Path("in.bin"), binary);
  EXPECT_EQ(textlib::TranslateFileToHtml(Path("in.bin").c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr, 0,
                                         plain),
            common::kErrFileFormat);
  // text still holds the bilingual page, the last output written to this path.
  EXPECT_EQ(textlib_test::ReadFile(out), text);

  // A cancel at the first callback: the head and the cancel line.
  ASSERT_EQ(textlib::TranslateFileToHtml(Path("in.txt").c_str(), out.c_str(), nullptr, nullptr, StopAtOnce, nullptr,
                                         0, plain),
            1);
  EXPECT_EQ(textlib_test::ReadFile(out), std::string("<PLAINTEXT>\n") + textlib::kCancelLine);
}

}  // namespace
