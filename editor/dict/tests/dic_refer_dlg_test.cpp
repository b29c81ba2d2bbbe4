// The dictionary reference window over the real server and the installed
// dictionaries: look-ups, the missing and the empty headword, the history
// across openings, and looking up and registering a piece of the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict_entry/dent.h"
#include "dict_entry/entry_layout.h"
#include "dict_ui/dic_refer_dlg.h"
#include "editor_app/messages.h"
#include "platform/fs.h"
#include "server_dict.h"
#include "dict_ui_server_util.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using dictuitest::Boxes;
using dictuitest::COwner;



struct Host : dict::CDicReferHost {
  std::string history;
  std::vector<unsigned> commands;
  std::vector<std::string> words;   // the headword each registration got
  std::string& ReferHistory() override { return history; }
  void SendViewCommand(unsigned id) override {
    commands.push_back(id);
    if (id == 32800 && dict::theDicReferDlg) words.push_back(dict::theDicReferDlg->m_word);
  }
};


class ReferWindow : public ::testing::Test {
 protected:
  // Headless; the picture tests choose their backend.
  virtual void ChooseBackend() { ::unsetenv("DISPLAY"); }
  void SetUp() override {
    ChooseBackend();
    if (IsSkipped()) return;
    AfxSetDriven(TRUE);
    if (!plat::fileExists(dictuitest::InstallDir() + "/sys/jesys.jdc"))
      GTEST_SKIP() << "no installed dictionaries in " << dictuitest::InstallDir();
    dictuitest::StartServer(server_, folders_.root() + "/user");
    if (HasFatalFailure()) return;
    theEntryLayout.SetServer(&server_);
    editor::SetMessagePresenter(&boxes_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    if (dict::theDicReferDlg) dict::theDicReferDlg->DestroyWindow();
    owner_.DestroyWindow();
    editor::SetMessagePresenter(nullptr);
    theEntryLayout.SetServer(nullptr);
    dentFreeSchema();
    AfxSetDriven(FALSE);
  }
  dict::CDicReferDlg* Open() {
    dict::theDicReferDlg = new dict::CDicReferDlg(&owner_, &host_);
    EXPECT_TRUE(dict::theDicReferDlg->Create(&owner_));
    return dict::theDicReferDlg;
  }

  testenv::PrivateFolders folders_;
  denttest::ServerDict server_;
  COwner owner_;
  Host host_;
  Boxes boxes_;
};

// The reference window as a user meets it, headless and on a private Xvfb.
class ReferWindowOnScreen : public ReferWindow, public ::testing::WithParamInterface<bool> {
 protected:
  void ChooseBackend() override { UITEST_USE_BACKEND(x_, GetParam()); }
  uitest::Xvfb x_;
};

TEST_P(ReferWindowOnScreen, TheEntryOfEatingShowsInTheResultAndTheWindowKeepsItsFirstSize) {
  dict::CDicReferDlg* dlg = Open();
  dlg->ReferWord("食べる");
  ASSERT_NE(dlg->ResultText().find("eat"), std::string::npos) << dlg->ResultText();
  EXPECT_EQ(ui::usingX11(), GetParam());
  uitest::Image shot = uitest::snapshotNow(dlg->m_hWnd, folders_.root(), "refer-eat.png");
  ASSERT_TRUE(shot.ok());
  RECT r = uitest::clientInSnapshot(dlg->m_hWnd, dlg->GetDlgItem(1037)->m_hWnd);
  EXPECT_GT(shot.countDark(RECT{r.left + 2, r.top + 2, r.right - 20, r.top + 60}), 80);
  // Grown, the result follows; shrunk, the window keeps its first size.
  CRect outer, before, after;
  dlg->GetWindowRect(&outer);
  dlg->GetDlgItem(1037)->GetWindowRect(&before);
  dlg->MoveWindow(outer.left, outer.top, outer.Width() + 50, outer.Height() + 40);
  dlg->GetDlgItem(1037)->GetWindowRect(&after);
  EXPECT_EQ(after.Width(), before.Width() + 50);
  EXPECT_EQ(after.Height(), before.Height() + 40);
  dlg->MoveWindow(outer.left, outer.top, 20, 20);
  CRect small;
  dlg->GetWindowRect(&small);
  EXPECT_EQ(small.Size(), outer.Size());
  EXPECT_EQ(dlg->GetIcon(TRUE), AfxLoadIcon(128));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReferWindowOnScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

TEST_F(ReferWindow, LooksUpAndAnswersForMissingAndEmptyHeadwords) {
  dict::CDicReferDlg* dlg = Open();
  dlg->ReferWord(" 食べる ");
  std::string entry = dlg->ResultText();
  EXPECT_NE(entry.find("食べる"), std::string::npos) << entry;
  EXPECT_EQ(dlg->History(), std::vector<std::string>{"食べる"});
  dlg->ReferWord("ぬぬぬぬぬ");
  EXPECT_EQ(dlg->ResultText(), "この見出し語は辞書に登録されていません。");
  EXPECT_EQ(dlg->ComboText(), "ぬぬぬぬぬ");
  EXPECT_EQ(dlg->History(), std::vector<std::string>{"食べる"});   // only found words are kept
  dlg->ReferWord("  ");
  EXPECT_EQ(dlg->ResultText(), "見出し語を入力して下さい。");
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(ReferWindow, TheHistoryOutlivesTheWindowInOrder) {
  dict::CDicReferDlg* dlg = Open();
  dlg->ReferWord("食べる");
  dlg->ReferWord("飲む");
  dlg->ReferWord("食べる");
  EXPECT_EQ(dlg->History(), (std::vector<std::string>{"食べる", "飲む"}));
  dlg->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(dict::theDicReferDlg, nullptr);
  EXPECT_EQ(host_.history, "食べる\n飲む\n");
  dlg = Open();
  EXPECT_EQ(dlg->History(), (std::vector<std::string>{"食べる", "飲む"}));
}

TEST_F(ReferWindow, APieceOfTheResultIsLookedUpOrRegisteredWithinItsLimit) {
  dict::CDicReferDlg* dlg = Open();
  dlg->ReferWord("食べる");
  // 40 bytes of double-byte text in the result, selected.
  std::string forty = "あいうえおかきくけこさしすせそたちつてと";
  dlg->ResultEdit().SetWindowText(forty.c_str());
  dlg->ResultEdit().SetSel(0, 40);
  dlg->SendMessage(WM_COMMAND, 1047);
  EXPECT_EQ(dlg->ComboText(), forty.substr(0, 32));
  // Registration of a selection: its first 33 bytes are looked up, then
  // cut to 32 with the box; neither cut splits a character.
  dlg->ResultEdit().SetWindowText(("a" + forty).c_str());
  dlg->ResultEdit().SetSel(0, 41);
  dlg->SendMessage(WM_COMMAND, 1051);
  ASSERT_EQ(host_.words.size(), 1u);
  EXPECT_EQ(dlg->History().front(), ("a" + forty).substr(0, 33));
  EXPECT_EQ(host_.words[0], ("a" + forty).substr(0, 31));
  ASSERT_EQ(boxes_.texts.size(), 1u);
  // A typed headword over 32 bytes is cut to 32 with the information box.
  dlg->GetDlgItem(1022)->SetWindowText(forty.c_str());
  dlg->SendMessage(WM_COMMAND, 1029);
  ASSERT_EQ(host_.words.size(), 2u);
  EXPECT_EQ(host_.words[1], forty.substr(0, 32));
  ASSERT_EQ(boxes_.texts.size(), 2u);
  EXPECT_EQ(boxes_.texts[1], "全角16文字(半角32文字)以上は切り捨てられます。");
  EXPECT_EQ(dict::theRegistOwner, nullptr);
  EXPECT_EQ(dict::theRegistFromRefer, 1);
}

}  // namespace
