// The editor control as the program's view holds it, in one process and
// headless: owned by a window that posts the control's commands to itself
// as WM_COMMAND, its messages through the editor's message output, the
// program's menu resources. A right button released on text opens menu
// 146 with the items the control enables (the popup's picture shows them
// dark or grey), the chosen item comes back as the owner's command; during
// a run the control only beeps, and Escape asks for the stop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "editor_app/control_messages.h"
#include "menu_picture.h"
#include "message_double.h"
#include "platform/sjis.h"
#include "platform/ui/winuser.h"
#include "textlib/control/bilingual_edit.h"

namespace {

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 600, kH = 6 + 8 * 16;

// The view's part: run state, commands posted to its own window, a server
// client's number for the work file.
class PostingOwner : public CWnd, public textlib::BilingualOwner, public textlib::EditServer {
 public:
  int RunState() const override { return state; }
  void SendCommand(unsigned id) override { PostMessage(WM_COMMAND, id, 0); }
  textlib::EditServer* Server() override { return this; }
  long GetClientId() override { return 11; }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(static_cast<std::uintptr_t>(wParam)));
    return TRUE;
  }
  int state = 0;
  std::vector<unsigned> commands;
};

// Runs inside the popup's own loop: a posted message makes it take the
// popup's picture, then type the keys that choose in it.
class MenuPeeker : public CWnd {
 public:
  static constexpr UINT kPeek = WM_USER + 77;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kPeek) return CWnd::WindowProc(message, wParam, lParam);
    HWND popup = WindowFromPoint(at);
    ::UpdateWindow(popup);   // painted before its picture is taken
    char cls[32] = {};
    GetClassNameA(popup, cls, sizeof cls);
    popupClass = cls;
    shot = bridge::Snapshot(popup, png);
    for (char c : keys) ::PostMessage(0, WM_CHAR, static_cast<WPARAM>(c), 0);
    ::PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);   // nothing chosen: the menu goes
    return 0;
  }
  POINT at{};
  std::string png, keys, popupClass;
  bool shot = false;
};

class ControlMenu : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    textlib::edittest::UseWorkFolder(folders_.root());
    ASSERT_NO_FATAL_FAILURE(textlib::edittest::ShowInOwner(owner, edit, &messages, kW, kH));
    edit.SetText(1, "犬が走る。", 0);
    edit.SetText(1, "The dog runs.", 1);
    RECT rc{0, 0, 1, 1};
    ASSERT_TRUE(peeker.CreateEx(0, "WEditTestOwner", "", WS_POPUP, rc, nullptr, 0, nullptr));
    bridge::Pump();
  }
  void TearDown() override {
    peeker.DestroyWindow();
    edit.DestroyWindow();
    owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  // A right click on sentence 1's source; keys typed into the menu.
  void rightClick(const std::string& keys, const char* name) {
    const int x = edit.TextLeft(0) + 8, y = textlib::edittest::RowTop(1) + 8;
    peeker.keys = keys;
    peeker.png = folders_.root() + "/" + name;
    peeker.at = POINT{x + 10, y + 10};
    ClientToScreen(edit.m_hWnd, &peeker.at);
    peeker.PostMessage(MenuPeeker::kPeek, 0, 0);
    edit.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    bridge::Pump();
  }
  // The popup's item rows, enabled ones as 1, top to bottom.
  std::string itemInk() {
    std::vector<bool> on;
    menutest::MenuItemRows(uitest::Image(peeker.png), &on);
    std::string rows;
    for (bool b : on) rows += b ? '1' : '0';
    return rows;
  }

  editortest::RecordingPresenter presenter;
  editor::ControlMessages messages;
  PostingOwner owner;
  textlib::CBilingualEdit edit{&owner};
  MenuPeeker peeker;
};

// Rows: cut, copy, paste, phrase, not-translated phrase, the kinds,
// release, correspondence, choose translation, look-up, dictionaries.
TEST_F(ControlMenu, TheMenuShowsTheControlsItemsAndTheChosenOneReachesTheOwner) {
  rightClick("te", "caret.png");   // cut is grey: "t" chooses nothing; "e" the correspondence
  ASSERT_TRUE(peeker.shot);
  EXPECT_EQ(peeker.popupClass, "#32768");
  EXPECT_EQ(itemInk(), "00000101111");
  EXPECT_EQ(owner.commands, std::vector<unsigned>{textlib::kCmdCorrespondence});

  owner.commands.clear();
  edit.SelectText(1, 1, 2, 0);
  rightClick("s", "selection.png");   // inside the selection: it stays; phrase comes on
  EXPECT_EQ(itemInk(), "11011101111");
  EXPECT_EQ(owner.commands, std::vector<unsigned>{32779u});
  if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS")) {
    std::rename(peeker.png.c_str(), (std::string(keep) + "/control-menu-selection.png").c_str());
  }
}

// While the view runs a translation the right button, typing and the
// horizontal scroll bar only beep; Escape asks the view to stop the run.
TEST_F(ControlMenu, DuringARunTheControlOnlyBeepsAndEscapeAsksTheViewToStop) {
  for (int state : {1, 2, -1}) {
    owner.state = state;
    const int beeps = bridge::Beeps();
    peeker.popupClass.clear();
    rightClick("e", "busy.png");
    EXPECT_NE(peeker.popupClass, "#32768") << state;   // no popup under the point
    edit.SendMessage(WM_CHAR, 'a', 0);
    edit.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_GE(bridge::Beeps(), beeps + 3) << state;
    EXPECT_EQ(textlib::edittest::TextOf(edit, 1), "犬が走る。") << state;
    EXPECT_TRUE(owner.commands.empty()) << state;
  }
  edit.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  bridge::Pump();
  EXPECT_EQ(owner.commands, std::vector<unsigned>{textlib::kCmdStopTranslation});
}

// The control's messages as the editor shows them: status texts with their
// numbers, boxes with their style, an error code by its own text.
TEST_F(ControlMenu, TheControlsMessagesGoThroughTheEditorsOutput) {
  edit.SelectText(1, 1, 2, 0);
  ASSERT_EQ(edit.Cut(), 1);
  ASSERT_FALSE(presenter.statuses.empty());
  EXPECT_EQ(presenter.statuses.back(), editor::LoadEditorString(textlib::kMsgDeleted));
  messages.Status(40008, {3});
  EXPECT_EQ(presenter.statuses.back(), editor::MessageText(40008, {3}));
  messages.Box(textlib::kMsgJoinTooLong, editor::MB_ICONEXCLAMATION);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].text, editor::LoadEditorString(textlib::kMsgJoinTooLong));
  EXPECT_EQ(presenter.boxes[0].style, editor::MB_ICONEXCLAMATION);
  messages.Error(1234, 40216);   // no text of its own: the fall-back with the code
  ASSERT_EQ(presenter.boxes.size(), 2u);
  EXPECT_NE(presenter.boxes[1].text.find("1234"), std::string::npos) << plat::toUtf8(presenter.boxes[1].text);
}

}  // namespace
