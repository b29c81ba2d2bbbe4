// The registration dialog over the real server: the estimate and the forms
// the server inflects shown without another click, registrations into a
// temporary user dictionary that the next translation uses, and a failed
// store that keeps the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict_entry/dent.h"
#include "dict_entry/entry_buf.h"
#include "dict_entry/entry_layout.h"
#include "dict_ui/dic_edit_dlg.h"
#include "dict_ui/dic_regist_dlg.h"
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


class Server : public dict::RegistServer {
 public:
  denttest::ServerDict real;
  int failSetDict = 0;   // a code SetDict answers instead of storing
  int GetDictCode(int* len, char* b) override { return real.GetDictCode(len, b); }
  int ReferDict(const char* h, int* len, uint8_t* i) override { return real.ReferDict(h, len, i); }
  int GetDict(const char* h, int* len, uint8_t* i) override { return real.GetDict(h, len, i); }
  int SetDict(const char* h, const uint8_t* i, int len) override {
    return failSetDict ? failSetDict : real.SetDict(h, i, len);
  }
  int GetConjList(const char* k, const char* w, int* len, char* b) override { return real.GetConjList(k, w, len, b); }
  int DelDict(const char* h) override { return real.call(common::ServerDispid::DelDict, real.id, std::string(h)); }
};



class RegistDialog : public ::testing::Test {
 protected:
  // Headless; the picture tests choose their backend.
  virtual void ChooseBackend() { ::unsetenv("DISPLAY"); }
  void SetUp() override {
    ChooseBackend();
    if (IsSkipped()) return;
    AfxSetDriven(TRUE);
    if (!plat::fileExists(dictuitest::InstallDir() + "/sys/jesys.jdc"))
      GTEST_SKIP() << "no installed dictionaries in " << dictuitest::InstallDir();
    dictuitest::StartServer(server_.real, folders_.root() + "/user");
    if (HasFatalFailure()) return;
    boxes_.answer = editor::IDYES;
    editor::SetMessagePresenter(&boxes_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    dlg_.reset();
    owner_.DestroyWindow();
    editor::SetMessagePresenter(nullptr);
    dentFreeSchema();
    AfxSetDriven(FALSE);
  }
  dict::CDicRegistDlg* Open(const char* head, int pos) {
    dlg_ = std::make_unique<dict::CDicRegistDlg>(&owner_, head, pos, &server_);
    EXPECT_TRUE(dlg_->Create(dict::CDicRegistDlg::kTemplate, &owner_));
    return dlg_.get();
  }
  // Types into an edit and leaves it.
  void Enter(int id, const char* text) {
    CWnd* w = dlg_->GetDlgItem(id);
    w->SetWindowText(text);
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0x0200), static_cast<LPARAM>(w->m_hWnd));
  }
  std::string Reference(const char* head) {
    CDicEntryLayout layout;
    layout.SetServer(&server_);
    if (layout.Build(head, CDicEntryLayout::kReferAll | CDicEntryLayout::kFormDisplay) <= 0) return "";
    std::vector<char> buf(32000);
    layout.FormatReference(buf.data(), buf.size());
    return buf.data();
  }

  testenv::PrivateFolders folders_;
  Server server_;
  Boxes boxes_;
  COwner owner_;
  std::unique_ptr<dict::CDicRegistDlg> dlg_;
};

// The registration dialog as a user meets it, headless and on a private Xvfb.
class RegistDialogOnScreen : public RegistDialog, public ::testing::WithParamInterface<bool> {
 protected:
  void ChooseBackend() override { UITEST_USE_BACKEND(x_, GetParam()); }
  uitest::Xvfb x_;
};

