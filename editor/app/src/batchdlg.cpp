/*
 * Lets the user pick files and output forms for a batch run, then shows the run's progress and
 * lets it be stopped. DlgBatchFile refuses to close on an unusable choice and keeps the output
 * folder in the profile between uses. CBatchProgressDlg and the running batch meet in
 * g_batchState: a stop sends the command to the main window, pumps messages until the state leaves
 * kBatchRunning, and then records which kind of stop was asked for.
 */
#include "editor_app/batchdlg.h"

#include <unistd.h>

#include <climits>

#include "editor_app/messages.h"
#include "editor_app/profile.h"

namespace editor {

int g_batchState = kBatchRunEnded;

// Tests done before each message, so a condition already met takes none from the queue. The wait
// blocks between messages, so whatever makes done true has to happen while one is handled. False
// means that WM_QUIT arrived first.
bool PumpMessagesUntil(const std::function<bool()>& done) {
  CWinApp* app = AfxGetApp();
  while (!done()) {
    if (app) {
      if (!app->PumpMessage()) {
        // The quit message was consumed here; it is posted again so that the outer message loop
        // ends too.
        PostQuitMessage(0);
        return false;
      }
      continue;
    }
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

// ---- DlgBatchFile --------------------------------------------------------------

IMPLEMENT_DYNAMIC(DlgBatchFile, DlgFile)
BEGIN_MESSAGE_MAP(DlgBatchFile, DlgFile)
  ON_BN_CLICKED(kIdOutputFolder, OnOutputFolder)
END_MESSAGE_MAP()

DlgBatchFile::DlgBatchFile(LPCTSTR key, BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags,
                           LPCTSTR filter, CWnd* parent)
    : DlgFile(key, openFileDialog, defExt, fileName, flags, filter, parent) {
  // Added to the flags the base class has set; OFN_ENABLETEMPLATE is what makes lpTemplateName
  // count.
  m_ofn.Flags |= OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  m_ofn.lpTemplateName = MAKEINTRESOURCEA(kIdBatchFileTemplate);
  m_ofn.lpstrTitle = "連続ﾌｧｲﾙ翻訳";
  m_outputFolder = Profile::GetString(kDirSection, kBatchOutDirKey, "");
}

DlgBatchFile::~DlgBatchFile() {
  // An empty folder is not written: one chosen earlier survives.
  if (!m_outputFolder.empty()) Profile::WriteString(kDirSection, kBatchOutDirKey, m_outputFolder);
}

void DlgBatchFile::DoDataExchange(CDataExchange* dx) {
  DlgFile::DoDataExchange(dx);
  DDX_Check(dx, kIdOutputTranslation, m_translationFile);
  DDX_Check(dx, kIdOutputBilingual, m_bilingualFile);
  DDX_Check(dx, kIdOutputDocument, m_documentFile);
}

// Packs the three check boxes into bits: translation and document together give 1 + 4 = 5, and 0
// means that no form is chosen.
int DlgBatchFile::OutputFlags() const {
  return (m_translationFile ? 1 : 0) | (m_bilingualFile ? 2 : 0) | (m_documentFile ? 4 : 0);
}

void DlgBatchFile::OnOutputFolder() {
  // The current folder is remembered and set back, so browsing for an output folder cannot shift
  // how relative paths resolve afterwards.
  char cwd[PATH_MAX];
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  DlgDir dir(m_outputFolder.c_str());
  if (dir.DoModal() == IDOK) {
    CString folder;
    dir.GetFolder(folder);
    m_outputFolder = folder.c_str();
  }
  if (haveCwd && chdir(cwd) != 0) AfxLog("batch: the current folder could not be restored");
}

// Returning TRUE keeps the dialog open. UpdateData must run first, because OutputFlags reads the
// members and not the boxes.
BOOL DlgBatchFile::OnFileNameOK() {
  UpdateData(TRUE);
  if (OutputFlags() == 0) {
    MessageBoxWarning(kMsgNoOutputForm);
    return TRUE;
  }
  int count = 0;
  // GetNextPathName moves pos on and clears it after the last file; exactly kBatchFileLimit files
  // still pass.
  for (POSITION pos = GetStartPosition(); pos; ++count) GetNextPathName(pos);
  if (count > kBatchFileLimit) {
    MessageBoxWarning(kMsgTooManyFiles);
    return TRUE;
  }
  return FALSE;
}

// ---- CBatchProgressDlg ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchProgressDlg, CDialog)
  ON_BN_CLICKED(kIdBatchStopAll, OnStopAll)
END_MESSAGE_MAP()

CBatchProgressDlg::CBatchProgressDlg(CWnd* parent) : CDialog(kIdBatchProgressTemplate, parent) {}

void CBatchProgressDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kIdBatchProgress, m_progress);
  DDX_Text(dx, kIdBatchStatus, m_status);
}

BOOL CBatchProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// The text is kept even before the window exists, and the data exchange then shows it when the
// dialog opens.
void CBatchProgressDlg::SetStatus(const std::string& text) {
  m_status = text.c_str();
  if (m_hWnd) SetDlgItemText(kIdBatchStatus, m_status);
}

void CBatchProgressDlg::stopRun(int state) {
  // The run is asked to stop; the view confirms its end by leaving state 0.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, kIdStopTranslation, 0);
  PumpMessagesUntil([] { return g_batchState != kBatchRunning; });
  // Written after the wait, so it replaces the value the end of the run has left.
  g_batchState = state;
}

void CBatchProgressDlg::OnStopAll() { stopRun(kBatchStopAll); }

void CBatchProgressDlg::OnCancel() {
  // The run has to be over before the dialog closes.
  stopRun(kBatchSkipFile);
  CDialog::OnCancel();
}

}  // namespace editor
