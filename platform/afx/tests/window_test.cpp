// The class library's windows as a user meets them: a dialog from a template
// filled in with injected keys, text, IME text and clicks, its snapshot
// checked where each control must show its state, headless and on a private
// Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "afx_test_support.h"
#include "form_dialog.h"
#include "platform/afx/afxcmn.h"
#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxext.h"
#include "platform/fs.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/imm.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using namespace afxtest;

// The user, one step per tick of a thread timer: a tick comes only when the
// queue holds no input, so each step sees what the last one did. A step
// returns false to be tried again.
std::vector<std::function<bool()>> g_steps;
size_t g_step = 0;
int g_ticks = 0;

void tick(HWND, unsigned, std::uintptr_t, std::uint32_t) {
  if (++g_ticks > 1000) {
    ADD_FAILURE() << "stuck at step " << g_step;
    g_ticks = 0;
    ++g_step;
    if (CWnd* f = CWnd::GetFocus()) f->GetTopLevelParent()->PostMessage(WM_COMMAND, IDCANCEL);
    return;
  }
  if (g_step < g_steps.size() && g_steps[g_step]()) ++g_step;
}

void press(unsigned vk) {
  ui::injectKey(vk, true);
  ui::injectKey(vk, false);
}

void clickAt(CWnd* w, int x, int y) {
  ui::injectMouse(w->m_hWnd, WM_LBUTTONDOWN, x, y);
  ui::injectMouse(w->m_hWnd, WM_LBUTTONUP, x, y);
}

int focusId() { return CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : -1; }

// A control's client rectangle in the snapshot of its top window.
RECT inSnapshot(CWnd* top, CWnd* control) {
  RECT wr, cr;
  ::GetWindowRect(top->m_hWnd, &wr);
  ::GetClientRect(control->m_hWnd, &cr);
  POINT o{0, 0};
  ::ClientToScreen(control->m_hWnd, &o);
  OffsetRect(&cr, o.x - wr.left, o.y - wr.top);
  return cr;
}




class DialogOnScreen : public afxtest::AfxTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    g_steps.clear();
    g_step = 0;
    g_ticks = 0;
  }
  void TearDown() override {
    afxtest::pump();
    AfxTest::TearDown();
  }
  uitest::Xvfb x_;
};

