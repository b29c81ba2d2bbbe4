// BRINDOSRV as a program of the class library: the application object with
// its start modes, the frame with tool bar and status bar, the edit view and
// its test command, and the about box.
#include "server/app.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "common/names.h"
#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxext.h"
#include "platform/afx/afxwin.h"
#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "server/qs.h"
#include "server/srvdoc.h"

namespace {

// A server started for a client that died before connecting does not wait
// for ever.
constexpr int kFirstClientWaitMs = 30000;

constexpr UINT kIdsOleFailed = 100;
constexpr UINT kIdrMainFrame = 128;
constexpr UINT kIddAbout = 100;
constexpr UINT kIdTest = 32771;
constexpr UINT kIdGetEnv = 32772;

// The server's own registry section; "TestFolder" there names the
// installation folder of the test command when it is not the program's.
constexpr const char* kServerKey = "Software\\Welm\\PC-Quillon/je\\QLNSRV";


}  // namespace

// The document of the frame: it holds nothing and never asks to be saved.
class CBrindosrvFrameDoc : public CDocument {
  DECLARE_DYNCREATE(CBrindosrvFrameDoc)
 public:
  BOOL SaveModified() override { return TRUE; }
  void OnTest() {}   // the view's handler comes first
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CBrindosrvFrameDoc, CDocument)
BEGIN_MESSAGE_MAP(CBrindosrvFrameDoc, CDocument)
  ON_COMMAND(kIdTest, OnTest)
END_MESSAGE_MAP()

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                    ID_INDICATOR_SCRL};
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(kIdrMainFrame)) return -1;
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 5)) return -1;
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  return 0;
}

class CBrindosrvView : public CEditView {
  DECLARE_DYNCREATE(CBrindosrvView)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnTest();
  void OnGetEnv() {}
  void OnUpdateGetEnv(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CBrindosrvView, CEditView)
BEGIN_MESSAGE_MAP(CBrindosrvView, CEditView)
  ON_COMMAND(kIdTest, OnTest)
  ON_COMMAND(kIdGetEnv, OnGetEnv)
  ON_UPDATE_COMMAND_UI(kIdGetEnv, OnUpdateGetEnv)
END_MESSAGE_MAP()

BOOL CBrindosrvView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CEditView::PreCreateWindow(cs)) return FALSE;
  // The text wraps: no horizontal scrolling.
  cs.style &= ~(ES_AUTOHSCROLL | WS_HSCROLL);
  return TRUE;
}

namespace {

// The installation folder the test command starts the engine from.
CString testFolder() {
  if (auto v = plat::regUserString(kServerKey, "TestFolder"); v && !v->empty()) return CString(*v);
  std::string dir = plat::installDir();
  // Programs lie in the "bin" folder of the installation.
  if (dir.size() > 4 && dir.compare(dir.size() - 4, 4, "/bin") == 0) dir.resize(dir.size() - 4);
  return CString(dir);
}

struct TestSetUp {
  bool engineStarted = false;
  bool done = false;
};
TestSetUp g_testSetUp;

}  // namespace

void CBrindosrvView::OnTest() {
  TestSetUp& s = g_testSetUp;
  if (!s.done) {
    CString folder = testFolder();
    // A started engine is not started again when a later step failed.
    if (!s.engineStarted) {
      if (server::QS_init(folder) < 0) {
        AfxMessageBox("QS_init error!");
        return;
      }
      s.engineStarted = true;
    }
    server::QS_lock(1);
    server::QS_unlock();
    CString dic = folder + "/dic";
    plat::makeDirs(dic.str());
    CString spec = "S\tW" + dic + "/user\tL" + dic + "/learn";
    if (server::QS_setdicname(1, spec) < 0) {
      AfxMessageBox("QS_setdicname error!");
      return;
    }
    if (server::QS_setmode(1, "") < 0) {
      AfxMessageBox("QS_setmode error!");
      return;
    }
    s.done = true;
  }
  CString text;
  GetEditCtrl().GetWindowText(text);
  if (text.IsEmpty()) return;
  std::vector<char> english(65536, '\0');
  std::int32_t length = static_cast<std::int32_t>(english.size());
  std::uint8_t marks[200] = {};
  if (server::QS_translatesimple(1, 1, text, &length, english.data(), english.size(), marks) < 0) {
    AfxMessageBox("QS_translatesimple error!");
    return;
  }
  english.back() = '\0';
  GetEditCtrl().ReplaceSel(text + "\r\n------\r\n" + CString(english.data()));
}

class CBrindosrvApp : public CWinApp {
 public:
  CBrindosrvApp() : CWinApp("PC-QuillonJE") {}
  BOOL InitInstance() override;
  int ExitInstance() override;
  void OnAppAbout();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL serveAutomation();
  std::unique_ptr<server::CBrindosrvDoc> object_;
  std::unique_ptr<ipc::ObjectServer> server_;
};

BEGIN_MESSAGE_MAP(CBrindosrvApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

CBrindosrvApp theApp;

BOOL CBrindosrvApp::InitInstance() {
  if (!AfxOleInit()) {
    AfxMessageBox(kIdsOleFailed);
    return FALSE;
  }
  Enable3dControls();
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(kIdrMainFrame, RUNTIME_CLASS(CBrindosrvFrameDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CBrindosrvView)));
  CCommandLineInfo info;
  ParseCommandLine(info);
  if (info.m_bRunEmbedded || info.m_bRunAutomated) return serveAutomation();
  if (!RegisterServers(FALSE)) {
    AfxLog("vexa1je3.srv: cannot write the registration");
    return FALSE;
  }
  // Started hidden, the server only registers itself, and the start fails.
  if (plat::startedHidden()) return FALSE;
  return ProcessShellCommand(info);
}

BOOL CBrindosrvApp::serveAutomation() {
  // No document and no window: the object lives as long as its clients.
  object_ = std::make_unique<server::CBrindosrvDoc>();
  server_ = std::make_unique<ipc::ObjectServer>();
  server::CBrindosrvDoc* doc = object_.get();
  server_->setHandler([doc](const ipc::CallContext& ctx, ipc::DispParams& p) { return doc->Dispatch(ctx, p); });
  server_->setInvoker(ui::currentThreadInvoker());
  server_->onRelease = [doc](std::uint32_t conn) { doc->ConnectionClosed(conn); };
  server_->onLastRelease = [] { PostQuitMessage(0); };
  server_->setFirstClientWait(kFirstClientWaitMs);
  if (!server_->registerActive(common::kProgIdServerJE)) {
    AfxLog("vexa1je3.srv: another server object is running");
    return FALSE;
  }
  return TRUE;
}

int CBrindosrvApp::ExitInstance() {
  if (server_) server_->revoke();
  server_.reset();
  object_.reset();
  if (g_testSetUp.engineStarted) server::QS_end();
  return CWinApp::ExitInstance();
}

void CBrindosrvApp::OnAppAbout() {
  CDialog about(kIddAbout);
  about.DoModal();
}

namespace server {

int RunServer(int argc, char** argv) { return AfxWinMain(argc, argv); }

}  // namespace server
