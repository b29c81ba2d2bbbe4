// Message maps and command routing through view, document, frame and
// application; update handlers on tool bar, status bar and menus;
// accelerators and popup menus; the application's profile, recent files
// and command line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "afx_test_support.h"
#include "platform/afx/afxext.h"
#include "platform/fs.h"
#include "platform/registry.h"

namespace {

// Builds a small application whose view, document, frame and application object write to one
// shared log, so a test can issue a command and read who received it. The Routing fixture empties
// the log, registers a document template and lets OnFileNew make the frame and view that its tests
// use; its tear-down destroys the window before the template. Sent messages act at once, while
// posted keys and commands wait until the queue is pumped or a menu or message box loop takes
// them. The AppTest cases use the same global application object without opening a frame.
constexpr UINT kAll = 40001, kDocFrameApp = 40002, kFrameApp = 40003, kAppOnly = 40004, kNobody = 40005;
// kTest and kGetEnv also occur in the tool bar and menu loaded as resource 128, so they cannot be
// renumbered here alone. kRange0 starts a block of ten ids, 40100 to 40109.
constexpr UINT kTest = 32771, kGetEnv = 32772, kRange0 = 40100;

// Who got which command.
std::vector<std::string> g_log;

// Maps two commands that frame and application map as well, so a log entry from here shows that
// the document was asked before them.
class CRouteDoc : public CDocument {
  DECLARE_DYNCREATE(CRouteDoc)
 public:
  void OnAll() { g_log.push_back("doc all"); }
  void OnDocFrameApp() { g_log.push_back("doc dfa"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kDocFrameApp, OnDocFrameApp)
END_MESSAGE_MAP()

class CRouteView : public CView {
  // The document template creates the view from its runtime class, which needs this declaration
  // and a constructor without arguments.
  DECLARE_DYNCREATE(CRouteView)
 public:
  // Starts as FALSE, so the command is greyed until a test switches it on.
  BOOL getEnvEnabled = FALSE;
  void OnAll() { g_log.push_back("view all"); }
  void OnTest() { g_log.push_back("view test"); }
  void OnGetEnv() { g_log.push_back("view getenv"); }
  void OnUpdateGetEnv(CCmdUI* ui) { ui->Enable(getEnvEnabled); }
  // Logs the offset within the range: id 40103 gives "view range 3".
  void OnRange(UINT id) { g_log.push_back("view range " + std::to_string(id - kRange0)); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kTest, OnTest)
  ON_COMMAND(kGetEnv, OnGetEnv)
  ON_UPDATE_COMMAND_UI(kGetEnv, OnUpdateGetEnv)
  ON_COMMAND_RANGE(kRange0, kRange0 + 9, OnRange)
END_MESSAGE_MAP()

// Registered in SetUp, inside the test's own runtime folder.
UINT g_pingMessage = 0;

// Owns both bars as members, so they live exactly as long as the frame object. It maps every
// shared command except kAppOnly, which has to travel on to the application.
class CRouteFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CRouteFrame)
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  int pings = 0;
  // The base class goes first, and any failure returns -1, which makes the creation of the window
  // fail. In each condition the bar is created before it is filled, because the second call needs
  // the bar's window.
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // The order fixes the pane numbers that the tests read: pane 0 is the message text and pane 2
    // is Caps Lock. The count passed to SetIndicators has to match this array.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                      ID_INDICATOR_SCRL};
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(128)) return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 5)) return -1;
    return 0;
  }
  void OnAll() { g_log.push_back("frame all"); }
  void OnDocFrameApp() { g_log.push_back("frame dfa"); }
  void OnFrameApp() { g_log.push_back("frame fa"); }
  // Adding up WPARAM proves that the parameter arrived, and the result 7 cannot be mistaken for
  // the 0 of an unhandled message.
  LRESULT OnPing(WPARAM w, LPARAM) { pings += static_cast<int>(w); return 7; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kDocFrameApp, OnDocFrameApp)
  ON_COMMAND(kFrameApp, OnFrameApp)
  ON_REGISTERED_MESSAGE(g_pingMessage, OnPing)