TEST_P(DialogOnScreen, KeysTextImeAndClicksFillTheFormTheSnapshotShowsItAndARangeErrorKeepsItOpen) {
  UITEST_USE_BACKEND(x_, GetParam());
  CFormDlg dlg;
  std::string dir = folders_.root();
  int boxDark = -1;
  bool openAfterBox = false;
  int numberSelEnd = -1;
  uitest::Image form, dropped;
  int droppedRows = 0;
  RECT nameR{}, radioA{}, radioC{}, checkR{}, comboR{}, listR{}, okR{};
  CString nameShown, numberShown;
  g_steps = {
      [&] {
        if (focusId() != kName) return false;
        ui::injectText("ab");
        ui::injectImeResult("日本");
        return true;
      },
      [&] { press(VK_TAB); return true; },
      [&] {
        if (focusId() != kNumber) return false;
        press(VK_BACK);   // the selected "10" goes
        return true;
      },
      [&] {
        ui::injectText("150");
        return true;
      },
      [&] { press(VK_TAB); return true; },
      [&] {
        if (focusId() != kRadioA) return false;
        press(VK_DOWN);   // radio B
        return true;
      },
      [&] {
        clickAt(dlg.GetDlgItem(kRadioC), 4, 4);
        return true;
      },
      [&] { press(VK_TAB); return true; },
      [&] {
        if (focusId() != kCheck) return false;
        press(VK_SPACE);
        return true;
      },
      [&] { press(VK_TAB); return true; },
      [&] {
        if (focusId() != kCombo) return false;
        clickAt(dlg.GetDlgItem(kCombo), 10, 5);   // opens its list
        return true;
      },
      [&] {
        // Inside the list's own loop: its three items, 受身 clicked.
        HWND h = FindWindow("ComboLBox", nullptr);
        if (!h) return false;
        CWnd* list = CWnd::FromHandle(h);
        dropped = uitest::snapshotNow(h, dir, "combo-list.png");
        CRect c;
        list->GetClientRect(&c);
        droppedRows = c.Height();
        clickAt(list, 10, c.Height() / 3 + c.Height() / 6);
        return true;
      },
      [&] {
        // The second item by a click, then the first by a key.
        clickAt(dlg.GetDlgItem(kList), 10, 20);
        return true;
      },
      [&] {
        if (focusId() != kList || static_cast<CListBox*>(dlg.GetDlgItem(kList))->GetCurSel() != 1) return false;
        press(VK_UP);
        return true;
      },
      [&] {
        form = uitest::snapshotNow(dlg.m_hWnd, dir, "form.png");
        nameR = inSnapshot(&dlg, dlg.GetDlgItem(kName));
        radioA = inSnapshot(&dlg, dlg.GetDlgItem(kRadioA));
        radioC = inSnapshot(&dlg, dlg.GetDlgItem(kRadioC));
        checkR = inSnapshot(&dlg, dlg.GetDlgItem(kCheck));
        comboR = inSnapshot(&dlg, dlg.GetDlgItem(kCombo));
        listR = inSnapshot(&dlg, dlg.GetDlgItem(kList));
        okR = inSnapshot(&dlg, dlg.GetDlgItem(IDOK));
        dlg.GetDlgItem(kName)->GetWindowText(nameShown);
        dlg.GetDlgItem(kNumber)->GetWindowText(numberShown);
        press(VK_RETURN);   // OK: 150 is out of range
        return true;
      },
      [&] {
        // The box is up: the focus is in another top window.
        CWnd* f = CWnd::GetFocus();
        if (!f || f->GetTopLevelParent() == &dlg) return false;
        uitest::Image box = uitest::snapshotNow(f->GetTopLevelParent()->m_hWnd, dir, "range-box.png");
        boxDark = box.ok() ? box.countDark(RECT{0, 0, box.width(), box.height()}) : -1;
        press(VK_RETURN);
        return true;
      },
      [&] {
        CWnd* f = CWnd::GetFocus();
        if (!f || f->GetTopLevelParent() != &dlg) return false;
        openAfterBox = ::IsWindow(dlg.m_hWnd) && focusId() == kNumber;
        int s = 0;
        static_cast<CEdit*>(f)->GetSel(s, numberSelEnd);
        ui::injectText("42");   // replaces the selected number
        return true;
      },
      [&] { press(VK_RETURN); return true; },
  };
  UINT_PTR timer = SetTimer(0, 0, 10, tick);
  int result = dlg.DoModal();
  KillTimer(0, timer);
  EXPECT_EQ(g_step, g_steps.size());
  EXPECT_EQ(ui::usingX11(), GetParam());

  EXPECT_EQ(result, IDOK);
  expectFilledForm(dlg, afxtest::boxes);
  EXPECT_STREQ(nameShown, "ab日本");
  EXPECT_STREQ(numberShown, "150");   // Tab selects the whole number, Backspace takes it
  EXPECT_TRUE(openAfterBox);
  EXPECT_EQ(numberSelEnd, 3);
  EXPECT_GT(boxDark, 50);   // the box's text and button

  // The open list: three rows of text, the chosen one not yet highlighted.
  ASSERT_TRUE(dropped.ok());
  ASSERT_GT(droppedRows, 30);
  for (int row = 0; row < 3; ++row)
    EXPECT_GT(dropped.countDark(RECT{2, 1 + row * droppedRows / 3, 40, 1 + (row + 1) * droppedRows / 3}), 20) << row;

  ASSERT_TRUE(form.ok());
  const COLORREF window = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_BTNFACE);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // The dialog is the face colour between its controls.
  EXPECT_EQ(form.at(okR.left - 4, okR.top + 2), face);
  // The name: ink in the left part of the edit, the window colour after it.
  int nameW = nameR.right - nameR.left;
  EXPECT_GT(form.countDark(RECT{nameR.left, nameR.top, nameR.left + nameW / 3, nameR.bottom}), 20);
  EXPECT_EQ(form.countNot(RECT{nameR.left + nameW / 2, nameR.top, nameR.right, nameR.bottom}, window), 0);
  // Radio C holds the dot, radio A does not; both show their labels.
  auto dotOf = [&](const RECT& r) {
    int cy = (r.top + r.bottom) / 2;
    return form.countDark(RECT{r.left + 4, cy - 2, r.left + 9, cy + 3});
  };
  EXPECT_GT(dotOf(radioC), 10);
  EXPECT_EQ(dotOf(radioA), 0);
  EXPECT_GT(form.countDark(RECT{radioA.left + 16, radioA.top, radioA.right, radioA.bottom}), 5);
  // The check box is ticked and labelled.
  {
    int cy = (checkR.top + checkR.bottom) / 2;
    EXPECT_GT(form.countDark(RECT{checkR.left + 2, cy - 5, checkR.left + 11, cy + 6}), 8);
    EXPECT_GT(form.countDark(RECT{checkR.left + 16, checkR.top, checkR.right, checkR.bottom}), 20);
  }
  // The combo shows 受身 in its field and its drop arrow at the right.
  EXPECT_GT(form.countDark(RECT{comboR.left + 3, comboR.top + 3, comboR.left + 40, comboR.bottom - 3}), 20);
  EXPECT_GT(form.countDark(RECT{comboR.right - 18, comboR.top + 3, comboR.right - 2, comboR.bottom - 3}), 5);
  // The list: the first item selected (the highlight), the second plain.
  int listMid = listR.left + (listR.right - listR.left) / 2;
  EXPECT_GT(form.countIs(RECT{listMid, listR.top + 1, listR.right - 2, listR.top + 10}, highlight), 30);
  EXPECT_EQ(form.countIs(RECT{listR.left, listR.top + 30, listR.right, listR.bottom}, highlight), 0);
  EXPECT_GT(form.countDark(RECT{listR.left, listR.top + 17, listR.left + 20, listR.top + 32}), 5);
  // OK is the default button: a dark frame round a raised face.
  EXPECT_EQ(form.countDark(RECT{okR.left, (okR.top + okR.bottom) / 2, okR.left + 1, (okR.top + okR.bottom) / 2 + 1}), 1);
  EXPECT_EQ(form.at((okR.left + okR.right) / 2, okR.top + 3), face);
  EXPECT_GT(form.countDark(RECT{okR.left + 5, okR.top + 3, okR.right - 5, okR.bottom - 3}), 10);
}

