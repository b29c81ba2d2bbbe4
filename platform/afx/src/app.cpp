// The application object: start, message loop with idle updates, profile
// on the registry store, recent files, command line and shell commands.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/afx/afxwin.h"
#include "platform/ipc/runtime.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "src/afximpl.h"

// Holds the one application object and carries the program from start to exit. AfxWinMain fills in
// the arguments, calls InitInstance and then Run, which alternates idle updates with PumpMessage
// until the quit message; ExitInstance then saves the recent files and gives the exit code. The
// constructor publishes the object through g_app, so it must exist before AfxWinMain is called.
// Profile calls turn a section into a registry key below the current user, and the recent-file
// list is stored through the same keys. Command-line arguments are gathered in a CCommandLineInfo
// first, and ProcessShellCommand acts on the result.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

// Not an owning pointer: the constructor sets it and the destructor clears it.
CWinApp* g_app = nullptr;
bool g_driven = false;

}  // namespace

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

// The driven flag wins over the environment. An unset DISPLAY and an empty one both count as
// unattended.
BOOL AfxIsUnattended() {
  if (g_driven) return FALSE;
  const char* d = std::getenv("DISPLAY");
  return !d || !*d;
}

void AfxSetDriven(BOOL driven) { g_driven = driven; }

BOOL AfxOleInit() {
  // Automation runs over the user's runtime folder; without it nothing can
  // be served or reached. The log says what is wrong with the folder.
  if (!ipc::runtimeSub("obj").empty()) return TRUE;
  AfxLog("%s", ipc::runtimeSubRefusal().c_str());
  return FALSE;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) {
  g_app = this;
  if (appName) {
    // m_pszAppName points into appName_, so a change to the string must be followed by setting the
    // pointer again.
    appName_ = appName;
    m_pszAppName = appName_.c_str();
  }
}

CWinApp::~CWinApp() {
  // The application owns its templates. They go while g_app is still set, so their destructors can
  // still reach the application.
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  delete m_pRecentFileList;
  // A later application object may have taken over g_app; it must stay registered when this one
  // goes.
  if (g_app == this) g_app = nullptr;
}

void CWinApp::SetRegistryKey(LPCTSTR key) {
  registryKey_ = key ? key : "";
  m_pszRegistryKey = registryKey_.c_str();
  // A profile name set before this call is kept; otherwise the application name is used.
  if (!m_pszProfileName) {
    profileName_ = m_pszAppName ? m_pszAppName : "";
    m_pszProfileName = profileName_.c_str();
  }
}

// With registry key "Vendor", profile name "Editor" and section "View" the result is
// Software\Vendor\Editor\View. An empty registry key or section drops out together with its
// backslash.
CString CWinApp::GetProfileKey(LPCTSTR section) const {
  CString key = "Software\\";
  if (m_pszRegistryKey && *m_pszRegistryKey) key += CString(m_pszRegistryKey) + "\\";
  key += m_pszProfileName ? m_pszProfileName : (m_pszAppName ? m_pszAppName : "");
  if (section && *section) key += CString("\\") + section;
  return key;
}

// Values pass through 32 unsigned bits: a stored -1 is kept as 0xFFFFFFFF and becomes -1 again
// when the caller converts the result to int.
UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def) {
  return plat::regGetDword(plat::RegRoot::CurrentUser, GetProfileKey(section).view(), entry ? entry : "")
      .value_or(static_cast<std::uint32_t>(def));
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  return plat::regSetDword(plat::RegRoot::CurrentUser, GetProfileKey(section).view(), entry ? entry : "",
                           static_cast<std::uint32_t>(value)) == plat::REG_OK;
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def) {
  auto v = plat::regGetString(plat::RegRoot::CurrentUser, GetProfileKey(section).view(), entry ? entry : "");
  return v ? CString(*v) : CString(def);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  CString key = GetProfileKey(section);
  // A null entry deletes the whole section key and a null value deletes just that entry. For both,
  // every result but an I/O error counts as success.
  if (!entry) return plat::regDeleteKey(plat::RegRoot::CurrentUser, key.view()) != plat::REG_IO_ERROR;
  if (!value) return plat::regDeleteValue(plat::RegRoot::CurrentUser, key.view(), entry) != plat::REG_IO_ERROR;
  return plat::regSetString(plat::RegRoot::CurrentUser, key.view(), entry, value) == plat::REG_OK;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, std::string& out) {
  auto v = plat::regGetBinary(plat::RegRoot::CurrentUser, GetProfileKey(section).view(), entry ? entry : "");
  // On failure the caller's string is left as it was.
  if (!v) return FALSE;
  out = *v;
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const void* data, UINT bytes) {
  return plat::regSetBinary(plat::RegRoot::CurrentUser, GetProfileKey(section).view(), entry ? entry : "",
                            std::string_view(static_cast<const char*>(data), bytes)) == plat::REG_OK;
}

