// What the tests of the view's dictionary and correspondence commands share:
// a real server on the installed dictionaries with a user dictionary of the
// test's own, a view window with the editor control filling it, and a host
// that keeps each sentence's translation information as the control would.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dict/chooser.h"
#include "dict_entry/dent.h"
#include "editor_app/settings.h"
#include "editor_app/view_tools.h"
#include "message_double.h"
#include "platform/fs.h"
#include "quillsrv_env.h"
#include "test_env.h"

namespace viewtest {

inline std::string InstallDir() {
  const char* bin = std::getenv("WELM_TEST_BIN");
  return std::string(bin ? bin : ".") + "/../install";
}

struct Info {
  std::vector<std::uint8_t> block, marksIn, marksOut;
};

class Host : public editor::ViewToolsHost {
 public:
  CWnd* view = nullptr;
  textlib::WEdit* edit = nullptr;
  editor::Quillsrv* server = nullptr;
  std::vector<unsigned> sent, posted;
  std::map<unsigned, std::function<void()>> commands;   // what a sent command does
  std::map<std::uint32_t, Info> infos;
  int modified = 0;

  CWnd* ViewWindow() override { return view; }
  textlib::WEdit* Editor() override { return edit; }
  editor::Quillsrv* Server() override { return server; }
  void SendViewCommand(unsigned id) override {
    sent.push_back(id);
    if (commands.count(id)) commands[id]();
  }
  void PostViewCommand(unsigned id) override { posted.push_back(id); }
  int LoadSentenceInfo(std::uint32_t s, std::int16_t* kind, long* length, std::uint8_t* info, std::uint8_t* in,
                       std::uint8_t* out) override {
    *kind = 0;
    *length = 0;
    auto it = infos.find(s);
    if (it == infos.end()) return 0;
    *length = static_cast<long>(it->second.block.size());
    std::memcpy(info, it->second.block.data(), it->second.block.size());
    std::memcpy(in, it->second.marksIn.data(), editor::kMarksBytes);
    std::memcpy(out, it->second.marksOut.data(), editor::kMarksBytes);
    return 0;
  }
  int StoreSentenceInfo(std::uint32_t s, long length, const std::uint8_t* info, const std::uint8_t* in,
                        const std::uint8_t* out) override {
    if (length <= 0) {
      infos.erase(s);
      return 0;
    }
    Info& i = infos[s];
    i.block.assign(info, info + length);
    i.marksIn.assign(in, in + editor::kMarksBytes);
    i.marksOut.assign(out, out + editor::kMarksBytes);
    return 0;
  }
  void SetDocumentModified() override { ++modified; }
};

// A view window of w x h with the control filling it, a server client on the
// installed dictionaries plus a fresh user dictionary, and the commands.
class ViewFixture : public ::testing::Test {
 protected:
  // Headless unless onX (the caller has started a private X server).
  void SetUpView(bool onX = false, int w = 800, int h = 300) {
    if (!onX) ::unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    if (!plat::fileExists(InstallDir() + "/sys/jesys.jdc"))
      GTEST_SKIP() << "no installed dictionaries in " << InstallDir() << " (scripts/setup builds them)";
    ASSERT_NO_FATAL_FAILURE(editortest::registerServer("vexa1je3.srv"));
    const std::string bin = folders_.root() + "/bin";
    ASSERT_TRUE(plat::makeDirs(bin));
    ASSERT_EQ(symlink(testenv::program("vexa1je3.srv").c_str(), (bin + "/vexa1je3.srv").c_str()), 0);
    q_ = std::make_unique<editor::Quillsrv>(editortest::optionsIn(bin));
    ASSERT_TRUE(q_->IsConnected());
    ASSERT_EQ(q_->Init(InstallDir().c_str(), 60000), 0);
    userDic_ = folders_.root() + "/user";
    ASSERT_GE(q_->SetDictName(("S\tW" + userDic_).c_str(), 1), 0);
    editor::theSettings.m_root = InstallDir() + "/";
    editor::theSettings.m_hasWriteDictionary = 1;
    editor::theSettings.m_useLearn = 1;
    ASSERT_TRUE(view_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0));
    ASSERT_NE(edit_.Create(&view_, 0x12FE, 0, 0, 0, 0), 0u);
    RECT rc{};
    view_.GetClientRect(&rc);
    edit_.MoveWindow(0, 0, rc.right, rc.bottom);
    edit_.RecalcLayout();
    host_.view = &view_;
    host_.edit = &edit_;
    host_.server = q_.get();
    dentFreeSchema();
    dict_ = std::make_unique<editor::ViewDictCommands>(&host_);
    ASSERT_GE(dict_->OpenLookup(InstallDir() + "/", InstallDir() + "/"), 0);
    corr_ = std::make_unique<editor::ViewCorrespondence>(&host_);
    corr_->showDictionary = [this](const char* w) { dict_->ShowDictionaryDialog(w); };
  }
  void TearDown() override {
    corr_.reset();
    dict_.reset();
    edit_.DestroyWindow();
    view_.DestroyWindow();
    q_.reset();
    dentFreeSchema();
    AfxSetDriven(FALSE);
  }
  // Sentence s holds the Japanese and the server's English, with the
  // information the server gives for it kept as a run keeps it.
  std::string Translate(std::uint32_t s, const char* ja) {
    while (edit_.GetSentenceCount() < static_cast<int>(s)) edit_.InsertSentence(edit_.GetSentenceCount(), "", "");
    edit_.SetText(s, ja, 0);
    char out[1024] = {};
    editor::LONG len = sizeof out;
    EXPECT_EQ(q_->TranslateSimple(0, ja, &len, out, nullptr, 0), 0);
    edit_.SetText(s, out, 1);
    edit_.SetSentenceStatus(s, 0);
    std::vector<std::uint8_t> info(editor::kInfoBytes);
    std::uint8_t marks[editor::kMarksBytes] = {};
    editor::LONG infoLen = static_cast<editor::LONG>(info.size());
    EXPECT_GE(q_->GetInfo(&infoLen, info.data(), marks), 0);
    host_.StoreSentenceInfo(s, infoLen, info.data(), marks, marks);
    corr_->SetActiveSentence(s);
    return out;
  }
  std::string Side(std::uint32_t s, int side) { return editor::EditorSideText(edit_, s, side); }
  void Select(std::uint32_t s, int from, int to, int side) {
    textlib::SelectionPoint a{s, static_cast<std::uint16_t>(from), static_cast<std::int16_t>(side)};
    textlib::SelectionPoint b{s, static_cast<std::uint16_t>(to), static_cast<std::int16_t>(side)};
    edit_.MoveCaret(s, to + 1, side);
    edit_.Layout()->SetSelection(a, b, 0);
  }
  std::uint16_t State() { return editor::EditorSelectionState(edit_); }

  testenv::PrivateFolders folders_;
  editortest::RecordingPresenter boxes_;
  std::unique_ptr<editor::Quillsrv> q_;
  std::string userDic_;
  CWnd view_;
  textlib::WEdit edit_;
  Host host_;
  std::unique_ptr<editor::ViewDictCommands> dict_;
  std::unique_ptr<editor::ViewCorrespondence> corr_;
};

}  // namespace viewtest