// A frame of the test resources' menu 128 and tool bar 128; "getenv"
// (32772) is greyed by its update handler.
int g_tests = 0, g_getenvs = 0;

class CBarFrame : public CFrameWnd {
 public:
  CToolBar bar;
  CStatusBar status;
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!bar.Create(this) || !bar.LoadToolBar(128)) return -1;
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_FLYBY);
    static const UINT panes[] = {ID_SEPARATOR};
    if (!status.Create(this) || !status.SetIndicators(panes, 1)) return -1;
    return 0;
  }
  void OnTest() { ++g_tests; }
  void OnGetenv() { ++g_getenvs; }
  void OnUpdateGetenv(CCmdUI* ui) { ui->Enable(FALSE); }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(32771, OnTest)
  ON_COMMAND(32772, OnGetenv)
  ON_UPDATE_COMMAND_UI(32772, OnUpdateGetenv)
END_MESSAGE_MAP()

TEST_P(DialogOnScreen, TheMenuBarAndTheToolBarAreClickedAndAGreyedCommandDoesNothing) {
  UITEST_USE_BACKEND(x_, GetParam());
  g_tests = g_getenvs = 0;
  std::string dir = folders_.root();
  CBarFrame frame;
  ASSERT_TRUE(frame.LoadFrame(128, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  frame.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
  uitest::pump();
  CRect test, getenv;
  frame.bar.GetItemRect(frame.bar.CommandToIndex(32771), &test);
  frame.bar.GetItemRect(frame.bar.CommandToIndex(32772), &getenv);
  clickAt(&frame.bar, test.CenterPoint().x, test.CenterPoint().y);
  clickAt(&frame.bar, getenv.CenterPoint().x, getenv.CenterPoint().y);
  uitest::pump();
  EXPECT_EQ(g_tests, 1);
  EXPECT_EQ(g_getenvs, 0);
  // Fly-by: the button under the mouse has its prompt on the status bar.
  CString idle = frame.status.GetPaneText(0);
  ui::injectMouse(frame.bar.m_hWnd, WM_MOUSEMOVE, test.CenterPoint().x, test.CenterPoint().y);
  uitest::pump();
  EXPECT_STREQ(frame.status.GetPaneText(0), "テスト");
  ui::injectMouse(frame.bar.m_hWnd, WM_MOUSEMOVE, getenv.right + 40, getenv.CenterPoint().y);
  uitest::pump();
  EXPECT_STREQ(frame.status.GetPaneText(0), idle);
  EXPECT_FALSE(idle.IsEmpty());
  uitest::Image shown = uitest::snapshotNow(frame.m_hWnd, dir, "bars.png");

  // The second title of the menu bar opens its popup; a click on its first
  // item ("test") chooses it.
  HWND popup = 0;
  uitest::Image menu;
  g_steps = {
      [&] {
        popup = FindWindow("#32768", nullptr);
        if (!popup) return false;
        CWnd* w = CWnd::FromHandle(popup);
        menu = uitest::snapshotNow(w->m_hWnd, dir, "popup.png");
        clickAt(w, 30, 10);
        return true;
      },
  };
  UINT_PTR timer = SetTimer(0, 0, 10, tick);
  RECT fr;
  ::GetWindowRect(frame.m_hWnd, &fr);
  POINT o{0, 0};
  ::ClientToScreen(frame.m_hWnd, &o);
  int bandH = frame.bar.m_rect.top;
  // Past the first title ("ファイル(&F)"): the second starts where the ink of the band resumes.
  int second = -1;
  for (int x = 2, gap = 0, inked = 0; x < 300 && second < 0; ++x) {
    bool ink = shown.countDark(RECT{o.x - fr.left + x, o.y - fr.top + 2, o.x - fr.left + x + 1, o.y - fr.top + bandH - 2}) > 0;
    if (ink && gap >= 8 && inked) second = x;
    if (ink) inked = 1, gap = 0;
    else ++gap;
  }
  ASSERT_GT(second, 0);
  clickAt(&frame, second + 4, bandH / 2);
  ASSERT_TRUE(uitest::pumpUntil([&] { return g_step == g_steps.size() && !::IsWindow(popup); }));
  KillTimer(0, timer);
  uitest::pump();
  EXPECT_EQ(g_tests, 2);
  EXPECT_EQ(g_getenvs, 0);

  // Alt+C opens the same menu from the keyboard; its "&T" chooses "test".
  g_steps = {
      [&] {
        if (!FindWindow("#32768", nullptr)) return false;
        ui::injectText("t");
        return true;
      },
  };
  g_step = 0;
  timer = SetTimer(0, 0, 10, tick);
  frame.SetFocus();
  ui::injectKey(VK_MENU, true);
  press('C');
  ui::injectKey(VK_MENU, false);
  for (int i = 0; i < 500 && g_tests < 3; ++i) AfxGetApp()->PumpMessage();
  KillTimer(0, timer);
  EXPECT_EQ(g_tests, 3);
  EXPECT_EQ(FindWindow("#32768", nullptr), 0u);

  // In the pictures: the menu titles' ink in the band, the images of the
  // enabled buttons, "getenv"'s image embossed grey, no black in it.
  ASSERT_TRUE(shown.ok());
  RECT band{o.x - fr.left, o.y - fr.top, o.x - fr.left + 200, o.y - fr.top + bandH};
  EXPECT_GT(shown.countDark(band), 100);
  auto inShown = [&](CRect r) {
    return RECT{o.x - fr.left + frame.bar.m_rect.left + r.left, o.y - fr.top + frame.bar.m_rect.top + r.top + 1,
                o.x - fr.left + frame.bar.m_rect.left + r.right, o.y - fr.top + frame.bar.m_rect.top + r.bottom + 1};
  };
  EXPECT_GT(shown.countNot(inShown(test), GetSysColor(COLOR_BTNFACE)), 20);
  EXPECT_GT(shown.countIs(inShown(getenv), GetSysColor(COLOR_BTNSHADOW)), 10);
  EXPECT_EQ(shown.countIs(inShown(getenv), RGB(0, 0, 0)), 0);
  // The popup: "test" in the menu text colour, "getenv" greyed below it.
  ASSERT_TRUE(menu.ok());
  EXPECT_GT(menu.countDark(RECT{20, 2, menu.width() - 4, 20}), 20);
  EXPECT_GT(menu.countIs(RECT{20, 22, menu.width() - 4, 40}, GetSysColor(COLOR_GRAYTEXT)), 20);
  EXPECT_EQ(menu.countDark(RECT{20, 22, menu.width() - 4, 40}), 0);
  frame.DestroyWindow();
}

// Ctrl+A and Ctrl+C in one edit, Ctrl+V in another: the text goes through
// the platform's clipboard, where other programs read it too.
// A bar hidden with the delayed layout leaves its band until the next idle
// update; new sizes and another image strip give the band the new height.
TEST_P(DialogOnScreen, AToolBarHiddenOrResizedGivesTheViewItsBand) {
  UITEST_USE_BACKEND(x_, GetParam());
  CBarFrame frame;
  ASSERT_TRUE(frame.LoadFrame(128, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  CWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
  frame.RecalcLayout();
  const int band = frame.bar.m_rect.top;
  const int below = frame.bar.m_rect.bottom;
  EXPECT_EQ(pane.m_rect.top, below);

  frame.ShowControlBar(&frame.bar, FALSE, TRUE);
  EXPECT_FALSE(frame.bar.GetStyle() & WS_VISIBLE);
  EXPECT_EQ(pane.m_rect.top, below);   // not yet
  frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(pane.m_rect.top, band);

  frame.bar.SetSizes(CSize(39, 36), CSize(32, 30));
  EXPECT_FALSE(frame.bar.LoadBitmap(9999));
  EXPECT_EQ(frame.bar.m_nImageId, 128u);
  EXPECT_TRUE(frame.bar.LoadBitmap(3000));
  EXPECT_EQ(frame.bar.m_nImageId, 3000u);
  frame.ShowControlBar(&frame.bar, TRUE, FALSE);
  EXPECT_EQ(pane.m_rect.top, band + 36 + 6);
  pane.DestroyWindow();
  frame.DestroyWindow();
}

TEST_P(DialogOnScreen, EditsCopyAndPasteThroughTheClipboard) {
  UITEST_USE_BACKEND(x_, GetParam());
  class CPlainFrame : public CFrameWnd {
    void PostNcDestroy() override {}
  } frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "edits", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 120), nullptr, 0));
  CEdit from, to, single;
  ASSERT_TRUE(from.Create(WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, CRect(4, 4, 200, 40), &frame, 1));
  ASSERT_TRUE(to.Create(WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(4, 44, 200, 80), &frame, 2));
  ASSERT_TRUE(single.Create(WS_VISIBLE | WS_BORDER, CRect(4, 84, 200, 104), &frame, 3));
  auto ctrl = [](unsigned vk) {
    ui::injectKey(VK_CONTROL, true);
    press(vk);
    ui::injectKey(VK_CONTROL, false);
  };
  clickAt(&from, 5, 5);
  uitest::pump();
  ui::injectText("犬が");
  uitest::pump();
  press(VK_RETURN);
  uitest::pump();
  ui::injectText("走る");
  uitest::pump();
  ctrl('A');
  uitest::pump();
  ctrl('C');
  uitest::pump();
  clickAt(&to, 5, 5);
  uitest::pump();
  ctrl('V');
  uitest::pump();
  clickAt(&single, 5, 5);
  uitest::pump();
  ctrl('V');
  uitest::pump();
  // Shift+Home from the end, then Shift+Right: the end stays fixed, the
  // caret moves past 犬 and が stays selected.
  clickAt(&single, 5, 5);
  uitest::pump();
  press(VK_END);
  uitest::pump();
  ui::injectKey(VK_SHIFT, true);
  press(VK_HOME);
  press(VK_RIGHT);
  ui::injectKey(VK_SHIFT, false);
  uitest::pump();
  int selFrom = -1, selTo = -1;
  single.GetSel(selFrom, selTo);
  EXPECT_EQ(selFrom, 2);   // past the two bytes of 犬
  EXPECT_EQ(selTo, 4);
  EXPECT_EQ(single.caretPos(), 2);
  CString a, b, c;
  from.GetWindowText(a);
  to.GetWindowText(b);
  single.GetWindowText(c);
  EXPECT_STREQ(a, "犬が\r\n走る");
  EXPECT_STREQ(b, a);
  EXPECT_STREQ(c, "犬が");   // a single line takes the first line
  ASSERT_TRUE(OpenClipboard(0));
  HGLOBAL block = GetClipboardData(CF_TEXT);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "犬が\r\n走る");
  GlobalUnlock(block);
  CloseClipboard();
  // Both lines of the pasted text show in the second edit.
  uitest::Image img = uitest::snapshotNow(frame.m_hWnd, folders_.root(), "edits.png");
  RECT tr;
  ::GetWindowRect(to.m_hWnd, &tr);
  RECT fr;
  ::GetWindowRect(frame.m_hWnd, &fr);
  OffsetRect(&tr, -fr.left, -fr.top);
  EXPECT_GT(img.countDark(RECT{tr.left + 2, tr.top + 2, tr.left + 40, tr.top + 16}), 20);
  EXPECT_GT(img.countDark(RECT{tr.left + 2, tr.top + 17, tr.left + 40, tr.top + 32}), 20);
  frame.DestroyWindow();
}

