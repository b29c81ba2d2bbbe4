// The idle update of the class library: a frame with a tool bar of 24
// buttons and a status bar of five panes (the message pane and four key
// indicators) asks for the state of every item at each idle pass. Each
// button's id is found by walking the view's message map of 143 entries (the
// editor view's size: 69 commands, 63 update handlers and its window
// messages), then the document's, the frame's and the application's. Goal:
// one pass under 0.2 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/afx/afxext.h"
#include "platform/afx/afxwin.h"

namespace {

constexpr UINT kFirst = 32800;   // 69 commands from here, the first 63 with update handlers
UINT g_regMessage = RegisterWindowMessage("WM_AFX_BENCH");

class CBenchDoc : public CDocument {
  DECLARE_DYNCREATE(CBenchDoc)
};
IMPLEMENT_DYNCREATE(CBenchDoc, CDocument)

class CBenchView : public CView {
  DECLARE_DYNCREATE(CBenchView)
 public:
  int busy = 0;
  void OnCmd(UINT) {}
  void OnUpdate(CCmdUI* ui) { ui->Enable(busy == 0); }
  LRESULT OnMsg(WPARAM, LPARAM) { return 0; }
  void OnSize(UINT, int, int) {}
  void OnSetFocus(CWnd*) {}
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CBenchView, CView)

#define CMD(n) ON_COMMAND_RANGE(kFirst + (n), kFirst + (n), OnCmd)
#define UPD(n) ON_UPDATE_COMMAND_UI(kFirst + (n), OnUpdate)
#define CMD10(n) CMD(n) CMD(n + 1) CMD(n + 2) CMD(n + 3) CMD(n + 4) CMD(n + 5) CMD(n + 6) CMD(n + 7) CMD(n + 8) CMD(n + 9)
#define UPD10(n) UPD(n) UPD(n + 1) UPD(n + 2) UPD(n + 3) UPD(n + 4) UPD(n + 5) UPD(n + 6) UPD(n + 7) UPD(n + 8) UPD(n + 9)

// 5 window messages + 69 commands + 63 update handlers + 6 more = 143.
BEGIN_MESSAGE_MAP(CBenchView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_REGISTERED_MESSAGE(g_regMessage, OnMsg)
  CMD10(0) CMD10(10) CMD10(20) CMD10(30) CMD10(40) CMD10(50) CMD(60) CMD(61) CMD(62) CMD(63) CMD(64) CMD(65) CMD(66)
  CMD(67) CMD(68)
  UPD10(0) UPD10(10) UPD10(20) UPD10(30) UPD10(40) UPD10(50) UPD(60) UPD(61) UPD(62)
  ON_UPDATE_COMMAND_UI(ID_FILE_NEW, OnUpdate)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdate)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdate)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnCmd)
  ON_COMMAND(ID_FILE_PRINT, OnCmd)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnCmd)
END_MESSAGE_MAP()

class CBenchFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CBenchFrame)
 public:
  CToolBar bar;
  CStatusBar status;
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // 24 buttons over the whole map, the last ones near its end.
    UINT ids[24];
    for (int i = 0; i < 24; ++i) ids[i] = kFirst + static_cast<UINT>(i * 62 / 23);
    static const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!bar.Create(this) || !bar.SetButtons(ids, 24)) return -1;
    if (!status.Create(this) || !status.SetIndicators(panes, 5)) return -1;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CBenchFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CBenchFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("AfxBench") {}
};
CBenchApp theApp;

bool setUp() {
  static bool ok = [] {
    char tmpl[] = "/tmp/afx-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    std::string root = tmpl;
    setenv("WELM_HOME", (root + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    theApp.AddDocTemplate(new CSingleDocTemplate(0, RUNTIME_CLASS(CBenchDoc), RUNTIME_CLASS(CBenchFrame),
                                                 RUNTIME_CLASS(CBenchView)));
    theApp.OnFileNew();
    return theApp.m_pMainWnd != nullptr;
  }();
  return ok;
}

void BM_IdleUpdate(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no frame");
    return;
  }
  auto* frame = static_cast<CBenchFrame*>(theApp.m_pMainWnd);
  auto* view = static_cast<CBenchView*>(frame->GetActiveView());
  for (auto _ : state) {
    view->busy ^= 1;
    theApp.OnIdle(0);
  }
  if (frame->bar.button(23)->enabled != (view->busy == 0)) state.SkipWithError("the buttons did not follow");
  state.counters["items"] = 29;
}
BENCHMARK(BM_IdleUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
