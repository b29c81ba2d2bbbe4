// The application object of vexa1je3: start-up in its fixed order, the
// command line, the single-instance mutex, the exit path through the idle
// call, and shut-down.
#include <cstdio>
#include <cstring>

#include "editor_app/messages.h"
#include "editor_app/profile.h"
#include "editor_app/settings.h"
#include "platform/fs.h"
#include "textlib/workstore.h"
#include "vexa1je3.h"

namespace vexa {

namespace {

// Boxes through the class library (unattended: answered at once and logged
// on standard error), status texts into the frame's message pane.
class AppPresenter : public editor::MessagePresenter {
 public:
  // Shows the box through the class library. The view may lack a closing zero, so it is copied
  // into a std::string before its C string is passed on.
  int ShowBox(std::string_view text, unsigned style) override {
    return AfxMessageBox(std::string(text).c_str(), style);
  }
  bool ShowStatus(std::string_view text) override {
    ShowStatusLine(std::string(text));
    // With no main window, or one that is not a frame, the text has gone to standard output only,
    // and false tells the caller so.
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!frame) return false;
    frame->SetMessageText(std::string(text).c_str());
    return true;
  }
};
// InitInstance installs this object by address, so it has static lifetime rather than living in a
// function.
AppPresenter g_presenter;

// Fallback for a profile without TrnsTimeOut: initServer then hands 60000 to Init and 120000 to
// SetCallTimeout.
constexpr int kDefaultTimeOut = 60000;

}  // namespace

void ShowStatusLine(const std::string& text) {
  std::fprintf(stdout, "status: %s\n", text.c_str());
  // Flushed per line, so a reader at the other end of a pipe sees the status at once.
  std::fflush(stdout);
}

// ---- command line ------------------------------------------------------------

void CEditorCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast) {
  // An absolute path begins with the switch character here: a "switch"
  // holding a '/' is a file name.
  if (isFlag && std::strchr(param, '/')) {
    // The parser has already taken the leading switch character off: "/home/a.jdp" arrives as
    // "home/a.jdp", gets its slash back and goes on as a plain file name.
    const std::string path = std::string("/") + param;
    CCommandLineInfo::ParseParam(path.c_str(), FALSE, isLast);
    return;
  }
  if (isFlag) {
    struct Kind { const char* word; int kind; };
    // The numbers are the kinds CBrindoDoc::OnOpenDocument switches on, so both places must change
    // together. These words are matched with case, unlike the short flags further down.
    static const Kind kinds[] = {{"FILE_TOVEL", 10}, {"FILE_BRINDO", 1}, {"FILE_TEXT", 3}, {"FILE_OUT", 2},
                                 {"FILE_HTML", 4},   {"FILE_SARN", 5},   {"FILE_TEMPLATE", 9}};
    for (const Kind& k : kinds)
      if (std::strcmp(param, k.word) == 0) {
        // A kind set here stays in the settings and overrides the extension for documents opened
        // later; 0 leaves the choice to the extension.
        editor::theSettings.m_documentFileKind = k.kind;
        return;
      }
    if (std::strcmp(param, "Super") == 0) {
      editor::CEditorSettings::s_super = 1;
      return;
    }
    struct Flag { const char* word; int* flag; };
    // Each word is paired with the address of its setting, so a new on/off switch needs just a new
    // row.
    const Flag flags[] = {{"C", &editor::theSettings.m_switchC},   {"NO", &editor::theSettings.m_switchNO},
                          {"MC", &editor::theSettings.m_switchMC}, {"AS", &editor::theSettings.m_switchAS},
                          {"NS", &editor::theSettings.m_switchNS}};
    for (const Flag& f : flags)
      if (strcasecmp(param, f.word) == 0) {
        *f.flag = 1;
        return;
      }
  }
  // File names and switches not matched above reach the class library, which derives
  // m_nShellCommand, m_bRunEmbedded and m_bRunAutomated from them.
  CCommandLineInfo::ParseParam(param, isFlag, isLast);
}

// ---- application -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditorApp, CWinApp)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(kIdClipboardTranslate, OnClipboardTranslate)
END_MESSAGE_MAP()

CEditorApp theApp;

CEditorApp::CEditorApp() : CWinApp("VexaJE") {}
CEditorApp::~CEditorApp() = default;

// Null when there is no frame yet or the active view is of another class, so callers test the
// result before use.
CBrindoView* CEditorApp::ActiveView() const {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
  return frame ? dynamic_cast<CBrindoView*>(frame->GetActiveView()) : nullptr;
}

BOOL CEditorApp::InitInstance() {
  // Comes first because the failure of AfxOleInit just below already needs a presenter for its
  // box.
  editor::SetMessagePresenter(&g_presenter);
  InstallSettingsLinks();
  if (!AfxOleInit()) {
    editor::MessageBoxStop(kMsgOleFailed);
    return FALSE;
  }
  Enable3dControls();
  SetRegistryKey("Welm");
  LoadStdProfileSettings(10);
  // The string also names the mutex, so two instances exclude each other only if they load the
  // same text or both fall back to the literal.
  const char* name = editor::LoadEditorString(kMsgInstanceName);
  const std::string instanceName = name ? name : "VexaJE V3.1";
  if (!editor::theSettings.LoadInstallPaths()) return FALSE;

  CEditorCommandLineInfo info;
  ParseCommandLine(info);
  auto* docTemplate = new CSingleDocTemplate(kIdrMainFrame, RUNTIME_CLASS(CBrindoDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CBrindoView));
  docTemplate->m_bMultiInstance = TRUE;  // each automation client gets an editor of its own
  AddDocTemplate(docTemplate);
  // Registration is the whole start: no server is contacted.
  if (info.m_nShellCommand == CCommandLineInfo::AppRegister ||
      info.m_nShellCommand == CCommandLineInfo::AppUnregister)
    return ProcessShellCommand(info);

  // Only a plain start takes the mutex. With C, under automation or with a file to open, a further
  // instance may run beside the first.
  if (!editor::theSettings.m_switchC && !info.m_bRunEmbedded && !info.m_bRunAutomated &&
      info.m_nShellCommand == CCommandLineInfo::FileNew) {
    m_mutex = std::make_unique<plat::NamedMutex>(instanceName.c_str());
    // Neither created nor failed means that another instance holds the name. A mutex that could
    // not be made at all does not stop the start.
    if (!m_mutex->created() && !m_mutex->failed()) {
      m_mutex.reset();
      m_nFailedStartStatus = 0;  // a second plain instance ends quietly
      return FALSE;
    }
  }

  m_pServer = std::make_unique<editor::Quillsrv>();
  if (!m_pServer->IsConnected()) return FALSE;
  // The settings get a bare pointer while m_pServer keeps ownership; ExitInstance clears it before
  // the server is destroyed.
  editor::theSettings.SetServer(m_pServer.get());
  if (!initServer()) return FALSE;

  std::string work = editor::theSettings.m_root;
  // A root of "/opt/v" and one of "/opt/v/" both give "/opt/v/work".
  if (work.empty() || work.back() != '/') work += '/';
  work += "work";
  if (!plat::isDirectory(work)) plat::makeDirs(work);
  textlib::WorkStoreSetFolder(editor::theSettings.m_root.c_str());  // the control's work file lives there

  // Creates the frame, document and view; the steps from here on need m_pMainWnd, so none of them
  // can move above it.
  OnFileNew();
  if (!m_pMainWnd) return FALSE;
  ApplySavedSettings();
  m_pServer->SetClientWnd(static_cast<editor::LONG>(m_pMainWnd->m_hWnd), nullptr);
  // Leaves before the ShowWindow at the end; a client shows the window through SetVisible or
  // TranStart. Without a document serveAutomation makes no object, and the start fails.
  if (info.m_bRunEmbedded || info.m_bRunAutomated) {
    serveAutomation();
    return m_object != nullptr;
  }

  RegisterServers(FALSE);
  // OnFileNew has already made the empty document, so a FileNew command is not carried out a
  // second time.
  if (info.m_nShellCommand != CCommandLineInfo::FileNew && !ProcessShellCommand(info)) return FALSE;
  if (editor::theSettings.m_switchC) {
    if (editor::theSettings.m_switchMC) {
      // Posted rather than called, so it runs once the message loop does. The handler ends by
      // posting the exit command, hence the return before the window is shown.
      m_pMainWnd->PostMessage(WM_COMMAND, kIdClipboardTranslate, 0);
      return TRUE;
    }
    CBrindoView* view = ActiveView();
    if (view && view->Edit()) {
      view->Edit()->ResetContents();
      view->Edit()->InsertTextBytes(ReadClipboardText(), 0);
      view->Edit()->MoveCaret(1, 0, 0);
    }
    m_pMainWnd->PostMessage(WM_COMMAND, kIdTranslateAll, 0);
  }
  m_pMainWnd->ShowWindow(editor::theSettings.m_switchNS ? SW_SHOWMINIMIZED : SW_SHOW);
  return TRUE;
}

// The call timeout is set before Init, so it already covers that call, and is twice the time Init
// is given: 60000 against 120000.
BOOL CEditorApp::initServer() {
  const int timeOut = static_cast<int>(editor::Profile::GetInt("SYSTEM", "TrnsTimeOut", kDefaultTimeOut));
  m_pServer->SetCallTimeout(2 * timeOut);
  if (m_pServer->Init(editor::theSettings.m_root.c_str(), timeOut) != 0) {
    editor::MessageBoxWarning(kMsgEngineNotStarted);
    return FALSE;
  }
  return TRUE;
}

CDocument* CEditorApp::OpenDocumentFile(LPCTSTR path) {
  CBrindoView* view = ActiveView();
  // Once the main window exists, a file is refused unless there is an editor to read it into.
  if (m_pMainWnd && (!view || !view->Edit())) return nullptr;
  return CWinApp::OpenDocumentFile(path);
}

// Only records the wish; the next OnIdle posts WM_CLOSE, so closing begins after this command has
// returned.
void CEditorApp::OnAppExit() { m_closeRequest = 1; }

BOOL CEditorApp::OnIdle(LONG count) {
  CWinApp::OnIdle(count);
  // The request stays pending until there is a main window, and is then cleared so that one
  // request posts one WM_CLOSE.
  if (m_closeRequest && m_pMainWnd) {
    m_pMainWnd->PostMessage(WM_CLOSE);
    m_closeRequest = 0;
  }
  return FALSE;
}

// Order matters: the automation object goes first because its handlers reach into the document and
// this application, then the settings drop their pointers, and only then is the server destroyed.
// The members may be null after a start that ended early.
int CEditorApp::ExitInstance() {
  if (m_object) m_object->revoke();
  m_object.reset();
  editor::theSettings.SetServer(nullptr);
  editor::theSettings.SetLinks(nullptr);
  m_pServer.reset();  // the server's End
  // Released after the server, so a new plain instance is turned away until this one's server has
  // gone.
  if (m_mutex) m_mutex.reset();
  return CWinApp::ExitInstance();
}

}  // namespace vexa

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
