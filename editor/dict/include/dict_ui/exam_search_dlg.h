// The example search window (1545, modeless) with the example viewer, and
// the example registration dialog (170, modal).
#pragma once
#include <string>
#include <vector>

#include "dict_ui/exam_search.h"
#include "dict_ui/exam_view.h"
#include "dict_ui/dialog_layout.h"
#include "platform/afx/afxdlgs.h"

namespace dict {

// What the search window asks of the view: its commands (32771 the
// settings sheet, 32968 open a collection) and its editor control.
class CExamSearchHost {
 public:
  virtual ~CExamSearchHost() = default;
  virtual void SendViewCommand(unsigned id) = 0;
  virtual ExampleTarget* Editor() = 0;   // null without an editor control
};

class CExamSearchDlg : public CResizableDialog, public CExamViewOwner {
 public:
  static constexpr UINT kTemplate = 1545;
  explicit CExamSearchDlg(CWnd* view, CExamSearchHost* host);
  BOOL Create(CWnd* view, CDicLookup* lookup);
  int SearchKey(const char* key);
  int OpenCollection(const char* path);

  BOOL OnInitDialog() override;
  void OnOK() override { OnSearch(); }
  void OnCancel() override { ShowWindow(SW_HIDE); }
  void OnSearch();
  void OnUserSearch();
  void OnPrevPage();
  void OnNextPage();
  void OnDestroy();
  void UpdatePageButtons(int previous, int next);
  void AddKeyHistory(const std::string& text);

  // CExamViewOwner
  void InsertExample(const char* japanese, const char* english) override;
  void OnViewCommand(unsigned id) override;
  bool AskYesNoText(const char* text) override;
  void MessageBoxWarningText(const char* text) override;

  CExamView& View() { return view_; }
  std::vector<std::string> KeyHistory() const;
  std::string ComboText() const;
  // The keys of the last search (empty for none).
  const std::string& LastKeys() const { return lastKeys_; }

 private:
  void AfterQuery();
  void FocusKey();
  CWnd* viewWnd_;
  CExamSearchHost* host_;
  CDicLookup* lookup_ = nullptr;
  CComboBox combo_;
  CExamView view_;
  int userOnly_ = 0;
  std::string lastKeys_;
  DECLARE_MESSAGE_MAP()
};

class CExamRegistDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 170;
  explicit CExamRegistDlg(CWnd* parent) : CDialog(kTemplate, parent) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnChangeText();
  bool OkEnabled() const;

  CString m_japanese, m_english, m_note, m_keys;
  CDicLookup* m_lookup = nullptr;
  DECLARE_MESSAGE_MAP()
};

}  // namespace dict
