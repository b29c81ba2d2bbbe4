// BRINDOSRV started by hand, run in this process through its application
// object over the real engine, headless and on a private Xvfb: frame, menu,
// tool bar, edit view and status bar, in the snapshot too ("CAP" after Caps
// Lock); Japanese typed through the IME; select all and the test command
// give the text, "------" and the engine's English; the about box; closing
// ends the program without a question. A thread timer plays the user inside
// the program's own message loop, with input injected along the real path.
//
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxext.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/ui/imm.h"
#include "server/app.h"
#include "server/engine_real.h"
#include "test_dic.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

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

void press(unsigned vk) {
  ui::injectKey(vk, true);
  ui::injectKey(vk, false);
}



// A child's window rectangle in the snapshot of its frame.
RECT inFrame(CWnd* frame, CWnd* child) {
  RECT fr, cr;
  ::GetWindowRect(frame->m_hWnd, &fr);
  ::GetWindowRect(child->m_hWnd, &cr);
  OffsetRect(&cr, -fr.left, -fr.top);
  return cr;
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

class ServerWindows : public ::testing::TestWithParam<bool> {
 protected:
  uitest::Xvfb x_;
};

TEST_P(ServerWindows, StartedByHandItShowsItsFrameAndTranslatesTheViewsText) {
  UITEST_USE_BACKEND(x_, GetParam());
  testenv::PrivateFolders folders;
  std::string install = folders.root() + "/install";
  ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install));
  ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, kServerKey, "TestFolder", install), plat::REG_OK);
  server::setEngineService(server::realEngineService());
  AfxSetDriven(TRUE);
  ASSERT_FALSE(GetKeyState(VK_CAPITAL) & 1);   // a process of its own starts with Caps Lock off

  const std::string sentence = "犬が走る。";
  std::string expected = engcliEnglish(folders.root(), install, sentence);
  ASSERT_FALSE(expected.empty());

  std::string title, capBefore, capAfter, typed, result, aboutCaption, aboutText;
  int buttons = 0, panes = 0, menus = 0;
  UINT getEnvState = 0;
  bool aboutClosed = false;
  uitest::Image before, after;
  RECT menuBand{}, toolBar{}, view{}, statusBar{};
  g_steps = {
      [&] {
        CFrameWnd* frame = static_cast<CFrameWnd*>(AfxGetMainWnd());
        if (!frame || !viewEdit()) return false;
        // Until the first idle update the status bar shows every indicator.
        auto* shown = static_cast<CStatusBar*>(frame->GetDlgItem(AFX_IDW_STATUS_BAR));
        if (shown && !shown->GetPaneText(3).IsEmpty() && !(GetKeyState(VK_NUMLOCK) & 1)) return false;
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
        before = uitest::snapshotNow(frame->m_hWnd, folders.root(), "server-before.png");
        RECT client;
        ::GetClientRect(frame->m_hWnd, &client);
        toolBar = bar ? inFrame(frame, bar) : RECT{};
        statusBar = sb ? inFrame(frame, sb) : RECT{};
        view = inFrame(frame, viewEdit());
        POINT o{0, 0};
        ::ClientToScreen(frame->m_hWnd, &o);
        RECT fr;
        ::GetWindowRect(frame->m_hWnd, &fr);
        menuBand = RECT{o.x - fr.left, o.y - fr.top, o.x - fr.left + client.right, toolBar.top};
        // The IME hands over the sentence; then Caps Lock.
        ui::injectImeResult(sentence.c_str());
        press(VK_CAPITAL);
        return true;
      },
      [&] {
        // The idle update has shown the indicator.
        auto* sb = static_cast<CStatusBar*>(AfxGetMainWnd()->GetDlgItem(AFX_IDW_STATUS_BAR));
        if (sb->GetPaneText(2).IsEmpty()) return false;
        after = uitest::snapshotNow(AfxGetMainWnd()->m_hWnd, folders.root(), "server-after.png");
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
        uitest::snapshotNow(box->m_hWnd, folders.root(), "server-about.png");
        press(VK_RETURN);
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
  EXPECT_EQ(ui::usingX11(), GetParam());

  // What the user saw: the menu bar's titles, the tool bar's images, the
  // typed text in the view, and "CAP" in the status bar only after Caps Lock.
  ASSERT_TRUE(before.ok());
  ASSERT_TRUE(after.ok());
  ASSERT_GT(menuBand.bottom - menuBand.top, 10);
  EXPECT_GT(before.countDark(menuBand), 100);
  EXPECT_GT(before.countDark(RECT{toolBar.left, toolBar.top + 2, toolBar.left + 60, toolBar.bottom}), 40);
  RECT viewText{view.left + 4, view.top, view.left + 120, view.top + 20};   // past the caret
  EXPECT_EQ(before.countDark(viewText), 0);
  EXPECT_GT(after.countDark(viewText), 40);
  int mid = (statusBar.left + statusBar.right) / 2;
  RECT indicators{mid, statusBar.top + 2, statusBar.right, statusBar.bottom - 1};
  EXPECT_GT(after.countDark(indicators), before.countDark(indicators) + 20);
  // The message pane shows the same idle text in both.
  RECT message{statusBar.left, statusBar.top + 2, statusBar.left + 80, statusBar.bottom - 1};
  EXPECT_GT(before.countDark(message), 20);
  EXPECT_EQ(before.countDark(message), after.countDark(message));
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerWindows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace
