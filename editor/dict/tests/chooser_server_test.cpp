// The chooser filled from the real server: a sentence translated, the
// alternatives of one of its words fetched with GetWord through Quillsrv
// into the view's 10,240-byte buffer, the chooser run headless, its choice
// applied with SetWord; a buffer too small for the list gets whole strings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "chooser_test_util.h"
#include "common/error_codes.h"
#include "dict/chooser.h"
#include "editor_app/quillsrv.h"
#include "message_double.h"
#include "platform/fs.h"
#include "quillsrv_env.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

constexpr editor::LONG kWordBuffer = 10240;   // what the view hands GetWord

class ChooserServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { uitest::headless(); }
  void SetUp() override {
    AfxSetDriven(TRUE);
    install_ = folders_.root() + "/inst";
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    std::string bin = folders_.root() + "/bin";
    ASSERT_TRUE(plat::makeDirs(bin));
    ASSERT_EQ(symlink(testenv::program("vexa1je3.srv").c_str(), (bin + "/vexa1je3.srv").c_str()), 0);
    q_ = std::make_unique<editor::Quillsrv>(editortest::optionsIn(bin));
    ASSERT_TRUE(q_->IsConnected());
    ASSERT_EQ(q_->Init(install_.c_str(), 60000), 0);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 40, 660, 440),
                                 nullptr, 0));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    q_.reset();
    AfxSetDriven(FALSE);
  }
  // Translates the sentence and finds the first English word with at least
  // two alternatives: its handle, the buffer and what GetWord reported.
  bool wordWithAlternatives(const char* ja, editor::LONG* word, std::vector<char>* buf, editor::LONG* count,
                            editor::LONG* len) {
    char out[1024];
    editor::LONG n = sizeof out;
    if (q_->TranslateSimple(0, ja, &n, out, nullptr, 0) != 0) return false;
    english_ = out;
    for (std::size_t at = 0; at < english_.size(); at = english_.find(' ', at) + 1) {
      char spans[44];
      editor::LONG handle = -1, spanLen = sizeof spans;
      if (q_->GetEquiv(1, static_cast<editor::LONG>(at), &handle, &spanLen, spans) >= 0 && handle >= 0) {
        buf->assign(kWordBuffer, '\0');
        *len = kWordBuffer;
        *count = 0;
        // Success is 0 or more (the server answers with the count).
        if (q_->GetWord(handle, count, len, buf->data()) >= 0 && *count >= 2) {
          *word = handle;
          return true;
        }
      }
      if (english_.find(' ', at) == std::string::npos) break;
    }
    return false;
  }
  testenv::PrivateFolders folders_;
  editortest::RecordingPresenter boxes_;
  std::string install_, english_;
  std::unique_ptr<editor::Quillsrv> q_;
  CWnd parent_;
};

TEST_F(ChooserServer, TheAlternativesOfARealWordAreShownAndTheChoiceApplied) {
  editor::LONG word = -1, count = 0, len = 0;
  std::vector<char> buf;
  ASSERT_TRUE(wordWithAlternatives("写真を見た。", &word, &buf, &count, &len)) << english_;
  ASSERT_GT(len, 0);
  ASSERT_LE(len, kWordBuffer);
  std::vector<std::string> alternatives = dict::equivSplitItems(buf.data(), static_cast<std::size_t>(len), count);
  ASSERT_EQ(static_cast<editor::LONG>(alternatives.size()), count);

  choosertest::ScriptedDlg d(&parent_, &folders_);
  d.m_pszItems = buf.data();
  d.m_nItemsBytes = static_cast<std::size_t>(len);
  d.m_nCount = static_cast<short>(count);
  d.m_wFlags = dict::kEquivPosKnown | dict::kEquivLearnAvail;
  d.m_pFont = d.testFont();
  d.m_ptPopup = POINT{120, 48};
  std::string png;
  d.script = [](choosertest::ScriptedDlg&) {
    choosertest::key(VK_DOWN);
    choosertest::key(VK_RETURN);
  };
  d.onOk = [&](choosertest::ScriptedDlg& dlg) { png = dlg.snapshot("server"); };
  ASSERT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.m_nResult, dict::kEquivChosen);
  ASSERT_EQ(d.m_nIndex, 1);
  ASSERT_FALSE(png.empty());
  std::vector<std::string> rows = d.layout().rows;
  EXPECT_EQ(rows.back(), dict::kRegisterRow);
  choosertest::expectPicture(png, d, rows, 1);

  // What the view then does with the result.
  ASSERT_EQ(q_->SetWord(word, d.m_nIndex), 0);
  char changed[1024];
  editor::LONG n = sizeof changed;
  ASSERT_EQ(q_->GetTrnTxt(&n, changed), 0);
  EXPECT_NE(std::string(changed), english_);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ChooserServer, ABufferTooSmallForTheListGetsTheWholeStringsThatFit) {
  editor::LONG word = -1, count = 0, len = 0;
  std::vector<char> buf;
  ASSERT_TRUE(wordWithAlternatives("写真を見た。", &word, &buf, &count, &len)) << english_;
  std::vector<std::string> all = dict::equivSplitItems(buf.data(), static_cast<std::size_t>(len), count);
  // The same list into a buffer one byte short of it, guard bytes behind.
  editor::LONG capacity = len - 1;
  std::vector<char> small(static_cast<std::size_t>(capacity) + 16, '#');
  editor::LONG smallLen = capacity, smallCount = 0;
  ASSERT_GE(q_->GetWord(word, &smallCount, &smallLen, small.data()), 0);
  ASSERT_LE(smallLen, capacity);
  for (std::size_t i = static_cast<std::size_t>(capacity); i < small.size(); ++i) ASSERT_EQ(small[i], '#') << i;
  std::vector<std::string> got = dict::equivSplitItems(small.data(), static_cast<std::size_t>(smallLen), smallCount);
  ASSERT_EQ(static_cast<editor::LONG>(got.size()), smallCount);
  ASSERT_LT(got.size(), all.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], all[i]);
}

}  // namespace