// Replaces an earlier list without writing it. A maximum of 0 leaves the program with no list,
// which the other recent-file methods check for; more than 16 is cut to 16.
void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (maxMRU == 0) return;
  if (maxMRU > 16) maxMRU = 16;
  m_pRecentFileList = new CRecentFileList("Recent File List", "File%d", static_cast<int>(maxMRU));
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR path) {
  if (m_pRecentFileList && path && *path) m_pRecentFileList->Add(path);
}

// The first template opens every path; a null path asks it for a new document, as OnFileNew does.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR path) {
  CDocTemplate* t = firstTemplate();
  return t ? t->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew() {
  if (CDocTemplate* t = firstTemplate()) t->OpenDocumentFile(nullptr);
  else AfxLog("new document: no document template");
}

void CWinApp::OnFileOpen() { AfxLog("open: the file dialog is not offered here"); }

void CWinApp::OnAppExit() {
  // WM_CLOSE lets the main window run its own close handling instead of being destroyed outright.
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// The menu id gives the position: ID_FILE_MRU_FILE1 + 2 is index 2. A file that can't be opened is
// taken off the list, yet the command still counts as handled.
BOOL CWinApp::OnOpenRecentFile(UINT id) {
  if (!m_pRecentFileList) return FALSE;
  int index = static_cast<int>(id) - ID_FILE_MRU_FILE1;
  if (index < 0 || index >= m_pRecentFileList->GetCount()) return FALSE;
  CString path = (*m_pRecentFileList)[index];
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  if (m_pRecentFileList) m_pRecentFileList->UpdateMenu(ui);
  else ui->Enable(FALSE);
}

// ---- recent files -----------------------------------------------------------------

void CRecentFileList::Add(LPCTSTR path) {
  CString p(path);
  // An entry already present moves to the front instead of appearing twice. With room for four,
  // adding C to A B C D gives C A B D, and adding E to A B C D gives E A B C.
  for (int i = 0; i < m_files.GetSize(); ++i)
    if (m_files[i] == p) {
      m_files.RemoveAt(i);
      break;
    }
  m_files.InsertAt(0, p);
  while (m_files.GetSize() > m_nSize) m_files.RemoveAt(m_files.GetSize() - 1);
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < m_files.GetSize()) m_files.RemoveAt(index);
}

void CRecentFileList::ReadList() {
  m_files.RemoveAll();
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Stored entries count from 1 while the list counts from 0. Empty ones are skipped, so if just
  // File1 and File3 exist they become positions 0 and 1.
  for (int i = 1; i <= m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i);
    CString path = app->GetProfileString(m_strSection, entry);
    if (!path.IsEmpty()) m_files.Add(path);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Values are gathered and written in one call, while entries beyond the list are deleted so that
  // ReadList doesn't bring old paths back. With room for four and two files, File1 and File2 are
  // written, File3 and File4 deleted.
  std::vector<std::pair<std::string, plat::RegValue>> values;
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    if (i < m_files.GetSize()) {
      plat::RegValue v;
      v.data = m_files[i].str();
      values.emplace_back(entry.str(), v);
    } else {
      plat::regDeleteValue(plat::RegRoot::CurrentUser, app->GetProfileKey(m_strSection).view(), entry.view());
    }
  }
  if (!values.empty()) plat::regSetValues(plat::RegRoot::CurrentUser, app->GetProfileKey(m_strSection).view(), values);
}