END_MESSAGE_MAP()

class CRouteApp : public CWinApp {
 public:
  // The name becomes part of the profile path, as in "Software\\Welm\\AfxRouting\\SYSTEM".
  CRouteApp() : CWinApp("AfxRouting") {}
  void OnAll() { g_log.push_back("app all"); }
  void OnDocFrameApp() { g_log.push_back("app dfa"); }
  void OnFrameApp() { g_log.push_back("app fa"); }
  void OnAppOnly() { g_log.push_back("app only"); }
  // Lets the base class get the answer first and then records text, help id and answer, so a test
  // can check afterwards which boxes came up. A key that answers the box must already be in the
  // queue when this is called.
  int DoMessageBox(LPCTSTR text, UINT type, UINT helpId) override {
    int answer = CWinApp::DoMessageBox(text, type, helpId);
    afxtest::boxes.push_back({CString(text), helpId, answer});
    return answer;
  }
  DECLARE_MESSAGE_MAP()
};
// The entry for ID_FILE_NEW gives that command a handler; a tool bar button whose command nobody
// handles is greyed.
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kDocFrameApp, OnDocFrameApp)
  ON_COMMAND(kFrameApp, OnFrameApp)
  ON_COMMAND(kAppOnly, OnAppOnly)
END_MESSAGE_MAP()

CRouteApp theApp;

class Routing : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    // The number is known only at run time, so it has to be set before a test sends the ping to
    // the frame.
    g_pingMessage = RegisterWindowMessage("WM_AFX_TEST_PING");
    g_log.clear();
    theApp.m_templates.clear();
    // The application's list holds the template, and TearDown deletes it from there.
    theApp.AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame),
                                                 RUNTIME_CLASS(CRouteView)));
    theApp.OnFileNew();
    // The cast holds because the template was given CRouteFrame as its frame class. The check that
    // follows stops the set-up before a null frame is used.
    frame = static_cast<CRouteFrame*>(theApp.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    view = static_cast<CRouteView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    // A test may have closed the frame already, hence the check. The window goes before the
    // templates, since closing it still involves the document's template.
    if (theApp.m_pMainWnd) theApp.m_pMainWnd->DestroyWindow();
    for (CDocTemplate* t : theApp.m_templates) delete t;
    theApp.m_templates.clear();
    // Empties the queue so that leftover messages do not reach the next test.
    afxtest::pump();
    AfxTest::TearDown();
  }
  // Runs the first idle pass by hand, which brings tool bar and status bar up to date; tests call
  // it after changing a state that an update handler reads.
  void idle() { theApp.OnIdle(0); }
  CRouteFrame* frame = nullptr;
  CRouteView* view = nullptr;
};

TEST_F(Routing, ACommandReachesTheFirstTargetThatMapsIt) {
  struct Case { UINT id; const char* who; };
  for (Case c : {Case{kAll, "view all"}, Case{kDocFrameApp, "doc dfa"}, Case{kFrameApp, "frame fa"},
                 Case{kAppOnly, "app only"}}) {
    // With the log emptied for each case, a size of 1 proves that the command stopped at its first
    // handler: kAll is mapped by all four targets, yet only "view all" appears.
    g_log.clear();
    frame->SendMessage(WM_COMMAND, c.id, 0);
    ASSERT_EQ(g_log.size(), 1u) << c.id;
    EXPECT_EQ(g_log[0], c.who);
  }
  g_log.clear();
  // Asking OnCmdMsg directly gives the plain answer that no target on the route maps the id.
  EXPECT_FALSE(frame->OnCmdMsg(kNobody, CN_COMMAND, nullptr, nullptr));
  frame->PostMessage(WM_COMMAND, kRange0 + 3, 0);
  afxtest::pump();
  EXPECT_EQ(g_log, std::vector<std::string>{"view range 3"});
  EXPECT_EQ(frame->SendMessage(g_pingMessage, 5, 0), 7);
  EXPECT_EQ(frame->pings, 5);
}