// A caption may mark its shortcut letter with 0x1E and 0x1F instead of "&":
// both captions look the same (the letter underlined, no other marks).
TEST_P(DialogOnScreen, ShortcutLettersBetween0x1EAnd0x1FLookLikeAmpersandOnes) {
  UITEST_USE_BACKEND(x_, GetParam());
  CDialog dlg(kEmpty);
  ASSERT_TRUE(dlg.Create(kEmpty));
  CButton marked, amp;
  CStatic label1, label2;
  ASSERT_TRUE(marked.Create("ﾍﾙﾌﾟ(\x1eH\x1fﾍ)", WS_CHILD | WS_VISIBLE, CRect(4, 4, 84, 28), &dlg, 11));
  ASSERT_TRUE(amp.Create("ﾍﾙﾌﾟ(&Hﾍ)", WS_CHILD | WS_VISIBLE, CRect(4, 34, 84, 58), &dlg, 12));
  ASSERT_TRUE(label1.Create("ｷｰ(\x1eK\x1f) :", WS_CHILD | WS_VISIBLE, CRect(90, 4, 160, 20), &dlg, 13));
  ASSERT_TRUE(label2.Create("ｷｰ(&K) :", WS_CHILD | WS_VISIBLE, CRect(90, 34, 160, 50), &dlg, 14));
  uitest::Image img = uitest::snapshotNow(dlg.m_hWnd, folders_.root(), "shortcuts.png");
  ASSERT_TRUE(img.ok());
  RECT a = inSnapshot(&dlg, &marked), b = inSnapshot(&dlg, &amp), c = inSnapshot(&dlg, &label1), d = inSnapshot(&dlg, &label2);
  int diff = 0, ink = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) {
      diff += img.at(a.left + x, a.top + y) != img.at(b.left + x, b.top + y);
      ink += img.countDark(RECT{a.left + x, a.top + y, a.left + x + 1, a.top + y + 1});
    }
  EXPECT_EQ(diff, 0);
  EXPECT_GT(ink, 40);
  int diffLabel = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 70; ++x) diffLabel += img.at(c.left + x, c.top + y) != img.at(d.left + x, d.top + y);
  EXPECT_EQ(diffLabel, 0);
  dlg.DestroyWindow();
}