void CRecentFileList::UpdateMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  // Without a menu there is nothing to expand, so only the enabled state is set.
  if (!menu) {
    ui->Enable(GetCount() > 0);
    return;
  }
  // The first recent-file item stands for the whole list: the old entries
  // after it go, the current ones come in its place.
  for (UINT id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_LAST; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
  if (GetCount() == 0) {
    ui->Enable(FALSE);
    return;
  }
  for (int i = 0; i < GetCount(); ++i) {
    CString text;
    text.Format("&%d %s", i + 1, m_files[i].c_str());
    // The first file reuses the existing item, which keeps the list's place in the menu; the rest
    // are inserted right behind it.
    if (i == 0) menu->ModifyMenu(ui->m_nIndex, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1, text);
    else menu->InsertMenu(ui->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + static_cast<UINT>(i), text);
  }
  // Moves the index to the last item of the list, so that an update loop goes on after it: three
  // files starting at index 5 fill 5 to 7, and the index becomes 7. The item count is read again
  // because items were deleted and inserted.
  ui->m_nIndex += static_cast<UINT>(GetCount() - 1);
  ui->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  ui->m_bEnableChanged = TRUE;
}

// ---- command line -------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast) {
  if (isFlag) ParseParamFlag(param);
  else ParseParamNotFlag(param);
  ParseLast(isLast);
}

// The name comes without its leading "/" or "-" and is compared whole, ignoring case. Flags that
// match nothing are ignored.
void CCommandLineInfo::ParseParamFlag(const char* param) {
  CString p(param);
  if (p.CompareNoCase("pt") == 0) m_nShellCommand = FilePrintTo;
  else if (p.CompareNoCase("p") == 0) m_nShellCommand = FilePrint;
  else if (p.CompareNoCase("Register") == 0 || p.CompareNoCase("Regserver") == 0) m_nShellCommand = AppRegister;
  else if (p.CompareNoCase("Unregister") == 0 || p.CompareNoCase("Unregserver") == 0) m_nShellCommand = AppUnregister;
  else if (p.CompareNoCase("dde") == 0) m_nShellCommand = FileDDE;
  else if (p.CompareNoCase("Embedding") == 0) { m_bRunEmbedded = TRUE; m_bShowSplash = FALSE; }
  else if (p.CompareNoCase("Automation") == 0) { m_bRunAutomated = TRUE; m_bShowSplash = FALSE; }
}

// The first plain argument is the file. A second one is kept only as the printer after "pt": "/pt
// a.txt Laser" gives file a.txt and printer Laser.
void CCommandLineInfo::ParseParamNotFlag(const char* param) {
  if (m_strFileName.IsEmpty()) m_strFileName = param;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) m_strPrinterName = param;
}

void CCommandLineInfo::ParseLast(BOOL isLast) {
  // Decided only at the last argument, so that a flag after the file name still counts: "a.txt /p"
  // prints, while "a.txt" alone turns FileNew into FileOpen.
  if (isLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
  m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  // With no arguments ParseParam is not called at all, and info keeps the values it came with.
  for (size_t i = 0; i < m_args.size(); ++i) {
    const std::string& a = m_args[i];
    bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
    info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == m_args.size());
  }
}