TEST_F(Routing, UpdateHandlersGreyButtonsMenuItemsAndTheirCommands) {
  idle();
  CToolBar& bar = frame->m_wndToolBar;
  // Reads the state stored in the button, which is as old as the last idle pass.
  auto enabled = [&](UINT id) { return bar.button(bar.CommandToIndex(id))->enabled; };
  EXPECT_TRUE(enabled(kTest));
  EXPECT_FALSE(enabled(kGetEnv));       // its update handler says so
  EXPECT_FALSE(enabled(ID_EDIT_COPY));  // nobody handles it
  EXPECT_TRUE(enabled(ID_FILE_NEW));
  EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(kGetEnv)) & TBBS_DISABLED);
  EXPECT_STREQ(bar.GetButtonTip(bar.CommandToIndex(kTest)), "テスト");   // the part after "\n"
  EXPECT_STREQ(bar.GetButtonTip(bar.CommandToIndex(kGetEnv)), "");

  CMenu* cmd = frame->GetMenu()->GetSubMenu(1);
  // Sent as if the menu were being opened, which makes the frame run the update handlers over its
  // items. Without it the items would keep their earlier states.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(cmd), 1);
  EXPECT_EQ(cmd->GetMenuState(kGetEnv, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(cmd->GetMenuState(kTest, MF_BYCOMMAND) & MF_GRAYED, 0u);

  // A greyed command chosen anyway does nothing; enabled again it runs.
  frame->SendMessage(WM_COMMAND, kGetEnv, 0);
  EXPECT_TRUE(g_log.empty());
  // The flag alone changes nothing on the tool bar; the next idle pass calls the update handler
  // and enables the button.
  view->getEnvEnabled = TRUE;
  idle();
  EXPECT_TRUE(enabled(kGetEnv));
  frame->SendMessage(WM_COMMAND, kGetEnv, 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"view getenv"});
}

TEST_F(Routing, AcceleratorsGiveTheirCommands) {
  // Ctrl counts as held from its key-down to its key-up, so of the two T keys only the first makes
  // a command, and the log ends with a single entry.
  PostMessage(0, WM_KEYDOWN, VK_CONTROL, 0);
  PostMessage(0, WM_KEYDOWN, 'T', 0);
  PostMessage(0, WM_KEYUP, 'T', 0);
  PostMessage(0, WM_KEYDOWN, 'G', 0);   // greyed: nothing
  PostMessage(0, WM_KEYUP, VK_CONTROL, 0);
  PostMessage(0, WM_KEYDOWN, 'T', 0);   // without Ctrl: not an accelerator
  afxtest::pump();
  EXPECT_EQ(g_log, std::vector<std::string>{"view test"});
}

TEST_F(Routing, KeyIndicatorsFollowTheirToggles) {
  // The low bit is the toggle state. It may be on or off when the test starts, so the expected
  // texts are worked out from it: if it was off, the pane goes from empty to "CAP".
  bool on = GetKeyState(VK_CAPITAL) & 1;
  idle();
  CStatusBar& sb = frame->m_wndStatusBar;
  EXPECT_STREQ(sb.GetPaneText(2), on ? "CAP" : "");
  PostMessage(0, WM_KEYDOWN, VK_CAPITAL, 0);
  PostMessage(0, WM_KEYUP, VK_CAPITAL, 0);
  afxtest::pump();
  idle();
  EXPECT_STREQ(sb.GetPaneText(2), on ? "" : "CAP");
  EXPECT_STREQ(sb.GetPaneText(0), "レディ");
  frame->SetMessageText(kTest);
  EXPECT_STREQ(sb.GetPaneText(0), "テスト");
}

