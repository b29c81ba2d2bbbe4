// The dictionary reference window: a modeless dialog (138) that looks a
// headword up in the translation server's dictionaries and shows the entry
// in its display form, with a headword history that outlives the window
// (the view keeps it as text). One instance at a time: theDicReferDlg.
#pragma once
#include <string>

#include "dict_ui/eiwa_waei_dlg.h"

namespace dict {

// What the window asks of the view that made it.
class CDicReferHost {
 public:
  virtual ~CDicReferHost() = default;
  // The history text: every headword followed by a line feed.
  virtual std::string& ReferHistory() = 0;
  // The view's commands, sent synchronously: 32800 registration, 32771
  // the settings sheet.
  virtual void SendViewCommand(unsigned id) = 0;
};

class CDicReferDlg : public CResizableDialog {
 public:
  static constexpr UINT kTemplate = 138;
  static constexpr std::size_t kRegisterMax = 32;
  explicit CDicReferDlg(CWnd* view, CDicReferHost* host);
  BOOL Create(CWnd* view);
  void ReferWord(const char* word);
  void AddHistory(const std::string& word);

  BOOL OnInitDialog() override;
  void OnOK() override { OnRefer(); }
  void OnCancel() override;
  void OnRefer();
  void OnReferSelection();
  void OnRegisterSelection();
  void OnRegister();
  void OnDicSettings();
  void OnCopy();
  void OnDestroy();
  void PostNcDestroy() override;

  std::string ResultText() const;
  std::string ComboText() const;
  std::vector<std::string> History() const;
  CReadOnlyEdit& ResultEdit() { return edit_; }

  // The word to look up next or the headword to register; empty when none.
  std::string m_word;
  bool m_hasWord = false;

 private:
  std::string Selection() const;
  void SetComboText(const std::string& text);
  void SetHistory(const std::vector<std::string>& items);
  CWnd* view_;
  CDicReferHost* host_;
  CReadOnlyEdit edit_;
  CComboBox combo_;
  DECLARE_MESSAGE_MAP()
};

extern CDicReferDlg* theDicReferDlg;
// The window that owns the next registration dialog, and whether that
// registration takes its headword from the reference window.
extern CWnd* theRegistOwner;
extern int theRegistFromRefer;

}  // namespace dict
