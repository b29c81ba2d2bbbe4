// The example search window and the example registration dialog on the
// class library, over the installed example dictionaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dict_ui/exam_search_dlg.h"
#include "editor_app/messages.h"
#include "platform/fs.h"
#include "dict_ui_test_util.h"
#include "test_env.h"

namespace {

using dictuitest::Boxes;
using dictuitest::COwner;



struct Host : dict::CExamSearchHost {
  std::vector<unsigned> commands;
  void SendViewCommand(unsigned id) override { commands.push_back(id); }
  dict::ExampleTarget* Editor() override { return nullptr; }
};


class ExampleSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    std::string sys = dictuitest::InstallDir() + "/sys";
    if (!plat::fileExists(sys + "/corpus.cdt") || !plat::fileExists(sys + "/eseg.skd"))
      GTEST_SKIP() << "the example dictionaries are not installed (scripts/setup builds them)";
    ASSERT_GE(lookup_.Open((sys + "/corpus").c_str(), (folders_.root() + "/user").c_str(), (sys + "/eseg").c_str(),
                           (sys + "/").c_str()),
              0);
    editor::SetMessagePresenter(&boxes_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    dlg_.reset();
    owner_.DestroyWindow();
    editor::SetMessagePresenter(nullptr);
    AfxSetDriven(FALSE);
  }
  bool Enabled(int id) { return dlg_->GetDlgItem(id)->IsWindowEnabled(); }

  testenv::PrivateFolders folders_;
  dict::CDicLookup lookup_{nullptr};
  COwner owner_;
  Host host_;
  Boxes boxes_;
  std::unique_ptr<dict::CExamSearchDlg> dlg_;
};

TEST_F(ExampleSearch, SearchesPagesAndKeepsTheKeyHistory) {
  dlg_ = std::make_unique<dict::CExamSearchDlg>(&owner_, &host_);
  ASSERT_TRUE(dlg_->Create(&owner_, &lookup_));
  EXPECT_FALSE(Enabled(1126));
  EXPECT_FALSE(Enabled(1127));
  EXPECT_EQ(dlg_->SearchKey(""), -1);
  lookup_.ExampleList().SetPageSize(2);   // two examples a page, as the settings may ask
  ASSERT_EQ(dlg_->SearchKey(" school "), 0);
  EXPECT_EQ(dlg_->LastKeys(), "/school/");
  EXPECT_GT(dlg_->View().Lines().Count(), 4);
  ASSERT_GT(lookup_.ExampleList().GetPageCount(), 1);
  EXPECT_FALSE(Enabled(1126));
  EXPECT_TRUE(Enabled(1127));
  dlg_->SendMessage(WM_COMMAND, 1127);
  EXPECT_EQ(lookup_.ExampleList().CurrentPage(), 2);
  EXPECT_TRUE(Enabled(1126));
  EXPECT_GT(dlg_->View().Lines().Count(), 4);
  EXPECT_EQ(dlg_->KeyHistory(), (std::vector<std::string>{"/school/", "school"}));
  // With the viewer focused, only a selection the user made there is the
  // key: the caret alone searches nothing; a word double-clicked does.
  std::string before = dlg_->LastKeys();
  ::SetFocus(dlg_->View().hwnd());
  dlg_->SendMessage(WM_COMMAND, 1026);
  EXPECT_EQ(dlg_->LastKeys(), before);
  int english = 0;
  for (int n = 1; n <= dlg_->View().Lines().Count() && !english; ++n)
    if (dlg_->View().Lines().Item(n).kind == dict::kLineExamEnglish) english = n;
  ASSERT_GT(english, 0);
  ::SetFocus(dlg_->View().hwnd());
  ASSERT_TRUE(dlg_->View().SelectWord(english, 1));
  std::string word = dlg_->View().GetSelectedText();
  dlg_->SendMessage(WM_COMMAND, 1026);
  EXPECT_EQ(dlg_->KeyHistory().front().find(word) != std::string::npos || dlg_->ComboText() == word, true)
      << word;
  EXPECT_NE(dlg_->LastKeys(), before);
  // A typed key list is searched as it is; delimiters alone search nothing.
  ASSERT_EQ(dlg_->SearchKey("/school/student/"), 0);
  EXPECT_EQ(dlg_->LastKeys(), "/school/student/");
  ASSERT_EQ(dlg_->SearchKey("///"), 0);
  EXPECT_EQ(dlg_->LastKeys(), "/school/student/");
  // "schoo" only begins like "school": both stay in the history.
  dlg_->AddKeyHistory("schoo");
  std::vector<std::string> h = dlg_->KeyHistory();
  EXPECT_EQ(h.front(), "schoo");
  EXPECT_NE(std::find(h.begin(), h.end(), "school"), h.end());
  // The user button with an empty key asks the user dictionary alone.
  dlg_->GetDlgItem(1022)->SetWindowText("");
  dlg_->SendMessage(WM_COMMAND, 1139);
  EXPECT_EQ(lookup_.GetStatus() & 0xF02, dict::kQueryExamples | dict::kQueryUserOnly);
  // Cancel only hides it; the viewer's commands reach the view.
  dlg_->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_NE(dlg_->m_hWnd, 0u);
  EXPECT_FALSE(dlg_->IsWindowVisible());
  dlg_->OnViewCommand(32969);
  EXPECT_EQ(host_.commands, std::vector<unsigned>{32771});
  // Without an editor control nothing is inserted (and nothing breaks).
  dlg_->InsertExample("学校", "school");
}

TEST_F(ExampleSearch, RegistrationRefusesWhatItCannotStore) {
  dict::CExamRegistDlg dlg(&owner_);
  dlg.m_lookup = &lookup_;
  dlg.m_japanese = "学校へ行く。";
  ASSERT_TRUE(dlg.Create(dict::CExamRegistDlg::kTemplate, &owner_));
  EXPECT_FALSE(dlg.OkEnabled());   // no English yet
  dlg.GetDlgItem(1073)->SetWindowText("I go to 学校.");
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1073, EN_CHANGE), static_cast<LPARAM>(dlg.GetDlgItem(1073)->m_hWnd));
  EXPECT_TRUE(dlg.OkEnabled());
  dlg.SendMessage(WM_COMMAND, IDOK);
  ASSERT_EQ(boxes_.texts.size(), 1u);
  EXPECT_EQ(boxes_.texts[0], "英文に漢字等の２バイト文字か半角カナが含まれています。");
  EXPECT_NE(dlg.m_hWnd, 0u);
  std::string kana;
  for (int i = 0; i < 600; ++i) kana += "ｱ";
  dlg.GetDlgItem(1072)->SetWindowText(kana.c_str());
  dlg.GetDlgItem(1073)->SetWindowText("I go.");
  dlg.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(boxes_.texts.back(), "和文の半角カナ変換後のテキストサイズが大き過ぎます。");
  EXPECT_NE(dlg.m_hWnd, 0u);
  dlg.DestroyWindow();
}

}  // namespace