TEST_F(Routing, PopupMenusAreDrivenByKeys) {
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, kTest, "&Test");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, kGetEnv, "&Getenv");   // greyed by its update handler
  popup.AppendMenu(MF_STRING, kAll, "&All");
  struct Case { std::vector<std::pair<unsigned, WPARAM>> keys; UINT chosen; };
  // The first Down selects Test; the second passes the separator and the greyed Getenv and lands
  // on All. A letter chooses its item at once, but 'g' belongs to a greyed item and leaves the
  // menu open, so that case needs Escape and gives 0.
  std::vector<Case> cases = {
      {{{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}, kAll},
      {{{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}, kTest},
      {{{WM_CHAR, 'a'}}, kAll},
      {{{WM_CHAR, 'g'}, {WM_KEYDOWN, VK_ESCAPE}}, 0},
  };
  for (const Case& c : cases) {
    // The keys are queued beforehand because TrackPopupMenu runs its own loop and returns only
    // when the menu is closed.
    for (auto [m, w] : c.keys) PostMessage(0, m, w, 0);
    // TPM_RETURNCMD gives back the chosen id and sends no command, so these cases leave the log
    // empty.
    EXPECT_EQ(static_cast<UINT>(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, frame)), c.chosen);
  }
  PostMessage(0, WM_CHAR, 't', 0);
  // Without that flag the result only tells success, and the command arrives through the queue;
  // hence the pump before the log is read.
  EXPECT_TRUE(popup.TrackPopupMenu(0, 10, 10, frame));
  afxtest::pump();
  EXPECT_EQ(g_log, std::vector<std::string>{"view test"});
}

// A popup owned by a window that is no frame is prepared by that window
// alone: an item it enabled stays enabled although the view's update
// handler would grey it, and one it greyed stays grey.
TEST_F(Routing, APopupOwnedByAChildKeepsTheStatesItsOwnerGave) {
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, kGetEnv, "&Getenv");
  popup.AppendMenu(MF_STRING | MF_GRAYED, kTest, "&Test");
  PostMessage(0, WM_CHAR, 'g', 0);
  EXPECT_EQ(static_cast<UINT>(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, view)), kGetEnv);
  // The letter of a greyed item does not close the menu, so Escape has to follow or the loop would
  // go on waiting.
  PostMessage(0, WM_CHAR, 't', 0);
  PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(static_cast<UINT>(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, view)), 0u);
  // Owned by the frame, the update handlers decide: Getenv is greyed.
  PostMessage(0, WM_CHAR, 'g', 0);
  PostMessage(0, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(static_cast<UINT>(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, frame)), 0u);
}

TEST_F(Routing, ClosingTheMainFrameEndsTheLoopAndTheDocument) {
  frame->PostMessage(WM_CLOSE);
  MSG msg;
  int got = 1;
  // GetMessage gives 0 for the quit message. The limit of 100 messages ends the test with a
  // failure if they keep coming without a quit.
  for (int i = 0; i < 100 && got; ++i) {
    got = GetMessage(&msg, 0, 0, 0);
    if (got) DispatchMessage(&msg);
  }
  EXPECT_EQ(got, 0);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  // The template is still there after the close, but it no longer points to a document.
  EXPECT_EQ(static_cast<CSingleDocTemplate*>(theApp.m_templates[0])->m_pOnlyDoc, nullptr);
}

TEST_F(Routing, AModifiedDocumentIsNotClosedUnattended) {
  AfxSetDriven(FALSE);
  const char* display = std::getenv("DISPLAY");
  // Copied before unsetenv, since the pointer from getenv need not stay valid once the environment
  // changes.
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  CDocument* doc = frame->GetActiveDocument();
  doc->SetModifiedFlag(TRUE);
  frame->SendMessage(WM_CLOSE);   // the save question answers Cancel
  EXPECT_EQ(theApp.m_pMainWnd, frame);
  // A message can still be posted to the frame, so its window exists and not just the object.
  EXPECT_EQ(static_cast<CWnd*>(frame)->PostMessage(WM_NULL), TRUE);
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  // Cleared so that no save question can come up afterwards.
  doc->SetModifiedFlag(FALSE);
}

// ---- application ---------------------------------------------------------------

class AppTest : public afxtest::AfxTest {};