// Tool tips of the tool bar: resting on a button for the delay shows its
// tip below the pointer in the info colours; leaving the button or a click
// hides it; a button without a tip shows none.
TEST_P(DialogOnScreen, AToolBarButtonTheMouseRestsOnShowsItsTip) {
  UITEST_USE_BACKEND(x_, GetParam());
  ui::useTestClock(true);
  CBarFrame frame;
  ASSERT_TRUE(frame.LoadFrame(128, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  frame.bar.SetBarStyle(frame.bar.GetBarStyle() | CBRS_TOOLTIPS);
  uitest::pump();
  CRect test, fresh;
  frame.bar.GetItemRect(frame.bar.CommandToIndex(32771), &test);
  frame.bar.GetItemRect(frame.bar.CommandToIndex(57600), &fresh);
  auto after = [](unsigned ms) {
    ui::advanceTestClock(ms);
    uitest::pump();
  };
  ui::injectMouse(frame.bar.m_hWnd, WM_MOUSEMOVE, test.CenterPoint().x, test.CenterPoint().y);
  uitest::pump();
  CToolTipCtrl* tips = frame.bar.GetToolTips();
  ASSERT_NE(tips, nullptr);
  after(450);
  EXPECT_FALSE(tips->IsShown());
  after(60);
  ASSERT_TRUE(tips->IsShown());
  CString text;
  tips->GetWindowText(text);
  EXPECT_STREQ(text, "テスト");
  // Below the pointer.
  RECT tr;
  ::GetWindowRect(tips->m_hWnd, &tr);
  POINT p{test.CenterPoint().x, test.CenterPoint().y};
  ::ClientToScreen(frame.bar.m_hWnd, &p);
  EXPECT_GT(tr.top, p.y);
  EXPECT_LT(std::abs(tr.left - p.x), 30);
  uitest::Image tip = uitest::snapshotNow(tips->m_hWnd, folders_.root(), "tip.png");
  ASSERT_TRUE(tip.ok());
  EXPECT_GT(tip.countIs(RECT{1, 1, tip.width() - 1, tip.height() - 1}, GetSysColor(COLOR_INFOBK)), 20);
  EXPECT_GT(tip.countDark(RECT{2, 1, tip.width() - 1, tip.height() - 1}), 20);
  // The pointer leaves the button: the tip goes.
  ui::injectMouse(frame.bar.m_hWnd, WM_MOUSEMOVE, fresh.CenterPoint().x, fresh.CenterPoint().y);
  uitest::pump();
  EXPECT_FALSE(tips->IsShown());
  after(600);   // 57600 has no string, so no tip
  EXPECT_FALSE(tips->IsShown());
  // Back on the button, then a click.
  ui::injectMouse(frame.bar.m_hWnd, WM_MOUSEMOVE, test.CenterPoint().x, test.CenterPoint().y);
  uitest::pump();
  after(600);
  EXPECT_TRUE(tips->IsShown());
  ui::injectMouse(frame.bar.m_hWnd, WM_LBUTTONDOWN, test.CenterPoint().x, test.CenterPoint().y);
  ui::injectMouse(frame.bar.m_hWnd, WM_LBUTTONUP, test.CenterPoint().x, test.CenterPoint().y);
  uitest::pump();
  EXPECT_FALSE(tips->IsShown());
  frame.DestroyWindow();
  ui::useTestClock(false);
}

INSTANTIATE_TEST_SUITE_P(Backends, DialogOnScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace
