// The dictionary edit dialog (143): a whole entry edited as text lines and
// stored with SetDict. It starts with the registration dialog's lines and
// the headword's current entry in source form.
#pragma once
#include <string>

#include "dict_entry/dict_server.h"
#include "dict_ui/dialog_layout.h"
#include "platform/afx/afxdlgs.h"

namespace dict {

class CDicEditDlg : public CResizableDialog {
 public:
  static constexpr UINT kTemplate = 143;
  CDicEditDlg(CWnd* parent, const std::string& headword, const std::string& registText, DictServer* server);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnChangeText();
  void OnCancel() override;
  void OnClose() { OnCancel(); }
  // Shown, it hides the registration dialog (its parent) and gives the text
  // the focus; closing shows that dialog again.
  void OnShowWindow(BOOL show, UINT status);
  // Button 1123: checked shows the feature list attached to this dialog,
  // unchecked hides it.
  void OnFeatureList();
  // What the feature list does here: its code replaces the text's
  // selection and the text takes the focus; its closing unchecks 1123.
  void InsertFeatureCode(const std::string& code);
  void FeatureListClosed();
  std::string Text() const;
  std::string Status() const;
  bool SaveEnabled() const;

 private:
  void hideFeatureList();
  void closing();   // the feature list hidden, the registration dialog shown again
  bool parentHidden_ = false;
  std::string headword_, initial_;
  DictServer* server_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace dict