TEST_F(AppTest, ProfileLivesUnderTheRegistryKey) {
  theApp.SetRegistryKey("Welm");
  EXPECT_STREQ(theApp.GetProfileKey("SYSTEM"), "Software\\Welm\\AfxRouting\\SYSTEM");
  // Nothing is stored yet, so the default passed in comes back; after the write the same call
  // gives 1234.
  EXPECT_EQ(theApp.GetProfileInt("SYSTEM", "TrnsTimeOut", 60000), 60000u);
  EXPECT_TRUE(theApp.WriteProfileInt("SYSTEM", "TrnsTimeOut", 1234));
  EXPECT_EQ(theApp.GetProfileInt("SYSTEM", "TrnsTimeOut", 60000), 1234u);
  // In Shift-JIS the second byte of 表 is 5C, the same as a backslash, so the value survives only
  // if the text is not treated byte by byte.
  EXPECT_TRUE(theApp.WriteProfileString("DIR", "Last", "/tmp/表"));
  EXPECT_STREQ(theApp.GetProfileString("DIR", "Last"), "/tmp/表");
  EXPECT_EQ(plat::regGetDword(plat::RegRoot::CurrentUser, "Software\\Welm\\AfxRouting\\SYSTEM", "TrnsTimeOut"), 1234u);
  // A null value removes the entry, and the next read falls back to its default.
  EXPECT_TRUE(theApp.WriteProfileString("DIR", "Last", nullptr));
  EXPECT_STREQ(theApp.GetProfileString("DIR", "Last", "none"), "none");
}

TEST_F(AppTest, RecentFilesKeepTheNewestAndGoToTheProfile) {
  theApp.SetRegistryKey("Welm");
  theApp.LoadStdProfileSettings(4);
  // After /d the list is d, c, b, a. Adding /e pushes out /a, and the second /c moves to the front
  // instead of being entered twice, which leaves c, e, d, b.
  for (const char* f : {"/a", "/b", "/c", "/d", "/e", "/c"}) theApp.AddToRecentFileList(f);
  CRecentFileList& l = *theApp.m_pRecentFileList;
  ASSERT_EQ(l.GetCount(), 4);
  EXPECT_STREQ(l[0], "/c");
  EXPECT_STREQ(l[1], "/e");
  EXPECT_STREQ(l[3], "/b");
  theApp.SaveStdProfileSettings();
  // Loading again shows that the order came back from the profile.
  theApp.LoadStdProfileSettings(4);
  EXPECT_STREQ((*theApp.m_pRecentFileList)[3], "/b");

  CMenu menu;
  menu.LoadMenu(128);
  CMenu* file = menu.GetSubMenu(0);
  CCmdUI ui;
  ui.m_pMenu = file;
  // The update starts at the item for the first recent file and fills in the entries from there;
  // the second gets the next id and the number 2.
  ui.m_nIndex = 1;
  ui.m_nID = ID_FILE_MRU_FILE1;
  theApp.OnUpdateRecentFileMenu(&ui);
  CString text;
  file->GetMenuString(ID_FILE_MRU_FILE1 + 1, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&2 /e");
  // Four recent files and the three other items of the menu.
  EXPECT_EQ(file->GetMenuItemCount(), 4 + 3);
  // Loading with size 0 keeps this list from carrying over into later tests.
  theApp.LoadStdProfileSettings(0);
}

TEST_F(Routing, ARecentFileThatIsGoneLeavesTheList) {
  theApp.LoadStdProfileSettings(4);
  std::string kept = folders_.root() + "/kept.txt";
  ASSERT_TRUE(plat::writeFileAtomic(kept, "x"));
  // Added first, so the file added after it takes place 0 and this one becomes the second entry,
  // ID_FILE_MRU_FILE1 + 1.
  theApp.AddToRecentFileList((folders_.root() + "/gone.txt").c_str());
  theApp.AddToRecentFileList(kept.c_str());
  // Has to be queued before the command, because SendMessage does not return until the box has
  // been answered.
  PostMessage(0, WM_KEYDOWN, VK_RETURN, 0);                 // answers the box
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);   // gone.txt: the open fails with a box
  ASSERT_EQ(theApp.m_pRecentFileList->GetCount(), 1);
  EXPECT_STREQ((*theApp.m_pRecentFileList)[0], kept.c_str());
  ASSERT_EQ(afxtest::boxes.size(), 1u);
  EXPECT_EQ(afxtest::boxes[0].helpId, static_cast<UINT>(AFX_IDP_FAILED_TO_OPEN_DOC));
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);        // kept.txt opens in the one document
  EXPECT_STREQ(frame->GetActiveDocument()->GetPathName(), kept.c_str());
  theApp.LoadStdProfileSettings(0);
}

TEST_F(Routing, AMiniFrameIsAnOwnedTopWindow) {
  CMiniFrameWnd* mini = new CMiniFrameWnd;   // deletes itself with its window
  ASSERT_TRUE(mini->Create(nullptr, "palette", WS_CAPTION | WS_VISIBLE, CRect(0, 0, 80, 40), frame));
  EXPECT_EQ(mini->GetParent(), nullptr);
  EXPECT_EQ(mini->GetOwner(), frame);
  // WS_POPUP was not among the styles passed in, so the mini frame adds it itself.
  EXPECT_TRUE(mini->GetStyle() & WS_POPUP);
  mini->DestroyWindow();
}

TEST_F(AppTest, CommandLineGivesTheShellCommand) {
  struct Case { std::vector<std::string> args; int command; BOOL automated; BOOL embedded; const char* file; };
  std::vector<Case> cases = {
      {{}, CCommandLineInfo::FileNew, FALSE, FALSE, ""},
      {{"/Register"}, CCommandLineInfo::AppRegister, FALSE, FALSE, ""},
      {{"-regserver"}, CCommandLineInfo::AppRegister, FALSE, FALSE, ""},
      {{"/Unregister"}, CCommandLineInfo::AppUnregister, FALSE, FALSE, ""},
      {{"/Automation"}, CCommandLineInfo::FileNew, TRUE, FALSE, ""},
      {{"-Embedding"}, CCommandLineInfo::FileNew, FALSE, TRUE, ""},
      {{"a.txt"}, CCommandLineInfo::FileOpen, FALSE, FALSE, "a.txt"},
      {{"/p", "a.txt"}, CCommandLineInfo::FilePrint, FALSE, FALSE, "a.txt"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so that flags set by one command line do not show in the next.
    CCommandLineInfo info;
    // Switches may begin with a slash or a dash. An argument without either is the file name and
    // turns FileNew into FileOpen, but after /p the command stays FilePrint.
    theApp.m_args = c.args;
    theApp.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(info.m_bRunAutomated, c.automated);
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    EXPECT_STREQ(info.m_strFileName, c.file);
  }
  // The application object is shared by the tests, so the last case's arguments must not stay
  // behind.
  theApp.m_args.clear();
}

TEST_F(AppTest, RegisterAndUnregisterAreTheWholeStart) {
  theApp.AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame),
                                               RUNTIME_CLASS(CRouteView)));
  CCommandLineInfo reg;
  reg.m_nShellCommand = CCommandLineInfo::AppRegister;
  // FALSE means that the program should not go on to run, even though the registration worked; the
  // status 0 is what tells success from a failed start.
  EXPECT_FALSE(theApp.ProcessShellCommand(reg));
  EXPECT_EQ(theApp.m_nFailedStartStatus, 0);
  EXPECT_TRUE(plat::regKeyExists(plat::RegRoot::CurrentUser, "Software\\Classes\\Welm.RoutingTest"));
  CCommandLineInfo unreg;
  unreg.m_nShellCommand = CCommandLineInfo::AppUnregister;
  EXPECT_FALSE(theApp.ProcessShellCommand(unreg));
  EXPECT_FALSE(plat::regKeyExists(plat::RegRoot::CurrentUser, "Software\\Classes\\Welm.RoutingTest"));
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  // This fixture has no tear-down for templates, so the test deletes its own and empties the list
  // before another test adds one.
  for (CDocTemplate* t : theApp.m_templates) delete t;
  theApp.m_templates.clear();
  // The successful registration left 0 here; later tests find 1 again.
  theApp.m_nFailedStartStatus = 1;
}

}  // namespace