BOOL CWinApp::RegisterServers(BOOL unregister) {
  BOOL ok = TRUE;
  std::string exe = plat::selfExePath();
  // A template without a type id is skipped and is no failure. A failed one doesn't stop the rest,
  // but makes the whole result FALSE.
  for (CDocTemplate* t : m_templates) {
    CString progId;
    if (!t->GetDocString(progId, CDocTemplate::regFileTypeId) || progId.IsEmpty()) continue;
    bool done = unregister ? ipc::unregisterServer(progId.view())
                           : ipc::registerServer(progId.view(), exe, t->m_bMultiInstance != FALSE);
    if (!done) {
      AfxLog("%s of %s failed", unregister ? "unregistration" : "registration", progId.c_str());
      ok = FALSE;
    }
  }
  return ok;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // The command is routed first, so a handler mapped to ID_FILE_NEW takes precedence over the
      // default OnFileNew.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister: {
      // The registration is the whole start: the program ends with its result.
      BOOL ok = RegisterServers(info.m_nShellCommand == CCommandLineInfo::AppUnregister);
      m_nFailedStartStatus = ok ? 0 : 1;
      return FALSE;
    }
    case CCommandLineInfo::FileNothing:
      return TRUE;
    default:
      AfxLog("shell command %d is not offered by this program", info.m_nShellCommand);
      return FALSE;
  }
}

// ---- message loop --------------------------------------------------------------------

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  return afx::walkPreTranslateTree(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, msg);
}

namespace {
// The message PumpMessage took last. Run reads it to decide whether idle work starts again,
// ExitInstance to find the exit code.
MSG g_lastMsg;
}

BOOL CWinApp::PumpMessage() {
  MSG msg;
  if (!GetMessage(&msg, 0, 0, 0)) {
    g_lastMsg = msg;
    return FALSE;
  }
  // Saved before routeInput, which gets the message by reference and may change it.
  g_lastMsg = msg;
  afx::routeInput(msg);
  // Input for a window that doesn't accept it is dropped, but the result is TRUE because FALSE
  // would end Run.
  if (afx::inputMessage(msg.message) && msg.hwnd && !afx::acceptsInput(msg.hwnd)) return TRUE;
  if (msg.hwnd && PreTranslateMessage(&msg)) return TRUE;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
  return TRUE;
}

// All the work is done at count 0, which returns TRUE to be called again; count 1 returns FALSE
// and ends the idle round.
BOOL CWinApp::OnIdle(LONG count) {
  if (count <= 0) {
    // Tool bars, status bars and other bars show the state their update
    // handlers give.
    CWnd* main = m_pMainWnd;
    if (main && main->m_hWnd && main->IsWindowVisible()) {
      main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
      main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return TRUE;
  }
  return FALSE;
}

int CWinApp::Run() {
  bool idle = true;
  LONG count = 0;
  for (;;) {
    MSG peek;
    // The peek leaves the message in the queue for PumpMessage. Once idle is false, PumpMessage
    // waits in GetMessage.
    while (idle && !PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(count++)) idle = false;
    }
    if (!PumpMessage()) return ExitInstance();
    // Paint and timer messages don't start a new idle round. Idle updates can invalidate bars, and
    // the paint that follows would otherwise set off the next round.
    if (g_lastMsg.message != WM_PAINT && g_lastMsg.message != WM_TIMER) {
      idle = true;
      count = 0;
    }
  }
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  // Only a quit message carries an exit code; any other last message gives 0.
  return g_lastMsg.message == WM_QUIT ? static_cast<int>(g_lastMsg.wParam) : 0;
}

int CWinApp::DoMessageBox(LPCTSTR text, UINT type, UINT) {
  return afx::runMessageBox(m_pMainWnd, text, m_pszAppName, type);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT helpId) {
  CWinApp* app = AfxGetApp();
  return app ? app->DoMessageBox(text, type, helpId) : afx::runMessageBox(nullptr, text, nullptr, type);
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT helpId) {
  CString text;
  // A missing string still gives a box, one that names the id.
  if (!text.LoadString(idPrompt)) text.Format("No Message ID. ID = %u", idPrompt);
  return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? idPrompt : helpId);
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) {
    AfxLog("no application object");
    return 1;
  }
  // Arguments and show state are set before InitInstance, so that it can use them.
  app->m_args = plat::commandLineArgs(argc, argv);
  app->m_nCmdShow = plat::startedHidden() ? SW_HIDE : SW_SHOWNORMAL;
  // FALSE need not mean an error: after a successful registration ProcessShellCommand also returns
  // FALSE, with status 0. A main window made before the refusal is destroyed first.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    app->ExitInstance();
    return app->m_nFailedStartStatus;
  }
  return app->Run();
}
