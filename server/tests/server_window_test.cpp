// BRINDOSRV started by hand, run in this process through its application
// object over the real engine: frame, menu, tool bar, edit view and status
// bar; Japanese typed through the IME; select all and the test command give
// the text, "------" and the engine's English; the about box; closing ends
// the program without a question. A thread timer plays the user inside the
// program's own message loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxext.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "server/app.h"
#include "server/engine_real.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

constexpr const char* kServerKey = "Software\\Welm\\PC-Quillon/je\\QLNSRV";

// What the user does, one step per timer tick; a step returns false to be
// tried again at the next tick.
std::vector<std::function<bool()>> g_steps;
size_t g_step = 0;
int g_ticks = 0;

void CALLBACK_tick(HWND, unsigned, std::uintptr_t, std::uint32_t) {
  if (++g_ticks > 1500) {   // 30 s: give up rather than hang
    ADD_FAILURE() << "stuck at step " << g_step;
    PostQuitMessage(3);
    return;
  }
  if (g_step < g_steps.size() && g_steps[g_step]()) ++g_step;
}

CEdit* viewEdit() {
  CFrameWnd* frame = static_cast<CFrameWnd*>(AfxGetMainWnd());
  CView* view = frame ? frame->GetActiveView() : nullptr;
  return view && view->IsKindOf(RUNTIME_CLASS(CEditView)) ? &static_cast<CEditView*>(view)->GetEditCtrl() : nullptr;
}

std::string engcliEnglish(const std::string& root, const std::string& install, const std::string& sentence) {
  std::string file = root + "/sentence.txt";
  EXPECT_TRUE(plat::writeFileAtomic(file, sentence + "\n"));
  testenv::Child c;
  EXPECT_TRUE(c.start(testenv::program("engcli"), {"translate", "--sjis", "--install", install, "-f", file}));
  std::string out = c.readAll(60000);
  EXPECT_EQ(c.wait(10000), 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(ServerWindows, StartedByHandItShowsItsFrameAndTranslatesTheViewsText) {
  testenv::PrivateFolders folders;
  std::string install = folders.root() + "/install";
  ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install));
  ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, kServerKey, "TestFolder", install), plat::REG_OK);
  server::setEngineService(server::realEngineService());
  AfxSetDriven(TRUE);
  AfxSetKeyState(VK_CAPITAL, false, false);

  const std::string sentence = "犬が走る。";
  std::string expected = engcliEnglish(folders.root(), install, sentence);
  ASSERT_FALSE(expected.empty());

  std::string title, capBefore, capAfter, typed, result, aboutCaption, aboutText;
  int buttons = 0, panes = 0, menus = 0;
  UINT getEnvState = 0;
  bool aboutClosed = false;
  g_steps = {
      [&] {
        CFrameWnd* frame = static_cast<CFrameWnd*>(AfxGetMainWnd());
        if (!frame || !viewEdit()) return false;
        CString t;
        frame->GetWindowText(t);
        title = t.str();
        auto* bar = static_cast<CToolBar*>(frame->GetDlgItem(AFX_IDW_TOOLBAR));
        auto* sb = static_cast<CStatusBar*>(frame->GetDlgItem(AFX_IDW_STATUS_BAR));
        buttons = bar ? bar->GetCount() : -1;
        panes = sb ? sb->GetCount() : -1;
        capBefore = sb ? sb->GetPaneText(2).str() : "?";
        menus = frame->GetMenu() ? frame->GetMenu()->GetMenuItemCount() : -1;
        CMenu* test = frame->GetMenu() ? frame->GetMenu()->GetSubMenu(3) : nullptr;
        if (test) frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(test), 3);
        getEnvState = test ? test->GetMenuState(32772, MF_BYCOMMAND) : 0;
        // The IME hands over each character of the sentence.
        for (size_t i = 0; i + 1 < sentence.size(); i += 2)
          PostMessage(0, WM_IME_CHAR, (static_cast<unsigned char>(sentence[i]) << 8) | static_cast<unsigned char>(sentence[i + 1]), 0);
        PostMessage(0, WM_KEYDOWN, VK_CAPITAL, 0);
        PostMessage(0, WM_KEYUP, VK_CAPITAL, 0);
        return true;
      },
      [&] {
        auto* sb = static_cast<CStatusBar*>(AfxGetMainWnd()->GetDlgItem(AFX_IDW_STATUS_BAR));
        capAfter = sb->GetPaneText(2).str();
        CString t;
        viewEdit()->GetWindowText(t);
        typed = t.str();
        AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
        AfxGetMainWnd()->PostMessage(WM_COMMAND, 32771);
        return true;
      },
      [&] {
        CString t;
        viewEdit()->GetWindowText(t);
        result = t.str();
        AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_APP_ABOUT);
        return true;
      },
      [&] {
        // Inside the box's own loop.
        CWnd* box = CWnd::GetFocus() ? CWnd::GetFocus()->GetParent() : nullptr;
        if (!box || !box->IsKindOf(RUNTIME_CLASS(CDialog))) return false;
        CString c;
        box->GetWindowText(c);
        aboutCaption = c.str();
        if (CWnd* label = box->GetDlgItem(-1)) {
          label->GetWindowText(c);
          aboutText = c.str();
        }
        PostMessage(0, WM_KEYDOWN, VK_RETURN, 0);
        return true;
      },
      [&] {
        CWnd* f = CWnd::GetFocus();
        if (f && f->GetParent() && f->GetParent()->IsKindOf(RUNTIME_CLASS(CDialog))) return false;
        aboutClosed = AfxGetMainWnd()->IsWindowEnabled();
        AfxGetMainWnd()->PostMessage(WM_CLOSE);
        return true;
      },
  };
  SetTimer(0, 0, 20, CALLBACK_tick);
  char arg0[] = "vexa1je3.srv";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(server::RunServer(1, argv), 0);
  EXPECT_EQ(g_step, g_steps.size());

  EXPECT_EQ(title, "無題 - PC-QuillonJE");
  EXPECT_EQ(menus, 5);
  EXPECT_EQ(buttons, 10);
  EXPECT_EQ(panes, 5);
  EXPECT_EQ(getEnvState & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(capBefore, "");
  EXPECT_EQ(capAfter, "CAP");
  EXPECT_EQ(typed, sentence);
  EXPECT_EQ(result, sentence + "\r\n------\r\n" + expected);
  EXPECT_EQ(aboutCaption, "ﾊﾞｰｼﾞｮﾝ情報(brindosrv)");
  EXPECT_EQ(aboutText, "brindosrv Version 1.0");
  EXPECT_TRUE(aboutClosed);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

}  // namespace
