// The semantic feature list (dialog 145, "意味素性リスト"): a modeless tree
// of the 114 features whose codes are inserted into the dictionary edit
// dialog's text. The process keeps one list, made when first needed and
// shown or hidden by the edit dialog's "意味素性(&F)..." button.
#pragma once
#include <string>

#include "dict_ui/dialog_layout.h"
#include "platform/afx/afxcmn.h"

namespace dict {

class CDicEditDlg;

// One row of the feature tree in order: its depth (0 for 物・事, 時, 場所) and label.
struct SemFeatureRow {
  int depth;
  const char* label;
};
constexpr int kSemFeatureRows = 114;
extern const SemFeatureRow kSemFeatureTree[kSemFeatureRows];

class CSemFeatureDlg : public CResizableDialog {
 public:
  static constexpr UINT kTemplate = 145;
  static constexpr UINT kTree = 1124;
  explicit CSemFeatureDlg(CDicEditDlg* edit) : CResizableDialog(kTemplate), edit_(edit) {}

  // The process's list, attached to edit and shown; made the first time
  // (-1000 when it cannot be allocated, -4900 when its window cannot be
  // made; the code is returned, the list is null).
  static CSemFeatureDlg* ShowFor(CDicEditDlg* edit, int* error);
  // The list if it was made, else null.
  static CSemFeatureDlg* Existing();
  // Ends the process's list (at exit, and between tests).
  static void DestroyShared();

  void Attach(CDicEditDlg* edit) { edit_ = edit; }
  BOOL OnInitDialog() override;
  // Insert: the selected label's code into the edit dialog's text.
  void OnOK() override;
  // Hides the list and unchecks the edit dialog's button.
  void OnCancel() override;
  void OnClose() { OnCancel(); }
  void OnSelChanging(NMHDR* nm, LRESULT* result);
  void OnSelChanged(NMHDR* nm, LRESULT* result);
  void OnDblClk(NMHDR* nm, LRESULT* result);

  CTreeCtrl& Tree() { return *static_cast<CTreeCtrl*>(GetDlgItem(kTree)); }
  const CString& Label() const { return label_; }

 private:
  CDicEditDlg* edit_;
  CString label_;
  HTREEITEM coded_ = nullptr;   // the item showing its code (Shift held while it was chosen)
  CString codedLabel_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace dict