TEST_P(RegistDialogOnScreen, EatShowsItsConjugationAndFormsWithoutAnotherClick) {
  Open("食べる", 1);
  Enter(1023, "eat");
  EXPECT_EQ(ui::usingX11(), GetParam());
  uitest::Image shot = uitest::snapshotNow(dlg_->m_hWnd, folders_.root(), "regist-eat.png");
  ASSERT_TRUE(shot.ok());
  HWND top = dlg_->m_hWnd;
  // The equivalent, the conjugation chosen (一段) and the four English forms carry text.
  for (int id : {1023, 1021, 1030, 1035, 1038, 1043}) {
    RECT r = uitest::clientInSnapshot(top, dlg_->GetDlgItem(id)->m_hWnd);
    EXPECT_GT(shot.countDark(RECT{r.left + 2, r.top + 2, r.left + 40, r.bottom - 2}), 12) << id;
  }
  // The headword field shows 食べる.
  RECT head = uitest::clientInSnapshot(top, dlg_->GetDlgItem(1027)->m_hWnd);
  EXPECT_GT(shot.countDark(RECT{head.left + 2, head.top + 2, head.left + 50, head.bottom - 2}), 30);
  EXPECT_EQ(dlg_->GetIcon(TRUE), AfxLoadIcon(128));
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistDialogOnScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

TEST_F(RegistDialog, AVerbShowsItsEstimateAndFormsAndRegisters) {
  Open("食べる", 1);
  std::vector<std::string> offered;
  for (int i : dlg_->ConjOffered()) offered.emplace_back(dict::kRegistConjNames[i]);
  EXPECT_EQ(offered, (std::vector<std::string>{"一段", "ラ行五段"}));
  EXPECT_STREQ(dict::kRegistConjNames[dlg_->SelectedConj()], "一段");
  EXPECT_EQ(dlg_->PosIndex(), 1);
  Enter(1023, "eat");
  EXPECT_EQ(dlg_->FormText(0), "ate");
  EXPECT_EQ(dlg_->FormText(1), "eaten");
  EXPECT_EQ(dlg_->FormText(2), "eating");
  EXPECT_EQ(dlg_->FormText(3), "eats");
  EXPECT_TRUE(dlg_->Visible(1131));
  EXPECT_FALSE(dlg_->Visible(1004));   // no countability for a verb
  dlg_->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(dlg_->m_hWnd, 0u) << "closed after the registration";
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
  // In the user dictionary now.
  std::vector<std::uint8_t> image(48000);
  int len = static_cast<int>(image.size());
  EXPECT_GE(server_.GetDict("食べる", &len, image.data()), 0);
}

// A noun of our own: its plural shows as soon as the equivalent is left, and
// the next translation uses it.
TEST_P(RegistDialogOnScreen, ANounOfOurOwnTranslatesAfterItsFirstRegistration) {
  Open("", 0);
  Enter(1027, "ぴよぽん");
  EXPECT_EQ(dlg_->PosIndex(), 0);
  EXPECT_TRUE(dlg_->Visible(1004));
  dlg_->CheckDlgButton(1004, 0);
  dlg_->CheckDlgButton(1009, 1);
  dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), 1);
  Enter(1023, "piyopon");
  EXPECT_EQ(dlg_->FormText(0), "piyopons");
  uitest::Image shot = uitest::snapshotNow(dlg_->m_hWnd, folders_.root(), "regist-noun.png");
  ASSERT_TRUE(shot.ok());
  // The headword, the equivalent and the plural carry text.
  for (int id : {1027, 1023, 1030}) {
    RECT r = uitest::clientInSnapshot(dlg_->m_hWnd, dlg_->GetDlgItem(id)->m_hWnd);
    EXPECT_GT(shot.countDark(RECT{r.left + 2, r.top + 2, r.left + 40, r.bottom - 2}), 12) << id;
  }
  dlg_->SendMessage(WM_COMMAND, IDOK);
  ASSERT_EQ(dlg_->m_hWnd, 0u);
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
  EXPECT_NE(Reference("ぴよぽん").find("piyopon"), std::string::npos);
  std::string english = server_.real.translate("ぴよぽんを食べる。");
  EXPECT_NE(english.find("piyopon"), std::string::npos) << english;
}

TEST_F(RegistDialog, AFailedStoreShowsTheErrorAndKeepsTheInput) {
  Open("食べる", 1);
  Enter(1023, "eat");
  server_.failSetDict = -1011;
  dlg_->SendMessage(WM_COMMAND, IDOK);
  EXPECT_NE(dlg_->m_hWnd, 0u) << "the dialog stays open";
  EXPECT_EQ(boxes_.texts.size(), 1u);
  CString eq;
  dlg_->GetDlgItemText(1023, eq);
  EXPECT_STREQ(eq.c_str(), "eat");
  // Refusals keep it open too: half-width katakana, no equivalent.
  server_.failSetDict = 0;
  dlg_->SetDlgItemText(1023, "ｲｰﾄ");
  dlg_->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(boxes_.texts.back(), "半角カナが使われています。\n辞書登録では半角カナは使えません。");
  dlg_->SetDlgItemText(1023, "");
  dlg_->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(boxes_.texts.back(), "訳語が入力されていません。");
  EXPECT_NE(dlg_->m_hWnd, 0u);
}

TEST_F(RegistDialog, TheEditDialogShowsTheFieldsAndTheEntryAndStoresTheText) {
  // A first sense registered, then the edit dialog opened from the fields.
  Open("食べる", 1);
  Enter(1023, "eat");
  dlg_->SendMessage(WM_COMMAND, IDOK);
  ASSERT_EQ(dlg_->m_hWnd, 0u);
  Open("食べる", 1);
  Enter(1023, "consume");
  std::unique_ptr<dict::CDicEditDlg> edit;
  dlg_->openEditDialog = [&](const std::string& text) {
    edit = std::make_unique<dict::CDicEditDlg>(dlg_.get(), "食べる", text, &server_);
    EXPECT_TRUE(edit->Create(dict::CDicEditDlg::kTemplate, dlg_.get()));
    return IDCANCEL;
  };
  dlg_->SendMessage(WM_COMMAND, 1133);
  ASSERT_TRUE(edit);
  std::string text = edit->Text();
  EXPECT_EQ(text.rfind("*\"食べる\"/V/UL/\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("consume"), std::string::npos) << text;
  EXPECT_NE(text.find("eat"), std::string::npos) << text;   // the entry as it stands
  EXPECT_TRUE(edit->SaveEnabled());
  // A fault stays in the status line with the dialog open.
  edit->GetDlgItem(1115)->SetWindowText("*食べる/V/UL/\r\n+ 1/HUM/が\r\n");
  edit->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(edit->Status(), "行の並び方がまちがっています。");
  EXPECT_NE(edit->m_hWnd, 0u);
  // A blank text cannot be stored.
  auto* e = edit->GetDlgItem(1115);
  e->SetWindowText(" \r\n　");
  edit->SendMessage(WM_COMMAND, MAKEWPARAM(1115, EN_CHANGE), static_cast<LPARAM>(e->m_hWnd));
  EXPECT_FALSE(edit->SaveEnabled());
  // The whole entry as text, stored.
  e->SetWindowText("*食べる/V/UL/\r\n  + 1/HUM/が 2/CON/ABS/を\r\n    = 1 \"devour\"/V/ 2\r\n");
  edit->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(edit->m_hWnd, 0u) << edit->Status();
  EXPECT_NE(Reference("食べる").find("devour"), std::string::npos);
}

}  // namespace
