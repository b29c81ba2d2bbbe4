// The dictionary window on the class library, over the installed reference
// dictionaries: look-ups in both directions, previous and next headword,
// trimming, the empty word, the headword list and its history across
// openings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dict_ui/eiwa_waei_dlg.h"
#include "dict_ui/word_lists.h"
#include "platform/fs.h"
#include "dict_ui_test_util.h"
#include "test_env.h"

namespace {

using dictuitest::COwner;



// The dialog reports to this host when its window goes, and the counter lets a test check that
// both ways of closing, WM_CLOSE and a direct DestroyWindow, send the report.
struct Host : dict::CDicWindowHost {
  int gone = 0;
  void OnDictionaryWindowGone() override { ++gone; }
};

// Each test gets its own lookup, owner window and host. dlg_ is a plain pointer that doesn't own
// the dialog, so a test that closes the window itself must set it to null, or TearDown would read
// a deleted object.
class DictionaryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    std::string sys = dictuitest::InstallDir() + "/sys";
    if (!plat::fileExists(sys + "/eiwa.ewd") || !plat::fileExists(sys + "/waei.wed"))
      GTEST_SKIP() << "the reference dictionaries are not installed (scripts/setup builds them)";
    // The user path lies in the test's private folder, while the three reference paths point into
    // the installation.
    ASSERT_GE(lookup_.Open((sys + "/corpus").c_str(), (folders_.root() + "/user").c_str(), (sys + "/eseg").c_str(),
                           (sys + "/").c_str()),
              0);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    // TearDown runs even after a skipped SetUp, when dlg_ is still null. The dialog goes before
    // the window that owns it.
    if (dlg_ && dlg_->m_hWnd) dlg_->DestroyWindow();
    owner_.DestroyWindow();
    AfxSetDriven(FALSE);
  }
  dict::CEiwaWaeiDlg* Open() {
    dlg_ = new dict::CEiwaWaeiDlg(&owner_, &host_);
    EXPECT_TRUE(dlg_->Create(&owner_, &lookup_));
    return dlg_;
  }
  void Type(const char* word) { dlg_->GetDlgItem(1113)->SetWindowText(word); }
  // SendMessage returns after the command is handled, so the result text can be read on the next
  // line.
  void Press(UINT id) { dlg_->SendMessage(WM_COMMAND, id, 0); }

  testenv::PrivateFolders folders_;
  dict::CDicLookup lookup_{nullptr};
  COwner owner_;
  Host host_;
  dict::CEiwaWaeiDlg* dlg_ = nullptr;
};

TEST_F(DictionaryWindow, LooksUpBothDirectionsAndStepsThroughHeadwords) {
  Open();
  Type("  eat\t");
  Press(1125);
  std::string eat = dlg_->ResultText();
  EXPECT_NE(eat.find("eat"), std::string::npos) << eat;
  EXPECT_NE(eat.find("\r\n"), std::string::npos);
  EXPECT_EQ(dlg_->ComboText(), "eat");   // trimmed in the combo too
  EXPECT_EQ(lookup_.LastReferenceKind() & 0xF03, dict::kQueryEJ);
  Press(1127);
  std::string next = dlg_->ResultText();
  EXPECT_NE(next, eat);
  Press(1126);
  EXPECT_EQ(dlg_->ResultText(), eat);

  Type("食べる");
  Press(1125);
  std::string taberu = dlg_->ResultText();
  EXPECT_NE(taberu.find("食べる"), std::string::npos) << taberu;
  EXPECT_EQ(lookup_.LastReferenceKind() & 0xF03, dict::kQueryJE);
  // The newest look-up comes first. Stepping to the next headword and back added nothing to the
  // list.
  EXPECT_EQ(dlg_->HeadwordList(), (std::vector<std::string>{"食べる", "eat"}));
}

TEST_F(DictionaryWindow, AnEmptyWordAsksForOneAndAResultSelectionIsLookedUp) {
  Open();
  Type(" \t ");
  Press(1125);
  EXPECT_EQ(dlg_->ResultText(), "見出し語を指定して下さい。");
  EXPECT_TRUE(dlg_->HeadwordList().empty());
  // A word selected in the result text, with the focus there.
  Type("eat");
  Press(1125);
  std::string text = dlg_->ResultText();
  std::size_t at = text.find("eat");
  ASSERT_NE(at, std::string::npos);
  // Type changes the combo's text without moving the focus, so the selection in the result wins
  // over "ignored".
  dlg_->ResultEdit().SetFocus();
  dlg_->ResultEdit().SetSel(static_cast<int>(at), static_cast<int>(at + 3));
  Type("ignored");
  Press(1125);
  EXPECT_EQ(dlg_->ComboText(), "eat");
}

TEST_F(DictionaryWindow, ClosingReplacesTheHistoryAndTheNextWindowReopensTheList) {
  // The runs look up eat, drink and eat again, so the last one repeats a word already in the
  // history.
  for (int run = 0; run < 3; ++run) {
    Open();
    Type(run == 1 ? "drink" : "eat");
    Press(1125);
    std::vector<std::string> list = dlg_->HeadwordList();
    dlg_->SendMessage(WM_CLOSE);
    dlg_ = nullptr;   // deleted with its window
    // Each run closes two windows, and this check falls after the first of them: 1, 3, then 5.
    EXPECT_EQ(host_.gone, 2 * run + 1);   // the view is told each time
    EXPECT_EQ(lookup_.GetHistoryCount(), static_cast<int>(list.size()));
    Open();
    EXPECT_EQ(dlg_->HeadwordList(), list) << run;
    if (!list.empty()) {
      EXPECT_EQ(dlg_->ComboText(), list.front());
    }
    dlg_->DestroyWindow();
    dlg_ = nullptr;
  }
  EXPECT_EQ(lookup_.GetHistoryCount(), 2);   // eat and drink, not a growing list
  EXPECT_STREQ(lookup_.GetHistoryWord(1), "eat");
}

TEST_F(DictionaryWindow, ThirtyFourWordsLeaveThirtyThree) {
  Open();
  for (int i = 0; i < 34; ++i) {
    Type(("word" + std::to_string(i)).c_str());
    Press(1125);
  }
  ASSERT_EQ(dlg_->HeadwordList().size(), 33u);
  // With room for 33, the 34th word pushes out the oldest, word0.
  EXPECT_EQ(dlg_->HeadwordList().back(), "word1");
  auto* combo = static_cast<CComboBox*>(dlg_->GetDlgItem(1113));
  EXPECT_EQ(combo->GetCount(), 33);
}

}  // namespace
