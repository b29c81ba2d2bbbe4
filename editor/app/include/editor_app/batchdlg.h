// The batch translation's dialogs: DlgBatchFile, the multi-selection file
// dialog with the output forms and the output folder, and
// CBatchProgressDlg, the modeless window shown while a file is translated,
// whose buttons stop the current file or the whole batch. The two meet the
// view through g_batchState.
#pragma once
#include <functional>
#include <string>

#include "editor_app/filedlg.h"

namespace editor {

// The batch state word: 0 a file is being translated, 3 its run ended by
// itself, 1 the user stopped the whole batch, 2 the user stopped this file.
constexpr int kBatchRunning = 0, kBatchStopAll = 1, kBatchSkipFile = 2, kBatchRunEnded = 3;
extern int g_batchState;

constexpr UINT kIdBatchFileTemplate = 135;
constexpr UINT kIdBatchProgressTemplate = 132;
constexpr int kIdOutputTranslation = 1044, kIdOutputBilingual = 1048, kIdOutputDocument = 1052;
constexpr int kIdOutputFolder = 1033;
constexpr int kIdBatchStatus = 1032, kIdBatchProgress = 1028, kIdBatchStopAll = 1025;
constexpr UINT kIdStopTranslation = 32774;
constexpr int kBatchFileLimit = 32;
constexpr unsigned kMsgNoOutputForm = 40442;
constexpr unsigned kMsgTooManyFiles = 40443;
constexpr const char kBatchOutDirKey[] = "BATCHOUTDIR";

class DlgBatchFile : public DlgFile {
  DECLARE_DYNAMIC(DlgBatchFile)
 public:
  DlgBatchFile(LPCTSTR key, BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
               DWORD flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);
  // Writes a chosen output folder back to the profile.
  ~DlgBatchFile() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnFileNameOK() override;
  void OnOutputFolder();
  // Output flags: 1 translation text, 2 bilingual pairs, 4 translation document.
  int OutputFlags() const;

  std::string m_outputFolder;
  int m_translationFile = 0;
  int m_bilingualFile = 0;
  int m_documentFile = 1;
  DECLARE_MESSAGE_MAP()
};

class CBatchProgressDlg : public CDialog {
 public:
  explicit CBatchProgressDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnStopAll();
  void OnCancel() override;
  void SetStatus(const std::string& text);

  CProgressCtrl m_progress;
  CString m_status;

 private:
  void stopRun(int state);
  DECLARE_MESSAGE_MAP()
};

// Runs the thread's messages, as the application's loop would, until done()
// holds; false when the program is asked to quit meanwhile (the quit stays
// posted for the main loop).
bool PumpMessagesUntil(const std::function<bool()>& done);

}  // namespace editor
